#include "tools/seat/GateWatch.h"

#include "common/Clock.h"

#include <algorithm>

namespace cafe::seat {

GateWatch::GateWatch(const Clock& clock, std::chrono::milliseconds settle, std::chrono::milliseconds comeBack, int tries)
    : m_clock(clock), m_settle(settle), m_comeBack(comeBack), m_tries(tries), m_lastSeen(clock.steady()),
      m_lastRestart(clock.steady())
{
}

bool GateWatch::restartDue(bool gatePresent, bool busy)
{
    const std::chrono::milliseconds now = m_clock.steady();
    if (gatePresent) {
        m_lastSeen = now;
        m_lastRestart.reset();
        m_failed = 0;
        return false;
    }
    if (busy || (m_lastRestart && now - *m_lastRestart < waitAfterRestart())
        || (!m_lastRestart && now - m_lastSeen < m_settle))
        return false;
    m_lastRestart = now;
    ++m_failed;
    return true;
}

void GateWatch::endedOnPurpose()
{
    m_lastRestart = m_clock.steady();
}

std::chrono::milliseconds GateWatch::waitAfterRestart() const
{
    // Past the tries, each wait twice the last, up to 32 times the first: a cause that goes (another user's lock
    // file of the display) brings the gate back by itself, a lasting one restarts nothing often.
    return m_comeBack * (1 << std::clamp(m_failed - m_tries + 1, 0, 5));
}

bool GateWatch::givenUp() const
{
    return m_failed > m_tries
        || (m_failed == m_tries && m_lastRestart && m_clock.steady() - *m_lastRestart >= m_comeBack);
}

} // namespace cafe::seat
