#include "tools/runner/SeatOrder.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace {

// One look of the runner: what the seat helper says, whether the client holds the computer out of use for its own
// reason (its note; it writes the counter's flag as it notes or drops it), and whether the database answers.
struct Look {
    bool seatInOrder;
    bool clientHolds;
    bool databaseUp;
};

TEST(SeatOrder, TheCounterSeesTheComputerOutOfUseWhileNoDisplayManagersSessionCameBack)
{
    struct Case {
        const char* what;
        bool enabledBefore;
        std::vector<Look> looks;
        std::string enabled; // the counter's flag after each look: E in use, D out of use
        bool heldAfter;
        bool heldBefore = false; // this runner's note from before its restart
    };
    const Case cases[] = {
        {"no session back, then one", true, {{false, false, true}, {false, false, true}, {true, false, true}}, "DDE",
            false},
        {"disabled by the staff before", false, {{false, false, true}, {true, false, true}}, "DD", false},
        // The client's own reason outlasts the session's return; the client puts the computer back in use.
        {"out of use by the client too", true, {{false, true, true}, {true, true, true}, {true, false, true}}, "DDE",
            false},
        // The client's end succeeds while no session is back: the computer is taken out of use again.
        {"the client lets go meanwhile", true, {{false, true, true}, {false, false, true}, {true, false, true}}, "DDE",
            false},
        {"a database that did not answer at first", true,
            {{false, false, false}, {false, false, true}, {true, false, true}}, "EDE", false},
        {"a database that did not answer at the return", true,
            {{false, false, true}, {true, false, false}, {true, false, true}}, "DDE", false},
        {"still out of order", true, {{false, false, true}, {false, false, true}}, "DD", true},
        // Started again while no session is back, after the staff put the computer back in use: it stays in use.
        {"a restart after the staff's switch", true, {{false, false, true}, {true, false, true}}, "EE", false, true},
    };
    for (const Case& c : cases) {
        bool enabled = c.enabledBefore;
        bool clientHolds = false;
        bool up = true;
        bool held = c.heldBefore;
        cafe::SeatOrder order({[&](bool inOrder) -> std::optional<bool> {
                                   if (!up)
                                       return std::nullopt;
                                   return std::exchange(enabled, inOrder) != inOrder;
                               },
            [&] { return clientHolds; }, [&] { return held; }, [&](bool hold) { held = hold; }});
        std::string seen;
        for (const Look& look : c.looks) {
            if (look.clientHolds != clientHolds)
                enabled = !look.clientHolds;
            clientHolds = look.clientHolds;
            up = look.databaseUp;
            order.seen(look.seatInOrder);
            seen += enabled ? 'E' : 'D';
        }
        EXPECT_EQ(seen, c.enabled) << c.what;
        EXPECT_EQ(held, c.heldAfter) << c.what;
    }
}

} // namespace
