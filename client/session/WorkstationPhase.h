#pragma once

#include <QString>

#include <functional>
#include <utility>

namespace cafe::client {

// Where the workstation is in its life, the moves between its phases, what the screen shows and who has the keys in
// each, and the decisions every event leads to. The session does what they say; everything runs on the session's
// thread, so no lock is needed.
//
// The phases (all but CustomerSession are under the lock):
//   Starting         the start's reads are on their way
//   Clearing         the customer's programs are ended and what this computer left open is closed; the login window
//                    waits for both
//   Locked           the login window waits for a customer
//   LoggingIn        a login is checked and the customer's desktop started
//   CustomerSession  a customer works at the desktop
//   LoggingOut       the log-out is on its way, its retries too; the login window waits for it
//   OutOfOrder       a desktop that was not put back or did not start, or a log-out that did not land: the lock says
//                    so and the counter sees it, until the desktop is put back and the log-out has landed
//
// The named states that belong to the phases:
//   session          the number of the customer's session that runs or ran last: an answer for an earlier one is late
//   ends             ends of the customer's programs asked for and not answered yet (Clearing, LoggingOut, OutOfOrder)
//   log-out          none, on its way, or on its way after a try that did not land (LoggingOut, OutOfOrder)
//   quitting         ended from outside: the program ends once no session runs
//
// What each shows (screenOf), and who has the keys:
//   phase            lock screen  login window  user window  out-of-order line  keys
//   Starting         shown        -             -            -                  lock screen
//   Clearing         shown        -             -            -                  lock screen
//   Locked           shown        shown         -            -                  login window
//   LoggingIn        shown        shown         -            -                  login window
//   CustomerSession  -            -             shown        -                  customer's desktop
//   LoggingOut       shown        -             -            -                  lock screen
//   OutOfOrder       shown        -             -            shown              lock screen
// The lock screen and the login window are watched and put back when another program unmaps them; a window the
// client hid stays unmapped whoever maps it. Going into OutOfOrder tells the counter so and starts the retries from
// their first wait; going from it (or from Clearing) into Locked tells the counter the computer is in use again.
//
// The moves (allowed):
//   Starting -> Clearing, LoggingIn          Clearing -> Locked, OutOfOrder, Starting
//   Locked -> LoggingIn, OutOfOrder, Starting
//   LoggingIn -> Locked, CustomerSession, OutOfOrder
//   CustomerSession -> LoggingOut, Clearing  LoggingOut -> Clearing, OutOfOrder
//   OutOfOrder -> Locked, Starting
// Any other move is a fault: it is logged, counted, and the workstation goes out of order (the lock, and the counter
// told), where only the moves above lead out again.
class WorkstationPhase {
public:
    enum class Phase { Starting, Clearing, Locked, LoggingIn, CustomerSession, LoggingOut, OutOfOrder };
    enum class LogOut { None, OnItsWay, Missed };

    // Who has the keyboard: the customer's desktop, or the lock with its login window, or the lock screen alone.
    enum class Keys { Customer, LoginWindow, LockScreen };

    struct Screen {
        bool lock = true;            // the lock screen covers the screens
        bool loginWindow = false;
        bool userWindow = false;
        bool outOfOrderLine = false; // the lock says the computer is out of order
        Keys keys = Keys::LockScreen;
        bool operator==(const Screen&) const = default;
    };

    // What a move asks of the kept writes besides the screen.
    struct Move {
        Phase from = Phase::Starting;
        Phase to = Phase::Starting;
        bool tellOutOfOrder = false;  // the counter is told the computer is out of order
        bool tellInUse = false;       // the counter is told it is in use again
        bool retryFromFirst = false;  // the kept writes' loop from its first wait
        bool retryLater = false;      // the loop's next wait
        bool fault = false;           // the table forbids it
    };

    static Screen screenOf(Phase phase);
    // Whether the workstation may move from one phase to the other; a phase to itself is no move.
    static bool allowed(Phase from, Phase to);
    static QString nameOf(Phase phase);

    Phase phase() const { return m_phase; }
    bool is(Phase phase) const { return m_phase == phase; }
    Screen screen() const { return screenOf(m_phase); }
    quint64 session() const { return m_session; }
    int ends() const { return m_ends; }
    LogOut logOut() const { return m_logOut; }
    bool quitting() const { return m_quitting; }
    // Forbidden moves met so far: each a fault of the program.
    int faults() const { return m_faults; }
    // Called with each fault besides its log (a test makes it fail there).
    void onFault(std::function<void(Phase from, Phase to)> fault) { m_onFault = std::move(fault); }

    // Moves on when the table allows it; a forbidden move is a fault (see above).
    Move moveTo(Phase to);

    // ---- Events, each with the move it makes ----
    // The start: anew from a phase without a customer.
    Move started();
    // The start's reads answered: true when the customer's programs are ended next. From Starting they are, in
    // Clearing; a login pressed before the start showed its window leaves the phase, and the programs end beside it;
    // a customer's session and its log-out are never cleared by a start that answers late.
    bool startRead(Move* move);
    // An end of the customer's programs is asked for; it carries the session's number.
    quint64 endsAsked();
    enum class Ended { Late, Close };
    // The end answered, with whether the desktop was put back and whether a customer's log-out is kept unlanded. A late
    // one (a session began meanwhile, or it was asked for an earlier one) leaves everything; otherwise what was left
    // open is closed next, out of order first when the desktop is not put back or a log-out has not landed.
    Ended programsEnded(quint64 session, bool putBack, bool logOutKept, Move* move);
    enum class Closed { Late, OutOfOrder, Wait, InUse };
    // What this computer left open is closed (or not); the login window comes when nothing else is on its way.
    Closed leftClosed(quint64 session, bool putBack, bool logOutKept, Move* move);
    // Whether what this computer left open may be closed now: no session runs and no log-out is on its way.
    bool mayClose() const { return m_phase != Phase::CustomerSession && m_logOut == LogOut::None; }
    // The kept writes' loop is due: out of order it ends the customer's programs again, else it flushes.
    bool retryEndsPrograms() const { return m_phase == Phase::OutOfOrder; }

    // A login pressed: false (nothing moves) unless the login window waits or the start has not shown it yet.
    bool loginPressed(Move* move);
    // The login ends without a session: refused, or not checked.
    Move loginEnded();
    // The desktop started: a new session, by its number.
    quint64 sessionBegins(Move* move);
    // The desktop did not start: out of order until the next end puts it back.
    Move desktopNotStarted();
    // A step of the login failed: true when the session had begun (its desktop is cleared).
    bool loginFailed(Move* move);

    // The customer's or the counter's log-out of the running session is on its way.
    Move logOutBegins();
    // A try of the session's log-out did not land: out of order while it is the log-out on its way.
    Move logOutMissed(quint64 session);
    // Its try has not answered within the retry's wait: as one that did not land, unless one was already missed.
    Move logOutStalled(quint64 session);
    // The log-out ended, landed or given up to the kept writes.
    Move logOutFinished(quint64 session, bool landed, bool logOutKept);

    // Ended from outside: true the first time only.
    bool quitAsked() { return !std::exchange(m_quitting, true); }

private:
    // Out of order: the move into it, or the stay in it with the counter told again.
    Move outOfOrder();
    Move stay() const { return Move{m_phase, m_phase}; }
    bool logOutOnItsWay(quint64 session) const { return m_logOut != LogOut::None && session == m_logOutSession; }
    bool outOfOrderDue(bool putBack, bool logOutKept) const;

    Phase m_phase = Phase::Starting;
    quint64 m_session = 0;
    int m_ends = 0;
    LogOut m_logOut = LogOut::None;
    quint64 m_logOutSession = 0;
    bool m_quitting = false;
    int m_faults = 0;
    std::function<void(Phase, Phase)> m_onFault;
};

} // namespace cafe::client
