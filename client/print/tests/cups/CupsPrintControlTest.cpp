/*
 * Checks the print control end to end against a real CUPS server instead of a fake spooler. One
 * server with its two queues serves the whole suite, while a test gets its own control, manual
 * clock, recorded questions and spooler connection. A test applies a print management string,
 * submits jobs as a customer's program would, lets the control look at the queues, and then reads
 * the job's state back from the server. Jobs outlive the control that handled them, so the
 * fixture's destructor empties the queues for the next test.
 */
#include "client/print/PrintJobControl.h"
#include "testsupport/WaitFor.h"
#include "client/print/tests/QuestionScreens.h"

#include "common/RecordString.h"
#include "platform/print/CupsSpooler.h"
#include "testsupport/CupsTestServer.h"
#include "testsupport/LocaleGuard.h"
#include "testsupport/ManualClock.h"

#include <QProcess>
#include <QThread>

#include <gtest/gtest.h>

#include <memory>

namespace cafe::client::test {
namespace {

using cafe::test::CupsTestServer;

// The print control against a real scheduler: two stopped queues, so that jobs stay and can be held,
// released and deleted.
class CupsPrintControlTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        server = std::make_unique<CupsTestServer>(true);
        server->addQueue(QStringLiteral("COLOR1"));
        server->addQueue(QStringLiteral("LASER"));
        pdf3 = server->writeFile(QStringLiteral("three.pdf"), cafe::test::minimalPdf(3));
        pdf4 = server->writeFile(QStringLiteral("four.pdf"), cafe::test::minimalPdf(4));
    }
    static void TearDownTestSuite() { server.reset(); }

    CupsPrintControlTest() { control = makeControl(spooler); }

    // Cancels whatever is left on all printers of the shared server. A job left behind would
    // otherwise be asked about or counted in the next test.
    ~CupsPrintControlTest() override
    {
        CupsSpooler admin(server->socketPath());
        for (const QString& printer : admin.printers())
            for (const PrintJob& job : admin.jobs(printer))
                admin.cancel(printer, job.id);
    }

    std::unique_ptr<PrintJobControl> makeControl(PrintSpooler& on)
    {
        return std::make_unique<PrintJobControl>(clock, screens, on,
            PrintContext{[] { return QStringLiteral("PC07"); }, [] { return QStringLiteral("192.168.1.7"); },
                [] {
                    // One record of the language list: the message key in the second field, its
                    // text in the third. The $ is where the price goes, so 1,5 gives "Preis: 1,5".
                    return QStringList{QStringList{QStringLiteral("1"), QStringLiteral("MSG_PRINT_WARNING"),
                        QStringLiteral("Preis: $")}
                            .join(RecordString::separator())};
                }});
    }

    // Builds the string the login hands over: colour printer, its page price, black-and-white
    // printer, its page price, and the switch as the text "True" or "False". Prices carry a
    // decimal comma, matching the de_DE locale.
    static QString management(const char* active)
    {
        return QStringList{QStringLiteral("COLOR1"), QStringLiteral("0,5"), QStringLiteral("LASER"),
            QStringLiteral("0,1"), QLatin1String(active)}
            .join(RecordString::separator());
    }

    // Looks a job up by its id alone, with no printer name. The tests rely on a cancelled job
    // still being found, marked as gone.
    std::optional<PrintJob> read(int id) { return spooler.job(QString(), id); }

    static std::unique_ptr<CupsTestServer> server;
    static QString pdf3;
    static QString pdf4;
    cafe::test::LocaleGuard locale{"de_DE"};
    cafe::test::ManualClock clock;
    QuestionScreens screens;
    // Needs the suite's server to be up already, as its socket path is read while the fixture is
    // constructed.
    CupsSpooler spooler{server->socketPath()};
    // Declared last so that it is destroyed first: it works on the clock, screens and spooler
    // above.
    std::unique_ptr<PrintJobControl> control;
};

std::unique_ptr<CupsTestServer> CupsPrintControlTest::server;
QString CupsPrintControlTest::pdf3;
QString CupsPrintControlTest::pdf4;

TEST_F(CupsPrintControlTest, HoldsTheJobAndPrintsOrDeletesItByTheAnswer)
{
    // Applied before the jobs are submitted, because applying it deletes jobs of this workstation
    // that are already queued.
    control->applyPrintManagement(management("True"));
    const int colour = server->submit(QStringLiteral("COLOR1"), pdf3);
    const int laser = server->submit(QStringLiteral("LASER"), pdf4);
    control->controlAllPrinters();

    ASSERT_EQ(screens.questions.size(), 2);
    // Pages times the queue's page price: 3 x 0,5 = 1,5 on COLOR1 and 4 x 0,1 = 0,4 on LASER.
    EXPECT_EQ(screens.questions[0].request.messageKey, QStringLiteral("Preis: 1,5"));
    EXPECT_EQ(screens.questions[1].request.messageKey, QStringLiteral("Preis: 0,4"));
    EXPECT_EQ(read(colour)->status, PrintJobStatus::Paused);
    EXPECT_EQ(read(laser)->status, PrintJobStatus::Paused);

    screens.answer(0, DialogAnswer::Ok);
    EXPECT_EQ(read(colour)->status, PrintJobStatus::None); // released; the stopped queue keeps it
    screens.countDown(1);
    EXPECT_TRUE(read(laser)->gone);

    // The released job is still in its stopped queue, yet a second look must not ask about it
    // again.
    control->controlAllPrinters();
    EXPECT_EQ(screens.questions.size(), 2);
}

TEST_F(CupsPrintControlTest, AnotherWorkstationsJobIsLeftAlone)
{
    const int foreign = server->submit(QStringLiteral("COLOR1"), pdf3,
        {QStringLiteral("job-originating-host-name=OTHERPC")}, true);
    // Lower case on purpose: the host name must match PC07 whatever its case, so this job goes as
    // a leftover.
    const int named = server->submit(QStringLiteral("COLOR1"), pdf3,
        {QStringLiteral("job-originating-host-name=pc07")}, true);
    control->applyPrintManagement(management("True"));
    EXPECT_FALSE(read(foreign)->gone);
    EXPECT_TRUE(read(named)->gone);

    // A job that names the workstation by its address counts as its own too.
    const int fresh = server->submit(QStringLiteral("COLOR1"), pdf3,
        {QStringLiteral("job-originating-host-name=192.168.1.7")}, true);
    control->controlAllPrinters();
    EXPECT_EQ(read(foreign)->status, PrintJobStatus::None);
    ASSERT_EQ(screens.questions.size(), 1);
    EXPECT_EQ(control->handledPrintJobs(), QList<int>{fresh});
}

TEST_F(CupsPrintControlTest, SwitchedOffLeftoversStillGoAtLoginAndNewJobsPrint)
{
    const int leftColour = server->submit(QStringLiteral("COLOR1"), pdf3);
    const int leftLaser = server->submit(QStringLiteral("LASER"), pdf3);
    control->applyPrintManagement(management("False"));
    EXPECT_TRUE(read(leftColour)->gone);
    EXPECT_TRUE(read(leftLaser)->gone);

    const int fresh = server->submit(QStringLiteral("COLOR1"), pdf3);
    control->controlAllPrinters();
    EXPECT_TRUE(screens.questions.isEmpty());
    EXPECT_EQ(read(fresh)->status, PrintJobStatus::None);
}

// A requester who does not own the jobs is not shown their host: nothing there counts as this workstation's.
TEST_F(CupsPrintControlTest, JobsWhoseHostIsHiddenAreNotThisWorkstations)
{
    CupsSpooler stranger(server->socketPath(), 0, QStringLiteral("nobody"));
    auto strangerControl = makeControl(stranger);
    const int id = server->submit(QStringLiteral("COLOR1"), pdf3);
    // With the host visible, this call would already have deleted the job as a leftover.
    strangerControl->applyPrintManagement(management("True"));
    strangerControl->controlAllPrinters();
    EXPECT_TRUE(screens.questions.isEmpty());
    EXPECT_EQ(read(id)->status, PrintJobStatus::None);
}

// The job appears once lp has begun to send it; waited for in real time.
int firstJobId(CupsSpooler& spooler, const QString& printer)
{
    QElapsedTimer waited;
    waited.start();
    while (waited.elapsed() < cafe::test::ProgramWaitMs) {
        if (const auto jobs = spooler.jobs(printer); !jobs.isEmpty())
            return jobs.first().id;
        QThread::msleep(25);
    }
    // No job showed up in time; callers check for 0 before using the id.
    return 0;
}

TEST_F(CupsPrintControlTest, TheQuestionWaitsForTheWholeDocument)
{
    control->applyPrintManagement(management("True"));
    const QByteArray pdf = cafe::test::minimalPdf(5);
    auto lp = server->startStreaming(QStringLiteral("COLOR1"));
    // Only the first 50 bytes, with the channel left open, so the job exists but its document is
    // incomplete.
    lp->write(pdf.left(50));
    const int id = firstJobId(spooler, QStringLiteral("COLOR1"));
    ASSERT_NE(id, 0);
    control->controlAllPrinters();
    EXPECT_EQ(control->jobsWaitingForSpooler(), 1);
    clock.advance(PrintJobControl::spoolPollInterval * 3);
    EXPECT_TRUE(screens.questions.isEmpty());

    lp->write(pdf.mid(50));
    lp->closeWriteChannel();
    // lp must have handed over everything before the clock moves, as a single poll has to find the
    // job complete.
    ASSERT_TRUE(lp->waitForFinished(cafe::test::ProgramWaitMs));
    clock.advance(PrintJobControl::spoolPollInterval);
    ASSERT_EQ(screens.questions.size(), 1);
    EXPECT_EQ(screens.questions[0].request.messageKey, QStringLiteral("Preis: 2,5"));
    screens.answer(0, DialogAnswer::Ok);
    EXPECT_EQ(read(id)->status, PrintJobStatus::None);
}

TEST_F(CupsPrintControlTest, AJobDeletedWhileSpoolingEndsTheWait)
{
    control->applyPrintManagement(management("True"));
    auto lp = server->startStreaming(QStringLiteral("LASER"));
    lp->write(cafe::test::minimalPdf(2).left(30));
    const int id = firstJobId(spooler, QStringLiteral("LASER"));
    ASSERT_NE(id, 0);
    control->controlAllPrinters();
    EXPECT_EQ(control->jobsWaitingForSpooler(), 1);
    // Cancelled through another connection, so the control learns of it only at its next poll.
    CupsSpooler(server->socketPath()).cancel(QStringLiteral("LASER"), id);
    clock.advance(PrintJobControl::spoolPollInterval);
    EXPECT_EQ(control->jobsWaitingForSpooler(), 0);
    EXPECT_TRUE(screens.questions.isEmpty());
    lp->closeWriteChannel();
    lp->waitForFinished(cafe::test::ProgramWaitMs);
}

} // namespace
} // namespace cafe::client::test
