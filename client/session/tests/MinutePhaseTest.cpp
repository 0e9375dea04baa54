#include "client/session/MinutePhase.h"

#include <gtest/gtest.h>

#include <QString>

#include <algorithm>
#include <utility>
#include <vector>

namespace cafe::client::test::minutephase {
namespace {

using Phase = MinutePhase::Phase;
using Check = MinutePhase::Check;

// The events that reach the minute's booking, as MinuteBooking hands them on. "Late" ones belong to a session that
// ended meanwhile.
enum class E {
    Tick,        // a minute is due while a session runs
    TickNoOne,   // ... while none runs
    Ask,         // a booking asked for outside the timer
    Sent,        // the run's booking goes out under the next key (a retry under its unanswered one)
    Answered,    // its answer came
    Lost,        // none came
    After,       // what follows the answer, at the run's current attempt
    AfterLate,   // ... when the session ended meanwhile
    RetryDue,    // the retry's wait is over
    RetryLate,   // ... and the session ended meanwhile
    Done,        // the run is over
    Check,       // the session check is due
    CheckOpen,   // its answer: the session is open
    CheckClosed, // the counter ended it
    CheckLate,   // the counter ended an earlier session
    SessionStarts,
};

// Feeds the events; what they led to, in letters: T a run starts, A the check asks, O the check logs out,
// N the run goes on, R it retries, G it gives up, X the answer came late, B the retry books again, S it stops.
struct Driver {
    MinutePhase state;
    int attempt = 0;
    int key = 0; // of the booking last sent
    QString told;

    void run(E e)
    {
        switch (e) {
        case E::Tick:
        case E::TickNoOne:
            if (state.minuteStarts(e == E::Tick)) {
                told += "T";
                attempt = 0;
            }
            break;
        case E::Ask:
            if (state.runAsked())
                attempt = 0;
            break;
        case E::Sent: {
            ++attempt;
            const auto again = state.again(attempt > 1);
            key = again ? again->key : state.nextKey();
            state.sent();
            break;
        }
        case E::Answered:
            state.answered(std::nullopt);
            break;
        case E::Lost:
            state.answered(MinutePhase::Unanswered{key, 0.5, EngineFailure::NoAnswer});
            break;
        case E::After:
        case E::AfterLate:
            switch (state.afterAnswer(attempt, e == E::After)) {
            case MinutePhase::Next::Late:
                told += "X";
                break;
            case MinutePhase::Next::GoOn:
                told += "N";
                break;
            case MinutePhase::Next::Retry:
                told += "R";
                break;
            case MinutePhase::Next::GiveUp:
                told += "G";
                break;
            }
            break;
        case E::RetryDue:
        case E::RetryLate:
            told += state.retryDue(e == E::RetryDue) ? "B" : "S";
            break;
        case E::Done:
            state.runDone();
            break;
        case E::Check:
            if (state.checkDue(true))
                told += "A";
            break;
        case E::CheckOpen:
        case E::CheckClosed:
        case E::CheckLate:
            if (state.checkAnswered(e == E::CheckOpen, e != E::CheckLate))
                told += "O";
            break;
        case E::SessionStarts:
            state.sessionStarts();
            break;
        }
    }
    void run(const std::vector<E>& events)
    {
        for (E e : events)
            run(e);
    }
};

const std::vector<E> lost{E::Tick, E::Sent, E::Lost, E::After};

std::vector<E> after(std::vector<E> first, const std::vector<E>& then)
{
    first.insert(first.end(), then.begin(), then.end());
    return first;
}

TEST(MinutePhaseTest, EventsLeadToTheirPhaseAndWhatFollows)
{
    const struct {
        const char* what;
        std::vector<E> events;
        Phase phase;
        QString told;
        Check check = Check::None;
        int unansweredKey = 0; // 0: none
    } cases[] = {
        {"a tick starts a run", {E::Tick}, Phase::Running, "T"},
        {"no session, no run", {E::TickNoOne}, Phase::Idle, ""},
        {"a tick during a run starts none", {E::Tick, E::Tick}, Phase::Running, "T"},
        {"the booking is on its way", {E::Tick, E::Sent, E::Tick}, Phase::Booking, "T"},
        {"it answered", {E::Tick, E::Sent, E::Answered, E::After}, Phase::Running, "TN"},
        {"the run is over", {E::Tick, E::Sent, E::Answered, E::After, E::Done}, Phase::Idle, "TN"},
        {"the next minute", {E::Tick, E::Sent, E::Answered, E::After, E::Done, E::Tick}, Phase::Running, "TNT"},
        {"an answer that did not come waits for its retry", lost, Phase::Retrying, "TR", Check::None, 1},
        {"... and no tick starts a run meanwhile", after(lost, {E::Tick}), Phase::Retrying, "TR", Check::None, 1},
        {"the retry books again", after(lost, {E::RetryDue, E::Sent}), Phase::Booking, "TRB", Check::None, 1},
        {"... and is answered", after(lost, {E::RetryDue, E::Sent, E::Answered, E::After}), Phase::Running, "TRBN"},
        {"three unanswered give up, kept for the log-out",
            after(lost, {E::RetryDue, E::Sent, E::Lost, E::After, E::RetryDue, E::Sent, E::Lost, E::After}),
            Phase::Running, "TRBRBG", Check::None, 1},
        {"a retry whose session ended books nothing", after(lost, {E::RetryLate}), Phase::Running, "TRS",
            Check::None, 1},
        {"an answer whose session ended retries nothing", {E::Tick, E::Sent, E::Lost, E::AfterLate},
            Phase::Running, "TX", Check::None, 1},
        {"a new session keeps nothing unanswered", after(lost, {E::SessionStarts}), Phase::Retrying, "TR"},
        {"a booking outside the timer is a run of its own", {E::Ask, E::Sent, E::Answered, E::After},
            Phase::Running, "N"},
        {"... which a tick waits for", {E::Ask, E::Tick}, Phase::Running, ""},
        {"the check asks", {E::Check}, Phase::Idle, "A", Check::OnItsWay},
        {"one at a time", {E::Check, E::Check}, Phase::Idle, "A", Check::OnItsWay},
        {"never beside a run", {E::Tick, E::Check}, Phase::Running, "T"},
        {"the session is open", {E::Check, E::CheckOpen}, Phase::Idle, "A"},
        {"the counter ended it: logged out", {E::Check, E::CheckClosed}, Phase::Idle, "AO"},
        {"... unless a run began meanwhile, which answers for itself", {E::Check, E::Tick, E::CheckClosed},
            Phase::Running, "AT"},
        {"... also once it is over", {E::Check, E::Tick, E::Sent, E::Answered, E::After, E::Done, E::CheckClosed},
            Phase::Idle, "ATNO"},
        {"a check for a session that ended", {E::Check, E::CheckLate}, Phase::Idle, "A"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Driver d;
        d.run(c.events);
        EXPECT_EQ(MinutePhase::nameOf(d.state.phase()), MinutePhase::nameOf(c.phase));
        EXPECT_EQ(d.told, c.told);
        EXPECT_EQ(d.state.check(), c.check);
        EXPECT_EQ(d.state.unanswered() ? d.state.unanswered()->key : 0, c.unansweredKey);
        EXPECT_EQ(d.state.logOutWaits(), c.phase == Phase::Booking);
        EXPECT_EQ(d.state.faults(), 0);
    }
}

TEST(MinutePhaseTest, ARetryAndThenTheLogOutBookUnderTheUnansweredKey)
{
    Driver d;
    d.run({E::Tick, E::Sent, E::Answered, E::After, E::Done}); // key 1 went through
    d.run(lost);                                                // key 2 did not answer
    ASSERT_TRUE(d.state.again(true));
    EXPECT_EQ(d.state.again(true)->key, 2);
    EXPECT_FALSE(d.state.again(false));
    // The log-out takes the next key and the unanswered booking, once.
    EXPECT_EQ(d.state.nextKey(), 3);
    const auto taken = d.state.takeUnanswered();
    ASSERT_TRUE(taken);
    EXPECT_EQ(taken->key, 2);
    EXPECT_DOUBLE_EQ(taken->callCost, 0.5);
    EXPECT_FALSE(d.state.takeUnanswered());
    d.state.sessionStarts();
    EXPECT_EQ(d.state.nextKey(), 1);
    EXPECT_EQ(d.state.faults(), 0);
}

TEST(MinutePhaseTest, ALateAnswerInEveryPhaseMovesNothing)
{
    const struct {
        Phase phase;
        std::vector<E> events;
    } phases[] = {
        {Phase::Idle, {E::Check}},
        {Phase::Running, {E::Check, E::Tick}},
        {Phase::Booking, {E::Check, E::Tick, E::Sent}},
        {Phase::Retrying, after({E::Check}, lost)},
    };
    for (const auto& p : phases) {
        SCOPED_TRACE(qPrintable(MinutePhase::nameOf(p.phase)));
        Driver d;
        d.run(p.events);
        ASSERT_EQ(d.state.phase(), p.phase);
        const QString told = d.told;
        // The check of a session that ended meanwhile logs nobody out, and the next check may ask.
        d.run(E::CheckLate);
        EXPECT_EQ(d.state.phase(), p.phase);
        EXPECT_EQ(d.told, told);
        EXPECT_EQ(d.state.check(), Check::None);
        EXPECT_EQ(d.state.faults(), 0);
    }
}

TEST(MinutePhaseTest, TheTableAllowsTheseMovesOnly)
{
    const std::vector<std::pair<Phase, Phase>> moves{{Phase::Idle, Phase::Running}, {Phase::Running, Phase::Booking},
        {Phase::Running, Phase::Retrying}, {Phase::Running, Phase::Idle}, {Phase::Booking, Phase::Running},
        {Phase::Retrying, Phase::Running}};
    const Phase all[] = {Phase::Idle, Phase::Running, Phase::Booking, Phase::Retrying};
    for (Phase from : all) {
        for (Phase to : all) {
            SCOPED_TRACE(qPrintable(MinutePhase::nameOf(from) + QStringLiteral(" -> ") + MinutePhase::nameOf(to)));
            EXPECT_EQ(MinutePhase::allowed(from, to),
                std::find(moves.begin(), moves.end(), std::make_pair(from, to)) != moves.end());
        }
    }
}

TEST(MinutePhaseTest, AForbiddenMoveIsAFaultAndThePhaseStays)
{
    const struct {
        std::vector<E> reach;
        E event;
    } forbidden[] = {
        {{}, E::Sent},                                   // no booking without a run
        {{}, E::Answered},                               // no answer without a booking
        {{}, E::RetryDue},                               // no retry without one waiting
        {{}, E::Done},                                   // no end without a run
        {{}, E::CheckOpen},                              // no answer without a check
        {{E::Tick}, E::Ask},                             // no second run beside one
        {{E::Tick}, E::Answered},
        {{E::Tick, E::Sent}, E::Sent},                   // one booking on its way at a time
        {{E::Tick, E::Sent}, E::Done},                   // the run waits for its booking
        {lost, E::Sent},                                 // the retry waits for its time
        {lost, E::Done},
    };
    for (const auto& f : forbidden) {
        Driver d;
        d.run(f.reach);
        const Phase from = d.state.phase();
        SCOPED_TRACE(qPrintable(MinutePhase::nameOf(from) + QStringLiteral(" / event %1").arg(int(f.event))));
        std::vector<QString> seen;
        d.state.faultLog().watch([&](const QString& phase, const QString&) { seen.push_back(phase); });
        d.run(f.event);
        EXPECT_EQ(d.state.faults(), 1);
        ASSERT_EQ(seen.size(), 1u);
        EXPECT_EQ(seen.front(), MinutePhase::nameOf(from));
        EXPECT_EQ(d.state.phase(), from);
    }
}

} // namespace
} // namespace cafe::client::test::minutephase
