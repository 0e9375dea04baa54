#pragma once

#include "tools/seat/DesktopProcesses.h"
#include "tools/seat/GateWatch.h"

#include <QtGlobal>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <optional>

namespace cafe {

class Clock;

namespace seat {

// A process by its id and its start (ticks since boot): never a later one that got the same id.
struct ProcessId {
    qint64 pid = 0;
    quint64 start = 0;
    bool operator==(const ProcessId&) const = default;
};

// What the seat helper has read about a process of the desktop user, for the question whether it stays.
struct Candidate {
    bool helpers = false; // this helper's own, run as the desktop user
    bool displayManagers = false; // started by one of the display manager's session processes, outside the group
    ProcessId id;
    std::chrono::milliseconds age{0};
    bool elsewhere = false; // as displayManagers, but on another display than the workstation's
};

// Where the seat is in its life, with the display manager's gate's standing, and the decisions that follow from
// both; the seat helper does what they say. Every event and question takes the one mutex, and the waits (a BEGIN
// for the desktop or for the reset, an ENDALL for the reset) are on its one condition.
//
// The phases (all but Starting and CustomerDesktop are under the lock: nobody is logged in):
//   Dirty            the desktop user's files are not known to be put back (the start, a failed end or reset, a
//                    desktop that did not start); BEGIN is refused
//   Ending           an ENDALL ends the desktop user's programs (also when a reset runs meanwhile)
//   Resetting        the files are being put back, with no ENDALL under way (one that gave up at its deadline)
//   Ready            swept and put back: a BEGIN starts a desktop when a gate waits
//   Starting         a BEGIN waits for the gate's child to be moved into the customer's group
//   CustomerDesktop  a customer's desktop runs
// The gate (only with a desktop socket): none stands, or one does, Waiting for GO, Released (GO sent), Adopted (its
// child is the customer's desktop), Spent (its desktop's session ended: it must call again before the next GO),
// Failed (its desktop did not start in time: it loses its standing), or Told to end, with the X server the display
// manager started for it.
//
// A new X server for every customer: once a customer's desktop was to start on the gate's server, or the desktop
// user's programs ran beside the gate, that server is reached (a cookie read, an authorization made, a client
// connected): after the end that put the files back, the gate standing then, or the first that calls after it, is
// told to end, and the display manager starts a new server for the lock and the next customer. Its session starts
// with nothing of the customer's running and nothing of his at the names it writes.
class SeatState {
public:
    enum class Phase { Dirty, Ending, Resetting, Ready, Starting, CustomerDesktop };
    enum class GateStep { None, Waiting, Released, Adopted, Spent, Failed, Told };
    // How BEGIN is answered: Begun (OK), Start (a desktop is to start), or why not. ResetRuns: the files are on their
    // way back (asked again, it is answered once they are), FilesNotPutBack: they are not.
    enum class Begin { Begun, Start, ResetRuns, FilesNotPutBack, NoGate, OutOfOrder };
    // How a BEGIN's wait for its desktop ended: an ENDALL came first, or it did not start in time.
    enum class Started { Yes, Ended, Failed };
    enum class GateCall { Taken, Again, Second };
    enum class Watch { Nothing, Restart, GaveUp };

    // `gated`: the customer's desktop is started by the display manager's gate; the rest is the gate watch's.
    // `newServers`: each customer gets an X server of his own (see above).
    SeatState(const Clock& clock, bool gated, std::chrono::milliseconds settle, std::chrono::milliseconds comeBack,
        int tries, bool newServers = false);

    Phase phase() const;
    // Whether nobody is logged in, so the guard ends what the desktop user starts.
    bool locked() const;
    // Whether the process stays when the desktop user's programs are ended: any while a customer's session runs;
    // under the lock this helper's own, the gate standing on the desktop socket (or, none standing, the last one on
    // its way back), and while no gate stands the display manager's session on its way to become the gate (started
    // since the last sweep, within `gateWay`), or its gate on another display once that called: ended, the display
    // manager would log the desktop user in there again at once, several times a second; the restart ends it. Another process of the gate's program and parent is none of these: a
    // second seat's.
    bool spares(const Candidate& process) const;
    // The restarts of the display manager brought no gate back, as of the watch's last look, or the display
    // manager's gate came on another display than the workstation's: out of order until a gate stands.
    bool outOfOrder() const;
    // The display manager's gate called from another display (the customer kept the workstation's from it).
    void gateOnAnotherDisplay();
    // Whether the workstation's X server answered its clients at the last look (gone, hung, or its name held by
    // another user): out of order while it does not.
    void displayAnswered(bool answered);
    bool displayAnswers() const;

    // The caller on the desktop socket is the display manager's gate: it stands unless another one does (Again: it
    // is the standing gate calling anew, whose last connection is over).
    GateCall gateConnected(const ProcessId& gate);
    void gateGone();
    // Whether the standing gate is sent GO now: a BEGIN waits, its desktop is made ready, and the gate has not been let
    // go yet. It then counts as sent.
    bool goDue();
    // The desktop of the BEGIN that waits is ready to start (the X server's cookie written): GO may go out.
    void desktopPrepared();
    // Whether the standing gate is the one whose desktop did not start: it is to be dropped (a newer call is not).
    bool gateFailed() const;
    // The gate whose child may be moved into the customer's group now: one let go for a BEGIN that still waits.
    std::optional<ProcessId> adoptable() const;
    // Its child is in the group: true when the BEGIN still waits for it, which is then answered OK.
    bool childAdopted();

    // A program of the desktop user ran beside the gate: its X server is reached.
    void serverReached();
    // Whether the standing gate is to end now, with its server: one reached, once the files are put back. It then
    // counts as told, and the display manager's new session is waited for as after a restart.
    bool serverToEnd();
    // The gate standing or told to end ({} when none).
    ProcessId gate() const;
    // The last gate, gone from the socket and still running, whose server was reached, once the files are put back:
    // it cannot be told to end (the customer may have taken its descriptors or its processes by limits), so it
    // counts as told and loses its spared standing: the guard ends it, and its session and server end with it. True
    // when it did.
    bool awayGateToEnd();
    // The gate told to end that still runs a while later loses its spared standing the same way; true when it did.
    bool toldGateOverdue(const ProcessId& told);

    Begin answerToBegin() const;
    // As answerToBegin, and moves on: Start to Starting (GO held until desktopPrepared), Begun without a gate to
    // CustomerDesktop.
    Begin beginAsked();
    // Waits for the start until the deadline; one that failed leaves the seat Dirty.
    Started awaitDesktop(Deadline deadline);
    // Waits until no ENDALL nor reset is under way, until the deadline; false when one still is.
    bool awaitSettled(Deadline deadline);

    // True when the files were put back and no session nor end came since: such an end that finds none of the
    // user's programs has nothing to put back.
    bool endAllStarted();
    // The reset that puts back what the programs of a sweep left, by its number, and whether it is to start now.
    struct Sweep {
        quint64 reset = 0;
        bool startNow = false;
    };
    // The programs are ended, now in ticks since boot. With no reset under way one starts now; a reset under way may
    // have passed files they wrote before they ended, so another follows it, and that one is this sweep's. A sweep
    // that found none of the user's programs (an end asked again while the files are put back) left nothing the
    // running reset could have passed: the running one is its own, else every asking again would put off the answer
    // by a whole reset. Nor does one that found none on files put back (`onPutBack`, from endAllStarted): the last
    // reset is its own, else a reset slower than the asker's wait would answer every try with one of its own, and the
    // computer would never come back into use.
    Sweep sweepDone(quint64 now, bool programsFound = true, bool onPutBack = false);
    // True when the next reset is due at once (a sweep came while this one ran): it then counts as running.
    bool resetFinished(bool ok);
    // Until the deadline: true once the given reset, or a later one, has ended and the last that ended put
    // everything back.
    bool awaitReset(quint64 reset, Deadline deadline);
    // Whether a reset is under way.
    bool resetRuns() const;
    void endAllFinished();

    // One guard round at a time, and only under the lock; true when this one starts.
    bool guardRoundStarts();
    void guardRoundEnded();

    // The last gate while none stands ({} when one stands or none was seen), to be looked for on its way back.
    ProcessId gateAway() const;
    // Once a second, with whether the gate away still runs: Restart when the display manager is to be restarted
    // now, GaveUp the moment the restarts are given up.
    Watch watched(bool gateAwayRuns);
    // Whether the restart decided at a look is still to be made once the desktop user's programs have ended: not when
    // the display manager brought a gate back by itself meanwhile (LightDM's greeter logging that user in again).
    bool restartStillDue() const;
    void restartMade();

    static constexpr std::chrono::milliseconds gateWay{5000};

private:
    bool lockedNow() const { return m_phase != Phase::Starting && m_phase != Phase::CustomerDesktop; }
    Begin answerNow() const;
    // Where the seat stands once no ENDALL runs: after a reset, or when the last ENDALL ends.
    void settle();

    const bool m_gated;
    mutable std::mutex m_mutex;
    std::condition_variable m_changed;
    Phase m_phase = Phase::Dirty;
    GateStep m_step = GateStep::None;
    ProcessId m_gate;
    ProcessId m_lastGate;
    int m_endings = 0; // ENDALLs under way
    bool m_resetRunning = false;
    bool m_resetDue = false; // a sweep came while the running reset ran: another follows it
    quint64 m_resetsBegun = 0;
    quint64 m_resetsEnded = 0;
    bool m_resetOk = false; // the last reset that ended since the files were last open to the user put everything back
    bool m_lastResetOk = false; // the last reset that ended put everything back
    quint64 m_sweptAt = 0;
    bool m_guardRound = false;
    bool m_restarting = false;
    bool m_prepared = false; // the starting desktop's cookie is written
    const bool m_newServers;
    bool m_reached = false; // the standing X server was reached by a customer since a gate was last told to end
    GateWatch m_watch;
    bool m_outOfOrder = false; // the watch had given up at its last look
    bool m_strayGate = false; // a gate on another display called since the last one that stood
    bool m_displayGone = false; // the X server did not answer at the last look
};

} // namespace seat
} // namespace cafe
