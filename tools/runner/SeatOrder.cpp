#include "tools/runner/SeatOrder.h"

namespace cafe {

void SeatOrder::seen(bool seatInOrder)
{
    if (!seatInOrder) {
        if (m_told)
            return;
        // Noted before it is sent: a word whose answer was lost is still taken back.
        if (!m_io.holds())
            m_io.hold(true);
        m_told = m_io.setInOrder(false);
        return;
    }
    m_told = false;
    if (m_io.holds() && m_io.setInOrder(true))
        m_io.hold(false);
}

} // namespace cafe
