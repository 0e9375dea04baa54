/*
 * Opens the recent-payments list of a running counter and checks its rows, its invoice button and
 * how it closes. The fixture stores three payments and keeps their ids. Each test starts a
 * CounterMain, hangs its checks on the sales screen's onModalShown callback and then dispatches
 * the operation by name. The checks therefore run while the dispatch call is still waiting on the
 * open dialog, and the callback has to be set before the call. What they record is compared once
 * the call has returned.
 */
#include "CounterDatabase.h"

#include "admin/core/GridSelection.h"
#include "admin/core/ListWindow.h"
#include "admin/core/modGeneral.h"
#include "admin/core/tests/RecordingReports.h"
#include "admin/windows/CounterMain.h"
#include "admin/windows/CounterOperations.h"
#include "admin/windows/SalesScreen.h"
#include "admin/windows/frmMain.h"

#include <QDialog>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QTableView>
#include <QTest>

#include <gtest/gtest.h>

namespace cafe::admin {
namespace {

// Newest first: an order payment, a top-up whose AccountID is 0, a top-up of account 5.
class PaymentsWindowTest : public test::CounterDatabaseTest {
protected:
    void SetUp() override
    {
        // The base set-up has to come first, because the rows below go into the database at its
        // path.
        CounterDatabaseTest::SetUp();
        Database db = Database::open(path);
        const qint64 user = db.insert(QStringLiteral("INSERT INTO Tbl_Users (LastName, FirstName) VALUES ('Muster', 'Anna')"));
        const qint64 employee =
            db.insert(QStringLiteral("INSERT INTO Tbl_Employees (LastName, FirstName) VALUES ('Kasse', 'Max')"));
        const qint64 form = db.insert(QStringLiteral("INSERT INTO Tbl_PaymentForms (PaymentForm, Description) VALUES ('Bar', '')"));
        // The payments share customer, employee and payment form and differ in hour, amount, order
        // and account. The hour fixes their place in a list sorted newest first.
        auto pay = [&](int hour, double amount, int order, int account) {
            return db.insert(QStringLiteral("INSERT INTO Tbl_Payments (UserID, EmployeeID, PaymentFormID, Amount, "
                                            "PaymentDate, OrderID, AccountID, IsSpecialOffer) "
                                            "VALUES (?, ?, ?, ?, ?, ?, ?, ?)"),
                {user, employee, form, amount, QDateTime(QDate(2004, 5, 13), QTime(hour, 0)), order, account, false});
        };
        // The 8 o'clock top-up is older than the 9 o'clock one, so in the top-ups' list it is row
        // 1 and the payment without an account is row 0.
        accountPayment = pay(8, 10.0, 0, 5);
        zeroAccountPayment = pay(9, 5.0, 0, 0);
        orderPayment = pay(10, 3.5, 7, 0);
    }

    // The database assigns these ids at the insert. The tests compare them with the last payment
    // id that the print button leaves in ModGlobal.
    qint64 accountPayment = 0;
    qint64 zeroAccountPayment = 0;
    qint64 orderPayment = 0;
};

TEST_F(PaymentsWindowTest, TheInvoiceButtonPrintsTheSelectedPaymentsInvoiceByItsKindAndEscCloses)
{
    test::RecordingReports reports;
    CounterMain counter(prompter, data, clock, &reports);
    CounterOperations operations(counter, prompter);
    counter.start();
    const QString hint = QStringLiteral(
        "Sie sehen nun gespeicherte Zahlungen Ihrer Mitarbeiter. Sie können die dazugehörige Rechnung drucken.");
    int shown = 0;
    // A failed ASSERT in here leaves just the lambda, not the test. The counter goes up first, so
    // the check after the dispatch can tell whether the dialog came up at all.
    counter.salesScreen().onModalShown = [&](QDialog& dialog) {
        ++shown;
        EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Letzte Account Buchungen aller Mitarbeiter [2]"));
        EXPECT_EQ(counter.presenter().panelText(3), hint);
        ListWindow* window = counter.windows().find(QStringLiteral("frmPayments"));
        ASSERT_NE(window, nullptr);
        EXPECT_EQ(window->lblMessage(), hint);
        ListModel& grid = window->list();
        ASSERT_EQ(grid.writtenRows(), 2);
        // The kind follows the AccountID and not the OrderID: row 0 has 0 in both and still reads
        // as an order, while row 1 with account 5 reads as an account.
        EXPECT_EQ(grid.cell(0, 8).text, QStringLiteral("Bestellung")) << "a top-up with AccountID 0";
        EXPECT_EQ(grid.cell(1, 8).text, QStringLiteral("Account"));
        auto* view = dialog.findChild<QTableView*>(QStringLiteral("Grid"));
        ASSERT_NE(view, nullptr);
        auto* print = dialog.findChild<QPushButton*>(QStringLiteral("cmdPrintInvoice"));
        ASSERT_NE(print, nullptr);

        // The button takes the same decision as the kind column. Row 1 prints the account invoice,
        // row 0 the order invoice, and each click first leaves its own payment id behind for the
        // report.
        grid.setCurrentRow(1);
        print->click();
        EXPECT_EQ(ModGlobal::getLastPaymentID(), int(accountPayment));
        grid.setCurrentRow(0);
        print->click();
        EXPECT_EQ(ModGlobal::getLastPaymentID(), int(zeroAccountPayment));
        EXPECT_EQ(reports.calls, QStringList({"printAccountInvoice()", "printOrderInvoiceByPayment()"}));

        // Two rows are selected here, from row 1 up to row 0. The answer is queued before the
        // click, since the click asks its question before it returns.
        grid.setSelection(1, 0);
        prompter.answer(Answer::Ok);
        print->click();
        EXPECT_EQ(prompter.lastQuestion().text, severalEntriesSelectedText());
        // A current row of -1 stands for no selection, which gets a message of its own.
        grid.setCurrentRow(-1);
        prompter.answer(Answer::Ok);
        print->click();
        EXPECT_EQ(prompter.lastQuestion().text, noEntrySelectedText());
        // Neither refusal may print or move the last payment id: it still names the payment of the
        // second successful click.
        EXPECT_EQ(reports.calls.size(), 2);
        EXPECT_EQ(ModGlobal::getLastPaymentID(), int(zeroAccountPayment));

        // Esc in a list opens no document: it closes the window.
        grid.setCurrentRow(1);
        // A row is current at this point, so a key that acted on the entry would show up as a
        // third report call.
        QTest::keyClick(view, Qt::Key_Escape);
        EXPECT_FALSE(dialog.isVisible());
        EXPECT_EQ(reports.calls.size(), 2);
    };
    operations.dispatch().call(QStringLiteral("showLastAccountPayments"));
    EXPECT_EQ(shown, 1);
    // Closing the dialog also unloads the form and clears the hint that the status panel showed
    // while it was open.
    EXPECT_FALSE(counter.windows().isLoaded(QStringLiteral("frmPayments")));
    EXPECT_EQ(counter.presenter().panelText(3), QString());
    prompter.expectEmpty();
}

// The payments show in their dialog alone, every row of them with the progress at the last: no hidden child of
// the work area follows the same rows.
TEST_F(PaymentsWindowTest, TheLastPaymentsShowInTheirDialogAloneWithEveryRow)
{
    CounterMain counter(prompter, data, clock);
    CounterOperations operations(counter, prompter);
    counter.start();
    int shown = 0;
    counter.salesScreen().onModalShown = [&](QDialog& dialog) {
        ++shown;
        auto* view = dialog.findChild<QTableView*>(QStringLiteral("Grid"));
        ASSERT_NE(view, nullptr);
        ASSERT_EQ(view->model()->rowCount(), 2);
        // The amount 5.0 of the 9 o'clock payment is shown with a decimal comma, two places and
        // the euro sign.
        EXPECT_EQ(view->model()->index(0, 5).data().toString(), QStringLiteral("5,00 €"));
        EXPECT_EQ(view->model()->index(1, 8).data().toString(), QStringLiteral("Account"));
        // With two rows the progress stands at 2 of a maximum of 3, so the maximum is one above
        // the row count.
        EXPECT_EQ(counter.progress().value(), 2.0);
        EXPECT_EQ(counter.progress().maximum(), 3.0);
        // The form's name is searched among the work area's frames, where a second widget on the
        // same list would turn up.
        for (const QMdiSubWindow* sub : counter.window().mdiArea()->subWindowList())
            EXPECT_NE(sub->widget()->objectName(), QStringLiteral("frmPayments"));
        // The dispatch call below returns once the dialog is closed.
        dialog.reject();
    };
    operations.dispatch().call(QStringLiteral("showLastAccountPayments"));
    EXPECT_EQ(shown, 1);
    prompter.expectEmpty();
}

// Opens the orders' list, which uses the same form name as the top-ups' list but a title of its
// own. The title counts two rows although one payment alone has an order number, so a payment with
// OrderID 0 is listed as well.
TEST_F(PaymentsWindowTest, AnOrderPaymentNamesItsCustomerAndPrintsTheOrderInvoice)
{
    test::RecordingReports reports;
    CounterMain counter(prompter, data, clock, &reports);
    CounterOperations operations(counter, prompter);
    counter.start();
    QString customer;
    counter.salesScreen().onModalShown = [&](QDialog& dialog) {
        EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Letzte Buchungen für Bestellungen aller Mitarbeiter [2]"));
        ListModel& grid = counter.windows().window(QStringLiteral("frmPayments")).list();
        grid.setCurrentRow(0);
        // The text is copied out because the form is unloaded by the time it is compared. Last
        // name and first name are joined in that order, 'Muster' and 'Anna' giving "Muster Anna".
        customer = grid.cell(0, 4).text;
        dialog.findChild<QPushButton*>(QStringLiteral("cmdPrintInvoice"))->click();
        dialog.reject(); // the close box
    };
    operations.dispatch().call(QStringLiteral("showLastOrderPayments"));
    // The id outlives the dialog, so it can be compared after the close.
    EXPECT_EQ(ModGlobal::getLastPaymentID(), int(orderPayment));
    EXPECT_EQ(customer.toStdString(), "Muster Anna") << "named as in the top-ups' list";
    EXPECT_EQ(reports.calls, QStringList({"printOrderInvoiceByPayment()"}));
    EXPECT_FALSE(counter.windows().isLoaded(QStringLiteral("frmPayments")));
    prompter.expectEmpty();
}

} // namespace
} // namespace cafe::admin
