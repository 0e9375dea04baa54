#include "tools/seat/GateWatch.h"

#include "common/Clock.h"

namespace cafe::seat {

GateWatch::GateWatch(const Clock& clock, std::chrono::milliseconds grace, std::chrono::milliseconds every)
    : m_clock(clock), m_grace(grace), m_every(every), m_lastSeen(clock.steady())
{
}

bool GateWatch::restartDue(bool gatePresent, bool busy)
{
    const std::chrono::milliseconds now = m_clock.steady();
    if (gatePresent) {
        m_lastSeen = now;
        return false;
    }
    if (busy || now - m_lastSeen < m_grace || (m_lastRestart && now - *m_lastRestart < m_every))
        return false;
    m_lastRestart = now;
    return true;
}

} // namespace cafe::seat
