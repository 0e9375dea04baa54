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
    int process(const QString& key, const QString& hand = "opening-A")
    {
        return engine().processOrderAs(
            2, locator(), int(order), {{int(colaLine), int(cola)}}, {int(chipsLine)}, key, hand);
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
    // The order's phase as the engine reads it.
    engine::orders::Phase phaseOf(qint64 id)
    {
        return engine::orders::Phase(
            valueOf("SELECT " + engine::orders::phaseSql("o") + " FROM Tbl_Orders o WHERE o.ID = ?", {id}).toInt());
    }
    QDateTime databaseNow()
    {
        const QVariant now =
            valueOf(isPostgreSQL() ? "SELECT LOCALTIMESTAMP(0)" : "SELECT datetime('now', 'localtime')");
        return now.typeId() == QMetaType::QDateTime ? now.toDateTime() : Database::storedDateTime(now.toString());
    }
    QDateTime heldSince(qint64 id)
    {
        return valueOf("SELECT HeldSince FROM Tbl_Orders WHERE ID = ?", {id}).toDateTime();
    }
    // The database's time passing for the hand: it was taken `minutes` earlier.
    void ageHand(qint64 id, int minutes)
    {
        db().exec("UPDATE Tbl_Orders SET HeldSince = ? WHERE ID = ?", {heldSince(id).addSecs(-60 * minutes), id});
    }
    // "seit 18:00 Uhr" of the hand as stored, by the database's clock.
    QString sinceText(qint64 id) { return "seit " + heldSince(id).toString("HH:mm") + " Uhr an einer anderen Kasse"; }

    qint64 employee = 0, user = 0, pc = 0, cola = 0, chips = 0, order = 0, colaLine = 0, chipsLine = 0;
};

// Counter A opens the order; counter B is told it is in hand there, cannot pay it before it is processed, cannot
// process it after A did, and cannot pay it twice. The stock is taken once, the order paid once.
TEST_P(OrderLifeTest, TwoCountersOnOneOrderTakeItsStockOnceAndAreToldWhereItStands)
{
    ASSERT_EQ(open("opening-A").size(), 2);
    expectRefusal(errorOf([&] { open("opening-B"); }), 211, sinceText(order));
    EXPECT_TRUE(listed(false).isEmpty()) << "an order in hand is not yet to be paid";
    expectRefusal(errorOf([&] { pay("pay-B"); }), 190, "noch nicht bearbeitet");
    EXPECT_EQ(count("Tbl_Payments"), 0);

    expectRefusal(errorOf([&] { process("detail-B", "opening-B"); }), 211, "an einer anderen Kasse geöffnet");
    EXPECT_EQ(process("detail-A"), order);
    EXPECT_EQ(stockOf(cola), 8);
    EXPECT_EQ(stockOf(chips), 10);
    expectRefusal(errorOf([&] { process("detail-B", "opening-B"); }), 211, "schon bearbeitet worden");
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
    const QString holder = valueOf("SELECT HeldBy FROM Tbl_Orders WHERE ID = ?", {order}).toString();
    race(211, [&](KolmDataEngine::clsDataAccess& own, int counter) {
        own.processOrderAs(2, locator(), int(order), {{int(colaLine), int(cola)}}, {int(chipsLine)},
            QStringLiteral("detail-%1").arg(counter), holder);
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
    const QDateTime taken = heldSince(order);
    expectRefusal(errorOf([&] { open("opening-B"); }),
        211, "ab " + taken.addSecs(engine::orders::handMinutes * 60).toString("HH:mm") + " Uhr hier");

    ageHand(order, engine::orders::handMinutes - 1);
    EXPECT_TRUE(listed(true).isEmpty());
    ageHand(order, 2);
    EXPECT_EQ(listed(true), QList<qint64>{order});
    ASSERT_EQ(open("opening-B").size(), 2);
    EXPECT_TRUE(listed(true).isEmpty());
    expectRefusal(errorOf([&] { open("opening-A"); }), 211, sinceText(order));

    EXPECT_EQ(process("detail-B", "opening-B"), order);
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
    ageHand(order, 1);
    ASSERT_EQ(open("opening-A").size(), 2);
    expectRefusal(errorOf([&] { open("opening-B"); }), 211, sinceText(order));
    engine().setDoneFlagOnOrder(8, locator(), int(order), false, "opening-A");
    EXPECT_EQ(listed(true), QList<qint64>{order});
    ASSERT_EQ(open("opening-B").size(), 2);
    EXPECT_EQ(process("detail-B", "opening-B"), order);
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
        engine().processOrderAs(
            2, locator(), int(order), {{int(colaLine), int(chips)}}, openLines, "detail-2", "opening-A");
    }).number(),
        160);
    EXPECT_EQ(lines(), 2);
    // A level that may not delete lines.
    EXPECT_EQ(errorOf([&] {
        engine().processOrderAs(
            8, locator(), int(order), {{int(colaLine), int(cola)}}, openLines, "detail-4", "opening-A");
    }).number(),
        70);
    EXPECT_EQ(lines(), 2);
    EXPECT_EQ(stockOf(cola), 10);
    EXPECT_EQ(process("detail-3"), order);
    EXPECT_EQ(lines(), 1);
    EXPECT_EQ(valueOf("SELECT TotalPrice FROM Tbl_Orders WHERE ID = ?", {order}).toDouble(), 3.0);
}

// The published single steps: an order and its lines one write each, a line's stock and the delivered total each a
// write of its own, all as the order's phase allows, for a caller that opened the order without a key.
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

    engine().getOrderDetailByOrderID(locator(), 8, placed);
    const EngineError wrongStock =
        errorOf([&] { engine().processWareHouseForOrderDetail(8, locator(), delivered, int(chips)); });
    EXPECT_EQ(wrongStock.number(), 160);
    EXPECT_EQ(wrongStock.text(), "Konnte Anfrage nicht bearbeiten. Das Detail der Bestellung konnte nicht gefunden "
                                 "werden. Mögliche Fehler im Lagerbestand.");
    EXPECT_EQ(stockOf(chips), 10);
    engine().processWareHouseForOrderDetail(8, locator(), delivered, int(cola));
    EXPECT_EQ(stockOf(cola), 7);
    engine().deleteOrderDetailAS(2, locator(), notDelivered);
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

    // At the counter: an order stored done is in its hand, has its stock taken line by line (below nothing too, and
    // once for a line asked twice) and is paid.
    const int counter = engine().createOrderAs(8, locator(), 0, 0, int(employee), 0, 3.0, true, false);
    const int line = engine().createOrderDetailAs(8, locator(), counter, int(chips), 12, 3.0);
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

// Every step in every phase, for the caller that holds the hand, one whose hand lives elsewhere and one whose hand
// elsewhere lapsed: what it leaves, or its refusal with nothing written. The steps with a key hold the hand by it
// ("A"), the single published steps by a hand taken without one.
TEST_P(OrderLifeTest, EveryStepIsAllowedOnlyInItsPhaseAndToItsHolder)
{
    using engine::orders::Phase;
    enum class From { Placed, Holder, Other, Lapsed, Processed, Paid };
    enum class Call { Take, GiveBack, MarkDone, AddLine, DeleteLine, TakeStock, Process, ProcessSingle, Pay };
    struct Case {
        Call call;
        From from;
        int refusal; // 0: allowed
        Phase after;
    };
    constexpr int no = 0;
    const std::vector<Case> cases = {
        {Call::Take, From::Placed, no, Phase::InHand},
        {Call::Take, From::Holder, no, Phase::InHand},
        {Call::Take, From::Other, 211, Phase::InHand},
        {Call::Take, From::Lapsed, no, Phase::InHand},
        {Call::Take, From::Processed, 211, Phase::Processed},
        {Call::Take, From::Paid, 211, Phase::Paid},
        {Call::GiveBack, From::Placed, no, Phase::Placed},
        {Call::GiveBack, From::Holder, no, Phase::Placed},
        {Call::GiveBack, From::Other, 211, Phase::InHand},
        {Call::GiveBack, From::Lapsed, no, Phase::Placed},
        {Call::GiveBack, From::Processed, 211, Phase::Processed},
        {Call::GiveBack, From::Paid, 211, Phase::Paid},
        {Call::MarkDone, From::Placed, no, Phase::InHand},
        {Call::MarkDone, From::Holder, no, Phase::InHand},
        {Call::MarkDone, From::Other, no, Phase::InHand},
        {Call::MarkDone, From::Lapsed, no, Phase::InHand},
        {Call::MarkDone, From::Processed, no, Phase::Processed},
        {Call::MarkDone, From::Paid, no, Phase::Paid},
        {Call::AddLine, From::Placed, no, Phase::Placed},
        {Call::AddLine, From::Holder, no, Phase::InHand},
        {Call::AddLine, From::Other, 211, Phase::InHand},
        {Call::AddLine, From::Lapsed, 211, Phase::InHand},
        {Call::AddLine, From::Processed, 211, Phase::Processed},
        {Call::AddLine, From::Paid, 211, Phase::Paid},
        {Call::DeleteLine, From::Placed, no, Phase::Placed},
        {Call::DeleteLine, From::Holder, no, Phase::InHand},
        {Call::DeleteLine, From::Other, 211, Phase::InHand},
        {Call::DeleteLine, From::Lapsed, 211, Phase::InHand},
        {Call::DeleteLine, From::Processed, 211, Phase::Processed},
        {Call::DeleteLine, From::Paid, 211, Phase::Paid},
        {Call::TakeStock, From::Placed, 211, Phase::Placed},
        {Call::TakeStock, From::Holder, no, Phase::InHand},
        {Call::TakeStock, From::Other, 211, Phase::InHand},
        {Call::TakeStock, From::Lapsed, 211, Phase::InHand},
        {Call::TakeStock, From::Processed, 211, Phase::Processed},
        {Call::TakeStock, From::Paid, 211, Phase::Paid},
        {Call::Process, From::Placed, 211, Phase::Placed},
        {Call::Process, From::Holder, no, Phase::Processed},
        {Call::Process, From::Other, 211, Phase::InHand},
        {Call::Process, From::Lapsed, 211, Phase::InHand},
        {Call::Process, From::Processed, 211, Phase::Processed},
        {Call::Process, From::Paid, 211, Phase::Paid},
        {Call::ProcessSingle, From::Placed, 211, Phase::Placed},
        {Call::ProcessSingle, From::Holder, no, Phase::Processed},
        {Call::ProcessSingle, From::Other, 211, Phase::InHand},
        {Call::ProcessSingle, From::Lapsed, 211, Phase::InHand},
        {Call::ProcessSingle, From::Processed, 211, Phase::Processed},
        {Call::ProcessSingle, From::Paid, 211, Phase::Paid},
        {Call::Pay, From::Placed, 190, Phase::Placed},
        {Call::Pay, From::Holder, no, Phase::Paid},
        {Call::Pay, From::Other, 190, Phase::InHand},
        {Call::Pay, From::Lapsed, 190, Phase::InHand},
        {Call::Pay, From::Processed, no, Phase::Paid},
        {Call::Pay, From::Paid, 190, Phase::Paid},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "case " << n);
        ++n;
        const qint64 id = addOrder(user, pc, false, false);
        const qint64 line = addLine(id, cola, 1, 1.5);
        const bool keyed = c.call == Call::Take || c.call == Call::GiveBack || c.call == Call::MarkDone
            || c.call == Call::Process;
        const QString mine = keyed ? QString::number(n) + "-A" : QString();
        const auto openAs = [&](const QString& key) { engine().getOrderDetailByOrderID(locator(), 8, int(id), key); };
        switch (c.from) {
        case From::Placed: break;
        case From::Holder: openAs(mine); break;
        case From::Other: openAs(QString::number(n) + "-B"); break;
        case From::Lapsed:
            openAs(QString::number(n) + "-B");
            ageHand(id, engine::orders::handMinutes + 1);
            break;
        case From::Processed:
        case From::Paid:
            openAs(QString::number(n) + "-C");
            engine().processOrderAs(2, locator(), int(id), {{int(line), int(cola)}}, {}, {}, QString::number(n) + "-C");
            if (c.from == From::Paid)
                engine().processPaymentForOrder(8, locator(), int(id), int(user), int(employee), "Bar", 1.5, false);
            break;
        }
        const int stock = stockOf(cola);
        const qint64 lines = count("Tbl_OrderDetail", "OrderID = ?", {id});
        const auto call = [&] {
            switch (c.call) {
            case Call::Take: openAs(mine); break;
            case Call::GiveBack: engine().setDoneFlagOnOrder(8, locator(), int(id), false, mine); break;
            case Call::MarkDone: engine().setDoneFlagOnOrder(8, locator(), int(id), true, mine); break;
            case Call::AddLine: engine().createOrderDetailAs(0, locator(), int(id), int(chips), 1, 2.0); break;
            case Call::DeleteLine: engine().deleteOrderDetailAS(2, locator(), int(line)); break;
            case Call::TakeStock: engine().processWareHouseForOrderDetail(8, locator(), int(line), int(cola)); break;
            case Call::Process:
                engine().processOrderAs(2, locator(), int(id), {{int(line), int(cola)}}, {}, {}, mine);
                break;
            case Call::ProcessSingle: engine().processOrderForOrderDetail(8, locator(), int(id), 1.5); break;
            case Call::Pay:
                engine().processPaymentForOrder(8, locator(), int(id), int(user), int(employee), "Bar", 1.5, false);
                break;
            }
        };
        if (c.refusal == no) {
            EXPECT_NO_THROW(call());
        } else {
            EXPECT_EQ(errorOf(call).number(), c.refusal);
            EXPECT_EQ(stockOf(cola), stock);
            EXPECT_EQ(count("Tbl_OrderDetail", "OrderID = ?", {id}), lines);
        }
        EXPECT_EQ(int(phaseOf(id)), int(c.after));
    }
}

// A counter that left the details open past its hand's time, while another took the order over: its late OK takes
// no stock and deletes no line, its late Abbrechen gives nothing back; each is told. The other processes the order.
TEST_P(OrderLifeTest, ALapsedCountersLateOkAndAbbrechenAreRefused)
{
    ASSERT_EQ(open("opening-A").size(), 2);
    ageHand(order, engine::orders::handMinutes + 1);
    ASSERT_EQ(open("opening-B").size(), 2);
    for (const auto& late : std::vector<std::function<void()>>{
             [&] { process("detail-A"); },
             [&] { engine().setDoneFlagOnOrder(8, locator(), int(order), false, "opening-A"); }}) {
        expectRefusal(errorOf(late), 211,
            "Die Bestellung ist inzwischen an einer anderen Kasse geöffnet worden und kann hier nicht mehr bearbeitet "
            "werden. Es wurde nichts gebucht.");
        EXPECT_EQ(stockOf(cola), 10);
        EXPECT_EQ(count("Tbl_OrderDetail", "OrderID = ?", {order}), 2);
        EXPECT_EQ(valueOf("SELECT HeldBy FROM Tbl_Orders WHERE ID = ?", {order}).toString(), "opening-B");
        EXPECT_TRUE(listed(true).isEmpty());
    }
    EXPECT_EQ(process("detail-B", "opening-B"), order);
    EXPECT_EQ(stockOf(cola), 8);
}

// Counters whose clocks are far apart see one hand, taken and lapsing by the database's clock: one 30 days ahead or
// behind neither strands the order nor loses it at once, one 11 minutes ahead takes no live hand over.
TEST_P(OrderLifeTest, TheHandKeepsTheDatabasesTimeWhateverTheCountersClocks)
{
    struct Clocks {
        qint64 aheadA; // seconds
        qint64 aheadB;
    };
    const qint64 day = 24 * 3600;
    for (const Clocks& c : {Clocks{30 * day, 0}, Clocks{-30 * day, 0}, Clocks{0, 11 * 60}}) {
        SCOPED_TRACE(testing::Message() << c.aheadA << " " << c.aheadB);
        const QDateTime real = QDateTime::currentDateTime();
        order = addOrder(user, pc, false, false);
        colaLine = addLine(order, cola, 2, 3.0);
        chipsLine = addLine(order, chips, 1, 2.0);
        const QString a = "opening-A-" + QString::number(order);
        const QString b = "opening-B-" + QString::number(order);
        clock().set(real.addSecs(c.aheadA));
        ASSERT_EQ(open(a).size(), 2);
        EXPECT_LE(std::abs(heldSince(order).secsTo(databaseNow())), 120);
        clock().set(real.addSecs(c.aheadB));
        EXPECT_FALSE(listed(true).contains(order));
        expectRefusal(errorOf([&] { open(b); }), 211, sinceText(order));
        ageHand(order, engine::orders::handMinutes + 1);
        EXPECT_TRUE(listed(true).contains(order));
        ASSERT_EQ(open(b).size(), 2);
        EXPECT_EQ(process("detail-" + b, b), order);
    }
    // A hand of another day (one an older version dated by a clock ahead) says which day.
    order = addOrder(user, pc, false, false);
    addLine(order, cola, 1, 1.5);
    ASSERT_EQ(open("opening-A-day").size(), 1);
    const QDateTime tomorrow = heldSince(order).addDays(1);
    db().exec("UPDATE Tbl_Orders SET HeldSince = ? WHERE ID = ?", {tomorrow, order});
    expectRefusal(errorOf([&] { open("opening-B-day"); }), 211,
        "seit " + tomorrow.toString("dd.MM.yyyy HH:mm") + " Uhr an einer anderen Kasse");
}

// A line's stock is taken once, by the single step or by the processing, whichever comes first; a single step
// after the processing, or asked again, takes nothing.
TEST_P(OrderLifeTest, ALinesStockIsTakenOnceBySingleStepAndProcessingInEitherOrder)
{
    for (const bool singleFirst : {true, false}) {
        SCOPED_TRACE(singleFirst);
        order = addOrder(user, pc, false, false);
        colaLine = addLine(order, cola, 2, 3.0);
        chipsLine = addLine(order, chips, 1, 2.0);
        const int colaBefore = stockOf(cola);
        const int chipsBefore = stockOf(chips);
        engine().getOrderDetailByOrderID(locator(), 8, int(order));
        const auto single = [&] { engine().processWareHouseForOrderDetail(8, locator(), int(colaLine), int(cola)); };
        const auto processing = [&] {
            engine().processOrderAs(2, locator(), int(order),
                {{int(colaLine), int(cola)}, {int(chipsLine), int(chips)}}, {}, "detail-" + QString::number(order));
        };
        if (singleFirst) {
            single();
            single();
            processing();
        } else {
            processing();
            EXPECT_EQ(errorOf(single).number(), 211);
        }
        EXPECT_EQ(stockOf(cola), colaBefore - 2);
        EXPECT_EQ(stockOf(chips), chipsBefore - 1);
        EXPECT_EQ(valueOf("SELECT TotalPrice FROM Tbl_Orders WHERE ID = ?", {order}).toDouble(), 5.0);
    }
}

// A workstation's order is placed whatever flags it is given: neither paid without a payment nor to be paid with its
// stock not taken.
TEST_P(OrderLifeTest, AWorkstationOrderCreatedDoneAndPayedIsStoredPlaced)
{
    openSession(user, pc);
    for (const auto& [done, payed] : {std::pair{true, true}, {true, false}, {false, true}}) {
        const int id = engine().createOrderAs(0, locator(), int(user), int(pc), 0, 0, 4.5, done, payed);
        EXPECT_EQ(int(phaseOf(id)), int(engine::orders::Phase::Placed));
        EXPECT_FALSE(orderFlag(id, "Done"));
        EXPECT_FALSE(orderFlag(id, "Payed"));
        EXPECT_TRUE(listed(true).contains(id));
        EXPECT_FALSE(listed(false).contains(id));
        EXPECT_EQ(errorOf([&] {
            engine().processPaymentForOrder(8, locator(), id, int(user), int(employee), "Bar", 4.5, false);
        }).number(),
            190);
    }
}

// An order another program set Done without a hand (its own engine, or a caller of the single steps) stays in that
// program's hand: no counter of ours opens or processes it, it never lapses into the open orders, and the older
// sequence goes on: its single steps, its Abbrechen, or setDoneFlagOnOrder(True) and the payment.
TEST_P(OrderLifeTest, AnOrderDoneWithoutAHandStaysWorkableForTheOlderSequence)
{
    const qint64 older = addOrder(user, pc, true, false, fixedNow().addDays(-2));
    const qint64 line = addLine(older, cola, 3, 4.5);
    EXPECT_FALSE(listed(true).contains(older));
    EXPECT_TRUE(listed(false).contains(older));
    expectRefusal(errorOf([&] { engine().getOrderDetailByOrderID(locator(), 8, int(older), "opening-A"); }), 211,
        "Die Bestellung wird an einer anderen Kasse bearbeitet.");
    EXPECT_EQ(errorOf([&] {
        engine().processOrderAs(2, locator(), int(older), {{int(line), int(cola)}}, {}, "detail-A", "opening-A");
    }).number(),
        211);
    EXPECT_EQ(errorOf([&] { engine().getOrderDetailByOrderID(locator(), 8, int(older)); }).number(), 211);
    engine().processWareHouseForOrderDetail(8, locator(), int(line), int(cola));
    EXPECT_EQ(stockOf(cola), 7);
    engine().processOrderForOrderDetail(8, locator(), int(older), 4.5);
    EXPECT_GT(
        engine().processPaymentForOrder(8, locator(), int(older), int(user), int(employee), "Bar", 4.5, false), 0);

    // Done set by the single step, then paid.
    const qint64 marked = addOrder(user, pc, false, false);
    addLine(marked, chips, 1, 2.0);
    engine().setDoneFlagOnOrder(8, locator(), int(marked), true);
    EXPECT_GT(
        engine().processPaymentForOrder(8, locator(), int(marked), int(user), int(employee), "Bar", 2.0, false), 0);
    EXPECT_TRUE(orderFlag(marked, "Payed"));

    // Given back by its program: open again, for a counter of ours.
    const qint64 left = addOrder(user, pc, true, false);
    addLine(left, chips, 1, 2.0);
    engine().setDoneFlagOnOrder(8, locator(), int(left), false);
    EXPECT_TRUE(listed(true).contains(left));
    EXPECT_EQ(engine().getOrderDetailByOrderID(locator(), 8, int(left), "opening-A").size(), 1);
}

CAFE_ENGINE_TEST_SUITE(OrderLifeTest);

} // namespace
} // namespace cafe::test
