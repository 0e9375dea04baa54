/*
 * Converts a report's date limit in two steps: fromTyped turns day.month.year input into
 * month/day/year text, and read turns such text into a QDateTime. Both match the whole text
 * against a pattern first and then let QDate and QTime reject what the pattern lets through, such
 * as 31.02.2004 or 25:00.
 */
#include "admin/core/ReportDateText.h"

#include <QRegularExpression>

namespace cafe::admin {

QString ReportDateText::fromTyped(const QString& typed)
{
    // One fixed form rather than the regional conversion, so that what is accepted reads back the same way.
    static const QRegularExpression form(
        QStringLiteral("^([0-9]{1,2})\\.([0-9]{1,2})\\.([0-9]{4}|[0-9]{2})( +([0-9]{1,2}):([0-9]{2})(?::([0-9]{2}))?)$"));
    const QRegularExpressionMatch m = form.match(typed.trimmed());
    if (!m.hasMatch())
        return {};
    int year = m.captured(3).toInt();
    // The length of the text decides, not the number: 29 becomes 2029 and 30 becomes 1930, but a
    // typed 0029 stays the year 29.
    if (m.captured(3).size() == 2)
        year += year < 30 ? 2000 : 1900;
    const QDate date(year, m.captured(2).toInt(), m.captured(1).toInt());
    const QTime time(m.captured(5).toInt(), m.captured(6).toInt(), m.captured(7).isEmpty() ? 0 : m.captured(7).toInt());
    if (!date.isValid() || !time.isValid())
        return {};
    // Group 4 brings its own leading blanks, so no separator is added.
    return QStringLiteral("%1/%2/%3").arg(date.month()).arg(date.day()).arg(date.year()) + m.captured(4);
}

QDateTime ReportDateText::read(const QString& text)
{
    static const QRegularExpression form(
        QStringLiteral("^(\\d{1,2})/(\\d{1,2})/(\\d{4}) +(\\d{1,2}):(\\d{2})(?::(\\d{2}))?$"));
    const QRegularExpressionMatch m = form.match(text);
    if (!m.hasMatch())
        return {};
    const QDate date(m.captured(3).toInt(), m.captured(1).toInt(), m.captured(2).toInt());
    const QTime time(m.captured(4).toInt(), m.captured(5).toInt(), m.captured(6).isEmpty() ? 0 : m.captured(6).toInt());
    if (!date.isValid() || !time.isValid())
        return {};
    return QDateTime(date, time);
}

} // namespace cafe::admin
