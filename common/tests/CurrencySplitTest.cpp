#include "common/ConversionError.h"
#include "common/CurrencySplit.h"
#include "testsupport/LocaleGuard.h"

#include <gtest/gtest.h>

#include <optional>

namespace {

struct SplitCase {
    const char* locale;
    QString formatted;
    QString symbol;
    std::optional<double> amount; // none: the conversion fails
};

class CurrencySplitTest : public ::testing::TestWithParam<SplitCase> {};

TEST_P(CurrencySplitTest, SplitsSymbolAndAmount)
{
    const SplitCase& c = GetParam();
    cafe::test::LocaleGuard guard(c.locale);
    EXPECT_EQ(cafe::currencySymbolOf(c.formatted), c.symbol);
    if (c.amount) {
        EXPECT_DOUBLE_EQ(cafe::currencyAmountOf(c.formatted), *c.amount);
    } else {
        EXPECT_THROW(cafe::currencyAmountOf(c.formatted), cafe::ConversionError);
    }
}

INSTANTIATE_TEST_SUITE_P(Amounts, CurrencySplitTest, ::testing::Values(
    SplitCase{"de_DE", QString::fromUtf8("€ 10,51"), QString::fromUtf8("€"), 10.51},
    SplitCase{"de_DE", QString::fromUtf8("€10,51"), QString::fromUtf8("€"), 10.51},
    SplitCase{"en_US", "$10.51", "$", 10.51},
    SplitCase{"en_US", "$ 1,234.50", "$", 1234.5},
    // symbol after the number: the number comes out as the symbol, the amount from the whole text
    SplitCase{"de_DE", QString::fromUtf8("10,51 €"), "10,51", 10.51},
    // several letters without a blank: only the first letter; the whole text converts where they are
    // the regional symbol
    SplitCase{"de_CH", "CHF10.51", "C", 10.51},
    SplitCase{"de_DE", "EUR10,51", "E", std::nullopt},
    SplitCase{"de_DE", "", "", std::nullopt},
    SplitCase{"de_DE", QString::fromUtf8("€  10,51 "), QString::fromUtf8("€"), 10.51},
    SplitCase{"de_DE", "  ", "", std::nullopt}));

} // namespace
