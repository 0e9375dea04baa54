#pragma once

#include "testsupport/WaitFor.h"
#include "testsupport/XTestDesk.h"
#include "testsupport/XvfbServer.h"

#include <QProcess>

namespace cafe::test {

// A private X server that a real window manager (openbox) manages, for a test program's windows. display() is
// empty when either did not start, and the tests then skip.
class ManagedDesk {
public:
    explicit ManagedDesk(const char* screen = "800x600x24") : m_xvfb(screen)
    {
        if (m_xvfb.display().isEmpty())
            return;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("DISPLAY"), QString::fromLatin1(m_xvfb.display()));
        m_openbox.setProcessEnvironment(env);
        QStringList arguments{QStringLiteral("--sm-disable")};
        // OBLOG names a file for openbox's focus log, to look into a failed window test.
        const QString log = qEnvironmentVariable("OBLOG");
        if (log.isEmpty()) {
            m_openbox.setStandardOutputFile(QProcess::nullDevice());
            m_openbox.setStandardErrorFile(QProcess::nullDevice());
        } else {
            arguments << QStringLiteral("--debug-focus");
            m_openbox.setProcessChannelMode(QProcess::MergedChannels);
            m_openbox.setStandardOutputFile(log);
        }
        m_openbox.start(QStringLiteral("openbox"), arguments);
        if (!m_openbox.waitForStarted(ProgramWaitMs))
            return;
        Desk desk(m_xvfb.display());
        if (!waitFor([&] { return !desk.windowList("_NET_SUPPORTING_WM_CHECK").isEmpty(); }, ProgramWaitMs))
            return;
        // Openbox names itself before its start is through, and a window shown in between waits, unmanaged, until
        // some later request reaches openbox. A probe, asked again to be shown until openbox lists it, proves
        // that openbox takes in the test's windows.
        const xcb_window_t probe = desk.window({.title = "probe"});
        const bool managed = waitFor([&] {
            if (desk.windowList("_NET_CLIENT_LIST").contains(probe))
                return true;
            xcb_map_window(desk.c, probe);
            desk.xcb_aux_sync();
            return false;
        }, ProgramWaitMs);
        desk.destroy(probe);
        if (managed)
            m_display = m_xvfb.display();
    }
    ~ManagedDesk()
    {
        if (m_openbox.state() != QProcess::NotRunning) {
            m_openbox.terminate();
            if (!m_openbox.waitForFinished(5000))
                m_openbox.kill();
        }
    }
    ManagedDesk(const ManagedDesk&) = delete;
    ManagedDesk& operator=(const ManagedDesk&) = delete;

    // ":N", or empty.
    const QByteArray& display() const { return m_display; }

private:
    XvfbServer m_xvfb;
    QProcess m_openbox;
    QByteArray m_display;
};

} // namespace cafe::test
