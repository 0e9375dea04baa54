#pragma once

#include <QString>

#include <optional>

namespace cafe {

// A number of pieces as typed into a box or handed to the engine: a whole number within a limit, checked before
// anything is stored, so that no quantity wraps a column or multiplies a price past the money limit.
class TypedQuantity {
public:
    // No line of a cafe's order comes near this; a larger number is a slip of the keyboard.
    static constexpr int lineMaximum = 10000;
    // A stock level either way (a stock may run below nothing while orders take from it).
    static constexpr int stockMaximum = 1000000;

    // The whole number in `text` (digits, a minus sign in front) from `minimum` to `maximum`, or nothing with the
    // reason in `error`, led by the box's label.
    static std::optional<int> read(
        const QString& label, const QString& text, int minimum, int maximum, QString* error = nullptr);
    // The reason a number outside `minimum` to `maximum` is refused (a quantity, minutes, seconds ...).
    static QString outOfRangeText(int minimum, int maximum);
};

} // namespace cafe
