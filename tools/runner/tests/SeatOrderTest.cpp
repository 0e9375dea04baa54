#include "tools/runner/SeatOrder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

enum class Db { Up, Down, AnswerLost };

// One look of the runner: what the seat helper says, and how the database takes the runner's word.
struct Look {
    bool seatInOrder;
    Db database;
};

TEST(SeatOrder, TheCounterSeesTheComputerOutOfOrderWhileNoDisplayManagersSessionCameBack)
{
    struct Case {
        const char* what;
        std::vector<Look> looks;
        std::string word; // the runner's word at the counter after each look: O out of order, - none
        bool heldAfter;
        bool heldBefore = false; // this runner's note from before its restart, its word standing
    };
    const Case cases[] = {
        {"no session back, then one", {{false, Db::Up}, {false, Db::Up}, {true, Db::Up}}, "OO-", false},
        {"a database that did not answer at first", {{false, Db::Down}, {false, Db::Up}, {true, Db::Up}}, "-O-",
            false},
        {"a database that did not answer at the return", {{false, Db::Up}, {true, Db::Down}, {true, Db::Up}}, "OO-",
            false},
        // The word landed, its answer did not: it is taken back all the same.
        {"an answer lost", {{false, Db::AnswerLost}, {true, Db::Up}}, "O-", false},
        {"still out of order", {{false, Db::Up}, {false, Db::Up}}, "OO", true},
        // Started again while no session is back: its word stands until one is.
        {"a restart while out of order", {{false, Db::Up}, {false, Db::Up}, {true, Db::Up}}, "OO-", false, true},
    };
    for (const Case& c : cases) {
        bool word = c.heldBefore;
        Db database = Db::Up;
        bool held = c.heldBefore;
        cafe::SeatOrder order({[&](bool inOrder) {
                                   if (database == Db::Down)
                                       return false;
                                   word = !inOrder;
                                   return database == Db::Up;
                               },
            [&] { return held; }, [&](bool hold) { held = hold; }});
        std::string seen;
        for (const Look& look : c.looks) {
            database = look.database;
            order.seen(look.seatInOrder);
            seen += word ? 'O' : '-';
        }
        EXPECT_EQ(seen, c.word) << c.what;
        EXPECT_EQ(held, c.heldAfter) << c.what;
    }
}

} // namespace
