// The removal by folder descriptors, as the reset runs it (its program, as a user) and as root on the display's names.
#include "testsupport/WaitFor.h"
#include "tools/seat/TreeRemoval.h"
#include "tools/seat/UserMounts.h"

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
#include <future>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr uid_t customer = 54325;

// `depth` folders of 200 characters in one another below the open folder, a file and a link to `outside` in each,
// each folder shut (mode 000) once filled, all the owner's; the path's length.
size_t plantDeep(int top, int depth, uid_t owner, const QByteArray& outside)
{
    // 200 characters stay below the limit of 255 for one name, so each mkdirat succeeds while the
    // path as a whole outgrows PATH_MAX.
    const std::string name(200, 'd');
    std::vector<int> folders{::dup(top)};
    for (int level = 0; level < depth; ++level) {
        // Each step starts from the folder made before it, because no single path string could
        // name the deeper levels.
        const int at = folders.back();
        if (::mkdirat(at, name.c_str(), 0700) != 0)
            return 0;
        const int next = ::openat(at, name.c_str(), O_RDONLY | O_DIRECTORY);
        const int file = ::openat(next, "file", O_WRONLY | O_CREAT, 0600);
        if (next < 0 || file < 0 || ::symlinkat(outside.constData(), next, "link") != 0)
            return 0;
        ::fchown(file, owner, owner);
        ::fchownat(next, "link", owner, owner, AT_SYMLINK_NOFOLLOW);
        ::close(file);
        folders.push_back(next);
    }
    // Folders are shut only after all are filled, through descriptors that stay usable at mode
    // 000. Slot 0, the caller's top, is left out; the test shuts that one itself.
    for (size_t i = folders.size() - 1; i > 0; --i) {
        ::fchown(folders[i], owner, owner);
        ::fchmod(folders[i], 0);
    }
    for (const int fd : folders)
        ::close(fd);
    // Each level adds its name and a slash: 45 levels give 45 * 201 = 9045 bytes, beyond PATH_MAX
    // (4096) and the 8000 the test asks for.
    return size_t(depth) * (name.size() + 1);
}

// Reads the kernel's mount table instead of looking at the path itself, since a look into a FUSE
// mount needs an answer from its program, which may be stopped. An unreadable table counts as not
// mounted.
bool mountedAt(const QString& path)
{
    QFile info(QStringLiteral("/proc/self/mountinfo"));
    if (!info.open(QIODevice::ReadOnly))
        return false;
    const QList<cafe::seat::Mount> mounts = cafe::seat::parseMountInfo(info.readAll());
    return std::any_of(mounts.cbegin(), mounts.cend(),
        [&](const cafe::seat::Mount& m) { return m.point == QFile::encodeName(path); });
}

} // namespace

// The customer nests folders past PATH_MAX, shuts every one of them and puts links to a file of his elsewhere in
// each: his removal takes all of it, as him, and follows no link.
TEST(TreeRemoval, APathPastPathMaxShutAtEveryLevelGoesWholeAsItsOwner)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs root to act as another user";
    // QTemporaryDir creates its folder for its owner alone, here root; mode 0755 lets the
    // customer's process pass through to the home.
    QTemporaryDir dir;
    ::chmod(QFile::encodeName(dir.path()).constData(), 0755);
    const QString home = dir.filePath(QStringLiteral("home"));
    const QString outside = dir.filePath(QStringLiteral("outside"));
    ASSERT_TRUE(QDir().mkdir(home));
    ASSERT_EQ(::chown(QFile::encodeName(home).constData(), customer, customer), 0);
    QFile kept(outside);
    ASSERT_TRUE(kept.open(QIODevice::WriteOnly) && kept.write("kept") == 4);
    kept.close();
    ASSERT_EQ(::chown(QFile::encodeName(outside).constData(), customer, customer), 0);
    // The file belongs to the customer, so a chmod or a write through one of the links would
    // succeed as him and show up as a mode other than 0640 or a size other than 4.
    ASSERT_EQ(::chmod(QFile::encodeName(outside).constData(), 0640), 0);
    const QString deep = home + QStringLiteral("/deep");
    ASSERT_TRUE(QDir().mkdir(deep));
    ASSERT_EQ(::chown(QFile::encodeName(deep).constData(), customer, customer), 0);
    const int top = ::open(QFile::encodeName(deep).constData(), O_RDONLY | O_DIRECTORY);
    ASSERT_GE(top, 0);
    EXPECT_GT(plantDeep(top, 45, customer, QFile::encodeName(outside)), size_t(8000));
    ::close(top);
    ASSERT_EQ(::chmod(QFile::encodeName(deep).constData(), 0), 0);

    QProcess remove;
    remove.setProcessChannelMode(QProcess::ForwardedChannels);
    remove.start(QStringLiteral("/usr/bin/setpriv"), {QStringLiteral("--reuid=%1").arg(customer),
        QStringLiteral("--regid=%1").arg(customer), QStringLiteral("--clear-groups"), QStringLiteral("--"),
        QStringLiteral(CAFE_BIN_DIR "/ZorvaneRemoveTree"), deep});
    ASSERT_TRUE(remove.waitForFinished(cafe::test::ProgramWaitMs));
    EXPECT_EQ(remove.exitCode(), 0);
    EXPECT_FALSE(QFileInfo::exists(deep));
    EXPECT_TRUE(QDir(home).isEmpty(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot));
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(outside).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0640u);
    EXPECT_EQ(st.st_size, 4);
}

// A file system mounted inside the tree, its program stopped: the walk does not enter it (it would wait there for as
// long as that program is stopped), removes everything else and names what stays.
TEST(TreeRemoval, AMountInsideIsNotEnteredAndStays)
{
    if (::geteuid() != 0 || !QFileInfo::exists(QStringLiteral("/dev/fuse"))
        || QStandardPaths::findExecutable(QStringLiteral("squashfuse")).isEmpty()
        || QStandardPaths::findExecutable(QStringLiteral("mksquashfs")).isEmpty())
        GTEST_SKIP() << "needs root, /dev/fuse, squashfuse and mksquashfs";
    QTemporaryDir dir;
    ASSERT_TRUE(QDir(dir.path()).mkpath(QStringLiteral("content/inner")));
    const QString image = dir.filePath(QStringLiteral("image.squashfs"));
    ASSERT_EQ(QProcess::execute(QStringLiteral("mksquashfs"), {dir.filePath(QStringLiteral("content")), image,
                  QStringLiteral("-quiet"), QStringLiteral("-noappend")}),
        0);
    const QString tree = dir.filePath(QStringLiteral("tree"));
    const QString point = tree + QStringLiteral("/a/b/mounted");
    ASSERT_TRUE(QDir().mkpath(point));
    QFile file(tree + QStringLiteral("/a/file"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    QProcess fuse;
    fuse.setProcessChannelMode(QProcess::ForwardedChannels);
    // With -f squashfuse stays in the foreground, so the process id below is that of the program
    // serving the mount and the signals reach it.
    fuse.start(QStringLiteral("squashfuse"), {QStringLiteral("-f"), image, point});
    ASSERT_TRUE(fuse.waitForStarted(cafe::test::ProgramWaitMs));
    const pid_t program = pid_t(fuse.processId());
    // Also runs when an ASSERT leaves the test early. The program is continued first, then the
    // mount is detached, and only then is the program killed, so that QTemporaryDir can clear the
    // folder afterwards.
    const auto end = qScopeGuard([&] {
        ::kill(program, SIGCONT);
        if (mountedAt(point))
            QProcess::execute(QStringLiteral("fusermount"), {QStringLiteral("-u"), QStringLiteral("-z"), point});
        fuse.kill();
        fuse.waitForFinished(cafe::test::ProgramWaitMs);
    });
    ASSERT_TRUE(cafe::test::waitFor([&] { return mountedAt(point); }, cafe::test::ProgramWaitMs));
    ASSERT_EQ(::kill(program, SIGSTOP), 0);
    const int parent = ::open(QFile::encodeName(dir.path()).constData(), O_RDONLY | O_DIRECTORY);
    ASSERT_GE(parent, 0);
    std::vector<std::string> failures;
    // Starts as true, so the check for false below passes only if the walk itself reported a
    // failure.
    bool removed = true;
    std::packaged_task<void()> task([&] { removed = cafe::seat::removeWhole(parent, "tree", &failures); });
    std::future<void> done = task.get_future();
    // On a thread of its own, a walk that blocks in the mount shows as a wait that runs out
    // instead of a test that hangs.
    std::thread worker(std::move(task));
    // Taken before the program is continued: a blocked walk would finish after SIGCONT, which lets
    // join return but must not count as in time.
    const bool inTime = done.wait_for(std::chrono::seconds(60)) == std::future_status::ready;
    ::kill(program, SIGCONT);
    worker.join();
    ::close(parent);
    EXPECT_TRUE(inTime);
    EXPECT_FALSE(removed);
    ASSERT_FALSE(failures.empty());
    // The first failure must name the mount point; the folders a and b above it cannot go either
    // while it stays.
    EXPECT_NE(failures.front().find("mounted"), std::string::npos) << failures.front();
    EXPECT_TRUE(mountedAt(point));
    EXPECT_FALSE(QFileInfo::exists(tree + QStringLiteral("/a/file")));
}
