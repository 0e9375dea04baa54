/*
 * Turns minutes into a clock text and counts such a text down. The countdown reads the text's
 * fields, reckons in minutes and formats the result again, so the formatter's floor at zero also
 * ends the countdown.
 */
#include "common/Duration.h"

#include "common/ConversionError.h"
#include "common/Regional.h"

#include <cmath>

namespace cafe {

namespace {

QString twoDigits(double number)
{
    QString text = QString::number(number, 'f', 0);
    if (text.size() < 2)
        text.prepend(QLatin1Char('0'));
    return text;
}

int field(const QString& time, const QString& text)
{
    bool ok = false;
    const int value = text.trimmed().toInt(&ok);
    if (!ok)
        throw ConversionError(time);
    return value;
}

} // namespace

QString formatMinutes(double minutes)
{
    // Written as a negation because every comparison with NaN is false.
    if (!(minutes >= 0.0) || std::isinf(minutes)) // also NaN
        return QStringLiteral("00:00:00");
    double hours = std::floor(minutes / 60.0);
    const double fraction = minutes / 60.0 - hours;
    double wholeMinutes = std::floor(fraction * 60.0);
    // Rounding can reach 60, which has to carry: 59.9999 minutes give 59 minutes and 59.994
    // seconds, and come out as 01:00:00.
    double seconds = Regional::roundHalfEven((fraction * 60.0 - wholeMinutes) * 60.0, 0);
    if (seconds >= 60.0) {
        seconds = 0.0;
        wholeMinutes += 1.0;
        if (wholeMinutes >= 60.0) {
            wholeMinutes = 0.0;
            hours += 1.0;
        }
    }
    return twoDigits(hours) + QLatin1Char(':') + twoDigits(wholeMinutes) + QLatin1Char(':') + twoDigits(seconds);
}

QString countDownTime(const QString& time, int seconds)
{
    // The last five characters are mm:ss; whatever stands before the colon ahead of them is the
    // hours, so that a countdown from 100 hours and more keeps running.
    const qsizetype length = time.size();
    if (length < 8)
        throw ConversionError(time);
    // Leaving off six characters drops ":mm:ss" and keeps hours of any length.
    const int hours = field(time, time.left(length - 6));
    const int mins = field(time, time.mid(length - 5, 2));
    const int secs = field(time, time.mid(length - 2, 2));
    // "100:00:05" less 10 seconds is 6000 - 5/60 minutes, thus "99:59:55".
    return formatMinutes(hours * 60.0 + mins + (secs - static_cast<double>(seconds)) / 60.0);
}

} // namespace cafe
