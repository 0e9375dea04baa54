/*
 * Limits log lines by the time each cause was last logged.
 */
#include "tools/seat/RefusalLog.h"

#include "common/Clock.h"

namespace cafe::seat {

bool RefusalLog::due(int cause)
{
    const std::chrono::milliseconds now = m_clock.steady();
    const auto last = m_logged.constFind(cause);
    // A suppressed call does not renew the time, so constant knocking cannot silence its cause for
    // good.
    if (last != m_logged.cend() && now - *last < quiet)
        return false;
    m_logged.insert(cause, now);
    return true;
}

} // namespace cafe::seat
