/*
 * Drives the engine's create, change and payment calls with values just outside and exactly on
 * their limits, against a real test database. Each test fills tables of named lambdas, runs each
 * one through errorOf, and expects ERR_INVALID_ARGUMENT. It then reads the tables back, because a
 * correct error number alone would not show that nothing was written. Row counts catch added rows,
 * and single values catch rows changed in place. Accepted calls come after those checks, since
 * they alter the same rows.
 */
#include "engine/tests/orders/OrdersFixture.h"
#include "enginecore/SessionSupport.h"

#include <functional>
#include <limits>

namespace cafe::test {
namespace {

using engine::session::ERR_INVALID_ARGUMENT;

// Quantities, totals and names on every path that stores them: what no cafe sells or names is refused with the
// engine's error for invalid input before anything is written, and the stock never wraps.
class InputLimitsTest : public OrdersTest {
protected:
    void SetUp() override
    {
        OrdersTest::SetUp();
        // The starting level matters to the tests: 100000 pieces leave room for exactly 900000
        // more below the limit of 1000000.
        cola = addStock(QStringLiteral("Cola"), 1.5, 100000);
        order = addOrder(0, 0, false, false);
    }
    qint64 stockLevel() { return valueOf("SELECT Quantity FROM Tbl_WareHouse WHERE StockID = ?", {cola}).toLongLong(); }
    int counterOrder(int quantity, double price, double total)
    {
        // The line's price and the order's total are passed separately, so a test can put one of
        // them out of range while the other stays ordinary. The price is for the whole line, not
        // per piece: 10000 pieces at 1.5 are passed as 15000.
        return engine().createCounterOrderAs(0, locator(), 1, total, {OrderLine{int(cola), quantity, price}});
    }

    // A workstation order of one line by customer 7 at computer 3.
    int workstationOrder(int quantity, double price)
    {
        // The last argument is built from quantity and price, so calls with different numbers send
        // different texts. Two calls with the same numbers would send the same one.
        return engine().createWorkstationOrderAs(0, locator(), 7, 3, {OrderLine{int(cola), quantity, price}},
            QStringLiteral("window-%1-%2").arg(quantity).arg(price));
    }

    qint64 cola = 0;
    qint64 order = 0;
};

TEST_P(InputLimitsTest, QuantitiesAndTotalsOutsideTheirLimitsAreRefusedAndTheStockKeeps)
{
    // One cent above the limit of 1000000, the smallest step past it in whole cents.
    const double tooMuch = 1000000.01;
    const int intMax = std::numeric_limits<int>::max();
    // The calls are stored as functions and not run here, so that each one can be made inside
    // errorOf under its own name. The lambdas capture by reference and must not outlive this test.
    const struct {
        const char* name;
        std::function<void()> call;
    } refused[] = {
        {"counter order of no pieces", [&] { counterOrder(0, 0, 1.5); }},
        {"counter order of -2", [&] { counterOrder(-2, -3.0, 3.0); }},
        {"counter order of 10001", [&] { counterOrder(10001, 15001.5, 15001.5); }},
        {"counter order of a wrapped count", [&] { counterOrder(std::numeric_limits<int>::min(), 1.5, 1.5); }},
        {"counter order above the money limit", [&] { counterOrder(1, 1.5, 149999999999998.0); }},
        {"counter line above the money limit", [&] { counterOrder(1, tooMuch, 1.5); }},
        {"workstation line of no pieces", [&] { workstationOrder(0, 0); }},
        {"workstation line of 10001", [&] { workstationOrder(10001, 1.5); }},
        {"workstation order above the money limit", [&] { workstationOrder(1, tooMuch); }},
        {"workstation order below nothing", [&] { workstationOrder(1, -1); }},
        {"stock item of a level past the limit",
            [&] { engine().createStockItemAs(0, locator(), "Fanta", 1.5, "", 1000001, ""); }},
        {"stock item of a price below nothing", [&] { engine().createStockItemAs(0, locator(), "Fanta", -1, "", 1, ""); }},
        {"stock level raised past the limit",
            [&] {
                const StockFields item{"Cola", 1.5, "", "01.03.2026"};
                // Passing the same item as the opened and the edited state leaves the quantity as
                // the only change. It is added to the stored level: 100000 + 900001 = 1000001, one
                // past the limit.
                engine().changeStockItemAs(0, locator(), int(cola), item, item, 900001);
            }},
        {"stock level changed by a wrapped count",
            [&] {
                const StockFields item{"Cola", 1.5, "", "01.03.2026"};
                // 100000 + 2147483647 does not fit into a 32-bit int and would wrap to
                // -2147383649, which a check for the upper limit alone would let through.
                engine().changeStockItemAs(0, locator(), int(cola), item, item, intMax);
            }},
    };
    for (const auto& c : refused) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(errorOf(c.call).number(), ERR_INVALID_ARGUMENT);
    }
    // The order from SetUp is the only one that may exist, still with its own total of 4.5. No
    // detail rows means that no refused order left a line behind, and a single stock row means
    // that no Fanta was stored.
    EXPECT_EQ(count("Tbl_Orders"), 1) << "the fixture's only";
    EXPECT_DOUBLE_EQ(valueOf("SELECT TotalPrice FROM Tbl_Orders WHERE ID = ?", {order}).toDouble(), 4.5);
    EXPECT_EQ(count("Tbl_OrderDetail"), 0);
    EXPECT_EQ(count("Tbl_Stocks"), 1);
    EXPECT_EQ(stockLevel(), 100000);

    // The limits themselves are taken.
    counterOrder(10000, 15000, 15000);
    EXPECT_EQ(stockLevel(), 90000);
    // The refused workstation orders above ran without this session and still had to report the
    // invalid argument, so the input check may not be hidden behind a complaint about a missing
    // session.
    openSession(7, 3);
    workstationOrder(10000, 15000);
    const StockFields item{"Cola", 1.5, "", "01.03.2026"};
    // The counter order took its 10000 pieces at once, leaving 90000, while the workstation order
    // takes none when it is placed. So 90000 + 910000 lands exactly on the limit of 1000000.
    engine().changeStockItemAs(0, locator(), int(cola), item, item, 910000);
    EXPECT_EQ(stockLevel(), 1000000);
}

// Balances, rates, payments and prices as the counter's boxes take them: none below nothing (a payment and a
// top-up may give money back) and none past the money limit either way.
TEST_P(InputLimitsTest, MoneyOutsideItsLimitsIsRefusedOnAccountsPaymentsAndRates)
{
    const double tooMuch = 1000000.01;
    insertRow("Tbl_PaymentForms", {{"PaymentForm", "Bar"}});
    const qint64 account = addAccount(0, 5.0);
    const QString accountName = valueOf("SELECT UserName FROM Tbl_Accounts WHERE ID = ?", {account}).toString();
    const AccountFields opened{accountName, "DYNAMIC", 0.05, false, "", false, true, "", 5.0};
    // Changes the account by a top-up, a rate and an optional payment, everything else staying as
    // opened. A negative amount pays out. Without a paid value no payment is passed at all, which
    // is different from a payment of zero.
    const auto changed = [&](double added, double rate, std::optional<double> paid) {
        AccountFields edited = opened;
        edited.currentRate = rate;
        const std::optional<TopUpPayment> payment
            = paid ? std::optional<TopUpPayment>(TopUpPayment{1, "Bar", *paid, false, {}}) : std::nullopt;
        engine().changeAccountAs(0, locator(), int(account), opened, edited, QString(), added, payment);
    };
    const auto created = [&](double amount, double rate) {
        engine().createAccountAs(0, locator(), "neu", "1", "Pw1", "DYNAMIC", amount, rate, 0, "", 0, true, 0);
    };
    const auto guest = [&](double amount, double rate) {
        // The engine hands the new user's number back through this reference; the test has no use
        // for it.
        int user = 0;
        engine().createGuestAccountAs(0, locator(), "gast", "1", "Pw1", "DYNAMIC", amount, rate, 0, user);
    };
    const auto updated = [&](double amount, double rate) {
        engine().updateAccountAs(0, locator(), int(account), accountName, "1", "", amount, "DYNAMIC", rate, false, "",
            false, true, "");
    };
    // Each entry puts one amount out of range and keeps the others ordinary, so a refusal can be
    // traced to that amount. Where money may flow back, both signs are tried: a payout of
    // 1000000.01 is as wrong as a top-up of it.
    const struct {
        const char* name;
        std::function<void()> call;
    } refused[] = {
        {"new account below nothing", [&] { created(-1, 0.05); }},
        {"new account past the limit", [&] { created(tooMuch, 0.05); }},
        {"new account's rate below nothing", [&] { created(5, -0.05); }},
        {"guest account past the limit", [&] { guest(tooMuch, 0.05); }},
        {"guest account's rate past the limit", [&] { guest(5, tooMuch); }},
        {"rewritten account below nothing", [&] { updated(-1, 0.05); }},
        {"rewritten account's rate past the limit", [&] { updated(5, tooMuch); }},
        {"top-up past the limit", [&] { changed(tooMuch, 0.05, std::nullopt); }},
        {"payout past the limit", [&] { changed(-tooMuch, 0.05, std::nullopt); }},
        {"changed rate below nothing", [&] { changed(0, -0.05, std::nullopt); }},
        {"top-up's payment past the limit", [&] { changed(1, 0.05, tooMuch); }},
        {"account payment past the limit",
            [&] { engine().processPaymentForAccount(0, locator(), int(account), 1, "Bar", tooMuch, false); }},
        {"account payment back past the limit",
            [&] { engine().processPaymentForAccount(0, locator(), int(account), 1, "Bar", -tooMuch, false); }},
        {"order payment past the limit",
            [&] { engine().processPaymentForOrder(0, locator(), int(order), 0, 1, "Bar", tooMuch, false); }},
        {"cafe rate below nothing", [&] { engine().setRateAs(0, locator(), -0.01, 0.05, 0.03, 0, "", 0); }},
        {"tourist minimum past the limit", [&] { engine().setRateAs(0, locator(), 0.01, 0.05, 0.03, 0, "", tooMuch); }},
        {"page price below nothing", [&] { engine().setPrintManagement(0, locator(), "", "", -0.1, 0.1, true); }},
        {"telephone price below nothing",
            [&] { engine().createPhoneNumberAs(0, locator(), "0049", "-0,1", "0,05", ""); }},
    };
    const QStringList tables{"Tbl_Accounts", "Tbl_Users", "Tbl_Payments", "Tbl_Rate", "Tbl_PrintManagement",
        "Tbl_IPPhone"};
    QList<qint64> before;
    for (const QString& table : tables)
        before << count(table);
    // A refused rate could overwrite the existing row without changing the row count, so the
    // stored value is kept for comparison as well.
    const QString rate = valueOf("SELECT MinRate FROM Tbl_Rate").toString();
    for (const auto& c : refused) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(errorOf(c.call).number(), ERR_INVALID_ARGUMENT);
    }
    for (int i = 0; i < tables.size(); ++i)
        EXPECT_EQ(count(tables[i]), before[i]) << tables[i].toStdString();
    // Still the opening 5.0: none of the refused top-ups, payouts or payments may have touched the
    // balance, even where the payment was the part refused.
    EXPECT_DOUBLE_EQ(valueOf("SELECT AccountAmount FROM Tbl_Accounts WHERE ID = ?", {account}).toDouble(), 5.0);
    EXPECT_EQ(valueOf("SELECT MinRate FROM Tbl_Rate").toString(), rate);
    EXPECT_FALSE(valueOf("SELECT Payed FROM Tbl_Orders WHERE ID = ?", {order}).toBool());

    // The limits themselves are taken, and money goes back within them.
    created(1000000, 1000000);
    // Pays out the whole balance with a matching negative payment: 5.0 - 5 = 0.0. This needs the
    // balance to be untouched by the refused calls above.
    changed(-5, 0.05, -5);
    EXPECT_DOUBLE_EQ(valueOf("SELECT AccountAmount FROM Tbl_Accounts WHERE ID = ?", {account}).toDouble(), 0.0);
}

TEST_P(InputLimitsTest, APriceStoredWithMoreThanFourDecimalsCanBeEdited)
{
    // Written by SQL, past the engine, to get a price with five decimals into the row. Rounded to
    // four, 1.23456 becomes the 1.2346 used below.
    db().exec(QStringLiteral("UPDATE Tbl_Stocks SET SinglePrice = 1.23456 WHERE ID = ?"), {cola});
    // The editor shows the price at the four decimals its column keeps.
    const StockFields opened{"Cola", 1.2346, "", "01.03.2026"};
    StockFields edited = opened;
    edited.description = QStringLiteral("0,33 l");
    // The opened price differs from the stored one by rounding only, and that must not stop a
    // change to the description.
    engine().changeStockItemAs(0, locator(), int(cola), opened, edited, 0);
    EXPECT_EQ(valueOf("SELECT Description FROM Tbl_Stocks WHERE ID = ?", {cola}).toString(), "0,33 l");

    edited.singlePrice = 1.3;
    // The opened state is reused although its description is now older than the stored one. The
    // edit must still go through and store the new price.
    engine().changeStockItemAs(0, locator(), int(cola), opened, edited, 0);
    EXPECT_DOUBLE_EQ(valueOf("SELECT SinglePrice FROM Tbl_Stocks WHERE ID = ?", {cola}).toDouble(), 1.3);
}

TEST_P(InputLimitsTest, EmptyOrOverlongNamesAreRefusedOnEveryCreateAndChange)
{
    const qint64 pc = addComputer(QStringLiteral("PC01"));
    const qint64 form = insertRow("Tbl_PaymentForms", {{"PaymentForm", "Bar"}});
    const qint64 employee = addEmployee(QStringLiteral("Eva"), QStringLiteral("Kurz"));
    const qint64 account = addAccount(0, 5.0);
    // The name comes from the fixture, so it is read back here for the opened state and for the
    // check at the end.
    const QString accountName = valueOf("SELECT UserName FROM Tbl_Accounts WHERE ID = ?", {account}).toString();
    const AccountFields opened{accountName, "DYNAMIC", 0, false, "", false, true, "", 5.0};
    const StockFields item{"Cola", 1.5, "", "01.03.2026"};
    const QString tooLong(100000, QLatin1Char('x'));
    // Two spaces count as an empty name, so a check for zero length alone would not be enough.
    const QString blank = QStringLiteral("  ");

    const auto changedAccount = [&](const QString& name) {
        AccountFields edited = opened;
        edited.userName = name;
        engine().changeAccountAs(0, locator(), int(account), opened, edited, QString(), 0, std::nullopt);
    };
    const auto changedStock = [&](const QString& name) {
        StockFields edited = item;
        edited.stockName = name;
        engine().changeStockItemAs(0, locator(), int(cola), item, edited, 0);
    };
    // Serves both employee calls, so names and city go through the same entries; only creating
    // takes a password.
    const auto employeeAs = [&](const QString& first, const QString& last, const QString& city, bool create) {
        if (create)
            engine().createEmployeeAs(0, locator(), first, last, "Pw1", "", "", "", city, "", "", "", "", "", "", 4);
        else
            engine().updateEmployeeAs(0, locator(), int(employee), first, last, "", "", "", city, "", "", "", "", "",
                "", "", 4);
    };
    // named: the text is a name, so an empty one is refused too; any other text only when it is over-long.
    const struct {
        const char* name;
        bool named;
        // Takes the text under test and puts it into one call whose other values are acceptable,
        // leaving that text as the only reason for a refusal. The employee entries use it for
        // first and last name together.
        std::function<void(const QString&)> store;
    } paths[] = {
        {"new account", true,
            [&](const QString& n) { engine().createAccountAs(0, locator(), n, "1", "Pw1", "DYNAMIC", 0, 0, 0, "", 0, true, 0); }},
        {"changed account", true, changedAccount},
        {"new stock item", true, [&](const QString& n) { engine().createStockItemAs(0, locator(), n, 1.5, "", 1, ""); }},
        {"changed stock item", true, changedStock},
        {"stock item's description", false,
            [&](const QString& n) { engine().createStockItemAs(0, locator(), "Fanta", 1.5, n, 1, ""); }},
        {"new payment form", true, [&](const QString& n) { engine().createPaymentFormAs(0, locator(), n, ""); }},
        {"changed payment form", true, [&](const QString& n) { engine().updatePaymentFormAs(0, locator(), int(form), n, ""); }},
        {"new computer", true, [&](const QString& n) { engine().createComputerAs(0, locator(), n, "", "", "", "", true); }},
        {"changed computer", true,
            [&](const QString& n) { engine().updateComputerAs(0, locator(), int(pc), n, "", "", "", "", true); }},
        {"computer's processor", false,
            [&](const QString& n) { engine().createComputerAs(0, locator(), "PC02", n, "", "", "", true); }},
        {"new employee", true, [&](const QString& n) { employeeAs(n, n, "", true); }},
        {"changed employee", true, [&](const QString& n) { employeeAs(n, n, "", false); }},
        {"employee's city", false, [&](const QString& n) { employeeAs("Max", "Lang", n, true); }},
        {"computer's program", true, [&](const QString& n) { engine().createApplicationAs(0, locator(), n, "x", int(pc)); }},
        {"advertising page", false, [&](const QString& n) { engine().createScreenSaverSite(0, locator(), n, 10, 10, true); }},
        {"telephone prefix's destination", false,
            [&](const QString& n) { engine().createPhoneNumberAs(0, locator(), "0049", "0,1", "0,05", n); }},
        {"cafe's name", false,
            [&](const QString& n) {
                engine().createGeneralInformationAs(0, locator(), n, "", "", "", "", "", "", "", "", "", "", "", "",
                    "", "", "");
            }},
    };
    const QStringList tables{"Tbl_Accounts", "Tbl_Stocks", "Tbl_PaymentForms", "Tbl_Computer", "Tbl_Employees",
        "Tbl_Application", "Tbl_ScreenSaverSites", "Tbl_IPPhone", "Tbl_CafeInformation"};
    QList<qint64> before;
    for (const QString& table : tables)
        before << count(table);
    for (const auto& path : paths) {
        // Eleven named paths with three texts and six others with one make 39 refused calls. The
        // trace prints the length, 0, 2 or 100000, which tells the texts apart without flooding
        // the log.
        for (const QString& name : path.named ? QStringList{QString(), blank, tooLong} : QStringList{tooLong}) {
            SCOPED_TRACE(std::string(path.name) + " of " + std::to_string(name.size()) + " characters");
            EXPECT_EQ(errorOf([&] { path.store(name); }).number(), ERR_INVALID_ARGUMENT);
        }
    }
    for (int i = 0; i < tables.size(); ++i)
        EXPECT_EQ(count(tables[i]), before[i]) << tables[i].toStdString();
    // Row counts cannot show a rename, so each row that a change call aimed at is read back for
    // its old name.
    EXPECT_EQ(valueOf("SELECT UserName FROM Tbl_Accounts WHERE ID = ?", {account}).toString(), accountName);
    EXPECT_EQ(valueOf("SELECT StockName FROM Tbl_Stocks WHERE ID = ?", {cola}).toString(), "Cola");
    EXPECT_EQ(valueOf("SELECT PaymentForm FROM Tbl_PaymentForms WHERE ID = ?", {form}).toString(), "Bar");
    EXPECT_EQ(valueOf("SELECT ComputerName FROM Tbl_Computer WHERE ID = ?", {pc}).toString(), "PC01");
    EXPECT_EQ(valueOf("SELECT FirstName FROM Tbl_Employees WHERE ID = ?", {employee}).toString(), "Eva");
}

// A TEST_P body runs only for an instantiated suite; without this line none of the four tests
// above would run.
CAFE_ENGINE_TEST_SUITE(InputLimitsTest);

} // namespace
} // namespace cafe::test
