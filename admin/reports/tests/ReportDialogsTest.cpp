/*
 * Drives the two report dialogs as a user would, without any widgets: fields are set by control
 * name and the click handlers are called directly. Dates typed in German form pass through a
 * dialog, which either hands them on as month/day/year text to the recording reports or stops with
 * a message from the scripted prompter. The recorded call, written as name and arguments in one
 * string, is what most tests compare. The fixture also logs the mouse pointer, the main timers and
 * the status panels. These logs grow over a test, so loops clear the report calls before each OK.
 */
#include "admin/core/tests/OperationsSupport.h"
#include "admin/core/tests/RecordingReports.h"
#include "admin/reports/IpCallReport.h"
#include "admin/reports/ReportingDate.h"
#include "testsupport/LocaleGuard.h"
#include "testsupport/ManualClock.h"
#include "testsupport/ScriptedPrompter.h"

#include <gtest/gtest.h>

namespace cafe::admin::reports::test {
namespace {

using cafe::test::ScriptedPrompter;

// What the default entries of typeDates, 24.12.2004 14:00:00 and 18:00:00, must have become when
// they reach a report.
const QString periodStart = QStringLiteral("12/24/2004 14:00:00");
const QString periodEnd = QStringLiteral("12/24/2004 18:00:00");

// The two report dialogs without widgets, with recording reports, a pointer log and a clock at Christmas Eve.
class ReportDialogsTest : public ::testing::Test {
protected:
    DialogPresenter::Services services() { return {prompter, panels, nullptr}; }
    // The pointer callback writes into the fixture's log through this, so a dialog must not
    // outlive the fixture.
    ReportDialog::ReportServices reportServices()
    {
        return {clock, [this](bool on) { pointer << (on ? "hourglass" : "normal"); }, &reports};
    }
    // The third argument is the switch for the main timers, logged as "on" and "off". The action,
    // compared exactly, decides which report OK runs.
    std::unique_ptr<ReportingDate> dateDialog(const QString& action)
    {
        auto d = std::make_unique<ReportingDate>(services(), reportServices(),
                                                 [this](bool on) { timers << (on ? "on" : "off"); });
        d->setAction(action);
        return d;
    }
    // An option button clicked: selected, then its rule.
    static void click(ReportingDate& d, const char* option)
    {
        // Setting the field only selects the option; the rule that enables or disables other
        // controls sits in the click handler. That handler is looked up by name, optBoth giving
        // optBoth_Click, so it has to be known to Qt's meta-object.
        d.setField(QString::fromLatin1(option), true);
        QMetaObject::invokeMethod(&d, (QByteArray(option) + "_Click").constData());
    }
    // The box names are passed in because the dialogs differ: txtStartDate and txtEndDate in one,
    // txtCallStartDate and txtCallendDate, with its small e, in the other.
    void typeDates(DialogPresenter& d, const char* startBox, const char* endBox, const QString& from = "24.12.2004 14:00:00",
                   const QString& to = "24.12.2004 18:00:00")
    {
        d.setField(QString::fromLatin1(startBox), from);
        d.setField(QString::fromLatin1(endBox), to);
    }
    // Fits only a refused start date of the date dialog, as the message begins with the label of
    // the box at fault.
    void expectDateFormatMessage()
    {
        ASSERT_EQ(prompter.questions().size(), 1);
        EXPECT_EQ(prompter.lastQuestion().text, QStringLiteral("Anfangsdatum: ") + ReportDialog::dateFormatText());
        EXPECT_EQ(prompter.lastQuestion().title, QStringLiteral("Zorvane"));
        EXPECT_EQ(prompter.lastQuestion().icon, Icon::Critical);
    }

    // Comes first so that it is constructed before the clock, the services and any dialog.
    cafe::test::LocaleGuard locale{"de_DE"};
    // Starts at exactly midnight, the time at which a date is most easily written without its
    // time.
    cafe::test::ManualClock clock{QDateTime(QDate(2004, 12, 24), QTime(0, 0))};
    ScriptedPrompter prompter;
    admin::test::RecordingPanels panels;
    admin::test::RecordingReports reports;
    QStringList pointer;
    QStringList timers;
};

// Day and month change places and a two-digit year is filled up, while the time is handed on as
// typed: "1.2.05  9:00" becomes "2/1/2005  9:00", with both spaces and without seconds. A date
// without a time is refused just like a word or an empty box. The end date is good in each case,
// so the start date alone decides.
TEST_F(ReportDialogsTest, TypedDatesGoOnAsReportDateTextsOrStopWithTheDateFormatMessage)
{
    struct Case {
        const char* typed;
        const char* handedOn; // null: the message, no report
    };
    const Case cases[]{{"24.12.2004 14:00:00", "12/24/2004 14:00:00"}, {"24.12.2004 9:00", "12/24/2004 9:00"},
        {"1.2.05  9:00", "2/1/2005  9:00"}, {"24.12.2004", nullptr}, {"Montag", nullptr}, {"", nullptr}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        // A prompter for each case, so that the count of one question below does not include those
        // of earlier cases.
        ScriptedPrompter fresh;
        IpCallReport d({fresh, panels, nullptr}, reportServices());
        typeDates(d, "txtCallStartDate", "txtCallendDate", QString::fromLatin1(c.typed));
        reports.calls.clear();
        // Only the refused entries get an answer, as only they are expected to open a box.
        if (!c.handedOn)
            fresh.answer(Answer::Ok);
        d.cmdOK_Click();
        if (c.handedOn) {
            // The four commas before the bracket belong to the four filters, which are all left
            // empty here.
            EXPECT_EQ(reports.calls, QStringList{QStringLiteral("printIpLogList(%1,%2,,,,)")
                                                     .arg(QString::fromLatin1(c.handedOn), periodEnd)});
        } else {
            EXPECT_TRUE(reports.calls.isEmpty());
            ASSERT_EQ(fresh.questions().size(), 1);
            EXPECT_EQ(fresh.lastQuestion().text, QStringLiteral("Startdatum und Uhrzeit: ") + ReportDialog::dateFormatText());
            EXPECT_EQ(fresh.lastQuestion().icon, Icon::Critical);
        }
        fresh.expectEmpty();
    }
}

// Covers entries in the right shape that name no real moment, such as 31 February or 25:00,
// besides empty boxes. The start is checked first: with both boxes empty there is one message, for
// txtStartDate, and no second one for the end.
TEST_F(ReportDialogsTest, ARefusedDateNamesItsBoxWhichTakesTheFocus)
{
    const struct {
        const char* start;
        const char* end;
        const char* box;
        const char* label;
    } cases[]{
        {"31.02.2026 00:00", "24.12.2004 18:00", "txtStartDate", "Anfangsdatum"},
        {"24.12.2004 14:00", "31.02.2026 00:00", "txtEndDate", "Enddatum"},
        {"24.12.2004 14:00", "", "txtEndDate", "Enddatum"},
        {"", "24.12.2004 18:00", "txtStartDate", "Anfangsdatum"},
        {"", "", "txtStartDate", "Anfangsdatum"},
        {"24.12.2004 14:00", "24.12.2004 25:00", "txtEndDate", "Enddatum"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.start) + " / " + c.end);
        ScriptedPrompter fresh;
        // The timer switch is left empty here, which the dialog has to accept.
        ReportingDate d({fresh, panels, nullptr}, reportServices(), {});
        d.setAction(QStringLiteral("CafeLoadReport"));
        typeDates(d, "txtStartDate", "txtEndDate", QString::fromLatin1(c.start), QString::fromLatin1(c.end));
        reports.calls.clear();
        fresh.answer(Answer::Ok);
        d.cmdOK_Click();
        EXPECT_TRUE(reports.calls.isEmpty());
        ASSERT_EQ(fresh.questions().size(), 1);
        EXPECT_EQ(fresh.lastQuestion().text, QString::fromLatin1(c.label) + QStringLiteral(": ") + ReportDialog::dateFormatText());
        // The focus goes to the box that the message names, so the user can correct the entry
        // straight away.
        EXPECT_EQ(d.focusControl().toStdString(), c.box);
        fresh.expectEmpty();
    }
}

// The kind and the detail matter only for the two turnover actions, and with optBoth the detail
// does not matter either. The other actions lead to one report whatever is selected. A customer's
// accounts are missing from the table because they have a rule of their own, tested below.
TEST_F(ReportDialogsTest, EachActionAndItsOptionsReachTheirReport)
{
    struct Case {
        const char* action;
        const char* kind;   // option of Frame2
        const char* detail; // option of Frame3
        const char* report; // empty: none
    };
    const Case cases[]{
        {"EmployeeTurnOver", "optOrders", "optDetailed", "printTurnoverEmployeeDetailOrders"},
        {"EmployeeTurnOver", "optOrders", "optSums", "printTurnoverEmployeeTotalOrders"},
        {"EmployeeTurnOver", "optAccount", "optDetailed", "printTurnoverEmployeeDetailAccounts"},
        {"EmployeeTurnOver", "optAccount", "optSums", "printTurnoverEmployeeTotalAccounts"},
        {"EmployeeTurnOver", "optBoth", "optSums", "printTotalTurnOverEmployee"},
        {"UserTurnOver", "optOrders", "optDetailed", "printTurnoverUserDetailOrders"},
        {"UserTurnOver", "optOrders", "optSums", "printTurnoverUserTotalOrders"},
        {"UserTurnOver", "optBoth", "optDetailed", "printTotalTurnOverUser"},
        {"TotalTurnOverReport", "optAccount", "optSums", "printTotalTurnover"},
        {"CafeLoadReport", "optBoth", "optDetailed", "printCafeLoad"},
        {"ComputerLogReport", "optAccount", "optDetailed", "printComputerLog"},
        {"ComputerLogReportByUSer", "optOrders", "optSums", "printComputerLogByUser"},
        // Compared exactly.
        {"ComputerLogReportByUser", "optOrders", "optDetailed", ""},
        {"cafeloadreport", "optOrders", "optDetailed", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.action) + " " + c.kind + " " + c.detail);
        auto d = dateDialog(QString::fromLatin1(c.action));
        typeDates(*d, "txtStartDate", "txtEndDate");
        // The detail is set before the kind is clicked, because the rule of the kind may disable
        // or change the detail and has to have the last word.
        d->setField(QString::fromLatin1(c.detail), true);
        click(*d, c.kind);
        reports.calls.clear();
        d->cmdOK_Click();
        // An empty report name stands for an action that matches nothing, for example
        // "cafeloadreport" in small letters. OK then has to leave the call list empty.
        const QStringList expected = *c.report ? QStringList{QStringLiteral("%1(%2,%3)").arg(
                                                     QString::fromLatin1(c.report), periodStart, periodEnd)}
                                               : QStringList();
        EXPECT_EQ(reports.calls, expected);
    }
    prompter.expectEmpty();
}

// Clicking optAccount for a customer does more than disable the detailed option. It also moves the
// selection to the sums, so OK cannot run with a choice that is greyed out.
TEST_F(ReportDialogsTest, ACustomerHasNoDetailedAccountReport)
{
    auto d = dateDialog(QStringLiteral("UserTurnOver"));
    typeDates(*d, "txtStartDate", "txtEndDate");
    click(*d, "optAccount");
    EXPECT_FALSE(d->isControlEnabled(QStringLiteral("optDetailed")));
    EXPECT_TRUE(d->isControlEnabled(QStringLiteral("optSums")));
    EXPECT_TRUE(d->isChecked(QStringLiteral("optSums")));
    EXPECT_FALSE(d->isChecked(QStringLiteral("optDetailed")));
    d->cmdOK_Click();
    EXPECT_EQ(reports.calls, QStringList{QStringLiteral("printTurnoverUserTotalAccounts(%1,%2)").arg(periodStart, periodEnd)});

    // An employee's accounts keep their detail.
    auto e = dateDialog(QStringLiteral("EmployeeTurnOver"));
    // The same click under the employee action leaves the detail enabled and still selected, so
    // the rule depends on the action and not on the option alone.
    click(*e, "optAccount");
    EXPECT_TRUE(e->isControlEnabled(QStringLiteral("optDetailed")));
    EXPECT_TRUE(e->isChecked(QStringLiteral("optDetailed")));
}

// optSums is selected on purpose, since optDetailed is what a new dialog starts with. If the
// selection were reset on the way through optBoth and back, the check for optSums at the end would
// fail.
TEST_F(ReportDialogsTest, BothKindsDisableTheDetailWhichComesBackWithItsSelection)
{
    auto d = dateDialog(QStringLiteral("EmployeeTurnOver"));
    d->setField(QStringLiteral("optSums"), true);
    click(*d, "optBoth");
    for (const char* control : {"Frame3", "optDetailed", "optSums"})
        EXPECT_FALSE(d->isControlEnabled(QString::fromLatin1(control))) << control;
    click(*d, "optOrders");
    for (const char* control : {"Frame3", "optDetailed", "optSums"})
        EXPECT_TRUE(d->isControlEnabled(QString::fromLatin1(control))) << control;
    EXPECT_TRUE(d->isChecked(QStringLiteral("optSums")));
    EXPECT_FALSE(d->isChecked(QStringLiteral("optBoth")));
}

// The kinds' rules enable and select controls, and none of that may bring a hidden control back
// into view. The options stay set behind the scenes, so the test clicks each kind in a new dialog
// and expects the same report three times.
TEST_F(ReportDialogsTest, WithTheVariantsHiddenOkIgnoresTheOptionsAndTheRulesShowNothing)
{
    const QStringList variants{"Frame2", "Frame3", "optOrders", "optAccount", "optBoth", "optSums", "optDetailed"};
    for (const char* action : {"TotalTurnOverReport", "CafeLoadReport", "ComputerLogReport", "ComputerLogReportByUSer"}) {
        SCOPED_TRACE(action);
        QStringList runs;
        for (const char* kind : {"optOrders", "optAccount", "optBoth"}) {
            auto d = dateDialog(QString::fromLatin1(action));
            for (const QString& v : variants)
                d->setControlVisible(v, false);
            typeDates(*d, "txtStartDate", "txtEndDate");
            click(*d, kind);
            for (const QString& v : variants)
                EXPECT_FALSE(d->isControlVisible(v)) << v.toStdString();
            reports.calls.clear();
            d->cmdOK_Click();
            // Appends the recorded calls one by one and not as a nested list. The size of 3
            // checked below thus stands for one report from each kind.
            runs << reports.calls;
        }
        ASSERT_EQ(runs.size(), 3);
        EXPECT_EQ(runs.at(0), runs.at(1));
        EXPECT_EQ(runs.at(1), runs.at(2));
    }
}

// OK leaves the dialog usable: a second click with a new end date prints again, and the start date
// is still in its box. Each report puts the hourglass up and takes it down, which makes four
// pointer entries for two reports.
TEST_F(ReportDialogsTest, TheDialogStaysOpenForAnotherReportUnderTheHourglass)
{
    auto d = dateDialog(QStringLiteral("CafeLoadReport"));
    d->Form_Activate();
    // The hint has to appear twice, in the main window's status panel with index 2 and in the
    // dialog's own label.
    EXPECT_EQ(panels.panels[2], ReportingDate::hintText());
    EXPECT_EQ(d->text(QStringLiteral("lblMessage")), ReportingDate::hintText());
    typeDates(*d, "txtStartDate", "txtEndDate");
    d->cmdOK_Click();
    d->setField(QStringLiteral("txtEndDate"), QStringLiteral("25.12.2004 6:00"));
    d->cmdOK_Click();
    EXPECT_EQ(reports.calls, (QStringList{QStringLiteral("printCafeLoad(%1,%2)").arg(periodStart, periodEnd),
                                 QStringLiteral("printCafeLoad(%1,12/25/2004 6:00)").arg(periodStart)}));
    EXPECT_EQ(pointer, (QStringList{"hourglass", "normal", "hourglass", "normal"}));
    EXPECT_EQ(d->text(QStringLiteral("txtStartDate")), QStringLiteral("24.12.2004 14:00:00"));

    // A bad date leaves the pointer alone and the entries as they were.
    d->setField(QStringLiteral("txtStartDate"), QStringLiteral("24.12.2004"));
    prompter.answer(Answer::Ok);
    d->cmdOK_Click();
    expectDateFormatMessage();
    // Still the four entries of the two good reports, so the dates are checked before the
    // hourglass goes up.
    EXPECT_EQ(pointer.size(), 4);
    EXPECT_EQ(d->text(QStringLiteral("txtStartDate")), QStringLiteral("24.12.2004"));
}

// The timers are switched off when the dialog is created and must come back exactly once,
// whichever way it goes.
TEST_F(ReportDialogsTest, TheMainTimersRestWhileTheDateDialogIsLoaded)
{
    {
        auto d = dateDialog(QStringLiteral("EmployeeTurnOver"));
        EXPECT_EQ(timers, QStringList{"off"});
        d->cmdCancel_Click();
        // Cancel gives the timers back at once, while the dialog object still exists, and also
        // empties the status panel.
        EXPECT_EQ(timers, (QStringList{"off", "on"}));
        EXPECT_TRUE(panels.panels[2].isEmpty());
    }
    // The dialog has been destroyed by now. Its destructor must not switch the timers on a second
    // time after Cancel has done so.
    EXPECT_EQ(timers, (QStringList{"off", "on"}));
    // Gone without its close, it still gives them back.
    timers.clear();
    // Here there is no Cancel, so the "on" can come only from the destruction.
    dateDialog(QStringLiteral("EmployeeTurnOver")).reset();
    EXPECT_EQ(timers, (QStringList{"off", "on"}));
}

// The buttons have to write text that OK itself accepts. At midnight that needs the 00:00:00
// written out, as an entry without a time would be refused.
TEST_F(ReportDialogsTest, NowWritesDateAndTimeAtMidnightTooAndOkTakesIt)
{
    auto d = dateDialog(QStringLiteral("TotalTurnOverReport"));
    d->cmdSTartToday_Click();
    // Moves the clock from 00:00:00 to the last second of the same day, so the two buttons must
    // read the time when clicked.
    clock.advance(std::chrono::hours(23) + std::chrono::minutes(59) + std::chrono::seconds(59));
    d->cmdEndToday_Click();
    EXPECT_EQ(d->text(QStringLiteral("txtStartDate")), QStringLiteral("24.12.2004 00:00:00"));
    EXPECT_EQ(d->text(QStringLiteral("txtEndDate")), QStringLiteral("24.12.2004 23:59:59"));
    d->cmdOK_Click();
    EXPECT_EQ(reports.calls,
              QStringList{QStringLiteral("printTotalTurnover(12/24/2004 00:00:00,12/24/2004 23:59:59)")});

    IpCallReport c(services(), reportServices());
    // The call dialog takes its time from the same clock, which has not moved since, so both boxes
    // get 23:59:59.
    c.cmdSetCallStartDate_Click();
    c.cmdSetCallEndDate_Click();
    EXPECT_EQ(c.text(QStringLiteral("txtCallStartDate")), QStringLiteral("24.12.2004 23:59:59"));
    EXPECT_EQ(c.text(QStringLiteral("txtCallendDate")), QStringLiteral("24.12.2004 23:59:59"));
    prompter.expectEmpty();
}

// The dialog passes the filters on untouched: the spaces around PC stay, and so do the asterisk,
// the apostrophe and the lone quotation mark. Dealing with such characters is left to the report
// that receives them.
TEST_F(ReportDialogsTest, TheCallFiltersGoOnAsTypedAndInvoiceChoosesTheInvoice)
{
    IpCallReport d(services(), reportServices());
    d.Form_Activate();
    EXPECT_EQ(panels.panels[2], IpCallReport::hintText());
    EXPECT_TRUE(d.isChecked(QStringLiteral("optList")));
    typeDates(d, "txtCallStartDate", "txtCallendDate");
    d.setField(QStringLiteral("txtComputerName"), QStringLiteral(" PC "));
    d.setField(QStringLiteral("txtIPAddress"), QStringLiteral("10.0.0.*"));
    d.setField(QStringLiteral("txtuserName"), QStringLiteral("O'Neil"));
    d.setField(QStringLiteral("txtPhoneNumber"), QStringLiteral("\"0049"));
    d.cmdOK_Click();
    // Selecting the invoice takes the selection away from optList, as checked below. The filters
    // stay as they are, so both calls must carry the same arguments.
    d.setField(QStringLiteral("optInvoice"), true);
    d.cmdOK_Click();
    const QString args = QStringLiteral("(%1,%2, PC ,10.0.0.*,O'Neil,\"0049)").arg(periodStart, periodEnd);
    EXPECT_EQ(reports.calls, (QStringList{"printIpLogList" + args, "printIpLogInvoice" + args}));
    EXPECT_FALSE(d.isChecked(QStringLiteral("optList")));
    d.cmdCancel_Click();
    EXPECT_TRUE(panels.panels[2].isEmpty());
    prompter.expectEmpty();
}

} // namespace
} // namespace cafe::admin::reports::test
