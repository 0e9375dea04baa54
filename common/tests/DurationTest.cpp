/*
 * Checks the text form of durations, the countdown on such texts, and the error raised for a text
 * that is no time. Most cases sit in tables that a parameterized test runs one by one. The error's
 * wording depends on the regional settings, so the tests that read it set a locale through a guard
 * first.
 */
#include "common/ConversionError.h"
#include "common/Duration.h"
#include "testsupport/LocaleGuard.h"

#include <gtest/gtest.h>

#include <limits>
#include <utility>

namespace {

struct MinutesCase {
    double minutes;
    const char* text;
};

class FormatMinutesTest : public ::testing::TestWithParam<MinutesCase> {};

TEST_P(FormatMinutesTest, WritesHoursMinutesSeconds)
{
    EXPECT_EQ(cafe::formatMinutes(GetParam().minutes), GetParam().text) << GetParam().minutes;
}

// Rounding to whole seconds comes before the split into parts: 59.995 minutes are 3599.7 s, become
// 3600 and read 01:00:00, never 60 in the seconds. Ties go to the even second, so 30.5 gives 30
// and 31.5 gives 32. Negative values and NaN read as zero.
INSTANTIATE_TEST_SUITE_P(Minutes, FormatMinutesTest, ::testing::Values(
    MinutesCase{0, "00:00:00"}, MinutesCase{1.5, "00:01:30"}, MinutesCase{61, "01:01:00"},
    MinutesCase{-3, "00:00:00"}, MinutesCase{59.995, "01:00:00"}, MinutesCase{119.995, "02:00:00"},
    MinutesCase{6000, "100:00:00"}, MinutesCase{10.0 + 30.5 / 60.0, "00:10:30"},
    MinutesCase{10.0 + 31.5 / 60.0, "00:10:32"}, MinutesCase{59.0 / 60.0, "00:00:59"},
    MinutesCase{-0.0001, "00:00:00"}, MinutesCase{std::numeric_limits<double>::quiet_NaN(), "00:00:00"}));

struct CountDownCase {
    const char* time;
    int seconds;
    const char* text;
};

class CountDownTimeTest : public ::testing::TestWithParam<CountDownCase> {};

TEST_P(CountDownTimeTest, SubtractsTheSeconds)
{
    EXPECT_EQ(cafe::countDownTime(GetParam().time, GetParam().seconds), GetParam().text) << GetParam().time;
}

// The countdown stops at zero instead of going negative, and hours may have three digits:
// 100:00:00 less one second is 99:59:59.
INSTANTIATE_TEST_SUITE_P(CountDown, CountDownTimeTest, ::testing::Values(
    CountDownCase{"00:10:00", 1, "00:09:59"}, CountDownCase{"01:00:00", 1, "00:59:59"},
    CountDownCase{"00:00:00", 1, "00:00:00"}, CountDownCase{"00:00:01", 5, "00:00:00"},
    CountDownCase{"100:00:00", 1, "99:59:59"}, CountDownCase{"02:30:15", 0, "02:30:15"}));

TEST(CountDownTimeTest, TextThatIsNoTimeFailsWithConversionError)
{
    const cafe::test::LocaleGuard locale("en_US");
    for (const char* text : {"", "ab:cd:ef", "1:00", "00:xx:00"}) {
        // Caught by hand because the number and text of the error are checked, not just its type.
        try {
            cafe::countDownTime(text, 1);
            ADD_FAILURE() << text;
        } catch (const cafe::ConversionError& e) {
            EXPECT_EQ(e.number(), 13);
            EXPECT_EQ(e.text(), "Type mismatch");
        }
    }
}

// The error speaks the language of the regional settings, as Basic's run-time of that language did.
TEST(ConversionErrorTest, SpeaksTheLanguageOfTheRegionalSettings)
{
    for (const auto& [name, text] : {std::pair{"de_DE", "Typen unverträglich"}, std::pair{"de_AT", "Typen unverträglich"},
             std::pair{"en_US", "Type mismatch"}, std::pair{"fr_FR", "Type mismatch"}}) {
        const cafe::test::LocaleGuard locale(name);
        const cafe::ConversionError e(QStringLiteral("1,5x"));
        EXPECT_EQ(e.text(), QString::fromUtf8(text)) << name;
        // what() must hold the message as UTF-8, since it is compared byte for byte with the
        // literal.
        EXPECT_STREQ(e.what(), text) << name;
        EXPECT_EQ(e.input(), QStringLiteral("1,5x"));
    }
}

} // namespace
