#pragma once

#include <QString>

#include <optional>

namespace cafe {

// An amount of money as typed into a box: read in the regional number or currency form and checked before
// anything is stored. Every money box of the counter reads through here, so that all refuse the same slips.
class TypedAmount {
public:
    // No price, rate or balance of a cafe comes near this; a larger amount is a slip of the keyboard.
    static constexpr double maximum = 1000000.0;

    enum class Sign {
        NotNegative, // prices, rates, guest amounts, top-ups
        Any          // a booking that may give money back
    };

    // Money is typed to the cent; a price per minute or per piece may take the four decimals a currency column
    // holds.
    static constexpr int moneyDecimals = 2;
    static constexpr int priceDecimals = 4;

    // The amount, or nothing with the reason in `error` (what was typed and what the box takes). Only the
    // locale's plain form is read: no exponent, no plus sign, no more than `decimals` decimals, the group
    // separator only between groups of three digits, the currency symbol before or after.
    static std::optional<double> read(const QString& text, Sign sign, QString* error = nullptr);
    // As read, for a box named by its label in the message.
    static std::optional<double> read(const QString& label, const QString& text, Sign sign, QString* error,
        int decimals = moneyDecimals);

    // The reasons an amount is refused, for the engine's checks too.
    static QString negativeText();
    static QString tooLargeText();

    // True for a finite amount no larger than the maximum either way.
    static bool withinMaximum(double value);
};

} // namespace cafe
