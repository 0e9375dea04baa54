#pragma once

#include "client/session/ClientSeams.h"
#include "common/Clock.h"

#include <QTime>

#include <chrono>
#include <functional>

namespace cafe::client {

// The workstation's lock-down keys and task bar, its shut-down through the session control, and the end of the
// browser's processes: what the client asks of the platform around the customers' sessions.
class LockDown {
public:
    using After = std::function<void(std::chrono::milliseconds, std::function<void()>)>;
    static constexpr std::chrono::milliseconds browserPassPause{100};

    // `after` runs a step after a wait, on the session's clock.
    LockDown(SessionPlatform& platform, Clock& clock, After after);

    void lockWorkstation();
    void unlockWorkstation();
    // shutDown false ends the program; true ends the Windows session in `mode` (0 log off, 1 power off, 2 restart).
    void terminateClient(bool shutDown, int mode);
    void shutdownWindows(int mode);
    // Ends every process of the configured browser, a pass at a time; `done` runs after the last pass.
    void endAllBrowserInstances(std::function<void()> done);

private:
    void browserPass(QTime start, std::function<void()> done);

    SessionPlatform& m_platform;
    Clock& m_clock;
    After m_after;
};

} // namespace cafe::client
