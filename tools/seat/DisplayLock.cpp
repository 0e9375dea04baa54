#include "tools/seat/DisplayLock.h"

#include "tools/seat/DesktopProcesses.h"

#include <QFile>
#include <QFileInfo>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace cafe::seat {

namespace {

// A folder of root's that nobody else may rename entries of (sticky, or written by root alone).
int rootsFolder(int at, const QByteArray& name)
{
    const int fd = ::openat(at, name.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    struct stat st {};
    if (fd >= 0 && ::fstat(fd, &st) == 0 && st.st_uid == 0
        && ((st.st_mode & S_ISVTX) != 0 || (st.st_mode & (S_IWGRP | S_IWOTH)) == 0))
        return fd;
    if (fd >= 0)
        ::close(fd);
    return -1;
}

bool isXServer(qint64 pid)
{
    static const QStringList servers{QStringLiteral("Xorg"), QStringLiteral("X"), QStringLiteral("Xvfb"),
        QStringLiteral("Xwayland"), QStringLiteral("Xephyr"), QStringLiteral("Xnest"), QStringLiteral("Xvnc"),
        QStringLiteral("Xtigervnc")};
    return pid > 1 && runsAsRoot(pid) && servers.contains(QFileInfo(programOf(pid)).fileName());
}

// Root's lock naming a live X server of root's: the server's own.
bool heldByXServer(int folder, const QByteArray& name, const struct stat& st)
{
    if (!S_ISREG(st.st_mode) || st.st_uid != 0)
        return false;
    const int fd = ::openat(folder, name.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return false;
    char text[32] {};
    const ssize_t n = ::read(fd, text, sizeof text - 1);
    ::close(fd);
    bool ok = false;
    const qint64 pid = n > 0 ? QByteArray(text, int(n)).trimmed().toLongLong(&ok) : 0;
    return ok && isXServer(pid);
}

void removeIf(int folder, const QByteArray& name, const QString& shown, bool (*stale)(int, const QByteArray&, const struct stat&),
    QStringList& removed, QStringList* failed)
{
    struct stat st {};
    if (::fstatat(folder, name.constData(), &st, AT_SYMLINK_NOFOLLOW) != 0 || !stale(folder, name, st))
        return;
    if (::unlinkat(folder, name.constData(), S_ISDIR(st.st_mode) ? AT_REMOVEDIR : 0) == 0)
        removed << shown;
    else if (failed)
        *failed << shown;
}

} // namespace

QStringList freeDisplay(int number, const QString& tmp, QStringList* failed)
{
    QStringList removed;
    if (number < 0)
        return removed;
    const int folder = rootsFolder(AT_FDCWD, QFile::encodeName(tmp));
    if (folder < 0) {
        if (failed)
            *failed << tmp;
        return removed;
    }
    const QByteArray lock = ".X" + QByteArray::number(number) + "-lock";
    removeIf(folder, lock, tmp + QLatin1Char('/') + QString::fromLatin1(lock),
        [](int at, const QByteArray& name, const struct stat& st) { return !heldByXServer(at, name, st); }, removed,
        failed);
    const int sockets = rootsFolder(folder, ".X11-unix");
    if (sockets >= 0) {
        const QByteArray socket = "X" + QByteArray::number(number);
        removeIf(sockets, socket, tmp + QStringLiteral("/.X11-unix/") + QString::fromLatin1(socket),
            [](int, const QByteArray&, const struct stat& st) { return st.st_uid != 0; }, removed, failed);
        ::close(sockets);
    }
    ::close(folder);
    return removed;
}

} // namespace cafe::seat
