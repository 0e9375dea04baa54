#include "tools/seat/DisplayLock.h"

#include "tools/seat/DesktopProcesses.h"
#include "tools/seat/TreeRemoval.h"
#include "tools/seat/UserMounts.h"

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

} // namespace

bool isXServer(qint64 pid)
{
    static const QStringList servers{QStringLiteral("Xorg"), QStringLiteral("X"), QStringLiteral("Xvfb"),
        QStringLiteral("Xwayland"), QStringLiteral("Xephyr"), QStringLiteral("Xnest"), QStringLiteral("Xvnc"),
        QStringLiteral("Xtigervnc")};
    return pid > 1 && runsAsRoot(pid) && servers.contains(QFileInfo(programOf(pid)).fileName());
}

namespace {

// What a lock file of root's holds; nothing for another's file, a link or anything but a plain file.
QByteArray rootLockText(int folder, const QByteArray& name, const struct stat& st)
{
    if (!S_ISREG(st.st_mode) || st.st_uid != 0)
        return {};
    const int fd = ::openat(folder, name.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return {};
    char text[32] {};
    const ssize_t n = ::read(fd, text, sizeof text - 1);
    ::close(fd);
    return n > 0 ? QByteArray(text, int(n)) : QByteArray();
}

// Root's lock naming a live X server of root's: the server's own.
bool heldByXServer(int folder, const QByteArray& name, const struct stat& st)
{
    bool ok = false;
    const qint64 pid = rootLockText(folder, name, st).trimmed().toLongLong(&ok);
    return ok && isXServer(pid);
}

// A lock file naming no process (above the largest id the kernel gives): the display manager and the X server take
// it for a stale one and the server replaces it, while in a sticky folder nobody but root may remove or replace it.
QByteArray placeholder()
{
    QFile max(QStringLiteral("/proc/sys/kernel/pid_max"));
    qint64 top = max.open(QIODevice::ReadOnly) ? max.readAll().trimmed().toLongLong() : 0;
    if (top <= 0)
        top = 4194304;
    // The X server reads eleven bytes, a pid in ten columns and a line's end; fewer it takes for a broken file.
    return QByteArray::number(top + 1).rightJustified(10, ' ') + '\n';
}

bool isPlaceholder(int folder, const QByteArray& name, const struct stat& st)
{
    return rootLockText(folder, name, st) == placeholder();
}

// Puts the placeholder at the name in one step (a new file renamed over it): no moment without one, in which another
// user could make his own.
bool reserve(int folder, const QByteArray& name)
{
    const QByteArray temporary = name + ".zorvane-" + QByteArray::number(::getpid());
    ::unlinkat(folder, temporary.constData(), 0);
    const int fd = ::openat(folder, temporary.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0444);
    if (fd < 0)
        return false;
    const QByteArray text = placeholder();
    const bool written = ::write(fd, text.constData(), size_t(text.size())) == text.size();
    ::close(fd);
    if (written && ::renameat(folder, temporary.constData(), folder, name.constData()) == 0)
        return true;
    ::unlinkat(folder, temporary.constData(), 0);
    return false;
}

// Whatever stands at the name goes whole when `stale` says so: a folder with all in it, however deep and whoever made
// it.
void removeIf(int folder, const QByteArray& name, const QString& shown, bool (*stale)(int, const QByteArray&, const struct stat&),
    QStringList& removed, QStringList* failed)
{
    struct stat st {};
    if (::fstatat(folder, name.constData(), &st, AT_SYMLINK_NOFOLLOW) != 0 || !stale(folder, name, st))
        return;
    if (removeWhole(folder, name.constData()))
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
    // Nothing mounted at the names is entered: it is detached first.
    const QString top = QFileInfo(tmp).absoluteFilePath() + QLatin1Char('/');
    const QByteArray numberText = QByteArray::number(number);
    const QList<QByteArray> mounted = takeDownMountsAt({QFile::encodeName(top) + ".X" + numberText + "-lock",
        QFile::encodeName(top) + ".tX" + numberText + "-lock", QFile::encodeName(top) + ".X11-unix/X" + numberText});
    if (!mounted.isEmpty()) {
        if (failed)
            for (const QByteArray& point : mounted)
                *failed << QFile::decodeName(point);
        return removed;
    }
    const int folder = rootsFolder(AT_FDCWD, QFile::encodeName(tmp));
    if (folder < 0) {
        if (failed)
            *failed << tmp;
        return removed;
    }
    // Another user's lock, made the moment the last server ended, is replaced by one that keeps the name for the
    // display manager's next server; so is a missing one.
    const QByteArray lock = ".X" + QByteArray::number(number) + "-lock";
    const QString shown = tmp + QLatin1Char('/') + QString::fromLatin1(lock);
    struct stat st {};
    const bool there = ::fstatat(folder, lock.constData(), &st, AT_SYMLINK_NOFOLLOW) == 0;
    if (!there || (!heldByXServer(folder, lock, st) && !isPlaceholder(folder, lock, st))) {
        // A folder cannot be renamed over: it goes first, with whatever was put in it.
        if ((there && S_ISDIR(st.st_mode) && !removeWhole(folder, lock.constData()))
            || !reserve(folder, lock)) {
            if (failed)
                *failed << shown;
        }
        else if (there)
            removed << shown;
    }
    // The X server's lock on its way (made, then linked to the lock's name): its own is root's plain file for a
    // moment; anything else there would have every server on the display fail to start.
    const QByteArray starting = ".tX" + QByteArray::number(number) + "-lock";
    removeIf(folder, starting, tmp + QLatin1Char('/') + QString::fromLatin1(starting),
        [](int, const QByteArray&, const struct stat& st) { return st.st_uid != 0 || !S_ISREG(st.st_mode); }, removed,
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
