#include "tools/seat/DisplayLock.h"

#include "tools/seat/DesktopProcesses.h"
#include "tools/seat/TreeRemoval.h"
#include "tools/seat/UserMounts.h"

#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>

#include <dirent.h>
#include <fcntl.h>
#include <sys/random.h>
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

constexpr const char* privatePrefix = ".zorvane-swap-";

// What a helper ended in the middle of a swap left: root's folders of a process that is gone, with whatever was
// swapped into them.
void removeLeftSwaps(int folder)
{
    const int listed = ::openat(folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    DIR* entries = listed < 0 ? nullptr : ::fdopendir(listed);
    if (!entries) {
        if (listed >= 0)
            ::close(listed);
        return;
    }
    QList<QByteArray> left;
    while (const dirent* entry = ::readdir(entries)) {
        const QByteArray name(entry->d_name);
        if (!name.startsWith(privatePrefix))
            continue;
        bool ok = false;
        const qint64 pid = name.mid(qsizetype(std::strlen(privatePrefix))).split('-').value(0).toLongLong(&ok);
        struct stat st {};
        if (ok && pid > 0 && ::kill(pid_t(pid), 0) != 0 && errno == ESRCH
            && ::fstatat(folder, name.constData(), &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISDIR(st.st_mode) && st.st_uid == 0)
            left << name;
    }
    ::closedir(entries);
    for (const QByteArray& name : left)
        removeWhole(folder, name.constData());
}

// A folder of root's alone next to the names, for what root swaps out of them: a name another user could not guess
// before it was made, nor enter after.
int privateFolder(int folder, QByteArray* name)
{
    for (int attempt = 0; attempt < 8; ++attempt) {
        quint64 random = 0;
        // Never a wait on the kernel's pool early at boot: the next look tries again.
        if (::getrandom(&random, sizeof random, GRND_NONBLOCK) != ssize_t(sizeof random))
            return -1;
        *name = privatePrefix + QByteArray::number(::getpid()) + '-' + QByteArray::number(random, 16);
        if (::mkdirat(folder, name->constData(), 0700) != 0) {
            if (errno == EEXIST)
                continue;
            return -1;
        }
        const int fd = ::openat(folder, name->constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (fd < 0)
            ::unlinkat(folder, name->constData(), AT_REMOVEDIR);
        return fd;
    }
    return -1;
}

// Puts the placeholder at the name in one step, whatever stands there: a plant is swapped with it and then removed
// whole where nobody else can reach. The name is never free in between, so another user's loop that plants it again
// finds it root's until the X server itself takes it.
// A socket folder (`sockets`) is root's sticky folder open to all, as the X server makes it.
bool reserve(int folder, const QByteArray& name, bool sockets = false)
{
    QByteArray privateName;
    const int own = privateFolder(folder, &privateName);
    if (own < 0)
        return false;
    bool placed = false;
    const int fd = sockets ? -1 : ::openat(own, "placeholder", O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0444);
    if (sockets || fd >= 0) {
        bool written = false;
        if (sockets) {
            written = ::mkdirat(own, "placeholder", 0700) == 0 && ::fchmodat(own, "placeholder", 01777, 0) == 0;
        } else {
            const QByteArray text = placeholder();
            written = ::write(fd, text.constData(), size_t(text.size())) == text.size();
            ::close(fd);
        }
        // What stood there may go meanwhile, or come: a few tries, each one step.
        for (int attempt = 0; written && !placed && attempt < 8; ++attempt)
            placed = ::renameat2(own, "placeholder", folder, name.constData(), RENAME_NOREPLACE) == 0
                || (errno == EEXIST && ::renameat2(own, "placeholder", folder, name.constData(), RENAME_EXCHANGE) == 0);
    }
    // The plant swapped out, or the placeholder not placed.
    struct stat st {};
    bool cleared = ::fstatat(own, "placeholder", &st, AT_SYMLINK_NOFOLLOW) != 0 || removeWhole(own, "placeholder");
    ::close(own);
    cleared = ::unlinkat(folder, privateName.constData(), AT_REMOVEDIR) == 0 && cleared;
    return placed && cleared;
}

// Whatever stands at the name is replaced by root's placeholder when `stale` says so: a folder with all in it goes
// whole, however deep and whoever made it.
void replaceIf(int folder, const QByteArray& name, const QString& shown, bool (*stale)(int, const QByteArray&, const struct stat&),
    QStringList& removed, QStringList* failed)
{
    struct stat st {};
    if (::fstatat(folder, name.constData(), &st, AT_SYMLINK_NOFOLLOW) != 0 || !stale(folder, name, st))
        return;
    if (reserve(folder, name))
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
    removeLeftSwaps(folder);
    // Another user's lock, made the moment the last server ended, is replaced by one that keeps the name for the
    // display manager's next server; so is a missing one.
    const QByteArray lock = ".X" + QByteArray::number(number) + "-lock";
    const QString shown = tmp + QLatin1Char('/') + QString::fromLatin1(lock);
    struct stat st {};
    const bool there = ::fstatat(folder, lock.constData(), &st, AT_SYMLINK_NOFOLLOW) == 0;
    if (!there || (!heldByXServer(folder, lock, st) && !isPlaceholder(folder, lock, st))) {
        if (!reserve(folder, lock)) {
            if (failed)
                *failed << shown;
        }
        else if (there)
            removed << shown;
    }
    // The X server's lock on its way (made, then linked to the lock's name): its own is root's plain file for a
    // moment; anything else there would have every server on the display fail to start. Root's placeholder there
    // costs the next server a few seconds (it waits, then removes it), so it goes only where another's stood.
    const QByteArray starting = ".tX" + QByteArray::number(number) + "-lock";
    replaceIf(folder, starting, tmp + QLatin1Char('/') + QString::fromLatin1(starting),
        [](int, const QByteArray&, const struct stat& st) { return st.st_uid != 0 || !S_ISREG(st.st_mode); }, removed,
        failed);
    // The sockets' folder made by another user (before any X server, or in place of root's) would keep his entries
    // in it, and the X server would only take it over: root's own takes its place in one step, and a missing one is
    // made, so that no user can make it first.
    struct stat socketsSt {};
    const bool socketsThere = ::fstatat(folder, ".X11-unix", &socketsSt, AT_SYMLINK_NOFOLLOW) == 0;
    if (!socketsThere || !S_ISDIR(socketsSt.st_mode) || socketsSt.st_uid != 0) {
        if (!reserve(folder, ".X11-unix", true)) {
            if (failed)
                *failed << tmp + QStringLiteral("/.X11-unix");
        } else if (socketsThere)
            removed << tmp + QStringLiteral("/.X11-unix");
    }
    // The server removes whatever stands at its socket's name before it listens there, root's placeholder as well.
    const int sockets = rootsFolder(folder, ".X11-unix");
    if (sockets >= 0) {
        removeLeftSwaps(sockets);
        const QByteArray socket = "X" + QByteArray::number(number);
        replaceIf(sockets, socket, tmp + QStringLiteral("/.X11-unix/") + QString::fromLatin1(socket),
            [](int, const QByteArray&, const struct stat& st) { return st.st_uid != 0; }, removed, failed);
        ::close(sockets);
    } else if (failed && !failed->contains(tmp + QStringLiteral("/.X11-unix"))) {
        // Root's, but open to all without the sticky bit: anyone could take the socket's name in it.
        *failed << tmp + QStringLiteral("/.X11-unix");
    }
    ::close(folder);
    return removed;
}

} // namespace cafe::seat
