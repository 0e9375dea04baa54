/*
 * Drives the counter's guest, deletion and log-out commands against an engine database and checks
 * the rows they leave. A command of modOperations asks GuestDialogs for a form; the guest form
 * gets its real logic and a whileModal hook that plays the person at the counter, while other
 * forms only record. Results are then read back through SQL, the recorded prompts and the recorded
 * tickets. SetUp must have filled ModGlobal with the database path and the security level before a
 * command runs, and a test that needs its own guest dialog replaces makeGuest before the command
 * asks for it.
 */
#include "CounterMainSupport.h"
#include "OperationsSupport.h"

#include "admin/core/KeyedWrite.h"
#include "admin/core/AdminSettings.h"
#include "admin/core/ProgressWindow.h"
#include "admin/core/RateDisplayText.h"
#include "admin/core/TouristAccount.h"
#include "admin/core/modOperations.h"
#include "common/RecordString.h"
#include "engine/Registration.h"
#include "platform/StatementFault.h"
#include "testsupport/engine/EngineFixture.h"
#include "testsupport/ManualClock.h"
#include "testsupport/RecordingTicketPrinter.h"

#include <gtest/gtest.h>

#include <memory>

namespace cafe::admin {
namespace {

// The real guest dialog logic; every other dialog records.
class GuestDialogs final : public Dialogs {
public:
    // Must be set before the guest form is first asked for, since calling an empty std::function
    // throws.
    std::function<std::unique_ptr<TouristAccountDialog>()> makeGuest;
    std::unique_ptr<TouristAccountDialog> guest;
    test::RecordingDialogs others;

    EditorDialog& dialog(const QString& formName) override
    {
        if (formName != TouristAccountDialog::formNameText())
            return others.dialog(formName);
        // Built on first request and kept until unload, so the filler, the command and the hook
        // all work on the same dialog.
        if (!guest)
            guest = makeGuest();
        return *guest;
    }
    EditorDialog* find(const QString& formName) override
    {
        // Looks up without building: the guest form is null before its first dialog() call and
        // again after unload().
        return formName == TouristAccountDialog::formNameText() ? guest.get() : others.find(formName);
    }
    // The logic may be running its own OK: it is dropped later.
    void unload(const QString& formName) override
    {
        // Moving the pointer out leaves guest null, so the next dialog() call builds a new one,
        // while the old object lives on in dropped until the fixture goes.
        if (formName == TouristAccountDialog::formNameText())
            dropped.push_back(std::move(guest));
        else
            others.unload(formName);
    }
    std::vector<std::unique_ptr<TouristAccountDialog>> dropped;
};

// Fills the guest form from its record with the program's own function. The other fillers report
// Filled without touching their dialog, so commands carry on as if the form had been loaded.
class GuestFillers final : public DialogFillers {
public:
    GuestFillers(Prompter& p, modDataAccess& d) : prompter(p), data(d) {}
    Prompter& prompter;
    modDataAccess& data;
    FillOutcome fillTouristAccount(const QStringList& r, EditorDialog& d) override
    {
        // The qualified name is needed: unqualified, it would find this member function, which
        // hides the free function of the same name.
        return admin::fillTouristAccount(r, d, prompter, data);
    }
    FillOutcome fillUser(const QStringList&, EditorDialog&) override { return FillOutcome::Filled; }
    FillOutcome fillAccount(const QStringList&, EditorDialog&) override { return FillOutcome::Filled; }
    FillOutcome fillEmployee(const QStringList&, EditorDialog&) override { return FillOutcome::Filled; }
    FillOutcome fillComputer(const QStringList&, EditorDialog&) override { return FillOutcome::Filled; }
    FillOutcome fillApplication(const QStringList&, EditorDialog&) override { return FillOutcome::Filled; }
    FillOutcome fillPhoneNumber(const QStringList&, EditorDialog&) override { return FillOutcome::Filled; }
    FillOutcome fillScreenSaverSite(const QStringList&, EditorDialog&) override { return FillOutcome::Filled; }
    FillOutcome fillStockItem(const QStringList&, EditorDialog&) override { return FillOutcome::Filled; }
    FillOutcome fillPaymentForm(const QStringList&, EditorDialog&) override { return FillOutcome::Filled; }
    FillOutcome fillCafeInformation(const QStringList&, EditorDialog&) override { return FillOutcome::Filled; }
    FillOutcome fillPaymentMode(const QStringList&, double, EditorDialog&) override { return FillOutcome::Filled; }
    FillOutcome renderOrdersOnDesk(const QStringList&) override { return FillOutcome::Filled; }
};

// Guest accounts, deletions and log-outs through the counter's commands on a real cafe database.
class OperationsDatabaseTest : public cafe::test::EngineTest {
protected:
    void SetUp() override
    {
        // The base comes first because the lines below already use its locator() and engine().
        EngineTest::SetUp();
        SettingsStore::setRootFolder(m_settings.path());
        KolmDataEngine::registerClasses();
        // Clearing has to come before the setters, or it would wipe the path, cafe ID and rate
        // they store.
        ModGlobal::clear();
        ModGlobal::setDataBasePath(locator());
        ModGlobal::setCafeID(QStringLiteral("CC"));
        ModGlobal::setMaximumRate(3.0);
        ModGlobal::setLoggedInSecurityLevel(0);
        // The dialog is built only when a command asks for it, by which time operations and the
        // other members named here exist. Tests that need a whileModal hook replace this factory.
        dialogs.makeGuest = [this] {
            return std::make_unique<TouristAccountDialog>(
                TouristAccountDialog::Services{prompter, data, printer, panels, dialogs, operations});
        };
        computer = insertRow("Tbl_Computer", {{"ComputerName", "PC01"}, {"Enabled", true}});
        insertRow("Tbl_Computer", {{"ComputerName", "PC02"}, {"Enabled", true}});
        engine().setRateAs(0, locator(), 0.02, 0.05, 0.03, 0, QStringLiteral("LINEAR"), 5);
    }
    void TearDown() override
    {
        // Runs before the members are destroyed, so the settings no longer point into m_settings
        // when its folder is deleted.
        SettingsStore::setRootFolder(QString());
        ModGlobal::clear();
        EngineTest::TearDown();
    }
    qint64 count(const QString& sql, const QVariantList& params = {}) { return db().scalar(sql, params).toLongLong(); }
    // A customer with a prepaid account; returns the account's ID.
    qint64 customerAccount(qint64 user, const QString& name)
    {
        // The ID is looked up by name afterwards, so each call within a test needs a name of its
        // own. The password given here is the one the log-out test signs in with.
        engine().createAccountAs(0, locator(), name, "CC", "geheim", "PREPAID", 10, 0.05, int(user), "", 1, true, 0);
        return engine().getAccountID(locator(), name);
    }
    bool loggedIn(qint64 account)
    {
        return db().scalar("SELECT LoggedIn FROM Tbl_Accounts WHERE ID = ?", {account}).toBool();
    }

    QTemporaryDir m_settings;
    // Members are built in the order they are declared: prompter before data, clock and panels
    // before progress, and all of them before services, which operations is built from. Moving one
    // below its user would hand over an object that is not yet constructed.
    cafe::test::ManualClock clock;
    test::AnsweringPrompter prompter;
    modDataAccess data{prompter};
    test::RecordingPanels panels;
    ProgressWindow progress{clock, panels};
    GuestDialogs dialogs;
    GuestFillers fillers{prompter, data};
    cafe::test::RecordingTicketPrinter printer;
    OperationServices services{prompter, data, dialogs, fillers, progress, panels, printer, {}};
    modOperations operations{services};
    qint64 computer = 0;
};

TEST_P(OperationsDatabaseTest, AGuestSoldAtTheCounterLogsInWithThePrintedPassword)
{
    prompter.answers = {Answer::No}; // level 0: no payment now
    QString printedName;
    QString printedPassword;
    dialogs.makeGuest = [this] {
        auto d = std::make_unique<TouristAccountDialog>(
            TouristAccountDialog::Services{prompter, data, printer, panels, dialogs, operations});
        // The hook presses OK from inside the modal show, so addTouristAccount() returns with the
        // sale already finished.
        d->whileModal = [](TouristAccountDialog& guest) {
            guest.setField("txtAccountAmount", QStringLiteral("7,50 €"));
            guest.cmdOK_Click();
        };
        return d;
    };
    operations.addTouristAccount();
    ASSERT_EQ(printer.documents.size(), 1u) << prompter.texts().join('\n').toStdString();
    // Each label, "Username:  " or "Password:  ", is eleven characters long including the colon
    // and two blanks, so mid(11) leaves just the value.
    for (const auto& line : printer.documents[0].lines) {
        if (line.text.startsWith("Username:  "))
            printedName = line.text.mid(11);
        if (line.text.startsWith("Password:  "))
            printedPassword = line.text.mid(11);
    }
    ASSERT_FALSE(printedPassword.isEmpty()) << "the generated password, not the stored hash";
    const ResultTable row = db().query("SELECT AccountAmount, AccountType, DateExpiring, PassWord FROM Tbl_Accounts "
                                       "WHERE UserName = ?",
        {printedName});
    // An ASSERT, because the checks below read row 0. The amount typed as "7,50 €" has to arrive
    // there as the number 7.5.
    ASSERT_EQ(row.rowCount(), 1);
    EXPECT_DOUBLE_EQ(row.value(0, "AccountAmount").toDouble(), 7.5);
    EXPECT_EQ(row.value(0, "AccountType").toString(), "DYNAMIC");
    // The stored password must differ from the printed one, and yet the login further down has to
    // succeed with the printed one.
    EXPECT_NE(row.value(0, "PassWord").toString(), printedPassword);
    // The ticket shows the last valid day; the stored expiry is the day after it.
    EXPECT_EQ(row.value(0, "DateExpiring").toDateTime().date(), fixedNow().date().addDays(30));
    EXPECT_FALSE(engine().UserLogin(locator(), printedName, printedPassword, "PC01").isEmpty());
    // A guest's customer is recognised by carrying the same text as first and last name.
    EXPECT_EQ(count("SELECT COUNT(*) FROM Tbl_Users WHERE FirstName = LastName"), 1);
}

// The k-th statement of a guest's creation fails, for every k until one goes through: a failed creation leaves
// neither its customer nor its account, as a counter killed between the two would.
TEST_P(OperationsDatabaseTest, AGuestsCustomerAndAccountAreStoredTogetherOrNotAtAll)
{
    const auto rows = [this] {
        return std::pair{count("SELECT COUNT(*) FROM Tbl_Users"), count("SELECT COUNT(*) FROM Tbl_Accounts")};
    };
    bool stored = false;
    // If a creation takes n statements, passes 1 to n fail and pass n + 1 is the first without a
    // fault, which ends the loop. The limit of 200 stops a creation that never gets through, and
    // stored then stays false.
    for (int k = 1; k < 200 && !stored; ++k) {
        SCOPED_TRACE(k);
        {
            // The scope covers the creation alone; the counting queries below run after it has
            // closed and are not among the statements being failed.
            StatementFaultScope fault(locator(), k);
            operations.createTouristAccount(5, false);
            stored = !StatementFault::fired();
        }
        // All passes share one database, so zero rows here also means the next pass starts empty.
        // The final counts of one and one therefore come from the successful pass alone.
        if (!stored) {
            EXPECT_EQ(rows(), (std::pair<qint64, qint64>{0, 0}));
        }
    }
    EXPECT_TRUE(stored);
    EXPECT_EQ(rows(), (std::pair<qint64, qint64>{1, 1}));
    // The two counts would also fit an account tied to no customer; the join proves that they
    // belong together.
    EXPECT_EQ(count("SELECT COUNT(*) FROM Tbl_Accounts a JOIN Tbl_Users u ON u.ID = a.UserID"), 1);
}

TEST_P(OperationsDatabaseTest, AGuestWithoutExpiryOpensAndIsStoredWithoutOne)
{
    // Zero days stands for no expiry at all: the dialog shows an empty date and the account stores
    // NULL, not today's date.
    AdminSettings::writeTouristAccountExpiryDays(0);
    // At level 4 the sale goes to the payment dialog without a question, whereas at level 0 the
    // test above has to answer one.
    ModGlobal::setLoggedInSecurityLevel(4);
    // The payment form must exist because the booking below names it.
    engine().createPaymentFormAs(0, locator(), QStringLiteral("Bar"), QString());
    // The guest is stored with its payment, booked in cash.
    dialogs.others.onLoad = [this](test::RecordingDialog& d) {
        // onLoad runs when the dialog is created, before the command can show it, so the hook is
        // in place in time. The hook reads topUp and the fields through d only once it runs, and
        // so sees what the command set after loading.
        if (d.formName() == QLatin1String("frmPaymentMode"))
            d.whileModal = [this, &d] {
                KeyedWrite payment; // the dialog's own
                d.completes = data.dbProcessPaymentForAccount(
                    modDataAccess::PaidBy{ModGlobal::getLoggedInEmployeeID(), 0, 0, ModGlobal::getCurrentAccountID()},
                    payment, d.fields.value("amount").toDouble(), QStringLiteral("Bar"), false, d.topUp);
            };
    };
    dialogs.makeGuest = [this] {
        auto d = std::make_unique<TouristAccountDialog>(
            TouristAccountDialog::Services{prompter, data, printer, panels, dialogs, operations});
        d->whileModal = [](TouristAccountDialog& guest) {
            // The empty date is checked in the open dialog, before OK stores anything from it.
            EXPECT_EQ(guest.field("txtExpiryDate").toString(), QString());
            EXPECT_FALSE(guest.field("txtUserName").toString().isEmpty());
            guest.cmdOK_Click();
        };
        return d;
    };
    operations.addTouristAccount();
    EXPECT_TRUE(prompter.asked.empty()) << prompter.texts().join('\n').toStdString();
    EXPECT_EQ(count("SELECT COUNT(*) FROM Tbl_Accounts WHERE DateExpiring IS NULL"), 1);
    EXPECT_TRUE(dialogs.others.get("frmPaymentMode")->shown);
}

// A guest whose "Username" was cleared is refused at OK: no account without a name holds money or opens a session.
TEST_P(OperationsDatabaseTest, AGuestWithoutANameIsRefusedAndBooksNothing)
{
    ModGlobal::setLoggedInSecurityLevel(4);
    dialogs.makeGuest = [this] {
        auto d = std::make_unique<TouristAccountDialog>(
            TouristAccountDialog::Services{prompter, data, printer, panels, dialogs, operations});
        d->whileModal = [](TouristAccountDialog& guest) {
            // Tries an empty name and one of blanks only. A refused OK leaves the dialog usable,
            // so both attempts happen within one modal show, and each must add its own message,
            // which makes the two counted below.
            for (const char* name : {"", "   "}) {
                guest.setField("txtUserName", QString::fromLatin1(name));
                guest.setField("txtAccountAmount", QStringLiteral("5,00 €"));
                guest.cmdOK_Click();
            }
            guest.cmdCancel_Click();
        };
        return d;
    };
    operations.addTouristAccount();
    EXPECT_EQ(prompter.texts().filter(QStringLiteral("Username: Bitte geben Sie einen Namen ein.")).size(), 2)
        << prompter.texts().join('\n').toStdString();
    // get() never creates a dialog, so null shows that no payment dialog is loaded.
    EXPECT_EQ(dialogs.others.get("frmPaymentMode"), nullptr);
    // TRIM makes the query match a name of blanks as well as an empty one.
    EXPECT_EQ(count("SELECT COUNT(*) FROM Tbl_Accounts WHERE TRIM(UserName) = ''"), 0);
    EXPECT_EQ(count("SELECT COUNT(*) FROM Tbl_Payments"), 0);
    EXPECT_TRUE(printer.documents.empty());
}

TEST_P(OperationsDatabaseTest, AbbrechenRemovesTheNewGuestWhateverBalanceDeleteSays)
{
    AdminSettings::writeBalanceDelete(true);
    dialogs.makeGuest = [this] {
        auto d = std::make_unique<TouristAccountDialog>(
            TouristAccountDialog::Services{prompter, data, printer, panels, dialogs, operations});
        d->whileModal = [](TouristAccountDialog& guest) { guest.cmdCancel_Click(); };
        return d;
    };
    operations.addTouristAccount();
    // The count ignores DeleteNext, so a guest that was merely marked for deletion would still
    // show up here as 1.
    EXPECT_EQ(count("SELECT COUNT(*) FROM Tbl_Accounts"), 0);
    EXPECT_EQ(count("SELECT COUNT(*) FROM Tbl_Users"), 0);
    EXPECT_TRUE(printer.documents.empty());
}

TEST_P(OperationsDatabaseTest, TheDeletionFlagMarksOrRemoves)
{
    const qint64 anna = insertRow("Tbl_Users", {{"FirstName", "Anna"}, {"LastName", "Maier"}});
    customerAccount(anna, "amaier");
    customerAccount(anna, "amaier2");
    ModGlobal::setCurrentUserID(int(anna));
    // Without a collection the command takes the current user. True only marks: Anna's one
    // customer row and her two accounts stay in the tables with both flags set, and the call with
    // false then removes them.
    operations.deleteUsers(true, nullptr);
    EXPECT_EQ(count("SELECT COUNT(*) FROM Tbl_Users WHERE DeleteNext = ? AND BalanceNext = ?", {true, true}), 1);
    EXPECT_EQ(count("SELECT COUNT(*) FROM Tbl_Accounts WHERE DeleteNext = ? AND BalanceNext = ?", {true, true}), 2);
    operations.deleteUsers(false, nullptr);
    EXPECT_EQ(count("SELECT COUNT(*) FROM Tbl_Users"), 0);
    EXPECT_EQ(count("SELECT COUNT(*) FROM Tbl_Accounts"), 0);

    // Through a collection: the listed customers only (the engine takes their accounts along).
    const qint64 ben = insertRow("Tbl_Users", {{"FirstName", "Ben"}, {"LastName", "Berg"}});
    const qint64 cora = insertRow("Tbl_Users", {{"FirstName", "Cora"}, {"LastName", "Lang"}});
    customerAccount(cora, "clang");
    // Ben is listed and has no account, so Cora and her account must remain, one row in each
    // table.
    const QVariantList users{ben};
    operations.deleteUsers(false, &users);
    EXPECT_EQ(count("SELECT COUNT(*) FROM Tbl_Users"), 1);
    EXPECT_EQ(count("SELECT COUNT(*) FROM Tbl_Accounts"), 1);
    EXPECT_TRUE(prompter.asked.empty()) << prompter.texts().join('\n').toStdString();
}

TEST_P(OperationsDatabaseTest, ALogoutAtTheCounterIsSeenByTheWorkstationsNextBooking)
{
    const qint64 anna = insertRow("Tbl_Users", {{"FirstName", "Anna"}, {"LastName", "Maier"}});
    const qint64 first = customerAccount(anna, "amaier");
    const qint64 second = customerAccount(anna, "amaier2");
    // Both sessions must be open before the log-outs, otherwise the later checks for a closed one
    // would prove nothing.
    ASSERT_FALSE(engine().UserLogin(locator(), "amaier", "geheim", "PC01").isEmpty());
    ASSERT_FALSE(engine().UserLogin(locator(), "amaier2", "geheim", "PC02").isEmpty());

    ModGlobal::setLoggedInSecurityLevel(8);
    const QVariantList one{first};
    operations.logoutAccounts(&one);
    EXPECT_FALSE(loggedIn(first));
    EXPECT_TRUE(loggedIn(second));
    double left = 0;
    // The booking is refused by its return value once the account is logged out, which is how a
    // workstation learns of it.
    EXPECT_FALSE(engine().updateAccountFromClient(locator(), int(first), 0.05, left));

    // Anna owns both accounts, but only the second is still logged in; this command finds it
    // through the current user instead of a list.
    ModGlobal::setCurrentUserID(int(anna));
    operations.logoutCurrentUser();
    EXPECT_FALSE(loggedIn(second));
    EXPECT_TRUE(prompter.asked.empty()) << prompter.texts().join('\n').toStdString();
}

CAFE_ENGINE_TEST_SUITE(OperationsDatabaseTest);

} // namespace
} // namespace cafe::admin

namespace cafe::admin {
namespace {

// Inherits the whole setup but is a suite of its own, and googletest needs parameterised suites to
// be instantiated one by one, hence the second macro call at the end.
class RateTextDatabaseTest : public OperationsDatabaseTest {};

TEST_P(RateTextDatabaseTest, TheEnginesRateTextStandsUnchangedWhenItShowsTheHourlyRate)
{
    // Repeats the call from SetUp with 0.05 in place of 0.03. 0.05 times 60 gives the 3,00 €
    // expected below, which is also the maximum rate set in SetUp.
    engine().setRateAs(0, locator(), 0.02, 0.05, 0.05, 0, QStringLiteral("LINEAR"), 5);
    const QString engineText = engine().createRateDisplay(locator());
    // Checks the precondition first: if the engine's text lacked the rate, the comparison below
    // would be testing a different case.
    ASSERT_TRUE(engineText.contains(QStringLiteral("3,00 €"))) << engineText.toStdString();
    EXPECT_EQ(getRateDisplayText(), engineText);
}

CAFE_ENGINE_TEST_SUITE(RateTextDatabaseTest);

} // namespace
} // namespace cafe::admin
