#include "tools/seat/UserMailbox.h"

#include <cerrno>
#include <cstring>
#include <string>

#include <QtGlobal>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

namespace cafe::seat {

namespace {

// The file behind the name made root's, shut and empty, with no ACL or attribute left: another name for it (a hard
// link in a friend's folder) keeps the inode, but nothing of the mail and no right to it.
bool emptied(int dir, const QByteArray& name, const struct stat& seen)
{
    const int fd = ::openat(dir, name.constData(), O_RDWR | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0)
        return false;
    struct stat st {};
    bool ok = ::fstat(fd, &st) == 0 && st.st_dev == seen.st_dev && st.st_ino == seen.st_ino
        && ::fchown(fd, 0, 0) == 0 && ::fchmod(fd, 0) == 0 && ::ftruncate(fd, 0) == 0;
    if (ok) {
        char names[65536];
        const ssize_t length = ::flistxattr(fd, names, sizeof names);
        ok = length >= 0;
        for (ssize_t at = 0; ok && at < length; at += ssize_t(std::strlen(names + at)) + 1)
            ok = ::fremovexattr(fd, names + at) == 0 || errno == ENODATA || errno == ENOTSUP;
    }
    ::close(fd);
    return ok;
}

} // namespace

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
        // A plain file may have another name elsewhere: it is emptied before its name here goes.
        const bool empty = !S_ISREG(st.st_mode) || emptied(dir, name, st);
        // The spool is root's and the mail group's; the user cannot put another entry in its place meanwhile.
        if (!empty || ::unlinkat(dir, name.constData(), S_ISDIR(st.st_mode) ? AT_REMOVEDIR : 0) != 0) {
            qWarning("ZorvaneSeat: the mailbox %s/%s could not be removed: %s", spool, name.constData(),
                std::strerror(errno));
            gone = false;
        }
    }
    ::close(dir);
    return gone;
}

} // namespace cafe::seat
