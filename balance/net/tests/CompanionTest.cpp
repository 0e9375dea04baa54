#include "balance/net/Companion.h"
#include "NetTestSupport.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

using namespace cafe::balance;

namespace {

class RecordingProcesses final : public ProcessLookup {
public:
    qint64 findByName(const QString& name) override
    {
        looked << name;
        return running;
    }
    bool start(const QString& path) override
    {
        started << path;
        return true;
    }
    void end(qint64 pid) override { ended << pid; }
    qint64 running = 0;
    QStringList looked, started;
    QList<qint64> ended;
};

TEST(Companion, StartedOnlyWhenPresentAndNotRunningAndEndedAtExit)
{
    QTemporaryDir folder;
    RecordingProcesses p;
    startCompanion(p, folder.path());
    EXPECT_TRUE(p.started.isEmpty()); // not there

    QFile::copy("/bin/true", folder.filePath("QMX"));
    p.running = 4242;
    startCompanion(p, folder.path());
    EXPECT_TRUE(p.started.isEmpty()); // already running
    p.running = 0;
    startCompanion(p, folder.path());
    EXPECT_EQ(p.started, QStringList{folder.filePath("QMX")});

    p.running = 4242; // started by someone else: ended all the same
    endCompanion(p);
    EXPECT_EQ(p.ended, QList<qint64>{4242});
}

TEST(Companion, TheProcLookupFindsAndEndsAProgramByNameWithoutRegardToCase)
{
    cafe::balance::test::coreApplication();
    QTemporaryDir folder;
    ASSERT_TRUE(QFile::copy("/bin/sleep", folder.filePath("QMX")));
    QFile(folder.filePath("QMX")).setPermissions(QFileDevice::ExeOwner | QFileDevice::ReadOwner);
    QProcess companion;
    companion.start(folder.filePath("QMX"), {"60"});
    ASSERT_TRUE(companion.waitForStarted(5000));
    ProcProcessLookup lookup;
    qint64 found = 0;
    for (int i = 0; i < 50 && found == 0; ++i) {
        found = lookup.findByName("qmx");
        if (!found)
            QThread::msleep(20);
    }
    EXPECT_EQ(found, companion.processId());
    lookup.end(found);
    EXPECT_TRUE(companion.waitForFinished(5000));
    EXPECT_EQ(lookup.findByName("QMX"), 0);
}

} // namespace
