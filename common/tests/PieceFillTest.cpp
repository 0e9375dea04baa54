/*
 * Checks a fill that hands out row ranges in pieces, so that a long list does not hold up the
 * event loop. start() delivers the first piece before it returns, and the later ones arrive while
 * the test turns the event loop. The phase tells whether a fill is under way, complete or given
 * up, and a pure transition table decides which events it accepts. The tests cover that table, the
 * order and size of the pieces, and how a new start, a stop or an exception ends the fill.
 */
#include "common/PieceFill.h"

#include <QCoreApplication>
#include <QDeadlineTimer>

#include <gtest/gtest.h>

#include <algorithm>
#include <stdexcept>
#include <vector>

using cafe::PieceFill;
using Phase = PieceFill::Phase;
using Event = PieceFill::Event;

namespace {

// The later pieces need an event loop and so an application object; one that another test has
// already made is reused, as a second is not allowed.
QCoreApplication& fillApplication()
{
    static int argc = 1;
    static char name[] = "common_tests";
    static char* argv[] = {name, nullptr};
    if (auto* existing = QCoreApplication::instance())
        return *existing;
    static QCoreApplication app(argc, argv);
    return app;
}

// Turns the event loop until the fill leaves Filling; at most 10 s, a guard against a hang only.
void untilSettled(const PieceFill& fill)
{
    const QDeadlineTimer deadline(10000);
    while (fill.phase() == Phase::Filling && !deadline.hasExpired())
        QCoreApplication::processEvents();
}

} // namespace

TEST(PieceFillTest, EveryPhaseTakesOnlyItsEvents)
{
    // An empty optional marks an event that the phase does not accept.
    const std::optional<Phase> no;
    struct Row {
        Phase from;
        std::optional<Phase> start, piece, lastPiece, stop;
    };
    // Start is accepted in every phase, and Stop too, but Stop changes only Filling. Pieces count
    // only while filling, so a late one cannot revive a stopped or full fill.
    const Row table[] = {
        {Phase::Idle, Phase::Filling, no, no, Phase::Idle},
        {Phase::Filling, Phase::Filling, Phase::Filling, Phase::Full, Phase::Stopped},
        {Phase::Full, Phase::Filling, no, no, Phase::Full},
        {Phase::Stopped, Phase::Filling, no, no, Phase::Stopped},
    };
    for (const Row& r : table) {
        const int from = int(r.from);
        EXPECT_EQ(PieceFill::next(r.from, Event::Start), r.start) << from;
        EXPECT_EQ(PieceFill::next(r.from, Event::Piece), r.piece) << from;
        EXPECT_EQ(PieceFill::next(r.from, Event::LastPiece), r.lastPiece) << from;
        EXPECT_EQ(PieceFill::next(r.from, Event::Stop), r.stop) << from;
    }
}

// The first piece at once, one more for each turn of the event loop, every row once and in order.
TEST(PieceFillTest, HandsTheRowsInOrderAPieceATurn)
{
    fillApplication();
    PieceFill fill(10);
    std::vector<int> rows;
    int pieces = 0;
    bool done = false;
    // With 10 rows a piece, 35 rows come as 0 to 10, 10 to 20, 20 to 30 and 30 to 35; the upper
    // bound is exclusive.
    fill.start(35, [&](int from, int to) {
        ++pieces;
        for (int r = from; r < to; ++r)
            rows.push_back(r);
    }, [&] { done = true; });
    EXPECT_EQ(rows.size(), 10U);
    EXPECT_EQ(fill.phase(), Phase::Filling);
    QCoreApplication::processEvents();
    EXPECT_EQ(rows.size(), 20U);
    untilSettled(fill);
    EXPECT_EQ(fill.phase(), Phase::Full);
    EXPECT_TRUE(done);
    EXPECT_EQ(pieces, 4);
    ASSERT_EQ(rows.size(), 35U);
    for (int r = 0; r < 35; ++r)
        EXPECT_EQ(rows[size_t(r)], r);

    // Nothing to hand is full at once.
    bool emptyDone = false;
    fill.start(0, [&](int, int) { ADD_FAILURE(); }, [&] { emptyDone = true; });
    EXPECT_EQ(fill.phase(), Phase::Full);
    EXPECT_TRUE(emptyDone);
}

// A new start gives up the rest of the one under way; a stop ends it; a step that throws ends it too.
TEST(PieceFillTest, ANewFillOrAStopGivesUpTheRest)
{
    fillApplication();
    PieceFill fill(10);
    std::vector<char> seen;
    fill.start(100, [&](int from, int to) { seen.insert(seen.end(), size_t(to - from), 'a'); });
    // The first fill has handed out its 10 rows inside start() and loses the other 90, while this
    // one delivers all 25.
    fill.start(25, [&](int from, int to) { seen.insert(seen.end(), size_t(to - from), 'b'); });
    untilSettled(fill);
    EXPECT_EQ(std::count(seen.begin(), seen.end(), 'a'), 10);
    EXPECT_EQ(std::count(seen.begin(), seen.end(), 'b'), 25);

    fill.start(100, [&](int from, int to) { seen.insert(seen.end(), size_t(to - from), 'c'); });
    fill.stop();
    // Enough turns for 50 more rows, had a pending step survived the stop.
    for (int turn = 0; turn < 5; ++turn)
        QCoreApplication::processEvents();
    EXPECT_EQ(fill.phase(), Phase::Stopped);
    EXPECT_EQ(std::count(seen.begin(), seen.end(), 'c'), 10);

    int thrown = 0;
    fill.start(100, [&](int from, int) {
        // Lets the first piece through, so the exception arises in a later piece, run from the
        // event loop. There no caller could catch it: the fill swallows it and stops.
        if (from > 0) {
            ++thrown;
            throw std::runtime_error("unreadable");
        }
    });
    untilSettled(fill);
    EXPECT_EQ(fill.phase(), Phase::Stopped);
    EXPECT_EQ(thrown, 1);
    // Here the very first piece throws while start() is still running, so the exception reaches
    // the caller.
    EXPECT_THROW(fill.start(5, [](int, int) { throw std::runtime_error("unreadable"); }), std::runtime_error);
    EXPECT_EQ(fill.phase(), Phase::Stopped);
}
