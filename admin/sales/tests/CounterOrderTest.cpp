/*
 * Tests the counter order in two settings. The input tests drive its search box, quantity box and
 * line list on three fixed goods without a database; the database tests open it through the real
 * renderer, press OK and compare orders, lines and stock in the tables. In the second setting a
 * fake screen runs the test's body at the moment the modal window would show, so the order object
 * exists only during that body. Failures are injected statement by statement, and by stopping the
 * server at COMMIT, to check that an order is stored whole, once, or not at all.
 */
#include "OrderFixture.h"

#include "admin/core/ListWindow.h"
#include "admin/lists/OrdersOnDesk.h"
#include "admin/lists/SalesLists.h"
#include "admin/sales/CounterOrder.h"
#include "admin/sales/OrderPayment.h"
#include "common/Regional.h"
#include "platform/StatementFault.h"
#include "testsupport/LocaleGuard.h"
#include "testsupport/PausedPgServer.h"
#include "testsupport/PgTestCluster.h"
#include "testsupport/WaitFor.h"

#include <QSignalSpy>

using namespace std::chrono_literals;

namespace cafe::admin {
namespace {

const QString search = QStringLiteral("txtStockItemName");
const QString quantity = QStringLiteral("txtQuantity");

// ---- without a database: the goods Cola, Cornflakes and Wasser as the window lists them

class CounterOrderInputTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        test::testApp();
        // Held by a shared pointer that the source lambda copies, so the goods outlive SetUp for
        // as long as the list reads its cells.
        auto goods = std::make_shared<QList<QStringList>>(QList<QStringList>{
            {"1", "Cola", "1,50 €"}, {"2", "Cornflakes", "2,00 €"}, {"3", "Wasser", "1,00 €"}});
        window.List().setSource([goods](int row, int column) { return Cell{goods->at(row).value(column)}; });
        // Must match the number of goods above: the source indexes the list with at(row), which
        // has no row beyond the third.
        window.List().setWrittenRows(3);
        order = std::make_unique<CounterOrder>(
            DialogPresenter::Services{prompter, panels, nullptr}, operations.operations, window);
        QObject::connect(order.get(), &CounterOrder::textSelected,
            [this](const QString& control, int start, int length) {
                // Selections in other boxes are ignored, so a test compares only what the search
                // box highlighted last.
                if (control == search)
                    selection = {start, length};
            });
    }
    void choose(const char* name, const char* count)
    {
        order->setField(search, QString::fromUtf8(name));
        order->setField(quantity, QString::fromUtf8(count));
    }
    // The five cells of an order line: goods id, name, single price, quantity and line total, for
    // example 1, Cola, 1,50 €, 2 and 3.
    QStringList line(int row)
    {
        QStringList texts;
        for (int c = 0; c < 5; ++c)
            texts << window.ListOrder().cell(row, c).text;
        return texts;
    }

    // Prices and totals are compared as German text, such as 9,50 €, so the locale is fixed
    // whatever the machine uses.
    cafe::test::LocaleGuard locale{"de_DE"};
    cafe::test::ScriptedPrompter prompter;
    test::RecordingPanels panels;
    modDataAccess data{prompter};
    test::RecordedOperations operations{prompter, data, panels};
    OrdersOnDesk window;
    // Declared after the prompter, panels, operations and window it is built on, so it is
    // destroyed before them.
    std::unique_ptr<CounterOrder> order;
    // Start and length; -1 for both means that no selection in the search box has been reported
    // yet.
    QPair<int, int> selection{-1, -1};
};

struct SearchCase {
    QStringList typed; // the box's text after each key
    QString shown;
    // Start and length of the completed rest: after "co" the box shows Cola with 2 characters
    // highlighted from position 2.
    QPair<int, int> highlighted;
    // The goods id expected at the end, 0 when nothing was ever chosen.
    int chosen;
};

class QuickSearchTest : public CounterOrderInputTest, public ::testing::WithParamInterface<SearchCase> {};

TEST_P(QuickSearchTest, TypingChoosesTheFirstNameThatBeginsWithTheText)
{
    for (const QString& text : GetParam().typed)
        order->setField(search, text);
    EXPECT_EQ(order->text(search), GetParam().shown);
    EXPECT_EQ(selection, GetParam().highlighted);
    EXPECT_EQ(order->chosenGoods(), GetParam().chosen);
}

// Matching ignores case, and "co" takes Cola because it stands before Cornflakes. "cor" highlights
// the 7 characters left of Cornflakes. "cox" fits no name: the text stays as typed with an empty
// highlight at its end, and the Cola chosen by "co" stays chosen. "x" never had a match, so its id
// is 0.
INSTANTIATE_TEST_SUITE_P(CounterOrder, QuickSearchTest,
    ::testing::Values(SearchCase{{"c", "co"}, "Cola", {2, 2}, 1}, SearchCase{{"c", "co", "cor"}, "Cornflakes", {3, 7}, 2},
        SearchCase{{"c", "co", "cox"}, "cox", {3, 0}, 1}, SearchCase{{"W"}, "Wasser", {1, 5}, 3},
        SearchCase{{"x"}, "x", {1, 0}, 0}));

TEST_F(CounterOrderInputTest, BackspaceCutsBeforeTheCompletionAndTheArrowsWalkTheGoods)
{
    order->setField(search, QStringLiteral("c"));
    order->setField(search, QStringLiteral("co"));
    // Key 8 is Backspace and the second argument is where the highlight starts. Deleting only the
    // highlighted rest would leave "co", which completes to Cola again, so the highlight is moved
    // one character to the left, from 2 to 1, and grows from 2 to 3.
    order->txtStockItemName_KeyDown(8, 2);
    EXPECT_EQ(order->text(search), "Cola");
    EXPECT_EQ(selection, qMakePair(1, 3)) << "the key then removes the highlighted rest";

    order->setField(search, QStringLiteral("C"));
    // With the highlight starting at 1, one step back leaves no typed character, so the box is
    // emptied at once.
    order->txtStockItemName_KeyDown(8, 1);
    EXPECT_EQ(order->text(search), "");
    EXPECT_EQ(order->chosenGoods(), 1) << "an empty box keeps the goods chosen before";

    // Key 40 is the down arrow and 38 the up arrow. The walk starts from Cola, still chosen
    // although the box is empty, and the repeated Wasser and Cola show that it stops at both ends
    // instead of wrapping round.
    const QList<QPair<int, QString>> walk{{40, "Cornflakes"}, {40, "Wasser"}, {40, "Wasser"}, {38, "Cornflakes"},
        {38, "Cola"}, {38, "Cola"}};
    for (const auto& [key, name] : walk) {
        order->txtStockItemName_KeyDown(key, 0);
        EXPECT_EQ(order->text(search), name) << key;
    }
    EXPECT_EQ(order->chosenGoods(), 1);
}

// The keypad's plus and minus step the quantity; whatever else is typed stays as it is, for adding to refuse.
TEST_F(CounterOrderInputTest, TheQuantityStaysAWholeNumberOfAtLeastOneOnTheKeypadMinus)
{
    // The handler runs on key up, when the sign may already stand in the box: "3+" is read as 3
    // and becomes 4. Key 107 is the keypad's plus and 109 its minus. "1-" stays at 1, the lowest
    // quantity, while "-2" is left alone because its last key was a digit, not a step.
    const struct {
        const char* typed;
        int key;
        const char* shown;
    } cases[] = {{"3+", 107, "4"}, {"1-", 109, "1"}, {"5", 109, "4"}, {"-2", 50, "-2"}, {"2,", 188, "2,"},
        {"-2,5", 53, "-2,5"}, {"abc", 65, "abc"}, {"", 8, ""}, {"-1", 49, "-1"}};
    for (const auto& c : cases) {
        order->setField(quantity, QString::fromUtf8(c.typed));
        order->txtQuantity_KeyUp(c.key);
        EXPECT_EQ(order->text(quantity), QString::fromUtf8(c.shown)) << c.typed;
    }
}

// A quantity that is not a whole number from 1 on is refused at its box, named, and no line is added.
TEST_F(CounterOrderInputTest, AQuantityThatIsNoWholeNumberFromOneIsRefusedAtItsBox)
{
    // "0" is the value just under the lower bound, and "10001" shows that there is an upper bound
    // too. "1e2" would be 100 to a number parser that accepts exponents, but is refused here.
    for (const char* typed : {"-1", "abc", "0", "", "1,5", "1e2", "10001"}) {
        SCOPED_TRACE(typed);
        // Goods are chosen in each round, so the quantity is the only reason left for a refusal.
        choose("co", typed);
        prompter.answer(Answer::Ok);
        order->cmdAdd_Click();
        EXPECT_TRUE(prompter.lastQuestion().text.startsWith(QStringLiteral("Menge: ")))
            << prompter.lastQuestion().text.toStdString();
        EXPECT_EQ(order->focusControl(), quantity);
        EXPECT_EQ(order->text(quantity), QString::fromUtf8(typed));
        EXPECT_EQ(window.ListOrder().writtenRows(), 0);
    }
    prompter.expectEmpty();
}

TEST_F(CounterOrderInputTest, AddingWritesTheLineStartsTheNextAndTheTotalFollowsTheLines)
{
    // Nothing is chosen yet: the click asks for an entry, and the total stays empty instead of
    // showing zero.
    prompter.answer(Answer::Ok);
    order->cmdAdd_Click();
    EXPECT_EQ(prompter.lastQuestion().text, "Bitte wählen Sie einen Eintrag aus der Liste.");
    EXPECT_EQ(prompter.lastQuestion().icon, Icon::Exclamation);
    EXPECT_EQ(order->text(QStringLiteral("lblTotalCost")), "");

    choose("co", "2");
    order->cmdAdd_Click();
    // The line total is 2 x 1,50 = 3, written without the currency sign that the single price
    // carries.
    EXPECT_EQ(line(0), (QStringList{"1", "Cola", "1,50 €", "2", "3"}));
    EXPECT_EQ(order->text(search), "");
    EXPECT_EQ(order->chosenGoods(), 0);
    EXPECT_EQ(order->text(quantity), "1");
    EXPECT_EQ(order->focusControl(), search);
    // Adding cleared the choice, so a second click straight after it must not repeat the Cola
    // line.
    prompter.answer(Answer::Ok);
    order->cmdAdd_Click();
    EXPECT_EQ(prompter.lastQuestion().text, "Bitte wählen Sie einen Eintrag aus der Liste.") << "nothing chosen now";

    choose("cor", "1");
    order->cmdAdd_Click();
    choose("co", "3");
    order->cmdAdd_Click();
    // 3,00 for two Cola, 2,00 for Cornflakes and 4,50 for three Cola.
    EXPECT_EQ(order->text(QStringLiteral("lblTotalCost")), "Gesamt: 9,50 €") << "the same goods twice: two lines";
    // Row 2 is the second Cola line; without its 4,50 the total falls to 5,00 while the first Cola
    // line stays.
    window.ListOrder().setCurrentRow(2);
    order->CmdDelete_Click();
    EXPECT_EQ(window.ListOrder().writtenRows(), 2);
    EXPECT_EQ(order->text(QStringLiteral("lblTotalCost")), "Gesamt: 5,00 €");
    prompter.expectEmpty();
}

TEST_F(CounterOrderInputTest, TheGoodsRowHighlightedInTheListIsTheOneAdded)
{
    // Rows count from 0, so row 1 is Cornflakes with goods id 2. No quantity is typed in this
    // test: the line gets the 1 the box starts with.
    window.List().setCurrentRow(1);
    EXPECT_EQ(order->chosenGoods(), 2);
    EXPECT_EQ(order->text(search), "Cornflakes");
    order->cmdAdd_Click();
    EXPECT_EQ(line(0), (QStringList{"2", "Cornflakes", "2,00 €", "1", "2"}));
    EXPECT_EQ(window.List().currentRow(), -1) << "nothing chosen after the line";

    // The search and the arrows highlight what they choose, so the list never shows other goods than are added.
    order->setField(search, QStringLiteral("w"));
    EXPECT_EQ(window.List().currentRow(), 2);
    order->txtStockItemName_KeyDown(38, 0);
    EXPECT_EQ(window.List().currentRow(), 1);
    // A row picked in the list replaces what the arrows chose: Cola is added, not Cornflakes.
    window.List().setCurrentRow(0);
    order->cmdAdd_Click();
    EXPECT_EQ(line(1).at(1), "Cola");
    prompter.expectEmpty();
}

// ---- on the cafe database

// The counter-order window as addOrder fills it from the stock; the body works it while it is "open".
class CounterOrderTest : public test::OrderTest {
protected:
    // Stands in for the real windows. Showing the counter order calls open and returns when that
    // returns, as a modal window would; the other windows do nothing. open must be set first,
    // since calling an empty std::function throws.
    class Screen final : public SalesWindows {
    public:
        std::function<void(OrdersOnDesk&)> open;
        void showModal(ListWindow&) override {}
        void showModal(OrdersOnDesk& window) override { open(window); }
        FieldForm* dialog(const QString&) override { return nullptr; }
        void showDialogModal(const QString&) override {}
        void setHourglass(bool) override {}
    };

    // Runs body on an order built over the stock read from the database. The order is destroyed
    // when body returns, so a test copies what it needs later, such as createdOrder(), into its
    // own variable. asks answers the order's own questions, while the rendering uses the fixture's
    // prompter.
    void takeOrder(Prompter& asks, const std::function<void(CounterOrder&)>& body)
    {
        Screen screen;
        bool opened = false;
        screen.open = [&](OrdersOnDesk& window) {
            opened = true;
            CounterOrder order({asks, panels, nullptr}, operations, window);
            order.Form_Activate();
            body(order);
        };
        ListWindows windows;
        RenderServices render{prompter, progressClock, progress, panels, windows, [] {}};
        renderOrdersOnDesk(data.dbGetStocks(), render, screen);
        // Without this, a window that never opened would skip every check inside body and the test
        // would still pass.
        ASSERT_TRUE(opened);
    }
    void takeOrder(const std::function<void(CounterOrder&)>& body) { takeOrder(prompter, body); }
    static void add(CounterOrder& order, const char* name, int count)
    {
        order.setField(search, QString::fromUtf8(name));
        order.setField(quantity, QString::number(count));
        order.cmdAdd_Click();
    }
    // Read in the order of their IDs, so the result can be compared with the lines as they were
    // added. Price is the total of the line, not of one piece: two Cola give 3.0.
    QList<QVariantList> lines(int order)
    {
        const ResultTable t = db().query(
            QStringLiteral("SELECT StockID, Quantity, Price FROM Tbl_OrderDetail WHERE OrderID = ? ORDER BY ID"), {order});
        QList<QVariantList> rows;
        for (int r = 0; r < t.rowCount(); ++r)
            rows << QVariantList{t.value(r, 0).toInt(), t.value(r, 1).toInt(), t.value(r, 2).toDouble()};
        return rows;
    }
};

TEST_P(CounterOrderTest, OkCreatesOneDoneOrderWithItsLinesTakesTheStockAndOpensThePayment)
{
    ModGlobal::setLoggedInSecurityLevel(2);
    // A customer is current before the order starts, so the zeros checked below show that a
    // counter order is not booked on that customer and that the choice is cleared.
    ModGlobal::setCurrentUserID(anna);
    int order = 0;
    takeOrder([&](CounterOrder& o) {
        EXPECT_EQ(panels.panels[2], CounterOrder::hintText());
        add(o, "Cola", 2);
        add(o, "Cornflakes", 1);
        EXPECT_EQ(o.text(QStringLiteral("lblTotalCost")), "Gesamt: 5,00 €");
        o.cmdOK_Click();
        order = o.createdOrder();
        EXPECT_TRUE(o.completed());
    });
    EXPECT_TRUE(prompter.questions().isEmpty()) << "level 2 goes to the payment without a question";
    ASSERT_NE(paymentDialog(), nullptr);
    EXPECT_EQ(paymentDialog()->action, "PayOrderOnDesk");
    EXPECT_EQ(paymentDialog()->field(QStringLiteral("amount")).toDouble(), 5.0);
    EXPECT_EQ(ModGlobal::getCurrentOrderID(), order);
    EXPECT_EQ(ModGlobal::getCurrentUserID(), 0);

    EXPECT_EQ(count(QStringLiteral("Tbl_Orders")), 1);
    EXPECT_EQ(orderValue(order, "UserID").toInt(), 0);
    EXPECT_EQ(orderValue(order, "ComputerID").toInt(), 0);
    EXPECT_EQ(orderValue(order, "EmployeeID").toInt(), 7);
    EXPECT_EQ(orderValue(order, "TotalPrice").toDouble(), 5.0);
    // A counter order is stored as done at once, and stays unpaid until the payment dialog books
    // it.
    EXPECT_TRUE(orderValue(order, "Done").toBool());
    EXPECT_FALSE(orderValue(order, "Payed").toBool());
    EXPECT_EQ(lines(order), (QList<QVariantList>{{stockIds["Cola"], 2, 3.0}, {stockIds["Cornflakes"], 1, 2.0}}));
    EXPECT_EQ(stock("Cola"), 8);
    EXPECT_EQ(stock("Cornflakes"), 4);
    EXPECT_EQ(stock("Wasser"), 12);
    EXPECT_EQ(panels.panels[2], "") << "the hint goes with the window";
}

TEST_P(CounterOrderTest, LevelZeroIsAskedAndNoLeavesTheOrderDoneAndUnpaid)
{
    takeOrder([&](CounterOrder& o) {
        o.cmdOK_Click();
        EXPECT_FALSE(o.completed()) << "no lines: nothing happens";
        add(o, "Wasser", 3);
        // No declines only the payment: the order is already stored and its 3 Wasser taken,
        // leaving 9 of 12.
        prompter.answer(Answer::No);
        o.cmdOK_Click();
        EXPECT_TRUE(o.completed());
    });
    ASSERT_EQ(prompter.questions().size(), 1);
    EXPECT_EQ(prompter.lastQuestion().text, payOrderQuestionText());
    EXPECT_EQ(prompter.lastQuestion().icon, Icon::Information);
    EXPECT_EQ(prompter.lastQuestion().buttons, Buttons::YesNo);
    EXPECT_EQ(paymentDialog(), nullptr);
    EXPECT_EQ(count(QStringLiteral("Tbl_Orders")), 1);
    EXPECT_EQ(stock("Wasser"), 9);
}

TEST_P(CounterOrderTest, AnOrderTheEngineRefusesKeepsTheDialogAndItsLines)
{
    // At this level the engine refuses the order, so the failure has to leave both tables and the
    // dialog as they were.
    ModGlobal::setLoggedInSecurityLevel(16);
    takeOrder([&](CounterOrder& o) {
        add(o, "Cola", 1);
        prompter.answer(Answer::Ok);
        o.cmdOK_Click();
        EXPECT_FALSE(o.completed());
        EXPECT_EQ(o.createdOrder(), 0);
    });
    EXPECT_EQ(prompter.lastQuestion().icon, Icon::Critical);
    EXPECT_EQ(prompter.lastQuestion().text,
        "Zugriff verweigert! Sie haben nicht genügend Rechte um diese Operation durchzuführen.");
    EXPECT_EQ(count(QStringLiteral("Tbl_Orders")), 0);
    EXPECT_EQ(stock("Cola"), 10);
}

TEST_P(CounterOrderTest, AFailureAtAnyStatementStoresNothingAndOkAgainStoresTheOrderOnce)
{
    ModGlobal::setLoggedInSecurityLevel(2);
    int order = 0;
    takeOrder([&](CounterOrder& o) {
        add(o, "Cola", 2);
        add(o, "Cornflakes", 1);
        // The k-th statement of OK fails, for every k until the order is stored.
        for (int k = 1; k < 100 && !o.completed(); ++k) {
            // k grows by one each round, so the failure moves through the statements of OK until
            // it lies beyond the last one and the order goes through. The limit of 100 only keeps
            // a dialog that never completes from looping for ever.
            StatementFaultScope fault(locator(), k);
            prompter.answer(Answer::Ok);
            o.cmdOK_Click();
            // The checks below hold for failed rounds only; once the order is stored, the tables
            // are no longer empty.
            if (o.completed())
                break;
            EXPECT_EQ(prompter.lastQuestion().icon, Icon::Critical) << k;
            EXPECT_EQ(count(QStringLiteral("Tbl_Orders")), 0) << k;
            EXPECT_EQ(count(QStringLiteral("Tbl_OrderDetail")), 0) << k;
            EXPECT_EQ(stock("Cola"), 10) << k;
            EXPECT_EQ(stock("Cornflakes"), 5) << k;
        }
        // Tells a stored order from a loop that merely ran out of rounds.
        EXPECT_TRUE(o.completed());
        order = o.createdOrder();
    });
    ASSERT_NE(paymentDialog(), nullptr);
    // All the failed rounds together left nothing behind: one order, and the stock lowered once,
    // from 10 to 8 and from 5 to 4.
    EXPECT_EQ(count(QStringLiteral("Tbl_Orders")), 1);
    EXPECT_EQ(lines(order), (QList<QVariantList>{{stockIds["Cola"], 2, 3.0}, {stockIds["Cornflakes"], 1, 2.0}}));
    EXPECT_EQ(stock("Cola"), 8);
    EXPECT_EQ(stock("Cornflakes"), 4);
    EXPECT_EQ(orderValue(order, "TotalPrice").toDouble(), 5.0);
}

// The server stops as the order's COMMIT goes out: it stores the order once it runs again, but the dialog has its
// failure and keeps its lines as sent. OK again stores nothing more and says that the first try was stored.
TEST_P(CounterOrderTest, OkAgainAfterTheServerWasPausedAtCommitStoresTheOrderOnce)
{
    // The pause stops the whole server, so it is done only on PostgreSQL and only on a cluster the
    // test started itself.
    if (GetParam() != Database::Backend::PostgreSQL || !cafe::test::PgTestCluster::instance().ownCluster())
        GTEST_SKIP() << "needs a PostgreSQL server of the test's own to stop";
    ModGlobal::setLoggedInSecurityLevel(2);
    takeOrder([&](CounterOrder& o) {
        add(o, "Cola", 2);
        {
            cafe::test::PauseAtCommit pause(
                cafe::test::PgTestCluster::instance(), QStringLiteral("INSERT INTO Tbl_Orders"), 2s);
            prompter.answer(Answer::Ok);
            o.cmdOK_Click();
            // A failed ASSERT leaves only this lambda; the checks after takeOrder still run.
            ASSERT_TRUE(pause.paused());
            EXPECT_FALSE(o.completed());
            EXPECT_EQ(prompter.lastQuestion().icon, Icon::Critical);
        }
        // The first try is stored only some time after the server runs again. Waiting for its row
        // makes sure that the second OK meets a stored order and not one still being committed.
        ASSERT_TRUE(cafe::test::PausedPgServer::answersAgain(locator()));
        ASSERT_TRUE(cafe::test::waitFor([&] { return count(QStringLiteral("Tbl_Orders")) == 1; },
            cafe::test::ProgramWaitMs));
        // Its lines are what was sent: none is added until OK again has its answer.
        EXPECT_FALSE(o.isControlEnabled(QStringLiteral("cmdAdd")));
        // Calls the click directly although the button is off, so the handler itself must also
        // refuse the line.
        add(o, "Cola", 1);
        prompter.answer(Answer::Ok);
        o.cmdOK_Click();
        EXPECT_TRUE(o.completed());
        EXPECT_EQ(prompter.lastQuestion().text, KeyedWrite::firstTryStoredText());
    });
    EXPECT_NE(paymentDialog(), nullptr) << "then as after a success";
    EXPECT_EQ(count(QStringLiteral("Tbl_Orders")), 1);
    // 10 less the 2 Cola of the first try: neither the second OK nor the refused line took more.
    EXPECT_EQ(stock("Cola"), 8);
}

// Runs the database tests above once for each backend; GetParam() tells which one is in use.
CAFE_ENGINE_TEST_SUITE(CounterOrderTest);

} // namespace
} // namespace cafe::admin
