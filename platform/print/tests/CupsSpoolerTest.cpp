/*
 * Checks the CUPS spooler and the page counter, mostly against a real scheduler that the fixture
 * starts once for the suite. The fixture's tests open their own spooler on that server, submit
 * documents and compare what the spooler reads back; TearDown() then cancels the jobs left over,
 * because the tests count on finding their queues empty. The tests for an unreachable scheduler
 * and for countDocumentPages() need no server and stand outside the fixture.
 */
#include "platform/print/CupsSpooler.h"
#include "testsupport/WaitFor.h"
#include "platform/print/PageCount.h"

#include "testsupport/CupsTestServer.h"

#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <memory>

using namespace cafe;
using cafe::test::CupsTestServer;

namespace {

// One scheduler for the whole program, with two queues; each test cleans up its own jobs.
class CupsSpoolerTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        server = std::make_unique<CupsTestServer>(true);
        server->addQueue(QStringLiteral("COLOR1"));
        server->addQueue(QStringLiteral("LASER"));
        // One three-page file serves many tests; submitting it again makes a new job each time.
        pdf3 = server->writeFile(QStringLiteral("three.pdf"), test::minimalPdf(3));
    }
    static void TearDownTestSuite() { server.reset(); }

    void TearDown() override
    {
        // The tests' own spoolers are local to their bodies and gone by now, so the cleanup opens
        // another.
        CupsSpooler spooler(server->socketPath());
        for (const QString& printer : spooler.printers())
            for (const PrintJob& job : spooler.jobs(printer))
                spooler.cancel(printer, job.id);
    }

    static std::unique_ptr<CupsTestServer> server;
    static QString pdf3;
};

std::unique_ptr<CupsTestServer> CupsSpoolerTest::server;
QString CupsSpoolerTest::pdf3;

TEST_F(CupsSpoolerTest, ListsQueuesAndTheirJobsAsThisComputersOwn)
{
    CupsSpooler spooler(server->socketPath());
    EXPECT_EQ(spooler.printers(), (QStringList{QStringLiteral("COLOR1"), QStringLiteral("LASER")}));
    const int first = server->submit(QStringLiteral("COLOR1"), pdf3);
    const int second = server->submit(QStringLiteral("COLOR1"), pdf3);
    // A job in the other queue shows that jobs() keeps to the printer it is given. Submitted last,
    // it also has the highest identifier of the three.
    const int other = server->submit(QStringLiteral("LASER"), pdf3);

    const QList<PrintJob> jobs = spooler.jobs(QStringLiteral("COLOR1"));
    ASSERT_EQ(jobs.size(), 2);
    EXPECT_EQ(jobs[0].id, first);
    EXPECT_EQ(jobs[1].id, second);
    EXPECT_EQ(jobs[0].printer, QStringLiteral("COLOR1"));
    EXPECT_EQ(jobs[0].status, PrintJobStatus::None);
    EXPECT_FALSE(jobs[0].gone);
    EXPECT_TRUE(spooler.ownMachineNames().contains(jobs[0].machineName, Qt::CaseInsensitive))
        << jobs[0].machineName.toStdString();
    EXPECT_EQ(spooler.jobs(QStringLiteral("COLOR1"), 1).size(), 1);
    // The bound is exclusive: after `first`, only `second` is left.
    const QList<PrintJob> later = spooler.jobs(QStringLiteral("COLOR1"), 127, first);
    ASSERT_EQ(later.size(), 1);
    EXPECT_EQ(later[0].id, second);
    // Identifiers run across all queues, so nothing in COLOR1 comes after the LASER job.
    EXPECT_TRUE(spooler.jobs(QStringLiteral("COLOR1"), 127, other).isEmpty());

    const QList<PrintJob> all = spooler.allJobs(127);
    ASSERT_EQ(all.size(), 3);
    // The list spans both queues in the order of submission, which puts the LASER job third.
    EXPECT_EQ(all[2].id, other);
    EXPECT_EQ(all[2].printer, QStringLiteral("LASER"));

    // The survey leaves out what it does not need; reading the job once more gives the rest.
    const auto full = spooler.job(QStringLiteral("COLOR1"), first);
    // An ASSERT, because the lines below dereference the optional.
    ASSERT_TRUE(full.has_value());
    EXPECT_FALSE(full->userName.isEmpty());
    EXPECT_FALSE(full->document.isEmpty());
}

TEST_F(CupsSpoolerTest, PauseResumeAndCancelReachTheScheduler)
{
    CupsSpooler spooler(server->socketPath());
    const QString printer = QStringLiteral("COLOR1");
    const int id = server->submit(printer, pdf3);

    ASSERT_TRUE(spooler.pause(printer, id)) << spooler.lastError().toStdString();
    // The job is read again after each command, so the check rests on the scheduler's state and
    // not on the command's own answer.
    EXPECT_EQ(spooler.job(printer, id)->status, PrintJobStatus::Paused);
    ASSERT_TRUE(spooler.resume(printer, id)) << spooler.lastError().toStdString();
    EXPECT_EQ(spooler.job(printer, id)->status, PrintJobStatus::None);
    ASSERT_TRUE(spooler.cancel(printer, id)) << spooler.lastError().toStdString();

    const auto gone = spooler.job(printer, id);
    // A cancelled job can still be read by its identifier, marked as gone, while the queue's list
    // leaves it out.
    ASSERT_TRUE(gone.has_value());
    EXPECT_TRUE(gone->gone);
    EXPECT_TRUE(spooler.jobs(printer).isEmpty());
    // A job that is gone takes no command.
    EXPECT_FALSE(spooler.pause(printer, id));
    // An identifier that was not given out yields no job at all, unlike the cancelled one above.
    EXPECT_FALSE(spooler.job(printer, 99999).has_value());
}

// A raw queue reports no impressions: the pages come from the document that the owner fetches.
TEST_F(CupsSpoolerTest, CountsThePagesOfTheDocument)
{
    CupsSpooler spooler(server->socketPath());
    const QString printer = QStringLiteral("LASER");
    struct Case {
        const char* file;
        QByteArray content;
        int pages;
    };
    // In the last two cases the document gives no count: the text has neither signature, and the
    // broken file starts like a PDF but cannot be loaded. countDocumentPages() returns 0 for them
    // and pageCount() raises that to 1.
    const Case cases[] = {
        {"three.pdf", test::minimalPdf(3), 3},
        {"one.pdf", test::minimalPdf(1), 1},
        {"four.ps", test::minimalPostScript(4), 4},
        {"plain.txt", "no pages to count here\n", 1},
        {"broken.pdf", "%PDF-1.4\nnot really\n", 1},
    };
    for (const Case& c : cases) {
        // Earlier cases' jobs stay in the queue until TearDown(), so each count must belong to the
        // identifier asked for.
        const int id = server->submit(printer, server->writeFile(QLatin1String(c.file), c.content),
            {QStringLiteral("raw")});
        EXPECT_EQ(spooler.pageCount(printer, id), c.pages) << c.file << ": " << spooler.lastError().toStdString();
    }
}

TEST_F(CupsSpoolerTest, AnotherMachinesJobCarriesItsName)
{
    CupsSpooler spooler(server->socketPath());
    // The host name is passed as a job option, which gives a job from elsewhere without a second
    // machine.
    const int id = server->submit(QStringLiteral("COLOR1"), pdf3,
        {QStringLiteral("job-originating-host-name=OTHERPC")}, true);
    const auto job = spooler.job(QStringLiteral("COLOR1"), id);
    ASSERT_TRUE(job.has_value());
    EXPECT_EQ(job->machineName, QStringLiteral("OTHERPC"));
}

// The scheduler hides the host and user of other people's jobs: such a job shows no machine name.
TEST_F(CupsSpoolerTest, ARequesterWhoIsNotTheOwnerSeesNoMachineName)
{
    const int id = server->submit(QStringLiteral("COLOR1"), pdf3);
    // The same socket, but asking under another user name than the one that submitted the job.
    CupsSpooler stranger(server->socketPath(), 0, QStringLiteral("nobody"));
    const auto jobs = stranger.jobs(QStringLiteral("COLOR1"));
    // The job itself stays visible to the stranger; it is the machine name that must not match.
    ASSERT_EQ(jobs.size(), 1);
    EXPECT_EQ(jobs[0].id, id);
    EXPECT_FALSE(stranger.ownMachineNames().contains(jobs[0].machineName, Qt::CaseInsensitive))
        << jobs[0].machineName.toStdString();
}

TEST_F(CupsSpoolerTest, OverLoopbackTheSpoolerIsStillThisComputers)
{
    // Reached by address and port instead of the socket, the scheduler must still count as local.
    CupsSpooler spooler(QStringLiteral("127.0.0.1"), server->port());
    EXPECT_EQ(spooler.printers().size(), 2);
    EXPECT_FALSE(spooler.ownMachineNames().isEmpty());
    // The .invalid domain is reserved and does not resolve, so this host cannot pass for the local
    // one.
    CupsSpooler remote(QStringLiteral("printserver.invalid"), server->port());
    EXPECT_TRUE(remote.ownMachineNames().isEmpty());
}

TEST(CupsSpoolerUnreachable, YieldsNothingAndRefusesCommands)
{
    QTemporaryDir dir;
    // The folder exists but holds no such socket, so each request fails to connect.
    CupsSpooler spooler(dir.filePath(QStringLiteral("no.sock")));
    EXPECT_TRUE(spooler.printers().isEmpty());
    EXPECT_TRUE(spooler.jobs(QStringLiteral("COLOR1")).isEmpty());
    EXPECT_FALSE(spooler.job(QStringLiteral("COLOR1"), 1).has_value());
    EXPECT_FALSE(spooler.pause(QStringLiteral("COLOR1"), 1));
    EXPECT_FALSE(spooler.cancel(QStringLiteral("COLOR1"), 1));
    // The minimum of one page holds even when neither the job nor its document can be read.
    EXPECT_EQ(spooler.pageCount(QStringLiteral("COLOR1"), 1), 1);
    EXPECT_FALSE(spooler.lastError().isEmpty());
}

TEST(PageCount, ReadsPdfAndPostScript)
{
    EXPECT_EQ(countDocumentPages(test::minimalPdf(7)), 7);
    EXPECT_EQ(countDocumentPages(test::minimalPostScript(2)), 2);
    // The header comment alone decides; the file needs no page content.
    EXPECT_EQ(countDocumentPages("%!PS-Adobe-3.0\n%%Pages: 5\n%%EndComments\n"), 5);
    // Without a %%Pages comment the answer is 0, although showpage would print a page.
    EXPECT_EQ(countDocumentPages("%!PS\nshowpage\n"), 0);
    EXPECT_EQ(countDocumentPages("plain text"), 0);
    EXPECT_EQ(countDocumentPages(QByteArray()), 0);
}

} // namespace

namespace {

// The first job that appears in a queue, waited for in real time (lp creates it once it has begun reading).
std::optional<PrintJob> firstJob(CupsSpooler& spooler, const QString& printer)
{
    QElapsedTimer waited;
    waited.start();
    // Asks every 25 ms until the time limit; an empty result means that no job appeared in time.
    while (waited.elapsed() < cafe::test::ProgramWaitMs) {
        const auto jobs = spooler.jobs(printer);
        if (!jobs.isEmpty())
            return jobs.first();
        QThread::msleep(25);
    }
    return std::nullopt;
}

TEST_F(CupsSpoolerTest, AJobStillBeingReceivedIsSpooling)
{
    CupsSpooler spooler(server->socketPath());
    const QString printer = QStringLiteral("LASER");
    const QByteArray pdf = test::minimalPdf(2);
    auto lp = server->startStreaming(printer);
    // Only the first 40 bytes are written and the channel stays open, so the document cannot be
    // complete yet.
    lp->write(pdf.left(40));
    const auto job = firstJob(spooler, printer);
    ASSERT_TRUE(job.has_value());
    // The scheduler keeps a job held until its first document has come.
    EXPECT_EQ(job->status, PrintJobStatus::Paused | PrintJobStatus::Spooling);
    // Pausing a job that already reads as paused must succeed, and leaves both bits set: 0x1 |
    // 0x8.
    ASSERT_TRUE(spooler.pause(printer, job->id)) << spooler.lastError().toStdString();
    EXPECT_EQ(spooler.job(printer, job->id)->status, PrintJobStatus::Paused | PrintJobStatus::Spooling);

    // Continues exactly where left(40) stopped, so both pieces make up the whole PDF.
    lp->write(pdf.mid(40));
    // lp reads until the end of its input and would not finish without this.
    lp->closeWriteChannel();
    ASSERT_TRUE(lp->waitForFinished(cafe::test::ProgramWaitMs));
    // Spooling is over, so the remaining Paused bit comes from the pause() above and no longer
    // from the scheduler's own hold.
    EXPECT_EQ(spooler.job(printer, job->id)->status, PrintJobStatus::Paused);
    // Two pages show that the document arrived whole.
    EXPECT_EQ(spooler.pageCount(printer, job->id), 2);
}

} // namespace
