#include "client/session/WorkstationPhase.h"

#include <gtest/gtest.h>

#include <QString>

#include <initializer_list>
#include <vector>

namespace cafe::client::test {
namespace {

using Phase = WorkstationPhase::Phase;
using LogOut = WorkstationPhase::LogOut;

// The events that reach the workstation, as the session hands them on. An answer carries the session it was asked
// for: the current one, or (Late) the one before.
enum class E {
    Start,       // the program's start
    StartRead,   // the start's reads answered
    EndsAsked,   // the customer's programs are to end
    PutBack,     // their end answered: the desktop is put back
    NotPutBack,  // their end answered: it is not
    Closed,      // what this computer left open is closed
    ClosedKept,  // ... and a customer's log-out is still kept unlanded
    Login,       // a login pressed
    LoginEnded,  // refused or not checked
    Begins,      // the desktop started
    NotStarted,  // it did not
    LoginFailed, // a step of the login failed
    LogOut,      // the session's log-out
    Missed,      // a try of the log-out did not land
    Stalled,     // a try has not answered within its wait
    Landed,      // the log-out landed
    GivenUp,     // it did not land and is kept
    LateEnded,   // an end asked for the session before, not put back
    LateClosed,  // its close
    LateMissed,  // a try of an earlier log-out
    LateStalled,
};

// Feeds the events in order; what the counter was told and which retries ran, in letters: O out of order, U in use,
// F the retries from their first wait, L at their next wait.
struct Driver {
    WorkstationPhase state;
    quint64 asked = 0; // the session the last end was asked for
    QString told;

    void note(const WorkstationPhase::Move& m)
    {
        told += QString(m.tellOutOfOrder ? "O" : "") + (m.tellInUse ? "U" : "") + (m.retryFromFirst ? "F" : "")
            + (m.retryLater ? "L" : "");
    }

    void run(E e)
    {
        WorkstationPhase::Move m;
        const quint64 late = state.session() - 1;
        switch (e) {
        case E::Start:
            m = state.started();
            break;
        case E::StartRead:
            state.startRead(&m);
            break;
        case E::EndsAsked:
            asked = state.endsAsked();
            break;
        case E::PutBack:
        case E::NotPutBack:
            state.programsEnded(asked, e == E::PutBack, false, &m);
            break;
        case E::Closed:
        case E::ClosedKept:
            state.leftClosed(asked, true, e == E::ClosedKept, &m);
            break;
        case E::Login:
            state.loginPressed(&m);
            break;
        case E::LoginEnded:
            m = state.loginEnded();
            break;
        case E::Begins:
            state.sessionBegins(&m);
            break;
        case E::NotStarted:
            m = state.desktopNotStarted();
            break;
        case E::LoginFailed:
            state.loginFailed(&m);
            break;
        case E::LogOut:
            m = state.logOutBegins();
            break;
        case E::Missed:
            m = state.logOutMissed(state.session());
            break;
        case E::Stalled:
            m = state.logOutStalled(state.session());
            break;
        case E::Landed:
        case E::GivenUp:
            m = state.logOutFinished(state.session(), e == E::Landed, e == E::GivenUp);
            break;
        case E::LateEnded:
            EXPECT_EQ(state.programsEnded(late, false, false, &m), WorkstationPhase::Ended::Late);
            break;
        case E::LateClosed:
            EXPECT_EQ(state.leftClosed(late, true, false, &m), WorkstationPhase::Closed::Late);
            break;
        case E::LateMissed:
            m = state.logOutMissed(late);
            break;
        case E::LateStalled:
            m = state.logOutStalled(late);
            break;
        }
        note(m);
    }
    void run(std::initializer_list<E> events)
    {
        for (E e : events)
            run(e);
    }
};

const std::initializer_list<E> toLocked{E::Start, E::StartRead, E::EndsAsked, E::PutBack, E::Closed};
const std::initializer_list<E> toSession{E::Start, E::StartRead, E::EndsAsked, E::PutBack, E::Closed, E::Login,
    E::Begins};

std::vector<E> after(std::initializer_list<E> first, std::initializer_list<E> then)
{
    std::vector<E> all(first);
    all.insert(all.end(), then);
    return all;
}

TEST(WorkstationPhaseTest, EventsLeadToTheirPhaseScreenAndWordToTheCounter)
{
    const struct {
        const char* what;
        std::vector<E> events;
        Phase phase;
        QString told;
        LogOut logOut = LogOut::None;
    } cases[] = {
        {"the start's reads are on their way", {E::Start}, Phase::Starting, ""},
        {"the programs are being ended", {E::Start, E::StartRead, E::EndsAsked}, Phase::Clearing, ""},
        {"the start put the desktop back", toLocked, Phase::Locked, "U"},
        {"the start did not put it back", {E::Start, E::StartRead, E::EndsAsked, E::NotPutBack}, Phase::OutOfOrder,
            "OF"},
        {"a log-out of a run before is kept", {E::Start, E::StartRead, E::EndsAsked, E::PutBack, E::ClosedKept},
            Phase::OutOfOrder, "OF"},
        {"a login is checked", after(toLocked, {E::Login}), Phase::LoggingIn, "U"},
        {"a login before the start showed its window", {E::Start, E::Login}, Phase::LoggingIn, ""},
        {"... whose start answers meanwhile", {E::Start, E::Login, E::StartRead}, Phase::LoggingIn, ""},
        {"... or once its session began", {E::Start, E::Login, E::Begins, E::StartRead}, Phase::CustomerSession, ""},
        {"a refused login", after(toLocked, {E::Login, E::LoginEnded}), Phase::Locked, "U"},
        {"a second login meanwhile starts nothing", after(toLocked, {E::Login, E::Login}), Phase::LoggingIn, "U"},
        {"a login", toSession, Phase::CustomerSession, "U"},
        {"a login during a session starts nothing", after(toSession, {E::Login}), Phase::CustomerSession, "U"},
        {"the desktop did not start", after(toLocked, {E::Login, E::NotStarted}), Phase::OutOfOrder, "UOF"},
        {"... and is put back by the next end", after(toLocked, {E::Login, E::NotStarted, E::EndsAsked, E::PutBack,
            E::Closed}), Phase::Locked, "UOFU"},
        {"a login step fails before the session", after(toLocked, {E::Login, E::LoginFailed}), Phase::Locked, "U"},
        {"a login step fails in the session", after(toSession, {E::LoginFailed}), Phase::Clearing, "U"},
        {"... whose desktop is put back", after(toSession, {E::LoginFailed, E::EndsAsked, E::PutBack, E::Closed}),
            Phase::Locked, "UU"},
        {"the log-out is on its way", after(toSession, {E::LogOut}), Phase::LoggingOut, "U", LogOut::OnItsWay},
        {"the login window waits for the log-out", after(toSession, {E::LogOut, E::EndsAsked, E::PutBack, E::Closed}),
            Phase::LoggingOut, "U", LogOut::OnItsWay},
        {"the log-out landed", after(toSession, {E::LogOut, E::EndsAsked, E::PutBack, E::Closed, E::Landed}),
            Phase::Clearing, "U"},
        {"... and its end answered", after(toSession, {E::LogOut, E::EndsAsked, E::PutBack, E::Closed, E::Landed,
            E::EndsAsked, E::PutBack, E::Closed}), Phase::Locked, "UU"},
        {"a try of the log-out did not land", after(toSession, {E::LogOut, E::Missed}), Phase::OutOfOrder, "UOF",
            LogOut::Missed},
        {"... nor the next", after(toSession, {E::LogOut, E::Missed, E::Missed}), Phase::OutOfOrder, "UOFOL",
            LogOut::Missed},
        {"a try stalled", after(toSession, {E::LogOut, E::Stalled}), Phase::OutOfOrder, "UOF", LogOut::Missed},
        {"a stall after a miss adds nothing", after(toSession, {E::LogOut, E::Missed, E::Stalled}),
            Phase::OutOfOrder, "UOF", LogOut::Missed},
        {"the ends do not bring the login window while it is missed", after(toSession, {E::LogOut, E::Missed,
            E::EndsAsked, E::PutBack, E::Closed}), Phase::OutOfOrder, "UOFOLOL", LogOut::Missed},
        {"the missed log-out landed later", after(toSession, {E::LogOut, E::Missed, E::Landed, E::EndsAsked,
            E::PutBack, E::Closed}), Phase::Locked, "UOFU"},
        {"the log-out given up to the kept writes", after(toSession, {E::LogOut, E::GivenUp}), Phase::OutOfOrder,
            "UOF"},
        {"... stays out of order while it is kept", after(toSession, {E::LogOut, E::GivenUp, E::EndsAsked,
            E::PutBack, E::ClosedKept}), Phase::OutOfOrder, "UOFOL"},
        {"... until it landed", after(toSession, {E::LogOut, E::GivenUp, E::EndsAsked, E::PutBack, E::Closed}),
            Phase::Locked, "UOFU"},
        {"a start anew from the lock", after(toLocked, {E::Start}), Phase::Starting, "U"},
        {"a start anew out of order", {E::Start, E::StartRead, E::EndsAsked, E::NotPutBack, E::Start},
            Phase::Starting, "OF"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Driver d;
        for (E e : c.events)
            d.run(e);
        EXPECT_EQ(WorkstationPhase::nameOf(d.state.phase()), WorkstationPhase::nameOf(c.phase));
        EXPECT_EQ(d.state.screen(), WorkstationPhase::screenOf(c.phase));
        EXPECT_EQ(d.told, c.told);
        EXPECT_EQ(d.state.logOut(), c.logOut);
        EXPECT_EQ(d.state.faults(), 0);
    }
}

TEST(WorkstationPhaseTest, ALateAnswerInEveryPhaseMovesNothing)
{
    // One session came and went first: the late answers belong to it.
    const std::initializer_list<E> done{E::Start, E::StartRead, E::EndsAsked, E::PutBack, E::Closed, E::Login,
        E::Begins, E::LogOut, E::EndsAsked, E::PutBack, E::Closed, E::Landed, E::EndsAsked, E::PutBack, E::Closed};
    const struct {
        Phase phase;
        std::vector<E> events;
    } phases[] = {
        {Phase::Starting, {E::Start}},
        {Phase::Clearing, {E::Start, E::StartRead, E::EndsAsked}},
        {Phase::Locked, {}},
        {Phase::LoggingIn, {E::Login}},
        {Phase::CustomerSession, {E::Login, E::Begins}},
        {Phase::LoggingOut, {E::Login, E::Begins, E::LogOut}},
        {Phase::OutOfOrder, {E::Login, E::NotStarted}},
    };
    const E lateOnes[] = {E::LateEnded, E::LateClosed, E::LateMissed, E::LateStalled, E::LoginEnded};
    for (const auto& p : phases) {
        for (E late : lateOnes) {
            if (late == E::LoginEnded && p.phase == Phase::LoggingIn)
                continue; // there it is the login's own end
            SCOPED_TRACE(qPrintable(WorkstationPhase::nameOf(p.phase) + QStringLiteral(" / late event %1").arg(int(late))));
            Driver d;
            d.run(done);
            for (E e : p.events)
                d.run(e);
            ASSERT_EQ(d.state.phase(), p.phase);
            const QString told = d.told;
            const LogOut logOut = d.state.logOut();
            d.run(late);
            EXPECT_EQ(d.state.phase(), p.phase);
            EXPECT_EQ(d.state.screen(), WorkstationPhase::screenOf(p.phase));
            EXPECT_EQ(d.told, told);
            EXPECT_EQ(d.state.logOut(), logOut);
            EXPECT_EQ(d.state.faults(), 0);
        }
    }
}

TEST(WorkstationPhaseTest, AForbiddenMoveIsAFaultThatTakesTheWorkstationOutOfOrder)
{
    const struct {
        std::vector<E> reach;
        Phase to;
    } forbidden[] = {
        {toSession, Phase::Locked},               // a customer's desktop never gives way to the login window
        {toSession, Phase::Starting},             // nor to a start anew
        {{E::Start}, Phase::CustomerSession},     // no desktop without a login
        {toLocked, Phase::LoggingOut},            // no log-out without a session
        {after(toSession, {E::LogOut}), Phase::Locked}, // the login window waits for the log-out
    };
    for (const auto& f : forbidden) {
        SCOPED_TRACE(qPrintable(WorkstationPhase::nameOf(f.to)));
        Driver d;
        for (E e : f.reach)
            d.run(e);
        const Phase from = d.state.phase();
        std::vector<std::pair<Phase, Phase>> seen;
        d.state.onFault([&](Phase a, Phase b) { seen.emplace_back(a, b); });
        const WorkstationPhase::Move m = d.state.moveTo(f.to);
        EXPECT_TRUE(m.fault);
        EXPECT_EQ(d.state.faults(), 1);
        ASSERT_EQ(seen.size(), 1u);
        EXPECT_EQ(seen.front(), std::make_pair(from, f.to));
        // The safe state: the lock says so and the counter is told.
        EXPECT_EQ(d.state.phase(), Phase::OutOfOrder);
        EXPECT_TRUE(m.tellOutOfOrder);
        EXPECT_EQ(d.state.screen(), WorkstationPhase::screenOf(Phase::OutOfOrder));
    }
}

TEST(WorkstationPhaseTest, AStartThatAnswersLateClearsNoSession)
{
    const struct {
        std::vector<E> reach;
        Phase phase;
        bool clears;
    } cases[] = {
        {{E::Start}, Phase::Clearing, true},
        {{E::Start, E::Login}, Phase::LoggingIn, true},
        {{E::Start, E::Login, E::Begins}, Phase::CustomerSession, false},
        {{E::Start, E::Login, E::Begins, E::LogOut}, Phase::LoggingOut, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(qPrintable(WorkstationPhase::nameOf(c.phase)));
        Driver d;
        for (E e : c.reach)
            d.run(e);
        WorkstationPhase::Move m;
        EXPECT_EQ(d.state.startRead(&m), c.clears);
        EXPECT_EQ(d.state.phase(), c.phase);
        EXPECT_EQ(d.state.faults(), 0);
    }
}

TEST(WorkstationPhaseTest, OnlyTheFirstRequestToEndCounts)
{
    WorkstationPhase state;
    EXPECT_TRUE(state.quitAsked());
    EXPECT_FALSE(state.quitAsked());
    EXPECT_TRUE(state.quitting());
}

} // namespace
} // namespace cafe::client::test
