#include "tools/seat/UserMailbox.h"

#include <cerrno>
#include <cstring>

#include <QtGlobal>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace cafe::seat {

bool removeMailboxOf(const QByteArray& name, uid_t uid, const char* spool)
{
    if (name.isEmpty() || name.contains('/') || name == "." || name == "..")
        return false;
    const int dir = ::open(spool, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (dir < 0)
        return errno == ENOENT; // no spool, no mailbox
    struct stat st {};
    bool gone = true;
    if (::fstatat(dir, name.constData(), &st, AT_SYMLINK_NOFOLLOW) == 0 && st.st_uid == uid) {
        // The spool is root's and the mail group's; the user cannot put another entry in its place meanwhile.
        if (::unlinkat(dir, name.constData(), S_ISDIR(st.st_mode) ? AT_REMOVEDIR : 0) != 0) {
            qWarning("ZorvaneSeat: the mailbox %s/%s could not be removed: %s", spool, name.constData(),
                std::strerror(errno));
            gone = false;
        }
    }
    ::close(dir);
    return gone;
}

} // namespace cafe::seat
