/*
 * Exercises the sockets, locks and folder rules against real files, processes and threads, with
 * nothing mocked. Each test works in a temporary folder of its own, set through setFolder, so
 * names cannot meet those of running programs. Where the asking call blocks, the answering side
 * runs in a second thread; where a lock must belong to someone else, it runs in a forked child.
 * Hung or killed programs are imitated with bare sockets that listen without accepting, or that
 * are bound and then closed.
 */
#include "platform/bond/Bond.h"
#include "testsupport/WaitFor.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <gtest/gtest.h>

#include <csignal>
#include <cstring>
#include <sys/wait.h>
#include <thread>
#include <atomic>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

using namespace cafe;

namespace {

class BondTest : public ::testing::Test {
protected:
    // Also drops any default folder decided by an earlier test.
    void SetUp() override { bond::setFolder(dir.path()); }
    // The empty string restores the default, so nothing keeps pointing into the folder that is
    // about to be deleted.
    void TearDown() override { bond::setFolder(QString()); }
    QTemporaryDir dir;
};

TEST_F(BondTest, PresentExactlyWhileTheServerLives)
{
    EXPECT_EQ(bond::pathOf(QStringLiteral("ZorvaneClient")), dir.filePath(QStringLiteral("ZorvaneClient")));
    // Nothing has listened yet, so there is not even a socket file to connect to.
    EXPECT_FALSE(bond::isPresent(QStringLiteral("ZorvaneClient")));
    {
        bond::PresenceServer server;
        ASSERT_TRUE(server.listen(QStringLiteral("ZorvaneClient")));
        EXPECT_EQ(server.path(), dir.filePath(QStringLiteral("ZorvaneClient")));
        // Far more looks than a listen backlog holds: each is accepted and closed.
        for (int i = 0; i < 300; ++i) {
            ASSERT_TRUE(bond::isPresent(QStringLiteral("ZorvaneClient"))) << i;
            // The look only needs the kernel to queue its connection. This turn of the event loop
            // lets the server accept and close it, without which the queue would fill up long
            // before 300.
            QCoreApplication::processEvents();
        }
        EXPECT_FALSE(bond::isPresent(QStringLiteral("ZorvaneRunner")));
    }
    // The server's destructor at the end of the block gave the name up.
    EXPECT_FALSE(bond::isPresent(QStringLiteral("ZorvaneClient")));
}

TEST_F(BondTest, SecondHolderOfANameIsRefused)
{
    bond::PresenceServer first;
    ASSERT_TRUE(first.listen(QStringLiteral("ZorvaneRunner")));
    bond::PresenceServer second;
    QString error;
    // The second listen finds the file and connects to it. That succeeds without an event loop
    // turn in the first server, because the kernel completes the connection.
    EXPECT_FALSE(second.listen(QStringLiteral("ZorvaneRunner"), &error));
    EXPECT_EQ(error, QStringLiteral("ZorvaneRunner is already running"));
    // The refused attempt must not have removed the first holder's socket file.
    EXPECT_TRUE(bond::isPresent(QStringLiteral("ZorvaneRunner")));
}

TEST_F(BondTest, SocketLeftByAKilledProgramIsTakenOver)
{
    // A bound socket file without a listener, as a killed program leaves it.
    const QByteArray path = QFile::encodeName(dir.filePath(QStringLiteral("ZorvaneClient")));
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address {};
    address.sun_family = AF_UNIX;
    // One byte less than the array is copied, so the zero from the initialisation always ends the
    // path.
    std::strncpy(address.sun_path, path.constData(), sizeof(address.sun_path) - 1);
    ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)), 0);
    ::close(fd);
    // Closing a bound socket leaves its file behind, which is the state this test needs.
    ASSERT_TRUE(QFile::exists(QString::fromLocal8Bit(path)));
    EXPECT_FALSE(bond::isPresent(QStringLiteral("ZorvaneClient")));

    bond::PresenceServer server;
    QString error;
    // listen sees the file, gets no connection, removes it and binds anew.
    ASSERT_TRUE(server.listen(QStringLiteral("ZorvaneClient"), &error)) << error.toStdString();
    EXPECT_TRUE(bond::isPresent(QStringLiteral("ZorvaneClient")));
}

TEST_F(BondTest, CloseMessageReachesAServerThatReadsMessages)
{
    bond::PresenceServer runner;
    runner.setAcceptsMessages(true);
    ASSERT_TRUE(runner.listen(QStringLiteral("ZorvaneRunner")));
    QSignalSpy closing(&runner, &bond::PresenceServer::closeRequested);
    // True already when the line has been sent; the runner reads it only in the wait below.
    EXPECT_TRUE(bond::sendClose(QStringLiteral("ZorvaneRunner")));
    EXPECT_TRUE(closing.wait(cafe::test::ProgramWaitMs));
    EXPECT_EQ(closing.count(), 1);
    EXPECT_TRUE(bond::isPresent(QStringLiteral("ZorvaneRunner"))); // a look is no close
    // The look's connection is taken and read, and what that sets off has run.
    runner.handlePending();
    QCoreApplication::processEvents();
    EXPECT_EQ(closing.count(), 1);

    EXPECT_FALSE(bond::sendClose(QStringLiteral("ZorvaneClient"))); // nobody there
}

TEST_F(BondTest, PendingCloseIsReadBeforeTheNextLook)
{
    bond::PresenceServer runner;
    runner.setAcceptsMessages(true);
    ASSERT_TRUE(runner.listen(QStringLiteral("ZorvaneRunner")));
    QSignalSpy closing(&runner, &bond::PresenceServer::closeRequested);
    // Sent by a client that ends right after: no event loop turn between the send and the runner's look.
    ASSERT_TRUE(bond::sendClose(QStringLiteral("ZorvaneRunner")));
    // The line is already on its way, but nothing in this thread has let the runner read it.
    EXPECT_EQ(closing.count(), 0);
    // Emits closeRequested from within the call, so the count can be checked right after it
    // without waiting.
    runner.handlePending();
    EXPECT_EQ(closing.count(), 1);
}

// A raw listener that accepts nothing by itself. Returns -1 on failure; otherwise the caller
// closes the descriptor. The backlog of 8 holds the few connections the test leaves unaccepted.
int listeningSocket(const QString& path)
{
    const QByteArray name = QFile::encodeName(path);
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address {};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, name.constData(), sizeof(address.sun_path) - 1);
    if (::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0 || ::listen(fd, 8) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

TEST_F(BondTest, OnlyAProgramThatHandlesTheConnectionAnswers)
{
    EXPECT_FALSE(bond::answers(QStringLiteral("ZorvaneClient"), 200)); // nobody there
    const int fd = listeningSocket(bond::pathOf(QStringLiteral("ZorvaneClient")));
    ASSERT_GE(fd, 0);
    // Listening but never accepting, as a stopped or hung program: the connection succeeds, no answer comes.
    EXPECT_TRUE(bond::isPresent(QStringLiteral("ZorvaneClient")));
    // Waits the full 300 ms, as neither a byte nor a close comes back.
    EXPECT_FALSE(bond::answers(QStringLiteral("ZorvaneClient"), 300));
    // A program that takes the connection and closes it, as the client's event loop does.
    std::atomic<bool> stop {false};
    std::thread handler([fd, &stop] {
        while (!stop) {
            // The 50 ms limit lets the loop notice stop even when no connection comes.
            pollfd waiting {fd, POLLIN, 0};
            if (::poll(&waiting, 1, 50) > 0) {
                const int peer = ::accept(fd, nullptr, nullptr);
                if (peer >= 0)
                    ::close(peer);
            }
        }
    });
    // The connections left from the two looks above are still queued, so the handler takes those
    // first and then this one.
    EXPECT_TRUE(bond::answers(QStringLiteral("ZorvaneClient"), 2000));
    EXPECT_TRUE(bond::answers(QStringLiteral("ZorvaneClient"), 2000));
    stop = true;
    // Joined before the descriptor is closed, since the thread still polls it.
    handler.join();
    ::close(fd);
}

// The client leaves the runner's look unanswered while its lock is not shown, so the runner replaces it.
TEST_F(BondTest, AServerThatSaysNoLeavesTheConnectionUnanswered)
{
    // Atomic because the test's thread writes it while the server's thread reads it in the
    // callback.
    std::atomic<bool> answering {false};
    auto* server = new bond::PresenceServer;
    server->setAnswering([&answering] { return answering.load(); });
    ASSERT_TRUE(server->listen(QStringLiteral("ZorvaneClient")));
    QThread thread;
    // answers blocks its caller, so the server needs an event loop elsewhere. Its socket server
    // and timer are its children and move along with it.
    server->moveToThread(&thread);
    // Deletes the server in its own thread as that thread finishes; no other thread may delete it
    // while it handles events.
    QObject::connect(&thread, &QThread::finished, server, &QObject::deleteLater);
    thread.start();
    // Within these 500 ms the server asks again about every 100 ms and gets no each time.
    EXPECT_FALSE(bond::answers(QStringLiteral("ZorvaneClient"), 500));
    answering = true;
    EXPECT_TRUE(bond::answers(QStringLiteral("ZorvaneClient"), 10000));
    answering = false;
    // A yes given earlier is not remembered: each new connection asks afresh.
    EXPECT_FALSE(bond::answers(QStringLiteral("ZorvaneClient"), 500));
    // Presence needs only the connection, so a server that refuses to answer still counts as
    // present.
    EXPECT_TRUE(bond::isPresent(QStringLiteral("ZorvaneClient")));
    thread.quit();
    thread.wait();
}

// A lock that did not show at the look's first moment (the window manager still stacking a message over it) but is
// put back within the asker's wait is a lock that shows: the look is answered then.
TEST_F(BondTest, ALookLeftUnansweredIsAnsweredOnceTheServerSaysYes)
{
    std::atomic<int> asked {0};
    auto* server = new bond::PresenceServer;
    // fetch_add returns the value before adding: the first call sees 0 and says no, the second
    // sees 1 and says yes. The look is thus parked once and answered at the next recheck, about
    // 100 ms later.
    server->setAnswering([&asked] { return asked.fetch_add(1) > 0; });
    ASSERT_TRUE(server->listen(QStringLiteral("ZorvaneClient")));
    QThread thread;
    server->moveToThread(&thread);
    QObject::connect(&thread, &QThread::finished, server, &QObject::deleteLater);
    thread.start();
    EXPECT_TRUE(bond::answers(QStringLiteral("ZorvaneClient"), 10000));
    // One call comes from accept and at least one more from the timer, which proves that the look
    // was really parked.
    EXPECT_GE(asked.load(), 2);
    thread.quit();
    thread.wait();
}

TEST_F(BondTest, TheLifeLockNamesItsHolderWhileThatProcessLivesStoppedOrNot)
{
    // No lock file exists yet, and asking does not create one.
    EXPECT_EQ(bond::LifeLock::holder(QStringLiteral("ZorvaneClient")), 0);
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    // Record locks belong to a process and never conflict within it, so the holder has to be
    // another process.
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        char taken = 0;
        {
            // Gone before the process ends, as when a program tears itself down: the lock stays to the end.
            bond::LifeLock lock(QStringLiteral("ZorvaneClient"));
            taken = lock.take() ? 1 : 0;
            lock.keepUntilExit();
        }
        // Written after the lock object is gone, so what the parent checks from here on is a lock
        // without its object.
        [[maybe_unused]] const auto written = ::write(ready[1], &taken, 1);
        // The child must never return into the test framework, or it would run the remaining tests
        // a second time.
        for (;;)
            ::pause();
    }
    char taken = 0;
    // Blocks until the child has reported, so the holder is not asked for too early.
    ASSERT_EQ(::read(ready[0], &taken, 1), 1);
    ASSERT_EQ(taken, 1);
    EXPECT_EQ(bond::LifeLock::holder(QStringLiteral("ZorvaneClient")), child);
    ::kill(child, SIGSTOP);
    // A stopped process runs no code, yet the kernel keeps its locks.
    EXPECT_EQ(bond::LifeLock::holder(QStringLiteral("ZorvaneClient")), child);
    // Another process cannot take it meanwhile; this one's own lock does not count as a holder here.
    bond::LifeLock second(QStringLiteral("ZorvaneClient"));
    EXPECT_FALSE(second.take());
    ::kill(child, SIGKILL);
    ::waitpid(child, nullptr, 0);
    // The child has been waited for, so it has surely ended and its lock is gone.
    EXPECT_EQ(bond::LifeLock::holder(QStringLiteral("ZorvaneClient")), 0);
    // The refused take left the object without a descriptor, so the same object can try again.
    EXPECT_TRUE(second.take());
    ::close(ready[0]);
    ::close(ready[1]);
}

TEST_F(BondTest, APrivateFolderIsMadeOrTakenOnlyWhenItIsThisUsersOwnAndClosed)
{
    const QString made = dir.filePath(QStringLiteral("made"));
    ASSERT_TRUE(bond::ensurePrivateFolder(made));
    struct stat st{};
    ASSERT_EQ(::stat(QFile::encodeName(made).constData(), &st), 0);
    // The mask strips the file type bits and leaves the permissions alone.
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    EXPECT_TRUE(bond::ensurePrivateFolder(made)) << "taken again as it stands";

    const QString open = dir.filePath(QStringLiteral("open"));
    ASSERT_TRUE(QDir().mkdir(open));
    // Makes the mode 0705: the 05 for others is enough to be refused, although the owner is right.
    ASSERT_TRUE(QFile::setPermissions(open, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner
                                                | QFileDevice::ReadOther | QFileDevice::ExeOther));
    const QString link = dir.filePath(QStringLiteral("link"));
    // Leads to the folder accepted above, so only its being a link can be the reason for the
    // refusal.
    ASSERT_TRUE(QFile::link(made, link));
    const QString file = dir.filePath(QStringLiteral("file"));
    // Here mkdir reports that the name exists, as it does for a folder, and the type check has to
    // refuse it.
    QFile plain(file);
    ASSERT_TRUE(plain.open(QIODevice::WriteOnly));
    plain.close();
    for (const QString& refused : {open, link, file}) {
        QString error;
        EXPECT_FALSE(bond::ensurePrivateFolder(refused, &error)) << refused.toStdString();
        // Both error texts begin with the path, whichever check refused it.
        EXPECT_TRUE(error.startsWith(refused)) << error.toStdString();
    }
}

// A message handler is a plain function and can capture nothing, so the list is reached through
// this pointer; null means that messages are dropped.
QStringList* g_messages = nullptr;
void recordMessage(QtMsgType, const QMessageLogContext&, const QString& text)
{
    if (g_messages)
        g_messages->append(text);
}

TEST_F(BondTest, WithoutARuntimeFolderTheDefaultIsAPrivateFolderDecidedOnceAndQuietly)
{
    const QByteArray runtime = qgetenv("XDG_RUNTIME_DIR");
    qunsetenv("XDG_RUNTIME_DIR");
    // Clears the folder from SetUp as well as the cached decision; otherwise the missing variable
    // would not be looked at.
    bond::setFolder(QString());
    QStringList messages;
    g_messages = &messages;
    const QtMessageHandler previous = qInstallMessageHandler(recordMessage);
    const QString first = bond::folder();
    // Repeated because paths are asked for often: a warning at each call would show up in the
    // list.
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(bond::pathOf(QStringLiteral("ZorvaneClient")), QDir(first).filePath(QStringLiteral("ZorvaneClient")));
    // Put back before the checks, so that their own output and a failed assertion meet the usual
    // handler.
    qInstallMessageHandler(previous);
    g_messages = nullptr;
    // Restored before the assertions that can leave the test early, so later tests see the
    // environment unchanged.
    if (!runtime.isEmpty())
        qputenv("XDG_RUNTIME_DIR", runtime);
    EXPECT_TRUE(messages.isEmpty()) << messages.join(QLatin1Char('\n')).toStdString();
    ASSERT_FALSE(first.isEmpty());
    // The chosen folder passes the same check again, now from outside the decision.
    EXPECT_TRUE(bond::ensurePrivateFolder(first));
}

} // namespace

int main(int argc, char** argv)
{
    // Must exist before the tests run, because the sockets, timers and processEvents rely on it.
    QCoreApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
