#include "platform/process/FakeProcessControl.h"
#include "platform/process/LinuxProcessControl.h"
#include "platform/processwindow/ProcessWindowHelpers.h"
#include "platform/seat/SeatClient.h"
#include "platform/seat/SeatLayers.h"
#include "platform/session/FakeSessionControl.h"
#include "common/Clock.h"
#include "tools/seat/DesktopProcesses.h"
#include "tools/seat/SeatService.h"
#include "testsupport/WaitFor.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QProcess>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QTimer>

#include <gtest/gtest.h>

#include <pwd.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cstring>
#include <memory>
#include <optional>
#include <utility>

namespace cafe {
namespace {

TEST(SeatService, AnswersItsUserOnlyAndActsOnTheDesktopUserAlone)
{
    FakeProcessControl processes;
    SeatConfig config;
    config.clientUid = 4711;
    config.desktopUid = 4712; // no process of this machine runs under it
    SeatService service(config, processes);
    EXPECT_TRUE(service.admits(4711));
    EXPECT_FALSE(service.admits(0)); // a root process's ENDALL would put a paying customer's session under the lock
    EXPECT_FALSE(service.admits(4712));
    EXPECT_FALSE(service.admits(::getuid() == 0 ? 1 : ::getuid()));

    const struct {
        const char* request;
        const char* answer;
    } cases[] = {
        {"USER", "OK\n"},
        {"LIST", "OK\n"},
        {"END 1", "NO not a process of the desktop user\n"},
        {"END self", "NO not a process of the desktop user\n"},
        // nothing of that user runs, which only root can make sure of
        {"ENDALL", ::geteuid() == 0 ? "OK\n" : "NO some processes of the desktop user could not be ended\n"},
        {"ENDALL now", "NO unknown request\n"},
        {"KEY DisableTaskMgr 1", "NO no lock-down key for this value\n"}, // nothing on the desktop for it
        {"KEY NoLogoff x", "NO no lock-down key for this value\n"},
        {"KILL 1", "NO unknown request\n"},
        {"USER extra", "NO unknown request\n"},
        {"", "NO unknown request\n"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(service.answer(c.request), QByteArray(c.answer)) << c.request;
    const QByteArray own = "END " + QByteArray::number(qint64(::getpid()));
    EXPECT_EQ(service.answer(own), QByteArray("NO not a process of the desktop user\n"));
    EXPECT_TRUE(processes.terminated.isEmpty());

    config.desktopUid = 0;
    SeatService forRoot(config, processes);
    EXPECT_EQ(forRoot.answer("ENDALL"), QByteArray("NO no desktop user to act on\n"));
}

// The helper on a thread of its own, listening on a socket in a temporary folder, as the seat helper does.
class ServiceThread {
public:
    ServiceThread(const SeatConfig& config, ProcessControl& processes, const QString& socket)
    {
        m_thread.start();
        m_service = new SeatService(config, processes);
        m_service->moveToThread(&m_thread);
        QMetaObject::invokeMethod(m_service, [&] { listening = m_service->listen(socket, &error); },
            Qt::BlockingQueuedConnection);
    }
    ~ServiceThread()
    {
        QMetaObject::invokeMethod(m_service, [this] { delete m_service; }, Qt::BlockingQueuedConnection);
        m_thread.quit();
        m_thread.wait();
    }

    bool listening = false;
    QString error;

private:
    QThread m_thread;
    SeatService* m_service = nullptr;
};

SeatConfig ownUserConfig()
{
    SeatConfig config;
    config.clientUid = ::getuid();
    config.clientGid = ::getgid();
    config.desktopUid = ::getuid();
    config.desktopGid = ::getgid();
    return config;
}

TEST(SeatService, ANameWithANewlineStaysOneEntryAndTheClientKeepsItsRunner)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // A program of the desktop user whose name would read as a second line "<runner's pid> firefox".
    const qint64 runner = qint64(::getppid());
    const QString forged = QStringLiteral("x\n%1 firefox").arg(runner);
    const QString program = dir.filePath(forged);
    ASSERT_TRUE(QFile::copy(QStringLiteral("/bin/sleep"), program));
    ASSERT_TRUE(QFile::setPermissions(program, QFile::ReadOwner | QFile::ExeOwner));
    QProcess forger;
    forger.start(program, {QStringLiteral("600")});
    ASSERT_TRUE(forger.waitForStarted(10000));

    SystemClock clock;
    LinuxProcessControl all(clock);
    SeatService service(ownUserConfig(), all);
    const QList<QByteArray> lines = service.answer("LIST").split('\n');
    EXPECT_FALSE(lines.contains(QByteArray::number(runner) + " firefox"));
    int found = 0;
    for (const QByteArray& line : lines.mid(1)) {
        if (line.isEmpty())
            continue;
        const QList<QByteArray> words = line.split(' ');
        ASSERT_EQ(words.size(), 2) << line.constData();
        if (words[0].toLongLong() == forger.processId()) {
            EXPECT_EQ(QString::fromUtf8(QByteArray::fromPercentEncoding(words[1])), forged);
            ++found;
        }
    }
    EXPECT_EQ(found, 1);

    // Through the socket: the client's own processes stand, the runner is known by its id.
    const QString socket = dir.filePath(QStringLiteral("seat.sock"));
    ServiceThread thread(ownUserConfig(), all, socket);
    ASSERT_TRUE(thread.listening) << thread.error.toStdString();
    SeatClient seat(socket);
    FakeProcessControl own;
    own.self = ::getpid();
    own.list = {{runner, QStringLiteral("ZorvaneRunner"), true}};
    SeatProcessControl control(own, seat, [runner] { return runner; });
    EXPECT_EQ(FindProcessByName(control, QStringLiteral("firefox")), 0);
    // A list that came late at load (past the client's wait) is asked for again.
    EXPECT_TRUE(QTest::qWaitFor([&] { return FindProcessByName(control, forged) == forger.processId(); },
        test::ProgramWaitMs));
    for (const ProcessEntry& entry : control.processes()) {
        if (entry.pid == runner) {
            EXPECT_EQ(entry.exeName, QStringLiteral("ZorvaneRunner"));
        }
    }
    EXPECT_FALSE(control.terminate(runner));
    EXPECT_FALSE(control.terminate(own.self));
    EXPECT_TRUE(own.terminated.isEmpty());
    forger.kill();
    forger.waitForFinished(10000);
}

TEST(SeatService, ASilentCallerIsCutOff)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    FakeProcessControl processes;
    const QString path = dir.filePath(QStringLiteral("seat.sock"));
    ServiceThread thread(ownUserConfig(), processes, path);
    ASSERT_TRUE(thread.listening) << thread.error.toStdString();
    QLocalSocket silent;
    silent.connectToServer(path);
    ASSERT_TRUE(silent.waitForConnected(10000));
    EXPECT_TRUE(silent.state() == QLocalSocket::UnconnectedState || silent.waitForDisconnected(60000));
    // A caller that asks is still answered.
    SeatClient seat(path);
    EXPECT_TRUE(seat.available());
}

// Run as root, the helper replaces at its path only a socket left from before, and only in a folder no one else writes.
TEST(SeatService, ItListensOnlyInAFolderOfItsOwnAndReplacesNothingButAnOldSocket)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    FakeProcessControl processes;
    const QString file = dir.filePath(QStringLiteral("notes"));
    {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("keep me");
    }
    const QString link = dir.filePath(QStringLiteral("link.sock"));
    ASSERT_TRUE(QFile::link(file, link));
    const QString open = dir.filePath(QStringLiteral("open"));
    ASSERT_TRUE(QDir().mkpath(open));
    ASSERT_EQ(::chmod(QFile::encodeName(open).constData(), 0777), 0);
    for (const QString& path : {file, link, open + QStringLiteral("/seat.sock")}) {
        ServiceThread thread(ownUserConfig(), processes, path);
        EXPECT_FALSE(thread.listening) << path.toStdString();
        EXPECT_TRUE(thread.error.startsWith(QStringLiteral("Refused: "))) << thread.error.toStdString();
    }
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), QByteArray("keep me"));
    EXPECT_TRUE(QFileInfo(link).isSymLink());
    EXPECT_FALSE(QFileInfo::exists(open + QStringLiteral("/seat.sock")));

    // A socket a killed helper left behind is replaced.
    const QString stale = dir.filePath(QStringLiteral("seat.sock"));
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    ASSERT_GE(fd, 0);
    sockaddr_un address {};
    address.sun_family = AF_UNIX;
    const QByteArray native = QFile::encodeName(stale);
    ASSERT_LT(size_t(native.size()), sizeof address.sun_path);
    std::memcpy(address.sun_path, native.constData(), size_t(native.size()));
    ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    ::close(fd);
    ServiceThread thread(ownUserConfig(), processes, stale);
    EXPECT_TRUE(thread.listening) << thread.error.toStdString();
    EXPECT_TRUE(SeatClient(stale).available());
}

TEST(SeatService, EndSignalsThroughAPidfdAndKillsWhatOutlastsTheGrace)
{
    QProcess stubborn;
    stubborn.start(QStringLiteral("/bin/sh"), {QStringLiteral("-c"),
        QStringLiteral("trap '' TERM; echo ready; while :; do sleep 1; done")});
    ASSERT_TRUE(stubborn.waitForStarted(10000));
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return stubborn.readAllStandardOutput().contains("ready"); }, cafe::test::ProgramWaitMs));
    FakeProcessControl processes;
    SeatService service(ownUserConfig(), processes);
    EXPECT_EQ(service.answer("END " + QByteArray::number(stubborn.processId())), QByteArray("OK\n"));
    EXPECT_TRUE(QTest::qWaitFor([&] { return stubborn.state() == QProcess::NotRunning; }, cafe::test::ProgramWaitMs));
    EXPECT_EQ(stubborn.exitStatus(), QProcess::CrashExit);
    EXPECT_TRUE(processes.terminated.isEmpty()); // the helper's own signals, not the process layer's

    // A handle outlives its process: nothing it sends can reach a later process that took the id.
    QProcess brief;
    brief.start(QStringLiteral("/bin/sleep"), {QStringLiteral("600")});
    ASSERT_TRUE(brief.waitForStarted(10000));
    const seat::PidHandle handle(brief.processId());
    ASSERT_TRUE(handle.alive());
    brief.kill();
    ASSERT_TRUE(brief.waitForFinished(10000));
    EXPECT_FALSE(handle.alive());
    EXPECT_FALSE(handle.signal(0));
    EXPECT_EQ(service.answer("END " + QByteArray::number(brief.processId())),
        QByteArray("NO not a process of the desktop user\n"));
}

// A helper that answers keys late and logs what it has answered.
class SlowHelper : public QObject {
public:
    explicit SlowHelper(QStringList& log) : m_log(log), m_server(new QLocalServer(this))
    {
        connect(m_server, &QLocalServer::newConnection, this, [this] {
            while (QLocalSocket* s = m_server->nextPendingConnection())
                connect(s, &QLocalSocket::readyRead, this, [this, s] { serve(s); });
        });
    }
    bool listen(const QString& path) { return m_server->listen(path); }

private:
    void serve(QLocalSocket* s)
    {
        if (!s->canReadLine())
            return;
        const QByteArray verb = s->readLine().split(' ').value(0).trimmed();
        QTimer::singleShot(verb == "KEY" ? 300 : 0, s, [this, s, verb] {
            m_log << QString::fromLatin1(verb);
            s->write("OK\n");
            s->disconnectFromServer();
        });
    }
    QStringList& m_log;
    QLocalServer* m_server;
};

TEST(SeatClient, TheKeysOfTheUnlockAreWrittenBeforeTheDesktopSessionEnds)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("seat.sock"));
    QStringList log;
    QThread thread;
    thread.start();
    auto* helper = new SlowHelper(log);
    helper->moveToThread(&thread);
    bool listening = false;
    QMetaObject::invokeMethod(helper, [&] { listening = helper->listen(path); }, Qt::BlockingQueuedConnection);
    ASSERT_TRUE(listening);
    {
        SeatClient seat(path);
        FakeSessionControl system;
        SeatSessionControl session(system, seat);
        EXPECT_TRUE(seat.applyKey(QStringLiteral("NoLogoff"), 0));
        EXPECT_TRUE(session.logOff());
    }
    QStringList seen;
    QMetaObject::invokeMethod(helper, [&] { seen = log; delete helper; }, Qt::BlockingQueuedConnection);
    thread.quit();
    thread.wait();
    EXPECT_EQ(seen, (QStringList{QStringLiteral("KEY"), QStringLiteral("LOGOFF")}));
}

// A helper whose reset of the desktop user's files runs until `resetEnds`: an ENDALL meanwhile waits for it a
// moment, as the real one does within its limit, and says that it still runs.
class ResettingHelper : public QObject {
public:
    ResettingHelper() : m_server(new QLocalServer(this))
    {
        connect(m_server, &QLocalServer::newConnection, this, [this] {
            while (QLocalSocket* s = m_server->nextPendingConnection())
                connect(s, &QLocalSocket::readyRead, this, [this, s] { serve(s); });
        });
    }
    bool listen(const QString& path) { return m_server->listen(path); }
    void resetEnds()
    {
        m_resetting = false;
        for (QLocalSocket* s : std::exchange(m_waiting, {}))
            answer(s, "OK\n");
    }
    std::atomic_int endAlls{0};

private:
    void serve(QLocalSocket* s)
    {
        if (!s->canReadLine() || s->readLine().trimmed() != "ENDALL")
            return;
        ++endAlls;
        if (!m_resetting)
            return answer(s, "OK\n");
        m_waiting.append(s);
        QTimer::singleShot(200, s, [this, s] {
            if (m_waiting.removeOne(s))
                answer(s, "NO " + QByteArray(seat::resetStillRuns) + '\n');
        });
    }
    static void answer(QLocalSocket* s, const QByteArray& text)
    {
        s->write(text);
        s->disconnectFromServer();
    }
    QLocalServer* m_server;
    bool m_resetting = true;
    QList<QLocalSocket*> m_waiting;
};

// An end of the customer's programs answered while the reset of his files still runs is no; the client's next try,
// queued meanwhile, is answered as soon as that reset has ended, not after a wait of its own.
TEST(SeatClient, TheNextEndLearnsAtOnceThatAResetStillRunningHasEnded)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("seat.sock"));
    QThread thread;
    thread.start();
    auto* helper = new ResettingHelper;
    helper->moveToThread(&thread);
    bool listening = false;
    QMetaObject::invokeMethod(helper, [&] { listening = helper->listen(path); }, Qt::BlockingQueuedConnection);
    ASSERT_TRUE(listening);
    {
        SeatClient seat(path);
        std::optional<bool> first;
        std::optional<bool> next;
        seat.endDesktopPrograms([&](bool ok) { first = ok; });
        ASSERT_TRUE(QTest::qWaitFor([&] { return first.has_value(); }, test::ProgramWaitMs));
        EXPECT_FALSE(*first);
        seat.endDesktopPrograms([&](bool ok) { next = ok; });
        // The first end goes on waiting for the reset (it asks again), and the next waits behind it.
        ASSERT_TRUE(QTest::qWaitFor([&] { return helper->endAlls >= 3 || next.has_value(); }, test::ProgramWaitMs));
        EXPECT_FALSE(next.has_value());
        QMetaObject::invokeMethod(helper, [&] { helper->resetEnds(); }, Qt::BlockingQueuedConnection);
        ASSERT_TRUE(QTest::qWaitFor([&] { return next.has_value(); }, test::ProgramWaitMs));
        EXPECT_TRUE(*next);
    }
    QMetaObject::invokeMethod(helper, [&] { delete helper; }, Qt::BlockingQueuedConnection);
    thread.quit();
    thread.wait();
}

// Out of order only when the helper says so: a helper that does not answer, or does not know the question (an older
// one), tells nothing.
TEST(SeatClient, TheSeatIsOutOfOrderOnlyWhenTheHelperSaysSo)
{
    struct Case {
        const char* what;
        QByteArray answer; // empty: no helper listens
        std::optional<bool> inOrder;
    };
    const Case cases[] = {
        {"in order", "OK\n", true},
        {"out of order", "NO " + QByteArray(seat::outOfOrder) + '\n', false},
        {"an older helper", "NO unknown request\n", std::nullopt},
        {"no helper", {}, std::nullopt},
    };
    for (const Case& c : cases) {
        QTemporaryDir dir;
        ASSERT_TRUE(dir.isValid());
        const QString path = dir.filePath(QStringLiteral("seat.sock"));
        QThread thread;
        thread.start();
        auto* server = new QLocalServer;
        server->moveToThread(&thread);
        const QByteArray answer = c.answer;
        QMetaObject::invokeMethod(server, [&] {
            QObject::connect(server, &QLocalServer::newConnection, server, [server, answer] {
                while (QLocalSocket* s = server->nextPendingConnection())
                    QObject::connect(s, &QLocalSocket::readyRead, s, [s, answer] {
                        if (s->canReadLine() && s->readLine() == "ORDER\n") {
                            s->write(answer);
                            s->disconnectFromServer();
                        }
                    });
            });
            if (!answer.isEmpty())
                server->listen(path);
        }, Qt::BlockingQueuedConnection);
        EXPECT_EQ(SeatClient(path).seatInOrder(), c.inOrder) << c.what;
        QMetaObject::invokeMethod(server, [&] { delete server; }, Qt::BlockingQueuedConnection);
        thread.quit();
        thread.wait();
    }
}

// As root: a session bus that takes the connection and never answers holds the desktop's settings write, not
// the helper, which answers others meanwhile and gives up on the key within its limit.
TEST(SeatService, ASilentSessionBusHoldsUpNeitherTheHelperNorForLong)
{
    if (::geteuid() != 0 || !QFile::exists(QStringLiteral("/usr/bin/gsettings"))
        || !QFile::exists(QStringLiteral("/usr/sbin/useradd")))
        GTEST_SKIP() << "needs root, useradd and gsettings";
    // A user of its own: the helper's guard ends every process of the desktop user, and a shared one such as
    // nobody runs other tests' servers.
    const QString name = QStringLiteral("zbus%1").arg(::getpid());
    const auto run = [](const QString& program, const QStringList& arguments) {
        QProcess p;
        p.start(program, arguments);
        return p.waitForFinished(120000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
    };
    ASSERT_TRUE(run(QStringLiteral("/usr/sbin/useradd"),
        {QStringLiteral("--no-create-home"), QStringLiteral("--shell"), QStringLiteral("/usr/sbin/nologin"), name}));
    const auto removed = qScopeGuard([&] { run(QStringLiteral("/usr/sbin/userdel"), {QStringLiteral("--force"), name}); });
    const passwd* user = ::getpwnam(name.toLocal8Bit().constData());
    ASSERT_NE(user, nullptr);
    const uid_t uid = user->pw_uid;
    const gid_t gid = user->pw_gid;
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    ::chmod(QFile::encodeName(dir.path()).constData(), 0755);
    QLocalServer bus;
    bus.setSocketOptions(QLocalServer::WorldAccessOption);
    ASSERT_TRUE(bus.listen(dir.filePath(QStringLiteral("bus"))));
    QList<QLocalSocket*> held;
    QObject::connect(&bus, &QLocalServer::newConnection, [&] {
        while (QLocalSocket* s = bus.nextPendingConnection())
            held.append(s);
    });

    SeatConfig config = ownUserConfig();
    config.desktopUser = name;
    config.desktopUid = uid;
    config.desktopGid = gid;
    config.desktopHome = dir.path();
    config.desktopEnvironment = {QStringLiteral("GSETTINGS_BACKEND=dconf"),
        QStringLiteral("DBUS_SESSION_BUS_ADDRESS=unix:path=") + bus.fullServerName()};
    FakeProcessControl processes;
    const QString path = dir.filePath(QStringLiteral("seat.sock"));
    ServiceThread thread(config, processes, path);
    ASSERT_TRUE(thread.listening) << thread.error.toStdString();

    QLocalSocket key;
    key.connectToServer(path);
    ASSERT_TRUE(key.waitForConnected(10000));
    key.write("KEY NoLogoff 1\n");
    key.flush();
    // gsettings waits on the bus
    ASSERT_TRUE(QTest::qWaitFor([&] { return !held.isEmpty(); }, cafe::test::ProgramWaitMs));
    SeatClient seat(path);
    EXPECT_TRUE(seat.request("USER", std::chrono::milliseconds(60000)).ok);
    EXPECT_FALSE(key.waitForReadyRead(0)) << "the key was answered before the caller who came later";
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return key.bytesAvailable() > 0 || key.waitForReadyRead(100); }, cafe::test::ProgramWaitMs));
    EXPECT_EQ(key.readAll(), QByteArray("NO the desktop's settings refused the key\n"));
    qDeleteAll(held);
}

} // namespace
} // namespace cafe
