// The real programs: the stub client and the runner, copied into a folder with blanks, bonded through a
// temporary runtime folder. Bounds are loose: real processes on a busy machine.
#include "platform/bond/Bond.h"
#include "platform/process/LinuxProcessControl.h"
#include "testsupport/ManualClock.h"
#include "testsupport/WaitFor.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <csignal>

using namespace cafe;

namespace {

class RunnerSmokeTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(QDir().mkpath(binDir()));
        for (const char* name : {"ZorvaneClient", "ZorvaneRunner"}) {
            const QString target = QDir(binDir()).filePath(QString::fromLatin1(name));
            ASSERT_TRUE(QFile::copy(QStringLiteral(CAFE_BIN_DIR "/") + QString::fromLatin1(name), target));
        }
        bond::setFolder(runtime.path());
    }
    void TearDown() override
    {
        // A client that was starting may still start a runner of its own: sweep until none of them is left, since
        // a stray one would outlive the test (and hold its output open).
        test::waitFor(
            [&] {
                bool any = false;
                for (const ProcessEntry& e : processes.processes()) {
                    if (e.exeName.startsWith(QLatin1String("Zorvane")) && owned(e.pid)) {
                        any = true;
                        ::kill(static_cast<pid_t>(e.pid), SIGKILL);
                    }
                }
                return !any;
            },
            test::ProgramWaitMs);
        bond::setFolder(QString());
    }
    QString binDir() const { return work.filePath(QStringLiteral("cafe programs")); }

    // Only the copies this test started, never another run's programs.
    bool owned(qint64 pid) const
    {
        return QFile::symLinkTarget(QStringLiteral("/proc/%1/exe").arg(pid)).startsWith(binDir());
    }
    QList<qint64> running(const QString& name)
    {
        QList<qint64> pids;
        for (const ProcessEntry& e : processes.processes()) {
            if (e.exeName == name && owned(e.pid))
                pids.append(e.pid);
        }
        return pids;
    }
    QProcessEnvironment environment(const QString& runtimeFolder) const
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtimeFolder);
        // The client keeps its settings, Local.mdb and lock-down record here, never in the user's own folders.
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), work.filePath(QStringLiteral("config")));
        env.insert(QStringLiteral("XDG_DATA_HOME"), work.filePath(QStringLiteral("data")));
        env.insert(QStringLiteral("GSETTINGS_BACKEND"), QStringLiteral("memory"));
        return env;
    }
    qint64 start(const QString& name, const QStringList& arguments = {})
    {
        QProcess process;
        process.setProgram(QDir(binDir()).filePath(name));
        process.setArguments(arguments);
        process.setProcessEnvironment(environment(runtime.path()));
        qint64 pid = 0;
        return process.startDetached(&pid) ? pid : 0;
    }
    static bool waitFor(const std::function<bool()>& condition, int ms) { return test::waitFor(condition, ms); }
    static bool alive(qint64 pid) { return test::processLives(pid); }

    QTemporaryDir work;
    QTemporaryDir runtime;
    test::ManualClock clock;
    LinuxProcessControl processes {clock};
};

TEST_F(RunnerSmokeTest, KilledClientComesBackAndACloseEndsTheRunner)
{
    const qint64 client = start(QStringLiteral("ZorvaneClient"));
    ASSERT_GT(client, 0);
    ASSERT_TRUE(waitFor([&] { return bond::isPresent(QStringLiteral("ZorvaneRunner")); }, test::ProgramWaitMs));
    ASSERT_EQ(running(QStringLiteral("ZorvaneRunner")).size(), 1);
    const qint64 runner = running(QStringLiteral("ZorvaneRunner")).at(0);

    // A second runner ends at once; the first goes on.
    const qint64 second = start(QStringLiteral("ZorvaneRunner"));
    ASSERT_GT(second, 0);
    EXPECT_TRUE(waitFor([&] { return !alive(second); }, test::ProgramWaitMs));
    EXPECT_TRUE(alive(runner));

    ::kill(static_cast<pid_t>(client), SIGKILL);
    ASSERT_TRUE(waitFor(
        [&] {
            const auto clients = running(QStringLiteral("ZorvaneClient"));
            return !clients.isEmpty() && clients.at(0) != client && bond::isPresent(QStringLiteral("ZorvaneClient"));
        },
        test::ProgramWaitMs));
    const qint64 restarted = running(QStringLiteral("ZorvaneClient")).at(0);

    // The new client starts a runner of its own, which ends at once since one runs already; an end of the client
    // before that runner has looked would leave it watching, as a runner always did when its close came early.
    // The client starts it before its event loop runs, so once the client answers that runner has been started.
    ASSERT_TRUE(waitFor([&] { return bond::answers(QStringLiteral("ZorvaneClient"), 1000); }, test::ProgramWaitMs));
    ASSERT_TRUE(waitFor([&] { return running(QStringLiteral("ZorvaneRunner")) == QList<qint64> {runner}; },
        test::ProgramWaitMs));

    // A signal ends the client alone: the runner starts it again.
    ::kill(static_cast<pid_t>(restarted), SIGTERM);
    ASSERT_TRUE(waitFor(
        [&] {
            const auto clients = running(QStringLiteral("ZorvaneClient"));
            return clients.size() == 1 && clients.at(0) != restarted && !alive(restarted)
                && bond::LifeLock::holder(QStringLiteral("ZorvaneClient")) == clients.at(0);
        },
        test::ProgramWaitMs));
    EXPECT_TRUE(alive(runner));
    const qint64 third = running(QStringLiteral("ZorvaneClient")).at(0);
    // Its own runner ends at once too, as above.
    ASSERT_TRUE(waitFor([&] { return bond::answers(QStringLiteral("ZorvaneClient"), 1000); }, test::ProgramWaitMs));
    ASSERT_TRUE(waitFor([&] { return running(QStringLiteral("ZorvaneRunner")) == QList<qint64> {runner}; },
        test::ProgramWaitMs));

    // The client's own end (the staff's terminate) closes the runner first; then nothing starts it again.
    ASSERT_TRUE(bond::sendClose(QStringLiteral("ZorvaneRunner")));
    EXPECT_TRUE(waitFor([&] { return !alive(runner); }, test::ProgramWaitMs));
    ::kill(static_cast<pid_t>(third), SIGTERM);
    EXPECT_TRUE(waitFor([&] { return !alive(third); }, test::ProgramWaitMs));
    // No runner is left to start it again.
    EXPECT_TRUE(running(QStringLiteral("ZorvaneRunner")).isEmpty());
    EXPECT_TRUE(running(QStringLiteral("ZorvaneClient")).isEmpty());
    EXPECT_FALSE(bond::isPresent(QStringLiteral("ZorvaneClient")));
}

TEST_F(RunnerSmokeTest, AStoppedClientIsNeverJoinedAndIsEndedBeforeTheNextStarts)
{
    // The runner first; it starts the client. Its own unanswered limit: a shorter one could end a client that is
    // only slow to start on a loaded machine, and then the next one, before any of them answered.
    const qint64 runner = start(QStringLiteral("ZorvaneRunner"));
    ASSERT_GT(runner, 0);
    ASSERT_TRUE(waitFor([&] { return running(QStringLiteral("ZorvaneClient")).size() == 1
                                     && bond::answers(QStringLiteral("ZorvaneClient"), 1000); }, test::ProgramWaitMs));
    const qint64 client = running(QStringLiteral("ZorvaneClient")).at(0);
    EXPECT_EQ(bond::LifeLock::holder(QStringLiteral("ZorvaneClient")), client);

    ::kill(static_cast<pid_t>(client), SIGSTOP);
    // Stopped: its name still takes connections, but it does not answer, and no second client comes.
    EXPECT_TRUE(bond::isPresent(QStringLiteral("ZorvaneClient")));
    EXPECT_FALSE(bond::answers(QStringLiteral("ZorvaneClient"), 500));
    bool joined = false;
    ASSERT_TRUE(waitFor(
        [&] {
            const auto clients = running(QStringLiteral("ZorvaneClient"));
            joined = joined || clients.size() > 1 || (clients.size() == 1 && clients.at(0) != client && alive(client));
            return !alive(client);
        },
        test::ProgramWaitMs));
    EXPECT_FALSE(joined);
    // Once it is gone a new one starts.
    EXPECT_TRUE(waitFor(
        [&] {
            const auto clients = running(QStringLiteral("ZorvaneClient"));
            return clients.size() == 1 && clients.at(0) != client;
        },
        test::ProgramWaitMs));
    EXPECT_TRUE(alive(runner));
}

TEST_F(RunnerSmokeTest, ASecondRunnerSaysPlainlyThatTheWorkstationRunsTheClientsOwnIsQuietAndASignalledRunnerEndsItsClient)
{
    const qint64 runner = start(QStringLiteral("ZorvaneRunner"));
    ASSERT_GT(runner, 0);
    ASSERT_TRUE(waitFor([&] { return running(QStringLiteral("ZorvaneClient")).size() == 1
                                     && bond::answers(QStringLiteral("ZorvaneClient"), 1000); }, test::ProgramWaitMs));
    const qint64 client = running(QStringLiteral("ZorvaneClient")).at(0);

    // Started by hand once more; then as the client starts one at each of its starts.
    const auto second = [&](const QStringList& arguments) {
        QProcess process;
        process.setProcessEnvironment(environment(runtime.path()));
        process.start(QDir(binDir()).filePath(QStringLiteral("ZorvaneRunner")), arguments);
        EXPECT_TRUE(process.waitForFinished(test::ProgramWaitMs));
        EXPECT_EQ(process.exitCode(), 0);
        return process.readAllStandardError();
    };
    EXPECT_EQ(second({}), QByteArray("ZorvaneRunner: this workstation already runs (its client is watched by the "
                                     "ZorvaneRunner started first); nothing else to start\n"));
    EXPECT_EQ(second({QString::fromLatin1(bond::RunnerFromClient)}), QByteArray());

    ::kill(static_cast<pid_t>(runner), SIGTERM);
    EXPECT_TRUE(waitFor([&] { return !alive(client) && !alive(runner); }, test::ProgramWaitMs));
    EXPECT_TRUE(running(QStringLiteral("ZorvaneClient")).isEmpty());
}

TEST_F(RunnerSmokeTest, ARunnerThatCannotListenFailsWithItsReasonAndStartsNoClient)
{
    // A runtime folder whose socket path is longer than a local socket's name may be.
    const QString folder = work.filePath(QString(100, QLatin1Char('r')));
    ASSERT_TRUE(QDir().mkpath(folder));
    ASSERT_TRUE(QFile::setPermissions(folder,
        QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner));
    QProcess runner;
    runner.setProcessEnvironment(environment(folder));
    runner.start(QDir(binDir()).filePath(QStringLiteral("ZorvaneRunner")), {});
    ASSERT_TRUE(runner.waitForFinished(test::ProgramWaitMs));
    EXPECT_EQ(runner.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(runner.exitCode(), 1);
    EXPECT_TRUE(runner.readAllStandardError().contains("ZorvaneRunner cannot watch the client: "));
    EXPECT_TRUE(running(QStringLiteral("ZorvaneClient")).isEmpty());
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
