#pragma once

#include <chrono>
#include <optional>

namespace cafe {

class Clock;

namespace seat {

// When the display manager's session for the desktop user (the gate) is to be brought back by a restart of the
// display manager: once there has been no gate for `grace` (since the gate last seen, or since the watch began),
// which leaves a display manager that logs in again by itself the time to do so; at most once per `every`, so a
// display manager that never brings one back is not restarted over and over.
class GateWatch {
public:
    GateWatch(const Clock& clock, std::chrono::milliseconds grace, std::chrono::milliseconds every);

    // Asked now and then with what is seen; `busy` while the desktop user's files are put back, which the restart
    // waits for. True when the restart is due now; it then counts as made.
    bool restartDue(bool gatePresent, bool busy);

private:
    const Clock& m_clock;
    std::chrono::milliseconds m_grace;
    std::chrono::milliseconds m_every;
    std::chrono::milliseconds m_lastSeen;
    std::optional<std::chrono::milliseconds> m_lastRestart;
};

} // namespace seat
} // namespace cafe
