#include "tools/seat/DisplayAccess.h"
#include "tools/seat/DisplayLock.h"
#include "tools/seat/UserMounts.h"

#include "testsupport/WaitFor.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QScopeGuard>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstring>
#include <functional>
#include <future>
#include <thread>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

using namespace cafe;

namespace {

bool present(const QString& path)
{
    struct stat st {};
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0;
}

bool writeOwned(const QString& path, const QByteArray& text, uid_t owner)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(text) == text.size() && file.flush()
        && ::chown(QFile::encodeName(path).constData(), owner, owner) == 0;
}

bool socketOwned(const QString& path, uid_t owner)
{
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address {};
    address.sun_family = AF_UNIX;
    const QByteArray name = QFile::encodeName(path);
    std::memcpy(address.sun_path, name.constData(), std::min(size_t(name.size()), sizeof address.sun_path - 1));
    const bool ok = ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0
        && ::chown(name.constData(), owner, owner) == 0;
    ::close(fd);
    return ok;
}

// Root's lock naming no process, which an X server takes for stale.
bool reserved(const QString& path)
{
    QFile max(QStringLiteral("/proc/sys/kernel/pid_max"));
    QFile lock(path);
    const QFileInfo info(path);
    return !info.isSymLink() && info.isFile() && info.ownerId() == 0 && max.open(QIODevice::ReadOnly)
        && lock.open(QIODevice::ReadOnly) && lock.readAll().trimmed().toLongLong() > max.readAll().trimmed().toLongLong();
}

// Another user's (54322) shell loop, each of its turns a line in a file of his; the file's name is its last argument.
class FriendsLoop {
public:
    FriendsLoop(const QString& script, QStringList args)
    {
        ::chmod(QFile::encodeName(his.path()).constData(), 0777);
        args.append(tries());
        process.start(QStringLiteral("/usr/bin/setpriv"), QStringList{QStringLiteral("--reuid=54322"),
            QStringLiteral("--regid=54322"), QStringLiteral("--clear-groups"), QStringLiteral("--"),
            QStringLiteral("/bin/sh"), QStringLiteral("-c"), script} + args);
    }
    qsizetype tried() const
    {
        QFile file(tries());
        return file.open(QIODevice::ReadOnly) ? file.readAll().count('\n') : 0;
    }
    // He tries again, twice, and gives up.
    bool triesTwiceMore()
    {
        const qsizetype before = tried();
        return test::waitFor([&] { return tried() >= before + 2; }, test::ProgramWaitMs);
    }
    void stop()
    {
        process.kill();
        process.waitForFinished(test::ProgramWaitMs);
    }

private:
    QString tries() const { return his.filePath(QStringLiteral("tries")); }
    QTemporaryDir his;

public:
    QProcess process;
};

} // namespace

TEST(DisplayAccess, TheNumberOfADisplay)
{
    const std::pair<QByteArray, int> cases[] = {
        {":0", 0}, {":71", 71}, {":71.0", 71}, {"unix:72", 72}, {"host:3.1", 3}, {"", -1}, {":", -1}, {":x", -1},
        {":-1", -1}, {":+2", -1}, {"71", -1},
    };
    for (const auto& [display, number] : cases)
        EXPECT_EQ(seat::DisplayAccess::numberOf(display), number) << display.constData();
}

// The customer plants the lock of the workstation's display the moment its X server ended: the display manager
// would start the next one on another display. Whatever no X server of root's holds goes, through no link.
TEST(DisplayLock, OnlyWhatNoXServerOfRootsHoldsIsRemoved)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs root to own files as others";
    // A real X server of root's, for the lock that is its own.
    QProcess xvfb;
    xvfb.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    xvfb.start(QStringLiteral("Xvfb"), {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-nolisten"),
        QStringLiteral("tcp")});
    if (!xvfb.waitForReadyRead(test::ProgramWaitMs))
        GTEST_SKIP() << "no Xvfb";
    const auto end = qScopeGuard([&] {
        xvfb.kill();
        xvfb.waitForFinished(test::ProgramWaitMs);
    });
    const QByteArray serverPid = QByteArray::number(xvfb.processId()).rightJustified(10, ' ') + '\n';
    const uid_t customer = 54321;
    struct Case {
        const char* what;
        std::function<bool(const QString& lock, const QString& socket)> plant;
        bool lockGoes;
        bool socketGoes;
    };
    QTemporaryDir outside;
    const QString target = outside.filePath(QStringLiteral("root-file"));
    const Case cases[] = {
        {"the customer's lock naming init", [&](const QString& lock, const QString&) {
             return writeOwned(lock, "         1\n", customer); }, true, false},
        {"root's lock naming no X server", [&](const QString& lock, const QString&) {
             return writeOwned(lock, "         1\n", 0); }, true, false},
        {"the customer's lock naming the X server", [&](const QString& lock, const QString&) {
             return writeOwned(lock, serverPid, customer); }, true, false},
        {"root's lock naming the X server", [&](const QString& lock, const QString&) {
             return writeOwned(lock, serverPid, 0); }, false, false},
        {"a link to a file of root's", [&](const QString& lock, const QString&) {
             return writeOwned(target, serverPid, 0) && QFile::link(target, lock); }, true, false},
        {"a folder of the customer's", [&](const QString& lock, const QString&) {
             return QDir().mkdir(lock) && ::chown(QFile::encodeName(lock).constData(), customer, customer) == 0; },
            true, false},
        {"the customer's socket", [&](const QString&, const QString& socket) {
             return socketOwned(socket, customer); }, false, true},
        {"root's socket", [&](const QString&, const QString& socket) { return socketOwned(socket, 0); }, false, false},
    };
    for (const Case& c : cases) {
        QTemporaryDir tmp;
        ASSERT_TRUE(QDir(tmp.path()).mkdir(QStringLiteral(".X11-unix")));
        ::chmod(QFile::encodeName(tmp.filePath(QStringLiteral(".X11-unix"))).constData(), 01777);
        const QString lock = tmp.filePath(QStringLiteral(".X71-lock"));
        const QString socket = tmp.filePath(QStringLiteral(".X11-unix/X71"));
        ASSERT_TRUE(c.plant(lock, socket)) << c.what;
        const bool hadLock = present(lock);
        const bool hadSocket = present(socket);
        QStringList failed;
        const QStringList removed = seat::freeDisplay(71, tmp.path(), &failed);
        EXPECT_TRUE(failed.isEmpty()) << c.what;
        EXPECT_EQ(removed.contains(lock), c.lockGoes) << c.what;
        EXPECT_EQ(removed.contains(socket), c.socketGoes) << c.what;
        // Unless the server's, the lock is root's that keeps the name for the next server.
        if (hadLock && !c.lockGoes)
            EXPECT_FALSE(reserved(lock)) << c.what;
        else
            EXPECT_TRUE(reserved(lock)) << c.what;
        // Another's socket gives way to root's placeholder, which the next server removes itself.
        if (c.socketGoes)
            EXPECT_TRUE(reserved(socket)) << c.what;
        else
            EXPECT_EQ(present(socket), hadSocket) << c.what;
    }
    // Nothing was followed.
    EXPECT_EQ(QFile(target).size(), serverPid.size());
}

// A friend makes the display's lock file again whenever it is gone, naming a process that lives (init): once the
// display is freed, he cannot, and an X server starts on that display.
TEST(DisplayLock, AnotherUsersLockMadeAgainKeepsNoXServerFromTheDisplay)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs root to run as another user";
    int number = 0;
    for (int n = 150; n < 400 && number == 0; ++n)
        if (!present(QStringLiteral("/tmp/.X%1-lock").arg(n)) && !present(QStringLiteral("/tmp/.X11-unix/X%1").arg(n)))
            number = n;
    ASSERT_NE(number, 0);
    const QString lock = QStringLiteral("/tmp/.X%1-lock").arg(number);
    FriendsLoop friends(
        QStringLiteral("while :; do [ -e \"$0\" ] || printf '%10d\\n' 1 > \"$0\"; echo >> \"$1\"; sleep 0.01; done"),
        {lock});
    QProcess xvfb;
    const auto end = qScopeGuard([&] {
        for (QProcess* p : {&friends.process, &xvfb}) {
            p->kill();
            p->waitForFinished(test::ProgramWaitMs);
        }
        QFile::remove(lock);
    });
    ASSERT_TRUE(test::waitFor([&] { return QFileInfo(lock).ownerId() == 54322; }, test::ProgramWaitMs));
    QStringList failed;
    EXPECT_EQ(seat::freeDisplay(number, QStringLiteral("/tmp"), &failed), QStringList{lock});
    EXPECT_TRUE(failed.isEmpty());
    ASSERT_TRUE(friends.triesTwiceMore());
    friends.stop();
    EXPECT_EQ(QFileInfo(lock).ownerId(), 0u);
    xvfb.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    xvfb.start(QStringLiteral("Xvfb"), {QStringLiteral(":%1").arg(number), QStringLiteral("-nolisten"), QStringLiteral("tcp")});
    if (!xvfb.waitForStarted(test::ProgramWaitMs))
        GTEST_SKIP() << "no Xvfb";
    const QByteArray server = QByteArray::number(xvfb.processId());
    EXPECT_TRUE(test::waitFor([&] {
        QFile file(lock);
        return xvfb.state() != QProcess::Running || (file.open(QIODevice::ReadOnly) && file.readAll().trimmed() == server);
    }, test::ProgramWaitMs));
    EXPECT_EQ(xvfb.state(), QProcess::Running);
}

// A friend's loop plants each of the display's names again whenever it finds one free: the lock naming a process that
// lives (init), a folder with a file in it at the X server's lock on its way and at its socket. Once the display is
// freed, every name is root's placeholder at once and stays so however often he tries, and an X server started on
// the display, as the display manager's restart starts it, takes them all.
TEST(DisplayLock, AFriendsLoopThatPlantsEveryNameAgainFindsThemRootsUntilAnXServerTakesThem)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs root to run as another user";
    const auto namesOf = [](int n) {
        return QStringList{QStringLiteral("/tmp/.X%1-lock").arg(n), QStringLiteral("/tmp/.tX%1-lock").arg(n),
            QStringLiteral("/tmp/.X11-unix/X%1").arg(n)};
    };
    // Above the numbers the other tests of the display's names take, which may run at the same time.
    int number = 0;
    for (int n = 1000; n < 1400 && number == 0; ++n) {
        const QStringList names = namesOf(n);
        if (std::none_of(names.cbegin(), names.cend(), present))
            number = n;
    }
    ASSERT_NE(number, 0);
    const QStringList names = namesOf(number);
    const QString& lock = names[0];
    const QString& socket = names[2];
    FriendsLoop friends(
        QStringLiteral("while :; do [ -e \"$0\" ] || printf '%10d\\n' 1 2>/dev/null > \"$0\"; "
                       "for d in \"$1\" \"$2\"; do ! mkdir \"$d\" 2>/dev/null || touch \"$d/his\" 2>/dev/null; done; "
                       "echo >> \"$3\"; sleep 0.01; done"),
        names);
    QProcess xvfb;
    const auto end = qScopeGuard([&] {
        for (QProcess* p : {&friends.process, &xvfb}) {
            p->kill();
            p->waitForFinished(test::ProgramWaitMs);
        }
        for (const QString& name : names)
            if (QFileInfo(name).isDir() && !QFileInfo(name).isSymLink())
                QDir(name).removeRecursively();
            else
                QFile::remove(name);
    });
    ASSERT_TRUE(test::waitFor([&] {
        return std::all_of(names.cbegin(), names.cend(), [](const QString& name) { return QFileInfo(name).ownerId() == 54322; });
    }, test::ProgramWaitMs));
    QStringList failed;
    QStringList removed = seat::freeDisplay(number, QStringLiteral("/tmp"), &failed);
    removed.sort();
    QStringList all = names;
    all.sort();
    EXPECT_EQ(removed, all);
    EXPECT_TRUE(failed.isEmpty()) << qPrintable(failed.join(QLatin1Char(' ')));
    ASSERT_TRUE(friends.triesTwiceMore());
    friends.stop();
    for (const QString& name : names)
        EXPECT_TRUE(reserved(name)) << qPrintable(name);
    xvfb.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    xvfb.start(QStringLiteral("Xvfb"), {QStringLiteral(":%1").arg(number), QStringLiteral("-nolisten"), QStringLiteral("tcp")});
    if (!xvfb.waitForStarted(test::ProgramWaitMs))
        GTEST_SKIP() << "no Xvfb";
    const QByteArray server = QByteArray::number(xvfb.processId());
    // It waits out root's placeholder at its starting lock's name before it removes it.
    EXPECT_TRUE(test::waitFor([&] {
        QFile file(lock);
        struct stat st {};
        return xvfb.state() != QProcess::Running
            || (file.open(QIODevice::ReadOnly) && file.readAll().trimmed() == server
                && ::lstat(QFile::encodeName(socket).constData(), &st) == 0 && S_ISSOCK(st.st_mode) && st.st_uid == 0);
    }, test::ProgramWaitMs));
    EXPECT_EQ(xvfb.state(), QProcess::Running);
}

namespace {

// A tree of the customer's at the path: folders in folders, files among them, each folder shut (mode 000) once filled.
bool plantTree(const QString& path, uid_t owner, int depth)
{
    QString at = path;
    QStringList made;
    for (int level = 0; level < depth; ++level) {
        if (!QDir().mkdir(at) || !writeOwned(at + QStringLiteral("/file"), "x", owner))
            return false;
        made << at;
        at += QStringLiteral("/sub");
    }
    for (auto it = made.crbegin(); it != made.crend(); ++it) {
        const QByteArray name = QFile::encodeName(*it);
        if (::chown(name.constData(), owner, owner) != 0 || ::chmod(name.constData(), 0) != 0)
            return false;
    }
    return true;
}

} // namespace

// A friend's folder with things in it at any of the display's names (the lock, the X server's lock on its way, the
// socket) would keep every X server from the display: each goes whole.
TEST(DisplayLock, AFolderWithThingsInItAtAnyOfTheDisplaysNamesGoesWhole)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs root to own files as others";
    const uid_t friendId = 54323;
    for (const char* name : {".X71-lock", ".tX71-lock", ".X11-unix/X71"}) {
        QTemporaryDir tmp;
        ASSERT_TRUE(QDir(tmp.path()).mkdir(QStringLiteral(".X11-unix")));
        ::chmod(QFile::encodeName(tmp.filePath(QStringLiteral(".X11-unix"))).constData(), 01777);
        const QString planted = tmp.filePath(QString::fromLatin1(name));
        ASSERT_TRUE(plantTree(planted, friendId, 4)) << name;
        QStringList failed;
        const QStringList removed = seat::freeDisplay(71, tmp.path(), &failed);
        EXPECT_TRUE(failed.isEmpty()) << name << " " << qPrintable(failed.join(QLatin1Char(' ')));
        EXPECT_TRUE(removed.contains(planted)) << name;
        EXPECT_FALSE(QFileInfo(planted).isDir()) << name;
        EXPECT_TRUE(reserved(tmp.filePath(QStringLiteral(".X71-lock")))) << name;
    }
}

// A friend's folder at the name of the sockets' folder (made before any X server), open to all but not sticky, with
// his folder at the display's socket in it: root's sticky folder takes its place, and nothing of his stays in it.
// Nor does a missing one stay missing for him to make.
TEST(DisplayLock, AnotherUsersSocketsFolderGivesWayToRootsOwn)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs root to own files as others";
    const uid_t friendId = 54323;
    for (const bool his : {true, false}) {
        SCOPED_TRACE(his);
        QTemporaryDir tmp;
        const QString sockets = tmp.filePath(QStringLiteral(".X11-unix"));
        if (his) {
            ASSERT_TRUE(QDir(tmp.path()).mkdir(QStringLiteral(".X11-unix")));
            ASSERT_EQ(::chmod(QFile::encodeName(sockets).constData(), 0777), 0);
            ASSERT_EQ(::chown(QFile::encodeName(sockets).constData(), friendId, friendId), 0);
            ASSERT_TRUE(plantTree(sockets + QStringLiteral("/X71"), friendId, 3));
        }
        QStringList failed;
        const QStringList removed = seat::freeDisplay(71, tmp.path(), &failed);
        EXPECT_TRUE(failed.isEmpty()) << qPrintable(failed.join(QLatin1Char(' ')));
        EXPECT_EQ(removed.contains(sockets), his);
        struct stat st {};
        ASSERT_EQ(::lstat(QFile::encodeName(sockets).constData(), &st), 0);
        EXPECT_TRUE(S_ISDIR(st.st_mode));
        EXPECT_EQ(st.st_uid, 0u);
        EXPECT_EQ(st.st_mode & 07777, mode_t(01777));
        EXPECT_FALSE(present(sockets + QStringLiteral("/X71")));
        // Nothing of root's own left beside the names.
        EXPECT_EQ(QDir(tmp.path()).entryList({QStringLiteral(".zorvane-*")}, QDir::AllEntries | QDir::Hidden), QStringList());
    }
}

// A helper ended in the middle of a swap leaves root's folder with what it swapped out: the next one removes it,
// whole, but not the folder of a helper that still runs.
TEST(DisplayLock, WhatAnEndedHelperLeftInTheMiddleOfASwapGoes)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs root to own files as others";
    QTemporaryDir tmp;
    ASSERT_TRUE(QDir(tmp.path()).mkdir(QStringLiteral(".X11-unix")));
    ::chmod(QFile::encodeName(tmp.filePath(QStringLiteral(".X11-unix"))).constData(), 01777);
    QFile max(QStringLiteral("/proc/sys/kernel/pid_max"));
    ASSERT_TRUE(max.open(QIODevice::ReadOnly));
    const QString gone = QStringLiteral(".zorvane-swap-%1-1f").arg(max.readAll().trimmed().toLongLong() + 1);
    const QString running = QStringLiteral(".zorvane-swap-%1-2f").arg(::getpid());
    for (const QString& in : {tmp.path(), tmp.filePath(QStringLiteral(".X11-unix"))}) {
        SCOPED_TRACE(in.toStdString());
        ASSERT_TRUE(QDir(in).mkdir(gone) && QDir(in).mkdir(running));
        ASSERT_TRUE(plantTree(in + QLatin1Char('/') + gone + QStringLiteral("/placeholder"), 54323, 3));
    }
    QStringList failed;
    seat::freeDisplay(71, tmp.path(), &failed);
    EXPECT_TRUE(failed.isEmpty()) << qPrintable(failed.join(QLatin1Char(' ')));
    for (const QString& in : {tmp.path(), tmp.filePath(QStringLiteral(".X11-unix"))}) {
        SCOPED_TRACE(in.toStdString());
        EXPECT_FALSE(present(in + QLatin1Char('/') + gone));
        EXPECT_TRUE(QFileInfo(in + QLatin1Char('/') + running).isDir());
    }
}

// A file system mounted at one of the display's names, its program stopped, so that whatever enters it waits: it is
// detached without being entered, and the name freed.
TEST(DisplayLock, AMountAtADisplaysNameIsDetachedWithoutBeingEntered)
{
    if (::geteuid() != 0 || !QFileInfo::exists(QStringLiteral("/dev/fuse"))
        || QStandardPaths::findExecutable(QStringLiteral("squashfuse")).isEmpty()
        || QStandardPaths::findExecutable(QStringLiteral("mksquashfs")).isEmpty())
        GTEST_SKIP() << "needs root, /dev/fuse, squashfuse and mksquashfs";
    QTemporaryDir work;
    ASSERT_TRUE(QDir(work.path()).mkdir(QStringLiteral("content")));
    ASSERT_TRUE(writeOwned(work.filePath(QStringLiteral("content/file")), "x", 0));
    const QString image = work.filePath(QStringLiteral("image.squashfs"));
    ASSERT_EQ(QProcess::execute(QStringLiteral("mksquashfs"), {work.filePath(QStringLiteral("content")), image,
                  QStringLiteral("-quiet"), QStringLiteral("-noappend")}),
        0);
    const auto mountedAt = [](const QString& path) {
        QFile info(QStringLiteral("/proc/self/mountinfo"));
        if (!info.open(QIODevice::ReadOnly))
            return false;
        const QList<seat::Mount> mounts = seat::parseMountInfo(info.readAll());
        return std::any_of(mounts.cbegin(), mounts.cend(), [&](const seat::Mount& m) { return m.point == QFile::encodeName(path); });
    };
    for (const char* name : {".X71-lock", ".tX71-lock", ".X11-unix/X71"}) {
        SCOPED_TRACE(name);
        QTemporaryDir tmp;
        ASSERT_TRUE(QDir(tmp.path()).mkdir(QStringLiteral(".X11-unix")));
        ::chmod(QFile::encodeName(tmp.filePath(QStringLiteral(".X11-unix"))).constData(), 01777);
        const QString planted = tmp.filePath(QString::fromLatin1(name));
        // A friend's folder, his file system on it.
        ASSERT_TRUE(QDir().mkdir(planted));
        ASSERT_EQ(::chown(QFile::encodeName(planted).constData(), 54323, 54323), 0);
        QProcess fuse;
        fuse.setProcessChannelMode(QProcess::ForwardedChannels);
        fuse.start(QStringLiteral("squashfuse"), {QStringLiteral("-f"), image, planted});
        ASSERT_TRUE(fuse.waitForStarted(test::ProgramWaitMs));
        const pid_t program = pid_t(fuse.processId());
        const auto end = qScopeGuard([&] {
            ::kill(program, SIGCONT);
            if (mountedAt(planted))
                QProcess::execute(QStringLiteral("fusermount"), {QStringLiteral("-u"), QStringLiteral("-z"), planted});
            fuse.kill();
            fuse.waitForFinished(test::ProgramWaitMs);
        });
        ASSERT_TRUE(test::waitFor([&] { return mountedAt(planted); }, test::ProgramWaitMs));
        ASSERT_EQ(::kill(program, SIGSTOP), 0);
        QStringList failed;
        QStringList removed;
        std::packaged_task<void()> task([&] { removed = seat::freeDisplay(71, tmp.path(), &failed); });
        std::future<void> done = task.get_future();
        std::thread worker(std::move(task));
        const bool inTime = done.wait_for(std::chrono::seconds(60)) == std::future_status::ready;
        ::kill(program, SIGCONT);
        worker.join();
        EXPECT_TRUE(inTime);
        EXPECT_TRUE(failed.isEmpty()) << qPrintable(failed.join(QLatin1Char(' ')));
        EXPECT_FALSE(mountedAt(planted));
        EXPECT_FALSE(QFileInfo(planted).isDir());
        EXPECT_TRUE(reserved(tmp.filePath(QStringLiteral(".X71-lock"))));
    }
}
