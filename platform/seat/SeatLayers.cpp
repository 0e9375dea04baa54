#include "platform/seat/SeatLayers.h"

#include "platform/bond/Bond.h"

#include <algorithm>

namespace cafe {

QList<ProcessEntry> SeatProcessControl::processes()
{
    // The client's own user's processes stand as they are: an entry of the desktop user's list with one of their
    // ids can only be a forgery, and is left out.
    QList<ProcessEntry> list = m_own.processes();
    const QList<ProcessEntry> desktop = m_seat.desktopProcesses();
    const qsizetype own = list.size();
    for (const ProcessEntry& entry : desktop) {
        const auto end = list.begin() + own;
        if (std::none_of(list.begin(), end, [&](const ProcessEntry& e) { return e.pid == entry.pid; }))
            list.append(entry);
    }
    std::sort(list.begin(), list.end(), [](const ProcessEntry& a, const ProcessEntry& b) { return a.pid < b.pid; });
    return list;
}

bool SeatProcessControl::terminate(qint64 pid)
{
    // The client and its runner are known by their ids, never by a name in a list.
    if (pid <= 0 || pid == ownPid() || pid == m_runnerPid())
        return false;
    for (const ProcessEntry& entry : m_own.processes())
        if (entry.pid == pid)
            return entry.ownUser && m_own.terminate(pid);
    return m_seat.endProcess(pid);
}

qint64 SeatProcessControl::runnerPid()
{
    return bond::listenerPid(QString::fromLatin1(bond::RunnerName));
}

} // namespace cafe
