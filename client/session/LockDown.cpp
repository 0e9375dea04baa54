#include "client/session/LockDown.h"

#include "client/session/SessionSettings.h"
#include "common/RegistryWriter.h"

#include <cstdlib>
#include <optional>

namespace cafe::client {
namespace {

struct Policy {
    const char* setting;
    const char* value;
    const char* keyPath;
};

// Written in this order when locking and when unlocking.
const Policy policies[] = {
    {"NoLogoff", "NoLogoff", "Software\\Microsoft\\Windows\\CurrentVersion\\Policies\\Explorer"},
    {"NoChangePassword", "DisableChangePassword", "Software\\Microsoft\\Windows\\CurrentVersion\\Policies\\System"},
    {"NoTaskManager", "DisableTaskMgr", "Software\\Microsoft\\Windows\\CurrentVersion\\Policies\\System"},
    {"NoShutDown", "NoClose", "Software\\Microsoft\\Windows\\CurrentVersion\\Policies\\Explorer"},
    {"NoLockComputer", "DisableLockWorkstation", "Software\\Microsoft\\Windows\\CurrentVersion\\Policies\\System"},
};

// The shut-down flags: 0 log off, 2 restart, 8 power off; nothing else ends a session.
std::optional<SessionEnd> sessionEndOf(int flags)
{
    switch (flags) {
    case 0:
        return SessionEnd::LogOff;
    case 2:
        return SessionEnd::Reboot;
    case 8:
        return SessionEnd::PowerOff;
    default:
        return std::nullopt;
    }
}

// A single step that fails is passed over; the sequence goes on.
template <class F>
void skipFailed(F&& step)
{
    try {
        step();
    } catch (...) {
    }
}

} // namespace

LockDown::LockDown(SessionPlatform& platform, Clock& clock, After after)
    : m_platform(platform), m_clock(clock), m_after(std::move(after))
{
}

void LockDown::lockWorkstation()
{
    for (const Policy& p : policies) {
        skipFailed([&] {
            if (sessionsettings::security(QString::fromLatin1(p.setting)) != 1)
                return;
            writeRegistryValue(QStringLiteral("HKCU"), QString::fromLatin1(p.keyPath), QString::fromLatin1(p.value),
                QStringLiteral("D"), 1);
            m_platform.applyPolicyValue(QString::fromLatin1(p.value), 1);
        });
    }
    skipFailed([&] { m_platform.setTaskBarVisible(false); });
}

void LockDown::unlockWorkstation()
{
    for (const Policy& p : policies) {
        skipFailed([&] {
            writeRegistryValue(QStringLiteral("HKCU"), QString::fromLatin1(p.keyPath), QString::fromLatin1(p.value),
                QStringLiteral("D"), 0);
            m_platform.applyPolicyValue(QString::fromLatin1(p.value), 0);
        });
    }
    skipFailed([&] { m_platform.setTaskBarVisible(true); });
}

void LockDown::terminateClient(bool shutDown, int mode)
{
    if (shutDown) {
        // A shut-down the session control will refuse leaves everything as it is.
        const auto how = sessionEndOf(mode == 1 ? 8 : mode);
        if (!how || !m_platform.maySessionEnd(*how))
            return;
    }
    unlockWorkstation();
    skipFailed([&] { m_platform.closeRunner(); });
    if (shutDown)
        shutdownWindows(mode);
    else
        m_platform.quit();
}

void LockDown::shutdownWindows(int mode)
{
    const auto how = sessionEndOf(mode == 1 ? 8 : mode);
    if (!how || !m_platform.maySessionEnd(*how))
        return;
    unlockWorkstation();
    bool ended = false;
    try {
        ended = m_platform.endSession(*how);
    } catch (...) {
        ended = false;
    }
    if (!ended) {
        // Refused after all: the client goes on running, locked and watched again.
        lockWorkstation();
        skipFailed([&] { m_platform.startRunner(); });
    }
}

void LockDown::endAllBrowserInstances(std::function<void()> done)
{
    browserPass(m_clock.now().time(), std::move(done));
}

void LockDown::browserPass(QTime start, std::function<void()> done)
{
    qint64 pid = 0;
    try {
        SessionPlatform& p = m_platform;
        const QString name = sessionsettings::browserWindowName();
        pid = p.findProcessByName(name);
        if (pid != 0) {
            const quint64 window = p.findTopWindowOfProcess(pid);
            // A browser without a window of its own is ended by its process ID.
            if (window != 0)
                p.terminateProcessOfWindow(window);
            else
                p.terminateProcess(pid);
        }
        pid = p.findProcessByName(name);
    } catch (...) {
        pid = 0;
    }
    const int elapsed = std::abs(start.secsTo(m_clock.now().time()));
    if (pid == 0 || elapsed >= 60) {
        if (done)
            done();
        return;
    }
    // One pass at a time, so the client never freezes for more than a moment.
    m_after(browserPassPause, [this, start, done] { browserPass(start, done); });
}

} // namespace cafe::client
