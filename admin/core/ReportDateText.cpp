#include "admin/core/ReportDateText.h"

#include "common/Regional.h"

#include <QRegularExpression>

namespace cafe::admin {

QString ReportDateText::fromTyped(const QString& typed)
{
    const qsizetype blank = typed.indexOf(QLatin1Char(' '));
    const QString datePart = blank < 0 ? typed : typed.left(blank);
    bool ok = false;
    const QDateTime parsed = Regional::parseDateTime(datePart, &ok);
    if (!ok || !parsed.isValid())
        return {};
    const QDate date = parsed.date();
    return QStringLiteral("%1/%2/%3").arg(date.month()).arg(date.day()).arg(date.year())
        + (blank < 0 ? QString() : typed.mid(blank));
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
