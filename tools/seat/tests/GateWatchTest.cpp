#include "testsupport/ManualClock.h"
#include "tools/seat/GateWatch.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace {

using namespace std::chrono_literals;

// Seconds since the watch began at which the display manager was restarted, asked once a second for 11 minutes.
std::vector<int> restartsOver(const std::function<bool(int)>& gateAt, const std::function<bool(int)>& busyAt)
{
    cafe::test::ManualClock clock;
    cafe::seat::GateWatch watch(clock, 30s, 5min);
    std::vector<int> restarts;
    for (int second = 0; second <= 660; ++second) {
        if (watch.restartDue(gateAt(second), busyAt(second)))
            restarts.push_back(second);
        clock.advance(1s);
    }
    return restarts;
}

TEST(GateWatch, TheDisplayManagerRestartsOnceTheGateStaysAwayAndNeverOverAndOver)
{
    const auto never = [](int) { return false; };
    struct Case {
        const char* what;
        std::function<bool(int)> gate;
        std::function<bool(int)> busy;
        std::vector<int> restarts;
    };
    const Case cases[] = {
        // Last seen at 99 s; the restart brings a new one 5 s after it.
        {"gate killed", [](int s) { return s < 100 || s >= 134; }, never, {129}},
        // Ended at 100 s, and a display manager that logs in again brings a new one within the grace.
        {"gate back in time", [](int s) { return s < 100 || s >= 125; }, never, {}},
        {"no gate from the start", never, never, {30, 330, 630}},
        {"gate that never comes back", [](int s) { return s < 100; }, never, {129, 429}},
        // The home is put back from 20 s to 200 s: the restart waits for it.
        {"reset running", never, [](int s) { return s >= 20 && s < 200; }, {200, 500}},
        {"gate gone again soon after a restart", [](int s) { return s < 100 || (s >= 134 && s < 200); }, never,
            {129, 429}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(restartsOver(c.gate, c.busy), c.restarts) << c.what;
}

} // namespace
