/*
 * Runs the counter's main window with its real customer dialogs and lists on a small database,
 * using keystrokes, button clicks and commands called by name. A test stores customers and
 * accounts, opens a list through the counter, selects rows, calls a command and then compares the
 * database, the list, its caption and the questions asked. A call that opens a modal dialog does
 * not return until that dialog is closed, so the handler that works the dialog is registered
 * before the call, and the handler for a further dialog inside the first one. Answers to questions
 * are queued beforehand in the same way. The fixture's helpers share one counter, one set of
 * operations and one engine per test.
 */
#include "CounterDatabase.h"
#include "admin/customers/UsersWindow.h"

#include "admin/core/AdminSettings.h"
#include "admin/core/GridSelection.h"
#include "admin/core/ListWindow.h"
#include "admin/core/ProgressWindow.h"
#include "admin/core/modGeneral.h"
#include "admin/core/modOperations.h"
#include "admin/customers/AccountProposal.h"
#include "admin/customers/AccountsWindow.h"
#include "admin/customers/NewAccount.h"
#include "admin/windows/CounterMain.h"
#include "admin/windows/CounterOperations.h"
#include "admin/windows/frmAccountCreation.h"
#include "admin/windows/frmMain.h"
#include "admin/windows/frmNewAccount.h"
#include "admin/windows/frmNewUser.h"
#include "admin/windows/frmPaymentMode.h"
#include "admin/sales/PaymentMode.h"
#include "platform/ObjectFactory.h"

#include <QFile>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QTabWidget>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include "testsupport/ModalWatch.h"
#include "testsupport/WaitFor.h"

#include <gtest/gtest.h>

namespace cafe::admin {
namespace {

template <class Dialog>
Dialog* modal()
{
    return qobject_cast<Dialog*>(QApplication::activeModalWidget());
}

// Types key by key, so that the box reacts as it does to a person; selectAll makes the text
// replace what stood there. The ASSERT ends just this helper when the box is missing, and the
// caller runs on with the failure recorded.
void type(QWidget* dialog, const char* box, const QString& text)
{
    auto* edit = dialog->findChild<QLineEdit*>(QString::fromLatin1(box));
    ASSERT_NE(edit, nullptr) << box;
    edit->selectAll();
    QTest::keyClicks(edit, text);
}

// click() runs the button's handler at once. When that opens a modal dialog, this returns after
// the dialog has closed, so the dialog's handler must be registered before the press.
void press(QWidget* dialog, const char* button)
{
    dialog->findChild<QPushButton*>(QString::fromLatin1(button))->click();
}

// The running counter with its customer windows on a small cafe database.
class CustomerWindowsTest : public test::CounterDatabaseTest {
protected:
    void SetUp() override
    {
        CounterDatabaseTest::SetUp();
        m_counter = std::make_unique<CounterMain>(prompter, data, clock);
        // The operations are built on the counter and keep working with it, so the counter comes
        // first here and is released after them in TearDown.
        m_operations = std::make_unique<CounterOperations>(*m_counter, prompter);
        m_counter->start();
        m_engine = ObjectFactory::createDataAccess(modDataAccess::progId());
        // The test of the online users' time counts on these values giving a DYNAMIC account 0,03
        // a minute.
        m_engine->setRateAs(0, path, 0.02, 0.05, 0.03, 0, QStringLiteral("LINEAR"), 5);
        // The cafe rate is shared out over the computers.
        db().exec(QStringLiteral("INSERT INTO Tbl_Computer (ComputerName, Processor, Clock, RAM, HD, Enabled) "
                                 "VALUES ('PC01', '', '', '', '', ?)"),
            {true});
    }
    void TearDown() override
    {
        // Released in the reverse order of SetUp: the operations refer to the counter and must be
        // gone before it.
        m_engine.reset();
        m_operations.reset();
        m_counter.reset();
        // Lets work still pending from the closed windows finish before the base fixture takes
        // down what it provides.
        test::settle();
        CounterDatabaseTest::TearDown();
    }
    // Creates the customer through the engine and then looks its ID up by name, so a pair of first
    // and last name must not be used twice in one test.
    int customer(const QString& first, const QString& last)
    {
        const QString none;
        m_engine->createUserAs(0, path, first, last, QStringLiteral("01.01.1990"), none, none, none, none, none, none,
            none, none, none);
        return m_engine->getUserID(path, first, last);
    }
    // A DYNAMIC account with a balance of 5 and a rate of 0 of its own. An owner of 0 leaves it
    // free, without a customer.
    void account(int owner, const QString& name, bool loggedIn = false)
    {
        m_engine->createAccountAs(0, path, name, QStringLiteral("CC"), QStringLiteral("pw"), QStringLiteral("DYNAMIC"),
            5.0, 0, owner, QString(), 0, true);
        // The flag is set directly in the table, so a logged-in account needs no computer and no
        // session.
        if (loggedIn)
            db().exec(QStringLiteral("UPDATE Tbl_Accounts SET LoggedIn = ? WHERE UserName = ?"), {true, name});
    }
    // The account editor to come tops up 10 and has it paid in the payment dialog.
    void paidTopUpOfTen()
    {
        // This just registers the handlers and returns; they run when a later call opens the
        // editor. By then the locals of this method are gone, so the lambda may rely on the
        // fixture but not on a local captured by reference.
        cafe::test::whenModal<frmNewAccount>([&](frmNewAccount* editor) {
            type(editor, "txtAddAmount", QStringLiteral("10"));
            cafe::test::whenModal<frmPaymentMode>([&](frmPaymentMode* payment) {
                QApplication::setActiveWindow(payment); // the offscreen platform activates nothing itself
                press(payment, "cmdOK");
            });
            prompter.answer(Answer::Yes); // pay now
            press(editor, "CmdSave");
        });
    }
    // Opens the file afresh at each call, so a check reads what is stored and not what a window
    // still holds.
    Database db() { return Database::open(path); }
    qint64 rows(const QString& sql) { return db().scalar(sql).toLongLong(); }
    void call(const QString& method) { m_operations->dispatch().call(method); }
    // Null when no window of that name is open, which the tests use to check that one has closed.
    ListWindow* list(const char* form) { return m_counter->windows().find(QString::fromLatin1(form)); }
    ProgressWindow& progress() { return m_operations->operations().services().progress; }

    // Declared before the operations that are built on it, so that member destruction too would
    // release them first.
    std::unique_ptr<CounterMain> m_counter;
    std::unique_ptr<CounterOperations> m_operations;
    std::unique_ptr<DataAccessInterface> m_engine;
};

TEST_F(CustomerWindowsTest, ANewCustomerGetsTheProposedAccountThroughTheChoice)
{
    AdminSettings::writeAlwaysNewAccount(false);
    QString proposed;
    // The handlers are nested in the order the dialogs open: editor, choice, account. Each is
    // registered from inside the dialog before it, ahead of the press that opens the next.
    cafe::test::whenModal<frmNewUser>([&](frmNewUser* editor) {
        type(editor, "txtFirstName", QStringLiteral("Anna"));
        type(editor, "txtLastName", QStringLiteral("Muster"));
        cafe::test::whenModal<frmAccountCreation>([&](frmAccountCreation* choice) {
            cafe::test::whenModal<frmNewAccount>([&](frmNewAccount* account) {
                // Name and password are joined into one string, so that a single comparison below
                // covers both.
                proposed = account->findChild<QLineEdit*>(QStringLiteral("txtUserName"))->text() + QLatin1Char('/')
                    + account->findChild<QLineEdit*>(QStringLiteral("txtPassWord"))->text();
                press(account, "CmdSave");
            });
            press(choice, "cmdOK");
        });
        press(editor, "cmdOK");
    });
    // Returns when the whole chain of modal dialogs has closed; by then the handlers above have
    // run.
    m_operations->operations().addUser();
    test::settle();
    EXPECT_EQ(proposed, QStringLiteral("Anna.Muster/Eintritt"));
    EXPECT_EQ(rows(QStringLiteral("SELECT COUNT(*) FROM Tbl_Users")), 1);
    // Comparing the owner with the customer's ID shows that the account was tied to the customer
    // just created and not left free.
    EXPECT_EQ(rows(QStringLiteral("SELECT UserID FROM Tbl_Accounts WHERE UserName = 'Anna.Muster'")),
        rows(QStringLiteral("SELECT ID FROM Tbl_Users WHERE FirstName = 'Anna'")));
    prompter.expectEmpty();
}

TEST_F(CustomerWindowsTest, TheAccountChoiceKeepsItsHeaderAndPutsItsHintInTheStatusBar)
{
    AdminSettings::writeAlwaysNewAccount(false);
    QString header;
    QString panel;
    cafe::test::whenModal<frmNewUser>([&](frmNewUser* editor) {
        type(editor, "txtFirstName", QStringLiteral("Anna"));
        type(editor, "txtLastName", QStringLiteral("Muster"));
        // Once the choice is up and activated.
        cafe::test::whenUp(
            [this] {
                // Activated: the customer editor's save reads beside the window, so its hint may still stand.
                auto* choice = qobject_cast<frmAccountCreation*>(QApplication::activeModalWidget());
                return choice && QApplication::activeWindow() == choice
                        && !m_counter->presenter().panelText(3).isEmpty()
                    ? choice
                    : nullptr;
            },
            [&](QWidget* choice) {
                header = choice->findChild<QLabel*>(QStringLiteral("lblMessage"))->text();
                panel = m_counter->presenter().panelText(3);
                static_cast<frmAccountCreation*>(choice)->reject();
            });
        press(editor, "cmdOK");
        // The press returns once the choice is rejected, with the customer editor still open. It
        // has to be closed as well, or addUser would not return.
        editor->reject();
    });
    m_operations->operations().addUser();
    test::settle();
    EXPECT_EQ(header,
        QStringLiteral("Der User wurde angelegt. Wählen Sie eine Option um diesen User ein Account zuzuweisen."));
    EXPECT_EQ(panel, QStringLiteral("Sie sind dabei ein Account anzulegen. Wählen Sie die gewünschte Option."));
    prompter.expectEmpty();
}

TEST_F(CustomerWindowsTest, AfterTheChoiceIsClosedASecondSaveCreatesNoSecondCustomer)
{
    AdminSettings::writeAlwaysNewAccount(false);
    cafe::test::whenModal<frmNewUser>([&](frmNewUser* editor) {
        type(editor, "txtFirstName", QStringLiteral("Anna"));
        // Handles one choice. The second save must not bring up another, since no handler would be
        // there to close it.
        cafe::test::whenModal<frmAccountCreation>([](frmAccountCreation* choice) { choice->reject(); });
        press(editor, "cmdOK");
        // The editor is still open after the choice was rejected, and this change has to reach the
        // stored row.
        type(editor, "txtLastName", QStringLiteral("Berg"));
        press(editor, "cmdOK");
    });
    m_operations->operations().addUser();
    test::settle();
    EXPECT_EQ(rows(QStringLiteral("SELECT COUNT(*) FROM Tbl_Users")), 1);
    // Berg in the one remaining row shows that the second save changed the customer and was not
    // simply ignored.
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT LastName FROM Tbl_Users")).toString(), QStringLiteral("Berg"));
    EXPECT_EQ(rows(QStringLiteral("SELECT COUNT(*) FROM Tbl_Accounts")), 0);
    prompter.expectEmpty();
}

TEST_F(CustomerWindowsTest, AConvertedFlatGuestKeepsItsTypeRateExpiryAndPhoneRight)
{
    const int guest = customer(QStringLiteral("Guest5CC"), QStringLiteral("Guest5CC"));
    // Type, rate, expiry and phone right all differ from what the account helper sets, so a
    // conversion that wrote standard values over them would show.
    m_engine->createAccountAs(0, path, QStringLiteral("Guest5CC"), QStringLiteral("CC"), QStringLiteral("pw"),
        QStringLiteral("FLAT"), 3.0, 0.04, guest, QString(), 1, true, 7);
    // Read back from the database instead of computed, so the test does not depend on how the
    // engine counts the days.
    const QVariant expiry = db().scalar(QStringLiteral("SELECT DateExpiring FROM Tbl_Accounts"));
    ModGlobal::setCurrentUserID(guest);
    cafe::test::whenModal<frmNewUser>([&](frmNewUser* editor) {
        type(editor, "txtFirstName", QStringLiteral("Anna"));
        type(editor, "txtLastName", QStringLiteral("Muster"));
        press(editor, "cmdOK");
    });
    m_operations->operations().convertCurrentTourist();
    // The account editor is modeless here: the call above has returned and the dialog is still
    // open. It is therefore taken from the dialog registry and driven directly, without a handler.
    auto* account = dynamic_cast<NewAccount*>(m_operations->dialogs().find(QStringLiteral("frmNewAccount")));
    ASSERT_NE(account, nullptr);
    EXPECT_EQ(account->caption(), QStringLiteral("Stammkundenumwandlung"));
    EXPECT_EQ(account->text(QStringLiteral("txtUserName")), QStringLiteral("Anna.Muster"));
    account->CmdSave_Click();
    test::settle();
    // The table holds a single account, so no condition is needed to find it, even after its name
    // has changed.
    const auto stored = [&](const char* column) {
        return db().scalar(QStringLiteral("SELECT %1 FROM Tbl_Accounts").arg(QLatin1String(column)));
    };
    EXPECT_EQ(stored("UserName").toString(), QStringLiteral("Anna.Muster"));
    EXPECT_EQ(stored("AccountType").toString(), QStringLiteral("FLAT"));
    EXPECT_NEAR(stored("CurrentRate").toDouble(), 0.04, 1e-9);
    // Just the day is compared, so a different time of day does not count as a change.
    EXPECT_EQ(stored("DateExpiring").toDateTime().date(), expiry.toDateTime().date())
        << stored("DateExpiring").toString().toStdString() << " " << expiry.toString().toStdString();
    EXPECT_TRUE(stored("AllowPhoneCalls").toBool());
    prompter.expectEmpty();
}

// A new cafe knows only ACCOUNT, which cannot pay a top-up: the payment dialog offers no form and says why from the
// start; leaving it takes the top-up back, while a minute booked meanwhile stays booked.
TEST_F(CustomerWindowsTest, ATopUpLeftUnpaidIsTakenBackAndTheDialogSaysWhy)
{
    const int owner = customer(QStringLiteral("Anna"), QStringLiteral("Muster"));
    account(owner, QStringLiteral("anna"));
    // Taken before any top-up, because the top-up must leave the expiry date as it was too.
    const QVariant expiry = db().scalar(QStringLiteral("SELECT DateExpiring FROM Tbl_Accounts"));
    for (const char* way : {"Esc", "close box"}) {
        SCOPED_TRACE(way);
        // Both rounds start from 5 without the phone right. The first one ends at 4.5, which would
        // otherwise carry over into the second.
        db().exec(QStringLiteral("UPDATE Tbl_Accounts SET AccountAmount = 5, AllowPhoneCalls = ?"), {false});
        ModGlobal::setCurrentAccountID(int(rows(QStringLiteral("SELECT ID FROM Tbl_Accounts"))));
        QString hint;
        // Set inside the payment handler. Without it the test could pass although the payment
        // dialog never came up.
        bool paid = false;
        cafe::test::whenModal<frmNewAccount>([&](frmNewAccount* editor) {
            // A second change besides the amount, to show that leaving takes back the whole save
            // and not just the money.
            editor->findChild<QCheckBox*>(QStringLiteral("chkAllowPhoneCalls"))->setChecked(true);
            type(editor, "txtAddAmount", QStringLiteral("10"));
            cafe::test::whenModal<frmPaymentMode>([&](frmPaymentMode* payment) {
                paid = true;
                QApplication::setActiveWindow(payment); // the offscreen platform activates nothing itself
                EXPECT_EQ(payment->findChild<QComboBox*>(QStringLiteral("txtPaymentMode"))->currentText(), QString());
                auto* banner = payment->findChild<QLabel*>(QStringLiteral("lblMessage"));
                EXPECT_EQ(banner->text(), PaymentMode::selfPaymentText());
                // The layout has to be done before the label's height means anything.
                QApplication::processEvents();
                // heightForWidth gives the height that the wrapped text needs at the present
                // width; a smaller label would cut it off.
                EXPECT_GE(banner->height(), banner->heightForWidth(banner->width())) << "the hint shows whole";
                prompter.answer(Answer::Ok); // no such form
                press(payment, "cmdOK");
                // Read after the refused OK: the complaint about the payment form must not have
                // replaced the hint.
                hint = payment->findChild<QLabel*>(QStringLiteral("lblMessage"))->text();
                // Booked while the payment dialog is open. With the top-up the balance goes 5 + 10
                // - 0.5 = 14.5, and taking back the 10 leaves 4.5. Writing the old 5 back would
                // lose the booked minute.
                db().exec(QStringLiteral("UPDATE Tbl_Accounts SET AccountAmount = AccountAmount - 0.5")); // a minute
                if (QLatin1String(way) == QLatin1String("Esc"))
                    QTest::keyClick(payment, Qt::Key_Escape);
                else
                    payment->close();
            });
            prompter.answer(Answer::Yes); // pay now
            press(editor, "CmdSave");
            // The payment left, the editor stays with what was typed; closed, it stores nothing.
            EXPECT_TRUE(editor->isVisible());
            EXPECT_EQ(editor->findChild<QLineEdit*>(QStringLiteral("txtAddAmount"))->text(), QStringLiteral("10"));
            // Ends the editor and lets editCurrentAccount return. The changes typed in it are
            // dropped.
            QTest::keyClick(editor, Qt::Key_Escape);
        });
        m_operations->operations().editCurrentAccount();
        test::settle();
        EXPECT_TRUE(paid);
        EXPECT_EQ(prompter.questions().at(prompter.questions().size() - 1).text,
            QStringLiteral("Die angegebene Zahlungsart konnte nicht gefuinden werden"));
        EXPECT_EQ(hint, PaymentMode::selfPaymentText());
        EXPECT_DOUBLE_EQ(db().scalar(QStringLiteral("SELECT AccountAmount FROM Tbl_Accounts")).toDouble(), 4.5);
        EXPECT_FALSE(db().scalar(QStringLiteral("SELECT AllowPhoneCalls FROM Tbl_Accounts")).toBool());
        EXPECT_EQ(db().scalar(QStringLiteral("SELECT DateExpiring FROM Tbl_Accounts")), expiry);
        EXPECT_EQ(rows(QStringLiteral("SELECT COUNT(*) FROM Tbl_Payments")), 0);
        // A dialog left open here would block the next round and the tests after it.
        EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    }
    prompter.expectEmpty();
}

// A top-up made from "Alle Accounts" shows in the list at once.
TEST_F(CustomerWindowsTest, ATopUpFromTheAccountsListShowsItsNewBalanceThere)
{
    // With a payment form in the cafe the top-up can really be paid, unlike in the test above.
    m_engine->createPaymentFormAs(0, path, QStringLiteral("Bar"), QString());
    account(customer(QStringLiteral("Anna"), QStringLiteral("Muster")), QStringLiteral("anna"));
    m_counter->general().showAllAccounts();
    ListWindow* accounts = list("frmAccounts");
    ASSERT_NE(accounts, nullptr);
    // Reads the cell as the user sees it, so the German number format and the currency sign are
    // part of the comparison.
    const auto balance = [&] { return accounts->list().cell(0, 6).text; };
    EXPECT_EQ(balance(), QStringLiteral("5,00 €"));
    accounts->list().setCurrentRow(0);
    // Registered before the command, which opens the editor and waits for it.
    paidTopUpOfTen();
    call(QStringLiteral("frmAccounts.mnuEditSelected_Click"));
    test::settle();
    EXPECT_DOUBLE_EQ(db().scalar(QStringLiteral("SELECT AccountAmount FROM Tbl_Accounts")).toDouble(), 15.0);
    // Still the same window: the list was refreshed in place and not closed and opened again.
    ASSERT_EQ(list("frmAccounts"), accounts);
    EXPECT_EQ(balance(), QStringLiteral("15,00 €"));
    prompter.expectEmpty();
}

// A top-up booked from the users list shows in "Alle Accounts" open beside it, the focus left in the users list.
TEST_F(CustomerWindowsTest, ATopUpFromTheUsersListShowsInTheAccountsListBeside)
{
    m_engine->createPaymentFormAs(0, path, QStringLiteral("Bar"), QString());
    account(customer(QStringLiteral("Anna"), QStringLiteral("Muster")), QStringLiteral("anna"));
    m_counter->general().showAllAccounts();
    // A QPointer turns null when its window is deleted, so the check below reads an empty text
    // instead of a dead window.
    QPointer<ListWindow> accounts = list("frmAccounts");
    ASSERT_NE(accounts, nullptr);
    const auto balance = [&] { return accounts ? accounts->list().cell(0, 6).text : QString(); };
    EXPECT_EQ(balance(), QStringLiteral("5,00 €"));
    m_counter->general().showAllUsers();
    list("frmUsers")->list().setCurrentRow(0);
    auto* usersWindow = m_counter->window().findChild<QWidget*>(QStringLiteral("frmUsers"));
    // The starting point for the last check: the focus already lies somewhere inside the users
    // window before the top-up.
    ASSERT_TRUE(usersWindow->isAncestorOf(m_counter->window().focusWidget()));
    paidTopUpOfTen();
    call(QStringLiteral("frmUsers.editAccount"));
    // The neighbouring list may refresh after the command has returned, hence the wait instead of
    // an immediate comparison.
    EXPECT_TRUE(QTest::qWaitFor([&] { return balance() == QStringLiteral("15,00 €"); }, cafe::test::ProgramWaitMs));
    // The wait tells just true or false. This comparison prints the balance that was really shown
    // when it fails.
    EXPECT_EQ(balance().toStdString(), "15,00 €");
    EXPECT_TRUE(usersWindow->isAncestorOf(m_counter->window().focusWidget()));
    prompter.expectEmpty();
}

TEST_F(CustomerWindowsTest, OneCustomerActionsTellWhatIsMissing)
{
    // Anna has no account and Bert has two, so rows 0 and 1 stand for the two cases in which there
    // is no single account to work on.
    customer(QStringLiteral("Anna"), QStringLiteral("Muster"));
    const int both = customer(QStringLiteral("Bert"), QStringLiteral("Zweier"));
    account(both, QStringLiteral("bert1"));
    account(both, QStringLiteral("bert2"));
    m_counter->general().showAllUsers();
    ListWindow* users = list("frmUsers");
    ASSERT_NE(users, nullptr);

    // A row of -1 means that nothing is selected. The texts differ by command: viewPayments then
    // answers with the text for several entries, the others with the one for no entry.
    struct Case {
        const char* method;
        int row;
        QString text;
    };
    for (const Case& c : {Case{"viewPayments", -1, severalEntriesSelectedText()},
             Case{"editEntry", -1, noEntrySelectedText()}, Case{"deleteAccount", -1, noEntrySelectedText()},
             Case{"editAccount", 0, noAccountAssignedText()}, Case{"editAccount", 1, severalEntriesSelectedText()},
             Case{"AssignAccount", 1, noFreeAccountsText()}}) {
        users->list().setCurrentRow(c.row);
        prompter.answer(Answer::Ok);
        call(QStringLiteral("frmUsers.") + QLatin1String(c.method));
        EXPECT_EQ(prompter.lastQuestion().text, c.text) << c.method << " " << c.row;
    }
    // Deleting the account of a customer with two deletes neither.
    users->list().setCurrentRow(1);
    // Yes confirms the deletion and Ok closes the refusal that follows. The two accounts are thus
    // noticed after the question, before anything is deleted.
    prompter.answer(Answer::Yes).answer(Answer::Ok);
    call(QStringLiteral("frmUsers.deleteAccount"));
    EXPECT_EQ(prompter.lastQuestion().text, severalEntriesSelectedText());
    EXPECT_EQ(rows(QStringLiteral("SELECT COUNT(*) FROM Tbl_Accounts")), 2);
    prompter.expectEmpty();
}

// The customer's accounts cannot be read (the cafe file is no database any more): each look-up tells that the
// read failed and why, never that the customer has no account or that no account is free.
TEST_F(CustomerWindowsTest, ALookUpThatCannotReadIsToldAsAFailedRead)
{
    customer(QStringLiteral("Anna"), QStringLiteral("Muster"));
    account(customer(QStringLiteral("Bert"), QStringLiteral("Zweier")), QStringLiteral("bert1"));
    m_counter->general().showAllUsers();
    ListWindow* users = list("frmUsers");
    ASSERT_NE(users, nullptr);
    // A file that exists and can be opened but holds no database, so that the failure comes from
    // reading and not from a missing file.
    const QString broken = m_dir.filePath(QStringLiteral("kaputt.db"));
    QFile file(broken);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(QByteArray(4096, 'x'));
    file.close();
    for (const char* method : {"editAccount", "AssignAccount"}) {
        // Row 0 has no account and row 1 has one. A failed read must not be taken for either
        // state, so the same is expected of both.
        for (int row : {0, 1}) {
            users->list().setCurrentRow(row);
            // Counting the questions before and after shows that exactly one came, with no second
            // message on top of the failure.
            const qsizetype before = prompter.questions().size();
            prompter.answer(Answer::Ok);
            // The path is broken just around the command. The list was read before, so it still
            // has rows to select, and the next round starts with the good file again.
            ModGlobal::setDataBasePath(broken);
            call(QStringLiteral("frmUsers.") + QLatin1String(method));
            ModGlobal::setDataBasePath(path);
            ASSERT_EQ(prompter.questions().size(), before + 1) << method << " " << row;
            const QString told = prompter.lastQuestion().text;
            // The answers that a successful look-up could give. Any of them here would turn a read
            // error into a statement about the customer.
            for (const QString& answer : {noAccountAssignedText(), noFreeAccountsText(), severalEntriesSelectedText(),
                     UsersWindow::hasAccountText()})
                EXPECT_NE(told, answer) << method << " " << row;
            // The engine counts the free accounts under a failure text of its own; the look-up of one customer's
            // account says what failed, then the cause.
            if (QLatin1String(method) == QLatin1String("editAccount")) {
                EXPECT_TRUE(told.startsWith(UsersWindow::accountUnreadText() + QStringLiteral("\r\n\r\n")))
                    << row << ": " << told.toStdString();
                EXPECT_TRUE(told.contains(broken)) << "the cause names the file: " << told.toStdString();
            }
            EXPECT_EQ(prompter.lastQuestion().icon, Icon::Critical);
        }
    }
    // AssignAccount opens the accounts list when it succeeds; after a failed read it must not
    // open.
    EXPECT_EQ(list("frmAccounts"), nullptr);
    prompter.expectEmpty();
}

TEST_F(CustomerWindowsTest, LogoutTakesEveryAccountOfTheSelectedCustomers)
{
    const int both = customer(QStringLiteral("Bert"), QStringLiteral("Zweier"));
    account(both, QStringLiteral("bert1"), true);
    account(both, QStringLiteral("bert2"), true);
    const int other = customer(QStringLiteral("Carl"), QStringLiteral("Zzz"));
    account(other, QStringLiteral("carl"), true);
    m_counter->general().showAllUsers();
    ListWindow* users = list("frmUsers");
    // Row 0 is Bert. One selected customer, yet both of his accounts have to be logged out.
    users->list().setCurrentRow(0);
    prompter.answer(Answer::Yes);
    call(QStringLiteral("frmUsers.mnuLogout_Click"));
    // Compares the last 30 characters, so the beginning of the question is not pinned.
    EXPECT_EQ(prompter.lastQuestion().text.right(30), QStringLiteral("ausgewählten User ausloggen wollen?").right(30));
    // The customer who was not selected stays logged in.
    EXPECT_TRUE(db().scalar(QStringLiteral("SELECT LoggedIn FROM Tbl_Accounts WHERE UserName = 'carl'")).toBool());
    EXPECT_FALSE(db().scalar(QStringLiteral("SELECT LoggedIn FROM Tbl_Accounts WHERE UserName = 'bert1'")).toBool());
    EXPECT_FALSE(db().scalar(QStringLiteral("SELECT LoggedIn FROM Tbl_Accounts WHERE UserName = 'bert2'")).toBool());
    // The log-out runs as a batch in the progress window, which must be free again afterwards.
    EXPECT_FALSE(progress().isBusy());
    EXPECT_EQ(users->list().selectedRows(), QList<int>{});
    prompter.expectEmpty();
}

// A log-out made in the users list: "Eingeloggte User" open beside it drops the customer without taking the focus,
// keeps its selection on the rows left, and stays open when nobody is left.
TEST_F(CustomerWindowsTest, TheOnlineUsersBesideFollowALogOutMadeInTheUsersList)
{
    // The names to log out stand in one string that is searched for each first name; the names
    // left are those of the accounts.
    const struct {
        const char* loggedOut;
        QStringList left;
    } cases[] = {{"Anna", {QStringLiteral("bert")}}, {"Anna Bert", {}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.loggedOut);
        db().exec(QStringLiteral("DELETE FROM Tbl_Accounts"));
        db().exec(QStringLiteral("DELETE FROM Tbl_Users"));
        account(customer(QStringLiteral("Anna"), QStringLiteral("Muster")), QStringLiteral("anna"), true);
        account(customer(QStringLiteral("Bert"), QStringLiteral("Zweier")), QStringLiteral("bert"), true);
        m_counter->general().showLoggedInUsers();
        QPointer<ListWindow> online = list("frmAccounts");
        ASSERT_NE(online, nullptr);
        const auto names = [&] {
            QStringList shown;
            for (int row = 0; row < online->list().writtenRows(); ++row)
                shown << online->list().cell(row, 3).text;
            return shown;
        };
        // Looked up by name, since the order in the online list is not taken for granted. The row
        // is selected to see later whether the selection follows the account.
        const int bert = int(names().indexOf(QStringLiteral("bert")));
        online->list().setCurrentRow(bert);
        m_counter->general().showAllUsers();
        ListWindow* users = list("frmUsers");
        ASSERT_NE(users, nullptr);
        // Selects the customers named in the case. The first hit gives a range of one row and a
        // further hit stretches it: with Anna in row 0 and Bert in row 1, first 0 to 0, then 0 to
        // 1.
        for (int row = 0; row < users->list().writtenRows(); ++row)
            if (QString::fromLatin1(c.loggedOut).contains(users->list().cell(row, 2).text))
                users->list().setSelection(users->list().currentRow() < 0 ? row : users->list().currentRow(), row);
        auto* usersWindow = m_counter->window().findChild<QWidget*>(QStringLiteral("frmUsers"));
        ASSERT_NE(usersWindow, nullptr);
        // The main window's focus child: the progress window of a batch takes the activation on this platform.
        const auto focusInUsers = [&] { return usersWindow->isAncestorOf(m_counter->window().focusWidget()); };
        ASSERT_TRUE(focusInUsers());

        prompter.answer(Answer::Yes);
        call(QStringLiteral("frmUsers.mnuLogout_Click"));
        // The open list follows after the command. The pointer is tested first, because the list
        // could have closed meanwhile.
        EXPECT_TRUE(QTest::qWaitFor([&] { return online && names() == c.left; }, cafe::test::ProgramWaitMs));
        ASSERT_NE(online, nullptr) << "the emptied view stays open";
        EXPECT_EQ(names().join(u' ').toStdString(), c.left.join(u' ').toStdString());
        EXPECT_TRUE(online->caption().startsWith(QStringLiteral("Eingeloggte User [%1]").arg(c.left.size())))
            << online->caption().toStdString();
        EXPECT_TRUE(focusInUsers()) << "the focus stays in the users list";
        // Bert was selected and, with Anna gone, stands in row 0. The selection has to follow him
        // there, and it is empty when nobody is left.
        EXPECT_EQ(online->list().selectedRows(), c.left.isEmpty() ? QList<int>{} : QList<int>{0});
        prompter.expectEmpty();
        // Both windows are closed, so that the next round opens them fresh, without an old
        // selection.
        m_counter->windows().unload(QStringLiteral("frmAccounts"));
        m_counter->windows().unload(QStringLiteral("frmUsers"));
        test::settle();
    }
}

TEST_F(CustomerWindowsTest, ACancelledDeletionDeletesWhatWasCollectedAndRefusedRowsComeBack)
{
    for (const char* last : {"Alpha", "Beta", "Gamma"})
        customer(QStringLiteral("X"), QString::fromLatin1(last));
    m_counter->general().showAllUsers();
    ListWindow* users = list("frmUsers");
    // Every row of the walk shows, so that the cancel comes at the second.
    m_operations->operations().services().refreshEvery = std::chrono::milliseconds(0);
    // Plays the user who presses cancel as soon as the second row is reported. users is the
    // context object, so the connection ends with that window.
    QObject::connect(&progress(), &ProgressWindow::changed, users, [this] {
        if (progress().value() >= 2 && progress().isCancelEnabled())
            progress().cmdCancel_Click();
    });
    users->list().setSelection(0, 2);
    prompter.answer(Answer::Yes);
    call(QStringLiteral("frmUsers.deleteEntry"));
    // Of Alpha, Beta and Gamma the first two had been collected when the cancel came. They are
    // deleted and Gamma stays: the cancel ends the collecting and does not drop what is collected.
    EXPECT_EQ(rows(QStringLiteral("SELECT COUNT(*) FROM Tbl_Users")), 1);
    ASSERT_EQ(users->list().writtenRows(), 1);
    EXPECT_EQ(users->list().cell(0, 1).text, QStringLiteral("Gamma"));
    EXPECT_TRUE(users->caption().startsWith(QStringLiteral("Alle Users [1] Letzte Aktualisierung [")));

    // Level 8 may not delete: the refusal, and the row is listed again.
    ModGlobal::setLoggedInSecurityLevel(8);
    users->list().setCurrentRow(0);
    // Yes confirms the deletion, Ok closes the refusal. The row leaves the list in between and has
    // to be back afterwards.
    prompter.answer(Answer::Yes).answer(Answer::Ok);
    call(QStringLiteral("frmUsers.deleteEntry"));
    EXPECT_EQ(prompter.lastQuestion().text,
        QStringLiteral("Zugriff verweigert! Sie besitzen nicht genug Rechte um diese Aktion auszuführen."));
    EXPECT_EQ(users->list().writtenRows(), 1);
    prompter.expectEmpty();
}

// Rows kept for the network balance are gone from the list once deleted, and the hints describe the window.
TEST_F(CustomerWindowsTest, DeletedRowsKeptForTheBalanceLeaveTheListAndTheHintsStay)
{
    struct Case {
        const char* form;
        const char* command;
        const char* panel;
        const char* table;
    };
    // The same sequence for customers and for accounts; command, hint and table are the parts that
    // differ.
    for (const Case& c : {Case{"frmUsers", "frmUsers.deleteEntry",
                              "Sie sehen jetzt Users ihres Cafes. Doppelklicken sie einen Eintrag um diesen zu bearbeiten.",
                              "Tbl_Users"},
             Case{"frmAccounts", "frmAccounts.mnuDeleteSelected_Click",
                 "Sie sehen jetzt Accounts ihres Cafes. Doppelklicken sie einen Eintrag um diesen zu bearbeiten.",
                 "Tbl_Accounts"}}) {
        SCOPED_TRACE(c.form);
        db().exec(QStringLiteral("DELETE FROM Tbl_Accounts"));
        db().exec(QStringLiteral("DELETE FROM Tbl_Users"));
        // With this on, a deletion sets DeleteNext and keeps the row. The list must therefore
        // leave marked rows out by itself, as the table still holds them.
        AdminSettings::writeBalanceDelete(true);
        for (const char* name : {"alpha", "beta", "gamma"})
            account(customer(QStringLiteral("X"), QString::fromLatin1(name)), QString::fromLatin1(name));
        const bool users = QLatin1String(c.form) == QLatin1String("frmUsers");
        users ? m_counter->general().showAllUsers() : m_counter->general().showAllAccounts();
        test::settle();
        ListWindow* window = list(c.form);
        ASSERT_NE(window, nullptr);
        window->list().setSelection(0, 1);
        prompter.answer(Answer::Yes);
        // Deleting accounts brings a second question about their owners, which deleting customers
        // does not. Its answer is therefore queued for the accounts alone.
        if (!users)
            prompter.answer(Answer::No); // the owners stay
        call(QString::fromLatin1(c.command));
        test::settle();
        EXPECT_EQ(rows(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE DeleteNext <> 0").arg(QLatin1String(c.table))), 2);
        ASSERT_EQ(window->list().writtenRows(), 1);
        // The first cell holds the ID, so this shows that the remaining line is the unmarked row
        // and not one of the two deleted.
        EXPECT_TRUE(window->list().cell(0, 0).text
            == db().scalar(QStringLiteral("SELECT ID FROM %1 WHERE DeleteNext = ?").arg(QLatin1String(c.table)), {false})
                   .toString());
        EXPECT_TRUE(window->caption().contains(QStringLiteral(" [1] Letzte Aktualisierung [")))
            << window->caption().toStdString();
        // Questions and progress write hints too. In the end the status bar must describe the
        // window again.
        EXPECT_EQ(m_counter->presenter().panelText(3), QString::fromUtf8(c.panel));
        auto* widget = m_counter->window().findChild<QWidget*>(QString::fromLatin1(c.form));
        ASSERT_NE(widget, nullptr);
        // The header repeats the caption, so it has to carry the new count as well.
        EXPECT_EQ(widget->findChild<QLabel*>(QStringLiteral("lblMessage"))->text(),
            window->caption() + QStringLiteral(" Doppelklicken Sie einen Eintrag um diesen zu bearbeiten."));
        m_counter->windows().unload(QString::fromLatin1(c.form));
        test::settle();
    }
    prompter.expectEmpty();
}

TEST_F(CustomerWindowsTest, AViewThatFindsNoCustomerNeverSaysSoOverRowsItShows)
{
    account(customer(QStringLiteral("Anna"), QStringLiteral("Muster")), QStringLiteral("anna"));
    const int bert = customer(QStringLiteral("Bert"), QStringLiteral("Beispiel"));
    m_counter->general().showUsersWithNoAccount();
    // Bert alone has no account, so the view starts with one row.
    ASSERT_EQ(list("frmUsers")->list().rowCount(), 1);

    // Its own refresh reads in place: the list stays, empty and counted, without a message over it.
    account(bert, QStringLiteral("bert"));
    call(QStringLiteral("frmUsers.refreshData"));
    ListWindow* users = list("frmUsers");
    ASSERT_NE(users, nullptr);
    EXPECT_EQ(users->list().rowCount(), 0);
    EXPECT_TRUE(users->caption().startsWith(QStringLiteral("Users ohne Account [0]")));
    EXPECT_TRUE(prompter.questions().isEmpty());

    // Opened again from the menu, the view closes before it says that it found nothing.
    prompter.answer(Answer::Ok);
    m_counter->general().showUsersWithNoAccount();
    EXPECT_EQ(prompter.lastQuestion().text, QStringLiteral("Keine Users zum anzeigen."));
    EXPECT_EQ(list("frmUsers"), nullptr);
    prompter.expectEmpty();
}

TEST_F(CustomerWindowsTest, OkInTheAssignModeGivesTheFreeAccountToTheCustomerAndCloses)
{
    const int anna = customer(QStringLiteral("Anna"), QStringLiteral("Muster"));
    // An owner of 0 makes the account free, which is what the assignment looks for.
    account(0, QStringLiteral("free1"));
    m_counter->general().showAllUsers();
    list("frmUsers")->list().setCurrentRow(0);
    call(QStringLiteral("frmUsers.mnuAssignAccount_Click"));
    EXPECT_EQ(list("frmUsers"), nullptr) << "the customers list hands over and closes";
    ListWindow* accounts = list("frmAccounts");
    ASSERT_NE(accounts, nullptr);
    // The action is the mode of the list. It is what makes OK hand over the selected account
    // instead of merely closing.
    EXPECT_EQ(accounts->getAction(), QStringLiteral("AssignAccount"));
    // New does not fit here, because an existing account is to be chosen. The refusal leaves the
    // list open and in its mode.
    prompter.answer(Answer::Ok);
    call(QStringLiteral("frmAccounts.mnuAddNew_Click"));
    EXPECT_EQ(prompter.lastQuestion().text, AccountsWindow::notInThisContextText());

    accounts->list().setCurrentRow(0);
    QWidget* widget = m_counter->window().findChild<QWidget*>(QStringLiteral("frmAccounts"));
    ASSERT_NE(widget, nullptr);
    press(widget, "cmdOK");
    test::settle();
    EXPECT_EQ(list("frmAccounts"), nullptr);
    // The owner went from 0 to Anna's ID, so the existing account was handed over and no new one
    // made.
    EXPECT_EQ(rows(QStringLiteral("SELECT UserID FROM Tbl_Accounts WHERE UserName = 'free1'")), anna);
    prompter.expectEmpty();
}

TEST_F(CustomerWindowsTest, NewIsRefusedForTheFoundAccountButOfferedInTheChoicesAssignMode)
{
    account(0, QStringLiteral("free1"));
    // The view of found accounts takes its account from this global ID, so it is set before the
    // view opens.
    ModGlobal::setCurrentAccountID(int(rows(QStringLiteral("SELECT ID FROM Tbl_Accounts"))));
    m_counter->general().showFoundAccounts();
    prompter.answer(Answer::Ok);
    call(QStringLiteral("frmAccounts.mnuAddNew_Click"));
    EXPECT_EQ(prompter.lastQuestion().text, QStringLiteral("Die angeforderte Aktion ist in diesem Kontext nicht möglich."));
    m_counter->windows().unload(QStringLiteral("frmAccounts"));

    // Opened directly in the assign mode, the list offers New. The same command that was refused
    // above now has to open the account editor.
    m_counter->general().showFreeAccounts(QStringLiteral("AssignAccount"));
    bool opened = false;
    cafe::test::whenModal<frmNewAccount>([&](frmNewAccount* editor) {
        // The flag shows that the editor came up; without it a command that does nothing would
        // pass.
        opened = true;
        editor->reject();
    });
    call(QStringLiteral("frmAccounts.mnuAddNew_Click"));
    EXPECT_TRUE(opened);
    prompter.expectEmpty();
}

TEST_F(CustomerWindowsTest, LoggingOutEveryLoggedInAccountLeavesTheViewOpenAndEmpty)
{
    account(customer(QStringLiteral("Anna"), QStringLiteral("Muster")), QStringLiteral("anna"), true);
    // Logged in but without a customer. The view and the log-out must cover such accounts as well.
    account(0, QStringLiteral("free1"), true);
    m_counter->general().showLoggedInUsers();
    ListWindow* accounts = list("frmAccounts");
    ASSERT_NE(accounts, nullptr);
    accounts->list().setSelection(0, 1);
    prompter.answer(Answer::Yes);
    call(QStringLiteral("frmAccounts.mnuLogoutSelected_Click"));
    // The same window as before, emptied in place and not closed.
    ASSERT_EQ(list("frmAccounts"), accounts);
    EXPECT_TRUE(accounts->isShown());
    EXPECT_EQ(accounts->list().rowCount(), 0);
    EXPECT_TRUE(accounts->caption().startsWith(QStringLiteral("Eingeloggte User [0] Letzte Aktualisierung [")))
        << accounts->caption().toStdString();
    EXPECT_EQ(rows(QStringLiteral("SELECT COUNT(*) FROM Tbl_Accounts WHERE LoggedIn <> 0")), 0);

    // F5 on the empty view keeps it too; only a view opened from the menu that finds nothing says so and closes.
    call(QStringLiteral("frmAccounts.refreshData"));
    EXPECT_EQ(list("frmAccounts"), accounts);
    prompter.expectEmpty();
    prompter.answer(Answer::Ok);
    // Opening from the menu counts as a new search: when nothing is found the message comes and
    // the list closes, unlike after the refresh just before.
    m_counter->general().showLoggedInUsers();
    EXPECT_EQ(prompter.lastQuestion().text, QStringLiteral("Keine Accounts zum anzeigen."));
    EXPECT_EQ(list("frmAccounts"), nullptr);
    prompter.expectEmpty();
}

// A DYNAMIC account pays the cafe's rate, not the rate it holds (0): its "Zeit" is what its balance buys at that.
TEST_F(CustomerWindowsTest, TheOnlineUsersShowTheTimeTheBalanceBuysAtTheAccountsRate)
{
    account(customer(QStringLiteral("Anna"), QStringLiteral("Muster")), QStringLiteral("anna"), true);
    // The counterpart to the DYNAMIC account: a FLAT one pays the 0.1 that it holds itself.
    m_engine->createAccountAs(0, path, QStringLiteral("flat1"), QStringLiteral("CC"), QStringLiteral("pw"),
        QStringLiteral("FLAT"), 6.0, 0.1, 0, QString(), 0, true);
    db().exec(QStringLiteral("UPDATE Tbl_Accounts SET LoggedIn = ? WHERE UserName = 'flat1'"), {true});
    m_counter->general().showLoggedInUsers();
    ListWindow* accounts = list("frmAccounts");
    ASSERT_NE(accounts, nullptr);
    ASSERT_EQ(accounts->list().rowCount(), 2);
    // Collected by account name, so the test does not depend on the order of the rows.
    QHash<QString, QString> times;
    for (int row = 0; row < 2; ++row)
        times.insert(accounts->list().cell(row, 3).text, accounts->list().cell(row, 7).text);
    // 5 / 0.03 gives 166.67 minutes, which is 2 hours, 46 minutes and 40 seconds; 6 / 0.1 gives 60
    // minutes. The rate of 0 in the DYNAMIC account would give no usable time at all.
    EXPECT_EQ(times.value(QStringLiteral("anna")), QStringLiteral("02:46:40")) << "5,00 at 0,03 a minute";
    EXPECT_EQ(times.value(QStringLiteral("flat1")), QStringLiteral("01:00:00")) << "6,00 at its own 0,10";
    prompter.expectEmpty();
}

// Both answers of the owners' question delete: Esc there deletes nothing.
TEST_F(CustomerWindowsTest, EscAtTheOwnersQuestionDeletesNothing)
{
    // Without the balance a deletion removes the rows, so the two counts below would show one at
    // once.
    AdminSettings::writeBalanceDelete(false);
    account(customer(QStringLiteral("Anna"), QStringLiteral("Muster")), QStringLiteral("anna"));
    m_counter->general().showAllAccounts();
    ListWindow* accounts = list("frmAccounts");
    ASSERT_NE(accounts, nullptr);
    accounts->list().setCurrentRow(0);
    // Yes to the deletion itself, then Esc at the question about the owners. Esc has to stop the
    // accounts too, although they were already confirmed.
    prompter.answer(Answer::Yes).pressEscape();
    call(QStringLiteral("frmAccounts.mnuDeleteSelected_Click"));
    EXPECT_EQ(prompter.lastQuestion().text, AccountsWindow::deleteUsersQuestionText());
    EXPECT_EQ(rows(QStringLiteral("SELECT COUNT(*) FROM Tbl_Accounts")), 1);
    EXPECT_EQ(rows(QStringLiteral("SELECT COUNT(*) FROM Tbl_Users")), 1);
    prompter.expectEmpty();
}

TEST_F(CustomerWindowsTest, DeletingAccountsAsksForTheOwnersAndMarksThemForTheBalanceWhenSet)
{
    // Run without and with the balance. The first round removes the account for good and keeps its
    // owner, the second marks both and removes neither.
    for (bool balance : {false, true}) {
        db().exec(QStringLiteral("DELETE FROM Tbl_Accounts"));
        db().exec(QStringLiteral("DELETE FROM Tbl_Users"));
        AdminSettings::writeBalanceDelete(balance);
        account(customer(QStringLiteral("Anna"), QStringLiteral("Muster")), QStringLiteral("anna"));
        account(customer(QStringLiteral("Bert"), QStringLiteral("Zweier")), QStringLiteral("bert"));
        m_counter->general().showAllAccounts();
        ListWindow* accounts = list("frmAccounts");
        ASSERT_NE(accounts, nullptr);
        accounts->list().setCurrentRow(0);
        // The owners are spared in the first round and included in the second, so both answers are
        // covered.
        prompter.answer(Answer::Yes).answer(balance ? Answer::Yes : Answer::No);
        call(QStringLiteral("frmAccounts.mnuDeleteSelected_Click"));
        EXPECT_EQ(prompter.lastQuestion().text, AccountsWindow::deleteUsersQuestionText());
        // Two in both rounds for different reasons: first the answer was No, then the owner was
        // marked but not removed.
        EXPECT_EQ(rows(QStringLiteral("SELECT COUNT(*) FROM Tbl_Users")), 2) << "kept, or only marked";
        if (balance) {
            // One mark in each table: the account that was selected and its owner. The other
            // customer's pair stays unmarked.
            EXPECT_EQ(rows(QStringLiteral("SELECT COUNT(*) FROM Tbl_Accounts WHERE DeleteNext <> 0")), 1);
            EXPECT_EQ(rows(QStringLiteral("SELECT COUNT(*) FROM Tbl_Users WHERE DeleteNext <> 0")), 1);
        } else {
            EXPECT_EQ(rows(QStringLiteral("SELECT COUNT(*) FROM Tbl_Accounts")), 1);
        }
        ASSERT_NE(list("frmAccounts"), nullptr);
        // The count is taken from the list itself, so the caption must agree with the rows shown
        // in both rounds.
        EXPECT_TRUE(accounts->caption().startsWith(QStringLiteral("Accounts [%1] Letzte Aktualisierung [")
                                                       .arg(accounts->list().writtenRows())))
            << accounts->caption().toStdString();
        EXPECT_TRUE(accounts->caption().endsWith(QStringLiteral("]")));
    }
    prompter.expectEmpty();
}

} // namespace
} // namespace cafe::admin
