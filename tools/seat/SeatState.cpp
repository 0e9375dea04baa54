/*
 * Keeps the phase of the seat and the step of its gate as two small state machines under one
 * mutex, and answers what may happen next. An ENDALL runs through endAllStarted, sweepDone,
 * awaitReset and endAllFinished; a BEGIN runs through beginAsked, desktopPrepared, goDue,
 * childAdopted and awaitDesktop, with the gate's connection moving its step in between. Threads
 * that wait sleep on m_changed, so a change that can end a wait has to notify it. Resets are
 * numbered, which lets several ENDALLs share one.
 */
#include "tools/seat/SeatState.h"

#include <utility>

namespace cafe::seat {

SeatState::SeatState(const Clock& clock, bool gated, std::chrono::milliseconds settle,
    std::chrono::milliseconds comeBack, int tries, bool newServers)
    : m_gated(gated), m_newServers(newServers), m_watch(clock, settle, comeBack, tries)
{
}

SeatState::Phase SeatState::phase() const
{
    const std::lock_guard lock(m_mutex);
    return m_phase;
}

bool SeatState::locked() const
{
    const std::lock_guard lock(m_mutex);
    return lockedNow();
}

// The order of the tests matters: a process on another display is decided before its parentage is
// looked at, and one not run by the display manager never gets to the comparison of ids.
bool SeatState::spares(const Candidate& process) const
{
    const std::lock_guard lock(m_mutex);
    // Once the session begins, a round under way spares everything it has not ended yet.
    if (!lockedNow() || process.helpers)
        return true;
    if (process.elsewhere)
        return m_strayGate && (m_step == GateStep::None || m_step == GateStep::Told);
    if (!process.displayManagers)
        return false;
    // gateGone clears m_gate but keeps m_lastGate, so a gate between two connections is still
    // recognised. In the step Told the comparison is with m_gate, so clearing that withdraws this
    // protection.
    if (process.id == (m_step == GateStep::None ? m_lastGate : m_gate))
        return true;
    // One round of the guard must not end the display manager's session before it could connect; with a gate
    // standing, no other is on its way.
    return (m_step == GateStep::None || m_step == GateStep::Told) && process.age < gateWay
        && process.id.start >= m_sweptAt;
}

// A gate that connects clears the first two causes; the third follows the last displayAnswered
// alone.
bool SeatState::outOfOrder() const
{
    const std::lock_guard lock(m_mutex);
    return m_outOfOrder || m_strayGate || m_displayGone;
}

void SeatState::displayAnswered(bool answered)
{
    const std::lock_guard lock(m_mutex);
    m_displayGone = !answered;
}

bool SeatState::displayAnswers() const
{
    const std::lock_guard lock(m_mutex);
    return !m_displayGone;
}

void SeatState::gateOnAnotherDisplay()
{
    const std::lock_guard lock(m_mutex);
    m_strayGate = true;
    m_changed.notify_all();
}

// A second caller leaves the state untouched. The same gate calling again returns to Waiting from
// whatever step it was in, Spent and Failed included, which makes it ready for the next desktop.
SeatState::GateCall SeatState::gateConnected(const ProcessId& gate)
{
    const std::lock_guard lock(m_mutex);
    GateCall call = GateCall::Taken;
    // The one told to end is on its way out with its server.
    if (m_step != GateStep::None && m_step != GateStep::Told)
        call = m_gate == gate ? GateCall::Again : GateCall::Second;
    if (call == GateCall::Second)
        return call;
    m_gate = m_lastGate = gate;
    m_step = GateStep::Waiting;
    // A gate that came and goes before the watch looks counts: the restart brought it back.
    m_watch.restartDue(true, false);
    m_outOfOrder = false;
    m_strayGate = false;
    m_changed.notify_all();
    return call;
}

void SeatState::gateGone()
{
    const std::lock_guard lock(m_mutex);
    m_gate = {};
    m_step = GateStep::None;
    m_changed.notify_all();
}

// Moving to Released within the same lock hands out one GO per call of the gate, however often
// this is asked.
bool SeatState::goDue()
{
    const std::lock_guard lock(m_mutex);
    if (m_phase != Phase::Starting || !m_prepared || m_step != GateStep::Waiting)
        return false;
    m_step = GateStep::Released;
    return true;
}

void SeatState::desktopPrepared()
{
    const std::lock_guard lock(m_mutex);
    if (m_phase == Phase::Starting)
        m_prepared = true;
}

bool SeatState::gateFailed() const
{
    const std::lock_guard lock(m_mutex);
    return m_step == GateStep::Failed;
}

std::optional<ProcessId> SeatState::adoptable() const
{
    const std::lock_guard lock(m_mutex);
    if (m_phase != Phase::Starting || m_step != GateStep::Released)
        return std::nullopt;
    return m_gate;
}

// The conditions of adoptable are tested again because the lock was free in between: an ENDALL may
// have moved the phase to Ending and the step to Spent, and the child must then not be let go.
bool SeatState::childAdopted()
{
    const std::lock_guard lock(m_mutex);
    if (m_phase != Phase::Starting || m_step != GateStep::Released)
        return false;
    m_step = GateStep::Adopted;
    m_phase = Phase::CustomerDesktop;
    m_changed.notify_all();
    return true;
}

// The caller holds m_mutex. Locked phases other than Ready are refused first, so a standing gate
// cannot hide files that are not put back.
SeatState::Begin SeatState::answerNow() const
{
    if (lockedNow() && m_phase != Phase::Ready)
        return m_resetRunning ? Begin::ResetRuns : Begin::FilesNotPutBack;
    if (!m_gated)
        return Begin::Begun;
    // Asked again in a session whose desktop runs: it has begun.
    if (m_phase == Phase::CustomerDesktop && m_step == GateStep::Adopted)
        return Begin::Begun;
    // Without the display manager's session nobody would be logged in: the customer would pay for its greeter.
    if (m_step == GateStep::None || m_step == GateStep::Told)
        return m_outOfOrder || m_strayGate ? Begin::OutOfOrder : Begin::NoGate;
    return Begin::Start;
}

SeatState::Begin SeatState::answerToBegin() const
{
    const std::lock_guard lock(m_mutex);
    return answerNow();
}

SeatState::Begin SeatState::beginAsked()
{
    const std::lock_guard lock(m_mutex);
    const Begin answer = answerNow();
    if (answer == Begin::Start) {
        m_phase = Phase::Starting;
        m_prepared = false;
        // Starting a desktop counts as reaching the server, so serverToEnd will end that server
        // once the seat is Ready again.
        m_reached = true;
    }
    else if (answer == Begin::Begun && !m_gated)
        m_phase = Phase::CustomerDesktop;
    return answer;
}

// Wakes when the desktop is adopted, the gate goes or an ENDALL takes over, else at the deadline.
// Ended leaves the phase to that ENDALL; a failure makes it Dirty, so further BEGINs are refused
// until a reset succeeds.
SeatState::Started SeatState::awaitDesktop(Deadline deadline)
{
    std::unique_lock lock(m_mutex);
    m_changed.wait_until(lock, deadline, [this] {
        return m_phase != Phase::Starting || m_step == GateStep::None || m_step == GateStep::Adopted;
    });
    if (m_phase == Phase::CustomerDesktop && m_step == GateStep::Adopted)
        return Started::Yes;
    if (m_phase != Phase::Starting && m_phase != Phase::CustomerDesktop)
        return Started::Ended;
    // Nothing of this customer's goes on: the guard ends what started. The gate let go did not bring the desktop
    // up; one that calls anew meanwhile is another call.
    m_phase = Phase::Dirty;
    if (m_step == GateStep::Released)
        m_step = GateStep::Failed;
    m_changed.notify_all();
    return Started::Failed;
}

void SeatState::serverReached()
{
    const std::lock_guard lock(m_mutex);
    m_reached = true;
}

bool SeatState::serverToEnd()
{
    const std::lock_guard lock(m_mutex);
    if (!m_newServers || !m_reached || m_phase != Phase::Ready || m_step != GateStep::Waiting)
        return false;
    m_step = GateStep::Told;
    m_reached = false;
    m_watch.endedOnPurpose();
    m_changed.notify_all();
    return true;
}

ProcessId SeatState::gate() const
{
    const std::lock_guard lock(m_mutex);
    return m_gate;
}

// The counterpart of serverToEnd for a gate that is not connected and so cannot be told: emptying
// m_gate in the step Told stops spares from matching it by its id.
bool SeatState::awayGateToEnd()
{
    const std::lock_guard lock(m_mutex);
    if (!m_newServers || !m_reached || m_phase != Phase::Ready || m_step != GateStep::None || m_lastGate.pid == 0)
        return false;
    m_step = GateStep::Told;
    m_gate = {};
    m_reached = false;
    m_watch.endedOnPurpose();
    m_changed.notify_all();
    return true;
}

// Answers true once per gate, since m_gate no longer equals it afterwards. The step stays Told, so
// a new gate may still connect.
bool SeatState::toldGateOverdue(const ProcessId& told)
{
    const std::lock_guard lock(m_mutex);
    if (m_step != GateStep::Told || told.pid == 0 || m_gate != told)
        return false;
    m_gate = {};
    m_changed.notify_all();
    return true;
}

bool SeatState::awaitSettled(Deadline deadline)
{
    std::unique_lock lock(m_mutex);
    return m_changed.wait_until(lock, deadline, [this] { return m_endings == 0 && !m_resetRunning; });
}

bool SeatState::endAllStarted()
{
    const std::lock_guard lock(m_mutex);
    const bool putBack = m_phase == Phase::Ready;
    ++m_endings;
    m_phase = Phase::Ending;
    // After a customer's desktop m_resetOk still holds the result from before that customer; left
    // true, settle could call used files Ready.
    if (!putBack)
        m_resetOk = false;
    // The gate's desktop for the last customer is over; the gate calls again before it starts the next.
    if (m_step == GateStep::Released || m_step == GateStep::Adopted)
        m_step = GateStep::Spent;
    m_changed.notify_all();
    return putBack;
}

// Returns the number of the reset to wait for and whether the caller must start it. Programs found
// during a reset may have written behind it, so another is due: with reset 3 running, the caller
// waits for 4, and later sweeps share that 4. A clean sweep over files already put back gets the
// last ended number, so awaitReset need not wait.
SeatState::Sweep SeatState::sweepDone(quint64 now, bool programsFound, bool onPutBack)
{
    const std::lock_guard lock(m_mutex);
    m_sweptAt = now;
    if (onPutBack && !programsFound && !m_resetRunning)
        return {m_resetsEnded, false};
    if (m_resetRunning && !programsFound)
        return {m_resetDue ? m_resetsBegun + 1 : m_resetsBegun, false};
    if (m_resetRunning) {
        m_resetDue = true;
        return {m_resetsBegun + 1, false};
    }
    m_resetRunning = true;
    return {++m_resetsBegun, true};
}

// True tells the caller to run the reset once more. m_resetRunning stays set across both runs, so
// the seat cannot become Ready between them.
bool SeatState::resetFinished(bool ok)
{
    const std::lock_guard lock(m_mutex);
    m_resetsEnded = m_resetsBegun;
    m_lastResetOk = ok;
    if (std::exchange(m_resetDue, false)) {
        ++m_resetsBegun;
        m_changed.notify_all();
        return true;
    }
    m_resetRunning = false;
    m_resetOk = ok;
    settle();
    m_changed.notify_all();
    return false;
}

// A later reset also satisfies the wait, and the result is then that of the latest one ended.
bool SeatState::awaitReset(quint64 reset, Deadline deadline)
{
    std::unique_lock lock(m_mutex);
    return m_changed.wait_until(lock, deadline, [&] { return m_resetsEnded >= reset; }) && m_lastResetOk;
}

bool SeatState::resetRuns() const
{
    const std::lock_guard lock(m_mutex);
    return m_resetRunning;
}

// Must follow each endAllStarted, also when the wait for the reset timed out; otherwise m_endings
// stays above zero and the phase never leaves Ending.
void SeatState::endAllFinished()
{
    const std::lock_guard lock(m_mutex);
    --m_endings;
    settle();
    m_changed.notify_all();
}

// The caller holds m_mutex. A running ENDALL outranks a running reset: when the ENDALL gives up
// first, the phase goes to Resetting, and resetFinished then settles it as Ready or Dirty.
void SeatState::settle()
{
    if (m_phase != Phase::Ending && m_phase != Phase::Resetting)
        return;
    if (m_endings > 0)
        m_phase = Phase::Ending;
    else if (m_resetRunning)
        m_phase = Phase::Resetting;
    else
        m_phase = m_resetOk ? Phase::Ready : Phase::Dirty;
}

bool SeatState::guardRoundStarts()
{
    const std::lock_guard lock(m_mutex);
    if (!lockedNow() || m_guardRound)
        return false;
    m_guardRound = true;
    return true;
}

void SeatState::guardRoundEnded()
{
    const std::lock_guard lock(m_mutex);
    m_guardRound = false;
}

ProcessId SeatState::gateAway() const
{
    const std::lock_guard lock(m_mutex);
    return m_step == GateStep::None ? m_lastGate : ProcessId{};
}

// After Restart the answer is Nothing until restartMade is called, so two restarts never overlap.
SeatState::Watch SeatState::watched(bool gateAwayRuns)
{
    const std::lock_guard lock(m_mutex);
    if (m_restarting)
        return Watch::Nothing;
    const bool gate = m_step != GateStep::None && m_step != GateStep::Told;
    if (m_watch.restartDue(gate || gateAwayRuns, m_resetRunning || m_endings > 0)) {
        m_restarting = true;
        return Watch::Restart;
    }
    // Giving up comes with time, not with a look: told once, at the first look that finds it.
    const bool wasOutOfOrder = std::exchange(m_outOfOrder, m_watch.givenUp());
    return m_outOfOrder && !wasOutOfOrder ? Watch::GaveUp : Watch::Nothing;
}

// Asked again right before a restart, as a gate may have connected since watched called for it.
bool SeatState::restartStillDue() const
{
    const std::lock_guard lock(m_mutex);
    return m_step == GateStep::None || m_step == GateStep::Told;
}

void SeatState::restartMade()
{
    const std::lock_guard lock(m_mutex);
    m_restarting = false;
}

} // namespace cafe::seat
