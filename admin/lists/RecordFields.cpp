/*
 * Reads a text as a whole number, trying a plain integer first and the regional number format
 * after it.
 */
#include "admin/lists/RecordFields.h"

#include "common/Regional.h"

#include <cmath>

namespace cafe::admin {

std::optional<qint64> wholeNumber(const QString& text)
{
    const QString trimmed = text.trimmed();
    bool ok = false;
    const qint64 direct = trimmed.toLongLong(&ok);
    if (ok)
        return direct;
    if (trimmed.isEmpty())
        return std::nullopt;
    const double value = Regional::parseNumber(trimmed, &ok);
    // The limit lies below the largest qint64, about 9.22e18, so the cast after rounding cannot
    // overflow.
    if (!ok || !std::isfinite(value) || std::fabs(value) > 9.0e18)
        return std::nullopt;
    return qint64(Regional::roundHalfEven(value, 0));
}

} // namespace cafe::admin
