#include "common/TypedAmount.h"

#include "common/Regional.h"

#include <cmath>

namespace cafe {

namespace {

void fail(QString* error, const QString& label, const QString& text)
{
    if (error)
        *error = label.isEmpty() ? text : label + QStringLiteral(": ") + text;
}

} // namespace

bool TypedAmount::withinMaximum(double value)
{
    return std::isfinite(value) && std::abs(value) <= maximum;
}

std::optional<double> TypedAmount::read(const QString& text, Sign sign, QString* error)
{
    return read(QString(), text, sign, error);
}

std::optional<double> TypedAmount::read(const QString& label, const QString& text, Sign sign, QString* error)
{
    bool ok = false;
    // A separator of the other convention ("1.5" where the comma is the decimal one) is no number here: read
    // leniently it would book 1,00 or 15,00 without a word.
    const double value = Regional::parseCurrency(text, &ok);
    if (!ok) {
        fail(error, label,
            QStringLiteral("\"%1\" ist kein Betrag. Bitte geben Sie einen Betrag wie %2 ein.")
                .arg(text.trimmed(), Regional::numberText(1.5)));
        return std::nullopt;
    }
    if (sign == Sign::NotNegative && value < 0) {
        fail(error, label, QStringLiteral("Der Betrag darf nicht negativ sein."));
        return std::nullopt;
    }
    if (!withinMaximum(value)) {
        fail(error, label,
            QStringLiteral("Der Betrag darf höchstens %1 sein.").arg(Regional::currencyText(maximum)));
        return std::nullopt;
    }
    return value == 0.0 ? 0.0 : value; // no -0
}

} // namespace cafe
