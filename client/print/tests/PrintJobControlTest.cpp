/*
 * Runs the print job control against a fake spooler, recorded questions and a clock moved by hand.
 * A test puts jobs into the spooler, calls a survey as the print timers would, answers the
 * recorded questions and compares the commands the spooler received. Time passes only through
 * clock.advance, so polling and the wait bound are checked to the exact tick. The first tests
 * cover the plain rules for parsing, prices and machine names; the later ones follow jobs from the
 * pause to their end.
 */
#include "client/core/LanguageTable.h"
#include "client/print/PrintJobControl.h"
#include "client/print/tests/QuestionScreens.h"

#include "common/RecordString.h"
#include "platform/print/FakeSpooler.h"
#include "testsupport/LocaleGuard.h"
#include "testsupport/ManualClock.h"

#include <gtest/gtest.h>

#include <memory>

// GoogleTest finds this function by the namespace of its argument. It has to stand in the global
// namespace with QString, so that failures show readable text.
inline void PrintTo(const QString& text, std::ostream* os) { *os << '"' << text.toStdString() << '"'; }

namespace cafe::client::test {
namespace {

using namespace std::chrono_literals;
using cafe::test::LocaleGuard;
using cafe::test::ManualClock;

// Uses the same separator that PrintManagement::parse splits on.
QString joined(const QStringList& fields)
{
    return fields.join(RecordString::separator());
}

QString languageEntry(int id, const QString& key, const QString& text)
{
    return joined({QString::number(id), key, text});
}

// The control reads name, address and language through functions on the fixture's members, so a
// test can change them at any time and the next job sees the change.
class PrintControlTest : public ::testing::Test {
protected:
    PrintControlTest()
    {
        control = std::make_unique<PrintJobControl>(clock, screens, spooler,
            PrintContext{[this] { return computerName; }, [this] { return computerIP; }, [this] { return language; }});
    }

    // Print management on with the prices of the counter's example.
    void switchOn(const QString& active = QStringLiteral("True"))
    {
        // This is the login call, so besides setting the prices it deletes jobs of this
        // workstation already in the spooler. The decimal commas need the German locale.
        control->applyPrintManagement(joined({QStringLiteral("COLOR1"), QStringLiteral("0,5"), QStringLiteral("LASER"),
            QStringLiteral("0,1"), active}));
    }

    // Declared before the other members, so the locale is in force before any price is parsed.
    LocaleGuard locale{"de_DE"};
    ManualClock clock;
    QuestionScreens screens;
    FakeSpooler spooler;
    QString computerName = QStringLiteral("PC07");
    QString computerIP = QStringLiteral("192.168.1.7");
    // The dollar sign marks the place where the price goes.
    QStringList language{languageEntry(1, QStringLiteral("MSG_PRINT_WARNING"),
        QStringLiteral("Dieser Druckauftrag kostet $. Drucken?"))};
    // Held by pointer so that a test can destroy it early. Declared last, it is destroyed before
    // the clock, screens and spooler it refers to.
    std::unique_ptr<PrintJobControl> control;
};

TEST_F(PrintControlTest, ReadsThePrintManagementStringInTheRegionalFormat)
{
    struct Case {
        QStringList fields;
        const char* color;
        float colorPrice;
        float bwPrice;
        bool active;
    };
    // The last three rows show that a bad or absent field falls back alone: "teuer" becomes 0
    // while the printer name beside it is kept. "-1" is also read as true.
    const Case cases[] = {
        {{"COLOR1", "0,5", "LASER", "0,1", "True"}, "COLOR1", 0.5f, 0.1f, true},
        {{"COLOR1", "0,5", "LASER", "0,1", "False"}, "COLOR1", 0.5f, 0.1f, false},
        {{"C", "1", "B", "2", "-1"}, "C", 1.0f, 2.0f, true},
        {{"C", "teuer", "B", "", "vielleicht"}, "C", 0.0f, 0.0f, false},
        {{"C", "0,5"}, "C", 0.5f, 0.0f, false},
        {{""}, "", 0.0f, 0.0f, false},
    };
    for (const Case& c : cases) {
        const PrintManagement v = PrintManagement::parse(joined(c.fields));
        SCOPED_TRACE(joined(c.fields).toStdString());
        EXPECT_EQ(v.colorPrinterName, QLatin1String(c.color));
        EXPECT_FLOAT_EQ(v.colorPagePrice, c.colorPrice);
        EXPECT_FLOAT_EQ(v.bwPagePrice, c.bwPrice);
        EXPECT_EQ(v.active, c.active);
    }
    // The price rule ignores this name, so it is checked only here.
    EXPECT_EQ(PrintManagement::parse(joined({"A", "1", "BW", "2", "True"})).bwPrinterName, QStringLiteral("BW"));
}

// The colour price on the colour printer whatever its case, the other price on every other printer, rounded half
// to even to cents, shown as a regional number.
TEST_F(PrintControlTest, PricesAJobByItsPrinterAndPages)
{
    struct Case {
        const char* management;
        const char* printer;
        int pages;
        const char* shown;
    };
    // Three rows are exact halves of a cent and go to the even digit: 0,125 to 0,12, 0,135 to 0,14
    // and 0,045 to 0,04. INKJET is neither printer named and takes the second price: 4 times 0,1
    // is 0,4.
    const Case cases[] = {
        {"COLOR1|0,5|LASER|0,1|True", "COLOR1", 3, "1,5"},
        {"COLOR1|0,5|LASER|0,1|True", "color1", 3, "1,5"},
        {"COLOR1|0,5|LASER|0,1|True", "LASER", 4, "0,4"},
        {"COLOR1|0,5|LASER|0,1|True", "INKJET", 4, "0,4"},
        {"COLOR1|0,5|LASER|0,1|True", "LASER", 3, "0,3"},
        {"COLOR1|0,5|LASER|0,1|True", "COLOR1", 0, "0"},
        {"COLOR1|0,125|LASER|0,1|True", "COLOR1", 1, "0,12"},
        {"COLOR1|0,135|LASER|0,1|True", "COLOR1", 1, "0,14"},
        {"COLOR1|0,045|LASER|0,1|True", "COLOR1", 1, "0,04"},
        {"COLOR1|0,333|LASER|0,1|True", "COLOR1", 10, "3,33"},
        {"COLOR1|1,99|LASER|0,1|True", "COLOR1", 127, "252,73"},
    };
    for (const Case& c : cases) {
        // The bar keeps the table readable and is replaced by the real separator before parsing.
        control->applyPrintManagement(QString::fromLatin1(c.management).replace(QLatin1Char('|'), RecordString::separator()));
        EXPECT_EQ(PrintJobControl::priceText(control->priceOf(QLatin1String(c.printer), c.pages)),
            QLatin1String(c.shown))
            << c.management << " " << c.printer << " " << c.pages;
    }
    // Only the display follows the locale here: the same number now has a decimal point.
    LocaleGuard english("en_US");
    EXPECT_EQ(PrintJobControl::priceText(1.5f), QStringLiteral("1.5"));
}

TEST_F(PrintControlTest, KnowsThisWorkstationsJobsByMachineName)
{
    // A name that just the spooler knows as its own; LOCALHOST below matches through it.
    spooler.own = {QStringLiteral("localhost")};
    struct Case {
        const char* machine;
        bool ours;
    };
    const Case cases[] = {
        {"PC07", true},
        {"\\\\pc07", true},
        {"\\\\Pc\\07", true},
        {"192.168.1.7", true},
        {"LOCALHOST", true},
        {"OTHERPC", false},
        {"\\\\PC070", false},
        {"192.168.1.70", false},
        {"", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(control->belongsToThisWorkstation(QLatin1String(c.machine)), c.ours) << c.machine;

    // Before the first login no address is known: an empty address matches nothing.
    computerIP.clear();
    computerName.clear();
    spooler.own.clear();
    // An empty machine name is turned down before any comparison, so it does not match the empty
    // computer name.
    EXPECT_FALSE(control->belongsToThisWorkstation(QString()));
    EXPECT_FALSE(control->belongsToThisWorkstation(QStringLiteral("PC07")));
}

TEST_F(PrintControlTest, TheCustomersAnswerPrintsOrDeletesTheJob)
{
    switchOn();
    // Three pages at 0,5 make the 1,5 expected in the question.
    const int okJob = spooler.addJob(QStringLiteral("COLOR1"), QStringLiteral("PC07"), 3);
    control->controlAllPrinters();
    ASSERT_EQ(screens.questions.size(), 1);
    const MessageRequest& request = screens.questions[0].request;
    // Despite its name, the field carries the finished text with the price filled in.
    EXPECT_EQ(request.messageKey, QStringLiteral("Dieser Druckauftrag kostet 1,5. Drucken?"));
    EXPECT_TRUE(request.showOK);
    EXPECT_TRUE(request.showCancel);
    EXPECT_EQ(request.defaultButton, QStringLiteral("cmdCancel"));
    // Until the answer comes, the job has been paused and nothing else.
    EXPECT_EQ(spooler.commands, QStringList{QStringLiteral("pause %1").arg(okJob)});
    screens.answer(0, DialogAnswer::Ok);
    EXPECT_EQ(spooler.commands.last(), QStringLiteral("resume %1").arg(okJob));

    const int cancelJob = spooler.addJob(QStringLiteral("LASER"), QStringLiteral("PC07"), 4);
    control->controlAllPrinters();
    ASSERT_EQ(screens.questions.size(), 2);
    EXPECT_EQ(screens.questions[1].request.messageKey, QStringLiteral("Dieser Druckauftrag kostet 0,4. Drucken?"));
    screens.answer(1, DialogAnswer::Cancel);
    EXPECT_EQ(spooler.commands.last(), QStringLiteral("cancel %1").arg(cancelJob));
    EXPECT_FALSE(spooler.has(cancelJob));

    // Nobody answers: the count-down presses Cancel and the job goes.
    const int silentJob = spooler.addJob(QStringLiteral("LASER"), QStringLiteral("PC07"), 1);
    control->controlAllPrinters();
    ASSERT_EQ(screens.questions.size(), 3);
    // Questions are counted from 0, so this is the third one.
    screens.countDown(2);
    EXPECT_FALSE(spooler.has(silentJob));
}

TEST_F(PrintControlTest, WithoutALanguageTheKeyItselfIsShown)
{
    language.clear();
    switchOn();
    spooler.addJob(QStringLiteral("COLOR1"), QStringLiteral("PC07"), 3);
    control->controlAllPrinters();
    ASSERT_EQ(screens.questions.size(), 1);
    // The key contains no dollar sign, so no price appears either.
    EXPECT_EQ(screens.questions[0].request.messageKey, QStringLiteral("MSG_PRINT_WARNING"));

    // Keys are compared with their case, and the first match decides: its text is empty, so the
    // key is shown and the entry "second" is not reached.
    const QStringList table{languageEntry(1, QStringLiteral("msg_print_warning"), QStringLiteral("lower")),
        languageEntry(2, QStringLiteral("MSG_PRINT_WARNING"), QString()),
        languageEntry(3, QStringLiteral("MSG_PRINT_WARNING"), QStringLiteral("second"))};
    EXPECT_EQ(messageText(table, QStringLiteral("MSG_PRINT_WARNING")),
        QStringLiteral("MSG_PRINT_WARNING"));
    // messageText returns the text unaltered, control character and dollar sign included; filling
    // in the price is left to its caller.
    EXPECT_EQ(messageText({languageEntry(1, QStringLiteral("K"), QStringLiteral("a\x02$b"))},
                  QStringLiteral("K")),
        QStringLiteral("a\x02$b"));
}

TEST_F(PrintControlTest, SwitchedOffJobsPrintUnaskedButLeftoversGoAtLogin)
{
    const int leftover = spooler.addJob(QStringLiteral("COLOR1"), QStringLiteral("PC07"));
    const int foreign = spooler.addJob(QStringLiteral("COLOR1"), QStringLiteral("OTHERPC"));
    const int onLaser = spooler.addJob(QStringLiteral("LASER"), QStringLiteral("\\\\pc07"));
    // With print control off the login still deletes this workstation's leftovers, on both
    // printers, and spares the other workstation's job.
    switchOn(QStringLiteral("False"));
    EXPECT_FALSE(spooler.has(leftover));
    EXPECT_FALSE(spooler.has(onLaser));
    EXPECT_TRUE(spooler.has(foreign));

    spooler.addJob(QStringLiteral("COLOR1"), QStringLiteral("PC07"));
    // The count must not change: in the Off phase a survey returns before it asks the spooler for
    // jobs.
    const int calls = spooler.jobsCalls;
    control->controlAllPrinters();
    control->controlPrintJobs(QStringLiteral("COLOR1"));
    EXPECT_EQ(spooler.jobsCalls, calls);
    EXPECT_TRUE(screens.questions.isEmpty());
    EXPECT_EQ(spooler.commands.filter(QStringLiteral("pause")), QStringList());
}

TEST_F(PrintControlTest, AnotherWorkstationsJobIsNeitherHeldNorDeleted)
{
    switchOn();
    const int foreign = spooler.addJob(QStringLiteral("COLOR1"), QStringLiteral("OTHERPC"));
    // A job without a machine name cannot be assigned to anyone and is treated like another
    // workstation's.
    const int hidden = spooler.addJob(QStringLiteral("COLOR1"), QString());
    control->controlAllPrinters();
    // The second login takes the same two jobs through the deletion of leftovers, after the survey
    // took them through the check for new jobs.
    switchOn();
    EXPECT_TRUE(screens.questions.isEmpty());
    EXPECT_TRUE(spooler.commands.isEmpty());
    EXPECT_TRUE(spooler.has(foreign));
    EXPECT_TRUE(spooler.has(hidden));
}

TEST_F(PrintControlTest, AJobIsAskedAboutOnceWhateverSeesItAgain)
{
    switchOn();
    const int id = spooler.addJob(QStringLiteral("COLOR1"), QStringLiteral("PC07"), 3);
    control->controlAllPrinters(); // the 125 ms timer
    control->controlAllPrinters(); // the 1000 ms timer while the question is open
    control->controlPrintJobs(QStringLiteral("COLOR1"));
    EXPECT_EQ(screens.questions.size(), 1);
    EXPECT_EQ(control->handledPrintJobs(), QList<int>{id});
    screens.answer(0, DialogAnswer::Ok);
    // The resumed job is still listed by the spooler, but its identifier is known and it is not
    // asked about again.
    control->controlAllPrinters(); // released, still in the queue
    EXPECT_EQ(screens.questions.size(), 1);
    // A new login keeps the memory of handled jobs.
    switchOn();
    EXPECT_EQ(control->handledPrintJobs(), QList<int>{id});
}

TEST_F(PrintControlTest, TwoHeldJobsGetTwoQuestionsEachForItsOwnJob)
{
    switchOn();
    const int first = spooler.addJob(QStringLiteral("COLOR1"), QStringLiteral("PC07"), 2);
    const int second = spooler.addJob(QStringLiteral("LASER"), QStringLiteral("PC07"), 2);
    control->controlAllPrinters();
    ASSERT_EQ(screens.openQuestions(), 2);
    EXPECT_EQ(screens.questions[0].request.messageKey, QStringLiteral("Dieser Druckauftrag kostet 1. Drucken?"));
    EXPECT_EQ(screens.questions[1].request.messageKey, QStringLiteral("Dieser Druckauftrag kostet 0,2. Drucken?"));
    // Answered in reverse order, so each answer must carry the printer and identifier of its own
    // question and not those of the latest job.
    screens.answer(1, DialogAnswer::Ok);
    screens.answer(0, DialogAnswer::Cancel);
    EXPECT_EQ(spooler.commands,
        (QStringList{QStringLiteral("pause %1").arg(first), QStringLiteral("pause %1").arg(second),
            QStringLiteral("resume %1").arg(second), QStringLiteral("cancel %1").arg(first)}));
}

// The question waits for the end of spooling on the clock, so the timers go on and other jobs are asked meanwhile.
TEST_F(PrintControlTest, TheQuestionWaitsUntilTheJobIsSpooled)
{
    switchOn();
    const int spooling = spooler.addJob(QStringLiteral("COLOR1"), QStringLiteral("PC07"), 5, PrintJobStatus::Spooling);
    // One status for each look: the survey reads the first, the first tick the second, and the
    // second tick finds the job settled.
    spooler.entry(spooling)->statusScript = {PrintJobStatus::Paused | PrintJobStatus::Spooling,
        PrintJobStatus::Paused | PrintJobStatus::Spooling, PrintJobStatus::Paused};
    control->controlAllPrinters();
    EXPECT_TRUE(screens.questions.isEmpty());
    EXPECT_EQ(control->jobsWaitingForSpooler(), 1);

    // A job that arrives during the wait is asked about at once, ahead of the one still spooling.
    const int other = spooler.addJob(QStringLiteral("LASER"), QStringLiteral("PC07"), 1);
    control->controlAllPrinters();
    ASSERT_EQ(screens.questions.size(), 1);
    EXPECT_EQ(screens.questions[0].request.messageKey, QStringLiteral("Dieser Druckauftrag kostet 0,1. Drucken?"));

    clock.advance(PrintJobControl::spoolPollInterval);
    EXPECT_EQ(screens.questions.size(), 1);
    clock.advance(PrintJobControl::spoolPollInterval);
    ASSERT_EQ(screens.questions.size(), 2);
    // Five pages at 0,5 make 2,5.
    EXPECT_EQ(screens.questions[1].request.messageKey, QStringLiteral("Dieser Druckauftrag kostet 2,5. Drucken?"));
    EXPECT_EQ(control->jobsWaitingForSpooler(), 0);
    screens.answer(1, DialogAnswer::Ok);
    screens.answer(0, DialogAnswer::Ok);
    // The order follows the answers, not the arrival of the jobs.
    EXPECT_EQ(spooler.commands.filter(QStringLiteral("resume")),
        (QStringList{QStringLiteral("resume %1").arg(spooling), QStringLiteral("resume %1").arg(other)}));
}

// The statuses at which the page count is final; any other keeps the question waiting.
TEST_F(PrintControlTest, OnlyTheSettledStatusesLetTheQuestionThrough)
{
    switchOn();
    const struct {
        int status;
        // The bits are Paused 0x1, Error 0x2, Deleting 0x4, Spooling 0x8 and Printing 0x10. So
        // 0x15 is paused, deleting and printing, which is settled, while 0x5 lacks the printing
        // bit and is not.
        bool asked;
    } cases[] = {{0x0, true}, {0x1, true}, {0x11, true}, {0x15, true}, {0x17, true}, {0x9, false}, {0x3, false},
        {0x5, false}, {0x10, false}, {0x2, false}};
    for (const auto& c : cases) {
        // A fresh job for each status, because a job once handled is not looked at again. The
        // clock stands still, so earlier unsettled jobs add no questions.
        const int id = spooler.addJob(QStringLiteral("COLOR1"), QStringLiteral("PC07"));
        spooler.entry(id)->statusScript = {c.status};
        const qsizetype before = screens.questions.size();
        control->controlPrintJobs(QStringLiteral("COLOR1"));
        EXPECT_EQ(screens.questions.size() > before, c.asked) << c.status;
    }
}

TEST_F(PrintControlTest, AJobDeletedWhileSpoolingEndsTheWait)
{
    switchOn();
    const int id = spooler.addJob(QStringLiteral("COLOR1"), QStringLiteral("PC07"), 3, PrintJobStatus::Spooling);
    spooler.entry(id)->statusScript = {PrintJobStatus::Paused | PrintJobStatus::Spooling};
    // The job is still there at the first look and disappears during the polling that follows.
    spooler.entry(id)->vanishAfterReads = 2;
    control->controlAllPrinters();
    EXPECT_EQ(control->jobsWaitingForSpooler(), 1);
    clock.advance(PrintJobControl::spoolPollInterval * 3);
    EXPECT_EQ(control->jobsWaitingForSpooler(), 0);
    EXPECT_TRUE(screens.questions.isEmpty());
    // A vanished job gets neither a resume nor a cancel.
    EXPECT_EQ(spooler.commands, QStringList{QStringLiteral("pause %1").arg(id)});
}

TEST_F(PrintControlTest, AJobStillSpoolingAtTheBoundIsLeftAlone)
{
    switchOn();
    const int id = spooler.addJob(QStringLiteral("COLOR1"), QStringLiteral("PC07"), 3, PrintJobStatus::Spooling);
    control->controlAllPrinters();
    // This is 59900 ms or 599 ticks, one short of the bound, so the job still waits. The next tick
    // is the 600th and ends the wait.
    clock.advance(PrintJobControl::spoolWaitBound - PrintJobControl::spoolPollInterval);
    EXPECT_EQ(control->jobsWaitingForSpooler(), 1);
    clock.advance(PrintJobControl::spoolPollInterval);
    EXPECT_EQ(control->jobsWaitingForSpooler(), 0);
    // More time brings no late question; the job stays paused.
    clock.advance(10s);
    EXPECT_TRUE(screens.questions.isEmpty());
    EXPECT_EQ(spooler.commands, QStringList{QStringLiteral("pause %1").arg(id)});
    // The timer went away together with the waiting record.
    EXPECT_EQ(clock.runningTimers(), 0);
}

TEST_F(PrintControlTest, AJobThatCannotBeHeldIsNotAskedAbout)
{
    switchOn();
    const int printing = spooler.addJob(QStringLiteral("COLOR1"), QStringLiteral("PC07"), 3, PrintJobStatus::Printing);
    const int refused = spooler.addJob(QStringLiteral("COLOR1"), QStringLiteral("PC07"));
    spooler.entry(refused)->pauseFails = true;
    control->controlAllPrinters();
    EXPECT_TRUE(screens.questions.isEmpty());
    // Both count as handled although neither could be paused.
    EXPECT_EQ(control->handledPrintJobs(), (QList<int>{printing, refused}));
    control->controlAllPrinters();
    // These are the two attempts to pause from the first survey; the second survey adds none.
    EXPECT_EQ(spooler.commands.size(), 2);
}

TEST_F(PrintControlTest, AnAnswerAfterTheControlIsGoneChangesNothing)
{
    switchOn();
    const int id = spooler.addJob(QStringLiteral("COLOR1"), QStringLiteral("PC07"));
    // The first job has an open question and this one a running poll timer, so both kinds of
    // waiting are pending when the control is destroyed.
    const int waiting = spooler.addJob(QStringLiteral("COLOR1"), QStringLiteral("PC07"), 1, PrintJobStatus::Spooling);
    control->controlAllPrinters();
    ASSERT_EQ(screens.questions.size(), 1);
    control.reset();
    // Cancel would delete the job if the callback still acted; it finds the control gone and
    // returns.
    screens.answer(0, DialogAnswer::Cancel);
    clock.advance(1s);
    EXPECT_TRUE(spooler.has(id));
    EXPECT_TRUE(spooler.has(waiting));
    // Destroying the control also ended the poll timer of the spooling job.
    EXPECT_EQ(clock.runningTimers(), 0);
}

} // namespace
} // namespace cafe::client::test
