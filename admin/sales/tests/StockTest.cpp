/*
 * Tests the low-stock check and the dialog that creates and edits stock items, using a test
 * database whose rows are written and read back with plain SQL. Each test starts from three seeded
 * items, changes rows or settings, then runs the check or fills the dialog's fields by control
 * name and saves. Results are read from the prompter's last question, the dialog's own state and
 * the tables. An answer is given to the prompter before a call that is expected to ask something.
 * Edit tests also set the current stock ID before they open the dialog.
 */
#include "admin/windows/tests/CounterDatabase.h"

#include "admin/core/AdminSettings.h"
#include "admin/core/tests/OperationsSupport.h"
#include "admin/sales/NewStock.h"
#include "admin/core/MainWindow.h"
#include "admin/sales/StockCheck.h"

#include <gtest/gtest.h>

namespace cafe::admin {
namespace {

// The helpers are public because the arrange functions of CheckCase are free lambdas that receive
// a StockTest& and call them from outside the class. The using declaration opens path to them for
// the same reason.
class StockTest : public test::CounterDatabaseTest {
protected:
    void SetUp() override
    {
        // The base set-up has to come first, since addItem opens the database at path and inserts
        // into its tables.
        CounterDatabaseTest::SetUp();
        // Cola 1.50 x 10, Cornflakes 2.00 x 5, Wasser 1.00 x 12.
        for (const auto& [name, price, count] : {std::tuple{"Cola", 1.5, 10}, {"Cornflakes", 2.0, 5},
                 {"Wasser", 1.0, 12}})
            addItem(QString::fromLatin1(name), price, count);
    }

public:
    using CounterDatabaseTest::path;

    // Passing std::nullopt as count creates an item with no row in Tbl_WareHouse, which is
    // different from a row with quantity 0. The returned ID is the key that links the two tables.
    int addItem(const QString& name, double price, std::optional<int> count)
    {
        Database db = Database::open(path);
        const int id = int(db.insert(QStringLiteral("INSERT INTO Tbl_Stocks (StockName, SinglePrice, Description) "
                                                    "VALUES (?, ?, '')"),
            {name, price}));
        if (count)
            db.exec(QStringLiteral("INSERT INTO Tbl_WareHouse (StockID, Quantity, InputDate) VALUES (?, ?, '')"),
                {id, *count});
        return id;
    }
    // Updates an existing warehouse row only. For an item added without a count the UPDATE matches
    // nothing and no row is created.
    void setQuantity(const QString& name, int count)
    {
        Database::open(path).exec(QStringLiteral("UPDATE Tbl_WareHouse SET Quantity = ? WHERE StockID = "
                                                 "(SELECT ID FROM Tbl_Stocks WHERE StockName = ?)"),
            {count, name});
    }
    // The column name is pasted into the SQL because a placeholder can bind only values. Callers
    // qualify it with the alias s (item) or w (warehouse row). The inner join finds nothing for an
    // item without a warehouse row.
    QVariant stockValue(const QString& name, const char* column)
    {
        return Database::open(path).scalar(QStringLiteral("SELECT ") + QLatin1String(column)
                + QStringLiteral(" FROM Tbl_Stocks s JOIN Tbl_WareHouse w ON w.StockID = s.ID WHERE s.StockName = ?"),
            {name});
    }
    // Counts in Tbl_Stocks alone, so an item saved without its warehouse row would still be
    // noticed.
    int itemsNamed(const QString& name)
    {
        return Database::open(path)
            .scalar(QStringLiteral("SELECT COUNT(*) FROM Tbl_Stocks WHERE StockName = ?"), {name})
            .toInt();
    }
    // Filled as the item's filler fills it, before its mode is set.
    NewStock& editor(const char* action, const QHash<QString, QString>& filled = {})
    {
        // Replaces the dialog of an earlier call, so a reference returned before is dangling from
        // here on.
        m_editor = std::make_unique<NewStock>(DialogPresenter::Services{prompter, panels, nullptr});
        // QHash iterates in no defined order, so the filled fields must not depend on being set in
        // a particular sequence.
        for (auto it = filled.begin(); it != filled.end(); ++it)
            m_editor->setField(it.key(), it.value());
        m_editor->setAction(QString::fromLatin1(action));
        return *m_editor;
    }

    // Declared before m_editor and therefore destroyed after it, so the panels outlive the dialog
    // that was given them.
    test::RecordingPanels panels;
    std::unique_ptr<NewStock> m_editor;
};

// One row of the check table: arrange changes the seeded data, text and icon are the message
// expected afterwards. The name only describes the row here; the generated test names use the
// index.
struct CheckCase {
    const char* name;
    std::function<void(StockTest&)> arrange;
    QString text;
    Icon icon;
};

class StockCheckTest : public StockTest, public ::testing::WithParamInterface<CheckCase> {};

TEST_P(StockCheckTest, TheSmallestQuantityIsComparedWithTheWarningLimit)
{
    // Runs after SetUp, so each case starts from the quantities 10, 5 and 12 and must raise
    // Cornflakes from 5 if it wants no warning under limit 10.
    GetParam().arrange(*this);
    prompter.answer(Answer::Ok);
    StockCheck::checkStockQuantity(prompter);
    EXPECT_EQ(prompter.lastQuestion().text, GetParam().text);
    EXPECT_EQ(prompter.lastQuestion().icon, GetParam().icon);
}

// The comparison is strict: with limit 10 a minimum of 9 warns, while a minimum of exactly 10 is
// reported as ok. Expected texts such as stockOkText(10) are evaluated when the tests are
// registered, before any SetUp, so they cannot depend on the test database.
INSTANTIATE_TEST_SUITE_P(Stock, StockCheckTest,
    ::testing::Values(
        CheckCase{"minimum 9, default limit 10", [](StockTest& t) { t.setQuantity("Cornflakes", 9); },
            QStringLiteral("Warnung:\r\nDer Lagerbestand mindestens einer Ware ist unter der Warnungsgrenze."),
            Icon::Exclamation},
        CheckCase{"minimum 10", [](StockTest& t) { t.setQuantity("Cornflakes", 10); },
            QStringLiteral("Information:\r\nLagerbestand ok. Alle mengen über: 10"), Icon::Information},
        CheckCase{"a negative quantity under limit 0",
            [](StockTest& t) {
                t.setQuantity("Cornflakes", -1);
                // Lowers the limit so that the case rests on -1 < 0; under the default of 10 any
                // small quantity would warn as well.
                AdminSettings::writeWarnForLowStockItem(0);
            },
            MainWindow::lowStockText(), Icon::Exclamation},
        CheckCase{"an item without warehouse row takes no part",
            [](StockTest& t) {
                t.setQuantity("Cornflakes", 10);
                // Tee has no quantity at all. If it counted as 0, the minimum would drop below 10
                // and the warning would appear instead.
                t.addItem(QStringLiteral("Tee"), 1.2, std::nullopt);
            },
            StockCheck::stockOkText(10), Icon::Information},
        CheckCase{"an empty warehouse table",
            [](StockTest& t) { Database::open(t.path).exec(QStringLiteral("DELETE FROM Tbl_WareHouse")); },
            StockCheck::stockOkText(10), Icon::Information},
        CheckCase{"a limit that is no number",
            [](StockTest&) {
                // Written through the general store because the typed setter used above takes a
                // number. Cornflakes is still at 5, so silently falling back to limit 10 would
                // show the Exclamation warning, not the Critical failure expected here.
                SettingsStore::saveSetting(QStringLiteral("Zorvane"), QStringLiteral("WareHouse"),
                    QStringLiteral("WarnForLowStockItem"), QStringLiteral("abc"));
            },
            StockCheck::failureText(), Icon::Critical}),
    [](const ::testing::TestParamInfo<CheckCase>& info) { return "Case" + std::to_string(info.index); });

TEST_F(StockTest, ADuplicateNameIsRefusedAndTheDialogKeepsItsValues)
{
    NewStock& d = editor("CreateStockItem");
    d.setField(QStringLiteral("txtStockName"), QStringLiteral("Cola"));
    d.setField(QStringLiteral("txtSinglePrice"), QStringLiteral("2,00"));
    prompter.answer(Answer::Ok);
    d.CmdSave_Click();
    EXPECT_EQ(prompter.lastQuestion().text, QStringLiteral("Die angegebene Ware existiert bereits in der Datenbank."));
    EXPECT_EQ(prompter.lastQuestion().icon, Icon::Exclamation);
    EXPECT_FALSE(d.completed());
    // The refused save leaves the typed price in place, so the user can correct the name alone.
    EXPECT_EQ(d.text(QStringLiteral("txtSinglePrice")), QStringLiteral("2,00"));
    EXPECT_EQ(itemsNamed(QStringLiteral("Cola")), 1);
}

TEST_F(StockTest, APriceOrQuantityThatIsNoNumberStoresNothing)
{
    struct Case {
        const char* price;
        const char* count;
        const char* refusal;
    };
    // The first two cases fail on the price with a valid quantity, the last two on the quantity
    // with a valid price. The comma is the decimal sign, so "1,50" is an amount, whereas "2,5" is
    // refused because a quantity must be whole.
    for (const Case& c : {Case{"abc", "3", "Verkaufspreis: \"abc\" ist kein Betrag"},
             Case{"-1,50", "3", "Verkaufspreis: Der Betrag darf nicht negativ sein."},
             Case{"1,50", "drei", "Menge: \"drei\" ist keine ganze Zahl."},
             Case{"1,50", "2,5", "Menge: \"2,5\" ist keine ganze Zahl."}}) {
        const auto& [price, count, refusal] = c;
        SCOPED_TRACE(price);
        NewStock& d = editor("CreateStockItem");
        d.setField(QStringLiteral("txtStockName"), QStringLiteral("Tee"));
        d.setField(QStringLiteral("txtSinglePrice"), QString::fromUtf8(price));
        d.setField(QStringLiteral("txtQuantity"), QString::fromUtf8(count));
        prompter.answer(Answer::Ok);
        d.CmdSave_Click();
        // Only the start of the message is compared, which is enough to tell which field was
        // refused and why.
        EXPECT_TRUE(prompter.lastQuestion().text.startsWith(QString::fromUtf8(refusal))) << prompter.lastQuestion().text.toStdString();
        EXPECT_EQ(prompter.lastQuestion().icon, Icon::Exclamation);
        EXPECT_FALSE(d.completed());
        // Also keeps the rounds independent: a stored Tee would make the next round fail as a
        // duplicate name.
        EXPECT_EQ(itemsNamed(QStringLiteral("Tee")), 0);
    }
}

TEST_F(StockTest, ADeliveryDayThatDoesNotExistIsRefusedOneStoredSoIsKeptUntilChanged)
{
    NewStock& d = editor("CreateStockItem");
    d.setField(QStringLiteral("txtStockName"), QStringLiteral("Tee"));
    d.setField(QStringLiteral("txtSinglePrice"), QStringLiteral("1,50"));
    d.setField(QStringLiteral("txtQuantity"), QStringLiteral("3"));
    d.setField(QStringLiteral("txtInputDate"), QStringLiteral("31.02.2000"));
    prompter.answer(Answer::Ok);
    d.CmdSave_Click();
    EXPECT_EQ(prompter.lastQuestion().text, QStringLiteral("Letzte Lieferung: \"31.02.2000\" ist kein gültiges Datum. "
                                                           "Bitte geben Sie ein Datum wie 13.05.2004 ein."));
    EXPECT_EQ(d.focusControl(), QStringLiteral("txtInputDate"));
    EXPECT_EQ(itemsNamed(QStringLiteral("Tee")), 0);

    // An item stored with such a date before days were checked is saved with it while nobody changes it.
    const int cola = Database::open(path)
                         .scalar(QStringLiteral("SELECT ID FROM Tbl_Stocks WHERE StockName = 'Cola'"))
                         .toInt();
    // Written by SQL because the dialog itself refuses this date, as the first half of the test
    // shows.
    Database::open(path).exec(QStringLiteral("UPDATE Tbl_WareHouse SET InputDate = '31.02.2000' WHERE StockID = ?"),
        {cola});
    ModGlobal::setCurrentStockID(cola);
    NewStock& e = editor("EditStockItem",
        {{"txtStockName", "Cola"}, {"txtSinglePrice", "1,5"}, {"txtDescription", ""}, {"txtQuantity", "10"},
            {"txtInputDate", "31.02.2000"}});
    // Only the price changes. The date field still equals the value it was filled with, so the
    // save goes through with the impossible day.
    e.setField(QStringLiteral("txtSinglePrice"), QStringLiteral("1,75"));
    e.CmdSave_Click();
    EXPECT_TRUE(e.completed());
    prompter.expectEmpty();
}

TEST_F(StockTest, ANewDeliveryAddsToWhatOrdersLeftAndNowWritesDateAndTime)
{
    const int cola = Database::open(path)
                         .scalar(QStringLiteral("SELECT ID FROM Tbl_Stocks WHERE StockName = 'Cola'"))
                         .toInt();
    ModGlobal::setCurrentStockID(cola);
    // The filled quantity of 10 is the baseline against which the dialog later measures the user's
    // change.
    NewStock& d = editor("EditStockItem",
        {{"txtStockName", "Cola"}, {"txtSinglePrice", "1,5"}, {"txtDescription", ""}, {"txtQuantity", "10"},
            {"txtInputDate", ""}});
    d.setField(QStringLiteral("txtSinglePrice"), QStringLiteral("1,75"));
    d.setField(QStringLiteral("TabStrip"), 2);
    EXPECT_TRUE(d.isControlVisible(QStringLiteral("frameWareHouse")));
    EXPECT_FALSE(d.isControlVisible(QStringLiteral("frameItem")));
    EXPECT_EQ(d.focusControl(), QStringLiteral("txtQuantity"));
    // A delivery of 3 while the orders take 4 of the 10 shown.
    d.setField(QStringLiteral("txtQuantity"), QStringLiteral("13"));
    // Changes the row behind the open dialog, which still shows its own figures.
    setQuantity(QStringLiteral("Cola"), 6);
    // The fixed clock must be installed while cmdNow_Click reads the time, and is removed right
    // after so that it does not stay current beyond this test.
    Clock::setCurrent(&clock);
    d.cmdNow_Click();
    Clock::setCurrent(nullptr);
    EXPECT_EQ(d.text(QStringLiteral("txtInputDate")), QStringLiteral("13.05.2004 09:15:00"));
    d.CmdSave_Click();
    EXPECT_TRUE(d.completed());
    // The save applies the difference, not the typed total: 13 - 10 = 3 delivered, added to the 6
    // now stored, gives 9. Storing 13 would bring back the 4 pieces already ordered.
    EXPECT_EQ(stockValue(QStringLiteral("Cola"), "w.Quantity").toInt(), 9);
    EXPECT_DOUBLE_EQ(stockValue(QStringLiteral("Cola"), "s.SinglePrice").toDouble(), 1.75);
    EXPECT_EQ(stockValue(QStringLiteral("Cola"), "w.InputDate").toString(), QStringLiteral("13.05.2004 09:15:00"));
}

} // namespace
} // namespace cafe::admin
