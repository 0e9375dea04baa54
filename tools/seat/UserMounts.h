#pragma once

#include <QByteArray>
#include <QList>

#include <sys/types.h>

namespace cafe::seat {

// One line of /proc/PID/mountinfo: the mount's id, where it is mounted (its escapes undone), its file system type
// and the options of its file system.
struct Mount {
    qint64 id = 0;
    QByteArray point;
    QByteArray type;
    QByteArray options;

    // A FUSE mount the user made: fusermount, set-user-id root, names the user who called it in the options.
    bool fuseOf(uid_t uid) const;
};

// The mounts of a mountinfo text; lines that do not parse are left out.
QList<Mount> parseMountInfo(const QByteArray& text);

// Detaches every FUSE mount the user made that this process sees (lazily: one whose program has ended answers no
// more), while none of the user's processes runs. Each is detached through a descriptor of its very mount point,
// checked by the mount's id, so no link or folder the user swapped in leads the detach elsewhere. The mount
// points of those that stay.
QList<QByteArray> takeDownFuseMountsOf(uid_t uid);

// Detaches, the same way, every mount this process sees at one of the paths or below it, whoever made it: a
// mount another user put at a name root is to free (his FUSE program, stopped, answers nothing) would hold root's
// walk there for as long as he likes. The mount points of those that stay.
QList<QByteArray> takeDownMountsAt(const QList<QByteArray>& paths);

} // namespace cafe::seat
