#pragma once

#include "client/session/ClientSeams.h"
#include "client/session/WorkstationPhase.h"

#include <QString>

#include <functional>
#include <optional>

namespace cafe::client {

// The windows brought to what the workstation's phase shows. What they show is kept as far as the client knows: a
// window whose step failed is not known, and the next move does that step again whichever way it goes.
class PhaseWindows {
public:
    PhaseWindows(ClientScreens& screens, std::function<QString()> outOfOrderText);

    // What comes first, then what goes: nothing of the desktop shows in between. With `raise` (the move onto the
    // customer's desktop) a window that fails to come or go is raised, and the login that asked for it fails; else
    // it is logged.
    void follow(const WorkstationPhase::Screen& now, bool raise);
    // Why the last session ended on a failure, below the out-of-order line; empty takes it away.
    void tellEnded(const QString& line);
    bool showsEnded() const { return !m_endedLine.isEmpty(); }

private:
    template <class Step>
    void step(std::optional<bool>& shown, bool want, bool raise, const Step& doIt);

    ClientScreens& m_screens;
    std::function<QString()> m_outOfOrderText;
    // Nothing is shown before the start brings the lock.
    std::optional<bool> m_lock = false;
    std::optional<bool> m_loginWindow = false;
    std::optional<bool> m_userWindow = false;
    std::optional<bool> m_outOfOrderLine = false;
    QString m_endedLine;
    QString lockText(bool outOfOrder) const;
};

} // namespace cafe::client
