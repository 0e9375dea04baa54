#pragma once

#include <QString>
#include <QStringList>
#include <QtGlobal>

namespace cafe::seat {

// Makes the display free for the display manager's X server again: its lock file (TMP/.X<n>-lock) and socket
// (TMP/.X11-unix/X<n>) go when no X server of root's holds them, and so does anything but root's own file at the name
// of the lock the X server makes on its way (TMP/.tX<n>-lock). A lock that is not a plain file of root's (the
// customer's, a friend's, a link) or names a process that is no X server run by root is a stale one; a socket not
// root's too. A stale or missing lock is replaced by root's placeholder naming no process, which the display manager
// and the X server take for stale and which nobody else may remove from the sticky folder: another user cannot take
// the display before the next server starts. Another's entry at the socket's or the starting lock's name is replaced
// by the same placeholder, which the server removes itself before it takes the name. The placeholder comes in one
// step, swapped with what stood there (no moment in which the name is free for another user's loop to plant it
// again); what was swapped out goes whole (a folder with all in it, walked by descriptors, see seat::removeWhole),
// after whatever is mounted there is detached; nothing is followed through a link, and folders not root's are left
// alone. The sockets' folder (TMP/.X11-unix) is root's: another's, or anything else at its name, gives way to root's
// sticky folder open to all the same way, and a missing one is made. The names of others' entries replaced; those
// that could not be, in `failed`.
// Whether the process is an X server run by root.
bool isXServer(qint64 pid);

QStringList freeDisplay(int number, const QString& tmp = QStringLiteral("/tmp"), QStringList* failed = nullptr);

} // namespace cafe::seat
