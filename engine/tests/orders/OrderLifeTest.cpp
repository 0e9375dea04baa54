#include "enginecore/EngineSupport.h"
#include "enginecore/OrderLife.h"
#include "engine/tests/orders/OrdersFixture.h"

#include <atomic>
#include <latch>
#include <thread>

namespace cafe::test {
namespace {

// Counters meeting on one workstation order: who has it in hand, processed and paid, each told where it stands.
class OrderLifeTest : public OrdersTest {
protected:
    void SetUp() override
    {
        OrdersTest::SetUp();
        employee = addEmployee("Eva", "Kasse");
        insertRow("Tbl_PaymentForms", {{"PaymentForm", "Bar"}, {"Description", ""}});
        user = addCustomer("Anna", "Maier");
        pc = addComputer("PC01");
        cola = addStock("Cola", 1.5, 10);
        chips = addStock("Chips", 2.0, 10);
        order = addOrder(user, pc, false, false);
        colaLine = addLine(order, cola, 2, 3.0);
        chipsLine = addLine(order, chips, 1, 2.0);
    }
    QStringList open(const QString& opening) { return engine().getOrderDetailByOrderID(locator(), 8, int(order), opening); }
    int process(const QString& key)
    {
        return engine().processOrderAs(2, locator(), int(order), {{int(colaLine), int(cola)}}, {int(chipsLine)}, key);
    }
    int pay(const QString& key)
    {
        return engine().processPaymentForOrder(8, locator(), int(order), int(user), int(employee), "Bar", 3.0, false, key);
    }
    QList<qint64> listed(bool openList)
    {
        ResultTable t;
        if (openList)
            engine().getOpenOrders(locator(), 8, t);
        else
            engine().getNotPayedOrders(locator(), 8, 0, t);
        QList<qint64> ids;
        for (int r = 0; r < t.rowCount(); ++r)
            ids << t.value(r, 0).toLongLong();
        return ids;
    }
    int stockOf(qint64 stock)
    {
        return valueOf("SELECT Quantity FROM Tbl_WareHouse WHERE StockID = ?", {stock}).toInt();
    }
    static void expectRefusal(const EngineError& e, int number, const QString& cause)
    {
        EXPECT_EQ(e.number(), number);
        EXPECT_TRUE(e.text().contains(cause)) << e.text().toStdString();
    }

    qint64 employee = 0, user = 0, pc = 0, cola = 0, chips = 0, order = 0, colaLine = 0, chipsLine = 0;
};

// Counter A opens the order; counter B is told it is in hand there, cannot pay it before it is processed, cannot
// process it after A did, and cannot pay it twice. The stock is taken once, the order paid once.
TEST_P(OrderLifeTest, TwoCountersOnOneOrderTakeItsStockOnceAndAreToldWhereItStands)
{
    ASSERT_EQ(open("opening-A").size(), 2);
    expectRefusal(errorOf([&] { open("opening-B"); }), 211, "seit 17:30 Uhr an einer anderen Kasse");
    EXPECT_TRUE(listed(false).isEmpty()) << "an order in hand is not yet to be paid";
    expectRefusal(errorOf([&] { pay("pay-B"); }), 190, "noch nicht bearbeitet");
    EXPECT_EQ(count("Tbl_Payments"), 0);

    EXPECT_EQ(process("detail-A"), order);
    EXPECT_EQ(stockOf(cola), 8);
    EXPECT_EQ(stockOf(chips), 10);
    expectRefusal(errorOf([&] { process("detail-B"); }), 211, "schon bearbeitet worden");
    expectRefusal(errorOf([&] { open("opening-B"); }), 211, "schon bearbeitet worden");
    EXPECT_EQ(listed(false), QList<qint64>{order});
    EXPECT_TRUE(listed(true).isEmpty());

    EXPECT_GT(pay("pay-A"), 0);
    expectRefusal(errorOf([&] { pay("pay-B"); }), 190, "schon bezahlt");
    expectRefusal(errorOf([&] { process("detail-C"); }), 211, "schon bezahlt");
    expectRefusal(errorOf([&] { engine().setDoneFlagOnOrder(8, locator(), int(order), false); }), 211, "schon bezahlt");
    EXPECT_EQ(count("Tbl_Payments"), 1);
    EXPECT_EQ(stockOf(cola), 8);
    EXPECT_TRUE(orderFlag(order, "Payed"));
    EXPECT_TRUE(listed(false).isEmpty());
}

// Two counters pressing at the same moment: one opening takes the order, one processing takes its stock, one
// payment books it; the other is refused each time, with nothing written.
TEST_P(OrderLifeTest, TwoCountersAtOnceTakeProcessAndPayOnce)
{
    const auto race = [&](int refusal, const std::function<void(KolmDataEngine::clsDataAccess&, int)>& call) {
        std::atomic<int> succeeded{0};
        std::atomic<int> refused{0};
        std::latch start(2);
        std::vector<std::thread> counters;
        for (int counter = 0; counter < 2; ++counter)
            counters.emplace_back([&, counter] {
                KolmDataEngine::clsDataAccess own;
                start.arrive_and_wait();
                try {
                    call(own, counter);
                    ++succeeded;
                } catch (const EngineError& e) {
                    refused += e.number() == refusal ? 1 : 0;
                }
            });
        for (std::thread& t : counters)
            t.join();
        EXPECT_EQ(succeeded, 1);
        EXPECT_EQ(refused, 1);
    };
    race(211, [&](KolmDataEngine::clsDataAccess& own, int counter) {
        own.getOrderDetailByOrderID(locator(), 8, int(order), QStringLiteral("opening-%1").arg(counter));
    });
    race(211, [&](KolmDataEngine::clsDataAccess& own, int counter) {
        own.processOrderAs(2, locator(), int(order), {{int(colaLine), int(cola)}}, {int(chipsLine)},
            QStringLiteral("detail-%1").arg(counter));
    });
    EXPECT_EQ(stockOf(cola), 8);
    race(190, [&](KolmDataEngine::clsDataAccess& own, int counter) {
        own.processPaymentForOrder(8, locator(), int(order), int(user), int(employee), "Bar", 3.0, false,
            QStringLiteral("pay-%1").arg(counter));
    });
    EXPECT_EQ(count("Tbl_Payments"), 1);
}

// A counter that died with the order open (or left it without OK) holds it only for a while: then it is open again,
// and the next counter that opens it takes it over, processes and is paid; the dead one's late OK is told.
TEST_P(OrderLifeTest, AKilledCounterStrandsNoOrder)
{
    ASSERT_EQ(open("opening-A").size(), 2);
    EXPECT_TRUE(listed(true).isEmpty());
    expectRefusal(errorOf([&] { open("opening-B"); }), 211, "ab 17:40 Uhr hier");

    clock().set(fixedNow().addSecs(engine::orders::handMinutes * 60 - 1));
    EXPECT_TRUE(listed(true).isEmpty());
    clock().set(fixedNow().addSecs(engine::orders::handMinutes * 60));
    EXPECT_EQ(listed(true), QList<qint64>{order});
    ASSERT_EQ(open("opening-B").size(), 2);
    EXPECT_TRUE(listed(true).isEmpty());
    expectRefusal(errorOf([&] { open("opening-A"); }), 211, "seit 17:40 Uhr an einer anderen Kasse");

    EXPECT_EQ(process("detail-B"), order);
    EXPECT_GT(pay("pay-B"), 0);
    EXPECT_EQ(stockOf(cola), 8);
    expectRefusal(errorOf([&] { process("detail-A"); }), 211, "schon bezahlt");
    EXPECT_EQ(stockOf(cola), 8);
}

// Left without OK, the order goes back to the open orders at once; its own opening's retry after a lost answer
// keeps it.
TEST_P(OrderLifeTest, AnOrderGivenBackIsOpenAgainAndARetriedOpeningKeepsIt)
{
    ASSERT_EQ(open("opening-A").size(), 2);
    clock().set(fixedNow().addSecs(60));
    ASSERT_EQ(open("opening-A").size(), 2);
    expectRefusal(errorOf([&] { open("opening-B"); }), 211, "seit 17:30 Uhr");
    engine().setDoneFlagOnOrder(8, locator(), int(order), false);
    EXPECT_EQ(listed(true), QList<qint64>{order});
    ASSERT_EQ(open("opening-B").size(), 2);
    EXPECT_EQ(process("detail-B"), order);
}

// The lines left open go in the processing's one write: a refused processing leaves every line.
TEST_P(OrderLifeTest, TheOpenLinesAreDeletedOnlyWithTheirProcessing)
{
    const QList<int> openLines{int(chipsLine)};
    const auto lines = [&] { return count("Tbl_OrderDetail", "OrderID = ?", {order}); };
    // Not in hand.
    EXPECT_EQ(errorOf([&] { process("detail-1"); }).number(), 211);
    EXPECT_EQ(lines(), 2);
    open("opening-A");
    // A done line of another stock item.
    EXPECT_EQ(errorOf([&] {
        engine().processOrderAs(2, locator(), int(order), {{int(colaLine), int(chips)}}, openLines, "detail-2");
    }).number(),
        160);
    EXPECT_EQ(lines(), 2);
    // A level that may not delete lines.
    EXPECT_EQ(errorOf([&] {
        engine().processOrderAs(8, locator(), int(order), {{int(colaLine), int(cola)}}, openLines, "detail-4");
    }).number(),
        70);
    EXPECT_EQ(lines(), 2);
    EXPECT_EQ(stockOf(cola), 10);
    EXPECT_EQ(process("detail-3"), order);
    EXPECT_EQ(lines(), 1);
    EXPECT_EQ(valueOf("SELECT TotalPrice FROM Tbl_Orders WHERE ID = ?", {order}).toDouble(), 3.0);
}

// The published single steps: an order and its lines one write each, a line's stock and the delivered total each a
// write of its own, all as the order's phase allows.
TEST_P(OrderLifeTest, TheSingleOrderStepsFollowTheOrdersPhase)
{
    openSession(user, pc);
    const int placed = engine().createOrderAs(0, locator(), int(user), int(pc), 0, 0, 5.0, false, false);
    EXPECT_EQ(valueOf("SELECT DatePlaced FROM Tbl_Orders WHERE ID = ?", {placed}).toDateTime(), fixedNow());
    EXPECT_EQ(valueOf("SELECT TotalPrice FROM Tbl_Orders WHERE ID = ?", {placed}).toDouble(), 5.0);
    const int delivered = engine().createOrderDetailAs(0, locator(), placed, int(cola), 3, 4.5);
    const int notDelivered = engine().createOrderDetailAs(0, locator(), placed, int(chips), 1, 2.0);
    EXPECT_EQ(valueOf("SELECT Price FROM Tbl_OrderDetail WHERE ID = ?", {delivered}).toDouble(), 4.5);
    EXPECT_NE(delivered, notDelivered);
    // Open at the workstation, its stock is not the counter's to take.
    EXPECT_EQ(errorOf([&] { engine().processWareHouseForOrderDetail(8, locator(), delivered, int(cola)); }).number(),
        211);
    EXPECT_EQ(errorOf([&] { engine().processOrderForOrderDetail(8, locator(), placed, 4.5); }).number(), 211);

    engine().getOrderDetailByOrderID(locator(), 8, placed, "opening-1");
    EXPECT_EQ(errorOf([&] { engine().createOrderDetailAs(0, locator(), placed, int(cola), 1, 1.5); }).number(), 211);
    const EngineError wrongStock =
        errorOf([&] { engine().processWareHouseForOrderDetail(8, locator(), delivered, int(chips)); });
    EXPECT_EQ(wrongStock.number(), 160);
    EXPECT_EQ(wrongStock.text(), "Konnte Anfrage nicht bearbeiten. Das Detail der Bestellung konnte nicht gefunden "
                                 "werden. Mögliche Fehler im Lagerbestand.");
    EXPECT_EQ(stockOf(chips), 10);
    engine().processWareHouseForOrderDetail(8, locator(), delivered, int(cola));
    EXPECT_EQ(stockOf(cola), 7);
    engine().deleteOrderDetailAS(2, locator(), notDelivered);
    EXPECT_EQ(errorOf([&] { pay(QString()); }).number(), 190);
    engine().processOrderForOrderDetail(8, locator(), placed, 4.5);
    EXPECT_EQ(valueOf("SELECT TotalPrice FROM Tbl_Orders WHERE ID = ?", {placed}).toDouble(), 4.5);
    EXPECT_TRUE(orderFlag(placed, "Done"));
    EXPECT_FALSE(orderFlag(placed, "Payed"));
    EXPECT_EQ(errorOf([&] { engine().processOrderForOrderDetail(8, locator(), placed, 9.0); }).number(), 211);
    const EngineError unknown = errorOf([&] { engine().processOrderForOrderDetail(8, locator(), 999, 1.0); });
    EXPECT_EQ(unknown.number(), 210);
    EXPECT_EQ(unknown.text(), "Die angegebene Bestellung konnte nicht gefunden werden");
    EXPECT_EQ(engine().processPaymentForOrder(8, locator(), placed, int(user), int(employee), "Bar", 4.5, false), 1);
    EXPECT_EQ(errorOf([&] { engine().processWareHouseForOrderDetail(8, locator(), delivered, int(cola)); }).number(),
        211);
    EXPECT_EQ(stockOf(cola), 7);

    // At the counter: an order stored done has its stock taken line by line, below nothing too, and is paid.
    const int counter = engine().createOrderAs(8, locator(), 0, 0, int(employee), 0, 3.0, true, false);
    const int line = engine().createOrderDetailAs(8, locator(), counter, int(chips), 6, 3.0);
    engine().processWareHouseForOrderDetail(8, locator(), line, int(chips));
    engine().processWareHouseForOrderDetail(8, locator(), line, int(chips));
    EXPECT_EQ(stockOf(chips), -2);
    EXPECT_GT(engine().processPaymentForOrder(8, locator(), counter, 0, int(employee), "Bar", 3.0, false), 0);

    // Refused levels store nothing.
    const qint64 orders = count("Tbl_Orders");
    const qint64 lines = count("Tbl_OrderDetail");
    EXPECT_EQ(errorOf([&] { engine().createOrderAs(16, locator(), 0, 0, int(employee), 0, 3.0, true, false); })
                  .number(),
        70);
    EXPECT_EQ(errorOf([&] { engine().createOrderDetailAs(16, locator(), counter, int(cola), 1, 1.5); }).number(), 70);
    EXPECT_EQ(count("Tbl_Orders"), orders);
    EXPECT_EQ(count("Tbl_OrderDetail"), lines);
}

CAFE_ENGINE_TEST_SUITE(OrderLifeTest);

} // namespace
} // namespace cafe::test
