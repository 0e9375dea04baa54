#include "tools/seat/GateWatch.h"

#include "common/Clock.h"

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
    // Past the tries, twice the first and no more: a lasting cause restarts nothing more than once a minute, and one
    // that goes (a friend's folder at a lock name) keeps the computer out of order at most that long after.
    return m_comeBack * (m_failed >= m_tries ? 2 : 1);
}

bool GateWatch::givenUp() const
{
    return m_failed > m_tries
        || (m_failed == m_tries && m_lastRestart && m_clock.steady() - *m_lastRestart >= m_comeBack);
}

} // namespace cafe::seat
