/*
 * Checks how the companion program is started and ended, first against a fake process layer and
 * then against real Linux processes. With the fake, the test sets the process list by hand and
 * reads back the recorded starts and terminations. With the real layer, a copy of a system binary
 * runs under the companion's name and must be found and ended by that name.
 */
#include "balance/net/Companion.h"
#include "testsupport/WaitFor.h"
#include "NetTestSupport.h"

#include "common/Clock.h"
#include "platform/process/FakeProcessControl.h"
#include "platform/process/LinuxProcessControl.h"
#include "platform/processwindow/ProcessWindowHelpers.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

using namespace cafe::balance;

namespace {

TEST(Companion, StartedOnlyWhenPresentAndNotRunningAndEndedAtExit)
{
    QTemporaryDir folder;
    cafe::FakeProcessControl p;
    startCompanion(p, folder.path());
    EXPECT_TRUE(p.starts.isEmpty()); // not there

    QFile::copy("/bin/true", folder.filePath("QMX"));
    p.list = {{4242, "QMX", true}};
    startCompanion(p, folder.path());
    EXPECT_TRUE(p.starts.isEmpty()); // already running
    // The file stays in the folder, so only the running condition changes and this call must start
    // it.
    p.list.clear();
    startCompanion(p, folder.path());
    ASSERT_EQ(p.starts.size(), 1);
    EXPECT_EQ(p.starts.at(0).program, folder.filePath("QMX"));

    p.list = {{4242, "QMX", true}}; // started by someone else: ended all the same
    endCompanion(p);
    EXPECT_EQ(p.terminated, QList<qint64>{4242});
}

TEST(Companion, TheProcessLayerFindsAndEndsItByNameWithoutRegardToCase)
{
    cafe::balance::test::coreApplication();
    QTemporaryDir folder;
    // The copy sleeps for 60 seconds, so it is still alive when it is looked up and ended.
    ASSERT_TRUE(QFile::copy("/bin/sleep", folder.filePath("QMX")));
    QFile(folder.filePath("QMX")).setPermissions(QFileDevice::ExeOwner | QFileDevice::ReadOwner);
    QProcess companion;
    companion.start(folder.filePath("QMX"), {"60"});
    ASSERT_TRUE(companion.waitForStarted(cafe::test::ProgramWaitMs));
    cafe::SystemClock clock;
    cafe::LinuxProcessControl processes(clock);
    qint64 found = 0;
    cafe::test::waitFor([&] { return (found = cafe::FindProcessByName(processes, "qmx")) != 0; },
        cafe::test::ProgramWaitMs);
    EXPECT_EQ(found, companion.processId());
    endCompanion(processes);
    EXPECT_TRUE(companion.waitForFinished(cafe::test::ProgramWaitMs));
    // 0 means that no such process was found.
    EXPECT_EQ(cafe::FindProcessByName(processes, "QMX"), 0);
}

} // namespace
