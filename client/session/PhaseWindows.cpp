#include "client/session/PhaseWindows.h"

#include <exception>

namespace cafe::client {

PhaseWindows::PhaseWindows(ClientScreens& screens, std::function<QString()> outOfOrderText)
    : m_screens(screens), m_outOfOrderText(std::move(outOfOrderText))
{
}

template <class Step>
void PhaseWindows::step(std::optional<bool>& shown, bool want, bool raise, const Step& doIt)
{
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

void PhaseWindows::follow(const WorkstationPhase::Screen& now, bool raise)
{
    if (now.lock)
        step(m_lock, true, raise, [this] { m_screens.showScreenBlocker(); });
    step(m_outOfOrderLine, now.outOfOrderLine, raise,
        [&] { m_screens.setLockMessage(now.outOfOrderLine ? m_outOfOrderText() : QString()); });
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
