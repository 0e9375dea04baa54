#include "testsupport/ManualClock.h"
#include "tools/seat/GateWatch.h"

#include <gtest/gtest.h>

#include <functional>
#include <utility>
#include <vector>

namespace {

using namespace std::chrono_literals;

// Seconds since the watch began at which the display manager was restarted, asked once a second for 11 minutes,
// and whether it had given up at the end.
std::pair<std::vector<int>, bool> restartsOver(const std::function<bool(int)>& gateAt, const std::function<bool(int)>& busyAt)
{
    cafe::test::ManualClock clock;
    cafe::seat::GateWatch watch(clock, 2s, 30s, 3);
    std::vector<int> restarts;
    for (int second = 0; second <= 660; ++second) {
        if (watch.restartDue(gateAt(second), busyAt(second)))
            restarts.push_back(second);
        clock.advance(1s);
    }
    return {restarts, watch.givenUp()};
}

TEST(GateWatch, TheDisplayManagerRestartsAsSoonAsTheGateIsGoneAndGivesUpOnlyOnRestartsThatBringNoneBack)
{
    const auto never = [](int) { return false; };
    struct Case {
        const char* what;
        std::function<bool(int)> gate;
        std::function<bool(int)> busy;
        std::vector<int> restarts;
        bool givenUp;
    };
    const Case cases[] = {
        // Last seen at 99 s; the restart brings a new one 5 s after it.
        {"gate killed", [](int s) { return s < 100 || s >= 106; }, never, {101}, false},
        // The gate's own way to its next call, and a display manager that logs in again by itself at once.
        {"gate back at once", [](int s) { return s != 100; }, never, {}, false},
        // The display manager starts after the helper and is given the time of a restart.
        // Past three, the restarts go on a minute apart, never further.
        {"no gate from the start", never, never, {30, 60, 90, 150, 210, 270, 330, 390, 450, 510, 570, 630}, true},
        {"gate that never comes back", [](int s) { return s < 100; }, never,
            {101, 131, 161, 221, 281, 341, 401, 461, 521, 581, 641}, true},
        // Each restart that brings a gate back counts afresh: killed again and again, it is restarted each time.
        {"gate killed over and over",
            [](int s) { return s < 100 || (s >= 106 && s < 150) || (s >= 156 && s < 200) || (s >= 206 && s < 250) || s >= 256; },
            never, {101, 151, 201, 251}, false},
        // The home is put back from 20 s to 200 s: the restart waits for it.
        {"reset running", never, [](int s) { return s >= 20 && s < 200; }, {200, 230, 260, 320, 380, 440, 500, 560, 620},
            true},
        // A gate back after the watch gave up (the cause gone, or the display manager restarted by hand) puts the
        // computer in order.
        {"gate back after giving up", [](int s) { return s >= 400; }, never, {30, 60, 90, 150, 210, 270, 330, 390}, false},
    };
    for (const Case& c : cases) {
        const auto [restarts, givenUp] = restartsOver(c.gate, c.busy);
        EXPECT_EQ(restarts, c.restarts) << c.what;
        EXPECT_EQ(givenUp, c.givenUp) << c.what;
    }
}

} // namespace
