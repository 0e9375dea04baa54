/*
 * Passes the session engine's requests on to the process, window, lock-down, session and clock
 * layers, and reaches the runner through the bond. All methods with state work on m_layers, whose
 * layers are references and so must outlive this object. Its function members may be empty, and
 * each is tested before it is called. The two customer-session methods answer through a callback,
 * the others by return value or not at all.
 */
#include "client/program/WorkstationPlatform.h"

#include "platform/bond/Bond.h"
#include "platform/processwindow/ProcessWindowHelpers.h"

#include <QHostAddress>
#include <QHostInfo>
#include <QNetworkInterface>

namespace cafe::client {

QString WorkstationPlatform::computerName()
{
    return QHostInfo::localHostName();
}

QString WorkstationPlatform::localIpAddress()
{
    for (const QNetworkInterface& nic : QNetworkInterface::allInterfaces()) {
        const auto flags = nic.flags();
        if (!(flags & QNetworkInterface::IsUp) || !(flags & QNetworkInterface::IsRunning) ||
            (flags & QNetworkInterface::IsLoopBack))
            continue;
        for (const QNetworkAddressEntry& entry : nic.addressEntries())
            if (entry.ip().protocol() == QAbstractSocket::IPv4Protocol)
                return entry.ip().toString();
    }
    return {};
}

void WorkstationPlatform::startRunner()
{
    m_layers.processes.start(m_layers.runnerPath, {QString::fromLatin1(bond::RunnerFromClient)});
}

void WorkstationPlatform::closeRunner()
{
    bond::sendClose(QString::fromLatin1(bond::RunnerName));
}

void WorkstationPlatform::setTaskBarVisible(bool visible)
{
    m_layers.windows.setPanelsVisible(visible);
}

void WorkstationPlatform::applyPolicyValue(const QString& valueName, int value)
{
    m_layers.lockDown.apply(valueName, value);
}

bool WorkstationPlatform::maySessionEnd(SessionEnd how)
{
    switch (how) {
    case SessionEnd::LogOff:
        return true;
    case SessionEnd::Reboot:
        return m_layers.session.mayReboot();
    case SessionEnd::PowerOff:
        return m_layers.session.mayPowerOff();
    }
    return false;
}

bool WorkstationPlatform::endSession(SessionEnd how)
{
    switch (how) {
    case SessionEnd::LogOff:
        return m_layers.session.logOff();
    case SessionEnd::Reboot:
        return m_layers.session.reboot();
    case SessionEnd::PowerOff:
        return m_layers.session.powerOff();
    }
    return false;
}

bool WorkstationPlatform::setSystemDateTime(const QDateTime& time)
{
    return m_layers.time.setTime(time);
}

void WorkstationPlatform::quit()
{
    if (m_layers.quit)
        m_layers.quit();
}

qint64 WorkstationPlatform::findProcessByName(const QString& name)
{
    return FindProcessByName(m_layers.processes, name);
}

quint64 WorkstationPlatform::findTopWindowOfProcess(qint64 pid)
{
    return FindTopWindowOfProcess(m_layers.windows, pid);
}

// True tells only that there was a window to act on, not that its process has ended.
bool WorkstationPlatform::terminateProcessOfWindow(quint64 window)
{
    if (window == 0)
        return false;
    TerminateProcessOfWindow(m_layers.windows, m_layers.processes, WindowHandle(window));
    return true;
}

bool WorkstationPlatform::terminateProcess(qint64 pid)
{
    return m_layers.processes.terminate(pid);
}

void WorkstationPlatform::endCustomerPrograms(std::function<void(bool)> done)
{
    // Without a helper there is nothing to wait for: done runs before this method returns, so a
    // caller must be ready for its callback at once.
    if (!m_layers.endDesktopPrograms) {
        if (done)
            done(true);
        return;
    }
    // The X server is put back only with no program of the customer left to set it again.
    m_layers.endDesktopPrograms([done, reset = m_layers.resetXServer](bool ended) {
        // The order matters: with ended false, reset is not called and done gets false. With ended
        // true, reset's own result decides, or true where there is no reset.
        const bool putBack = ended && (!reset || reset());
        if (done)
            done(putBack);
    });
}

void WorkstationPlatform::customerSessionBegins(std::function<void(bool)> begun)
{
    if (!m_layers.beginCustomerSession) {
        if (begun)
            begun(true);
        return;
    }
    m_layers.beginCustomerSession(std::move(begun));
}

} // namespace cafe::client
