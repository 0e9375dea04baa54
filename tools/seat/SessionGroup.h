#pragma once

#include "tools/seat/DesktopProcesses.h"

#include <QString>

#include <mutex>

#include <sys/types.h>

namespace cafe::seat {

// The control group (v2) of a process, as a path below the hierarchy's mount; empty when it has none.
QString groupOf(qint64 pid);

// The customer's desktop session in a control group (cgroup v2) of its own, below the helper's: whatever it starts,
// forked, detached, in namespaces of its own or under subordinate ids, stays in it (only root may move a process
// out), and `cgroup.kill` ends it all at once, a process forked meanwhile included.
class SessionGroup {
public:
    // The groups go into a folder for the desktop user below the helper's own group.
    explicit SessionGroup(uid_t desktopUid);

    // The mount of the cgroup v2 hierarchy and the helper's group there; empty when there is none.
    QString base() const { return m_base; }
    // Moves the process into the customer's group, made when it is missing; false when it could not be.
    bool adopt(qint64 pid);
    // Whether the process is in one of the desktop user's groups.
    bool holds(qint64 pid) const;
    // Kills everything in the desktop user's groups, waits until they are empty and removes them, until `deadline`.
    // True when none is left (also when there is no cgroup v2 to use: the sweep by user id has the last word).
    bool endAll(Deadline deadline);

private:
    QString m_base;
    QString m_mount;
    std::mutex m_mutex;
};

} // namespace cafe::seat
