/*
 * Feeds typed amounts to TypedAmount::read under a chosen locale and checks the number or the
 * refusal that comes back. One test body serves the whole table of cases; a smaller test covers
 * prices with four decimals. The LocaleGuard has to be in place before the read, because the
 * locale decides what a text means: "1,5" is 1.5 in de_DE but refused in en_US.
 */
#include "common/TypedAmount.h"
#include "testsupport/LocaleGuard.h"

#include <gtest/gtest.h>

#include <optional>

namespace {

using cafe::TypedAmount;
using Sign = TypedAmount::Sign;

// One row of the table. A refused row should name a reason: an empty one is contained in any text
// and would check nothing.
struct AmountCase {
    const char* locale;
    QString typed;
    Sign sign;
    std::optional<double> amount; // none: refused
    QString reason = {};          // part of the refusal's text
};

class TypedAmountTest : public ::testing::TestWithParam<AmountCase> {};

TEST_P(TypedAmountTest, ReadsTheRegionalFormAndRefusesWithAReason)
{
    const AmountCase& c = GetParam();
    cafe::test::LocaleGuard guard(c.locale);
    QString error;
    const auto amount = TypedAmount::read(QStringLiteral("Betrag"), c.typed, c.sign, &error);
    if (c.amount) {
        ASSERT_TRUE(amount.has_value()) << c.typed.toStdString() << ": " << error.toStdString();
        EXPECT_DOUBLE_EQ(*amount, *c.amount);
        // A successful read leaves no message behind.
        EXPECT_TRUE(error.isEmpty());
    } else {
        EXPECT_FALSE(amount.has_value()) << c.typed.toStdString() << " read as " << amount.value_or(0);
        // A refusal starts with the field's name as passed to read, so the user can tell which box
        // is meant.
        EXPECT_TRUE(error.startsWith(QStringLiteral("Betrag: "))) << error.toStdString();
        EXPECT_TRUE(error.contains(c.reason)) << error.toStdString();
    }
}

// Parts of the refusal texts. These are German under en_US as well, so the same parts serve the
// rows of both locales.
const QString notAnAmount = QStringLiteral("ist kein Betrag");
const QString negative = QStringLiteral("nicht negativ");
const QString tooLarge = QStringLiteral("höchstens");

// The limit is inclusive: 1000000 passes and 1000000,01 does not, and with Sign::Any it holds for
// negative amounts too. A dot in de_DE only groups three digits, so "1.500" is 1500, while "1.5"
// is refused with a hint at "1,5"; en_US mirrors this with the comma. "1e308" is refused for its
// exponent and not for its size, hence notAnAmount.
INSTANTIATE_TEST_SUITE_P(Amounts, TypedAmountTest, ::testing::Values(
    AmountCase{"de_DE", "1,5", Sign::NotNegative, 1.5},
    AmountCase{"de_DE", QString::fromUtf8("1.234,50 €"), Sign::NotNegative, 1234.5},
    AmountCase{"de_DE", " 0 ", Sign::NotNegative, 0.0},
    // the other convention's decimal point is refused, never read as 1,00 or 15,00
    AmountCase{"de_DE", "1.5", Sign::NotNegative, std::nullopt, QString::fromUtf8("wie 1,5")},
    AmountCase{"de_DE", "abc", Sign::NotNegative, std::nullopt, notAnAmount},
    AmountCase{"de_DE", "", Sign::NotNegative, std::nullopt, notAnAmount},
    AmountCase{"de_DE", "-5", Sign::NotNegative, std::nullopt, negative},
    AmountCase{"de_DE", QString::fromUtf8("-5,00 €"), Sign::NotNegative, std::nullopt, negative},
    AmountCase{"de_DE", "-5", Sign::Any, -5.0},
    AmountCase{"de_DE", "1000000", Sign::NotNegative, 1000000.0},
    AmountCase{"de_DE", "1000000,01", Sign::NotNegative, std::nullopt, tooLarge},
    AmountCase{"de_DE", "99999999999999", Sign::NotNegative, std::nullopt, tooLarge},
    AmountCase{"de_DE", "-99999999999999", Sign::Any, std::nullopt, tooLarge},
    AmountCase{"en_US", "1.5", Sign::NotNegative, 1.5},
    AmountCase{"en_US", "$1,234.50", Sign::NotNegative, 1234.5},
    AmountCase{"en_US", "1,5", Sign::NotNegative, std::nullopt, QStringLiteral("wie 1.5")},
    AmountCase{"en_US", "-0.01", Sign::NotNegative, std::nullopt, negative},
    AmountCase{"en_US", "1e308", Sign::Any, std::nullopt, notAnAmount},
    // only the locale's plain form: no exponent, no plus, no third decimal, groups of three
    AmountCase{"de_DE", "1e5", Sign::NotNegative, std::nullopt, notAnAmount},
    AmountCase{"de_DE", "1e-3", Sign::NotNegative, std::nullopt, notAnAmount},
    AmountCase{"de_DE", "1,005", Sign::NotNegative, std::nullopt, notAnAmount},
    AmountCase{"de_DE", "+5", Sign::Any, std::nullopt, notAnAmount},
    AmountCase{"de_DE", "5-", Sign::Any, std::nullopt, notAnAmount},
    AmountCase{"de_DE", "1.23,5", Sign::NotNegative, std::nullopt, notAnAmount},
    AmountCase{"de_DE", "1.500", Sign::NotNegative, 1500.0},
    AmountCase{"de_DE", QString::fromUtf8("-1.234,50 €"), Sign::Any, -1234.5},
    AmountCase{"en_US", "1,005", Sign::NotNegative, 1005.0},
    AmountCase{"en_US", "1.005", Sign::NotNegative, std::nullopt, notAnAmount}));

// A price per minute or per piece keeps the four decimals its column holds, and no more.
TEST(TypedPriceTest, TakesFourDecimalsWhereAskedForAndNoFifth)
{
    cafe::test::LocaleGuard guard("de_DE");
    // The name may be empty and the error pointer null, even when the text is refused, as in the
    // next check.
    EXPECT_EQ(TypedAmount::read(QString(), QStringLiteral("0,0125"), Sign::NotNegative, nullptr,
                  TypedAmount::priceDecimals),
        0.0125);
    // A fifth decimal is refused, not rounded away to 0,0125.
    EXPECT_FALSE(TypedAmount::read(QString(), QStringLiteral("0,01254"), Sign::NotNegative, nullptr,
        TypedAmount::priceDecimals));
    // Without priceDecimals the limit is two decimals, so a third is already too many.
    EXPECT_FALSE(TypedAmount::read(QStringLiteral("0,012"), Sign::NotNegative));
}

} // namespace
