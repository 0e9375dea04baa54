#include "platform/DbValues.h"

#include "common/TextBuilder.h"

#include <QtEndian>
#include <QString>

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstring>
#include <memory>
#include <limits>
#include <optional>
#include <string_view>

namespace cafe::dbdetail {

namespace {

// Every date read turns into local time. While TZ is unset glibc looks at /etc/localtime again at each such
// conversion, which was most of a 100,000-row read; naming the file lets it keep the zone it read. Set before
// main, so before any thread. A changed system time zone applies from the next start of the program.
const bool localZoneSettled = [] {
    if (qEnvironmentVariableIsEmpty("TZ"))
        qputenv("TZ", ":/etc/localtime");
    return true;
}();

const QString kDateTimeFormat = QStringLiteral("yyyy-MM-dd HH:mm:ss");
const QString kTimeFormat = QStringLiteral("HH:mm:ss");

} // namespace


namespace {

// "yyyy-MM-dd HH:mm:ss" as QDateTime::toString writes it, without its parse of the format: each booking binds two
// times, and the format's parse cost more than the rest of binding its values.
QString dateTimeText(const QDateTime& dt)
{
    const QDate date = dt.date();
    const QTime time = dt.time();
    if (date.year() < 1 || date.year() > 9999)
        return dt.toString(kDateTimeFormat);
    char text[19];
    auto put = [&text](int at, int value, int digits) {
        for (int i = at + digits - 1; i >= at; --i, value /= 10)
            text[i] = char('0' + value % 10);
    };
    put(0, date.year(), 4);
    text[4] = '-';
    put(5, date.month(), 2);
    text[7] = '-';
    put(8, date.day(), 2);
    text[10] = ' ';
    put(11, time.hour(), 2);
    text[13] = ':';
    put(14, time.minute(), 2);
    text[16] = ':';
    put(17, time.second(), 2);
    return QString::fromLatin1(text, sizeof text);
}

} // namespace

QVariant bindValue(const QVariant& v, Database::Backend backend)
{
    if (!v.isValid())
        return QVariant();
    // The common types are read in place: a conversion through QVariant's type system cost more than the binding.
    switch (v.typeId()) {
    case QMetaType::Bool: {
        const bool b = *static_cast<const bool*>(v.constData());
        return backend == Database::Backend::SQLite ? QVariant(qint64(b ? 1 : 0)) : QVariant(b);
    }
    case QMetaType::Int:
        return QVariant(qint64(*static_cast<const int*>(v.constData())));
    case QMetaType::LongLong:
        return v;
    case QMetaType::UInt:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::Char:
    case QMetaType::SChar:
    case QMetaType::UChar:
        return QVariant(v.toLongLong());
    case QMetaType::ULongLong:
        if (v.toULongLong() > quint64(std::numeric_limits<qint64>::max()))
            throw DbError(DbError::InvalidArgument, QStringLiteral("Integer value out of range"));
        return QVariant(v.toLongLong());
    case QMetaType::Double:
    case QMetaType::Float: {
        const double d = v.typeId() == QMetaType::Double ? *static_cast<const double*>(v.constData()) : v.toDouble();
        if (!std::isfinite(d))
            throw DbError(DbError::InvalidArgument, QStringLiteral("Number value is not finite"));
        return QVariant(d);
    }
    case QMetaType::QString: {
        const QString s = v.toString();
        return QVariant(s.isNull() ? QString(QLatin1String("")) : s);
    }
    case QMetaType::QChar:
        return QVariant(QString(v.toChar()));
    case QMetaType::QDateTime: {
        const QDateTime& dt = *static_cast<const QDateTime*>(v.constData());
        if (!dt.isValid())
            return QVariant();
        // A statement often writes one time twice (a booking: its minute and the row's change).
        thread_local QDateTime lastTime;
        thread_local QString lastText;
        // A local time's text is its wall-clock time whatever the zone does meanwhile.
        const bool local = dt.timeSpec() == Qt::LocalTime;
        if (local && lastTime.isValid() && dt == lastTime)
            return QVariant(lastText);
        QString text = dateTimeText(dt.toLocalTime());
        if (local) {
            lastTime = dt;
            lastText = text;
        }
        return QVariant(std::move(text));
    }
    case QMetaType::QDate: {
        const QDate d = v.toDate();
        if (!d.isValid())
            return QVariant();
        return QVariant(QDateTime(d, QTime(0, 0)).toString(kDateTimeFormat));
    }
    case QMetaType::QTime: {
        const QTime t = v.toTime();
        if (!t.isValid())
            return QVariant();
        return QVariant(t.toString(kTimeFormat));
    }
    case QMetaType::QByteArray:
        return v;
    default:
        throw DbError(DbError::InvalidArgument,
                      QStringLiteral("Unsupported value type %1").arg(QString::fromLatin1(v.typeName())));
    }
}

Kind kindOfDeclType(const char* declType)
{
    if (!declType)
        return Kind::Storage;
    const QByteArray t = QByteArray(declType).toUpper().trimmed();
    if (t.startsWith("BOOL") || t == "BIT" || t == "YESNO")
        return Kind::Bool;
    if (t.startsWith("DATETIME") || t.startsWith("TIMESTAMP") || t.startsWith("DATE"))
        return Kind::DateTime;
    if (t.startsWith("TIME"))
        return Kind::Time;
    if (t.contains("INT"))
        return Kind::Integer;
    if (t.contains("REAL") || t.contains("FLOA") || t.contains("DOUB") || t.contains("NUMERIC")
        || t.contains("DECIMAL") || t.contains("MONEY") || t.contains("CURRENCY"))
        return Kind::Real;
    if (t.contains("CHAR") || t.contains("CLOB") || t.contains("TEXT"))
        return Kind::Text;
    return Kind::Storage;
}

bool isIntegral(const QVariant& v)
{
    switch (v.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Long:
    case QMetaType::ULong:
        return true;
    default:
        return false;
    }
}

QDateTime parseDateTimeSlowly(const QString& text)
{
    QString s = text.trimmed();
    if (s.size() == 10) {
        const QDate d = QDate::fromString(s, QStringLiteral("yyyy-MM-dd"));
        return d.isValid() ? QDateTime(d, QTime(0, 0)) : QDateTime();
    }
    s = s.left(19);
    if (s.size() > 10 && s[10] == u'T')
        s[10] = u' ';
    return QDateTime::fromString(s, kDateTimeFormat);
}

QTime parseTimeSlowly(const QString& text)
{
    QString s = text.trimmed();
    const qsizetype space = s.indexOf(u' ');
    if (space >= 0)
        s = s.mid(space + 1);
    if (s.size() == 5)
        return QTime::fromString(s, QStringLiteral("HH:mm"));
    return QTime::fromString(s.left(8), kTimeFormat);
}

namespace {

// One code unit of a stored text, read as UTF-16 from Qt or as bytes straight from a statement.
char16_t unit(QChar c) { return c.unicode(); }
char16_t unit(char c) { return char16_t(uchar(c)); }

// Two decimal digits at `at`, or -1.
template <typename Text>
int twoDigits(Text s, qsizetype at)
{
    const char16_t a = unit(s[at]);
    const char16_t b = unit(s[at + 1]);
    if (a < u'0' || a > u'9' || b < u'0' || b > u'9')
        return -1;
    return (a - u'0') * 10 + (b - u'0');
}

// "HH:MM:SS" at `at`; an invalid time when the text is not of that form.
template <typename Text>
QTime fixedTime(Text s, qsizetype at)
{
    if (qsizetype(s.size()) < at + 8 || unit(s[at + 2]) != u':' || unit(s[at + 5]) != u':')
        return QTime();
    const int h = twoDigits(s, at);
    const int m = twoDigits(s, at + 3);
    const int sec = twoDigits(s, at + 6);
    if (h < 0 || m < 0 || sec < 0)
        return QTime();
    return QTime(h, m, sec);
}

// "YYYY-MM-DD"; an invalid date when the text is not of that form.
template <typename Text>
QDate fixedDate(Text s)
{
    if (qsizetype(s.size()) < 10 || unit(s[4]) != u'-' || unit(s[7]) != u'-')
        return QDate();
    const int hi = twoDigits(s, 0);
    const int lo = twoDigits(s, 2);
    const int m = twoDigits(s, 5);
    const int d = twoDigits(s, 8);
    if (hi < 0 || lo < 0 || m < 0 || d < 0)
        return QDate();
    return QDate(hi * 100 + lo, m, d);
}

constexpr int kNoSingleOffset = 1 << 30;

// What is known of one day in the local zone: its one offset (kNoSingleOffset when the offset changes that day),
// and, when the day's local date-times differ only in the milliseconds they hold, the bits of its first second.
struct ZoneDay {
    int offset = kNoSingleOffset;
    std::optional<quint64> startBits;
};

// A local QDateTime holds its milliseconds above its status byte (qdatetime.h, ShortData). That is checked for each
// day against seconds Qt made itself; any other layout leaves the day to Qt.
constexpr int kMsecsShift = 8;
constexpr int kCheckedSeconds[] = {1, 12 * 3600 + 34 * 60 + 56, 86399};
constexpr qint64 kJulianDayOf1970 = 2440588;
static_assert(sizeof(QDateTime) == sizeof(quint64));

quint64 bitsOf(const QDateTime& dt)
{
    quint64 bits = 0;
    std::memcpy(&bits, static_cast<const void*>(&dt), sizeof bits);
    return bits;
}

QDateTime wallClock(QDate date, int secondOfDay, int offset)
{
    const qint64 wallSeconds = (date.toJulianDay() - kJulianDayOf1970) * 86400 + secondOfDay;
    return QDateTime::fromSecsSinceEpoch(wallSeconds - offset, Qt::LocalTime);
}

ZoneDay zoneDayOf(QDate date)
{
    ZoneDay day;
    const int first = QDateTime(date, QTime(0, 0)).offsetFromUtc();
    const int last = QDateTime(date, QTime(23, 59, 59)).offsetFromUtc();
    if (first != last)
        return day;
    day.offset = first;
    const QDateTime start = wallClock(date, 0, first);
    const quint64 startBits = bitsOf(start);
    const bool linear = start.isValid() && start.timeSpec() == Qt::LocalTime
        && std::all_of(std::begin(kCheckedSeconds), std::end(kCheckedSeconds), [&](int second) {
               return bitsOf(wallClock(date, second, first)) == startBits + (quint64(second) * 1000 << kMsecsShift);
           });
    if (linear)
        day.startBits = startBits;
    return day;
}

// Asking the C library (mktime, localtime_r) costs more than the rest of a read, so a day is asked about once. The
// zone is settled for the program's run (above). `date` is made only for a day not met before.
template <typename MakeDate>
ZoneDay zoneDay(qint64 julianDay, MakeDate date)
{
    // Each day has its one place, taken over by another day of the same place (eleven years of days in a row): a
    // lookup cheaper than a hash's in a list whose dates jump about. Made on a thread's first date only.
    struct Known {
        qint64 julianDay = std::numeric_limits<qint64>::min();
        ZoneDay day;
    };
    using Days = std::array<Known, 4096>;
    thread_local std::unique_ptr<Days> days;
    if (!days)
        days = std::make_unique<Days>();
    Known& known = (*days)[std::size_t(julianDay) & (days->size() - 1)];
    if (known.julianDay != julianDay) {
        known.day = zoneDayOf(date());
        known.julianDay = julianDay;
    }
    return known.day;
}

ZoneDay zoneDay(QDate date)
{
    return zoneDay(date.toJulianDay(), [date] { return date; });
}

// On a day of one offset the date-time is the day's first second moved on by the time, or else comes from the
// instant, a cheaper conversion than from the wall-clock time.
template <typename MakeDate, typename MakeTime>
QDateTime localDateTimeOf(qint64 julianDay, int secondOfDay, MakeDate date, MakeTime time)
{
    const ZoneDay day = zoneDay(julianDay, date);
    if (day.offset == kNoSingleOffset)
        return QDateTime(date(), time());
    if (day.startBits) {
        const quint64 bits = *day.startBits + (quint64(secondOfDay) * 1000 << kMsecsShift);
        QDateTime dt;
        std::memcpy(static_cast<void*>(&dt), &bits, sizeof bits);
        return dt;
    }
    return wallClock(date(), secondOfDay, day.offset);
}

// The fields of exactly "YYYY-MM-DD HH:MM:SS" of a valid date and time, read as QDate and QTime would take them.
struct StoredFields {
    int year, month, day, hour, minute, second;
};

bool isLeapYear(int year)
{
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

std::optional<StoredFields> storedFields(std::string_view s)
{
    if (s.size() != 19 || s[4] != '-' || s[7] != '-' || s[10] != ' ' || s[13] != ':' || s[16] != ':')
        return std::nullopt;
    const int hi = twoDigits(s, 0);
    const int lo = twoDigits(s, 2);
    const StoredFields f{hi * 100 + lo, twoDigits(s, 5), twoDigits(s, 8), twoDigits(s, 11), twoDigits(s, 14),
        twoDigits(s, 17)};
    static constexpr int kMonthDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (hi < 0 || lo < 0 || f.year < 1 || f.month < 1 || f.month > 12 || f.day < 1 || f.hour < 0 || f.hour > 23
        || f.minute < 0 || f.minute > 59 || f.second < 0 || f.second > 59)
        return std::nullopt;
    if (f.day > kMonthDays[f.month - 1] + (f.month == 2 && isLeapYear(f.year) ? 1 : 0))
        return std::nullopt;
    return f;
}

// The Julian day of a Gregorian date (year 1 onwards).
qint64 julianDayOf(int year, int month, int day)
{
    const int a = month <= 2 ? 1 : 0;
    const qint64 y = qint64(year) + 4800 - a;
    const int m = month + 12 * a - 3;
    return day + (153 * m + 2) / 5 + 365 * y + y / 4 - y / 100 + y / 400 - 32045;
}

} // namespace

QDateTime localDateTime(QDate date, QTime time)
{
    return localDateTimeOf(date.toJulianDay(), time.msecsSinceStartOfDay() / 1000, [date] { return date; },
        [time] { return time; });
}

std::optional<QDateTime> storedLocalDateTime(const char* text, qsizetype length)
{
    const std::optional<StoredFields> f = storedFields(std::string_view(text, size_t(length)));
    if (!f)
        return std::nullopt;
    return localDateTimeOf(julianDayOf(f->year, f->month, f->day), (f->hour * 60 + f->minute) * 60 + f->second,
        [&] { return QDate(f->year, f->month, f->day); }, [&] { return QTime(f->hour, f->minute, f->second); });
}

std::optional<qint64> storedWallClockOrder(const char* text, qsizetype length)
{
    const std::optional<StoredFields> f = storedFields(std::string_view(text, size_t(length)));
    if (!f)
        return std::nullopt;
    const qint64 julianDay = julianDayOf(f->year, f->month, f->day);
    if (zoneDay(julianDay, [&] { return QDate(f->year, f->month, f->day); }).offset == kNoSingleOffset)
        return std::nullopt;
    return julianDay * 86'400'000 + qint64((f->hour * 60 + f->minute) * 60 + f->second) * 1000;
}

namespace {

// Eight bytes at a time: a byte at a time cost more than the sharing spared on a long list. The last eight bytes
// go in as a number, so that names counting up (PC1, PC2, ...) take evenly spread slots through the multiplication.
quint64 textHash(const char* utf8, int length)
{
    constexpr quint64 mix = 0x9E3779B97F4A7C15ull;
    quint64 front = quint64(length);
    quint64 last = 0;
    if (length >= 4 && length <= 8) {
        // The bytes as one number, from two words of four that overlap where the length is below eight.
        quint32 word = 0;
        std::memcpy(&word, utf8, 4);
        last = (quint64(qFromBigEndian(word)) >> (8 * (8 - length))) << 32;
        std::memcpy(&word, utf8 + length - 4, 4);
        last |= qFromBigEndian(word);
    } else if (length > 0 && length < 4) {
        last = quint64(uchar(utf8[0])) << 16 | quint64(uchar(utf8[length / 2])) << 8 | uchar(utf8[length - 1]);
    } else if (length > 8) {
        quint64 word = 0;
        for (int i = 0; i + 8 < length; i += 8) {
            std::memcpy(&word, utf8 + i, 8);
            front = (front ^ word) * mix;
            front ^= front >> 29;
        }
        // Overlapping the word before where the length is not a multiple of eight.
        std::memcpy(&word, utf8 + length - 8, 8);
        last = qFromBigEndian(word);
    }
    return (front * mix + last) * mix;
}

} // namespace

const QString& ColumnTexts::text(const char* utf8, int length)
{
    // A short read makes its few texts as they come: the slots would cost more than they spare.
    if (m_off || ++m_lookups <= 32)
        return m_made = QString::fromUtf8(utf8, length);
    // A column whose few values nearly all recur in the small table keeps it. Any other gets the larger table in
    // its first few hundred values, for the hundreds of names that recur down a long list, and keeps that where it
    // finds a quarter again; one that finds fewer is taken as one of unique values, soon where it found (almost)
    // none at all.
    if (m_lookups == m_judgedAt) {
        const int looked = m_lookups - m_since;
        const bool few = m_slots.size() < size_t(kManySlots);
        if (m_hits * 4 >= looked * (few ? 3 : 1)) {
            m_judgedAt = std::numeric_limits<int>::max();
        } else if (few) {
            useSlots(kManySlots);
            m_texts.clear();
            m_since = m_lookups;
            m_hits = 0;
            m_judgedAt = m_lookups + kManySlots / 2;
        } else if (looked < 2 * kManySlots && m_hits * 64 >= looked) {
            m_judgedAt = m_since + 2 * kManySlots;
        } else {
            m_off = true;
            m_slots = {};
            m_texts = {};
            return m_made = QString::fromUtf8(utf8, length);
        }
    }
    if (m_slots.empty())
        useSlots(kFewSlots);
    const quint64 full = textHash(utf8, length);
    const quint32 hash = quint32(full >> 32) ^ quint32(full);
    // A slot holds the value's hash and the place of its text; a value of the same slot replaces the one before.
    quint64& slot = m_slots[full >> m_slotShift];
    if (slot != 0 && quint32(slot >> 32) == hash) {
        Text& known = m_texts[quint32(slot) - 1];
        if (known.bytes.size() == size_t(length) && known.bytes.compare(0, length, utf8, length) == 0) {
            ++m_hits;
            return known.text;
        }
    }
    if (slot == 0) {
        m_texts.emplace_back();
        slot = m_texts.size();
    }
    slot = (quint64(hash) << 32) | quint32(slot);
    Text& replaced = m_texts[quint32(slot) - 1];
    replaced.bytes.assign(utf8, length);
    replaced.text = QString::fromUtf8(utf8, length);
    return replaced.text;
}

void ColumnTexts::useSlots(int count)
{
    m_slots.assign(size_t(count), 0);
    m_slotShift = 64 - std::countr_zero(unsigned(count));
}

// UTF-8 text appended; ASCII, the usual case, widened in place.
void appendUtf8Text(const char* text, int length, QString& out)
{
    const qsizetype at = out.size();
    out.resize(at + length);
    char16_t* to = reinterpret_cast<char16_t*>(out.data()) + at;
    for (int i = 0; i < length; ++i) {
        const uchar c = uchar(text[i]);
        if (c >= 0x80) {
            out.truncate(at);
            out += QString::fromUtf8(text, length);
            return;
        }
        to[i] = c;
    }
}

void appendUtf8Text(const char* text, int length, TextBuilder& out)
{
    const qsizetype at = out.size();
    char16_t* to = out.extend(length);
    for (int i = 0; i < length; ++i) {
        const uchar c = uchar(text[i]);
        if (c >= 0x80) {
            out.truncate(at);
            out.add(QString::fromUtf8(text, length));
            return;
        }
        to[i] = c;
    }
}

bool storedDateAndTime(const char* text, qsizetype length, QDate& date, QTime& time)
{
    const std::optional<StoredFields> f = storedFields(std::string_view(text, size_t(length)));
    if (!f)
        return false;
    date = QDate(f->year, f->month, f->day);
    time = QTime(f->hour, f->minute, f->second);
    return true;
}

bool oneOffsetDay(QDate date)
{
    return zoneDay(date).offset != kNoSingleOffset;
}

bool StoredDays::sameDay(const char* text, qsizetype length, QTime& time) const
{
    if (length != 19 || !m_date.isValid() || std::memcmp(text, m_day, sizeof m_day) != 0 || text[10] != ' ')
        return false;
    time = fixedTime(std::string_view(text, size_t(length)), 11);
    return time.isValid();
}

bool StoredDays::keep(const char* text, qsizetype length, QTime& time)
{
    QDate date;
    if (!storedDateAndTime(text, length, date, time))
        return false;
    std::memcpy(m_day, text, sizeof m_day);
    m_date = date;
    m_julianDay = date.toJulianDay();
    m_oneOffset = oneOffsetDay(date);
    return true;
}

bool StoredDays::readOneOffset(const char* text, qsizetype length, QDate& date, QTime& time)
{
    if (!sameDay(text, length, time) && !keep(text, length, time))
        return false;
    date = m_date;
    return m_oneOffset;
}

std::optional<QDateTime> StoredDays::readLocal(const char* text, qsizetype length)
{
    const std::string_view s(text, size_t(length));
    if (length == 19 && m_date.isValid() && std::memcmp(text, m_day, sizeof m_day) == 0 && text[10] == ' '
        && text[13] == ':' && text[16] == ':') {
        // The time's fields alone, checked as QTime checks them.
        const int h = twoDigits(s, 11);
        const int m = twoDigits(s, 14);
        const int sec = twoDigits(s, 17);
        if (h >= 0 && h < 24 && m >= 0 && m < 60 && sec >= 0 && sec < 60)
            return localDateTimeOf(m_julianDay, (h * 60 + m) * 60 + sec, [this] { return m_date; },
                [&] { return QTime(h, m, sec); });
        return std::nullopt;
    }
    QTime time;
    if (!keep(text, length, time))
        return std::nullopt;
    return localDateTimeOf(m_julianDay, time.msecsSinceStartOfDay() / 1000, [this] { return m_date; },
        [time] { return time; });
}

QDateTime parseStoredDateTime(QStringView s)
{
    char bytes[19];
    if (s.size() != qsizetype(sizeof bytes))
        return QDateTime();
    for (qsizetype i = 0; i < s.size(); ++i) {
        if (s[i].unicode() >= 0x80)
            return QDateTime();
        bytes[i] = char(s[i].unicode());
    }
    return storedLocalDateTime(bytes, sizeof bytes).value_or(QDateTime());
}

// The stored layout is read directly; anything else goes through Qt's parser as before.
QDateTime parseDateTime(const QString& text)
{
    const QStringView s = QStringView(text).trimmed();
    if (s.size() == 10) {
        const QDate d = fixedDate(s);
        if (d.isValid())
            return localDateTime(d, QTime(0, 0));
    } else if (s.size() >= 19 && (s[10] == u' ' || s[10] == u'T')) {
        const QDate d = fixedDate(s);
        const QTime t = fixedTime(s, 11);
        if (d.isValid() && t.isValid())
            return localDateTime(d, t);
    }
    return parseDateTimeSlowly(text);
}

QTime parseTime(const QString& text)
{
    const QStringView s = QStringView(text).trimmed();
    if (s.size() == 8) {
        const QTime t = fixedTime(s, 0);
        if (t.isValid())
            return t;
    }
    return parseTimeSlowly(text);
}

QVariant typedValue(const QVariant& raw, Kind kind)
{
    switch (kind) {
    case Kind::Integer:
        if (isIntegral(raw))
            return QVariant(raw.toLongLong());
        if (raw.typeId() == QMetaType::Double) {
            const double d = raw.toDouble();
            if (d == double(qint64(d)))
                return QVariant(qint64(d));
        }
        return raw;
    case Kind::Real:
        if (isIntegral(raw) || raw.typeId() == QMetaType::Double)
            return QVariant(raw.toDouble());
        return raw;
    case Kind::Bool:
        if (isIntegral(raw) || raw.typeId() == QMetaType::Double)
            return QVariant(raw.toDouble() != 0);
        if (raw.typeId() == QMetaType::QString) {
            const QString s = raw.toString().trimmed().toLower();
            if (s == QLatin1String("true") || s == QLatin1String("1"))
                return QVariant(true);
            if (s == QLatin1String("false") || s == QLatin1String("0"))
                return QVariant(false);
        }
        return raw;
    case Kind::DateTime:
        if (raw.typeId() == QMetaType::QString) {
            const QDateTime dt = parseDateTime(raw.toString());
            return dt.isValid() ? QVariant(dt) : raw;
        }
        return raw;
    case Kind::Time:
        if (raw.typeId() == QMetaType::QString) {
            const QTime t = parseTime(raw.toString());
            return t.isValid() ? QVariant(t) : raw;
        }
        return raw;
    case Kind::Text:
        return QVariant(raw.toString());
    case Kind::Storage:
        break;
    }
    if (isIntegral(raw))
        return QVariant(raw.toLongLong());
    return raw;
}

} // namespace cafe::dbdetail
