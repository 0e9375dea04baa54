/*
 * Brings the lock, its text, the user window and the login window to what a phase asks for,
 * calling the screens only where the remembered state differs. follow() passes its changes through
 * step(), which records what succeeded. tellEnded() writes the lock's text outside that path, and
 * both build it with lockText().
 */
#include "client/session/PhaseWindows.h"

#include <QStringList>

#include <exception>

namespace cafe::client {

PhaseWindows::PhaseWindows(ClientScreens& screens, std::function<QString()> outOfOrderText)
    : m_screens(screens), m_outOfOrderText(std::move(outOfOrderText))
{
}

template <class Step>
void PhaseWindows::step(std::optional<bool>& shown, bool want, bool raise, const Step& doIt)
{
    // An empty optional equals neither true nor false, so after a failure the next call runs its
    // step whichever way it goes.
    if (shown == want)
        return;
    try {
        doIt();
        shown = want;
    } catch (const std::exception& e) {
        shown.reset();
        if (raise)
            throw;
        qWarning("A window of the lock could not follow the workstation: %s", e.what());
    } catch (...) {
        shown.reset();
        if (raise)
            throw;
        qWarning("A window of the lock could not follow the workstation.");
    }
}

QString PhaseWindows::lockText(bool outOfOrder) const
{
    QStringList lines;
    if (outOfOrder)
        lines << m_outOfOrderText();
    if (!m_endedLine.isEmpty())
        lines << m_endedLine;
    return lines.join(QStringLiteral("\n\n"));
}

void PhaseWindows::tellEnded(const QString& line)
{
    if (line == m_endedLine)
        return;
    // Kept before the write: if that throws, the next change of the out-of-order line still
    // carries it.
    m_endedLine = line;
    try {
        m_screens.setLockMessage(lockText(m_outOfOrderLine.value_or(false)));
    } catch (const std::exception& e) {
        qWarning("The lock's line could not be written: %s", e.what());
    } catch (...) {
        qWarning("The lock's line could not be written.");
    }
}

void PhaseWindows::follow(const WorkstationPhase::Screen& now, bool raise)
{
    // Order matters: from lock to desktop, the user window shows before the lock hides. With
    // `raise`, a throw from showUserWindow() skips the later steps, so the lock stays up.
    if (now.lock)
        step(m_lock, true, raise, [this] { m_screens.showScreenBlocker(); });
    step(m_outOfOrderLine, now.outOfOrderLine, raise,
        [&] { m_screens.setLockMessage(lockText(now.outOfOrderLine)); });
    if (now.userWindow)
        step(m_userWindow, true, raise, [this] { m_screens.showUserWindow(); });
    else
        step(m_userWindow, false, raise, [this] { m_screens.hideUserWindow(); });
    if (!now.lock)
        step(m_lock, false, raise, [this] { m_screens.hideScreenBlocker(); });
    if (now.loginWindow)
        step(m_loginWindow, true, raise, [this] { m_screens.showLoginWindow(); });
    else
        step(m_loginWindow, false, raise, [this] { m_screens.hideLoginWindow(); });
}

} // namespace cafe::client
