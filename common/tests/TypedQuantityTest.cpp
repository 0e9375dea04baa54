/*
 * Checks TypedQuantity::read under de_DE with limits set by the caller, and that a refusal names
 * the field and the cause: no whole number, or outside the limits.
 */
#include "common/TypedQuantity.h"
#include "testsupport/LocaleGuard.h"

#include <gtest/gtest.h>

#include <optional>

namespace {

using cafe::TypedQuantity;

TEST(TypedQuantityTest, TakesWholeNumbersWithinTheLimitOnly)
{
    cafe::test::LocaleGuard guard("de_DE");
    // Both limits are inclusive and outer spaces are ignored. 99999999999999 does not fit an int
    // but is still reported as out of range; the 21-digit number exceeds 64 bits and counts as no
    // whole number. "1.000" is refused although de_DE groups thousands that way.
    const struct {
        const char* typed;
        std::optional<int> quantity; // none: refused
        const char* reason = "";
    } cases[] = {
        {"1", 1}, {" 10000 ", 10000}, {"10001", std::nullopt, "von 1 bis 10000"}, {"0", std::nullopt, "von 1 bis"},
        {"-3", std::nullopt, "von 1 bis"}, {"2,5", std::nullopt, "keine ganze Zahl"},
        {"2,", std::nullopt, "keine ganze Zahl"}, {"1e3", std::nullopt, "keine ganze Zahl"},
        {"+5", std::nullopt, "keine ganze Zahl"}, {"", std::nullopt, "keine ganze Zahl"},
        {"99999999999999", std::nullopt, "von 1 bis"}, {"999999999999999999999", std::nullopt, "keine ganze Zahl"},
        {"1.000", std::nullopt, "keine ganze Zahl"},
    };
    for (const auto& c : cases) {
        QString error;
        const auto quantity = TypedQuantity::read(QStringLiteral("Menge"), QString::fromUtf8(c.typed), 1,
            TypedQuantity::lineMaximum, &error);
        EXPECT_EQ(quantity, c.quantity) << c.typed;
        if (!c.quantity) {
            EXPECT_TRUE(error.startsWith(QStringLiteral("Menge: ")) && error.contains(QString::fromUtf8(c.reason)))
                << c.typed << ": " << error.toStdString();
        }
    }
    // With a negative lower limit a minus sign is accepted.
    EXPECT_EQ(TypedQuantity::read(QString(), QStringLiteral("-1000000"), -TypedQuantity::stockMaximum,
                  TypedQuantity::stockMaximum),
        -1000000);
}

} // namespace
