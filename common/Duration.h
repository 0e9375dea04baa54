#pragma once

#include <QString>

namespace cafe {

// Minutes as hh:mm:ss; hours of 100 and more keep all their digits. Negative gives "00:00:00".
QString formatMinutes(double minutes);

// The hh:mm:ss text less the given seconds, as hh:mm:ss; stops at "00:00:00".
// Throws ConversionError when the fields are not numbers.
QString countDownTime(const QString& time, int seconds);

} // namespace cafe
