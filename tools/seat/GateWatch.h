#pragma once

#include <chrono>
#include <optional>

namespace cafe {

class Clock;

namespace seat {

// When the display manager's session for the desktop user (the gate) is to be brought back by a restart of the
// display manager: once there has been no gate for `settle` (the gate's own way from one customer to the next is
// shorter), and then again each time a restart has brought none back within `comeBack`. After `tries` restarts in a
// row that brought none back it gives up: the computer is out of order until a gate shows again, and the restarts go
// on, each twice `comeBack` after the last. The watch's start counts as a restart: the
// display manager starts after the helper.
class GateWatch {
public:
    GateWatch(const Clock& clock, std::chrono::milliseconds settle, std::chrono::milliseconds comeBack, int tries);

    // Asked now and then with what is seen; `busy` while the desktop user's files are put back, which the restart
    // waits for. True when the restart is due now; it then counts as made.
    bool restartDue(bool gatePresent, bool busy);
    // The gate was told to end: the display manager brings the next one, which is waited for as after a restart,
    // not counted as one.
    void endedOnPurpose();
    // Whether the restarts have brought no gate back: the computer is out of order.
    bool givenUp() const;

private:
    std::chrono::milliseconds waitAfterRestart() const;

    const Clock& m_clock;
    std::chrono::milliseconds m_settle;
    std::chrono::milliseconds m_comeBack;
    int m_tries;
    int m_failed = 0; // restarts since the gate was last seen
    std::chrono::milliseconds m_lastSeen;
    std::optional<std::chrono::milliseconds> m_lastRestart;
};

} // namespace seat
} // namespace cafe
