/*
 * Checks typed dates in two steps: Regional::parseDateTime reads the text, and possible tests the
 * typed numbers against the calendar. The second step works alone for free text, which it lets
 * through unless it has the shape of a date. Both need the locale's order of day, month and year,
 * which dateOrder derives from the short date format.
 */
#include "common/TypedDate.h"

#include "common/Regional.h"

#include <QLocale>
#include <QRegularExpression>

#include <array>

namespace cafe {

namespace {

bool refuse(const QString& label, const QString& text, QString* error)
{
    if (error) {
        // Day 13 cannot be a month, so the sample shows the order the locale expects.
        const QString why = QStringLiteral("\"%1\" ist kein gültiges Datum. Bitte geben Sie ein Datum wie %2 ein.")
                                .arg(text.trimmed(), Regional::dateOnlyText(QDate(2004, 5, 13)));
        *error = label.isEmpty() ? why : label + QStringLiteral(": ") + why;
    }
    return false;
}

// Where day, month and year stand in the locale's short date: their order as 0, 1, 2.
std::array<int, 3> dateOrder()
{
    const QString format = Regional::shortDateFormat();
    const std::array<qsizetype, 3> at{
        format.indexOf(QLatin1Char('d')), format.indexOf(QLatin1Char('M')), format.indexOf(QLatin1Char('y'))};
    // A part's place is the number of parts that begin before it. For "M/d/yy" the day is at 2,
    // the month at 0 and the year at 5, which gives 1, 0, 2.
    std::array<int, 3> order{};
    for (int part = 0; part < 3; ++part)
        for (int other = 0; other < 3; ++other)
            if (other != part && at[size_t(other)] < at[size_t(part)])
                ++order[size_t(part)];
    return order;
}

} // namespace

std::optional<QDateTime> TypedDate::read(const QString& label, const QString& text, QString* error)
{
    bool ok = false;
    const QDateTime value = Regional::parseDateTime(text, &ok);
    // A time alone is no date.
    if (!ok || !possible(label, text, error) || value.date() == Regional::zeroDate()) {
        refuse(label, text, error);
        return std::nullopt;
    }
    return value;
}

bool TypedDate::possible(const QString& label, const QString& text, QString* error)
{
    // The first and third numbers may have four digits because the year can lead or trail. Groups
    // 1 to 3 hold the date, 4 to 6 the optional time.
    static const QRegularExpression shape(QStringLiteral(
        "^\\s*(\\d{1,4})[./-](\\d{1,2})[./-](\\d{1,4})(?:\\s+(\\d{1,2}):(\\d{1,2})(?::(\\d{1,2}))?)?\\s*$"));
    const QRegularExpressionMatch m = shape.match(text);
    if (!m.hasMatch())
        return true;
    const std::array<int, 3> order = dateOrder();
    // Capture groups count from 1, the order from 0.
    const int day = m.captured(order[0] + 1).toInt();
    const int month = m.captured(order[1] + 1).toInt();
    const QString yearText = m.captured(order[2] + 1);
    // A year of two digits is of this century, which holds the same leap years as the last.
    const int year = yearText.toInt() + (yearText.size() <= 2 ? 2000 : 0);
    // "29.2.04" in day-month-year order becomes 2004, a leap year, and passes; "29.2.03" is
    // refused.
    const bool dateExists = year > 0 && QDate::isValid(year, month, day);
    // Seconds left out are captured as empty text and count as 0.
    const bool timeExists = m.captured(4).isEmpty()
        || QTime::isValid(m.captured(4).toInt(), m.captured(5).toInt(), m.captured(6).toInt());
    if (dateExists && timeExists)
        return true;
    return refuse(label, text, error);
}

} // namespace cafe
