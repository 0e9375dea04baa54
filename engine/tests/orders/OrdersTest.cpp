/*
 * Runs the engine's order operations against a database and checks both their answers and the rows
 * they leave. An order goes from open to in hand when its lines are read, and from there to
 * processed, which takes stock and sets the total; the first suite covers placing, listing and
 * taking in hand, the second processing and deleting. Writes carry a key, and repeating a key
 * after success has to return the first result without writing again. Refusals are checked by
 * error number and by the rows staying as they were. The integer passed next to the locator is the
 * caller's level, which decides whether an operation is allowed.
 */
#include "enginecore/EngineSupport.h"
#include "enginecore/SessionSupport.h"
#include "engine/tests/orders/OrdersFixture.h"

namespace cafe::test {
namespace {

class OrderFlowTest : public OrdersTest {
protected:
    // The IDs in column 0 of an order list, in its order.
    static QList<qint64> ids(const ResultTable& orders)
    {
        QList<qint64> list;
        for (int r = 0; r < orders.rowCount(); ++r)
            list << orders.value(r, 0).toLongLong();
        return list;
    }
    // Level 16 may read the order lists; level 32 is refused with error 70, as a test below
    // checks.
    ResultTable openOrders()
    {
        ResultTable t;
        engine().getOpenOrders(locator(), 16, t);
        return t;
    }
    ResultTable allOrders()
    {
        ResultTable t;
        engine().getAllOrders(locator(), 16, t);
        return t;
    }
    // A userId of 0 does not filter by customer: it also returns orders that belong to one.
    ResultTable unpaidOrders(int userId)
    {
        ResultTable t;
        engine().getNotPayedOrders(locator(), 16, userId, t);
        return t;
    }
};

TEST_P(OrderFlowTest, WorkstationOrderIsTakenInHandByReadingItsLines)
{
    const qint64 user = addCustomer("Anna", "Maier");
    const qint64 pc = addComputer("PC01");
    const qint64 cola = addStock("Cola", 1.5, 10);
    const qint64 chips = addStock("Chips", 2.0, 10);
    openSession(user, pc);

    // Placed at the clock's starting time, so it is the older of the two orders in the list below.
    const int earlier = engine().createWorkstationOrderAs(0, locator(), int(user), int(pc), {{int(cola), 1, 1.5}},
        "window-1");
    // Moves the engine's clock on by 90 seconds; without it both orders would carry the same
    // DatePlaced and the oldest-first check would not rest on time.
    clock().set(fixedNow().addSecs(90));
    // The line's price is its total, not the unit price times the quantity.
    const int order = engine().createWorkstationOrderAs(0, locator(), int(user), int(pc),
        {{int(cola), 3, 4.5}, {int(chips), 2, 4.0}}, "window-2");
    EXPECT_EQ(valueOf("SELECT DatePlaced FROM Tbl_Orders WHERE ID = ?", {earlier}).toDateTime(), fixedNow());
    EXPECT_FALSE(orderFlag(order, "Done"));
    EXPECT_FALSE(orderFlag(order, "Payed"));
    // The line's ID is read from the table because creating the order returns only the order's ID;
    // the detail record is compared with it below.
    const qint64 line =
        valueOf("SELECT ID FROM Tbl_OrderDetail WHERE OrderID = ? AND StockID = ?", {order, cola}).toLongLong();
    EXPECT_EQ(valueOf("SELECT Price FROM Tbl_OrderDetail WHERE ID = ?", {line}).toDouble(), 4.5);

    const ResultTable open = openOrders();
    EXPECT_EQ(ids(open), (QList<qint64>{earlier, order})); // oldest first
    EXPECT_EQ(open.value(1, "LastName").toString(), "Maier");
    EXPECT_EQ(open.value(1, "ComputerName").toString(), "PC01");
    // The total is the sum of the line prices, 4.5 + 4.0 = 8.5; multiplying by the quantities
    // again would give 21.5.
    EXPECT_EQ(open.value(1, "TotalPrice").toDouble(), 8.5);
    EXPECT_EQ(open.value(1, 1).toLongLong(), user);
    EXPECT_EQ(open.value(1, "DatePlaced"), QVariant(fixedNow().addSecs(90)));

    const QStringList lines = engine().getOrderDetailByOrderID(locator(), 16, order);
    ASSERT_EQ(lines.size(), 2);
    // A record holds line ID, stock ID, name, quantity and price, with the price written with a
    // decimal comma.
    EXPECT_EQ(fields(lines[0]), (QStringList{QString::number(line), QString::number(cola), "Cola", "3", "4,5"}));
    // Reading the lines is what set Done: the flag means in hand here, and Payed stays untouched.
    EXPECT_TRUE(orderFlag(order, "Done"));
    EXPECT_FALSE(orderFlag(order, "Payed"));
    EXPECT_EQ(ids(openOrders()), QList<qint64>{earlier});
    // In hand, it has taken no stock yet: it is not to be paid.
    EXPECT_TRUE(unpaidOrders(int(user)).isEmpty());

    // Cancelling the detail window makes it open again.
    engine().setDoneFlagOnOrder(8, locator(), order, false);
    EXPECT_EQ(ids(openOrders()), (QList<qint64>{earlier, order}));

    // An order without lines keeps its flag.
    const qint64 empty = addOrder(user, pc, false, false);
    EXPECT_TRUE(engine().getOrderDetailByOrderID(locator(), 16, int(empty)).isEmpty());
    EXPECT_FALSE(orderFlag(empty, "Done"));
}

// Only one counter takes an order in hand: another one, or one whose list of open orders was read before, is
// refused and the order stays as it is.
TEST_P(OrderFlowTest, AnOrderInHandIsNotTakenInHandAgain)
{
    const qint64 cola = addStock("Cola", 1.5, 10);
    // User 1 and computer 1 have no rows of their own; reading an order's lines does not need
    // them.
    const qint64 order = addOrder(1, 1, false, false);
    addLine(order, cola, 2, 3.0);
    EXPECT_EQ(engine().getOrderDetailByOrderID(locator(), 16, int(order)).size(), 1);
    const EngineError e = errorOf([&] { engine().getOrderDetailByOrderID(locator(), 16, int(order)); });
    EXPECT_EQ(e.number(), 211);
    // By the database's clock, the hand's time and when it lapses.
    const QDateTime held = valueOf("SELECT HeldSince FROM Tbl_Orders WHERE ID = ?", {order}).toDateTime();
    // The hold lapses 600 seconds after HeldSince: one taken at 12:00 is announced as free from
    // 12:10.
    EXPECT_EQ(e.text(),
        QStringLiteral("Die Bestellung wird seit %1 Uhr an einer anderen Kasse bearbeitet. Wird sie dort nicht "
                       "abgeschlossen, kann sie ab %2 Uhr hier geöffnet werden. Es wurde nichts gebucht.")
            .arg(held.toString("HH:mm"), held.addSecs(600).toString("HH:mm")));
    EXPECT_TRUE(orderFlag(order, "Done"));
    // The same opening again, after its answer was lost, gets the lines; another one does not.
    const QString opening = QStringLiteral("opening-1");
    // Puts the order back among the open ones directly in the table, so that the next reading can
    // take it in hand under a key of its own.
    db().exec("UPDATE Tbl_Orders SET Done = FALSE WHERE ID = ?", {order});
    EXPECT_EQ(engine().getOrderDetailByOrderID(locator(), 16, int(order), opening).size(), 1);
    EXPECT_EQ(engine().getOrderDetailByOrderID(locator(), 16, int(order), opening).size(), 1);
    EXPECT_EQ(errorOf([&] { engine().getOrderDetailByOrderID(locator(), 16, int(order), "opening-2"); }).number(), 211);
    EXPECT_TRUE(orderFlag(order, "Done"));
    // Its lines can still be looked at.
    EXPECT_EQ(engine().viewOrderDetailByOrderID(locator(), 16, int(order)).size(), 1);
}

// A workstation's order and its lines are one write under the order window's key: a retry after a lost answer
// finds the first try's order, also once the session has ended, and stores nothing again.
TEST_P(OrderFlowTest, AWorkstationOrderIsStoredWithItsLinesOnceUnderItsKey)
{
    const qint64 user = addCustomer("Anna", "Maier");
    const qint64 pc = addComputer("PC01");
    const qint64 cola = addStock("Cola", 1.5, 10);
    const qint64 chips = addStock("Chips", 2.0, 10);
    const qint64 session = openSession(user, pc);
    const QList<OrderLine> lines{{int(cola), 2, 3.0}, {int(chips), 1, 2.0}};

    const int order = engine().createWorkstationOrderAs(0, locator(), int(user), int(pc), lines, "window-1");
    EXPECT_EQ(engine().createWorkstationOrderAs(0, locator(), int(user), int(pc), lines, "window-1"), order);
    // With the session ended a new order would be refused, so the next call succeeds only if the
    // stored key is looked up before the session is checked.
    db().exec("UPDATE Tbl_ComputerLog SET DateLoggedOut = ? WHERE ID = ?", {fixedNow(), session});
    EXPECT_EQ(engine().createWorkstationOrderAs(0, locator(), int(user), int(pc), lines, "window-1"), order);
    // Returns the ID of the order stored under the key; for a key under which nothing was stored
    // it returns 0, as checked at the end.
    EXPECT_EQ(engine().getStoredWrite(locator(), "window-1"), order);

    EXPECT_EQ(count("Tbl_Orders"), 1);
    // The total is worked out from the lines: 3.0 + 2.0 = 5.0.
    EXPECT_EQ(valueOf("SELECT TotalPrice FROM Tbl_Orders WHERE ID = ?", {order}).toDouble(), 5.0);
    EXPECT_FALSE(orderFlag(order, "Done"));
    EXPECT_FALSE(orderFlag(order, "Payed"));
    EXPECT_EQ(count("Tbl_OrderDetail", "OrderID = ?", {order}), 2);
    // Placing an order takes no stock; that happens when the counter processes it.
    EXPECT_EQ(valueOf("SELECT Quantity FROM Tbl_WareHouse WHERE StockID = ?", {cola}).toInt(), 10);

    // Another window's order after the session's end, or one that is no order, stores nothing.
    struct Case {
        const char* name;
        QList<OrderLine> lines;
        int error;
    };
    // The session is already closed for all four cases. The last three still expect the argument
    // error, so the lines have to be checked before the session.
    const Case refused[] = {
        {"the session ended", lines, engine::Err::ERR_OPERATION_DENIED},
        {"no line", {}, engine::session::ERR_INVALID_ARGUMENT},
        {"no piece", {{int(cola), 0, 0.0}}, engine::session::ERR_INVALID_ARGUMENT},
        {"a negative total", {{int(cola), 1, -1.5}}, engine::session::ERR_INVALID_ARGUMENT},
    };
    // The cases share one key, which works because a refused order leaves nothing stored under it.
    for (const Case& c : refused) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(errorOf([&] { engine().createWorkstationOrderAs(0, locator(), int(user), int(pc), c.lines, "window-2"); })
                      .number(),
            c.error);
    }
    EXPECT_EQ(count("Tbl_Orders"), 1);
    EXPECT_EQ(count("Tbl_OrderDetail"), 2);
    EXPECT_EQ(engine().getStoredWrite(locator(), "window-2"), 0);
}

TEST_P(OrderFlowTest, ListsTellWorkstationAndCounterOrdersApart)
{
    const qint64 user = addCustomer("Anna", "Maier");
    const qint64 gone = addCustomer("Bernd", "Weg");
    const qint64 pc = addComputer("PC01");
    // The four orders are placed 60 seconds apart, which fixes their place in the lists. They
    // differ in what the lists go by: in hand, without customer or computer, not yet in hand, and
    // paid.
    const qint64 inHand = addOrder(user, pc, true, false, fixedNow());
    const qint64 counter = addOrder(0, 0, true, false, fixedNow().addSecs(60));
    const qint64 orphan = addOrder(gone, pc, false, false, fixedNow().addSecs(120));
    const qint64 paid = addOrder(user, pc, true, true, fixedNow().addSecs(180));
    // Deleted only after its order was placed, which leaves an order whose UserID points to no
    // customer.
    db().exec("DELETE FROM Tbl_Users WHERE ID = ?", {gone});

    EXPECT_TRUE(openOrders().isEmpty()); // the orphan's customer is gone

    const ResultTable all = allOrders();
    EXPECT_EQ(ids(all), (QList<qint64>{paid, orphan, counter, inHand})); // newest first
    EXPECT_EQ(all.columnNames(),
              (QStringList{"ID", "UserID", "TotalPrice", "LastName", "FirstName", "ComputerName", "DatePlaced"}));
    // Row 1 is the orphan: the full list keeps the order and its UserID, with the name empty. Row
    // 2 is the counter's order, whose computer 0 has no name.
    EXPECT_TRUE(all.value(1, "LastName").isNull());
    EXPECT_EQ(all.value(1, "UserID").toLongLong(), gone);
    EXPECT_TRUE(all.value(2, "ComputerName").isNull());

    // The orphan is missing because it is not in hand yet, and the paid order because it is paid;
    // the rest come newest first.
    EXPECT_EQ(ids(unpaidOrders(0)), (QList<qint64>{counter, inHand}));
    EXPECT_EQ(ids(unpaidOrders(int(user))), QList<qint64>{inHand});
}

TEST_P(OrderFlowTest, ListsNeedReadOrderAndClearTheTableWhenRefused)
{
    // Starts with a column and a row in it, so that a refused call leaving the old content would
    // be noticed.
    ResultTable t({"stale"}, {{1}});
    EXPECT_EQ(errorOf([&] { engine().getOpenOrders(locator(), 32, t); }).number(), 70);
    EXPECT_EQ(t.columnCount(), 0);
    EXPECT_EQ(errorOf([&] { engine().getOrderDetailByOrderID(locator(), 32, 1); }).number(), 70);
    // Level 16 may read the lists but not place a workstation order; the other tests place theirs
    // with level 0.
    EXPECT_EQ(errorOf([&] { engine().createWorkstationOrderAs(16, locator(), 1, 1, {{1, 1, 1.0}}, "window-1"); })
                  .number(),
        70);
    EXPECT_EQ(count("Tbl_Orders"), 0);
}

TEST_P(OrderFlowTest, IdenticalOrdersInTheSameSecondGetTheirOwnIds)
{
    // Only the session is set up: no customer 5, computer 6 or stock item 1 exists, and the orders
    // are still accepted.
    openSession(5, 6);
    // Two equal lines stay two rows and are not merged; their prices add up to 25.
    const QList<OrderLine> lines{{1, 1, 12.5}, {1, 1, 12.5}};
    const int a = engine().createWorkstationOrderAs(0, locator(), 5, 6, lines, "window-a");
    // Only the key differs from the call before, and the clock has not moved. The key alone makes
    // this a second order rather than a retry of the first.
    const int b = engine().createWorkstationOrderAs(0, locator(), 5, 6, lines, "window-b");
    EXPECT_NE(a, b);
    EXPECT_EQ(count("Tbl_OrderDetail", "OrderID = ?", {a}), 2);
    EXPECT_EQ(count("Tbl_Orders", "ID IN (?, ?) AND TotalPrice = 25", {a, b}), 2);
}

// A workstation's order is for the customer whose session on that computer is open; a window left over after the
// session's end (or another computer's) stores nothing.
TEST_P(OrderFlowTest, AWorkstationOrderNeedsTheCustomersOpenSessionOnThatComputer)
{
    const qint64 anna = addCustomer("Anna", "Maier");
    const qint64 bernd = addCustomer("Bernd", "Kurz");
    const qint64 pc = addComputer("PC01");
    const qint64 other = addComputer("PC02");
    const qint64 session = openSession(anna, pc);
    // The account behind the session is needed for the last case, which logs it out without
    // touching the session's row.
    const qint64 annasAccount = valueOf("SELECT AccountID FROM Tbl_ComputerLog WHERE ID = ?", {session}).toLongLong();

    struct Case {
        const char* name;
        qint64 user;
        qint64 computer;
        // Run just before the case's call. The changes are not undone, so each case starts from
        // what the ones before it left.
        std::function<void()> before;
    };
    const std::vector<Case> refused {
        {"another customer", bernd, pc, [] {}},
        {"another computer", anna, other, [] {}},
        {"the session closed",
            anna, pc, [&] { db().exec("UPDATE Tbl_ComputerLog SET DateLoggedOut = ? WHERE ID = ?", {fixedNow(), session}); }},
        {"logged out at the counter",
            anna, pc, [&] {
                // Opens again the session the previous case closed, so that the account's LoggedIn
                // flag is the only reason left for the refusal.
                db().exec("UPDATE Tbl_ComputerLog SET DateLoggedOut = NULL WHERE ID = ?", {session});
                db().exec("UPDATE Tbl_Accounts SET LoggedIn = ? WHERE ID = ?", {false, annasAccount});
            }},
    };
    const QList<OrderLine> lines{{1, 1, 2.5}};
    // The matching customer and computer are accepted first, which shows that the refusals below
    // come from what each case changes.
    EXPECT_GT(engine().createWorkstationOrderAs(0, locator(), int(anna), int(pc), lines, "window-1"), 0);
    for (const Case& c : refused) {
        SCOPED_TRACE(c.name);
        c.before();
        EXPECT_EQ(errorOf([&] {
            // The case's name serves as the key. Reusing "window-1" would find the order stored
            // above and return it instead of being refused.
            engine().createWorkstationOrderAs(0, locator(), int(c.user), int(c.computer), lines, c.name);
        }).number(),
            engine::Err::ERR_OPERATION_DENIED);
        EXPECT_EQ(count("Tbl_Orders"), 1);
    }
}

class OrderProcessingTest : public OrdersTest {};

// The counter's processing of an order takes the done lines' stock and charges them in one transaction under the
// detail window's key: OK again after a lost answer takes nothing again, and no other counter processes it again.
TEST_P(OrderProcessingTest, AnOrderIsProcessedOnceWhicheverCounterOrRetry)
{
    // The large stock makes a wrong deduction easy to see: 6 pieces leave 99994, taking them twice
    // would leave 99988.
    const qint64 cola = addStock("Cola", 1.5, 100000);
    const qint64 fanta = addStock("Fanta", 1.5, 100000);
    const qint64 order = addOrder(1, 1, false, false);
    const qint64 six = addLine(order, cola, 6, 9.0);
    const qint64 open = addLine(order, fanta, 1, 1.5);
    auto stockOf = [&](qint64 id) {
        return valueOf("SELECT Quantity FROM Tbl_WareHouse WHERE StockID = ?", {id}).toInt();
    };
    // Processing needs the order in hand, and reading its lines puts it there.
    engine().getOrderDetailByOrderID(locator(), 8, int(order));
    // The same line is named twice and must count once: 6 pieces and 9.0, not 12 and 18.0. The
    // fanta line is left out on purpose.
    const QList<OrderLineRef> done{{int(six), int(cola)}, {int(six), int(cola)}};

    EXPECT_EQ(engine().processOrderAs(8, locator(), int(order), done, {}, "detail-1"), order);
    // Same key as the call before: it returns the order again, and the stock below shows a single
    // deduction.
    EXPECT_EQ(engine().processOrderAs(8, locator(), int(order), done, {}, "detail-1"), order);
    EXPECT_EQ(stockOf(cola), 99994);
    EXPECT_EQ(stockOf(fanta), 100000) << "a line not done stays in stock";
    // Only the done line is charged. With the fanta line the total would be 10.5, and left alone
    // it would still be the 4.5 the order was inserted with.
    EXPECT_EQ(valueOf("SELECT TotalPrice FROM Tbl_Orders WHERE ID = ?", {order}).toDouble(), 9.0);

    EXPECT_EQ(errorOf([&] { engine().processOrderAs(8, locator(), int(order), done, {}, "detail-2"); }).number(), 211);
    // A line left out the first time cannot be processed later either: the order as a whole is
    // finished, not its single lines.
    EXPECT_EQ(errorOf([&] {
        engine().processOrderAs(8, locator(), int(order), {{int(open), int(fanta)}}, {}, "detail-3");
    }).number(), 211);
    // Made open again, a processed order would be processed again.
    EXPECT_EQ(errorOf([&] { engine().setDoneFlagOnOrder(8, locator(), int(order), false); }).number(), 211);
    EXPECT_TRUE(orderFlag(order, "Done"));
    EXPECT_EQ(stockOf(cola), 99994);
    EXPECT_EQ(stockOf(fanta), 100000);
    EXPECT_EQ(valueOf("SELECT TotalPrice FROM Tbl_Orders WHERE ID = ?", {order}).toDouble(), 9.0);
}

// A processing that is refused takes no stock and charges nothing, and its key stays free for OK again.
TEST_P(OrderProcessingTest, ARefusedProcessingTakesAndChargesNothing)
{
    const qint64 cola = addStock("Cola", 1.5, 10);
    const qint64 order = addOrder(1, 1, false, false);
    const qint64 line = addLine(order, cola, 2, 3.0);
    const qint64 other = addOrder(1, 1, false, false);
    const qint64 elsewhere = addLine(other, cola, 3, 4.5);
    // Each order is taken in hand under an opening key made from its ID; the calls below build the
    // same key to show that they hold the order.
    for (const qint64 o : {order, other})
        engine().getOrderDetailByOrderID(locator(), 8, int(o), QStringLiteral("opening-%1").arg(o));
    // Never read, so it is not in hand; the paid one is inserted with both flags set.
    const qint64 open = addOrder(1, 1, false, false);
    const qint64 paid = addOrder(1, 1, true, true);
    // Each case names the order, the lines given as done, the caller's level and the error
    // expected. In the first case one line is valid, so the unchanged stock also shows that
    // nothing is taken for part of a list.
    const struct {
        const char* name;
        qint64 order;
        QList<OrderLineRef> lines;
        int level;
        int error;
    } cases[] = {
        {"a line of another order", order, {{int(line), int(cola)}, {int(elsewhere), int(cola)}}, 8, 160},
        {"a line of another stock item", order, {{int(line), int(cola) + 1}}, 8, 160},
        {"an order not in hand", open, {}, 8, 211},
        {"a paid order", paid, {}, 8, 211},
        {"no such order", 999, {}, 8, 210},
        {"a level that may not edit orders", order, {{int(line), int(cola)}}, 16, 70},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(errorOf([&] {
            engine().processOrderAs(c.level, locator(), int(c.order), c.lines, {}, "detail-1",
                QStringLiteral("opening-%1").arg(c.order));
        }).number(),
            c.error);
        EXPECT_EQ(valueOf("SELECT Quantity FROM Tbl_WareHouse WHERE StockID = ?", {cola}).toInt(), 10);
        // 4.5 is the total the order was inserted with; a charge for its line would have made it
        // 3.0.
        EXPECT_EQ(valueOf("SELECT TotalPrice FROM Tbl_Orders WHERE ID = ?", {order}).toDouble(), 4.5);
        EXPECT_EQ(engine().getStoredWrite(locator(), "detail-1"), 0);
    }
    // The same key "detail-1" that failed in each case above now goes through, and 10 - 2 leaves 8
    // in stock.
    EXPECT_EQ(engine().processOrderAs(8, locator(), int(order), {{int(line), int(cola)}}, {}, "detail-1",
                  QStringLiteral("opening-%1").arg(order)),
        order);
    EXPECT_EQ(valueOf("SELECT Quantity FROM Tbl_WareHouse WHERE StockID = ?", {cola}).toInt(), 8);
}

// The stock is what the counter recorded, not a limit: a processing takes it below nothing; an unknown order is
// named so.
TEST_P(OrderProcessingTest, StockMayGoBelowNothingAndAnUnknownOrderIsNamed)
{
    const qint64 cola = addStock("Cola", 1.5, 1);
    const qint64 order = addOrder(1, 1, false, false);
    const qint64 line = addLine(order, cola, 3, 4.5);
    engine().getOrderDetailByOrderID(locator(), 8, int(order), "opening-1");
    // Passes the opening key the order was taken in hand with. 1 piece in stock less the 3 ordered
    // gives -2, and the call still succeeds.
    EXPECT_EQ(engine().processOrderAs(8, locator(), int(order), {{int(line), int(cola)}}, {}, "detail-1", "opening-1"),
        order);
    EXPECT_EQ(valueOf("SELECT Quantity FROM Tbl_WareHouse WHERE StockID = ?", {cola}).toInt(), -2);
    // No order 999 was inserted; the missing order is reported as such, with 210, and not as one
    // that is not in hand, which would be 211.
    const EngineError e = errorOf([&] { engine().processOrderAs(8, locator(), 999, {}, {}, "detail-2"); });
    EXPECT_EQ(e.number(), 210);
    EXPECT_EQ(e.text(), "Die angegebene Bestellung konnte nicht gefunden werden");
}

TEST_P(OrderProcessingTest, DeletionsTakeTheLinesAndLeaveThePayments)
{
    const qint64 a = addOrder(0, 0, true, true);
    const qint64 b = addOrder(0, 0, true, false);
    const qint64 c = addOrder(0, 0, true, false);
    for (qint64 o : {a, b, c})
        addLine(o, 1, 1, 1.0);
    // A second line for this order, so that deleting a single line can be told from deleting all
    // of them.
    const qint64 lineOfC = addLine(c, 2, 1, 1.0);
    // Refers to the order deleted next; the payment has to outlast it.
    insertRow("Tbl_Payments", {{"UserID", 0}, {"EmployeeID", 1}, {"PaymentFormID", 1}, {"Amount", 1.0}, {"OrderID", a}});

    engine().deleteOrderAs(2, locator(), int(a));
    EXPECT_EQ(count("Tbl_Orders", "ID = ?", {a}), 0);
    EXPECT_EQ(count("Tbl_OrderDetail", "OrderID = ?", {a}), 0);
    EXPECT_EQ(count("Tbl_Payments"), 1);

    // A batch with an item that is no whole number is refused whole.
    for (const QVariantList& bad : {QVariantList{b, "x"}, QVariantList{b, 1.5}, QVariantList{b, QVariant()}}) {
        EXPECT_EQ(errorOf([&] { engine().deleteOrderBatchAs(2, locator(), bad); }).number(), 13);
        EXPECT_EQ(count("Tbl_Orders"), 2);
    }
    // Level 4 may not delete orders, while level 2 may. An empty batch is no error and deletes
    // nothing.
    EXPECT_EQ(errorOf([&] { engine().deleteOrderBatchAs(4, locator(), {b, c}); }).number(), 70);
    EXPECT_NO_THROW(engine().deleteOrderBatchAs(2, locator(), {}));
    EXPECT_EQ(count("Tbl_Orders"), 2);

    engine().deleteOrderDetailAS(2, locator(), int(lineOfC));
    EXPECT_EQ(count("Tbl_OrderDetail", "OrderID = ?", {c}), 1);

    // An ID given as text is accepted when it is a whole number, unlike "x" or 1.5 above. The
    // orders' remaining lines go with them.
    engine().deleteOrderBatchAs(2, locator(), {QString::number(b), c});
    EXPECT_EQ(count("Tbl_Orders"), 0);
    EXPECT_EQ(count("Tbl_OrderDetail"), 0);
}

// Tests written with TEST_P run only for a suite that is instantiated, so a new fixture class in
// here needs a line of its own.
CAFE_ENGINE_TEST_SUITE(OrderFlowTest);
CAFE_ENGINE_TEST_SUITE(OrderProcessingTest);

} // namespace
} // namespace cafe::test
