/*
 * Drives the show commands of modGeneral against a real engine database and checks the windows,
 * dialogs and prompts that result. A command reads the stored rows and hands them to the sales
 * renderers, which fill list windows or the forms registered with FakeScreen. SetUp() points the
 * global state at the test's database, and fillCafe() has to run before the commands, which show
 * what is stored by then. The fixture builds its own set of services, as its base is the engine
 * fixture and not RenderFixture.
 */
#include "admin/core/ModGlobal.h"
#include "admin/core/modDataAccess.h"
#include "admin/core/modGeneral.h"
#include "admin/lists/ListRenderers.h"
#include "admin/lists/SalesRenderers.h"
#include "admin/lists/tests/SalesTestSupport.h"
#include "common/SettingsStore.h"
#include "engine/Registration.h"
#include "testsupport/engine/EngineFixture.h"

#include <QTemporaryDir>

namespace cafe::admin::test {
namespace {

// The read commands through the sales renderers, on a real cafe database of both backends.
class SalesCommandsTest : public cafe::test::EngineTest {
protected:
    // The engine fixture comes first, as locator() names the database of this test. ModGlobal is
    // reached through static calls and outlives a test, so it is cleared before the path, level
    // and employee are set; a clear after them would undo them.
    void SetUp() override
    {
        EngineTest::SetUp();
        KolmDataEngine::registerClasses();
        // The settings root is a temporary folder, so the tests do not mix with settings stored on
        // the machine.
        SettingsStore::setRootFolder(m_settings.path());
        ModGlobal::clear();
        ModGlobal::setDataBasePath(locator());
        ModGlobal::setLoggedInSecurityLevel(0);
        ModGlobal::setLoggedInEmployeeID(1);
    }
    void TearDown() override
    {
        EngineTest::TearDown();
    }

    // A customer's open order with two lines, an order typed at the counter, goods with and without stock,
    // a top-up and a payment form of the cafe's own.
    void fillCafe()
    {
        // Nine o'clock is a quarter of an hour before the fixture's clock.
        const QDateTime placed(QDate(2004, 5, 13), QTime(9, 0));
        const qint64 user = insertRow(QStringLiteral("Tbl_Users"),
            {{"FirstName", QStringLiteral("Max")}, {"LastName", QStringLiteral("Muster")}});
        const qint64 computer = insertRow(QStringLiteral("Tbl_Computer"),
            {{"ComputerName", QStringLiteral("PC01")}, {"Enabled", true}});
        employee = insertRow(QStringLiteral("Tbl_Employees"),
            {{"FirstName", QStringLiteral("Anna")}, {"LastName", QStringLiteral("Kasse")}, {"SecurityLevel", 0}});
        cola = insertRow(QStringLiteral("Tbl_Stocks"),
            {{"StockName", QStringLiteral("Cola")}, {"SinglePrice", 2.5}, {"Description", QStringLiteral("Dose")}});
        // Cola gets a warehouse row and Chips does not. The stock list must still show Chips, with
        // quantity 0 and no date.
        addRow(QStringLiteral("Tbl_WareHouse"),
            {{"StockID", cola}, {"Quantity", 12}, {"InputDate", QStringLiteral("01.05.2004")}});
        const qint64 chips = insertRow(QStringLiteral("Tbl_Stocks"),
            {{"StockName", QStringLiteral("Chips")}, {"SinglePrice", 1.2}, {"Description", QString()}});
        // The total matches the two lines below: 2 times 3,50 plus 1 times 1,20 is 8,20.
        order = insertRow(QStringLiteral("Tbl_Orders"),
            {{"UserID", user}, {"ComputerID", computer}, {"TotalPrice", 8.2}, {"Done", false}, {"Payed", false},
                {"DatePlaced", placed}});
        // The line keeps its own price, 3.5, apart from the stock price of 2.5 set above.
        insertRow(QStringLiteral("Tbl_OrderDetail"),
            {{"OrderID", order}, {"StockID", cola}, {"Quantity", 2}, {"Price", 3.5}});
        insertRow(QStringLiteral("Tbl_OrderDetail"),
            {{"OrderID", order}, {"StockID", chips}, {"Quantity", 1}, {"Price", 1.2}});
        // User and computer 0 stand for an order without a customer or a machine. It is placed an
        // hour earlier, at 08:00.
        insertRow(QStringLiteral("Tbl_Orders"),
            {{"UserID", 0}, {"ComputerID", 0}, {"EmployeeID", employee}, {"TotalPrice", 1.2}, {"Done", true},
                {"Payed", true}, {"DatePlaced", placed.addSecs(-3600)}});
        insertRow(QStringLiteral("Tbl_PaymentForms"),
            {{"PaymentForm", QStringLiteral("Bar")}, {"Description", QStringLiteral("Kasse")}});
        const qint64 account = insertRow(QStringLiteral("Tbl_Accounts"),
            {{"UserID", user}, {"UserName", QStringLiteral("max")}, {"AccountType", QStringLiteral("FLAT")},
                {"AccountAmount", 5.0}, {"CurrentRate", 0.05}});
        // The ACCOUNT payment form is not inserted here: the new database already has it, so its
        // ID is looked up instead of assumed.
        const QVariant accountForm =
            db().scalar(QStringLiteral("SELECT ID FROM Tbl_PaymentForms WHERE PaymentForm = 'ACCOUNT'"));
        // OrderID 0 together with an AccountID makes this a payment for an account, not for goods.
        insertRow(QStringLiteral("Tbl_Payments"),
            {{"UserID", user}, {"EmployeeID", employee}, {"PaymentFormID", accountForm}, {"Amount", 5.0},
                {"PaymentDate", placed}, {"OrderID", 0}, {"AccountID", account}});
        addRow(QStringLiteral("Tbl_ProgressiveRate"), {{"Time", 30.0}, {"Money", 2.5}});
    }

    QTemporaryDir m_settings;
    // Members are built in the order they are declared, and later ones are initialised from
    // earlier ones: services needs prompter, clock, progress, panels and windows, renderers needs
    // others and screen, commands needs renderers, general needs commands. Moving one above what
    // it needs would hand it an object not yet built.
    cafe::test::ManualClock clock{QDateTime(QDate(2004, 5, 13), QTime(9, 15))};
    cafe::test::ScriptedPrompter prompter;
    modDataAccess data{prompter};
    Panels panels;
    ListWindows windows;
    ProgressWindow progress{clock, panels};
    // The event callback does nothing, so no cancel can arrive between two rows.
    RenderServices services{prompter, clock, progress, panels, windows, [] {}};
    FakeScreen screen;
    ListRenderers others{services};
    SalesRenderers renderers{others, services, screen};
    CommandServices commands{prompter, data, renderers, windows, progress, {}, {}};
    modGeneral general{commands};
    // Row IDs given by the database, set in fillCafe() and 0 until then.
    qint64 employee = 0;
    qint64 cola = 0;
    qint64 order = 0;
};

TEST_P(SalesCommandsTest, OrdersAndTheirDetails)
{
    fillCafe();
    general.showAllOrders();
    ListWindow* orders = windows.find(QStringLiteral("frmOrders"));
    ASSERT_NE(orders, nullptr);
    EXPECT_EQ(orders->caption(), QStringLiteral("Alle Bestellungen [2]"));
    EXPECT_EQ(orders->getAction(), QStringLiteral("ViewAllOrders"));
    ASSERT_EQ(orders->list().rowCount(), 2);
    // mid(2) leaves the first two columns out of the comparison. Date and sum appear in German
    // form, 8.2 as 8,20 €.
    EXPECT_EQ(rowTexts(orders->list(), 0).mid(2), (QStringList{QStringLiteral("Max"), QStringLiteral("Muster"),
                                                      QStringLiteral("PC01"), QStringLiteral("13.05.2004 09:00:00"),
                                                      QStringLiteral("8,20 €")}));
    // The counter order falls back to N/A three times: first name, last name and computer.
    EXPECT_EQ(rowTexts(orders->list(), 1).mid(2, 3),
        (QStringList{QStringLiteral("N/A"), QStringLiteral("N/A"), QStringLiteral("N/A")}));

    // The customer and computer names are passed in and end up in the caption, while the ID
    // selects the order.
    general.showOrderDetail(int(order), QStringLiteral("Max Muster"), QStringLiteral("PC01"));
    ListWindow* detail = windows.find(QStringLiteral("frmOrderDetail"));
    ASSERT_NE(detail, nullptr);
    EXPECT_EQ(detail->caption(), QStringLiteral("Bestellungsdetail, Bestellung von Max Muster auf Computer PC01"));
    ASSERT_EQ(detail->list().rowCount(), 2);
    // 3,50 € is the price on the order line, not the 2,50 of the stock table, and it is not
    // multiplied by the quantity of 2.
    EXPECT_EQ(rowTexts(detail->list(), 0).mid(1), (QStringList{QString::number(cola), QStringLiteral("Cola"),
                                                      QStringLiteral("2"), QStringLiteral("3,50 €"),
                                                      QStringLiteral("Open")}));
    EXPECT_EQ(detail->list().currentRow(), 0);
    EXPECT_TRUE(detail->isShown());
    // Browsing all orders took nothing in hand.
    EXPECT_FALSE(db().scalar(QStringLiteral("SELECT Done FROM Tbl_Orders WHERE ID = ?"), {order}).toBool());
    prompter.expectEmpty();
}

TEST_P(SalesCommandsTest, StockPaymentsAndPaymentForms)
{
    fillCafe();
    general.showStockItems();
    ListWindow* stock = windows.find(QStringLiteral("frmStockItems"));
    ASSERT_NE(stock, nullptr);
    // The blank before the closing bracket belongs to the expected caption; the comparison is
    // exact.
    EXPECT_EQ(stock->caption(), QStringLiteral("Alle Waren [2 ]"));
    EXPECT_EQ(stock->getAction(), QStringLiteral("ReadStockItem"));
    // By name: Chips has no warehouse row.
    EXPECT_EQ(rowTexts(stock->list(), 0).mid(1), (QStringList{QStringLiteral("Chips"), QStringLiteral("1,2"),
                                                     QString(), QStringLiteral("0"), QString()}));
    // Prices in the stock list are plain numbers such as 2,5, without the currency form of the
    // payments list.
    EXPECT_EQ(rowTexts(stock->list(), 1).mid(1), (QStringList{QStringLiteral("Cola"), QStringLiteral("2,5"),
                                                     QStringLiteral("Dose"), QStringLiteral("12"),
                                                     QStringLiteral("01.05.2004")}));

    general.showLastAccountPayments();
    // The stock list was opened before this and is not in the record, so just the payments window
    // went through the modal path.
    EXPECT_EQ(screen.modal, QStringList{QStringLiteral("frmPayments")});
    ListWindow* payments = windows.find(QStringLiteral("frmPayments"));
    ASSERT_NE(payments, nullptr);
    EXPECT_EQ(payments->caption(), QStringLiteral("Letzte Account Buchungen aller Mitarbeiter [1]"));
    // Both names are put together last name first, Kasse Anna and Muster Max, where the orders
    // list has separate columns.
    EXPECT_EQ(rowTexts(payments->list(), 0).mid(3), (QStringList{QStringLiteral("Kasse Anna"),
                                                        QStringLiteral("Muster Max"), QStringLiteral("5,00 €"),
                                                        QStringLiteral("ACCOUNT"),
                                                        QStringLiteral("13.05.2004 09:00:00"),
                                                        QStringLiteral("Account")}));

    general.showPaymentForms();
    ListWindow* forms = windows.find(QStringLiteral("frmPaymentForms"));
    ASSERT_NE(forms, nullptr);
    EXPECT_EQ(forms->caption(), QStringLiteral("Alle Zahlungsarten"));
    // One form comes from fillCafe(), the other is the ACCOUNT form the database already had.
    ASSERT_EQ(forms->list().rowCount(), 2);
    EXPECT_EQ(forms->list().cell(0, 1).text, QStringLiteral("ACCOUNT"));
    EXPECT_EQ(rowTexts(forms->list(), 1).mid(1), (QStringList{QStringLiteral("Bar"), QStringLiteral("Kasse")}));
    prompter.expectEmpty();
}

TEST_P(SalesCommandsTest, TariffsAndClientConfiguration)
{
    fillCafe();
    general.showProgressiveRate();
    ListWindow* steps = windows.find(QStringLiteral("frmProgressiveRate"));
    ASSERT_NE(steps, nullptr);
    // The step of time 30 and money 2.5 reads 30 and 2,50 €: the time stays a plain number.
    EXPECT_EQ(rowTexts(steps->list(), 0), (QStringList{QStringLiteral("30"), QStringLiteral("2,50 €")}));

    RecordingForm offers;
    RecordingForm config;
    // FakeScreen returns null for a form that is not registered, so both have to be in place
    // before their command runs. The screen keeps bare pointers, and the two forms live until the
    // end of the test body.
    screen.dialogs.insert(QStringLiteral("frmSpecialOffer"), &offers);
    screen.dialogs.insert(QStringLiteral("frmClientConfig"), &config);
    general.showSpecialOffers();
    // Nothing stored: the engine's defaults in every group.
    EXPECT_EQ(offers.writes.size(), 40);
    EXPECT_EQ(offers.field(QStringLiteral("cboSoStartTime")), QStringLiteral("00:00"));
    EXPECT_EQ(offers.field(QStringLiteral("chkEveryDayActivate")), false);
    general.showClientConfiguration();
    // No shutdown time stored: its box stays as the window's loading left it.
    EXPECT_EQ(config.writes.size(), 15);
    // values gets a key when a control is written, so a missing key proves that the box was not
    // touched; field() would just give an invalid value.
    EXPECT_FALSE(config.values.contains(QStringLiteral("cboShutDownTime")));
    EXPECT_EQ(config.field(QStringLiteral("cboShutDownOption")), QStringLiteral("Shutdown"));
    // The record adds up over the three commands in the order they were called, so the tariff
    // window is in it too.
    EXPECT_EQ(screen.modal, (QStringList{QStringLiteral("frmProgressiveRate"), QStringLiteral("frmSpecialOffer"),
                                QStringLiteral("frmClientConfig")}));
    prompter.expectEmpty();
}

// TEST_P bodies do not run until their suite is instantiated with parameters.
CAFE_ENGINE_TEST_SUITE(SalesCommandsTest);

} // namespace
} // namespace cafe::admin::test
