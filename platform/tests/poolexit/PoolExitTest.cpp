// A program ends cleanly while worker threads still keep idle connections in their pools.

#include "platform/Database.h"
#include "testsupport/PgTestCluster.h"

#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace cafe;

namespace {

// Runs the probe the given number of times; the runs that did not end by returning 0, with how they ended.
QStringList badEnds(const QString& locator, int runs)
{
    QStringList bad;
    for (int run = 0; run < runs; ++run) {
        QProcess probe;
        probe.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        probe.start(QStringLiteral(POOL_EXIT_PROBE), {locator, QStringLiteral("6")});
        if (!probe.waitForFinished(120000)) {
            probe.kill();
            probe.waitForFinished();
            bad << QStringLiteral("run %1 did not end").arg(run);
        } else if (probe.exitStatus() != QProcess::NormalExit) {
            bad << QStringLiteral("run %1 crashed").arg(run);
        } else if (probe.exitCode() != 0) {
            bad << QStringLiteral("run %1 exited with %2").arg(run).arg(probe.exitCode());
        }
    }
    return bad;
}

TEST(PoolExit, FiftyEndsWithWorkersHoldingConnectionsAllExitCleanlyOnBothBackends)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString file = dir.filePath(QStringLiteral("cafe.db"));
    Database::open(file, Database::OpenMode::CreateIfMissing).exec(QStringLiteral("CREATE TABLE T (V INTEGER)"));
    const QString server = test::PgTestCluster::instance().createDatabase();
    for (const QString& locator : {file, server})
        EXPECT_EQ(badEnds(locator, 50), QStringList()) << locator.toStdString();
}

} // namespace
