#pragma once

#include <QString>

namespace cafe::client {

// Where the workstation is in its life, the moves between its phases, and what the screen shows and who has the
// keys in each. Everything runs on the session's thread, so no lock is needed.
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
// client hid stays unmapped whoever maps it.
//
// The moves (allowed):
//   Starting -> Clearing, LoggingIn          Clearing -> Locked, OutOfOrder, Starting
//   Locked -> LoggingIn, OutOfOrder, Starting
//   LoggingIn -> Locked, CustomerSession, OutOfOrder
//   CustomerSession -> LoggingOut, Clearing  LoggingOut -> Clearing, OutOfOrder
//   OutOfOrder -> Locked, Starting
class WorkstationPhase {
public:
    enum class Phase { Starting, Clearing, Locked, LoggingIn, CustomerSession, LoggingOut, OutOfOrder };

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

    static Screen screenOf(Phase phase);
    // Whether the workstation may move from one phase to the other; a phase to itself is no move.
    static bool allowed(Phase from, Phase to);
    static QString nameOf(Phase phase);

    Phase phase() const { return m_phase; }
    bool is(Phase phase) const { return m_phase == phase; }
    // Moves on when the table allows it; false, and the phase stays, otherwise.
    bool moveTo(Phase to);

private:
    Phase m_phase = Phase::Starting;
};

} // namespace cafe::client
