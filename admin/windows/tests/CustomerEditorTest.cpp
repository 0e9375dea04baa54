/*
 * Takes a customer from the filled boxes of the editor to an account proposal, working on
 * presenters over a real database while the dialogs they open are recorded. A save stores the
 * customer, puts its ID into ModGlobal and then opens either the account editor or the account
 * choice, depending on an admin setting; the tests read the name, action and modality that the
 * opened dialog received. Boxes are set and read by control name, so those strings are part of
 * what is tested. The settings, the ModGlobal IDs and the recorded dialogs are shared, so a test
 * that runs several rounds resets what the last one left. An answer is queued on the prompter
 * before the call that asks the question.
 */
#include "CounterDialogFixture.h"

#include "admin/core/AdminSettings.h"
#include "admin/core/GridSelection.h"
#include "admin/customers/AccountCreation.h"
#include "admin/customers/AccountProposal.h"
#include "admin/customers/NewAccount.h"
#include "admin/customers/NewUser.h"
#include "admin/windows/frmNewUser.h"
#include "schema/Schema.h"

#include <QCoreApplication>
#include <QLineEdit>

#include <QRegularExpression>

#include <functional>

namespace cafe::admin {
namespace {

// The customer editor and the account choice over a real cafe database; the dialogs they open record.
class CustomerEditorTest : public test::CounterDialogTest {
protected:
    // Builds a fresh editor in the given mode. The action is set before Form_Activate, so that the
    // activation already runs in that mode.
    std::unique_ptr<NewUser> editor(const QString& action)
    {
        auto u = std::make_unique<NewUser>(presenterServices(), operations);
        u->setAction(action);
        u->Form_Activate();
        return u;
    }
    // Reads one column of the customer with this first name. The column is pasted into the SQL and
    // must be a plain column name, while the name is bound as a parameter. It returns a single
    // value, so the first name has to be unique in the table when it matters which row answers.
    QVariant user(const char* column, const char* firstName = "Anna")
    {
        return db().scalar(QStringLiteral("SELECT %1 FROM Tbl_Users WHERE FirstName = ?").arg(QLatin1String(column)),
            {QString::fromUtf8(firstName)});
    }
    // Writes the row straight into the table, past the engine's checks, and returns its ID for use
    // as an account owner or as the current user.
    qint64 customer(const char* first, const char* last)
    {
        return insertRow(QStringLiteral("Tbl_Users"), {{"FirstName", first}, {"LastName", last}});
    }
    // Writes an enabled FLAT account of this cafe that holds 4.0 at a rate of 0.04; the conversion
    // test expects to find the 4.0 again. An owner of 0 makes an account that belongs to no
    // customer.
    qint64 account(qint64 owner, const char* name)
    {
        return insertRow(QStringLiteral("Tbl_Accounts"),
            {{"UserID", owner}, {"UserName", name}, {"RootCafe", "CC"}, {"PassWord", ""}, {"AccountType", "FLAT"},
                {"AccountAmount", 4.0}, {"CurrentRate", 0.04}, {"LoggedIn", false}, {"Enabled", true},
                {"AllowPhoneCalls", true}});
    }
};

TEST_P(CustomerEditorTest, TheBoxesGoToTheEngineAsTypedAndTheAccountEditorGetsTheProposal)
{
    auto u = editor(QStringLiteral("CreateUser"));
    u->setField(QStringLiteral("txtFirstName"), QStringLiteral("Anna"));
    u->setField(QStringLiteral("txtLastName"), QStringLiteral("Muster"));
    // Well formed, but February 2004 had 29 days. The pair of 31.02. and 29.02. shows that the
    // calendar is checked and not just the pattern of the date.
    u->setField(QStringLiteral("txtAge"), QStringLiteral("31.02.2004"));
    prompter.answer(Answer::Ok);
    u->cmdOK_Click();
    EXPECT_EQ(prompter.lastQuestion().text, QStringLiteral("Geburtsdatum: \"31.02.2004\" ist kein gültiges Datum. "
                                                           "Bitte geben Sie ein Datum wie 13.05.2004 ein."));
    // The focus goes to the rejected box, so that the typist can correct it at once.
    EXPECT_EQ(u->focusControl(), QStringLiteral("txtAge"));
    EXPECT_EQ(count(QStringLiteral("Tbl_Users")), 0) << "a day that does not exist is not stored";
    // The same editor is used again: a rejected save must leave it ready for another try with the
    // other boxes kept.
    u->setField(QStringLiteral("txtAge"), QStringLiteral("29.02.2004"));
    u->cmdOK_Click();
    EXPECT_EQ(user("BirthDate").toString(), QStringLiteral("29.02.2004"));
    // The test fills in neither gender nor city. The gender still gets a value, while the city
    // stays without one; an SQL NULL would pass here too, because QString() equals any empty
    // string.
    EXPECT_EQ(user("Gender").toString(), QStringLiteral("weiblich"));
    EXPECT_EQ(user("City").toString(), QString());
    // The account saved next finds its owner through this global ID, so it must point at the row
    // just stored.
    EXPECT_EQ(ModGlobal::getCurrentUserID(), user("ID").toInt());

    test::RecordingDialog* account = dialogs.get(QStringLiteral("frmNewAccount"));
    ASSERT_NE(account, nullptr);
    // The proposal joins first and last name with a dot: Anna and Muster give Anna.Muster.
    EXPECT_EQ(account->fields.value(QStringLiteral("txtUserName")).toString(), QStringLiteral("Anna.Muster"));
    EXPECT_EQ(account->fields.value(QStringLiteral("txtPassWord")).toString(), QStringLiteral("Eintritt"));
    EXPECT_EQ(account->action, QStringLiteral("CreateAccount"));
    EXPECT_TRUE(account->modal);
    // The account editor came directly, without the choice in between. The next test switches the
    // setting that decides this.
    EXPECT_EQ(dialogs.get(QStringLiteral("frmAccountCreation")), nullptr);
}

TEST_P(CustomerEditorTest, AfterTheChoiceClosedWithoutAnOptionASecondSaveChangesTheStoredCustomer)
{
    // With this setting off, a saved customer leads to the account choice instead of straight to
    // the account editor.
    AdminSettings::writeAlwaysNewAccount(false);
    auto u = editor(QStringLiteral("CreateUser"));
    u->setField(QStringLiteral("txtFirstName"), QStringLiteral("Anna"));
    u->cmdOK_Click();
    test::RecordingDialog* choice = dialogs.get(QStringLiteral("frmAccountCreation"));
    ASSERT_NE(choice, nullptr);
    EXPECT_TRUE(choice->modal);
    EXPECT_EQ(dialogs.get(QStringLiteral("frmNewAccount")), nullptr);

    // The first save stored the customer although no account followed. The editor must by now have
    // turned from creating to changing, or this save would leave two rows.
    u->setField(QStringLiteral("txtCity"), QStringLiteral("Köln"));
    u->cmdOK_Click();
    EXPECT_EQ(count(QStringLiteral("Tbl_Users")), 1);
    EXPECT_EQ(user("City").toString(), QStringLiteral("Köln"));
    EXPECT_TRUE(u->completed());
}

TEST_P(CustomerEditorTest, AnEngineRefusalShowsWithTheExclamationAndTheDialogStays)
{
    ModGlobal::setLoggedInSecurityLevel(32);
    auto u = editor(QStringLiteral("CreateUser"));
    prompter.answer(Answer::Ok);
    u->cmdOK_Click();
    EXPECT_EQ(prompter.lastQuestion().icon, Icon::Exclamation);
    // The wording is left open here; what counts is that some text is shown together with the
    // exclamation icon.
    EXPECT_FALSE(prompter.lastQuestion().text.isEmpty());
    EXPECT_EQ(count(QStringLiteral("Tbl_Users")), 0);
    EXPECT_FALSE(u->completed());
    // The action must not move on after a refusal. If it did, the next save would try to change a
    // customer that was never stored.
    EXPECT_EQ(u->getAction(), QStringLiteral("CreateUser"));
    prompter.expectEmpty();
}

TEST_P(CustomerEditorTest, TheBoxesTakeNoMoreThanTheirColumnsAndACustomerWithoutANameIsRefused)
{
    auto u = editor(QStringLiteral("CreateUser"));
    // The real window is laid over the presenter and keeps working with it, so the presenter is
    // declared first and outlives the window.
    frmNewUser window(*u);
    // The widgets carry the same object names as the boxes of the presenter, which is how
    // findChild gets at them.
    for (const char* box : {"txtFirstName", "txtLastName", "txtCity", "txtHomePage"}) {
        auto* edit = window.findChild<QLineEdit*>(QString::fromLatin1(box));
        ASSERT_NE(edit, nullptr) << box;
        EXPECT_EQ(edit->maxLength(), engine::Schema::textLength) << box;
    }
    // A paste longer than the box is cut to it and told, with the box named.
    auto* first = window.findChild<QLineEdit*>(QStringLiteral("txtFirstName"));
    prompter.answer(Answer::Ok);
    // insert() goes through the line edit and its length limit, as a paste does; setField on the
    // presenter would not exercise the widget.
    first->insert(QString(10000, QLatin1Char('x')));
    // Lets events that the cut has posted run before the message is looked at.
    QCoreApplication::processEvents();
    EXPECT_EQ(first->text().size(), engine::Schema::textLength);
    // The expected text comes from the same helper the program uses, so this pins the label
    // Vorname and the limit, not the wording.
    EXPECT_EQ(prompter.lastQuestion().text, EditorDialog::cutText(QStringLiteral("Vorname"), engine::Schema::textLength));
    EXPECT_EQ(prompter.lastQuestion().icon, Icon::Exclamation);
    prompter.expectEmpty();

    // A blank counts as no name. The last name is empty as well, so neither of the two can stand
    // in for the other.
    u->setField(QStringLiteral("txtFirstName"), QStringLiteral(" "));
    prompter.answer(Answer::Ok);
    u->cmdOK_Click();
    EXPECT_TRUE(prompter.lastQuestion().text.contains(QStringLiteral("Vor- oder Nachnamen")))
        << prompter.lastQuestion().text.toStdString();
    EXPECT_EQ(count(QStringLiteral("Tbl_Users")), 0);
    EXPECT_FALSE(u->completed());
}

// A character the database cannot hold, pasted into a name, is refused in German; nothing is stored.
TEST_P(CustomerEditorTest, ANameTheDatabaseCannotHoldIsRefusedInGerman)
{
    auto u = editor(QStringLiteral("CreateUser"));
    // A control character that cannot be typed but can arrive with a paste. Its code, 2, has to
    // appear in the message.
    u->setField(QStringLiteral("txtFirstName"), QStringLiteral("Eva") + QChar(2));
    prompter.answer(Answer::Ok);
    u->cmdOK_Click();
    EXPECT_EQ(prompter.lastQuestion().text.toStdString(),
        "Ein Text enthält das Zeichen mit dem Code 2, das nicht gespeichert werden kann.");
    EXPECT_EQ(count(QStringLiteral("Tbl_Users")), 0);
    prompter.expectEmpty();
}

TEST_P(CustomerEditorTest, AGuestWithoutOneAccountIsNotConvertedIntoAnyAccount)
{
    // The conversion needs exactly one account to turn into the customer's. None and two are the
    // nearest counts on both sides, and each has its own message.
    for (int accounts : {0, 2}) {
        const qint64 guest = customer("Guest7CC", "Guest7CC");
        for (int i = 0; i < accounts; ++i)
            account(guest, i == 0 ? "Guest7CC" : "Guest8CC");
        // The ConvertTourist mode takes its guest from the current user ID, so the ID is set
        // before the editor is activated.
        ModGlobal::setCurrentUserID(int(guest));
        auto u = editor(QStringLiteral("ConvertTourist"));
        u->setField(QStringLiteral("txtFirstName"), QStringLiteral("Berta"));
        prompter.answer(Answer::Ok);
        u->cmdOK_Click();
        EXPECT_EQ(prompter.lastQuestion().text, accounts == 0 ? noAccountAssignedText() : severalEntriesSelectedText());
        EXPECT_EQ(dialogs.get(QStringLiteral("frmNewAccount")), nullptr);
        // No filler ran, so neither of the two accounts was picked and loaded by chance.
        EXPECT_TRUE(fillers.calls.isEmpty());
        // Finding the row under Berta shows that the guest row was changed before the account
        // look-up failed, and that the failure does not undo it.
        EXPECT_EQ(user("FirstName", "Berta").toString(), QStringLiteral("Berta")) << "the personal data are stored";
        // Clears the customers so that Berta is unique in the next round. The accounts stay, which
        // does no harm while the round that creates them is the last; a round added after it would
        // need them deleted too.
        db().exec(QStringLiteral("DELETE FROM Tbl_Users"));
    }
    prompter.expectEmpty();
}

TEST_P(CustomerEditorTest, TheConversionOpensTheFilledAccountEditorWithTheProposalModeless)
{
    const qint64 guest = customer("Guest7CC", "Guest7CC");
    const qint64 id = account(guest, "Guest7CC");
    ModGlobal::setCurrentUserID(int(guest));
    auto u = editor(QStringLiteral("ConvertTourist"));
    u->setField(QStringLiteral("txtFirstName"), QStringLiteral("Anna"));
    u->setField(QStringLiteral("txtLastName"), QStringLiteral("Muster"));
    u->cmdOK_Click();
    EXPECT_EQ(fillers.calls, QStringList{QStringLiteral("fillAccount")});
    // The conversion also makes the guest's account the current one, which tells the account
    // editor which row it edits.
    EXPECT_EQ(ModGlobal::getCurrentAccountID(), int(id));
    test::RecordingDialog* account = dialogs.get(QStringLiteral("frmNewAccount"));
    ASSERT_NE(account, nullptr);
    EXPECT_EQ(account->captionText, QStringLiteral("Stammkundenumwandlung"));
    // EditAccount and not CreateAccount: the guest keeps the account with its balance, and just
    // the name and password are proposed anew.
    EXPECT_EQ(account->action, QStringLiteral("EditAccount"));
    EXPECT_EQ(account->fields.value(QStringLiteral("txtUserName")).toString(), QStringLiteral("Anna.Muster"));
    EXPECT_EQ(account->fields.value(QStringLiteral("txtPassWord")).toString(), QStringLiteral("Eintritt"));
    EXPECT_EQ(account->fields.value(QStringLiteral("txtRootCafe")).toString(), QStringLiteral("CC"));
    EXPECT_DOUBLE_EQ(account->loaded, 4.0);
    EXPECT_TRUE(account->shown);
    // Modeless, unlike the account editor after a new customer, which opens modal.
    EXPECT_FALSE(account->modal);

    // A guest account that cannot be read opens nothing.
    fillers.outcome = FillOutcome::Empty;
    auto again = editor(QStringLiteral("ConvertTourist"));
    again->setField(QStringLiteral("txtLastName"), QStringLiteral("Muster"));
    // Removes the dialog of the first conversion, so that one found afterwards could come from
    // this save alone.
    dialogs.unload(QStringLiteral("frmNewAccount"));
    again->cmdOK_Click();
    EXPECT_EQ(dialogs.get(QStringLiteral("frmNewAccount")), nullptr);
}

TEST_P(CustomerEditorTest, TheChoiceProposesTheNamedOrARandomAccountAndClosesBothDialogs)
{
    // With this off, the first name shrinks to its initial: Anna Muster is proposed as A.Muster
    // instead of Anna.Muster.
    AdminSettings::writeUseUserFirstLastname(false);
    // The choice takes the names from the open customer dialog. No customer is stored in this
    // test, so they cannot come from the database.
    EditorDialog& customerDialog = dialogs.dialog(QStringLiteral("frmNewUser"));
    customerDialog.setField(QStringLiteral("txtFirstName"), QStringLiteral("Anna"));
    customerDialog.setField(QStringLiteral("txtLastName"), QStringLiteral("Muster"));
    AccountCreation named(presenterServices(), operations, quiet.general);
    // No option is set first, so this also shows that the named account is the preset choice.
    named.cmdOK_Click();
    test::RecordingDialog* account = dialogs.get(QStringLiteral("frmNewAccount"));
    ASSERT_NE(account, nullptr);
    EXPECT_EQ(account->fields.value(QStringLiteral("txtUserName")).toString(), QStringLiteral("A.Muster"));
    EXPECT_EQ(account->action, QStringLiteral("CreateAccount"));
    EXPECT_EQ(dialogs.find(QStringLiteral("frmNewUser")), nullptr);

    // The first draw names an existing account: the next one is proposed.
    modOperations::resetNameGenerator();
    const QString taken = modOperations::makeGuestAccountName();
    modOperations::resetNameGenerator();
    // this-> is needed because the local variable account hides the method of that name.
    this->account(0, taken.toUtf8().constData());
    dialogs.unload(QStringLiteral("frmNewAccount"));
    // The first OK closed the customer dialog. It is opened again so that its closing can be
    // checked a second time.
    dialogs.dialog(QStringLiteral("frmNewUser"));
    AccountCreation random(presenterServices(), operations, quiet.general);
    random.setField(QStringLiteral("optNewAccount"), false);
    random.setField(QStringLiteral("optRandomAccount"), true);
    random.cmdOK_Click();
    account = dialogs.get(QStringLiteral("frmNewAccount"));
    ASSERT_NE(account, nullptr);
    const QString proposal = account->fields.value(QStringLiteral("txtUserName")).toString();
    // A proposal is Guest followed by one to four digits, without the cafe's code at the end that
    // stored guests such as Guest7CC carry.
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^Guest[0-9]{1,4}$")).match(proposal).hasMatch()) << proposal.toStdString();
    EXPECT_NE(proposal, taken);
    EXPECT_EQ(dialogs.find(QStringLiteral("frmNewUser")), nullptr);
}

TEST_P(CustomerEditorTest, TheProposedUserNameIsOneNoAccountHolds)
{
    // Held already, in this cafe and in another: the next number that is free.
    account(customer("Eva", "Kunde"), "Eva.Kunde");
    // The second holder differs in case and belongs to another cafe, and it still blocks the name.
    // Eva.Kunde is taken, Eva.Kunde2 is taken through eva.kunde2, so Eva.Kunde3 is expected.
    insertRow(QStringLiteral("Tbl_Accounts"),
        {{"UserID", 0}, {"UserName", "eva.kunde2"}, {"RootCafe", "XY"}, {"PassWord", ""}, {"AccountType", "FLAT"},
            {"AccountAmount", 0.0}, {"CurrentRate", 0.0}, {"LoggedIn", false}, {"Enabled", true},
            {"AllowPhoneCalls", false}});
    // Three routes lead to a proposal, and all have to avoid taken names. The lambdas capture by
    // reference and run within this test, while what they refer to still lives.
    const struct {
        const char* way;
        std::function<void()> propose;
    } ways[] = {
        {"saved customer",
            [&] {
                auto u = editor(QStringLiteral("CreateUser"));
                u->setField(QStringLiteral("txtFirstName"), QStringLiteral("Eva"));
                u->setField(QStringLiteral("txtLastName"), QStringLiteral("Kunde"));
                u->cmdOK_Click();
            }},
        {"choice",
            [&] {
                EditorDialog& customerDialog = dialogs.dialog(QStringLiteral("frmNewUser"));
                customerDialog.setField(QStringLiteral("txtFirstName"), QStringLiteral("Eva"));
                customerDialog.setField(QStringLiteral("txtLastName"), QStringLiteral("Kunde"));
                AccountCreation(presenterServices(), operations, quiet.general).cmdOK_Click();
            }},
        {"guest conversion",
            [&] {
                // The guest's own account has another name, so it does not shift the number that
                // the proposal ends with.
                const qint64 guest = customer("Guest7CC", "Guest7CC");
                account(guest, "Guest7CC");
                ModGlobal::setCurrentUserID(int(guest));
                auto u = editor(QStringLiteral("ConvertTourist"));
                u->setField(QStringLiteral("txtFirstName"), QStringLiteral("Eva"));
                u->setField(QStringLiteral("txtLastName"), QStringLiteral("Kunde"));
                u->cmdOK_Click();
            }},
    };
    for (const auto& w : ways) {
        SCOPED_TRACE(w.way);
        // Without this, a route that proposes nothing would pass on the dialog of the route
        // before. No route saves its account, so the expected name stays Eva.Kunde3 throughout.
        dialogs.unload(QStringLiteral("frmNewAccount"));
        w.propose();
        test::RecordingDialog* proposed = dialogs.get(QStringLiteral("frmNewAccount"));
        ASSERT_NE(proposed, nullptr);
        EXPECT_EQ(proposed->fields.value(QStringLiteral("txtUserName")).toString(), QStringLiteral("Eva.Kunde3"));
    }
    prompter.expectEmpty();
}

TEST_P(CustomerEditorTest, AnAccountRefusedForItsTakenNameKeepsTheEditorUntilAnotherNameOrItsClosing)
{
    account(customer("Eva", "Kunde"), "Eva.Kunde");
    // A null option means that the account editor opens directly after the save; with an option
    // the choice lies in between.
    const struct {
        const char* way;
        bool alwaysNewAccount;
        const char* option;
    } ways[] = {
        {"saved customer", true, nullptr},
        {"choice of the named account", false, "optNewAccount"},
        {"choice of a random account", false, "optRandomAccount"},
    };
    // After the refusal: a free name saved, or the editor left without an account.
    const struct {
        const char* ending;
        std::function<void(NewAccount&)> act;
        // The customers left at the end, and likewise the accounts: Eva with her account, plus the
        // new pair if a free name was saved.
        int customers;
    } endings[] = {
        {"another name",
            [](NewAccount& a) {
                a.setField(QStringLiteral("txtUserName"), QStringLiteral("Eva.Kunde.Neu"));
                a.CmdSave_Click();
            },
            2},
        {"cancel", [](NewAccount& a) { a.cmdCancel_Click(); }, 1},
        {"Esc or the close box", [](NewAccount& a) { a.escape(); }, 1},
    };
    for (const auto& w : ways) {
        for (const auto& e : endings) {
            SCOPED_TRACE(std::string(w.way) + ", " + e.ending);
            // Back to Eva and her account. The accounts go first, because the customers to delete
            // are found by having no account left.
            db().exec(QStringLiteral("DELETE FROM Tbl_Accounts WHERE UserName <> 'Eva.Kunde'"));
            db().exec(QStringLiteral("DELETE FROM Tbl_Users WHERE ID NOT IN (SELECT UserID FROM Tbl_Accounts)"));
            dialogs.unload(QStringLiteral("frmNewAccount"));
            AdminSettings::writeAlwaysNewAccount(w.alwaysNewAccount);
            auto u = editor(QStringLiteral("CreateUser"));
            u->setField(QStringLiteral("txtFirstName"), QStringLiteral("Eva"));
            u->setField(QStringLiteral("txtLastName"), QStringLiteral("Kunde"));
            u->cmdOK_Click();
            // The save has merely recorded that the choice would open, so the real choice is run
            // here. The preset option is cleared before the wanted one is set, an order that also
            // works when both are the same.
            if (w.option) {
                AccountCreation choice(presenterServices(), operations, quiet.general);
                choice.setField(QStringLiteral("optNewAccount"), false);
                choice.setField(QString::fromLatin1(w.option), true);
                choice.cmdOK_Click();
            }
            ASSERT_NE(dialogs.get(QStringLiteral("frmNewAccount")), nullptr);
            ASSERT_EQ(count(QStringLiteral("Tbl_Users")), 2);
            const int newCustomer = ModGlobal::getCurrentUserID();

            // The real account presenter runs beside the recorded frmNewAccount. Whether that
            // dialog is still registered shows if the editor would be open or closed.
            NewAccount a(presenterServices(), operations, data, clock());
            a.setAction(QStringLiteral("CreateAccount"));
            a.setField(QStringLiteral("txtRootCafe"), QStringLiteral("CC"));
            a.Form_Activate();
            // Differs from the stored Eva.Kunde in case alone and must be refused all the same.
            a.setField(QStringLiteral("txtUserName"), QStringLiteral("eva.kunde"));
            prompter.answer(Answer::Ok);
            a.CmdSave_Click();
            EXPECT_TRUE(prompter.lastQuestion().text.startsWith(QStringLiteral("Username: ")))
                << prompter.lastQuestion().text.toStdString();
            EXPECT_EQ(a.focusControl(), QStringLiteral("txtUserName"));
            EXPECT_NE(dialogs.get(QStringLiteral("frmNewAccount")), nullptr) << "the editor stays open";
            EXPECT_EQ(count(QStringLiteral("Tbl_Users")), 2);

            e.act(a);
            EXPECT_EQ(dialogs.get(QStringLiteral("frmNewAccount")), nullptr);
            EXPECT_EQ(count(QStringLiteral("Tbl_Users")), e.customers);
            EXPECT_EQ(count(QStringLiteral("Tbl_Accounts")), e.customers);
            // The new customer itself is counted: 2 - 1 gives one row after a saved name, 1 - 1
            // gives none after leaving. This rules out that the wrong customer was removed.
            EXPECT_EQ(db().scalar(QStringLiteral("SELECT COUNT(*) FROM Tbl_Users WHERE ID = ?"), {newCustomer})
                          .toInt(),
                e.customers - 1);
            if (e.customers == 2)
                EXPECT_EQ(db().scalar(QStringLiteral("SELECT UserID FROM Tbl_Accounts WHERE UserName = ?"),
                                  {QStringLiteral("Eva.Kunde.Neu")})
                              .toInt(),
                    newCustomer);
            else
                EXPECT_EQ(ModGlobal::getCurrentUserID(), 0) << "a later save stores no account for the removed customer";
        }
    }
    prompter.expectEmpty();
}

TEST_P(CustomerEditorTest, WithoutAFreeAccountTheAssignmentLeavesBothDialogsOpen)
{
    // The customer dialog has to be open beforehand, as the test is about its staying open. The
    // account table is empty, so there is nothing to assign.
    dialogs.dialog(QStringLiteral("frmNewUser"));
    AccountCreation choice(presenterServices(), operations, quiet.general);
    choice.setField(QStringLiteral("optNewAccount"), false);
    choice.setField(QStringLiteral("optAssignAccount"), true);
    prompter.answer(Answer::Ok);
    choice.cmdOK_Click();
    EXPECT_EQ(prompter.lastQuestion().text, QStringLiteral("Keine freien Accounts verfügbar."));
    EXPECT_EQ(prompter.lastQuestion().icon, Icon::Exclamation);
    EXPECT_NE(dialogs.find(QStringLiteral("frmNewUser")), nullptr);
    EXPECT_FALSE(choice.completed());
    prompter.expectEmpty();
}

// TEST_P cases run once their suite is instantiated with parameters, which is left to this macro.
CAFE_ENGINE_TEST_SUITE(CustomerEditorTest);

} // namespace
} // namespace cafe::admin
