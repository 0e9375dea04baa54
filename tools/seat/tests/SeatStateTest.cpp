#include "testsupport/ManualClock.h"
#include "tools/seat/SeatState.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace std::chrono_literals;
using cafe::seat::Candidate;
using cafe::seat::ProcessId;
using cafe::seat::SeatState;
using Begin = SeatState::Begin;
using Phase = SeatState::Phase;

enum class Event {
    GateCalls, // the display manager's gate connects
    OtherGateCalls, // another process that passes as the gate
    GateGone,
    EndAll, // swept, and the files put back
    EndAllResetFails,
    EndAllGivesUp, // swept; the reset runs on past the answer
    ResetDone,
    EndAllStarts, // and has not swept yet
    BeginAsked,
    Prepared, // the starting desktop's cookie is written
    Go, // the helper sends GO when it is due
    ChildAdopted,
    DesktopLate, // the BEGIN's wait for the desktop ran out
};

struct Seat {
    cafe::test::ManualClock clock;
    SeatState state{clock, true, 2s, 30s, 3};
    std::string calls; // T taken, A the standing gate again, S a second one
    int gos = 0;
    std::vector<bool> adopted;

    void call(const cafe::seat::ProcessId& gate)
    {
        const char answers[] = {'T', 'A', 'S'};
        calls += answers[int(state.gateConnected(gate))];
    }

    void apply(Event event)
    {
        const cafe::seat::Deadline past = std::chrono::steady_clock::now();
        switch (event) {
        case Event::GateCalls:
            call({100, 7});
            break;
        case Event::OtherGateCalls:
            call({200, 9});
            break;
        case Event::GateGone:
            state.gateGone();
            break;
        case Event::EndAll:
        case Event::EndAllResetFails:
        case Event::EndAllGivesUp:
        {
            state.endAllStarted();
            const SeatState::Sweep swept = state.sweepDone(500);
            if (swept.startNow && event != Event::EndAllGivesUp)
                state.resetFinished(event == Event::EndAll);
            state.awaitReset(swept.reset, past);
            state.endAllFinished();
        }
            break;
        case Event::ResetDone:
            state.resetFinished(true);
            break;
        case Event::EndAllStarts:
            state.endAllStarted();
            break;
        case Event::BeginAsked:
            state.beginAsked();
            break;
        case Event::Prepared:
            state.desktopPrepared();
            break;
        case Event::Go:
            gos += state.goDue() ? 1 : 0;
            break;
        case Event::ChildAdopted:
            adopted.push_back(state.childAdopted());
            break;
        case Event::DesktopLate:
            state.awaitDesktop(past);
            break;
        }
    }

    // Which of these processes of the desktop user a sweep now leaves: c the customer's, h this helper's own, g the
    // gate, x another process of the gate's program and parent (a second seat's gate, the one that calls second), w
    // the display manager's session on its way (started since the last sweep, at 500), o the same older than its
    // way, b one started before the last sweep.
    std::string spared() const
    {
        const std::pair<char, Candidate> processes[] = {
            {'c', Candidate{}},
            {'h', Candidate{true, false, {}, 0ms}},
            {'g', Candidate{false, true, {100, 7}, 60s}},
            {'x', Candidate{false, true, {200, 9}, 60s}},
            {'w', Candidate{false, true, {300, 600}, 1s}},
            {'o', Candidate{false, true, {300, 600}, 5s}},
            {'b', Candidate{false, true, {300, 400}, 1s}},
        };
        std::string spared;
        for (const auto& [name, process] : processes)
            if (state.spares(process))
                spared += name;
        return spared;
    }
};

TEST(SeatState, WhoIsSparedWhoGetsGoAndHowBeginIsAnsweredFollowTheSeatsLife)
{
    using enum Event;
    struct Case {
        const char* what;
        std::vector<Event> events;
        Phase phase;
        Begin begin;
        std::string spared;
        std::string calls;
        int gos;
        std::vector<bool> adopted;
        bool failed; // the standing gate is the one whose desktop did not start
    };
    const Case cases[] = {
        // Before its first sweep the helper knows no gate: one from before its restart ends with the rest.
        {"the helper's start, before its first sweep", {}, Phase::Dirty, Begin::FilesNotPutBack, "hwb", "", 0, {},
            false},
        {"swept and put back, no gate yet", {EndAll}, Phase::Ready, Begin::NoGate, "hw", "", 0, {}, false},
        // With a gate standing, no other process of its program and parent stays, young or old.
        {"ready", {GateCalls, EndAll}, Phase::Ready, Begin::Start, "hg", "T", 0, {}, false},
        // A BEGIN that meets an end under way leaves the lock as it is.
        {"an end under way", {GateCalls, EndAll, EndAllStarts, BeginAsked, Prepared, Go}, Phase::Ending,
            Begin::FilesNotPutBack, "hg", "T", 0, {}, false},
        {"a reset past its answer", {GateCalls, EndAllGivesUp}, Phase::Resetting, Begin::ResetRuns, "hg", "T", 0,
            {}, false},
        {"that reset done", {GateCalls, EndAllGivesUp, ResetDone}, Phase::Ready, Begin::Start, "hg", "T", 0, {}, false},
        {"a failed reset", {GateCalls, EndAllResetFails}, Phase::Dirty, Begin::FilesNotPutBack, "hg", "T", 0, {}, false},
        // No GO before a BEGIN, none before its desktop is made ready, and one per start.
        {"a desktop starting", {GateCalls, EndAll, Go, BeginAsked, Go, Prepared, Go, Go}, Phase::Starting, Begin::Start,
            "chgxwob", "T", 1, {}, false},
        {"the gate calling anew while the cookie is written", {GateCalls, EndAll, BeginAsked, GateCalls, Go},
            Phase::Starting, Begin::Start, "chgxwob", "TA", 0, {}, false},
        {"a customer's desktop", {GateCalls, EndAll, BeginAsked, Prepared, Go, ChildAdopted}, Phase::CustomerDesktop,
            Begin::Begun, "chgxwob", "T", 1, {true}, false},
        // A second caller displaces no live gate, before the start nor during it.
        {"a second gate", {GateCalls, EndAll, OtherGateCalls, BeginAsked, Prepared, Go, OtherGateCalls, ChildAdopted},
            Phase::CustomerDesktop, Begin::Begun, "chgxwob", "TSS", 1, {true}, false},
        // The last gate on its way back to the socket stays, and so does the display manager's session on its way.
        {"the gate gone before the start", {GateCalls, EndAll, GateGone}, Phase::Ready, Begin::NoGate, "hgw", "T", 0,
            {}, false},
        {"the gate gone while the desktop starts", {GateCalls, EndAll, BeginAsked, Prepared, Go, GateGone, DesktopLate},
            Phase::Dirty, Begin::FilesNotPutBack, "hgw", "T", 1, {}, false},
        // Its child comes too late: it is not let go, nothing begins until an end has put the files back, and the
        // gate that failed is dropped.
        {"a desktop that did not start", {GateCalls, EndAll, BeginAsked, Prepared, Go, DesktopLate, ChildAdopted},
            Phase::Dirty, Begin::FilesNotPutBack, "hg", "T", 1, {false}, true},
        // A call made since the failure is not the one that failed.
        {"the failed gate calling anew", {GateCalls, EndAll, BeginAsked, Prepared, Go, DesktopLate, GateCalls},
            Phase::Dirty, Begin::FilesNotPutBack, "hg", "TA", 1, {}, false},
        {"a newer gate after the failed one", {GateCalls, EndAll, BeginAsked, Prepared, Go, DesktopLate, GateGone,
            OtherGateCalls}, Phase::Dirty, Begin::FilesNotPutBack, "hx", "TT", 1, {}, false},
        {"an end while the desktop starts", {GateCalls, EndAll, BeginAsked, Prepared, Go, EndAllStarts, ChildAdopted},
            Phase::Ending, Begin::FilesNotPutBack, "hg", "T", 1, {false}, false},
        // The last customer's desktop is no start for the next: the gate calls again before its next GO.
        {"the next customer before the gate called again",
            {GateCalls, EndAll, BeginAsked, Prepared, Go, ChildAdopted, EndAll, BeginAsked, Prepared, Go},
            Phase::Starting, Begin::Start, "chgxwob", "T", 1, {true}, false},
        {"the next customer",
            {GateCalls, EndAll, BeginAsked, Prepared, Go, ChildAdopted, EndAll, GateCalls, BeginAsked, Prepared, Go},
            Phase::Starting, Begin::Start, "chgxwob", "TA", 2, {true}, false},
    };
    for (const Case& c : cases) {
        Seat seat;
        for (const Event event : c.events)
            seat.apply(event);
        EXPECT_EQ(seat.state.phase(), c.phase) << c.what;
        EXPECT_EQ(seat.state.answerToBegin(), c.begin) << c.what;
        EXPECT_EQ(seat.spared(), c.spared) << c.what;
        EXPECT_EQ(seat.calls, c.calls) << c.what;
        EXPECT_EQ(seat.gos, c.gos) << c.what;
        EXPECT_EQ(seat.adopted, c.adopted) << c.what;
        EXPECT_EQ(seat.state.gateFailed(), c.failed) << c.what;
    }
}

// A reset under way may have passed files that programs ended by a later sweep wrote: that sweep's ENDALL is
// answered by a reset that starts after it, never by the running one's end.
TEST(SeatState, AnEndAllDuringARunningResetIsAnsweredByAResetOfItsOwn)
{
    const cafe::seat::Deadline past = std::chrono::steady_clock::now();
    for (const bool firstOk : {true, false}) {
        SCOPED_TRACE(firstOk);
        Seat seat;
        SeatState& state = seat.state;
        state.endAllStarted();
        const SeatState::Sweep first = state.sweepDone(500);
        ASSERT_TRUE(first.startNow);
        state.endAllFinished(); // gave up waiting: its reset runs on
        state.endAllStarted();
        const SeatState::Sweep second = state.sweepDone(600);
        EXPECT_FALSE(second.startNow);
        EXPECT_TRUE(state.resetFinished(firstOk)); // the next starts at once
        EXPECT_EQ(state.awaitReset(first.reset, past), firstOk);
        EXPECT_FALSE(state.awaitReset(second.reset, past));
        EXPECT_EQ(state.answerToBegin(), Begin::ResetRuns);
        EXPECT_FALSE(state.resetFinished(true));
        EXPECT_TRUE(state.awaitReset(second.reset, past));
        state.endAllFinished();
        EXPECT_EQ(state.phase(), Phase::Ready);
    }
}

// An end asked on files put back, with nothing of the user's run since, is answered by the last reset: were it to
// start one of its own, a reset slower than the client's wait would answer each of its tries "still being put back",
// and the computer would stay out of order for good. One that finds programs, or comes after a failed reset, does not.
TEST(SeatState, AnEndAllOnFilesPutBackThatFindsNoProgramsIsAnsweredByTheLastReset)
{
    const cafe::seat::Deadline past = std::chrono::steady_clock::now();
    for (const bool resetOk : {true, false}) {
        SCOPED_TRACE(resetOk);
        Seat seat;
        SeatState& state = seat.state;
        EXPECT_FALSE(state.endAllStarted()); // the helper's start: nothing is known to be put back
        const SeatState::Sweep first = state.sweepDone(500, false, false);
        ASSERT_TRUE(first.startNow);
        EXPECT_FALSE(state.resetFinished(resetOk));
        state.endAllFinished();
        for (int again = 0; again < 3; ++again) {
            const bool onPutBack = state.endAllStarted();
            EXPECT_EQ(onPutBack, resetOk);
            const SeatState::Sweep repeated = state.sweepDone(600 + again, false, onPutBack);
            EXPECT_EQ(repeated.startNow, !resetOk);
            if (repeated.startNow) {
                EXPECT_FALSE(state.resetFinished(resetOk));
            }
            EXPECT_EQ(state.awaitReset(repeated.reset, past), resetOk);
            state.endAllFinished();
            EXPECT_EQ(state.phase(), resetOk ? Phase::Ready : Phase::Dirty);
        }
        const bool onPutBack = state.endAllStarted();
        const SeatState::Sweep found = state.sweepDone(700, true, onPutBack);
        EXPECT_TRUE(found.startNow);
        EXPECT_FALSE(state.awaitReset(found.reset, past));
        EXPECT_FALSE(state.resetFinished(true));
        state.endAllFinished();
        EXPECT_EQ(state.phase(), Phase::Ready);
    }
}

// An end asked again while the files are put back, with none of the user's programs left to end, is answered by the
// running reset: were each asking to queue a reset of its own, a reset slower than the asker's wait would never be
// answered OK (the client asks again until it is).
TEST(SeatState, AnEndAllThatFoundNoProgramsDuringARunningResetIsAnsweredByThatReset)
{
    const cafe::seat::Deadline past = std::chrono::steady_clock::now();
    Seat seat;
    SeatState& state = seat.state;
    state.endAllStarted();
    const SeatState::Sweep first = state.sweepDone(500);
    ASSERT_TRUE(first.startNow);
    state.endAllFinished();
    for (int again = 0; again < 3; ++again) {
        state.endAllStarted();
        const SeatState::Sweep repeated = state.sweepDone(600 + again, false);
        EXPECT_FALSE(repeated.startNow);
        EXPECT_EQ(repeated.reset, first.reset);
        state.endAllFinished();
    }
    EXPECT_FALSE(state.resetFinished(true)); // nothing follows it
    EXPECT_TRUE(state.awaitReset(first.reset, past));
    EXPECT_EQ(state.phase(), Phase::Ready);

    // One that found programs queues a reset of its own; a later one that found none waits for that one too.
    state.endAllStarted();
    const SeatState::Sweep second = state.sweepDone(700);
    ASSERT_TRUE(second.startNow);
    state.endAllFinished();
    state.endAllStarted();
    const SeatState::Sweep third = state.sweepDone(800);
    state.endAllFinished();
    state.endAllStarted();
    const SeatState::Sweep fourth = state.sweepDone(900, false);
    EXPECT_EQ(fourth.reset, third.reset);
    EXPECT_GT(third.reset, second.reset);
    EXPECT_TRUE(state.resetFinished(true));
    EXPECT_FALSE(state.awaitReset(fourth.reset, past));
    EXPECT_FALSE(state.resetFinished(true));
    EXPECT_TRUE(state.awaitReset(fourth.reset, past));
    state.endAllFinished();
    EXPECT_EQ(state.phase(), Phase::Ready);
}

TEST(SeatState, TheComputerIsOutOfOrderAfterRestartsThatBringNoGateBackAndInOrderWhenOneComes)
{
    Seat seat;
    seat.apply(Event::EndAll);
    std::vector<int> restarts;
    int gaveUpAt = 0;
    for (int second = 1; second <= 130; ++second) {
        seat.clock.advance(1s);
        // A restart under way is not made again.
        const SeatState::Watch watch = seat.state.watched(false);
        if (watch == SeatState::Watch::Restart) {
            restarts.push_back(second);
            EXPECT_EQ(seat.state.watched(false), SeatState::Watch::Nothing);
            seat.state.restartMade();
        } else if (watch == SeatState::Watch::GaveUp) {
            gaveUpAt = second;
        }
        EXPECT_EQ(seat.state.answerToBegin(), second < 120 ? Begin::NoGate : Begin::OutOfOrder) << second;
    }
    EXPECT_EQ(restarts, (std::vector<int>{30, 60, 90}));
    EXPECT_EQ(gaveUpAt, 120);
    EXPECT_TRUE(seat.state.outOfOrder());

    // The display manager restarted by hand.
    seat.apply(Event::GateCalls);
    EXPECT_FALSE(seat.state.outOfOrder());
    EXPECT_EQ(seat.state.answerToBegin(), Begin::Start);
    // The gate's way back to the socket is no loss of it.
    seat.apply(Event::GateGone);
    seat.clock.advance(1s);
    EXPECT_EQ(seat.state.watched(true), SeatState::Watch::Nothing);
    seat.clock.advance(3s);
    EXPECT_EQ(seat.state.watched(false), SeatState::Watch::Restart);
    EXPECT_TRUE(seat.state.restartStillDue());
    // The display manager logs the desktop user in again by itself while the restart ends that user's programs.
    seat.apply(Event::GateCalls);
    EXPECT_FALSE(seat.state.restartStillDue());
    seat.state.restartMade();
    seat.clock.advance(60s);
    EXPECT_EQ(seat.state.watched(false), SeatState::Watch::Nothing);
}

// A friend's folder at the X server's lock name keeps every server from starting for as long as it stands; once it
// is gone, the next restart brings the gate back, and that restart is never more than two waits away, however long
// the computer was out of order. Nor do the restarts come closer than one wait meanwhile.
TEST(SeatState, OnceNothingKeepsTheGateAwayTheComputerIsBackWithinTwoWaitsHoweverLongItWasOut)
{
    for (const int causeGoes : {100, 600, 1200, 3600}) {
        SCOPED_TRACE(causeGoes);
        Seat seat;
        seat.apply(Event::EndAll);
        int gateCallsAt = 0;
        int lastRestart = 0;
        int backAt = 0;
        for (int second = 1; second <= causeGoes + 600 && backAt == 0; ++second) {
            seat.clock.advance(1s);
            if (second == gateCallsAt) {
                seat.apply(Event::GateCalls);
                backAt = second;
            }
            if (seat.state.watched(false) != SeatState::Watch::Restart)
                continue;
            EXPECT_GE(second - lastRestart, 30) << second;
            lastRestart = second;
            seat.state.restartMade();
            // The display manager's new session calls a few seconds after a restart that nothing blocks.
            if (second >= causeGoes)
                gateCallsAt = second + 5;
        }
        ASSERT_NE(backAt, 0);
        EXPECT_LE(backAt - causeGoes, 60 + 5);
        EXPECT_FALSE(seat.state.outOfOrder());
        EXPECT_EQ(seat.state.answerToBegin(), Begin::Start);
    }
}

} // namespace

namespace {

// A customer's end as the helper carries it out: swept, and the files put back.
void endAll(SeatState& state, quint64 now)
{
    state.endAllStarted();
    if (state.sweepDone(now).startNow)
        state.resetFinished(true);
    state.endAllFinished();
}

TEST(SeatState, TheServerACustomerReachedEndsOnceHisFilesAreBackAndTheNextOneStays)
{
    cafe::test::ManualClock clock;
    SeatState state{clock, true, 2s, 30s, 3, true};
    state.gateConnected({100, 7});
    endAll(state, 1);
    EXPECT_FALSE(state.serverToEnd()); // nobody reached it
    ASSERT_EQ(state.beginAsked(), Begin::Start);
    state.desktopPrepared();
    ASSERT_TRUE(state.goDue());
    ASSERT_TRUE(state.childAdopted());
    state.endAllStarted();
    EXPECT_FALSE(state.serverToEnd()); // his files are not back yet
    if (state.sweepDone(2).startNow)
        state.resetFinished(true);
    state.endAllFinished();
    EXPECT_FALSE(state.serverToEnd()); // the gate has not called again since its desktop ended
    state.gateConnected({100, 7});
    EXPECT_TRUE(state.serverToEnd());
    EXPECT_EQ(state.answerToBegin(), Begin::NoGate);
    state.gateGone();
    // The display manager's next session is waited for as after a restart, not restarted at once.
    for (int second = 0; second < 20; ++second) {
        EXPECT_EQ(state.watched(false), SeatState::Watch::Nothing) << second;
        clock.advance(1s);
    }
    EXPECT_EQ(state.gateConnected({300, 11}), SeatState::GateCall::Taken);
    EXPECT_FALSE(state.serverToEnd());
    EXPECT_EQ(state.answerToBegin(), Begin::Start);

    // Kept across customers where the display manager keeps its server.
    SeatState kept{clock, true, 2s, 30s, 3, false};
    kept.gateConnected({100, 7});
    kept.serverReached();
    endAll(kept, 3);
    EXPECT_FALSE(kept.serverToEnd());
}

// The customer set limits on the gate (no descriptor, no process left to it) so that it cannot call again to be told
// to end, or stopped it once told: its server would outlive his session. Either way it loses its standing once his
// files are back, and the guard ends it with its session.
TEST(SeatState, AGateThatCannotBeToldToEndOrDoesNotEndIsNoLongerSpared)
{
    cafe::test::ManualClock clock;
    const auto spared = [](const SeatState& state, ProcessId id) {
        Candidate gate;
        gate.displayManagers = true;
        gate.id = id;
        gate.age = 60s;
        return state.spares(gate);
    };
    const auto servedACustomer = [](SeatState& state) {
        ASSERT_EQ(state.beginAsked(), Begin::Start);
        state.desktopPrepared();
        ASSERT_TRUE(state.goDue());
        ASSERT_TRUE(state.childAdopted());
        state.endAllStarted();
    };
    const ProcessId first{100, 7};
    {
        SeatState state{clock, true, 2s, 30s, 3, true};
        state.gateConnected(first);
        endAll(state, 1);
        servedACustomer(state);
        state.gateGone(); // its desktop ended, and it cannot call again
        EXPECT_FALSE(state.awayGateToEnd()); // his files are not back yet
        EXPECT_TRUE(spared(state, first));
        if (state.sweepDone(2).startNow)
            state.resetFinished(true);
        state.endAllFinished();
        EXPECT_TRUE(state.awayGateToEnd());
        EXPECT_FALSE(spared(state, first));
        EXPECT_FALSE(state.awayGateToEnd()); // once
        // Its session's end is waited for as a gate told to end, not restarted at once.
        EXPECT_EQ(state.watched(false), SeatState::Watch::Nothing);
        EXPECT_EQ(state.gateConnected({300, 11}), SeatState::GateCall::Taken);
        EXPECT_EQ(state.answerToBegin(), Begin::Start);
    }
    {
        SeatState state{clock, true, 2s, 30s, 3, true};
        state.gateConnected(first);
        endAll(state, 1);
        servedACustomer(state);
        if (state.sweepDone(2).startNow)
            state.resetFinished(true);
        state.endAllFinished();
        state.gateConnected(first);
        ASSERT_TRUE(state.serverToEnd());
        EXPECT_EQ(state.gate(), first);
        EXPECT_TRUE(spared(state, first)); // on its way out
        EXPECT_FALSE(state.toldGateOverdue({100, 8})); // not the one told
        EXPECT_TRUE(state.toldGateOverdue(first));
        EXPECT_FALSE(spared(state, first));
        EXPECT_FALSE(state.toldGateOverdue(first));
    }
    {
        // Where the display manager keeps its server, the gate stays.
        SeatState kept{clock, true, 2s, 30s, 3, false};
        kept.gateConnected(first);
        kept.serverReached();
        endAll(kept, 3);
        kept.gateGone();
        EXPECT_FALSE(kept.awayGateToEnd());
        EXPECT_TRUE(spared(kept, first));
    }
}

// No X server of the seat answers (gone, hung, or another user holds the name its clients try first): the counter
// sees the computer out of order until one does.
TEST(SeatState, TheComputerIsOutOfOrderWhileItsXServerDoesNotAnswer)
{
    cafe::test::ManualClock clock;
    SeatState state{clock, true, 2s, 30s, 3, true};
    state.gateConnected({100, 7});
    const std::pair<bool, bool> looks[] = {{true, false}, {false, true}, {false, true}, {true, false}};
    for (const auto& [answered, outOfOrder] : looks) {
        state.displayAnswered(answered);
        EXPECT_EQ(state.outOfOrder(), outOfOrder) << answered;
        EXPECT_EQ(state.displayAnswers(), answered);
    }
}

} // namespace
