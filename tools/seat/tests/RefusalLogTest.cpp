/*
 * Steps a hand-moved clock through a table of refusals and checks which ones the log lets through.
 */
#include "testsupport/ManualClock.h"
#include "tools/seat/RefusalLog.h"

#include <gtest/gtest.h>

namespace {

using namespace std::chrono_literals;

TEST(RefusalLog, EachCauseIsSaidOnceAMinute)
{
    struct Case {
        std::chrono::seconds at;
        int cause;
        bool said;
    };
    // The unsaid ask at 59 s does not prolong cause 0's minute; cause 1, said at 1 s, is due at 61
    // s.
    const Case cases[] = {
        {0s, 0, true},
        {0s, 0, false},
        {1s, 1, true}, // another cause is said at once
        {59s, 0, false},
        {60s, 0, true},
        {60s, 1, false},
        {61s, 1, true},
    };
    cafe::test::ManualClock clock;
    cafe::seat::RefusalLog log(clock);
    std::chrono::seconds now{0};
    for (const Case& c : cases) {
        // Table times count from the start, so rows must stay in time order.
        clock.advance(c.at - now);
        now = c.at;
        EXPECT_EQ(log.due(c.cause), c.said) << c.at.count() << " s, cause " << c.cause;
    }
}

} // namespace
