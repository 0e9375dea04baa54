/*
 * Answers questions about special offers, prices, the disclaimer and the planned shut-down from
 * the local copy. Each answer comes from the first row of a statement run through readLocal, with
 * columns taken by position and loosely typed cells converted by timeOf, dateTimeOf and truth. The
 * offer check is the one read that keeps state: getOfferRate and getOfferPage return what it last
 * stored, so MinuteBooking runs it before it takes the rate. Exceptions, a failing path lookup
 * included, end in the method that asked.
 */
#include "client/session/LocalConfig.h"

#include "common/Regional.h"
#include "platform/Database.h"

#include <cmath>

namespace cafe::client {
namespace {

// The statements as the client has always sent them.
const char* const everyDaySql = "SELECT EveryDaySpecialOfferStart,EveryDaySpecialOfferEnd,EveryDaySpecialOfferRate,"
                                "EveryDaySpecialOfferFile,EveryDaySpecialOfferActive From Tbl_SpecialOffers";
// Spelled with Monday's columns and used as a pattern for the other days. The aliases contain no
// "Mo", so they survive the swap of the prefix.
const char* const weekdaySql =
    "SELECT MoSpecialOfferStart as SpecialOfferStart ,MoSpecialOfferEnd as SpecialOfferEnd ,MoSpecialOfferRate as "
    "SpecialOfferRate, MoSpecialOfferFile as SpecialOfferFile ,MoSpecialOfferActive as SpecialOfferActive From "
    "Tbl_SpecialOffers";
const char* const clockSql = "SELECT [SystemDate] From Tbl_SpecialOffers";
const char* const disclaimerSql = "SELECT DisclaimerPage, DisclaimerPageActivate FROM Tbl_ClientConfig";
const char* const bookCallsSql = "SELECT BookCallsOnly FROM Tbl_ClientConfig";
const char* const rateTextSql = "SELECT RateDisplayString,RateDisplayBase,RateDisplayOptionStandard FROM Tbl_ClientConfig";
const char* const shutDownSql = "SELECT ShutDownAt, ShutDownWarning,ShutDownActivate,ShutDownOption FROM Tbl_ClientConfig";

struct NotATime {};

// Thrown by timeOf for a cell that holds no time of day; the catch-all of the calling method turns
// it into that method's negative answer.
ResultTable readLocal(const QString& path, const QString& sql)
{
    Database db = Database::open(path, Database::OpenMode::MustExist);
    return db.query(sql);
}

// A stored time of day, cut to whole seconds.
QTime timeOf(const QVariant& value)
{
    QTime time;
    if (value.typeId() == QMetaType::QTime)
        time = value.toTime();
    else if (value.typeId() == QMetaType::QDateTime)
        time = value.toDateTime().time();
    else {
        // The whole text must fit one format: 18:30 lacks the seconds of the first two and is read
        // by HH:mm, while a text with a date in front fits none and ends in NotATime.
        const QString text = value.toString().trimmed();
        for (const char* format : {"HH:mm:ss", "H:mm:ss", "HH:mm", "H:mm"}) {
            time = QTime::fromString(text, QString::fromLatin1(format));
            if (time.isValid())
                break;
        }
    }
    if (!time.isValid())
        throw NotATime{};
    return QTime(time.hour(), time.minute(), time.second());
}

QDateTime dateTimeOf(const QVariant& value)
{
    if (value.typeId() == QMetaType::QDateTime)
        return value.toDateTime();
    const QString text = value.toString().trimmed();
    QDateTime t = QDateTime::fromString(text, QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    // When this form fails too, the result is an invalid QDateTime rather than an exception, so
    // the caller has to test it.
    if (!t.isValid())
        t = QDateTime::fromString(text, Qt::ISODate);
    return t;
}

bool truth(const QVariant& value)
{
    if (value.isNull())
        return false;
    // Text needs its own parser because QVariant::toBool takes nearly every non-empty text as
    // true, even "No". Text the parser rejects counts as switched off.
    if (value.typeId() == QMetaType::QString) {
        bool ok = false;
        const bool b = Regional::parseBool(value.toString(), &ok);
        return ok && b;
    }
    return value.toBool();
}

} // namespace

LocalConfig::LocalConfig(std::function<QString()> path, Clock& clock) : m_path(std::move(path)), m_clock(clock) {}

QString LocalConfig::localConnectionString(const QString& path)
{
    return QStringLiteral("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=") + path
        + QStringLiteral(";Persist Security Info=False");
}

bool LocalConfig::isSpecialOfferActive()
{
    try {
        QVariant start, end, rate, page;
        bool active = false;
        const ResultTable everyDay = readLocal(m_path(), QString::fromLatin1(everyDaySql));
        if (everyDay.rowCount() > 0) {
            start = everyDay.value(0, 0);
            end = everyDay.value(0, 1);
            rate = everyDay.value(0, 2);
            page = everyDay.value(0, 3);
            active = truth(everyDay.value(0, 4));
        }
        // The weekday's offer is consulted only when the every-day offer is switched off. An
        // active every-day offer outside its hours still settles the answer.
        if (!active) {
            static const char* const days[] = {"Mo", "Di", "Mi", "Do", "Fr", "Sa", "So"};
            const int weekday = m_clock.now().date().dayOfWeek(); // Monday = 1
            QString sql = QString::fromLatin1(weekdaySql);
            // On a Wednesday dayOfWeek is 3, so days[2] gives "Mi" and the statement reads
            // MiSpecialOfferStart and its siblings. The column names carry these German day
            // prefixes, so they must not be translated.
            sql.replace(QStringLiteral("Mo"), QString::fromLatin1(days[weekday - 1]));
            const ResultTable day = readLocal(m_path(), sql);
            if (day.rowCount() > 0) {
                start = day.value(0, 0);
                end = day.value(0, 1);
                rate = day.value(0, 2);
                page = day.value(0, 3);
                active = truth(day.value(0, 4));
            }
        }
        bool applies = false;
        if (active) {
            // Times of day compared as times, whole seconds, so no regional time format can change the answer.
            const QTime now = m_clock.now().time();
            // Both ends belong to the offer. With an end of 18:00:00, the moment 18:00:00.900 is
            // cut to 18:00:00 and still counts; uncut it would fall outside.
            const QTime nowSeconds(now.hour(), now.minute(), now.second());
            applies = timeOf(start) <= nowSeconds && nowSeconds <= timeOf(end);
        }
        if (applies) {
            bool ok = true;
            double r = rate.toDouble(&ok);
            // A rate stored as text may use a notation that QVariant's locale-independent
            // conversion rejects, such as a decimal comma, so Regional gets a second try before
            // the offer is dropped.
            if (!ok && rate.typeId() == QMetaType::QString)
                r = Regional::parseNumber(rate.toString(), &ok);
            if (!ok)
                return false;
            m_offerRate = r;
            m_offerPage = page.isNull() ? QString() : page.toString();
            return true;
        }
        m_offerRate = 0;
        m_offerPage.clear();
        return false;
    } catch (...) {
        return false;
    }
}

std::optional<QDateTime> LocalConfig::systemDate()
{
    try {
        const ResultTable t = readLocal(m_path(), QString::fromLatin1(clockSql));
        if (t.rowCount() == 0)
            return std::nullopt;
        const QDateTime value = dateTimeOf(t.value(0, 0));
        if (!value.isValid())
            return std::nullopt;
        return value;
    } catch (...) {
        return std::nullopt;
    }
}

QString LocalConfig::getDisclaimerPage()
{
    try {
        const ResultTable t = readLocal(m_path(), QString::fromLatin1(disclaimerSql));
        // An empty result stands for a missing row, a page switched off and a failed read alike;
        // the caller cannot tell them apart.
        if (t.rowCount() == 0 || !truth(t.value(0, 1)))
            return {};
        return t.value(0, 0).toString();
    } catch (...) {
        return {};
    }
}

bool LocalConfig::getBookCallsOnly()
{
    try {
        const ResultTable t = readLocal(m_path(), QString::fromLatin1(bookCallsSql));
        return t.rowCount() > 0 && truth(t.value(0, 0));
    } catch (...) {
        return false;
    }
}

QString LocalConfig::getLocalRateText(double rate)
{
    QString display;
    double base = 0;
    bool standard = false;
    try {
        const ResultTable t = readLocal(m_path(), QString::fromLatin1(rateTextSql));
        if (t.rowCount() == 0) {
            standard = true;
        } else {
            display = t.value(0, 0).toString();
            base = t.value(0, 1).toDouble();
            standard = truth(t.value(0, 2));
        }
    } catch (...) {
        // An unreadable copy: no standard form, no display text.
    }
    // The rate is per minute, so 0.05 is shown as the currency text of 3 followed by "/h". This
    // comes before the zero test, so a zero rate in standard form shows a price, not "Free".
    if (standard)
        return Regional::currencyText(rate * 60) + QStringLiteral("/h");
    if (rate == 0)
        return QStringLiteral("Free");
    QString text = display;
    text.replace(QLatin1Char('$'), Regional::numberText(base));
    // The display text has two placeholders: $ becomes the base amount and § the minutes it buys.
    // A base of 1 at a rate of 0.05 gives 20 minutes. The zero rate has already returned, and a
    // quotient that is still not finite leaves § blank.
    const double minutes = Regional::roundHalfEven(base / rate, 0);
    text.replace(QChar(0x00A7), std::isfinite(minutes) ? Regional::numberText(minutes) : QString());
    return text;
}

std::optional<LocalConfig::ShutDown> LocalConfig::scheduledShutDown()
{
    try {
        const ResultTable t = readLocal(m_path(), QString::fromLatin1(shutDownSql));
        // The switch is tested before the time is read, so a switched-off entry needs no valid
        // time. A switched-on one with an unreadable time yields no shut-down.
        if (t.rowCount() == 0 || !truth(t.value(0, 2)))
            return std::nullopt;
        ShutDown s;
        s.at = timeOf(t.value(0, 0));
        s.warning = t.value(0, 1).toString();
        s.option = t.value(0, 3).toInt();
        return s;
    } catch (...) {
        return std::nullopt;
    }
}

} // namespace cafe::client
