/*
 * Drives the control against real processes: renamed copies of sleep, touch, and shells that turn
 * into such a copy. The grace runs on a manual clock, so a test decides when it is over, while the
 * processes themselves act in real time and are waited for by polling. Programs that would sleep
 * for 30 seconds are noted in `started`, and the fixture kills them after the test. The main
 * function sets up the Qt application before the tests run.
 */
#include "platform/process/LinuxProcessControl.h"
#include "testsupport/WaitFor.h"

#include "testsupport/ManualClock.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <csignal>

using namespace cafe;

namespace {

// A renamed copy of a small system binary stands in for a browser: its exe link names the copy.
QString copyOfSleep(const QTemporaryDir& dir, const QString& name)
{
    const QString target = dir.filePath(name);
    EXPECT_TRUE(QFile::copy(QStringLiteral("/bin/sleep"), target));
    QFile::setPermissions(target, QFile::permissions(target) | QFileDevice::ExeOwner);
    return target;
}

bool alive(qint64 pid)
{
    // A zombie has no exe link any more: it has ended.
    return !QFile::symLinkTarget(QStringLiteral("/proc/%1/exe").arg(pid)).isEmpty();
}

// The answer comes from a fresh look after the wait, so a wait that ran out gives false unless the
// process has ended by then.
bool waitUntilGone(qint64 pid)
{
    cafe::test::waitFor([&] { return !alive(pid); }, cafe::test::ProgramWaitMs);
    return !alive(pid);
}

qint64 findByName(ProcessControl& control, const QString& name)
{
    for (const ProcessEntry& entry : control.processes()) {
        if (entry.exeName == name)
            return entry.pid;
    }
    return 0;
}

class LinuxProcessControlTest : public ::testing::Test {
protected:
    // Runs after a failed assertion too, so a sleeping copy does not outlive its test. For an id
    // that no longer exists, kill() just fails.
    void TearDown() override
    {
        for (const qint64 pid : started)
            ::kill(static_cast<pid_t>(pid), SIGKILL);
    }
    QTemporaryDir dir;
    // Declared before the control, which keeps a reference to it: members are destroyed in reverse
    // order, so the clock outlives the control.
    test::ManualClock clock;
    LinuxProcessControl control {clock, std::chrono::milliseconds(2000)};
    QList<qint64> started;
};

TEST_F(LinuxProcessControlTest, StartedProgramIsListedUnderItsExecutableName)
{
    const QString program = copyOfSleep(dir, QStringLiteral("Kiosk Browser"));
    QString error;
    const qint64 pid = control.start(program, {QStringLiteral("30")}, &error);
    ASSERT_GT(pid, 0) << error.toStdString();
    started.append(pid);
    EXPECT_EQ(findByName(control, QStringLiteral("Kiosk Browser")), pid);
    const auto list = control.processes();
    const auto it = std::find_if(list.begin(), list.end(), [pid](const ProcessEntry& e) { return e.pid == pid; });
    ASSERT_NE(it, list.end());
    EXPECT_TRUE(it->ownUser);
    EXPECT_TRUE(std::is_sorted(list.begin(), list.end(),
                               [](const ProcessEntry& a, const ProcessEntry& b) { return a.pid < b.pid; }));
    EXPECT_EQ(findByName(control, QFileInfo(QCoreApplication::applicationFilePath()).fileName()), control.ownPid());
}

TEST_F(LinuxProcessControlTest, ArgumentsReachTheProgramAsTheyStandWithoutAShell)
{
    const QString marker = dir.filePath(QStringLiteral("made by touch; not by a shell"));
    // A shell would run the $(...) part and strip the quotes, and would split the marker's name at
    // its semicolon; here both must come out as file names, letter for letter.
    const QString quoted = dir.filePath(QStringLiteral("$(touch injected) 'x' \"y\""));
    const qint64 pid = control.start(QStringLiteral("/usr/bin/touch"), {marker, quoted});
    ASSERT_GT(pid, 0);
    cafe::test::waitFor([&] { return QFileInfo::exists(marker) && QFileInfo::exists(quoted); },
        cafe::test::ProgramWaitMs);
    EXPECT_TRUE(QFileInfo::exists(marker));
    EXPECT_TRUE(QFileInfo::exists(quoted));
    // A relative path, looked up in the test's own working folder, which is also the one touch was
    // started in.
    EXPECT_FALSE(QFileInfo::exists(QStringLiteral("injected")));
}

TEST_F(LinuxProcessControlTest, AProgramStartsInTheFolderGiven)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString made = folder.filePath(QStringLiteral("made here"));
    // The name is relative, so the file appears under `folder` only if the child's working folder
    // was set to it.
    ASSERT_GT(control.start(QStringLiteral("/usr/bin/touch"), {QStringLiteral("made here")}, nullptr, folder.path()), 0);
    cafe::test::waitFor([&] { return QFileInfo::exists(made); }, cafe::test::ProgramWaitMs);
    EXPECT_TRUE(QFileInfo::exists(made));
}

TEST_F(LinuxProcessControlTest, MissingProgramIsNotStarted)
{
    QString error;
    EXPECT_EQ(control.start(dir.filePath(QStringLiteral("nothing here")), {}, &error), 0);
    EXPECT_FALSE(error.isEmpty());
    EXPECT_EQ(control.start(dir.path(), {}, &error), 0); // a folder
}

TEST_F(LinuxProcessControlTest, TerminateEndsAProcessAndNeverThisOne)
{
    const qint64 pid = control.start(copyOfSleep(dir, QStringLiteral("browser")), {QStringLiteral("30")});
    ASSERT_GT(pid, 0);
    started.append(pid);
    EXPECT_TRUE(control.terminate(pid));
    // The clock is not advanced in this test, so the end has to come from the first request, not
    // from the grace running out.
    EXPECT_TRUE(waitUntilGone(pid));
    EXPECT_FALSE(control.terminate(control.ownPid()));
    EXPECT_FALSE(control.terminate(0));
}

// The shell ignores SIGTERM and then replaces itself with the copy given as $0, so the process id
// from start() stays valid for the copy.
TEST_F(LinuxProcessControlTest, AProcessThatIgnoresTheRequestIsKilledAfterTheGrace)
{
    const QString program = copyOfSleep(dir, QStringLiteral("stubborn"));
    // An ignored SIGTERM stays ignored across exec.
    const qint64 pid = control.start(QStringLiteral("/bin/sh"),
                                     {QStringLiteral("-c"), QStringLiteral("trap '' TERM; exec \"$0\" 30"), program});
    ASSERT_GT(pid, 0);
    started.append(pid);
    // Until exec has happened the process is listed under the shell's name. Waiting for the new
    // name also proves that the trap is set; a SIGTERM sent earlier could end the shell.
    cafe::test::waitFor([&] { return findByName(control, QStringLiteral("stubborn")) == pid; },
        cafe::test::ProgramWaitMs);
    ASSERT_EQ(findByName(control, QStringLiteral("stubborn")), pid);
    ASSERT_TRUE(control.terminate(pid));
    // Real time for the SIGTERM to arrive: a process that did not ignore it would be gone by the
    // next check.
    QTest::qWait(200);
    EXPECT_TRUE(alive(pid));
    // 1999 ms is one short of the grace of 2000 ms, so the kill must not have come yet; the 1 ms
    // below completes it.
    clock.advance(std::chrono::milliseconds(1999));
    EXPECT_TRUE(alive(pid));
    clock.advance(std::chrono::milliseconds(1));
    EXPECT_TRUE(waitUntilGone(pid));
}

TEST_F(LinuxProcessControlTest, AnEndStillInItsGraceIsFinishedWhenTheControlGoes)
{
    const QString program = copyOfSleep(dir, QStringLiteral("lingering"));
    qint64 pid = 0;
    {
        // Destroyed at the end of the block with its 300 ms still pending. The test does not
        // advance the clock, so the destructor has to see the end through.
        LinuxProcessControl quitting(clock, std::chrono::milliseconds(300));
        pid = quitting.start(QStringLiteral("/bin/sh"),
                             {QStringLiteral("-c"), QStringLiteral("trap '' TERM; exec \"$0\" 30"), program});
        ASSERT_GT(pid, 0);
        started.append(pid);
        cafe::test::waitFor([&] { return findByName(quitting, QStringLiteral("lingering")) == pid; },
            cafe::test::ProgramWaitMs);
        ASSERT_EQ(findByName(quitting, QStringLiteral("lingering")), pid);
        ASSERT_TRUE(quitting.terminate(pid));
    }
    EXPECT_TRUE(waitUntilGone(pid));
}

} // namespace

int main(int argc, char** argv)
{
    // Has to exist before the tests: applicationFilePath() and the event handling in qWait() need
    // it.
    QCoreApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
