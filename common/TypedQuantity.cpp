/*
 * Reads a whole number in two stages: the text must consist of digits after an optional minus
 * sign, then the value must lie between the two limits. Each stage has its own message, and both
 * name the permitted range.
 */
#include "common/TypedQuantity.h"

#include "common/Regional.h"

#include <QLocale>

namespace cafe {

QString TypedQuantity::outOfRangeText(int minimum, int maximum)
{
    return QStringLiteral("Erlaubt ist eine ganze Zahl von %1 bis %2.")
        .arg(Regional::integerText(minimum), Regional::integerText(maximum));
}

std::optional<int> TypedQuantity::read(
    const QString& label, const QString& text, int minimum, int maximum, QString* error)
{
    const auto fail = [&](const QString& why) -> std::optional<int> {
        if (error)
            *error = label.isEmpty() ? why : label + QStringLiteral(": ") + why;
        return std::nullopt;
    };
    QString digits = text.trimmed();
    const QString minus = QLocale().negativeSign();
    const bool negative = digits.startsWith(minus);
    if (negative)
        digits = digits.mid(minus.size());
    // Twelve digits fit a qint64 with room to spare, so the conversion below cannot overflow. The
    // test for emptiness refuses a lone minus sign.
    bool allDigits = !digits.isEmpty() && digits.size() <= 12;
    for (const QChar c : digits)
        allDigits = allDigits && c >= u'0' && c <= u'9';
    if (!allDigits)
        return fail(QStringLiteral("\"%1\" ist keine ganze Zahl. %2")
                        .arg(text.trimmed(), outOfRangeText(minimum, maximum)));
    const qint64 value = (negative ? -1 : 1) * digits.toLongLong();
    if (value < minimum || value > maximum)
        return fail(outOfRangeText(minimum, maximum));
    // The limits are ints, so a value between them fits one.
    return int(value);
}

} // namespace cafe
