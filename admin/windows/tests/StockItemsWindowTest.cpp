/*
 * Tests the list of goods, its editor and its toolbar in the main window, on a database with four
 * known items. Commands of the goods list are sent by name through the dispatcher of
 * CounterOperations, with the answers to their questions queued beforehand. The tests then compare
 * the list with the database, since a delete or an edit changes the tables at once but the rows
 * shown change only when the list is read again. The last test opens several lists in turn and
 * watches which toolbar is shown.
 */
#include "CounterDatabase.h"

#include "admin/core/GridSelection.h"
#include "admin/core/ListWindow.h"
#include "admin/core/modGeneral.h"
#include "admin/windows/CounterMain.h"
#include "admin/windows/CounterOperations.h"
#include "admin/windows/frmMain.h"
#include "admin/windows/frmNewStock.h"

#include <QApplication>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QToolBar>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <QTimer>

#include "testsupport/ModalWatch.h"

#include <gtest/gtest.h>

namespace cafe::admin {
namespace {

// Rows by name: Cola 1.50 x 10, Cornflakes 2.00 x 15, Tee without stock row, Wasser 1.00 x 12.
class StockItemsWindowTest : public test::CounterDatabaseTest {
protected:
    void SetUp() override
    {
        CounterDatabaseTest::SetUp();
        Database db = Database::open(path);
        // A quantity of -1 stands for no stock row at all: Tee gets its entry in Tbl_Stocks but
        // none in Tbl_WareHouse.
        for (const auto& [name, price, quantity] :
            {std::tuple{"Cola", 1.5, 10}, std::tuple{"Cornflakes", 2.0, 15}, std::tuple{"Tee", 1.2, -1},
                std::tuple{"Wasser", 1.0, 12}}) {
            const qint64 id = db.insert(QStringLiteral("INSERT INTO Tbl_Stocks (StockName, SinglePrice, Description) "
                                                         "VALUES (?, ?, '')"),
                {QString::fromLatin1(name), price});
            if (quantity >= 0)
                db.exec(QStringLiteral("INSERT INTO Tbl_WareHouse (StockID, Quantity, InputDate) VALUES (?, ?, ?)"),
                    {id, quantity, QDateTime(QDate(2004, 5, 1), QTime(8, 0))});
        }
    }
    // Joins the form name and the method, for example "frmStockItems.cmdRefresh_Click", and runs
    // that command without a click on a menu or toolbar.
    void call(CounterOperations& operations, const char* method)
    {
        operations.dispatch().call(QStringLiteral("frmStockItems.") + QLatin1String(method));
    }
    // Sorted by name, so that the expected lists do not depend on the order of the IDs.
    QStringList stockNames()
    {
        QStringList names;
        const ResultTable t = Database::open(path).query(QStringLiteral("SELECT StockName FROM Tbl_Stocks ORDER BY StockName"));
        for (int r = 0; r < t.rowCount(); ++r)
            names << t.value(r, 0).toString();
        return names;
    }
    qint64 warehouseRows()
    {
        return Database::open(path).scalar(QStringLiteral("SELECT COUNT(*) FROM Tbl_WareHouse")).toLongLong();
    }
};

TEST_F(StockItemsWindowTest, DeletingWalksEverySelectedRowWhateverTheDirectionAndLeavesTheRowsShown)
{
    CounterMain counter(prompter, data, clock);
    CounterOperations operations(counter, prompter);
    counter.start();
    counter.general().showStockItems();
    ListWindow& list = counter.windows().window(QStringLiteral("frmStockItems"));

    list.list().setSelection(2, 1); // upward, from Tee to Cornflakes
    prompter.answer(Answer::Yes);
    call(operations, "mnuDeleteSelected_Click");
    EXPECT_EQ(stockNames(), QStringList({"Cola", "Wasser"}));
    // Three items had a stock row. Cornflakes loses its one and Tee never had one, so 3 - 1 = 2
    // are left.
    EXPECT_EQ(warehouseRows(), 2);
    EXPECT_EQ(list.list().writtenRows(), 4) << "not read again";
    EXPECT_EQ(list.caption(), QStringLiteral("Alle Waren [4 ]"));

    prompter.answer(Answer::No);
    list.list().setSelection(0, 0);
    call(operations, "mnuDeleteSelected_Click");
    EXPECT_EQ(stockNames().size(), 2) << "No keeps the item";

    // A level that may not delete: the rows are refused together, and told once.
    ModGlobal::setLoggedInSecurityLevel(8);
    // The list still shows four rows, and rows 1 and 2 belong to items already deleted, so the
    // selection mixes present and missing items.
    list.list().setSelection(0, 3);
    prompter.answer(Answer::Yes).answer(Answer::Ok);
    call(operations, "mnuDeleteSelected_Click");
    // The answers so far are Yes, No, Yes and Ok. A refusal for each of the rows would have asked
    // more often.
    ASSERT_EQ(prompter.questions().size(), 4);
    EXPECT_EQ(prompter.lastQuestion().text, modGeneral::actionDeniedText());
    EXPECT_EQ(stockNames().size(), 2);

    // The last items gone, the refresh finds none: the list closes before it says so, and is not loaded again for
    // its action.
    ModGlobal::setLoggedInSecurityLevel(0);
    list.list().setSelection(0, 3);
    // Yes confirms the deletion; Ok answers the message of the refresh that follows, not one of
    // the deletion itself.
    prompter.answer(Answer::Yes).answer(Answer::Ok);
    call(operations, "mnuDeleteSelected_Click");
    call(operations, "cmdRefresh_Click");
    EXPECT_EQ(prompter.lastQuestion().text, QStringLiteral("Keine Waren zum anzeigen."));
    EXPECT_EQ(stockNames(), QStringList());
    // Asked by name, because list refers to a window that the refresh has closed and must not be
    // used from here on.
    EXPECT_FALSE(counter.windows().isLoaded(QStringLiteral("frmStockItems")));
    prompter.expectEmpty();
}

TEST_F(StockItemsWindowTest, EditTakesOneRowWithStockAndANewItemReadsTheListAgain)
{
    CounterMain counter(prompter, data, clock);
    CounterOperations operations(counter, prompter);
    counter.start();
    counter.general().showStockItems();
    ListWindow& list = counter.windows().window(QStringLiteral("frmStockItems"));

    // No row is selected yet, and after that two are: the command works on exactly one row, and
    // each case has its own message.
    prompter.answer(Answer::Ok);
    call(operations, "mnuEditSelected_Click");
    EXPECT_EQ(prompter.lastQuestion().text, noEntrySelectedText());
    list.list().setSelection(0, 1);
    prompter.answer(Answer::Ok);
    call(operations, "mnuEditSelected_Click");
    EXPECT_EQ(prompter.lastQuestion().text, severalEntriesSelectedText());

    // An item without stock row opens no editor.
    list.list().setCurrentRow(2);
    // Row 2 is Tee. The command reports through panel 3 and asks nothing, so no answer is queued.
    call(operations, "mnuEditSelected_Click");
    EXPECT_EQ(counter.presenter().panelText(3),
        QStringLiteral("Der Datensatz wurde nicht gefunden. Der Dialog wird nicht geöffnet."));

    // The edit command leaves the editor open beside the list. A new delivery typed into it is stored; the
    // row keeps its old quantity until a refresh.
    list.list().setCurrentRow(1);
    call(operations, "mnuEditSelected_Click");
    auto* editor = counter.window().findChild<frmNewStock*>();
    ASSERT_NE(editor, nullptr);
    ASSERT_TRUE(editor->isVisible());
    EXPECT_EQ(editor->findChild<QLineEdit*>(QStringLiteral("txtStockName"))->text(), QStringLiteral("Cornflakes"));
    auto* quantity = editor->findChild<QLineEdit*>(QStringLiteral("txtQuantity"));
    // Selects the old quantity so that the typed 30 replaces it; otherwise the digits would be
    // added to what the box holds.
    quantity->selectAll();
    QTest::keyClicks(quantity, QStringLiteral("30"));
    editor->findChild<QPushButton*>(QStringLiteral("CmdSave"))->click();
    QCoreApplication::processEvents();
    EXPECT_EQ(list.list().cell(1, 4).text, QStringLiteral("15"));
    EXPECT_EQ(Database::open(path)
                  .scalar(QStringLiteral("SELECT w.Quantity FROM Tbl_WareHouse w JOIN Tbl_Stocks s ON s.ID = w.StockID "
                                         "WHERE s.StockName = 'Cornflakes'"))
                  .toInt(),
        30);

    // Set up before the command, because a new item is entered in a modal editor and the call
    // comes back only after that closes.
    cafe::test::whenModal<frmNewStock>([](frmNewStock* dialog) {
        QTest::keyClicks(dialog->findChild<QLineEdit*>(QStringLiteral("txtStockName")), QStringLiteral("Apfelsaft"));
        QTest::keyClicks(dialog->findChild<QLineEdit*>(QStringLiteral("txtSinglePrice")), QStringLiteral("1,80"));
        dialog->findChild<QPushButton*>(QStringLiteral("CmdSave"))->click();
    });
    call(operations, "mnuAddNew_Click");
    EXPECT_EQ(list.caption(), QStringLiteral("Alle Waren [5 ]"));
    EXPECT_EQ(list.list().cell(0, 1).text, QStringLiteral("Apfelsaft"));
    // Apfelsaft sorts first and moves Cornflakes from row 1 to row 2, where the list, read again,
    // now has the 30 saved earlier.
    EXPECT_EQ(list.list().cell(2, 4).text, QStringLiteral("30"));
    prompter.expectEmpty();
}

// The stock and the payment forms lists show their own toolbar in place of the general one while they are active, as
// the other lists do, and get it back when they are active again after another list.
TEST_F(StockItemsWindowTest, TheStockAndPaymentFormListsShowTheirToolbarAloneWhileActiveAndTheGeneralOneAfter)
{
    Database db = Database::open(path);
    db.exec(QStringLiteral("INSERT INTO Tbl_Employees (FirstName, LastName, SecurityLevel) VALUES ('Max', 'Muster', 0)"));
    db.exec(QStringLiteral("INSERT INTO Tbl_PaymentForms (PaymentForm, Description) VALUES ('Bar', '')"));
    CounterMain counter(prompter, data, clock);
    CounterOperations operations(counter, prompter);
    counter.start();
    const auto shown = [&counter](const char* name) {
        auto* bar = counter.window().findChild<QToolBar*>(QString::fromLatin1(name));
        // isHidden() tells whether the toolbar itself was hidden, whereas isVisible() would also
        // be false while the main window is not on screen. A name that is not found counts as not
        // shown.
        return bar && !bar->isHidden();
    };
    QMdiArea* area = counter.window().mdiArea();
    for (const auto& [show, form, toolbar] :
        {std::tuple{&modGeneral::showStockItems, "frmStockItems", "StockToolbar"},
            std::tuple{&modGeneral::showPaymentForms, "frmPaymentForms", "PaymentFormToolbar"}}) {
        SCOPED_TRACE(form);
        (counter.general().*show)();
        // The list just opened is the active subwindow. It is kept here so that it can be
        // activated again after the employee list has taken its place.
        QMdiSubWindow* list = area->activeSubWindow();
        ASSERT_NE(list, nullptr);
        EXPECT_TRUE(shown(toolbar));
        EXPECT_FALSE(shown("GeneralToolbar"));
        counter.general().showAllEmployees();
        EXPECT_FALSE(shown(toolbar)) << "another list's toolbar in its place";
        area->setActiveSubWindow(list);
        EXPECT_TRUE(shown(toolbar));
        EXPECT_FALSE(shown("EmployeeToolBar"));
        // With no list left open, the general toolbar must come back and the list's own must go,
        // which also gives the second pass the same start as the first.
        area->closeAllSubWindows();
        test::settle();
        EXPECT_TRUE(shown("GeneralToolbar"));
        EXPECT_FALSE(shown(toolbar));
    }
    prompter.expectEmpty();
}

} // namespace
} // namespace cafe::admin
