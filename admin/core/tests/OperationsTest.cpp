/*
 * Checks the admin operations against an engine, dialogs, fillers and a prompter that record what
 * is done to them. A test sets the logged-in security level, runs operations of modOperations and
 * then reads the records: which dialog was loaded and in what steps, which engine methods were
 * called, what the user was told. Level and cafe id are global state in ModGlobal, and records
 * pile up from call to call, so loops that compare levels call reset() first. Batches of guest
 * accounts are steered through the processEvents hook, and the export tests write real files to a
 * temporary folder.
 */
#include "OperationsFixture.h"

#include "admin/core/AdminSettings.h"
#include "admin/core/ProgressWindow.h"
#include "admin/core/modGeneral.h"
#include "admin/core/modOperations.h"
#include "common/RecordString.h"
#include "engine/Registration.h"
#include "testsupport/LocaleGuard.h"
#include "testsupport/ManualClock.h"
#include "testsupport/RecordingTicketPrinter.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <set>

namespace cafe::admin {
namespace {

using test::RecordingEngine;
using M = modOperations;

// A smaller number means more rights. The upTo sets name the levels an action accepts: upTo4 lets
// 0, 2 and 4 in, so 8, 16 and 32 must be refused.
const std::set<int> levels{0, 2, 4, 8, 16, 32};
const std::set<int> upTo4{0, 2, 4};
const std::set<int> upTo8{0, 2, 4, 8};
const std::set<int> upTo2{0, 2};

// Adds to the shared fixture a fixed cafe id, a log of progress captions, and helpers to switch
// the level and clear the records.
class OperationsTest : public test::OperationsFixture {
protected:
    void SetUp() override
    {
        OperationsFixture::SetUp();
        // Generated names end in this id and the root cafe box shows it, so patterns such as
        // Tourist17CC depend on it.
        ModGlobal::setCafeID(QStringLiteral("CC"));
        // The batch calls this when it shows its progress. The caption is noted first and onEvents
        // runs after it, so a test can act, for instance press Cancel, at a known account.
        processEvents = [this] {
            progressLines.push_back(progress.lblRender());
            if (onEvents)
                onEvents();
        };
    }
    void TearDown() override
    {
        OperationsFixture::TearDown();
        // The generator's state outlives a test. Without this the next test would go on in the
        // middle of the sequence, and the test of the repeated sequence needs a start from the
        // beginning.
        modOperations::resetNameGenerator();
    }
    void asLevel(int level) { ModGlobal::setLoggedInSecurityLevel(level); }
    // Looks through all messages since the last reset(), so a refusal at an earlier level would
    // count again if the records were not cleared.
    bool refused() const { return prompter.texts().contains(modGeneral::actionDeniedText()); }
    // Empties records only. Scripted results and failures, filler outcomes, onLoad and the
    // logged-in level stay in force, so a test can set them once before its loop. progressLines is
    // kept too.
    void reset()
    {
        prompter.asked.clear();
        dialogs.loaded.clear();
        fillers.calls.clear();
        RecordingEngine::script().calls.clear();
    }

    // One caption for each call of processEvents, in order, so it shows the texts and also how
    // often the window was refreshed.
    std::vector<QString> progressLines;
    std::function<void()> onEvents;
};

// One row of the permission table: the operation, the levels that may run it and the dialog it
// loads. The name serves the failure trace only.
struct EditorCase {
    const char* name;
    void (modOperations::*run)();
    std::set<int> allowed;
    const char* form;
};

// Runs 18 operations at 6 levels, 108 combinations. Users, accounts, computers, applications,
// stock items and payment forms may be edited up to level 8 but added only up to 4; phone numbers
// and screen saver sites stop at 2 for both. editCurrentEmployee has a test of its own, because
// its answer also depends on the level of the employee edited.
TEST_F(OperationsTest, EditorsOpenTheirDialogsForTheLevelsTheEngineAllows)
{
    const std::vector<EditorCase> cases{
        {"addUser", &M::addUser, upTo4, "frmNewUser"},
        {"editCurrentUser", &M::editCurrentUser, upTo8, "frmNewUser"},
        {"convertCurrentTourist", &M::convertCurrentTourist, upTo8, "frmNewUser"},
        {"addAccount", &M::addAccount, upTo4, "frmNewAccount"},
        {"editCurrentAccount", &M::editCurrentAccount, upTo8, "frmNewAccount"},
        {"addEmployee", &M::addEmployee, upTo2, "frmNewEmployee"},
        {"addComputer", &M::addComputer, upTo4, "frmNewComputer"},
        {"editCurrentComputer", &M::editCurrentComputer, upTo8, "frmNewComputer"},
        {"addApplication", &M::addApplication, upTo4, "frmNewApplication"},
        {"editCurrentApplication", &M::editCurrentApplication, upTo8, "frmNewApplication"},
        {"addPhoneNumber", &M::addPhoneNumber, upTo2, "frmIPPhone"},
        {"editCurrentPhoneNumber", &M::editCurrentPhoneNumber, upTo2, "frmIPPhone"},
        {"addScreenSaverSite", &M::addScreenSaverSite, upTo2, "frmNewScreenSaver"},
        {"editCurrentScreenSaverSite", &M::editCurrentScreenSaverSite, upTo2, "frmNewScreenSaver"},
        {"addStockItem", &M::addStockItem, upTo4, "frmNewStock"},
        {"editCurrentStockItem", &M::editCurrentStockItem, upTo8, "frmNewStock"},
        {"addPaymentForm", &M::addPaymentForm, upTo4, "frmNewPaymentForm"},
        {"editCurrentPaymentForm", &M::editCurrentPaymentForm, upTo8, "frmNewPaymentForm"},
    };
    for (const EditorCase& c : cases) {
        for (int level : levels) {
            SCOPED_TRACE(testing::Message() << c.name << " at level " << level);
            reset();
            asLevel(level);
            (operations.*c.run)();
            const bool allowed = c.allowed.count(level) > 0;
            // get() gives null for a dialog not loaded since reset(), hence the guard before shown
            // is read.
            test::RecordingDialog* d = dialogs.get(QString::fromLatin1(c.form));
            EXPECT_EQ(d && d->shown, allowed);
            EXPECT_EQ(refused(), !allowed);
            // The gate has to come before the load: a dialog loaded but kept hidden would pass the
            // check on shown, but not this one.
            if (!allowed) {
                EXPECT_EQ(d, nullptr) << "a refusal loads nothing";
            }
        }
    }
}

// Events are compared as whole lists, so the order of action, caption and show counts, and an
// extra step fails as well. Level 0 keeps the gates out of the way.
TEST_F(OperationsTest, EditorStepsFollowTheirRows)
{
    asLevel(0);
    operations.addUser();
    EXPECT_EQ(dialogs.get("frmNewUser")->events,
        QStringList({"setAction(CreateUser)", "caption(Neuen User erstellen)", "show(modal)"}));

    reset();
    operations.addAccount();
    EXPECT_EQ(dialogs.get("frmNewAccount")->fields.value("txtRootCafe").toString(), "CC");
    EXPECT_EQ(dialogs.get("frmNewAccount")->action, "CreateAccount");

    reset();
    operations.convertCurrentTourist();
    // Converting fills the user form with a single filler call; the action ConvertTourist tells it
    // apart from the other uses of the same dialog.
    EXPECT_EQ(fillers.calls, QStringList{"fillUser"});
    EXPECT_EQ(dialogs.get("frmNewUser")->action, "ConvertTourist");

    reset();
    operations.editCurrentComputer();
    // The name box is locked while a computer is edited. Adding one, checked next, must leave
    // every box usable.
    EXPECT_EQ(dialogs.get("frmNewComputer")->events,
        QStringList({"setAction(EditComputer)", "caption(Computer bearbeiten)", "enabled(txtComputerName,0)",
            "show(modal)"}));
    reset();
    operations.addComputer();
    EXPECT_TRUE(dialogs.get("frmNewComputer")->disabled.isEmpty());

    reset();
    operations.editCurrentStockItem();
    // The stock editor is shown modeless, unlike the user, computer and account dialogs in this
    // test, so the operation is back before the user has entered anything.
    EXPECT_FALSE(dialogs.get("frmNewStock")->modal) << "returns before the dialog is closed";

    reset();
    operations.editCurrentAccount();
    EXPECT_EQ(dialogs.get("frmNewAccount")->events,
        QStringList({"caption(Account bearbeiten)", "setAction(EditAccount)", "show(modal)"}));

    reset();
    // Booking is the account editor opened on tab 2. It keeps the action EditAccount; only the
    // caption and the tab differ from editing.
    operations.bookCurrentAccount();
    EXPECT_EQ(dialogs.get("frmNewAccount")->events,
        QStringList({"caption(Account buchen)", "setAction(EditAccount)", "tab(2)", "show(modal)"}));
    // Booking has no row in the permission table, so its refusals are checked here.
    for (int level : {16, 32}) {
        reset();
        asLevel(level);
        operations.bookCurrentAccount();
        EXPECT_TRUE(refused());
        EXPECT_EQ(dialogs.get("frmNewAccount"), nullptr);
    }
}

// The dialog is loaded first, then filled, and shown only if the fill gave a record. That is why
// get() finds the dialog here while shown stays false.
TEST_F(OperationsTest, AnEditorOpensOnlyOnAFilledRecord)
{
    asLevel(0);
    for (FillOutcome outcome : {FillOutcome::Empty, FillOutcome::Failed}) {
        reset();
        fillers.outcome = outcome;
        operations.editCurrentUser();
        EXPECT_FALSE(dialogs.get("frmNewUser")->shown);
        // Status panel 2 tells the user why nothing opened. The flag picks the text: true for a
        // read that failed, false for a record that came back empty.
        EXPECT_EQ(panels.panels[2], M::notFilledText(outcome == FillOutcome::Failed));
        operations.bookCurrentAccount();
        EXPECT_FALSE(dialogs.get("frmNewAccount")->shown);
    }
    // A new installation has no cafe data: the empty dialog opens; a failed read does not.
    reset();
    fillers.outcome = FillOutcome::Empty;
    operations.editCafeInformation();
    EXPECT_TRUE(dialogs.get("frmCafeInformation")->shown);
    reset();
    fillers.outcome = FillOutcome::Failed;
    operations.editCafeInformation();
    EXPECT_FALSE(dialogs.get("frmCafeInformation")->shown);
}

// Two rules meet here: editing employees takes level 0 or 2, and an employee of level 0 takes
// level 0. So level 4 is turned away from an ordinary employee too, and a record without a level
// is refused even to level 0.
TEST_F(OperationsTest, AnEmployeeOfLevelZeroIsEditedOnlyByLevelZero)
{
    struct Case {
        int logged;
        const char* edited; // the level in the record read
        bool opens;
        // Whether the level list may be changed. Level 2 may open an employee of level 4 but finds
        // the list disabled; level 0 can use it.
        bool listUsable;
    };
    for (const Case& c : {Case{2, "0", false, false}, Case{0, "0", true, true}, Case{2, "4", true, false},
             Case{4, "8", false, false}, Case{0, "", false, false}}) {
        SCOPED_TRACE(testing::Message() << c.logged << " edits " << c.edited);
        reset();
        asLevel(c.logged);
        // The id goes into field 0 and the level into field 14, the last of the 15; the fields
        // between stay empty.
        QStringList record(15);
        record[0] = "5";
        record[14] = QString::fromLatin1(c.edited);
        RecordingEngine::script().results.insert("getEmployeeByID", QStringList{RecordString::join(record)});
        // The filler's box says 16: the check must take the record's level, not a stale box.
        fillers.writes = [](const QString&, EditorDialog& d) { d.setField("txtSecurityLevel", 16); };
        // Judged by the 16 in the box, the first case, level 2 on an employee of level 0, would
        // open. Only the "0" in the record leads to the refusal.
        operations.editCurrentEmployee();
        test::RecordingDialog* d = dialogs.get("frmNewEmployee");
        EXPECT_EQ(d && d->shown, c.opens);
        EXPECT_EQ(refused(), !c.opens);
        if (c.opens) {
            EXPECT_FALSE(d->modal) << "returns before the dialog is closed";
            EXPECT_EQ(!d->disabled.contains("txtSecurityLevel"), c.listUsable);
            // The list holds all six levels even where it is disabled.
            EXPECT_EQ(d->lists.value("txtSecurityLevel"), QStringList({"0", "2", "4", "8", "16", "32"}));
            EXPECT_EQ(d->action, "EditEmployee");
            EXPECT_EQ(d->captionText, "Mitarbeiter bearbeiten");
        }
    }
}

// Payment forms that cannot be read are told as a failure, for every level: no dialog that would show an empty
// list (read as a cafe without forms), and nothing booked.
TEST_F(OperationsTest, PaymentFormsThatCannotBeReadAreToldAndNoPaymentDialogOpens)
{
    // reset() does not remove a scripted failure, so this one holds for all the levels of the
    // loop.
    RecordingEngine::script().failures.insert("getPaymentForms", {440, "kaputt"});
    for (int level : levels) {
        reset();
        asLevel(level);
        EXPECT_FALSE(operations.showPaymentMode(12.5));
        EXPECT_EQ(dialogs.get("frmPaymentMode"), nullptr);
        // Stops the test if nothing was asked, because back() on an empty list is undefined.
        ASSERT_EQ(prompter.asked.size(), 1u);
        EXPECT_TRUE(prompter.asked.back().text.startsWith(M::paymentFormsUnreadText()))
            << prompter.asked.back().text.toStdString();
        EXPECT_EQ(prompter.asked.back().icon, Icon::Critical);
        EXPECT_FALSE(refused());
    }
}

TEST_F(OperationsTest, PaymentDialogReportsWhetherItBooked)
{
    for (bool booked : {false, true}) {
        reset();
        // completes decides how the scripted dialog ends, and showPaymentMode must return just
        // that: false for a dialog left without booking, true for a booked one.
        dialogs.onLoad = [booked](test::RecordingDialog& d) { d.completes = booked; };
        EXPECT_EQ(operations.showPaymentMode(4), booked);
    }
    dialogs.onLoad = {};
}

// Like EditorCase, but with a std::function, since several of these operations take arguments. The
// lambdas refer to the ids of the test, which are declared before the table and so outlive it.
struct WriteCase {
    const char* name;
    std::function<void()> run;
    std::set<int> allowed;
};

// Deleting can need more rights than editing: a computer may be edited up to level 8 but deleted
// up to 4, a payment form edited up to 8 but deleted up to 2. Logging out and assigning are open
// up to level 8.
TEST_F(OperationsTest, DeletesLogOutsAndAssignmentsPassTheGateOfTheirAction)
{
    const QVariantList ids{3, 4};
    const std::vector<WriteCase> cases{
        {"deleteUsers", [this] { operations.deleteUsers(true, nullptr); }, upTo4},
        {"deleteAccounts", [&] { operations.deleteAccounts(false, &ids); }, upTo4},
        {"logoutAccounts", [&] { operations.logoutAccounts(&ids); }, upTo8},
        {"logoutCurrentUser", [this] { operations.logoutCurrentUser(); }, upTo8},
        {"assignCurrentAccount", [this] { operations.assignCurrentAccount(); }, upTo8},
        {"deleteCurrentEmployee", [this] { operations.deleteCurrentEmployee(); }, upTo2},
        {"deleteEmployeeLog", [this] { operations.deleteEmployeeLog(); }, upTo2},
        {"deleteLogEntries", [&] { operations.deleteLogEntries(ids, "AnrufProtokoll"); }, upTo2},
        {"deleteCurrentComputer", [this] { operations.deleteCurrentComputer(); }, upTo4},
        {"deleteCurrentApplication", [this] { operations.deleteCurrentApplication(); }, upTo4},
        {"deleteCurrentPhoneNumber", [this] { operations.deleteCurrentPhoneNumber(); }, upTo2},
        {"deleteCurrentScreenSaverSite", [this] { operations.deleteCurrentScreenSaverSite(); }, upTo2},
        {"deleteCurrentStockItem", [this] { operations.deleteCurrentStockItem(); }, upTo4},
        {"deleteCurrentPaymentForm", [this] { operations.deleteCurrentPaymentForm(); }, upTo2},
    };
    // Gives the actions that work on a current record an id to work on.
    ModGlobal::setCurrentUserID(1);
    ModGlobal::setCurrentAccountID(1);
    ModGlobal::setCurrentEmployeeID(1);
    for (const WriteCase& c : cases) {
        for (int level : levels) {
            SCOPED_TRACE(testing::Message() << c.name << " at level " << level);
            reset();
            asLevel(level);
            c.run();
            const bool allowed = c.allowed.count(level) > 0;
            EXPECT_EQ(refused(), !allowed);
            // A refusal must leave the engine untouched. This relies on reset(), since the calls
            // of the level before would otherwise still be recorded.
            EXPECT_EQ(RecordingEngine::script().calls.empty(), !allowed) << "one engine call when allowed";
        }
    }
}

TEST_F(OperationsTest, BatchShowsItsProgressAndCreatesEachAccount)
{
    asLevel(0);
    operations.addRandomAccounts(2.5, 3);
    // The caption counts from 1 and is refreshed for each of the three accounts.
    EXPECT_EQ(progressLines, std::vector<QString>({"Account 1 von 3", "Account 2 von 3", "Account 3 von 3"}));
    const auto created = callsOf("createGuestAccountAs");
    ASSERT_EQ(created.size(), 3u);
    // Argument 6 of the creation call is the amount, the first argument of the batch.
    for (const auto& c : created)
        EXPECT_EQ(c.args.at(6).toDouble(), 2.5) << "the same amount on every account";
    EXPECT_FALSE(progress.isVisible());
    EXPECT_FALSE(progress.isBusy());
    EXPECT_TRUE(dialogs.loaded.empty()) << "no account is opened in a window";
}

// Cancel takes effect between accounts, not inside one. The click comes while caption 2 is up, so
// account 2 is still created, the loop ends before the third, and two creation calls remain.
TEST_F(OperationsTest, ACancelDuringTheSecondAccountFinishesItAndCreatesNoThird)
{
    asLevel(2);
    onEvents = [this] {
        if (progress.lblRender() == QLatin1String("Account 2 von 3"))
            progress.cmdCancel_Click();
    };
    operations.addRandomAccounts(1, 3);
    EXPECT_EQ(callsOf("createGuestAccountAs").size(), 2u);
    EXPECT_FALSE(progress.isVisible());
}

// The window is refreshed by elapsed time, not by count. With 10 ms for each account, 50 ms have
// passed after five of them, which gives captions 1, 6, 11 and 16: four refreshes for 20 accounts.
TEST_F(OperationsTest, ABatchOfManyAccountsShowsItsProgressByTimeAndCreatesEachAccount)
{
    asLevel(0);
    services.refreshEvery = std::chrono::milliseconds(50);
    qint64 now = 0;
    services.elapsedMs = [&now] { return now += 10; }; // each account takes 10 ms
    operations.addRandomAccounts(1, 20);
    EXPECT_EQ(progressLines,
        std::vector<QString>({"Account 1 von 20", "Account 6 von 20", "Account 11 von 20", "Account 16 von 20"}));
    // A caption that is skipped must not mean an account that is skipped.
    EXPECT_EQ(callsOf("createGuestAccountAs").size(), 20u);
    EXPECT_FALSE(progress.isBusy());
}

// Two ways to create nothing: a level above 4 is refused before any progress is shown, while a
// count of 0 or less passes the gate but gives the loop nothing to do.
TEST_F(OperationsTest, BatchIsRefusedAboveLevelFourAndRunsNoPassBelowOne)
{
    for (int level : {8, 16, 32}) {
        reset();
        asLevel(level);
        operations.addRandomAccounts(1, 3);
        EXPECT_TRUE(refused());
        // reset() keeps progressLines, so the list has to stay empty across all three levels.
        EXPECT_TRUE(progressLines.empty());
        EXPECT_FALSE(progress.isBusy());
        EXPECT_TRUE(callsOf("createGuestAccountAs").empty());
    }
    asLevel(0);
    for (int count : {0, -2}) {
        operations.addRandomAccounts(1, count);
        EXPECT_TRUE(callsOf("createGuestAccountAs").empty());
        // A negative count must not turn the range of the bar round, with a maximum below the
        // minimum.
        EXPECT_GE(progress.maximum(), progress.minimum());
    }
}

// A failed creation does not end the batch: three accounts give three messages, and the window is
// still closed afterwards.
TEST_F(OperationsTest, FailedCreationsShowOneMessageEachAndTheWindowCloses)
{
    asLevel(0);
    RecordingEngine::installMissing();
    operations.addRandomAccounts(1, 3);
    EXPECT_EQ(prompter.asked.size(), 3u);
    EXPECT_FALSE(progress.isVisible());
}

// A batch's guest whose answer was lost is tried once more under the same key, which the engine stores once; a
// refusal is told and not tried again.
TEST_F(OperationsTest, ABatchGuestWhoseAnswerWasLostIsTriedAgainUnderItsKey)
{
    // calls includes the second try: 3 guests and 1 repeat make 4. Busy is not repeated, so it
    // stays at 3 and costs one message.
    struct Case {
        FailureKind kind;
        std::size_t calls;
        int messages;
    } cases[] = {
        {FailureKind::NoAnswer, 4, 0},
        {FailureKind::ConnectionLost, 4, 0},
        {FailureKind::Busy, 3, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.kind));
        reset();
        asLevel(0);
        bool failed = false;
        // Throws on the first creation call only, so the second try and the other guests go
        // through. The failed call is recorded as well, which is why it shows up in the counts.
        RecordingEngine::script().onCall = [&](const test::RecordedCall& call) {
            if (call.method == QLatin1String("createGuestAccountAs") && !failed) {
                failed = true;
                throw EngineError(1, QStringLiteral("the answer of the COMMIT"), c.kind);
            }
        };
        operations.addRandomAccounts(2.5, 3);
        // The hook refers to failed and c, which end with this pass, so it is taken out before
        // they go.
        RecordingEngine::script().onCall = nullptr;
        const auto created = callsOf("createGuestAccountAs");
        ASSERT_EQ(created.size(), c.calls);
        EXPECT_EQ(prompter.asked.size(), std::size_t(c.messages));
        QSet<QString> keys;
        for (const auto& call : created) {
            EXPECT_FALSE(call.args.at(9).toString().isEmpty());
            keys.insert(call.args.at(9).toString());
        }
        // Three keys are right for both outcomes: among four calls one key occurs twice, among
        // three calls each occurs once.
        EXPECT_EQ(keys.size(), 3) << "the try again has its first try's key, every other guest a key of his own";
        // The first creation is the one that fails, so its repeat is the second call, and both
        // must carry the same name in argument 2.
        if (c.calls == 4) {
            EXPECT_EQ(created.at(0).args.at(2), created.at(1).args.at(2)) << "the same guest again";
        }
    }
}

// Reads the creation call by position: 2 is the name, 3 the cafe id, 4 the password, 5 the account
// type, 7 the rate and 8 the days to expiry. The settings build on each other, so each part starts
// from what the part before it left.
TEST_F(OperationsTest, GuestNamesPasswordsTypesAndRates)
{
    asLevel(0);
    ModGlobal::setMaximumRate(3.0);
    operations.createTouristAccount(0, false);
    auto account = callsOf("createGuestAccountAs").back().args;
    const QString name = account.at(2).toString();
    // One to six digits without a leading zero, then the cafe id: Tourist1CC up to
    // Tourist999999CC.
    EXPECT_TRUE(QRegularExpression("^Tourist[1-9][0-9]{0,5}CC$").match(name).hasMatch()) << name.toStdString();
    EXPECT_TRUE(QRegularExpression("^[1-9B-Z]{6}$").match(account.at(4).toString()).hasMatch());
    EXPECT_EQ(account.at(3).toString(), "CC");
    EXPECT_EQ(account.at(5).toString(), "DYNAMIC");
    // A DYNAMIC account gets no rate of its own, although a maximum rate is set.
    EXPECT_EQ(account.at(7).toDouble(), 0.0);
    EXPECT_EQ(account.at(8).toInt(), 30);

    AdminSettings::writeTouristAccountAlwaysFlatRate(1);
    AdminSettings::writeTouristLowerCase(true);
    AdminSettings::writeRandomPWDLength(2); // too short: 6
    AdminSettings::writeTouristAccountExpiryDays(0);
    operations.createTouristAccount(0, false);
    account = callsOf("createGuestAccountAs").back().args;
    // Lower case covers the whole name, the cafe id at its end included, and the letters of the
    // password.
    EXPECT_TRUE(QRegularExpression("^tourist[1-9][0-9]{0,5}cc$").match(account.at(2).toString()).hasMatch());
    EXPECT_TRUE(QRegularExpression("^[1-9b-z]{6}$").match(account.at(4).toString()).hasMatch());
    EXPECT_EQ(account.at(5).toString(), "FLAT");
    // A FLAT account carries a rate: the maximum rate 3.0 divided by 60 is 0.05.
    EXPECT_DOUBLE_EQ(account.at(7).toDouble(), 0.05);
    EXPECT_EQ(account.at(8).toInt(), 0);

    // Of the values tried, 1 gives a FLAT account and 2 a DYNAMIC one again.
    AdminSettings::writeTouristAccountAlwaysFlatRate(2);
    AdminSettings::writeTouristLowerCase(false);
    AdminSettings::writeActivate8ChrRandomTouristUserName(true);
    AdminSettings::writeRandomPWDLength(10);
    operations.createTouristAccount(0, false);
    account = callsOf("createGuestAccountAs").back().args;
    // Eight characters in all: CC takes two, six random ones fill the rest, and the word Tourist
    // is dropped.
    EXPECT_TRUE(QRegularExpression("^[1-9B-Z]{6}CC$").match(account.at(2).toString()).hasMatch());
    // A length of 10 is taken as set, unlike the 2 above, which was raised to 6.
    EXPECT_TRUE(QRegularExpression("^[1-9B-Z]{10}$").match(account.at(4).toString()).hasMatch());
    EXPECT_EQ(account.at(5).toString(), "DYNAMIC");
}

// Digits and letters come up equally often. One even draw from all 34 characters would give only 9
// in 34 digits, about 26 percent, and fail the last check.
TEST_F(OperationsTest, PasswordsDrawBothKindsAndEveryCharacterOfTheAlphabet)
{
    // 200 passwords of 64 characters make 12800 draws, enough to meet every character and to keep
    // the share of digits between 0.47 and 0.53.
    AdminSettings::writeRandomPWDLength(64);
    QSet<QChar> seen;
    int digits = 0;
    int total = 0;
    for (int i = 0; i < 200; ++i)
        for (QChar c : M::makeGuestPassword()) {
            seen.insert(c);
            digits += c.isDigit();
            ++total;
        }
    // The nine digits 1 to 9 and the 25 letters B to Z.
    EXPECT_EQ(seen.size(), 9 + 25);
    EXPECT_FALSE(seen.contains('0'));
    EXPECT_FALSE(seen.contains('A'));
    EXPECT_NEAR(double(digits) / total, 0.5, 0.03);
}

// The cafe id already fills the eight characters, so there is no room for random ones and a new
// try cannot give a new name. The search needs an end: after 1000 questions to the engine it gives
// up with one critical message.
TEST_F(OperationsTest, AnEightCharacterCafeIdThatIsTakenStopsTheSearchAndCreatesNothing)
{
    asLevel(0);
    ModGlobal::setCafeID(QStringLiteral("CAFE1234"));
    AdminSettings::writeActivate8ChrRandomTouristUserName(true);
    // Whatever name is asked about counts as taken.
    RecordingEngine::script().results.insert("existsAccount", true);
    operations.createTouristAccount(0, true);
    EXPECT_EQ(callsOf("existsAccount").size(), 1000u);
    EXPECT_TRUE(callsOf("createGuestAccountAs").empty());
    EXPECT_EQ(prompter.texts(), QStringList{M::noFreeNameText()});
    EXPECT_EQ(prompter.asked.back().icon, Icon::Critical);
    EXPECT_TRUE(dialogs.loaded.empty());
}

// Level 4 is let in and level 8 is not. The password is made before the dialog is shown, so its
// box is already filled.
TEST_F(OperationsTest, GuestAccountFromTheCounterOpensItsDialogWithTheGeneratedPassword)
{
    RecordingEngine::script().outs.insert("UserID", "41");
    RecordingEngine::script().results.insert("createGuestAccountAs", 42);
    for (int level : {8, 4}) {
        reset();
        asLevel(level);
        operations.addTouristAccount();
        if (level == 8) {
            EXPECT_TRUE(refused());
            EXPECT_TRUE(callsOf("createGuestAccountAs").empty());
            continue;
        }
        // Drafted for the dialog only, whose OK stores it.
        EXPECT_TRUE(callsOf("createGuestAccountAs").empty());
        test::RecordingDialog* d = dialogs.get("frmTouristAccount");
        ASSERT_NE(d, nullptr);
        EXPECT_TRUE(d->shown && d->modal);
        EXPECT_EQ(d->action, "CreateTouristAccount");
        EXPECT_GE(d->fields.value("txtPassword").toString().size(), 6);
    }
}

// The generator starts from a fixed point, so the five names after a reset equal the first five.
// The first run relies on the reset in TearDown of the test before it.
TEST_F(OperationsTest, MakeGuestAccountNameRepeatsItsSequenceFromAProgramStart)
{
    QStringList first;
    for (int i = 0; i < 5; ++i)
        first << M::makeGuestAccountName();
    M::resetNameGenerator();
    QStringList second;
    for (int i = 0; i < 5; ++i)
        second << M::makeGuestAccountName();
    EXPECT_EQ(first, second);
    // One to four digits without a leading zero: Guest1 up to Guest9999.
    for (const QString& n : first)
        EXPECT_TRUE(QRegularExpression("^Guest[1-9][0-9]{0,3}$").match(n).hasMatch()) << n.toStdString();
}

// The three turnover reports are for level 0 only, the load and computer log reports for every
// level. The dialog is unloaded once it closes, so its state has to be checked from whileModal,
// while it is still open.
TEST_F(OperationsTest, ReportsOpenAFreshDateDialogWithTheirActionAndCaption)
{
    struct Case {
        const char* name;
        void (modOperations::*run)();
        bool guarded;
        const char* action;
        const char* caption;
        // True where the dialog keeps everything visible; for the other reports seven of its
        // controls are hidden.
        bool variants;
    };
    const std::vector<Case> cases{
        {"reportEmployeeTurnOver", &M::reportEmployeeTurnOver, true, "EmployeeTurnOver",
            "Umsatz für ausgewählten Mitarbeiter", true},
        {"reportUserTurnOver", &M::reportUserTurnOver, true, "UserTurnOver", "Umsatz für ausgewählten User", true},
        {"reportTotalTurnOver", &M::reportTotalTurnOver, true, "TotalTurnOverReport", "Gesamtumsatz", false},
        {"reportCafeLoad", &M::reportCafeLoad, false, "CafeLoadReport", "Cafe Auslastungs-Report", false},
        {"reportComputerLog", &M::reportComputerLog, false, "ComputerLogReport", "Computer Log Report", false},
        {"reportComputerLogByUser", &M::reportComputerLogByUser, false, "ComputerLogReportByUSer",
            "Computer Log Report für User", false},
    };
    for (const Case& c : cases) {
        for (int level : levels) {
            SCOPED_TRACE(testing::Message() << c.name << " at level " << level);
            reset();
            asLevel(level);
            bool shown = false;
            dialogs.onLoad = [&](test::RecordingDialog& d) {
                // A report run before may have hidden seven controls. A dialog that was reused
                // instead of loaded afresh would still have them hidden here.
                EXPECT_TRUE(d.hidden.isEmpty()) << "found as designed";
                d.whileModal = [&] {
                    shown = true;
                    EXPECT_EQ(d.action, QString::fromUtf8(c.action));
                    EXPECT_EQ(d.captionText, QString::fromUtf8(c.caption));
                    EXPECT_EQ(d.hidden.size(), c.variants ? 0 : 7);
                };
            };
            (operations.*c.run)();
            const bool allowed = !c.guarded || level == 0;
            // shown is set only inside whileModal, so true also proves that the checks in there
            // have run.
            EXPECT_EQ(shown, allowed);
            EXPECT_EQ(refused(), !allowed);
            EXPECT_EQ(dialogs.get("frmReportingDate"), nullptr) << "unloaded when closed";
        }
    }
}

// The kind is matched exactly, case included: User opens tab 1, while user, Accounts and an empty
// text open no window at all.
TEST_F(OperationsTest, SearchOpensOnTheTabOfItsKindAndNothingElse)
{
    const std::vector<std::pair<const char*, int>> cases{
        {"User", 1}, {"Account", 2}, {"Mitarbeiter", 3}, {"Computer", 4}, {"Vorwahlen", 5}};
    for (const auto& [type, tab] : cases) {
        reset();
        operations.showSearch(QString::fromLatin1(type));
        ASSERT_NE(dialogs.get("frmSearch"), nullptr);
        EXPECT_EQ(dialogs.get("frmSearch")->tab, tab);
        EXPECT_FALSE(dialogs.get("frmSearch")->modal);
    }
    for (const char* other : {"user", "Accounts", ""}) {
        reset();
        operations.showSearch(QString::fromLatin1(other));
        EXPECT_EQ(dialogs.get("frmSearch"), nullptr);
    }
}

TEST_F(OperationsTest, RatesWindowForLevelsZeroAndTwoAboutForEveryone)
{
    for (int level : levels) {
        // Without this the rates window loaded at level 2 would still be found at level 4.
        reset();
        asLevel(level);
        operations.showSetRate();
        EXPECT_EQ(dialogs.get("frmSetRate") != nullptr, level <= 2);
        operations.showAbout();
        EXPECT_TRUE(dialogs.get("frmAbout")->modal);
    }
}

// Gives each export test a temporary folder that goes away with the fixture. dir has to be
// declared before path, whose first value is built from it.
class ExportTest : public OperationsTest {
protected:
    QString read() const
    {
        QFile f(path);
        // Opened without the Text flag, so CR LF reaches the comparison unchanged. EXPECT is
        // needed because ASSERT returns without a value, which a method with a result cannot do.
        EXPECT_TRUE(f.open(QIODevice::ReadOnly));
        return QString::fromUtf8(f.readAll());
    }
    QTemporaryDir dir;
    QString path = dir.filePath("Computer.txt");
};

// The separator stands before each item, so the line begins with one. An item that contains a
// separator is written as it is.
TEST_F(ExportTest, ItemsEachAfterTheSeparatorThenCrLf)
{
    operations.exportToTextFile({"A", "B", "Ü;C"}, path, ";");
    EXPECT_EQ(read(), QStringLiteral(";A;B;Ü;C\r\n"));
    EXPECT_EQ(prompter.asked.back().text, "Die Aktion ist erfolgreich durchgeführt worden.");
    EXPECT_EQ(prompter.asked.back().icon, Icon::Information);
    // An empty list still writes the line end and nothing else.
    operations.exportToTextFile({}, dir.filePath("leer.txt"), ";");
    QFile empty(dir.filePath("leer.txt"));
    ASSERT_TRUE(empty.open(QIODevice::ReadOnly));
    EXPECT_EQ(empty.readAll(), QByteArray("\r\n"));
}

TEST_F(ExportTest, AnExistingFileIsReplacedOnlyOnYes)
{
    operations.exportToTextFile({"alt"}, path, ";");
    // The first export found no file and asked nothing, but it did report success. That message is
    // dropped so that the count below sees the question alone.
    prompter.asked.clear();
    prompter.answers = {Answer::No};
    operations.exportToTextFile({"neu"}, path, ";");
    // After No the old content stays, and no success is reported.
    EXPECT_EQ(read(), ";alt\r\n");
    ASSERT_EQ(prompter.asked.size(), 1u);
    EXPECT_EQ(prompter.asked[0].text,
        QStringLiteral("Die Datei %1 existiert bereits. Möchten sie die existierende Datei ersetzen?").arg(path));
    EXPECT_EQ(prompter.asked[0].icon, Icon::Exclamation);
    EXPECT_EQ(prompter.asked[0].buttons, Buttons::YesNo);
    prompter.answers = {Answer::Yes};
    operations.exportToTextFile({"neu"}, path, ";");
    // Replaced, not appended: the line with alt is gone.
    EXPECT_EQ(read(), ";neu\r\n");
}

TEST_F(ExportTest, AFileThatCannotBeWrittenShowsTheFailureAndNoSuccess)
{
    // The folder fehlt does not exist and the export does not create it, so the file cannot be
    // opened. One message in all means no question about replacing and no success.
    operations.exportToTextFile({"A"}, dir.filePath("fehlt/Computer.txt"), ";");
    ASSERT_EQ(prompter.asked.size(), 1u);
    EXPECT_TRUE(prompter.asked[0].text.startsWith(M::exportFailedText() + "\r\n\r\n"));
    EXPECT_EQ(prompter.asked[0].icon, Icon::Critical);
}

} // namespace
} // namespace cafe::admin

namespace cafe::admin {
namespace {

// With ids the accounts go out in one batch call, with nullptr through updateAccountLogOut. The
// lists are compared in order, so setCafeRate has to follow the log-out in both cases.
TEST_F(OperationsTest, LoggingAccountsOutRecomputesTheCafeRateLoggingACustomerOutDoesNot)
{
    asLevel(8);
    const QVariantList ids{3, 4};
    operations.logoutAccounts(&ids);
    EXPECT_EQ(RecordingEngine::script().methods(), QStringList({"updateAccountLogOutBatch", "setCafeRate"}));
    reset();
    operations.logoutAccounts(nullptr);
    EXPECT_EQ(RecordingEngine::script().methods(), QStringList({"updateAccountLogOut", "setCafeRate"}));
    reset();
    operations.logoutCurrentUser();
    EXPECT_EQ(RecordingEngine::script().methods(), QStringList({"updateUserLogOut"}));
}

} // namespace
} // namespace cafe::admin
