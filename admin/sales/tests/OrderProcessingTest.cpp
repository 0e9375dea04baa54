#include "OrderFixture.h"

#include "admin/core/ListWindow.h"
#include "admin/core/modGeneral.h"
#include "admin/core/tests/RecordingReports.h"
#include "admin/lists/ListRenderers.h"
#include "admin/lists/SalesRenderers.h"
#include "admin/lists/tests/SalesTestSupport.h"
#include "admin/sales/OrderDetail.h"
#include "admin/sales/OrderPayment.h"
#include "admin/sales/OrdersWindow.h"
#include "admin/sales/PaymentMode.h"
#include "admin/core/GridSelection.h"
#include "common/RecordString.h"
#include "common/Regional.h"
#include "admin/core/KeyedWrite.h"
#include "admin/core/modDataAccess.h"
#include "platform/EngineError.h"
#include "platform/ObjectFactory.h"
#include "platform/StatementFault.h"
#include "testsupport/LostAnswerProxy.h"
#include "testsupport/PausedPgServer.h"

#include <QScopeGuard>

#include <chrono>

namespace cafe::admin {
namespace {

using namespace std::chrono_literals;

// The orders list and the order details as the counter runs them, on the read commands and their renderers;
// the order poll and the mouse pointer are recorded.
class OrderProcessingTest : public test::OrderTest {
protected:
    void SetUp() override
    {
        OrderTest::SetUp();
        QObject::connect(&windows, &ListWindows::loaded, [this](ListWindow* w) {
            if (w->formName() == OrdersWindow::formName())
                new OrdersWindow(*w, prompter, panels, windows, *shownOperations, general, data,
                    {[this](bool on) { poll << on; }, [this](bool on) { pointer << on; }, [this] { ++ordersTold; },
                        &reports});
            else if (w->formName() == OrderDetail::formName())
                new OrderDetail(
                    *w, prompter, panels, windows, *shownOperations, data, commands.orderOpenings, [this] { ++ordersTold; });
        });
    }
    void TearDown() override
    {
        windows.unload(OrderDetail::formName());
        windows.unload(OrdersWindow::formName());
        OrderTest::TearDown();
    }

    ListWindow* ordersList() { return windows.find(OrdersWindow::formName()); }
    // The operations the lists shown from now on are given.
    modOperations* shownOperations = &operations;
    OrdersWindow& orders() { return *OrdersWindow::of(ordersList()); }
    ListWindow* detailWindow() { return windows.find(OrderDetail::formName()); }
    OrderDetail& detail() { return *OrderDetail::of(detailWindow()); }
    QStringList row(const ListModel& list, int r)
    {
        QStringList texts;
        for (int c = 0; c < list.columnCount(); ++c)
            texts << list.cell(r, c).text;
        return texts;
    }
    // Details on the list's row, then the lines marked done by their rows.
    void openDetails(int listRow, const QList<int>& doneLines = {})
    {
        ordersList()->list().setCurrentRow(listRow);
        orders().cmdEdit_Click();
        ASSERT_NE(detailWindow(), nullptr);
        for (int line : doneLines) {
            detailWindow()->list().setCurrentRow(line);
            detail().Grid_DblClick();
        }
    }
    int lines(int order)
    {
        return db().scalar(QStringLiteral("SELECT COUNT(*) FROM Tbl_OrderDetail WHERE OrderID = ?"), {order}).toInt();
    }
    bool done(int order) { return orderValue(order, "Done").toBool(); }
    // The error another counter meets taking the order in hand.
    int errorOf(int order)
    {
        try {
            ObjectFactory::createDataAccess(modDataAccess::progId())->getOrderDetailByOrderID(locator(), 0, order);
        } catch (const EngineError& e) {
            return e.number();
        }
        return 0;
    }
    bool exists(int order)
    {
        return db().scalar(QStringLiteral("SELECT COUNT(*) FROM Tbl_Orders WHERE ID = ?"), {order}).toInt() == 1;
    }

    cafe::test::ManualClock renderClock{QDateTime(QDate(2004, 5, 13), QTime(9, 15))};
    ListWindows windows;
    RenderServices render{prompter, renderClock, progress, panels, windows, [] {}};
    test::FakeScreen screen;
    ListRenderers others{render};
    SalesRenderers renderers{others, render, screen};
    CommandServices commands{prompter, data, renderers, windows, progress, {}, {}};
    modGeneral general{commands};
    QList<bool> poll;
    QList<bool> pointer;
    int ordersTold = 0; // the main window's notice after each write to the orders
    test::RecordingReports reports;
};

TEST_P(OrderProcessingTest, TwoOfThreeLinesDoneAreBookedChargedAndOfferedForPayment)
{
    const int order = placeOrder({{"Cola", 2}, {"Cornflakes", 1}, {"Wasser", 1}});
    general.showOpenOrders();
    ASSERT_NE(ordersList(), nullptr);
    EXPECT_EQ(ordersList()->caption(), "Alle offenen Bestellungen [1]");
    EXPECT_EQ(poll, QList<bool>{false}) << "the poll rests while the open orders show";
    EXPECT_EQ(ordersList()->lblMessage(), OrdersWindow::hintText(QStringLiteral("ViewOpenOrders")));

    openDetails(0, {0, 1});
    EXPECT_EQ(detailWindow()->caption(), "Bestellungsdetail, Bestellung von Anna Muster auf Computer PC01");
    EXPECT_FALSE(ordersList()->isEnabled());
    EXPECT_TRUE(done(order)) << "reading the lines took the order in hand";
    detailWindow()->list().setCurrentRow(2);
    detail().Grid_DblClick();
    detail().Grid_DblClick();
    EXPECT_EQ(detailWindow()->list().cell(2, 5).text, "Open") << "a second double click opens the line again";

    prompter.answer(Answer::Yes);
    prompter.answer(Answer::Ok);
    EXPECT_EQ(ordersTold, 0);
    detail().cmdOK_Click();
    EXPECT_EQ(ordersTold, 1) << "the processed order is counted again at once";
    EXPECT_EQ(prompter.questions().at(0).text, payOrderQuestionText());
    EXPECT_EQ(prompter.questions().at(0).icon, Icon::Question);
    ASSERT_NE(paymentDialog(), nullptr);
    EXPECT_EQ(paymentDialog()->action, "PayOrder");
    EXPECT_EQ(paymentDialog()->field(QStringLiteral("amount")).toDouble(), 5.0);
    EXPECT_EQ(stock("Cola"), 8);
    EXPECT_EQ(stock("Cornflakes"), 4);
    EXPECT_EQ(stock("Wasser"), 12);
    EXPECT_EQ(lines(order), 2) << "the open line is deleted";
    EXPECT_EQ(orderValue(order, "TotalPrice").toDouble(), 5.0);
    EXPECT_EQ(detailWindow(), nullptr);

    // The list read its view again: the processed order is gone, and with it the list.
    EXPECT_EQ(prompter.lastQuestion().text, "Keine Bestellungen zum anzeigen.");
    EXPECT_TRUE(!ordersList() || !ordersList()->isShown());
    EXPECT_EQ(poll.last(), true);
    prompter.expectEmpty();
}

TEST_P(OrderProcessingTest, CancelPutsTheOrderBackAmongTheOpenOnes)
{
    const int order = placeOrder({{"Cola", 1}});
    general.showOpenOrders();
    openDetails(0);
    EXPECT_TRUE(done(order));
    detail().cmdCancel_Click();
    EXPECT_FALSE(done(order));
    EXPECT_EQ(ordersTold, 1);
    ASSERT_NE(ordersList(), nullptr);
    EXPECT_TRUE(ordersList()->isEnabled());
    EXPECT_EQ(ordersList()->caption(), "Alle offenen Bestellungen [1]");
}

// Each order this counter opened is held by its own opening: giving one back writes under that opening's hand,
// whichever order was opened since, and another opening's hand gives nothing back.
TEST_P(OrderProcessingTest, EachOpenedOrderIsWrittenUnderTheHandOfItsOwnOpening)
{
    const int first = placeOrder({{"Cola", 1}});
    const int second = placeOrder({{"Wasser", 1}});
    OrderOpenings& openings = commands.orderOpenings;
    data.dbGetOrderDetailByOrderID(first, openings);
    data.dbGetOrderDetailByOrderID(second, openings);
    ASSERT_TRUE(done(first));
    ASSERT_TRUE(done(second));
    EXPECT_NE(openings.handOf(first), openings.handOf(second));
    const qsizetype before = prompter.questions().size();
    data.dbSetDoneFlagOnOrder(first, false, openings.handOf(first), {});
    EXPECT_FALSE(done(first)) << "given back under its own hand, not under the hand of the order opened last";
    EXPECT_TRUE(done(second));
    EXPECT_EQ(prompter.questions().size(), before);

    prompter.answer(Answer::Ok);
    data.dbSetDoneFlagOnOrder(second, false, openings.handOf(first), {});
    EXPECT_TRUE(done(second));
    EXPECT_EQ(prompter.questions().size(), before + 1);
}

// The details window works on the order it was opened for: another order picked meanwhile elsewhere is not the one
// processed and offered for payment, given back, or deleted.
TEST_P(OrderProcessingTest, TheDetailsWriteTheirOwnOrderWhateverIsPickedMeanwhile)
{
    struct Case {
        const char* way;
        QList<int> doneLines;
        std::function<void()> press;
        std::function<void(int)> check;
    };
    const QList<Case> cases{
        {"OK with a line done", {0},
            [&] {
                prompter.answer(Answer::Yes);
                detail().cmdOK_Click();
            },
            [&](int mine) {
                EXPECT_EQ(lines(mine), 1);
                EXPECT_EQ(orderValue(mine, "TotalPrice").toDouble(), 1.5);
                ASSERT_NE(paymentDialog(), nullptr);
                EXPECT_EQ(paymentDialog()->paidOrder, mine);
            }},
        {"Abbrechen", {}, [&] { detail().cmdCancel_Click(); }, [&](int mine) { EXPECT_FALSE(done(mine)); }},
        {"OK with every line open", {},
            [&] {
                prompter.answer(Answer::Yes);
                detail().cmdOK_Click();
            },
            [&](int mine) { EXPECT_FALSE(exists(mine)); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.way);
        const int mine = placeOrder({{"Cola", 1}, {"Wasser", 1}});
        const int other = placeOrder({{"Cornflakes", 1}});
        general.showOpenOrders();
        ASSERT_NE(ordersList(), nullptr);
        const ListModel& list = ordersList()->list();
        int row = 0;
        while (row < list.writtenRows() && list.cell(row, 0).text != QString::number(mine))
            ++row;
        ASSERT_LT(row, list.writtenRows());
        openDetails(row, c.doneLines);
        ASSERT_TRUE(done(mine));

        ModGlobal::setCurrentOrderID(other);
        c.press();
        c.check(mine);
        EXPECT_EQ(detailWindow(), nullptr);
        EXPECT_TRUE(exists(other));
        EXPECT_FALSE(done(other));
        EXPECT_EQ(lines(other), 1);
        EXPECT_EQ(orderValue(other, "TotalPrice").toDouble(), 2.0);
        prompter.expectEmpty();
    }
}

TEST_P(OrderProcessingTest, AllLinesOpenAskBeforeTheWholeOrderGoes)
{
    const int order = placeOrder({{"Cola", 1}, {"Wasser", 2}});
    const int empty = placeOrder({});
    general.showOpenOrders();
    openDetails(0);
    prompter.answer(Answer::No);
    detail().cmdOK_Click();
    EXPECT_EQ(prompter.lastQuestion().text, OrderDetail::allOpenQuestionText());
    EXPECT_EQ(prompter.lastQuestion().icon, Icon::Exclamation);
    ASSERT_NE(detailWindow(), nullptr) << "No keeps the dialog";

    prompter.answer(Answer::Yes);
    detail().cmdOK_Click();
    EXPECT_FALSE(exists(order));
    EXPECT_EQ(lines(order), 0);
    EXPECT_EQ(stock("Cola"), 10);

    // An order without lines is not taken in hand by opening it; OK asks at once.
    ASSERT_EQ(ordersList()->caption(), "Alle offenen Bestellungen [1]");
    openDetails(0);
    EXPECT_FALSE(done(empty));
    prompter.answer(Answer::Yes).answer(Answer::Ok);
    detail().cmdOK_Click();
    EXPECT_EQ(prompter.questions().at(prompter.questions().size() - 2).text, OrderDetail::allOpenQuestionText());
    EXPECT_EQ(count(QStringLiteral("Tbl_Orders")), 0);
    prompter.expectEmpty();
}

// A level that may not delete keeps the open lines, told so; a done line gone meanwhile refuses the processing
// whole, so that nothing is taken nor charged and the window stays for the line to be opened again.
TEST_P(OrderProcessingTest, RefusedDeletionsKeepTheLinesAndAMissingLineProcessesNothing)
{
    const int order = placeOrder({{"Cola", 2}, {"Cornflakes", 1}, {"Wasser", 1}});
    general.showOpenOrders();
    ModGlobal::setLoggedInSecurityLevel(8);
    openDetails(0, {0, 1});
    // The Cola line went meanwhile.
    db().exec(QStringLiteral("DELETE FROM Tbl_OrderDetail WHERE OrderID = ? AND StockID = ?"), {order, stockIds["Cola"]});
    prompter.answer(Answer::Ok).answer(Answer::Ok);
    detail().cmdOK_Click();
    ASSERT_EQ(prompter.questions().size(), 2);
    EXPECT_EQ(prompter.questions().at(0).text, modGeneral::actionDeniedText());
    EXPECT_EQ(prompter.questions().at(0).icon, Icon::Critical);
    EXPECT_EQ(prompter.questions().at(1).text, "Konnte Anfrage nicht bearbeiten. Das Detail der Bestellung konnte "
                                                "nicht gefunden werden. Mögliche Fehler im Lagerbestand.");
    EXPECT_EQ(prompter.questions().at(1).icon, Icon::Critical);
    EXPECT_EQ(lines(order), 2) << "the refused open line stays";
    EXPECT_EQ(stock("Cola"), 10);
    EXPECT_EQ(stock("Cornflakes"), 5);
    EXPECT_EQ(orderValue(order, "TotalPrice").toDouble(), 6.0);
    ASSERT_NE(detailWindow(), nullptr);

    // The gone line opened again, OK processes the rest.
    detailWindow()->list().setCurrentRow(0);
    detail().Grid_DblClick();
    // The open lines refused again, once, the payment question, then the list read again without the order.
    prompter.answer(Answer::Ok).answer(Answer::No).answer(Answer::Ok);
    detail().cmdOK_Click();
    prompter.expectEmpty();
    EXPECT_EQ(stock("Cornflakes"), 4);
    EXPECT_EQ(orderValue(order, "TotalPrice").toDouble(), 2.0);
    EXPECT_EQ(detailWindow(), nullptr);
    EXPECT_EQ(paymentDialog(), nullptr);
}

// The open lines go with the processing: when it is refused (the order processed at another counter whose hand
// took over), every line stays and the staff get one message.
TEST_P(OrderProcessingTest, ARefusedProcessingKeepsTheOpenLinesWithOneMessage)
{
    const int order = placeOrder({{"Cola", 2}, {"Cornflakes", 1}, {"Wasser", 1}});
    general.showOpenOrders();
    openDetails(0, {0});
    // This counter's hand lapsed (it was busy elsewhere): another one takes the order over and processes it.
    db().exec(QStringLiteral("UPDATE Tbl_Orders SET HeldSince = ? WHERE ID = ?"),
        {orderValue(order, "HeldSince").toDateTime().addDays(-1), order});
    auto other = ObjectFactory::createDataAccess(modDataAccess::progId());
    const QStringList taken = other->getOrderDetailByOrderID(locator(), 0, order, QStringLiteral("elsewhere"));
    other->processOrderAs(0, locator(), order, {{RecordString::split(taken.first()).at(0).toInt(), stockIds["Cola"]}},
        {}, QStringLiteral("elsewhere-ok"), QStringLiteral("elsewhere"));
    const qsizetype before = prompter.questions().size();
    // The refusal; the second answer is for the list read again without the order when the window goes.
    prompter.answer(Answer::Ok).answer(Answer::Ok);
    detail().cmdOK_Click();
    ASSERT_EQ(prompter.questions().size(), before + 1);
    EXPECT_EQ(prompter.questions().at(before).text,
        "Die Bestellung ist schon bearbeitet worden. Es wurde nichts gebucht.");
    EXPECT_EQ(lines(order), 3);
    EXPECT_EQ(stock("Cola"), 8) << "taken once, by the other counter";
    ASSERT_NE(detailWindow(), nullptr);
}

// This counter left the details open past its hand's time and another counter took the order over: its OK takes no
// stock and deletes no line, its Abbrechen gives nothing back; each says so, and the other counter keeps the order.
TEST_P(OrderProcessingTest, ALapsedCountersOkAndAbbrechenLeaveTheOrderToTheCounterThatTookItOver)
{
    for (const bool ok : {true, false}) {
        SCOPED_TRACE(ok ? "OK" : "Abbrechen");
        const int order = placeOrder({{"Cola", 2}, {"Cornflakes", 1}});
        const int cola = stock("Cola");
        general.showOpenOrders();
        openDetails(0, {0});
        db().exec(QStringLiteral("UPDATE Tbl_Orders SET HeldSince = ? WHERE ID = ?"),
            {orderValue(order, "HeldSince").toDateTime().addSecs(-11 * 60), order});
        auto other = ObjectFactory::createDataAccess(modDataAccess::progId());
        const QString elsewhere = QStringLiteral("elsewhere-%1").arg(order);
        const QStringList taken = other->getOrderDetailByOrderID(locator(), 0, order, elsewhere);
        const qsizetype before = prompter.questions().size();
        // The refusal; the second answer is for the list read again without the order when the window goes.
        prompter.answer(Answer::Ok).answer(Answer::Ok);
        if (ok)
            detail().cmdOK_Click();
        else
            detail().cmdCancel_Click();
        ASSERT_GT(prompter.questions().size(), before);
        EXPECT_EQ(prompter.questions().at(before).text,
            "Die Bestellung ist inzwischen an einer anderen Kasse geöffnet worden und kann hier nicht mehr bearbeitet "
            "werden. Es wurde nichts gebucht.");
        EXPECT_EQ(lines(order), 2);
        EXPECT_EQ(stock("Cola"), cola);
        EXPECT_EQ(orderValue(order, "HeldBy").toString(), elsewhere);
        windows.unload(OrderDetail::formName());
        windows.unload(OrdersWindow::formName());
        EXPECT_EQ(other->processOrderAs(0, locator(), order,
                      {{RecordString::split(taken.first()).at(0).toInt(), stockIds["Cola"]}}, {}, elsewhere + "-ok",
                      elsewhere),
            order);
        EXPECT_EQ(stock("Cola"), cola - 2);
    }
}

// Another counter took the order in hand, or processed it, after this counter's list of open orders was read:
// its details are refused and nothing is taken twice.
TEST_P(OrderProcessingTest, AnOrderTakenElsewhereIsRefusedFromAListReadBefore)
{
    const struct {
        const char* elsewhere;
        bool processed;
    } cases[] = {{"in hand at another counter", false}, {"processed at another counter", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.elsewhere);
        db().exec(QStringLiteral("DELETE FROM Tbl_OrderDetail"));
        db().exec(QStringLiteral("DELETE FROM Tbl_Orders"));
        db().exec(QStringLiteral("UPDATE Tbl_WareHouse SET Quantity = 10"));
        const int order = placeOrder({{"Cola", 6}});
        general.showOpenOrders();
        auto other = ObjectFactory::createDataAccess(modDataAccess::progId());
        const QStringList taken = other->getOrderDetailByOrderID(locator(), 0, order);
        if (c.processed)
            other->processOrderAs(0, locator(), order,
                {{RecordString::split(taken.first()).at(0).toInt(), stockIds["Cola"]}}, {}, QStringLiteral("elsewhere"));
        prompter.answer(Answer::Ok);
        ordersList()->list().setCurrentRow(0);
        orders().cmdEdit_Click();
        EXPECT_EQ(detailWindow(), nullptr);
        EXPECT_TRUE(prompter.lastQuestion().text.startsWith(c.processed
                ? QStringLiteral("Die Bestellung ist schon bearbeitet worden.")
                : QStringLiteral("Die Bestellung wird seit ")))
            << prompter.lastQuestion().text.toStdString();
        EXPECT_EQ(stock("Cola"), c.processed ? 4 : 10);
        EXPECT_TRUE(done(order));
        windows.unload(OrdersWindow::formName());
    }
}

// The k-th statement of OK fails, for every statement of its first try: the window stays with nothing taken nor
// charged, and OK again processes the order once.
TEST_P(OrderProcessingTest, AFailureAtAnyStatementTakesNothingAndOkAgainProcessesOnce)
{
    // How many statements OK again runs, counted on an order of the same lines, after a keyed write that took away
    // the old keys (which a write does once an hour).
    ObjectFactory::createDataAccess(modDataAccess::progId())
        ->createCounterOrderAs(0, locator(), 7, 0.0, {}, QStringLiteral("earlier"));
    const int counted = placeOrder({{"Cola", 2}, {"Cornflakes", 1}});
    general.showOpenOrders();
    openDetails(0, {0, 1});
    {
        StatementFaultScope fault(locator(), 1);
        prompter.answer(Answer::Ok);
        detail().cmdOK_Click();
    }
    windows.unload(OrdersWindow::formName()); // whose reading again would count
    StatementFault::count(locator());
    prompter.answer(Answer::No);
    detail().cmdOK_Click();
    const int statements = StatementFault::counted();
    StatementFault::disarm();
    ASSERT_EQ(detailWindow(), nullptr);
    ASSERT_EQ(stock("Cola"), 8);
    db().exec(QStringLiteral("UPDATE Tbl_WareHouse SET Quantity = 10"));

    const int order = placeOrder({{"Cola", 2}, {"Cornflakes", 1}});
    db().exec(QStringLiteral("UPDATE Tbl_Orders SET TotalPrice = 1.0 WHERE ID = ?"), {order});
    general.showOpenOrders();
    openDetails(0, {0, 1});
    for (int k = 1; k <= statements; ++k) {
        {
            StatementFaultScope fault(locator(), k);
            prompter.answer(Answer::Ok);
            detail().cmdOK_Click();
            EXPECT_TRUE(StatementFault::fired()) << k;
        }
        ASSERT_NE(detailWindow(), nullptr) << k;
        EXPECT_EQ(prompter.lastQuestion().icon, Icon::Critical) << k;
        EXPECT_EQ(stock("Cola"), 10) << k;
        EXPECT_EQ(stock("Cornflakes"), 10) << k;
        EXPECT_EQ(orderValue(order, "TotalPrice").toDouble(), 1.0) << k;
    }
    prompter.answer(Answer::No).answer(Answer::Ok);
    detail().cmdOK_Click();
    prompter.expectEmpty();
    EXPECT_EQ(detailWindow(), nullptr);
    EXPECT_EQ(stock("Cola"), 8);
    EXPECT_EQ(stock("Cornflakes"), 9);
    EXPECT_EQ(lines(order), 2);
    EXPECT_EQ(orderValue(order, "TotalPrice").toDouble(), 5.0);
    EXPECT_NE(counted, order);
}

// The server stops as the COMMIT of the taking in hand goes out: the details do not open, but opening them again
// gets the order that this opening's first try took in hand, where another counter's is refused.
TEST_P(OrderProcessingTest, OpeningAgainAfterTheServerWasPausedAtCommitGetsTheOrder)
{
    if (GetParam() != Database::Backend::PostgreSQL || !cafe::test::PgTestCluster::instance().ownCluster())
        GTEST_SKIP() << "needs a PostgreSQL server of the test's own to stop";
    const int order = placeOrder({{"Cola", 1}});
    general.showOpenOrders();
    {
        cafe::test::PauseAtCommit pause(
            cafe::test::PgTestCluster::instance(), QStringLiteral("UPDATE Tbl_Orders SET Done"), 2s);
        prompter.answer(Answer::Ok);
        ordersList()->list().setCurrentRow(0);
        orders().cmdEdit_Click();
        ASSERT_TRUE(pause.paused());
        EXPECT_EQ(detailWindow(), nullptr);
    }
    ASSERT_TRUE(cafe::test::PausedPgServer::answersAgain(locator()));
    ASSERT_TRUE(cafe::test::waitFor([&] { return done(order); }, cafe::test::ProgramWaitMs));
    EXPECT_EQ(errorOf(order), 211) << "another counter";
    openDetails(0);
    EXPECT_EQ(detailWindow()->list().writtenRows(), 1);
    detail().cmdCancel_Click();
    EXPECT_FALSE(done(order));
    prompter.expectEmpty();
}

// The server stops as the processing's COMMIT goes out: it takes the stock once it runs again, but the window has
// its failure. OK again takes nothing more and says that the first try was stored; Abbrechen does not make the
// processed order open again.
TEST_P(OrderProcessingTest, AfterTheServerWasPausedAtCommitTheStockIsTakenOnceAndCharged)
{
    if (GetParam() != Database::Backend::PostgreSQL || !cafe::test::PgTestCluster::instance().ownCluster())
        GTEST_SKIP() << "needs a PostgreSQL server of the test's own to stop";
    for (const bool okAgain : {true, false}) {
        SCOPED_TRACE(okAgain ? "OK again" : "Abbrechen");
        db().exec(QStringLiteral("UPDATE Tbl_WareHouse SET Quantity = 10"));
        const int order = placeOrder({{"Cola", 2}, {"Cornflakes", 3}});
        general.showOpenOrders();
        openDetails(0, {0, 1});
        {
            cafe::test::PauseAtCommit pause(
                cafe::test::PgTestCluster::instance(), QStringLiteral("UPDATE Tbl_WareHouse"), 2s);
            prompter.answer(Answer::Ok);
            detail().cmdOK_Click();
            ASSERT_TRUE(pause.paused());
            EXPECT_EQ(prompter.lastQuestion().icon, Icon::Critical);
            ASSERT_NE(detailWindow(), nullptr);
        }
        ASSERT_TRUE(cafe::test::PausedPgServer::answersAgain(locator()));
        ASSERT_TRUE(cafe::test::waitFor([&] { return stock("Cola") == 8; }, cafe::test::ProgramWaitMs));
        const qsizetype before = prompter.questions().size();
        // Then the list is read again, without the order.
        if (okAgain) {
            prompter.answer(Answer::Ok).answer(Answer::No).answer(Answer::Ok);
            detail().cmdOK_Click();
            ASSERT_EQ(prompter.questions().size(), before + 3);
            EXPECT_EQ(prompter.questions().at(before).text, KeyedWrite::firstTryStoredText());
            EXPECT_EQ(prompter.questions().at(before + 1).text, payOrderQuestionText());
        } else {
            prompter.answer(Answer::Ok).answer(Answer::Ok);
            detail().cmdCancel_Click();
            ASSERT_EQ(prompter.questions().size(), before + 2);
            EXPECT_EQ(prompter.questions().at(before).text,
                "Die Bestellung ist schon bearbeitet worden. Es wurde nichts gebucht.");
        }
        prompter.expectEmpty();
        EXPECT_EQ(detailWindow(), nullptr);
        EXPECT_EQ(stock("Cola"), 8);
        EXPECT_EQ(stock("Cornflakes"), 7);
        EXPECT_EQ(orderValue(order, "TotalPrice").toDouble(), 9.0);
        EXPECT_TRUE(done(order));
        windows.unload(OrdersWindow::formName());
    }
}

// The answer to the processing's COMMIT is lost on the wire, after the server took the stock and charged the order:
// the window has its failure. OK again takes nothing more, says that the first try was stored and offers the payment;
// the order is done, charged with its done lines and without the open one, whose stock stays.
TEST_P(OrderProcessingTest, AProcessingWhoseAnswerWasLostOnTheWireTakesTheStockOnceAndChargesIt)
{
    if (GetParam() != Database::Backend::PostgreSQL)
        GTEST_SKIP() << "the answer is lost between a PostgreSQL server and the counter";
    cafe::test::LostAnswerProxy wire(locator());
    ModGlobal::setDataBasePath(wire.locator());
    const auto direct = qScopeGuard([&] { ModGlobal::setDataBasePath(locator()); });
    const int order = placeOrder({{"Cola", 2}, {"Cornflakes", 3}, {"Wasser", 1}});
    general.showOpenOrders();
    openDetails(0, {0, 1});
    wire.loseAnswerOfCommit(QStringLiteral("UPDATE Tbl_Orders SET TotalPrice"));
    prompter.answer(Answer::Ok);
    detail().cmdOK_Click();
    ASSERT_TRUE(wire.lost());
    EXPECT_EQ(prompter.lastQuestion().icon, Icon::Critical);
    ASSERT_NE(detailWindow(), nullptr);
    EXPECT_EQ(stock("Cola"), 8) << "the server carried the processing out";

    const qsizetype before = prompter.questions().size();
    prompter.answer(Answer::Ok).answer(Answer::No).answer(Answer::Ok);
    detail().cmdOK_Click();
    ASSERT_EQ(prompter.questions().size(), before + 3);
    EXPECT_EQ(prompter.questions().at(before).text, KeyedWrite::firstTryStoredText());
    EXPECT_EQ(prompter.questions().at(before + 1).text, payOrderQuestionText());
    prompter.expectEmpty();
    EXPECT_EQ(detailWindow(), nullptr);
    EXPECT_EQ(stock("Cola"), 8);
    EXPECT_EQ(stock("Cornflakes"), 2);
    EXPECT_EQ(stock("Wasser"), 12);
    EXPECT_EQ(lines(order), 2);
    EXPECT_EQ(orderValue(order, "TotalPrice").toDouble(), 9.0);
    EXPECT_TRUE(done(order));
    EXPECT_EQ(errorOf(order), 211) << "another counter";
}

TEST_P(OrderProcessingTest, DetailsOfTheOtherViewsOnlyShowTheLines)
{
    const int order = placeOrder({{"Cola", 1}});
    db().exec(QStringLiteral("UPDATE Tbl_Orders SET Done = TRUE"));
    for (const char* view : {"showAllOrders", "showNotPayedOrders"}) {
        SCOPED_TRACE(view);
        QString(view) == "showAllOrders" ? general.showAllOrders() : general.showNotPayedOrders();
        openDetails(0, {0});
        EXPECT_EQ(detailWindow()->list().cell(0, 5).text, "Open");
        detail().cmdOK_Click(); // OK cannot be pressed: no question
        EXPECT_FALSE(detailWindow()->isSwitchedOn(QStringLiteral("cmdOK")));
        detail().cmdCancel_Click();
        EXPECT_TRUE(done(order)) << "a processed order never becomes open again";
        EXPECT_EQ(stock("Cola"), 10);
        ASSERT_NE(ordersList(), nullptr);
        EXPECT_TRUE(ordersList()->isEnabled());
    }
    EXPECT_EQ(poll, (QList<bool>{true, true, true, true})) << "other views keep the poll running";
}

TEST_P(OrderProcessingTest, TheListNamesWhatAnOrderLacksAndTheOpenViewNeedsCustomerAndComputer)
{
    placeOrder({{"Cola", 1}});
    insertRow(QStringLiteral("Tbl_Orders"), {{"UserID", 0}, {"ComputerID", pc01}, {"TotalPrice", 1.0}, {"Done", false},
        {"Payed", false}, {"DatePlaced", QDateTime(QDate(2004, 5, 13), QTime(8, 0))}});
    insertRow(QStringLiteral("Tbl_Orders"), {{"UserID", 0}, {"ComputerID", 0}, {"EmployeeID", 7}, {"TotalPrice", 2.0},
        {"Done", true}, {"Payed", false}, {"DatePlaced", QDateTime(QDate(2004, 5, 13), QTime(7, 0))}});
    general.showOpenOrders();
    EXPECT_EQ(ordersList()->caption(), "Alle offenen Bestellungen [1]");
    general.showAllOrders();
    EXPECT_EQ(poll, (QList<bool>{false, true})) << "another view in the same window starts the poll again";
    const ListModel& list = ordersList()->list();
    EXPECT_EQ(row(list, 1).mid(2, 3), (QStringList{"N/A", "N/A", "PC01"}));
    EXPECT_EQ(row(list, 2).mid(2, 3), (QStringList{"N/A", "N/A", "N/A"}));
}

TEST_P(OrderProcessingTest, DeleteTakesTheSelectedOrdersInOneBatchAndKeepsThePointerRight)
{
    const int first = placeOrder({{"Cola", 1}});
    const int second = placeOrder({{"Wasser", 1}});
    const int third = placeOrder({{"Cornflakes", 1}});
    general.showAllOrders();
    ListModel& list = ordersList()->list();
    list.setCurrentRow(-1);
    prompter.answer(Answer::Yes).answer(Answer::Ok);
    orders().CmdDelete_Click();
    EXPECT_EQ(prompter.lastQuestion().text, noEntrySelectedText());
    EXPECT_EQ(pointer, (QList<bool>{true, false}));

    list.setSelection(1, 0);
    prompter.answer(Answer::Yes);
    orders().CmdDelete_Click();
    EXPECT_EQ(prompter.lastQuestion().text, deleteQuestionText());
    EXPECT_EQ(list.writtenRows(), 1);
    EXPECT_EQ(list.cell(0, 0).text, QString::number(first)) << "newest first: the two newest went";
    EXPECT_TRUE(ordersList()->caption().endsWith(QStringLiteral(" [1]"))) << ordersList()->caption().toStdString();
    EXPECT_FALSE(exists(second));
    EXPECT_FALSE(exists(third));
    EXPECT_EQ(ordersTold, 1);
    EXPECT_EQ(lines(second) + lines(third), 0);

    ModGlobal::setLoggedInSecurityLevel(4);
    list.setCurrentRow(0);
    prompter.answer(Answer::Yes).answer(Answer::Ok);
    orders().CmdDelete_Click();
    EXPECT_EQ(prompter.lastQuestion().icon, Icon::Critical);
    EXPECT_EQ(list.writtenRows(), 1) << "a refused batch keeps the rows";
    prompter.expectEmpty();
}

// The real payment dialog: it books with the form "Bar", or is cancelled after the engine refused.
class PayingDialogs final : public Dialogs {
public:
    PayingDialogs(Prompter& prompter, modDataAccess& data, StatusPanel& status, std::function<void()> ordersChanged)
        : m_prompter(prompter), m_data(data), m_status(status), m_ordersChanged(std::move(ordersChanged))
    {
    }
    EditorDialog& dialog(const QString& formName) override
    {
        if (!m_payment) {
            ++opened;
            m_payment = std::make_unique<PaymentMode>(
                DialogPresenter::Services{m_prompter, m_status, this}, m_data, m_ordersChanged);
            m_payment->whileModal = [](DialogPresenter& d) {
                d.Form_Activate();
                d.setField(QStringLiteral("txtAmount"), Regional::currencyText(d.field(QStringLiteral("amount")).toDouble()));
                d.setField(QStringLiteral("txtPaymentMode"), QStringLiteral("Bar"));
                auto& p = static_cast<PaymentMode&>(d);
                p.cmdOK_Click();
                if (p.isShown())
                    p.cmdCancel_Click();
            };
        }
        Q_UNUSED(formName);
        return *m_payment;
    }
    EditorDialog* find(const QString&) override { return m_payment.get(); }
    void unload(const QString&) override { m_done.push_back(std::move(m_payment)); }

    int opened = 0;

private:
    Prompter& m_prompter;
    modDataAccess& m_data;
    StatusPanel& m_status;
    std::function<void()> m_ordersChanged;
    std::unique_ptr<PaymentMode> m_payment;
    std::vector<std::unique_ptr<PaymentMode>> m_done;
};

TEST_P(OrderProcessingTest, PayingARowDropsItOnlyWhenThePaymentWasBooked)
{
    PayingDialogs paying(prompter, data, panels, [this] { ++ordersTold; });
    OperationServices real{prompter, data, paying, fillers, progress, panels, printer, {}};
    modOperations payingOperations{real};
    shownOperations = &payingOperations;
    const int open = placeOrder({{"Cola", 1}});
    const int unpaid = placeOrder({{"Wasser", 2}});
    db().exec(QStringLiteral("UPDATE Tbl_Orders SET Done = TRUE WHERE ID = ?"), {unpaid});
    ModGlobal::setCurrentUserID(pc01 + 100); // another customer chosen elsewhere
    general.showAllOrders();
    ListModel& list = ordersList()->list();
    ASSERT_EQ(list.cell(0, 0).text, QString::number(unpaid));

    list.setCurrentRow(1);
    prompter.answer(Answer::Ok);
    orders().cmdProcessPayment_Click();
    EXPECT_EQ(prompter.lastQuestion().text, OrdersWindow::notPayableText()) << "an open order cannot be paid";
    EXPECT_EQ(paying.opened, 0);
    EXPECT_EQ(list.writtenRows(), 2) << "the row stays for a later payment";
    EXPECT_FALSE(orderValue(open, "Payed").toBool());

    list.setCurrentRow(0);
    orders().cmdProcessPayment_Click();
    EXPECT_TRUE(orderValue(unpaid, "Payed").toBool());
    EXPECT_EQ(ordersTold, 1) << "the paid order is counted again at once";
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT UserID FROM Tbl_Payments")).toInt(), anna);
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT Amount FROM Tbl_Payments")).toDouble(), 2.0);
    EXPECT_EQ(list.writtenRows(), 1);
    EXPECT_EQ(list.cell(0, 0).text, QString::number(open));
    EXPECT_TRUE(ordersList()->caption().endsWith(QStringLiteral(" [1]"))) << ordersList()->caption().toStdString();

    // The paid order listed again: told so before any payment dialog, and paid once.
    general.showAllOrders();
    ASSERT_EQ(list.cell(0, 0).text, QString::number(unpaid));
    list.setCurrentRow(0);
    prompter.answer(Answer::Ok);
    orders().cmdProcessPayment_Click();
    EXPECT_EQ(prompter.lastQuestion().text, OrdersWindow::notPayableText());
    EXPECT_EQ(paying.opened, 1);
    EXPECT_EQ(count(QStringLiteral("Tbl_Payments")), 1);
    test::settle();
    shownOperations = &operations;
    prompter.expectEmpty();
}

// The last row of "Nicht bezahlte Bestellungen" paid or deleted from it: the list stays where the cashier's keys
// are, with a message line that says it is empty (no hint takes its place), and not empty under its last caption.
TEST_P(OrderProcessingTest, AViewEmptiedByItsLastPaymentOrDeletionStaysOpenAndSaysSo)
{
    PayingDialogs paying(prompter, data, panels, [this] { ++ordersTold; });
    OperationServices real{prompter, data, paying, fillers, progress, panels, printer, {}};
    modOperations payingOperations{real};
    shownOperations = &payingOperations;
    for (const bool pay : {true, false}) {
        SCOPED_TRACE(pay ? "paid" : "deleted");
        const int order = placeOrder({{"Wasser", 1}});
        db().exec(QStringLiteral("UPDATE Tbl_Orders SET Done = TRUE WHERE ID = ?"), {order});
        ModGlobal::setCurrentUserID(0);
        general.showNotPayedOrders();
        ASSERT_NE(ordersList(), nullptr);
        ListModel& list = ordersList()->list();
        ASSERT_EQ(list.writtenRows(), 1);
        list.setSelection(0, 0);
        if (pay) {
            orders().cmdProcessPayment_Click();
            EXPECT_TRUE(orderValue(order, "Payed").toBool());
        } else {
            prompter.answer(Answer::Yes);
            orders().CmdDelete_Click();
            EXPECT_FALSE(exists(order));
        }
        ASSERT_NE(ordersList(), nullptr) << "still open";
        EXPECT_EQ(ordersList()->list().writtenRows(), 0);
        EXPECT_EQ(ordersList()->caption(), QStringLiteral("Nicht bezahlte Bestellungen [0]"));
        EXPECT_EQ(ordersList()->lblMessage(), OrdersWindow::emptiedText());
        orders().Form_Activate(); // the window active again after the payment dialog
        EXPECT_EQ(ordersList()->lblMessage(), OrdersWindow::emptiedText());
        windows.unload(OrdersWindow::formName());
    }
    test::settle();
    shownOperations = &operations;
    prompter.expectEmpty();
}

// An order in another counter's hand has taken no stock yet: "Zahlung einleiten" says so before any dialog, until
// that counter processed it.
TEST_P(OrderProcessingTest, AnOrderInHandElsewhereIsPaidOnlyOnceProcessed)
{
    PayingDialogs paying(prompter, data, panels, [this] { ++ordersTold; });
    OperationServices real{prompter, data, paying, fillers, progress, panels, printer, {}};
    modOperations payingOperations{real};
    shownOperations = &payingOperations;
    const int order = placeOrder({{"Wasser", 2}});
    auto other = ObjectFactory::createDataAccess(modDataAccess::progId());
    const QStringList taken = other->getOrderDetailByOrderID(locator(), 0, order, QStringLiteral("elsewhere"));
    prompter.answer(Answer::Ok); // "Keine Bestellungen zum anzeigen."
    general.showNotPayedOrders();
    EXPECT_EQ(ordersList(), nullptr) << "not among the orders to be paid";
    general.showAllOrders();
    ListModel& list = ordersList()->list();
    list.setCurrentRow(0);
    prompter.answer(Answer::Ok);
    orders().cmdProcessPayment_Click();
    EXPECT_EQ(prompter.lastQuestion().text, OrdersWindow::notPayableText());
    EXPECT_EQ(paying.opened, 0);
    EXPECT_EQ(count(QStringLiteral("Tbl_Payments")), 0);

    other->processOrderAs(0, locator(), order, {{RecordString::split(taken.first()).at(0).toInt(), stockIds["Wasser"]}},
        {}, QStringLiteral("elsewhere-ok"), QStringLiteral("elsewhere"));
    orders().cmdProcessPayment_Click();
    EXPECT_EQ(paying.opened, 1);
    EXPECT_TRUE(orderValue(order, "Payed").toBool());
    EXPECT_EQ(stock("Wasser"), 10);
    test::settle();
    shownOperations = &operations;
    prompter.expectEmpty();
}

TEST_P(OrderProcessingTest, TheInvoiceIsTheRowsOrdersAndEveryRowCommandNeedsARow)
{
    const int order = placeOrder({{"Cola", 1}});
    general.showAllOrders();
    ordersList()->list().setCurrentRow(-1);
    for (auto command : {&OrdersWindow::cmdEdit_Click, &OrdersWindow::cmdProcessPayment_Click,
             &OrdersWindow::cmdPrintInvoice_Click}) {
        prompter.answer(Answer::Ok);
        (orders().*command)();
        EXPECT_EQ(prompter.lastQuestion().text, noEntrySelectedText());
        EXPECT_EQ(prompter.lastQuestion().icon, Icon::Exclamation);
    }
    ordersList()->list().setCurrentRow(0);
    orders().cmdPrintInvoice_Click();
    EXPECT_EQ(reports.calls, QStringList{QStringLiteral("printOrderInvoiceByOrder(%1)").arg(order)});
    EXPECT_EQ(ModGlobal::getCurrentOrderID(), order);
}

CAFE_ENGINE_TEST_SUITE(OrderProcessingTest);

} // namespace
} // namespace cafe::admin
