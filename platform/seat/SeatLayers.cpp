#include "platform/seat/SeatLayers.h"

#include <algorithm>

namespace cafe {

QList<ProcessEntry> SeatProcessControl::processes()
{
    QList<ProcessEntry> list = m_own.processes();
    const QList<ProcessEntry> desktop = m_seat.desktopProcesses();
    for (const ProcessEntry& entry : desktop) {
        const auto same = std::find_if(list.begin(), list.end(), [&](const ProcessEntry& e) { return e.pid == entry.pid; });
        if (same == list.end())
            list.append(entry);
        else
            *same = entry;
    }
    std::sort(list.begin(), list.end(), [](const ProcessEntry& a, const ProcessEntry& b) { return a.pid < b.pid; });
    return list;
}

bool SeatProcessControl::terminate(qint64 pid)
{
    for (const ProcessEntry& entry : m_own.processes())
        if (entry.pid == pid && entry.ownUser)
            return m_own.terminate(pid);
    return m_seat.endProcess(pid);
}

} // namespace cafe
