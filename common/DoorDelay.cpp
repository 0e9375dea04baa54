#include "common/DoorDelay.h"

#include <algorithm>

namespace cafe {

int DoorDelay::waitSeconds() const
{
    if (!m_nextTry.isValid())
        return 0;
    return int(std::max<qint64>(0, m_clock.now().secsTo(m_nextTry)));
}

void DoorDelay::failed()
{
    const int wait = std::min(longestWait, 1 << m_failures);
    m_failures = std::min(m_failures + 1, 5);
    m_nextTry = m_clock.now().addSecs(wait);
}

void DoorDelay::opened()
{
    m_failures = 0;
    m_nextTry = QDateTime();
}

} // namespace cafe
