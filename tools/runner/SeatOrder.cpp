#include "tools/runner/SeatOrder.h"

#include <utility>

namespace cafe {

void SeatOrder::seen(bool seatInOrder)
{
    const bool client = m_io.clientHolds();
    // The client put the computer back in use meanwhile, its own reason gone: this one still holds.
    const bool clientLetGo = std::exchange(m_clientHeld, client) && !client;
    if (!seatInOrder) {
        // Told before, also by this runner before a restart: the staff may have put the computer back in use since,
        // and their switch stands.
        if ((m_told || m_io.holds()) && !clientLetGo)
            return;
        const std::optional<bool> changed = m_io.setInOrder(false);
        if (!changed)
            return; // told at the next look
        m_told = true;
        // Out of use already by the client's change, it is held by both; by the staff's, by neither.
        if (*changed || client)
            m_io.hold(true);
        return;
    }
    m_told = false;
    if (m_io.holds() && (client || m_io.setInOrder(true).has_value()))
        m_io.hold(false);
}

} // namespace cafe
