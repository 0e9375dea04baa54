/*
 * Checks that the display text gains the hourly rate in brackets unless it already contains it.
 */
#include "CounterMainSupport.h"
#include "RecordingEngine.h"

#include "admin/core/RateDisplayText.h"
#include "testsupport/LocaleGuard.h"

#include <gtest/gtest.h>

namespace cafe::admin {
namespace {

TEST(RateDisplayText, AddsTheHourlyRateOnlyWhenTheTextLacksIt)
{
    cafe::test::LocaleGuard locale("de_DE");
    test::CounterState state;
    struct Case {
        const char* engineText;
        double perMinute;
        const char* expected;
    };
    // 0.03 a minute times 60 gives 1.80, written 1,80 under de_DE. The first text contains that
    // and stays as it is, and the second gets it appended. The empty text with rate 0 still gets
    // the brackets, with the space in front.
    for (const Case& c : {Case{"1,80 €/h", 0.03, "1,80 €/h"}, Case{"Surfen billig", 0.03, "Surfen billig (1,80 €/h)"},
             Case{"", 0.0, " (0,00 €/h)"}}) {
        SCOPED_TRACE(c.engineText);
        test::RecordingEngine::install();
        test::RecordingEngine::script().results.insert(QStringLiteral("createRateDisplay"),
            QString::fromUtf8(c.engineText));
        test::RecordingEngine::script().results.insert(QStringLiteral("getCurrentRate"), c.perMinute);
        EXPECT_EQ(getRateDisplayText(), QString::fromUtf8(c.expected));
    }
    // No engine at all: the formatted 0 in brackets.
    test::RecordingEngine::installMissing();
    EXPECT_EQ(getRateDisplayText(), QStringLiteral(" (0,00 €/h)"));
}

} // namespace
} // namespace cafe::admin
