#pragma once

#include <QString>

namespace cafe {

// Take apart an amount in the regional currency form, assuming the symbol comes first and is
// followed by one blank.

// The text before the first blank, else the first character; blanks trimmed.
QString currencySymbolOf(const QString& formatted);

// The number after the first blank (else from the second character); when that does not convert,
// the whole text. Throws ConversionError when neither converts.
double currencyAmountOf(const QString& formatted);

} // namespace cafe
