#include "common/Regional.h"

#include "common/TextBuilder.h"

#include <QHash>
#include <QLocale>
#include <QMetaType>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <system_error>

namespace cafe {

namespace {

// Qt's CLDR forms use no-break spaces where the Windows forms have plain blanks.
QString plainBlanks(QString text)
{
    text.replace(QChar(0x00A0), QLatin1Char(' '));
    text.replace(QChar(0x202F), QLatin1Char(' '));
    return text;
}

// Applies fn to every run of one pattern letter outside quoted literals.
template <typename Fn>
QString rewriteFormat(const QString& format, Fn fn)
{
    QString out;
    bool quoted = false;
    for (qsizetype i = 0; i < format.size();) {
        const QChar c = format.at(i);
        if (c == QLatin1Char('\'')) {
            quoted = !quoted;
            out += c;
            ++i;
            continue;
        }
        if (quoted || !c.isLetter()) {
            out += c;
            ++i;
            continue;
        }
        qsizetype end = i;
        while (end < format.size() && format.at(end) == c)
            ++end;
        out += fn(c, end - i);
        i = end;
    }
    return out;
}

QString collapseBlanks(QString text)
{
    while (text.contains(QLatin1String("  ")))
        text.replace(QLatin1String("  "), QLatin1String(" "));
    return text.trimmed();
}

// The locale's group separator as typed: a plain blank stands for a no-break one.
QString typedNumber(const QLocale& locale, const QString& text)
{
    QString s = text.trimmed();
    const QString group = locale.groupSeparator();
    if (group == QString(QChar(0x00A0)) || group == QString(QChar(0x202F)))
        s.replace(QLatin1Char(' '), group);
    return s;
}

void setOk(bool* ok, bool value)
{
    if (ok)
        *ok = value;
}

} // namespace

namespace {

// The formats of the locale last asked for on this thread: a list writes a date per row, and working the format
// out again each time cost more than the writing. The last day's text is kept too, since lists come sorted. The
// number signs are kept as well, as the system locale looks each one up anew, and a time of hours, minutes and
// seconds is written from its parts rather than through the format parser.
struct TimePart {
    char16_t field = 0; // 'h', 'm' or 's'; 0 for the literal text
    int width = 0;
    QString text;
};

struct LocaleForms {
    QLocale locale;
    QString dateFormat;
    QString timeFormat;
    QString decimalPoint;
    QString negativeSign;
    QList<TimePart> timeParts; // empty when the format needs Qt's own writing
    QDate lastDate;
    QString lastDateText;
    QHash<double, QString> currencyTexts; // a list shows few amounts many times
};

// The parts of a time format of hours, minutes and seconds with ASCII digits and no quoted text; nothing else.
QList<TimePart> timePartsOf(const QLocale& locale, const QString& format)
{
    if (locale.zeroDigit() != QLatin1String("0") || format.contains(u'\''))
        return {};
    QList<TimePart> parts;
    for (qsizetype i = 0; i < format.size();) {
        const QChar c = format.at(i);
        qsizetype end = i + 1;
        if (!c.isLetter()) {
            while (end < format.size() && !format.at(end).isLetter() && format.at(end) != u'\'')
                ++end;
            parts.append({0, 0, format.mid(i, end - i)});
        } else {
            while (end < format.size() && format.at(end) == c)
                ++end;
            const char16_t field = c == u'H' ? u'h' : c.unicode();
            if ((field != u'h' && field != u'm' && field != u's') || end - i > 2)
                return {};
            parts.append({field, int(end - i), {}});
        }
        i = end;
    }
    return parts;
}

LocaleForms formsOf(const QLocale& locale)
{
    LocaleForms forms{locale, Regional::shortDateFormat(), Regional::longTimeFormat(), locale.decimalPoint(),
        locale.negativeSign(), {}, {}, {}, {}};
    forms.timeParts = timePartsOf(locale, forms.timeFormat);
    return forms;
}

thread_local int formsHolds = 0;

LocaleForms& localeForms()
{
    thread_local LocaleForms forms = formsOf(QLocale());
    if (formsHolds > 0)
        return forms;
    const QLocale current;
    if (!(forms.locale == current))
        forms = formsOf(current);
    return forms;
}

} // namespace

namespace {

void addTwoDigits(TextBuilder& out, int n, bool padded)
{
    if (padded || n >= 10)
        out.add(char16_t(u'0' + n / 10));
    out.add(char16_t(u'0' + n % 10));
}

void appendTimeText(QTime value, TextBuilder& out)
{
    if (!value.isValid())
        return;
    const LocaleForms& forms = localeForms();
    if (forms.timeParts.isEmpty()) {
        out.add(plainBlanks(forms.locale.toString(value, forms.timeFormat)));
        return;
    }
    const int seconds = value.msecsSinceStartOfDay() / 1000;
    for (const TimePart& part : forms.timeParts) {
        if (part.field == 0)
            out.add(part.text);
        else
            addTwoDigits(out,
                part.field == u'h'       ? seconds / 3600
                    : part.field == u'm' ? seconds / 60 % 60
                                         : seconds % 60,
                part.width == 2);
    }
}

// The date's text in the locale's short form; the last one is kept, since lists come sorted by date.
const QString& dayText(QDate value)
{
    LocaleForms& forms = localeForms();
    if (value != forms.lastDate) {
        forms.lastDateText = plainBlanks(forms.locale.toString(value, forms.dateFormat));
        forms.lastDate = value;
    }
    return forms.lastDateText;
}

// Money is mostly whole or in cents, and such a value is written faster from its count of cents. A value that is
// the double nearest to c/100 with fewer than 16 digits gives those digits at 15 significant ones, in fixed form,
// so the text is the one of the general form. Null when the value is not of that kind.
char* wholeCentsText(double value, char* buf)
{
    const double cents = std::round(value * 100);
    if (!(std::fabs(cents) < 1e15) || cents == 0 || cents / 100 != value)
        return nullptr;
    char* p = buf;
    long long count = static_cast<long long>(cents);
    if (count < 0) {
        *p++ = '-';
        count = -count;
    }
    p = std::to_chars(p, buf + 32, count / 100).ptr;
    const int fraction = int(count % 100);
    if (fraction != 0) {
        *p++ = '.';
        *p++ = char('0' + fraction / 10);
        if (fraction % 10 != 0)
            *p++ = char('0' + fraction % 10);
    }
    return p;
}

} // namespace

Regional::FormsHold::FormsHold()
{
    localeForms(); // brought up to the current locale before it is held
    ++formsHolds;
}

Regional::FormsHold::~FormsHold()
{
    --formsHolds;
}

QString Regional::numberText(double value)
{
    QString text;
    appendNumberText(value, text);
    return text;
}

void Regional::appendNumberText(double value, QString& out)
{
    TextBuilder text;
    appendNumberText(value, text);
    out += text.view();
}

void Regional::appendNumberText(double value, TextBuilder& out)
{
    if (!std::isfinite(value)) {
        out.add(QLocale().toString(value));
        return;
    }
    if (value == 0.0) {
        out.add(u'0'); // also for -0.0
        return;
    }
    char buf[64];
    const char* end = wholeCentsText(value, buf);
    if (!end)
        end = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::general, 15).ptr;
    const LocaleForms& forms = localeForms();
    const char* p = buf;
    if (*p == '-') {
        out.add(forms.negativeSign);
        ++p;
    }
    for (; p != end; ++p) {
        if (*p == '.')
            out.add(forms.decimalPoint);
        else
            out.add(*p == 'e' ? u'E' : char16_t(*p));
    }
}

QString Regional::integerText(qint64 value)
{
    return QString::number(value);
}

void Regional::appendIntegerText(qint64 value, QString& out)
{
    TextBuilder text;
    appendIntegerText(value, text);
    out += text.view();
}

void Regional::appendIntegerText(qint64 value, TextBuilder& out)
{
    char buf[24];
    const auto res = std::to_chars(buf, buf + sizeof buf, value);
    out.addLatin1(buf, res.ptr - buf);
}

QString Regional::currencyText(double value)
{
    LocaleForms& forms = localeForms();
    if (const auto known = forms.currencyTexts.constFind(value); known != forms.currencyTexts.cend())
        return *known;
    double rounded = roundHalfEven(value, 2);
    if (rounded == 0.0)
        rounded = 0.0; // no "-0,00"
    const QString text = plainBlanks(forms.locale.toCurrencyString(rounded, forms.locale.currencySymbol(), 2));
    if (forms.currencyTexts.size() >= 512)
        forms.currencyTexts.clear();
    forms.currencyTexts.insert(value, text);
    return text;
}

QString Regional::shortDateFormat()
{
    const QString format = QLocale().dateFormat(QLocale::ShortFormat);
    return plainBlanks(rewriteFormat(format, [](QChar c, qsizetype n) {
        if (c == QLatin1Char('y'))
            return QStringLiteral("yyyy");
        return QString(n, c);
    }));
}

QString Regional::longTimeFormat()
{
    const QString format = QLocale().timeFormat(QLocale::LongFormat);
    return collapseBlanks(plainBlanks(rewriteFormat(format, [](QChar c, qsizetype n) {
        if (c == QLatin1Char('t'))
            return QString(); // the time zone
        return QString(n, c);
    })));
}

QString Regional::dateText(const QDateTime& value)
{
    if (!value.isValid())
        return {};
    QString text;
    appendDateText(value.date(), value.time(), text);
    return text;
}

void Regional::appendDateText(QDate date, QTime time, QString& out)
{
    TextBuilder text;
    appendDateText(date, time, text);
    out += text.view();
}

void Regional::appendDateText(QDate date, QTime time, TextBuilder& out)
{
    if (date == zeroDate()) {
        appendTimeText(time, out);
        return;
    }
    out.add(dayText(date));
    if (time.hour() == 0 && time.minute() == 0 && time.second() == 0)
        return;
    out.add(u' ');
    appendTimeText(time, out);
}

QString Regional::dateAndTimeText(const QDateTime& value)
{
    return dateOnlyText(value.date()) + QLatin1Char(' ') + timeText(value.time());
}

QString Regional::dateOnlyText(const QDate& value)
{
    if (!value.isValid())
        return {};
    return dayText(value);
}

QString Regional::timeText(const QTime& value)
{
    TextBuilder text;
    appendTimeText(value, text);
    return text.toString();
}

QString Regional::boolText(bool value)
{
    return value ? QStringLiteral("True") : QStringLiteral("False");
}

QString Regional::valueText(const QVariant& value)
{
    if (!value.isValid() || value.isNull())
        return {};
    switch (value.typeId()) {
    case QMetaType::Bool:
        return boolText(value.toBool());
    case QMetaType::Char:
    case QMetaType::SChar:
    case QMetaType::UChar:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::LongLong:
        return integerText(value.toLongLong());
    case QMetaType::ULong:
    case QMetaType::ULongLong:
        return QString::number(value.toULongLong());
    case QMetaType::Float:
    case QMetaType::Double:
        return numberText(value.toDouble());
    case QMetaType::QDateTime:
        return dateText(value.toDateTime());
    case QMetaType::QDate: {
        // A date is that day at midnight; built without QDateTime so no time-zone gap can move it.
        const QDate date = value.toDate();
        if (date == zeroDate())
            return timeText(QTime(0, 0));
        return dateOnlyText(date);
    }
    case QMetaType::QTime:
        return timeText(value.toTime());
    default:
        return value.toString();
    }
}

void Regional::appendValueText(const QVariant& value, TextBuilder& out)
{
    if (value.isNull())
        return;
    // The kinds a list of many rows holds most are written in place; the others as valueText writes them.
    switch (value.typeId()) {
    case QMetaType::QString:
        out.add(QStringView(*static_cast<const QString*>(value.constData())));
        return;
    case QMetaType::LongLong:
        appendIntegerText(*static_cast<const qlonglong*>(value.constData()), out);
        return;
    case QMetaType::QDateTime: {
        const QDateTime& at = *static_cast<const QDateTime*>(value.constData());
        if (at.isValid())
            appendDateText(at.date(), at.time(), out);
        return;
    }
    default:
        out.add(valueText(value));
    }
}

bool Regional::isNumberTextOf(QStringView text, int decimals)
{
    if (decimals < 0 || decimals > 4)
        return false;
    const LocaleForms& forms = localeForms();
    // A list asks this of every price cell: the locale's signs are compared in place, without a call each.
    const auto hasAt = [text](qsizetype at, const QString& part) {
        return text.size() - at >= part.size() && std::equal(part.cbegin(), part.cend(), text.cbegin() + at);
    };
    const auto isDigit = [](QChar c) { return c >= u'0' && c <= u'9'; };
    const bool negative = !forms.negativeSign.isEmpty() && hasAt(0, forms.negativeSign);
    const qsizetype first = negative ? forms.negativeSign.size() : 0;
    qsizetype at = first;
    while (at < text.size() && isDigit(text[at]))
        ++at;
    const qsizetype whole = at - first;
    // A whole part of one digit or more without a leading zero; "0" and "-0" are written as "0" alone.
    const bool wholeIsZero = whole == 1 && text[first] == u'0';
    if (whole == 0 || whole > 15 || (whole > 1 && text[first] == u'0'))
        return false;
    if (at == text.size())
        return !negative || !wholeIsZero;
    if (forms.decimalPoint.isEmpty() || !hasAt(at, forms.decimalPoint))
        return false;
    const qsizetype fractionStart = at + forms.decimalPoint.size();
    const qsizetype fraction = text.size() - fractionStart;
    if (fraction == 0 || fraction > decimals || text.back() == u'0')
        return false;
    for (qsizetype i = fractionStart; i < text.size(); ++i) {
        if (!isDigit(text[i]))
            return false;
    }
    // Up to 15 significant digits give the number's own text back; at most four decimals never take the
    // exponent form.
    return (wholeIsZero ? 0 : whole) + fraction <= 15;
}

double Regional::parseNumber(const QString& text, bool* ok)
{
    const QLocale locale;
    const QString s = typedNumber(locale, text);
    bool good = false;
    const double value = s.isEmpty() ? 0.0 : locale.toDouble(s, &good);
    if (!good || !std::isfinite(value)) {
        setOk(ok, false);
        return 0.0;
    }
    setOk(ok, true);
    return value;
}

double Regional::parseCurrency(const QString& text, bool* ok)
{
    const QLocale locale;
    const QString symbol = locale.currencySymbol();
    QString s = plainBlanks(text).trimmed();
    QString sign;
    if (s.size() > 2 && s.startsWith(QLatin1Char('(')) && s.endsWith(QLatin1Char(')'))) {
        // the accounting form of a negative amount
        sign = locale.negativeSign();
        s = s.mid(1, s.size() - 2).trimmed();
    } else if (s.startsWith(locale.negativeSign()) && s.mid(locale.negativeSign().size()).trimmed().startsWith(symbol)) {
        sign = locale.negativeSign();
        s = s.mid(sign.size()).trimmed();
    }
    if (!symbol.isEmpty()) {
        if (s.startsWith(symbol))
            s = s.mid(symbol.size());
        else if (s.endsWith(symbol))
            s.chop(symbol.size());
    }
    return parseNumber(sign + s.trimmed(), ok);
}

QDateTime Regional::parseDateTime(const QString& text, bool* ok)
{
    const QLocale locale;
    const QString s = plainBlanks(text).trimmed();
    const QString dateFormat = shortDateFormat();
    const QString timeFormat = longTimeFormat();
    if (!s.isEmpty()) {
        const QDateTime both = locale.toDateTime(s, dateFormat + QLatin1Char(' ') + timeFormat);
        if (both.isValid()) {
            setOk(ok, true);
            return both;
        }
        const QDate date = locale.toDate(s, dateFormat);
        if (date.isValid()) {
            setOk(ok, true);
            return QDateTime(date, QTime(0, 0));
        }
        const QTime time = locale.toTime(s, timeFormat);
        if (time.isValid()) {
            setOk(ok, true);
            return QDateTime(zeroDate(), time);
        }
    }
    setOk(ok, false);
    return {};
}

bool Regional::parseBool(const QString& text, bool* ok)
{
    const QString s = text.trimmed();
    if (s.compare(QLatin1String("True"), Qt::CaseInsensitive) == 0) {
        setOk(ok, true);
        return true;
    }
    if (s.compare(QLatin1String("False"), Qt::CaseInsensitive) == 0) {
        setOk(ok, true);
        return false;
    }
    bool good = false;
    const double number = parseNumber(s, &good);
    setOk(ok, good);
    return good && number != 0.0;
}

double Regional::roundHalfEven(double value, int digits)
{
    if (!std::isfinite(value) || value == 0.0)
        return value;
    // d.dddddddddddddde±x: the 15 significant digits the value is shown with
    char buf[64];
    const auto res = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::scientific, 14);
    const std::string text(buf, res.ptr);
    const bool negative = text.front() == '-';
    const std::size_t start = negative ? 1 : 0;
    const std::size_t ePos = text.find('e');
    std::string mantissa = text.substr(start, ePos - start);
    mantissa.erase(1, 1); // the decimal point
    const int exponent = std::stoi(text.substr(ePos + 1));

    // value = 0.mantissa * 10^(exponent + 1); keep this many leading digits
    const long long keep = static_cast<long long>(exponent) + 1 + digits;
    if (keep >= static_cast<long long>(mantissa.size()))
        return value;
    if (keep < 0)
        return negative ? -0.0 : 0.0;

    std::string kept = mantissa.substr(0, static_cast<std::size_t>(keep));
    const std::string rest = mantissa.substr(static_cast<std::size_t>(keep));
    std::string half(rest.size(), '0');
    half.front() = '5';
    const int cmp = rest.compare(half);
    const bool lastOdd = !kept.empty() && ((kept.back() - '0') % 2 == 1);
    const bool up = cmp > 0 || (cmp == 0 && lastOdd);
    if (up) {
        long long i = static_cast<long long>(kept.size()) - 1;
        for (; i >= 0; --i) {
            if (kept[static_cast<std::size_t>(i)] == '9') {
                kept[static_cast<std::size_t>(i)] = '0';
            } else {
                ++kept[static_cast<std::size_t>(i)];
                break;
            }
        }
        if (i < 0)
            kept.insert(kept.begin(), '1');
    }
    if (kept.empty() || kept.find_first_not_of('0') == std::string::npos)
        return negative ? -0.0 : 0.0;
    // kept holds the digits of value * 10^digits, rounded
    const std::string rounded = (negative ? "-" : "") + kept + "e" + std::to_string(-digits);
    double result = 0.0;
    std::from_chars(rounded.data(), rounded.data() + rounded.size(), result);
    return result;
}

} // namespace cafe
