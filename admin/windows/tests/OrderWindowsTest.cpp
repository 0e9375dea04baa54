/*
 * Drives the counter order and the open-orders windows by keys and clicks, and checks both what
 * they show and what reaches the database. Two tests use a dialog over an invented goods list, to
 * try the quick search and the quantity box without a database. The others start the whole
 * counter: one books a new order, one follows a waiting order from the poll's notice to its
 * payment, and one marks order lines by keyboard. Prompts are answered from a script, so each
 * answer has to be queued before the step that asks.
 */
#include "CounterDatabase.h"

#include "admin/core/AdminSettings.h"
#include "admin/core/modGeneral.h"
#include "admin/core/modOperations.h"
#include "admin/lists/OrdersOnDesk.h"
#include "admin/sales/CounterOrder.h"
#include "admin/windows/CounterMain.h"
#include "admin/windows/CounterOperations.h"
#include "admin/windows/frmMain.h"
#include "admin/windows/frmOrdersOnDesk.h"
#include "admin/core/tests/OperationsSupport.h"
#include "admin/sales/OrderDetail.h"
#include "admin/sales/OrdersWindow.h"
#include "admin/windows/FormDialog.h"
#include "admin/windows/frmNewOrder.h"
#include "common/Regional.h"

#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QTimer>

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTest>

#include "testsupport/ModalWatch.h"
#include "testsupport/WaitFor.h"

#include <gtest/gtest.h>

namespace cafe::admin {
namespace {

// Fixture whose database holds three goods with known prices and quantities. The expected totals
// and stocks in the tests are worked out from these numbers, so changing one here changes them
// there.
class OrderWindowsTest : public test::CounterDatabaseTest {
protected:
    void SetUp() override
    {
        CounterDatabaseTest::SetUp();
        AdminSettings::writeWarnForLowStockItem(10); // the cafe's own limit, which the Cornflakes are below
        Database db = Database::open(path);
        for (const auto& [name, price, count] :
            {std::tuple{"Cola", 1.5, 10}, {"Cornflakes", 2.0, 5}, {"Wasser", 1.0, 12}}) {
            // The goods are inserted in this order into a new table, and the tests below rely on
            // the resulting numbers: 1 is Cola, 2 Cornflakes, 3 Wasser.
            const qint64 id = db.insert(
                QStringLiteral("INSERT INTO Tbl_Stocks (StockName, SinglePrice, Description) VALUES (?, ?, '')"),
                {QString::fromLatin1(name), price});
            db.exec(QStringLiteral("INSERT INTO Tbl_WareHouse (StockID, Quantity, InputDate) VALUES (?, ?, '')"),
                {id, count});
        }
    }
    // The counter-order dialog shown over goods of one price, without a database.
    struct OrderDialog {
        // Members are initialised in the order of their declaration, not of this list. The window
        // comes first and is filled through listed, so the goods are in place before the order and
        // the dialog are built on it.
        OrderDialog(Prompter& prompter, const QStringList& names, const QString& price)
            : listed(list(window, names, price)),
              data(prompter),
              operations(prompter, data, panels),
              order({prompter, panels, nullptr}, operations.operations, window),
              dialog(order, window)
        {
            dialog.show();
            // A control that is not found leaves a null pointer, which is why the tests assert
            // both before use.
            box = dialog.findChild<QLineEdit*>(QStringLiteral("txtStockItemName"));
            count = dialog.findChild<QLineEdit*>(QStringLiteral("txtQuantity"));
        }
        // Static, as it runs while the struct is still being built, and returning a value only so
        // that a member's initialiser can call it.
        static bool list(OrdersOnDesk& window, const QStringList& names, const QString& price)
        {
            // The names and the price are captured by copy, because the source outlives the
            // constructor's arguments. Column 0 is the goods' number counted from 1, column 1 the
            // name, the others the price: row 1 of Cola and Cornflakes reads "2", "Cornflakes",
            // price.
            window.List().setSource([names, price](int row, int column) {
                return Cell{column == 1 ? names.at(row) : column == 0 ? QString::number(row + 1) : price};
            });
            window.List().setWrittenRows(int(names.size()));
            return true;
        }
        OrdersOnDesk window;
        bool listed;
        test::RecordingPanels panels;
        modDataAccess data;
        test::RecordedOperations operations;
        CounterOrder order;
        frmOrdersOnDesk dialog;
        QLineEdit* box = nullptr;
        QLineEdit* count = nullptr;
    };

    // Reads the quantity on a connection of its own at each call, so it sees what the program has
    // written by then.
    int stock(const char* name)
    {
        return Database::open(path)
            .scalar(QStringLiteral("SELECT w.Quantity FROM Tbl_WareHouse w JOIN Tbl_Stocks s ON s.ID = w.StockID "
                                   "WHERE s.StockName = ?"),
                {QString::fromLatin1(name)})
            .toInt();
    }
};

TEST_F(OrderWindowsTest, TheQuickSearchAndTheQuantityAnswerTheirKeys)
{
    OrderDialog shown(prompter, {"Cola", "Cornflakes", "Wasser"}, QStringLiteral("1,00 €"));
    CounterOrder& order = shown.order;
    QLineEdit* box = shown.box;
    QLineEdit* count = shown.count;
    ASSERT_TRUE(box && count);

    // The first name in the list that fits is completed and the added part is selected, so the
    // next letter replaces it: "co" shows Cola with "la" selected, and an r makes "cor", which
    // fits only Cornflakes.
    QTest::keyClicks(box, QStringLiteral("co"));
    EXPECT_EQ(box->text(), "Cola");
    EXPECT_EQ(box->selectedText(), "la");
    QTest::keyClick(box, Qt::Key_R);
    EXPECT_EQ(box->text(), "Cornflakes");
    // A plain line edit would only delete the selected completion. Here the last typed letter goes
    // as well: "cor" becomes "co", which completes to Cola again.
    QTest::keyClick(box, Qt::Key_Backspace);
    EXPECT_EQ(box->text(), "Cola") << "one typed letter goes, the search completes the rest";
    EXPECT_EQ(box->selectedText(), "la");
    QTest::keyClick(box, Qt::Key_Down);
    EXPECT_EQ(box->text(), "Cornflakes");
    // The number from column 0 of the goods list, so Cornflakes in the second row is 2.
    EXPECT_EQ(order.chosenGoods(), 2);

    box->clear();
    QTest::keyClick(box, Qt::Key_W);
    EXPECT_EQ(box->text(), "Wasser");
    // W was the only typed letter, so nothing is left to complete and the box becomes empty.
    QTest::keyClick(box, Qt::Key_Backspace);
    EXPECT_EQ(box->text(), "");
    EXPECT_EQ(order.chosenGoods(), 3) << "an emptied box keeps the goods chosen before";

    count->setText(QStringLiteral("3"));
    count->end(false);
    // The keypad's plus and minus count up and down instead of being typed: 3 becomes 4, while 1
    // stays 1, as the count does not go below one.
    QTest::keyClick(count, Qt::Key_Plus, Qt::KeypadModifier);
    EXPECT_EQ(count->text(), "4");
    count->setText(QStringLiteral("1"));
    count->end(false);
    QTest::keyClick(count, Qt::Key_Minus, Qt::KeypadModifier);
    EXPECT_EQ(count->text(), "1");
    QTest::keyClick(count, Qt::Key_X);
    EXPECT_EQ(count->text(), "x1") << "kept as typed, for adding to refuse at its box";
}

// Typed key by key as the staff type them: a fraction is refused, never read as 25, and so is a count past a line's
// limit; the box keeps the focus for the next try.
TEST_F(OrderWindowsTest, TheQuantityTakesWholeNumbersOfALinesLimitOnly)
{
    OrderDialog shown(prompter, {"Cola"}, QStringLiteral("1,50 €"));
    CounterOrder& order = shown.order;
    OrdersOnDesk& window = shown.window;
    QLineEdit* box = shown.box;
    QLineEdit* count = shown.count;
    ASSERT_TRUE(box && count);
    // The values sit on both sides of the limits: 10000 is the largest count taken and 10001 the
    // first refused, 0 is too small, and the fourteen-digit number does not fit a 32-bit integer.
    const struct {
        const char* typed;
        const char* line; // the line's Menge; empty: refused
    } cases[] = {{"2,5", ""}, {"10001", ""}, {"99999999999999", ""}, {"0", ""}, {"10000", "10000"}, {"7", "7"}};
    int lines = 0;
    for (const auto& c : cases) {
        box->clear();
        QTest::keyClicks(box, QStringLiteral("co"));
        // Selecting everything makes the typed digits replace what the box holds; otherwise they
        // would be added to the refused text of the case before.
        count->selectAll();
        QTest::keyClicks(count, QString::fromUtf8(c.typed));
        if (!*c.line)
            prompter.answer(Answer::Ok);
        QTest::keyClick(count, Qt::Key_Return);
        if (!*c.line) {
            EXPECT_TRUE(prompter.lastQuestion().text.startsWith(QStringLiteral("Menge: "))) << c.typed;
            EXPECT_EQ(order.focusControl(), QStringLiteral("txtQuantity")) << c.typed;
            EXPECT_EQ(window.ListOrder().writtenRows(), lines) << c.typed;
            continue;
        }
        // Each accepted case adds one line, even for goods already ordered: 10000 and 7 of Cola
        // stay two lines. A refused case leaves the count as it was.
        ASSERT_EQ(window.ListOrder().writtenRows(), ++lines) << c.typed;
        EXPECT_EQ(window.ListOrder().cell(lines - 1, 3).text, QString::fromUtf8(c.line));
    }
    // Two lines were accepted at 1,50 each: (10000 + 7) * 1.5 = 15010.5.
    EXPECT_EQ(order.text(QStringLiteral("lblTotalCost")), "Gesamt: " + Regional::currencyText(15010.5));
    prompter.expectEmpty();
}

TEST_F(OrderWindowsTest, NewOrderOpensTheCounterOrderWhoseOkBooksTheOrder)
{
    CounterMain counter(prompter, data, clock);
    CounterOperations operations(counter, prompter);
    prompter.answer(Answer::Ok); // the stock check at the start: Cornflakes are low
    counter.start();
    int shown = 0;
    // Must be set before addOrder, since the dialog is worked from inside this handler while that
    // call is still running.
    counter.salesScreen().onModalShown = [&](QDialog& dialog) {
        ++shown;
        EXPECT_EQ(dialog.windowTitle(), "Bestellung annehemen");
        auto* box = dialog.findChild<QLineEdit*>(QStringLiteral("txtStockItemName"));
        auto* count = dialog.findChild<QLineEdit*>(QStringLiteral("txtQuantity"));
        auto* add = dialog.findChild<QPushButton*>(QStringLiteral("cmdAdd"));
        auto* ok = dialog.findChild<QPushButton*>(QStringLiteral("cmdOK"));
        if (!box || !count || !add || !ok) {
            ADD_FAILURE() << "controls missing";
            // The dialog has to be closed here, as returning alone would leave it open and the
            // test waiting for it.
            dialog.reject();
            return;
        }
        QTest::keyClicks(box, QStringLiteral("co"));
        count->selectAll();
        QTest::keyClicks(count, QStringLiteral("2"));
        QTest::mouseClick(add, Qt::LeftButton);
        // No count is typed for the second line; the box is back at 1 after an add. So the total
        // is 2 * 1.5 + 1 * 2.0 = 5.
        QTest::keyClicks(box, QStringLiteral("cor"));
        QTest::mouseClick(add, Qt::LeftButton);
        auto* lines = dialog.findChild<QTableView*>(QStringLiteral("ListOrder"));
        EXPECT_EQ(lines->model()->rowCount(), 2);
        EXPECT_EQ(dialog.findChild<QLabel*>(QStringLiteral("lblTotalCost"))->text(), "Gesamt: 5,00 €");
        // Answers the question whether to pay now. No leaves the order unpaid but still booked:
        // the checks below find it in the database and its goods taken from stock, Cola 10 - 2 and
        // Cornflakes 5 - 1.
        prompter.answer(Answer::No);
        QTest::mouseClick(ok, Qt::LeftButton);
    };
    operations.operations().addOrder();
    EXPECT_EQ(shown, 1);
    EXPECT_EQ(prompter.lastQuestion().text, "Wollen Sie die Zahlung dieser Bestellung jetzt durchführen?");
    EXPECT_EQ(stock("Cola"), 8);
    EXPECT_EQ(stock("Cornflakes"), 4);
    EXPECT_EQ(Database::open(path).scalar(QStringLiteral("SELECT TotalPrice FROM Tbl_Orders")).toDouble(), 5.0);
    prompter.expectEmpty();
}

TEST_F(OrderWindowsTest, ANoticedOrderIsProcessedPaidAndTheListClosesWithThePollRunningAgain)
{
    int order = 0;
    {
        Database db = Database::open(path);
        db.exec(QStringLiteral("INSERT INTO Tbl_Users (FirstName, LastName) VALUES ('Anna', 'Muster')"));
        db.exec(QStringLiteral("INSERT INTO Tbl_Computer (ComputerName) VALUES ('PC01')"));
        db.exec(QStringLiteral("INSERT INTO Tbl_PaymentForms (PaymentForm, Description) VALUES ('Bar', '')"));
        order = int(db.insert(QStringLiteral("INSERT INTO Tbl_Orders (UserID, ComputerID, EmployeeID, PaymentFormID, "
                                             "TotalPrice, Done, Payed) VALUES (1, 1, 0, 0, 6, FALSE, FALSE)")));
        // Price is that of the whole line, so two Cola cost 3, and the three lines add up to the
        // order's 6.
        db.exec(QStringLiteral("INSERT INTO Tbl_OrderDetail (OrderID, StockID, Quantity, Price) VALUES (?, 1, 2, 3), "
                               "(?, 2, 1, 2), (?, 3, 1, 1)"),
            {order, order, order});
    }
    ModGlobal::setLoggedInEmployeeID(1);
    CounterMain counter(prompter, data, clock);
    CounterOperations operations(counter, prompter);
    prompter.answer(Answer::Ok); // the stock check at the start: Cornflakes are low
    counter.start();
    clock.advance(std::chrono::milliseconds(60000)); // the poll reads on the worker
    // The manual clock starts the poll, but its result comes from another thread in real time, so
    // it has to be waited for. Only when the blink timer runs does the next half second show the
    // notice.
    ASSERT_TRUE(cafe::test::waitFor([&] { return counter.presenter().TimerBlink().isEnabled(); },
        cafe::test::ProgramWaitMs));
    clock.advance(std::chrono::milliseconds(500));
    ASSERT_TRUE(counter.notice().isVisible());
    counter.presenter().newOrderNotice_Click();
    ListWindow* list = counter.windows().find(OrdersWindow::formName());
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->caption(), "Alle offenen Bestellungen [1]");
    // The poll rests while the open orders are shown; the last checks see it running again once
    // the list has closed.
    EXPECT_FALSE(counter.presenter().TimerOrders().isEnabled());

    // The edit command works on the current row, so a row must be chosen before it is triggered.
    list->list().setCurrentRow(0);
    auto* details = counter.window().findChild<QAction*>(QStringLiteral("cmdEdit"));
    ASSERT_NE(details, nullptr);
    details->trigger();
    ListWindow* detail = counter.windows().find(OrderDetail::formName());
    ASSERT_NE(detail, nullptr);
    EXPECT_EQ(detail->caption(), "Bestellungsdetail, Bestellung von Anna Muster auf Computer PC01");
    // The list stays open behind the detail window but is disabled, so no second order can be
    // opened from it meanwhile.
    EXPECT_FALSE(counter.window().findChild<QWidget*>(OrdersWindow::formName())->isEnabled());
    QWidget* window = counter.window().findChild<QWidget*>(OrderDetail::formName());
    ASSERT_NE(window, nullptr);
    auto* grid = window->findChild<QTableView*>(QStringLiteral("Grid"));
    ASSERT_NE(grid, nullptr);
    // Only the first two lines are marked, and Wasser stays open on purpose to show what happens
    // to a line that was not handed out.
    for (int row : {0, 1}) {
        detail->list().setCurrentRow(row);
        emit grid->doubleClicked(grid->model()->index(row, 2));
    }
    EXPECT_EQ(detail->list().cell(1, 5).text, "Done");

    QString amountShown;
    // Registered before the click on OK, because the payment dialog runs modal inside that click
    // and the code after it waits until the dialog has closed.
    cafe::test::whenModal<FormDialog>([&](FormDialog* payment) {
        amountShown = payment->findChild<QLineEdit*>(QStringLiteral("txtAmount"))->text();
        payment->presenter().setField(QStringLiteral("txtPaymentMode"), QStringLiteral("Bar"));
        QMetaObject::invokeMethod(&payment->presenter(), "cmdOK_Click");
    });
    // Two prompts follow, in this order: Yes to the first, then Ok to the message that no orders
    // are left to show.
    prompter.answer(Answer::Yes).answer(Answer::Ok);
    QTest::mouseClick(window->findChild<QPushButton*>(QStringLiteral("cmdOK")), Qt::LeftButton);
    test::settle();

    // The open Wasser line is dropped on OK: the total falls from 6 to 3 + 2 = 5, two of the three
    // lines remain, and the stock of Wasser stays at 12.
    EXPECT_EQ(amountShown, "5,00 €");
    EXPECT_EQ(stock("Cola"), 8);
    EXPECT_EQ(stock("Cornflakes"), 4);
    EXPECT_EQ(stock("Wasser"), 12);
    Database db = Database::open(path);
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT TotalPrice FROM Tbl_Orders")).toDouble(), 5.0);
    EXPECT_TRUE(db.scalar(QStringLiteral("SELECT Payed FROM Tbl_Orders")).toBool());
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT COUNT(*) FROM Tbl_OrderDetail")).toInt(), 2);
    EXPECT_EQ(prompter.lastQuestion().text, "Keine Bestellungen zum anzeigen.");
    ListWindow* after = counter.windows().find(OrdersWindow::formName());
    // The list may either be gone or merely hidden; both count as closed.
    EXPECT_TRUE(!after || !after->isShown());
    EXPECT_TRUE(counter.presenter().TimerOrders().isEnabled());
    prompter.expectEmpty();
}

// The staff mark an order's lines by keyboard: Return or Space on a line marks it "Done" and again "Open", a held key's
// repeats change nothing, and Return asks nothing of the window's OK.
TEST_F(OrderWindowsTest, AnOrdersLinesAreMarkedDoneAndOpenByKeys)
{
    {
        Database db = Database::open(path);
        db.exec(QStringLiteral("INSERT INTO Tbl_Users (FirstName, LastName) VALUES ('Anna', 'Muster')"));
        db.exec(QStringLiteral("INSERT INTO Tbl_Computer (ComputerName) VALUES ('PC01')"));
        const qint64 order = db.insert(QStringLiteral("INSERT INTO Tbl_Orders (UserID, ComputerID, EmployeeID, "
                                                      "PaymentFormID, TotalPrice, Done, Payed) VALUES (1, 1, 0, 0, 5, "
                                                      "FALSE, FALSE)"));
        db.exec(QStringLiteral("INSERT INTO Tbl_OrderDetail (OrderID, StockID, Quantity, Price) VALUES (?, 1, 2, 3), "
                               "(?, 2, 1, 2)"),
            {order, order});
    }
    ModGlobal::setLoggedInEmployeeID(1);
    // With the limit at 0 no goods are low, so the start asks nothing and no answer needs to be
    // queued. It has to be set before the counter starts.
    AdminSettings::writeWarnForLowStockItem(0);
    CounterMain counter(prompter, data, clock);
    CounterOperations operations(counter, prompter);
    counter.start();
    counter.window().show();
    QApplication::setActiveWindow(&counter.window()); // the offscreen platform activates nothing itself
    counter.general().showOpenOrders();
    ListWindow* list = counter.windows().find(OrdersWindow::formName());
    ASSERT_NE(list, nullptr);
    list->list().setCurrentRow(0);
    counter.window().findChild<QAction*>(QStringLiteral("cmdEdit"))->trigger();
    ListWindow* detail = counter.windows().find(OrderDetail::formName());
    ASSERT_NE(detail, nullptr);
    QWidget* window = counter.window().findChild<QWidget*>(OrderDetail::formName());
    auto* grid = window->findChild<QTableView*>(QStringLiteral("Grid"));
    ASSERT_NE(grid, nullptr);
    // Reads the state column of both lines at once, so that a key changing the wrong line is
    // noticed too.
    const auto marks = [&] { return QStringList{detail->list().cell(0, 5).text, detail->list().cell(1, 5).text}; };
    const auto repeated = [&](Qt::Key key) {
        // The last argument marks the press as an auto-repeat, as a held key sends it.
        // QTest::keyClick sends fresh presses only, so the event is built by hand.
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, QString(), true);
        QApplication::sendEvent(grid, &press);
    };
    grid->setFocus();
    grid->setCurrentIndex(grid->model()->index(0, 2));
    struct Step {
        std::function<void()> keys;
        QStringList marks;
    };
    // The steps build on each other, and each names the state of both lines after it. A repeat
    // follows a press that set "Done", so a repeat wrongly taken as a press would turn it back to
    // "Open".
    const Step steps[] = {
        {[&] { QTest::keyClick(grid, Qt::Key_Return); }, {"Done", "Open"}},
        {[&] { repeated(Qt::Key_Return); }, {"Done", "Open"}},
        {[&] { QTest::keyClick(grid, Qt::Key_Space); }, {"Open", "Open"}},
        {[&] { QTest::keyClick(grid, Qt::Key_Down); QTest::keyClick(grid, Qt::Key_Enter, Qt::KeypadModifier); },
            {"Open", "Done"}},
        {[&] { repeated(Qt::Key_Space); }, {"Open", "Done"}},
        {[&] { QTest::keyClick(grid, Qt::Key_Space); }, {"Open", "Open"}},
    };
    for (const Step& step : steps) {
        step.keys();
        EXPECT_EQ(marks(), step.marks);
    }
    // Still shown, so no Return or Enter has pressed the window's OK, which would have closed the
    // order.
    EXPECT_TRUE(detail->isShown());
    prompter.expectEmpty();
}

} // namespace
} // namespace cafe::admin
