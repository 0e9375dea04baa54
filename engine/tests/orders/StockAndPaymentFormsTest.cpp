/*
 * Checks the engine's stock and payment form operations: what a create, update, delete or list
 * stores and answers, which error number a refused call carries, and which permission levels get
 * through. The tests call engine() on locator() and then read the tables directly with count and
 * valueOf, so that answers and stored rows are checked apart. A stock item is spread over two
 * tables, Tbl_Stocks for the item and Tbl_WareHouse for its quantity, tied by StockID. The readers
 * answer one text per row, which fields() splits into columns with the ID first.
 */
#include "engine/tests/orders/OrdersFixture.h"

#include <limits>

namespace cafe::test {
namespace {

class StockTest : public OrdersTest {};

TEST_P(StockTest, CreatedItemIsListedWithItsWarehouseRowInGermanFormat)
{
    engine().createStockItemAs(4, locator(), "Cola", 2.5, "0,33 l", 10, "01.03.2026");
    // Inserted directly, because a create through the engine would write the warehouse row as
    // well.
    const qint64 bare = insertRow("Tbl_Stocks", {{"StockName", "Apfel"}, {"SinglePrice", 1.0}, {"Description", "x"}});

    const QStringList stocks = engine().getStocks(locator(), 16);
    // Stops the test here on a wrong size, since the lines below index both entries.
    ASSERT_EQ(stocks.size(), 2);
    // By name: the item without a warehouse row first, its quantity and date empty.
    EXPECT_EQ(fields(stocks[0]), (QStringList{QString::number(bare), "Apfel", "1", "x", "", ""}));
    const QStringList cola = fields(stocks[1]);
    // mid(1) drops the ID, which the database hands out. Numbers come back with a decimal comma
    // and no padding: 2.5 as "2,5", 1.0 as "1".
    EXPECT_EQ(cola.mid(1), (QStringList{"Cola", "2,5", "0,33 l", "10", "01.03.2026"}));

    // The warehouse row belongs to the item that was just created.
    EXPECT_EQ(count("Tbl_WareHouse", "StockID = ? AND Quantity = 10", {cola[0].toLongLong()}), 1);
    EXPECT_EQ(engine().getStockByID(locator(), 16, cola[0].toInt()), QStringList{stocks[1]});
    // The item without a warehouse row is in the list but is not found by its ID. The answer is
    // empty rather than an error, the same as for the unknown ID 999.
    EXPECT_TRUE(engine().getStockByID(locator(), 16, int(bare)).isEmpty());
    EXPECT_TRUE(engine().getStockByID(locator(), 16, 999).isEmpty());
}

TEST_P(StockTest, SecondItemOfTheSameNameInOtherCaseIsRefused)
{
    engine().createStockItemAs(4, locator(), "Cola", 2.5, "", 10, "");
    // Price and quantity differ from the first item, so the refusal rests on the name alone,
    // compared without regard to case.
    const EngineError e = errorOf([&] { engine().createStockItemAs(4, locator(), "COLA", 3, "", 5, ""); });
    EXPECT_EQ(e.number(), 140);
    EXPECT_EQ(e.text(), "Die angegebene Ware existiert bereits in der Datenbank.");
    EXPECT_EQ(count("Tbl_Stocks"), 1);
    EXPECT_EQ(count("Tbl_WareHouse"), 1);
}

TEST_P(StockTest, UpdateReplacesQuantityAndMayReuseAName)
{
    const qint64 cola = addStock("Cola", 2.5, 10);
    addStock("Fanta", 2.0, 3);
    const qint64 bare = insertRow("Tbl_Stocks", {{"StockName", "Apfel"}, {"SinglePrice", 1.0}});

    // Fanta is already taken by another item, and the update goes through all the same; only a
    // create refuses a taken name. The quantity is set, not added: 10 becomes 24, not 34.
    engine().updateStockItemAs(8, locator(), int(cola), "Fanta", 3.0, "neu", 24, "05.03.2026");
    EXPECT_EQ(fields(engine().getStockByID(locator(), 16, int(cola)).value(0)).mid(1),
              (QStringList{"Fanta", "3", "neu", "24", "05.03.2026"}));

    engine().updateStockItemAs(8, locator(), int(bare), "Birne", 1.5, "", 7, "");
    // The update changes the item but creates no missing warehouse row, so the 7 handed in is
    // stored nowhere.
    EXPECT_EQ(count("Tbl_WareHouse", "StockID = ?", {bare}), 0);
    EXPECT_EQ(valueOf("SELECT StockName FROM Tbl_Stocks WHERE ID = ?", {bare}).toString(), "Birne");

    // An ID that matches no item is passed over without an error.
    EXPECT_NO_THROW(engine().updateStockItemAs(8, locator(), 999, "X", 1, "", 1, ""));
}

// Two stock editors open beside the orders: the quantity moves by what each added or took, a field only one
// of them changed is kept, and the second editor that changed the same field as the first stores nothing.
TEST_P(StockTest, EditorsBesideOrdersKeepEveryChange)
{
    // The values both editors loaded. Each save hands them in beside the edited ones, which lets
    // the engine tell a field the editor changed from one it merely showed.
    const StockFields opened{"Cola", 2.5, "0,33 l", "01.03.2026"};
    // addA and addB are differences to the stock, not new totals. A conflictB of 0 means that the
    // second save goes through; stored is the final row without its ID.
    struct Case {
        const char* name;
        StockFields a, b;
        int addA, addB;
        int conflictB;
        QStringList stored;
    };
    // First case: 100 - 30 + 50 = 120, with the date of a and the price of b both kept. Second:
    // 100 - 30 - 10 - 5 = 55. Third: b is refused as a whole, so its 20 is not added either and 70
    // remains beside the name Coke.
    const Case cases[] = {
        {"a delivery and a new price", {"Cola", 2.5, "0,33 l", "05.03.2026"}, {"Cola", 2.8, "0,33 l", "01.03.2026"},
            50, 0, 0, {"Cola", "2,8", "0,33 l", "120", "05.03.2026"}},
        {"both count the stock down", opened, opened, -10, -5, 0, {"Cola", "2,5", "0,33 l", "55", "01.03.2026"}},
        {"both rename it", {"Coke", 2.5, "0,33 l", "01.03.2026"}, {"Cola light", 2.5, "0,33 l", "01.03.2026"}, 0,
            20, 142, {"Coke", "2,5", "0,33 l", "70", "01.03.2026"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case creates Cola anew, and one left over from the case before would be refused as
        // a duplicate.
        db().exec("DELETE FROM Tbl_Stocks");
        db().exec("DELETE FROM Tbl_WareHouse");
        engine().createStockItemAs(4, locator(), "Cola", 2.5, "0,33 l", 100, "01.03.2026");
        const int id = int(valueOf("SELECT MAX(ID) FROM Tbl_Stocks").toLongLong());
        // Both editors show 100; the orders take 30 meanwhile.
        db().exec("UPDATE Tbl_WareHouse SET Quantity = Quantity - 30 WHERE StockID = ?", {id});
        // The first editor never conflicts, as only the quantity has moved since it opened. The
        // second then saves against the same opened values, which are out of date by now.
        engine().changeStockItemAs(8, locator(), id, opened, c.a, c.addA);
        if (c.conflictB)
            EXPECT_EQ(errorOf([&] { engine().changeStockItemAs(8, locator(), id, opened, c.b, c.addB); }).number(),
                c.conflictB);
        else
            engine().changeStockItemAs(8, locator(), id, opened, c.b, c.addB);
        EXPECT_EQ(fields(engine().getStockByID(locator(), 16, id).value(0)).mid(1), c.stored);
    }
}

// The stock editor's save under its key: a retry after a lost answer adds no delivery twice and is no taken name.
TEST_P(StockTest, AKeyedSaveIsStoredOnce)
{
    // The second pass plays the retry. Without the key it would be refused with 140, because the
    // name is taken by its own first try.
    for (int i = 0; i < 2; ++i)
        engine().createStockItemAs(4, locator(), "Cola", 2.5, "", 100, "", "create-key");
    EXPECT_EQ(count("Tbl_Stocks"), 1);
    const int id = int(valueOf("SELECT ID FROM Tbl_Stocks").toLongLong());
    // The key leads back to the ID of the item, which is how a caller who lost the answer can
    // still get it.
    EXPECT_EQ(engine().getStoredWrite(locator(), "create-key"), id);
    const StockFields opened{"Cola", 2.5, "", ""};
    // Opened and edited values are the same, so the quantity is all that these saves move.
    for (int i = 0; i < 2; ++i)
        engine().changeStockItemAs(8, locator(), id, opened, opened, 20, "delivery-key");
    engine().changeStockItemAs(8, locator(), id, opened, opened, -5, "count-key");
    // 100 + 20 - 5 = 115. A delivery counted twice would give 135, while the count under its own
    // key is a new write and does apply.
    EXPECT_EQ(valueOf("SELECT Quantity FROM Tbl_WareHouse WHERE StockID = ?", {id}).toInt(), 115);
}

TEST_P(StockTest, DeleteRemovesItemAndWarehouseRow)
{
    const qint64 cola = addStock("Cola", 2.5, 1);
    addStock("Fanta", 2.0, 7);
    engine().deleteStockItemAs(4, locator(), int(cola));
    EXPECT_EQ(count("Tbl_Stocks", "ID = ?", {cola}), 0);
    EXPECT_EQ(count("Tbl_WareHouse", "StockID = ?", {cola}), 0);
    // Cola had the smaller quantity, 1. The minimum rises to 7 only if its warehouse row is really
    // gone.
    EXPECT_EQ(engine().countMinWarehouseQuantity(locator()), 7);
}

TEST_P(StockTest, SmallestQuantityCountsEveryRow)
{
    // A fresh installation has no stock: nothing is below any warning limit, and no error greets the counter.
    EXPECT_EQ(engine().countMinWarehouseQuantity(locator()), std::numeric_limits<int>::max());
    addStock("A", 1, 5);
    addStock("B", 1, 0);
    // Zero and negative quantities take part in the minimum: first 0, then -2 once C is added.
    EXPECT_EQ(engine().countMinWarehouseQuantity(locator()), 0);
    addStock("C", 1, -2);
    EXPECT_EQ(engine().countMinWarehouseQuantity(locator()), -2);

    // A database that cannot be used raises an error, so it is never mistaken for an empty stock,
    // which answers the largest int.
    const EngineError e = errorOf([&] { engine().countMinWarehouseQuantity(missingDatabase()); });
    EXPECT_EQ(e.number(), 1973);
    EXPECT_EQ(e.text(), "Ein unbekannter Fehler ist aufgetreten.");
}

// Every guarded operation of this area: the lowest level that is refused and one that is allowed.
struct Guard {
    const char* name;
    // A smaller number carries more rights. In each row below the refused level is twice the
    // allowed one, such as 32 and 16.
    int refused;
    int allowed;
    bool write; // writes ask before they open the database
    // Takes the level last in every case, so that one signature fits the readers and the writers,
    // which expect it at different places.
    std::function<void(KolmDataEngine::clsDataAccess&, const QString&, int)> call;
};

class StockGuardTest : public OrdersTest {};

TEST_P(StockGuardTest, RefusedLevelsGetSeventyAndChangeNothing)
{
    // The IDs 1 and 99 need not exist, since an unknown ID raises no error here. The names N and
    // Bar are created once each; had a refused create stored its row, the allowed one after it
    // would fail as a duplicate.
    const std::vector<Guard> guards = {
        {"getStocks", 32, 16, false, [](auto& e, auto& d, int l) { e.getStocks(d, l); }},
        {"getStockByID", 32, 16, false, [](auto& e, auto& d, int l) { e.getStockByID(d, l, 1); }},
        {"getPaymentForms", 32, 16, false, [](auto& e, auto& d, int l) { e.getPaymentForms(d, l); }},
        {"getPaymentFormByID", 32, 16, false, [](auto& e, auto& d, int l) { e.getPaymentFormByID(d, l, 1); }},
        {"createStockItemAs", 8, 4, true, [](auto& e, auto& d, int l) { e.createStockItemAs(l, d, "N", 1, "", 1, ""); }},
        {"updateStockItemAs", 16, 8, true, [](auto& e, auto& d, int l) { e.updateStockItemAs(l, d, 1, "N", 1, "", 1, ""); }},
        {"deleteStockItemAs", 8, 4, true, [](auto& e, auto& d, int l) { e.deleteStockItemAs(l, d, 1); }},
        {"createPaymentFormAs", 8, 4, true, [](auto& e, auto& d, int l) { e.createPaymentFormAs(l, d, "Bar", ""); }},
        {"updatePaymentFormAs", 16, 8, true, [](auto& e, auto& d, int l) { e.updatePaymentFormAs(l, d, 99, "Bar", ""); }},
        {"deletePaymentFormAs", 4, 2, true, [](auto& e, auto& d, int l) { e.deletePaymentFormAs(l, d, 99); }},
    };
    for (const Guard& g : guards) {
        SCOPED_TRACE(g.name);
        // Counted afresh for each guard, because the allowed call of an earlier one may have added
        // a row.
        const qint64 stocks = count("Tbl_Stocks");
        const qint64 forms = count("Tbl_PaymentForms");
        const EngineError denied = errorOf([&] { g.call(engine(), locator(), g.refused); });
        EXPECT_EQ(denied.number(), 70);
        EXPECT_EQ(denied.text(), "Zugriff verweigert! Sie haben nicht genügend Rechte um diese Operation durchzuführen.");
        // A write refuses before it opens anything, a read only after it connected.
        const int atBadPath = errorOf([&] { g.call(engine(), missingDatabase(), g.refused); }).number();
        // With a refused level and an unusable database two errors are possible, and the number
        // tells which check came first: 70 for a write, the connection's own error for a read.
        if (g.write)
            EXPECT_EQ(atBadPath, 70);
        else
            EXPECT_NE(atBadPath, 70);
        EXPECT_EQ(count("Tbl_Stocks"), stocks);
        EXPECT_EQ(count("Tbl_PaymentForms"), forms);
        // Runs last, so that the counts above see the refused calls alone.
        EXPECT_NO_THROW(g.call(engine(), locator(), g.allowed));
    }
}

class PaymentFormTest : public OrdersTest {};

TEST_P(PaymentFormTest, ReservedNameIsRefusedInAnyCaseBeforeThePermission)
{
    for (const char* name : {"account", "Account", "ACCOUNT"}) {
        SCOPED_TRACE(name);
        // The level 32 would be refused with 70 and the database cannot be opened, so 170 can come
        // only from a name check that runs before both.
        const EngineError e = errorOf([&] { engine().createPaymentFormAs(32, missingDatabase(), name, ""); });
        EXPECT_EQ(e.number(), 170);
        EXPECT_EQ(e.text(), "Sie haben ein reserviertes Schlüsselwort verwendet. Dies ist leider nicht erlaubt.");
        EXPECT_EQ(errorOf([&] { engine().updatePaymentFormAs(32, missingDatabase(), 1, name, ""); }).number(), 170);
    }
    // The one row is the reserved ACCOUNT form, which is there from the start.
    EXPECT_EQ(count("Tbl_PaymentForms"), 1);

    // A blank makes it another name.
    engine().createPaymentFormAs(4, locator(), " ACCOUNT", "");
    EXPECT_EQ(count("Tbl_PaymentForms"), 2);
}

TEST_P(PaymentFormTest, CreateListUpdateAndDelete)
{
    engine().createPaymentFormAs(4, locator(), "Bar", "Bargeld");
    const EngineError dup = errorOf([&] { engine().createPaymentFormAs(4, locator(), "BAR", ""); });
    EXPECT_EQ(dup.number(), 150);
    EXPECT_EQ(dup.text(), "Die angegebene Zahlungsform exisitiert bereits in der Datenbank.");
    engine().createPaymentFormAs(4, locator(), "Karte", "");

    const QStringList forms = engine().getPaymentForms(locator(), 16);
    // The reserved form and the two created here; the refused BAR added nothing. The indexes below
    // rely on this size.
    ASSERT_EQ(forms.size(), 3);
    QStringList names;
    for (const QString& f : forms)
        names << fields(f).value(1);
    EXPECT_EQ(names, (QStringList{"ACCOUNT", "Bar", "Karte"}));
    EXPECT_EQ(fields(forms[1]).size(), 3);
    EXPECT_EQ(fields(forms[1]).value(2), "Bargeld");

    // The IDs are taken by position, which holds because the names were compared in this order
    // above.
    const int accountId = fields(forms[0]).value(0).toInt();
    const int barId = fields(forms[1]).value(0).toInt();
    const int cardId = fields(forms[2]).value(0).toInt();
    EXPECT_EQ(engine().getPaymentFormByID(locator(), 16, barId), QStringList{forms[1]});
    EXPECT_TRUE(engine().getPaymentFormByID(locator(), 16, 999).isEmpty());

    // An update does not check other names.
    engine().updatePaymentFormAs(8, locator(), cardId, "Bar", "zweite");
    // From here two rows share the name Bar, so the steps below go by ID.
    EXPECT_EQ(count("Tbl_PaymentForms", "PaymentForm = 'Bar'"), 2);

    // The reserved row can be neither renamed nor deleted.
    EXPECT_EQ(errorOf([&] { engine().updatePaymentFormAs(8, locator(), accountId, "Konto", ""); }).number(), 170);
    // Levels 8 and 2 are enough for an update and a delete, so 170 comes from the reserved row and
    // not from the permission.
    EXPECT_EQ(errorOf([&] { engine().deletePaymentFormAs(2, locator(), accountId); }).number(), 170);
    EXPECT_EQ(count("Tbl_PaymentForms", "PaymentForm = 'ACCOUNT'"), 1);

    engine().deletePaymentFormAs(2, locator(), barId);
    EXPECT_TRUE(engine().getPaymentFormByID(locator(), 16, barId).isEmpty());
}

// Tests written with TEST_P run only for a class that is instantiated, so a new test class needs
// its own line here.
CAFE_ENGINE_TEST_SUITE(StockTest);
CAFE_ENGINE_TEST_SUITE(StockGuardTest);
CAFE_ENGINE_TEST_SUITE(PaymentFormTest);

} // namespace
} // namespace cafe::test
