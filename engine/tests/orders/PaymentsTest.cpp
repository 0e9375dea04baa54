/*
 * Runs the engine's payment calls against a test database and reads the tables back by direct SQL,
 * so what was stored is checked apart from what the engine answers. The base fixture supplies the
 * database, a fixed clock and helpers that add customers, accounts and orders. PaymentTest adds an
 * employee and a cash form, and its tests pay orders and accounts, provoke refusals, race two
 * threads and repeat writes under a key. PaymentListTest puts payment rows straight into the
 * table, so that dates, ties and missing links can be chosen freely before the listing calls are
 * checked.
 */
#include "enginecore/EngineSupport.h"
#include "engine/tests/orders/OrdersFixture.h"

#include <atomic>
#include <cstdlib>
#include <latch>
#include <thread>

namespace cafe::test {
namespace {

// Shared ground for the payment tests: one employee who takes the money and one form, "Bar", whose
// ID is kept for comparison with stored payments.
class PaymentTest : public OrdersTest {
protected:
    void SetUp() override
    {
        OrdersTest::SetUp();
        employee = addEmployee("Eva", "Kasse");
        // Only the cash form is added here. The tests also pay with "ACCOUNT" and look up the ID
        // of its row, without adding that form themselves.
        cash = insertRow("Tbl_PaymentForms", {{"PaymentForm", "Bar"}, {"Description", ""}});
    }
    // Reads the stored balance by SQL rather than through the engine, so a wrong debit cannot be
    // hidden by the code under test.
    double balance(qint64 account)
    {
        return valueOf("SELECT AccountAmount FROM Tbl_Accounts WHERE ID = ?", {account}).toDouble();
    }
    // Returns the ID of the new payment row; a refusal arrives as an EngineError instead, which
    // the tests catch with errorOf. The default level 8 is accepted, while 16 is refused with 70.
    // IDs are narrowed to int because the engine call takes them so.
    int payOrder(qint64 order, qint64 user, const QString& form, double amount, int level = 8)
    {
        return engine().processPaymentForOrder(level, locator(), int(order), int(user), int(employee), form, amount,
                                               false);
    }

    qint64 employee = 0;
    qint64 cash = 0;
};

TEST_P(PaymentTest, OrderPaymentRefusalsChangeNothing)
{
    const qint64 user = addCustomer("Anna", "Maier");
    const qint64 account = addAccount(user, 4.49);
    // The last two arguments say whether the order is in hand and whether it is paid. Only an
    // order in hand and unpaid can be paid, so inHand is the one order of this customer that
    // passes both checks.
    const qint64 inHand = addOrder(user, 1, true, false);
    const qint64 open = addOrder(user, 1, false, false);
    const qint64 paid = addOrder(user, 1, true, true);
    // Customer 0 means a sale to nobody known, so there is no account to take money from.
    const qint64 counter = addOrder(0, 0, true, false);

    struct Case {
        const char* what;
        qint64 order;
        qint64 user;
        QString form;
        int number;
    };
    // Each row breaks one rule, except the first, which breaks two: its order is not in hand
    // either, which alone would give 190, so 180 shows that the form is checked first. "account"
    // in small letters reaches the balance check, so the form's name is matched regardless of
    // case.
    const std::vector<Case> cases = {
        {"unknown form comes before the order", open, user, "Scheck", 180},
        {"order not yet in hand", open, user, "Bar", 190},
        {"order paid already", paid, user, "Bar", 190},
        {"order unknown", 999, user, "Bar", 190},
        {"account of no customer", counter, 0, "ACCOUNT", 181},
        {"balance short by a cent", inHand, user, "account", 200},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // An amount of 4.5 against a balance of 4.49 is one cent short, which is what the last
        // case needs; the other cases fail before the amount matters.
        const EngineError e = errorOf([&] { payOrder(c.order, c.user, c.form, 4.5); });
        EXPECT_EQ(e.number(), c.number);
        // A refused order's text says which of its two cases it is.
        EXPECT_TRUE(e.text().startsWith(engine::errorText(engine::ErrNumber(c.number)))) << e.text().toStdString();
    }
    // Checked once after all the cases: a single refusal that stored a row, set a flag or took
    // money would show here.
    EXPECT_EQ(count("Tbl_Payments"), 0);
    EXPECT_FALSE(orderFlag(inHand, "Payed"));
    EXPECT_FALSE(orderFlag(counter, "Payed"));
    EXPECT_EQ(balance(account), 4.49);

    // This order could be paid in cash, as the refusals above left it open, so the 70 comes from
    // level 16 alone.
    EXPECT_EQ(errorOf([&] { payOrder(inHand, user, "Bar", 4.5, 16); }).number(), 70);
    EXPECT_EQ(count("Tbl_Payments"), 0);
}

// Paid from the account, a negative amount would raise the balance for a paid order: refused, and nothing stored.
// Money paid back in hand stays possible.
TEST_P(PaymentTest, AnOrderIsNeverPaidFromTheAccountWithANegativeAmount)
{
    const qint64 user = addCustomer("Anna", "Maier");
    const qint64 account = addAccount(user, 10.0);
    const qint64 order = addOrder(user, 1, true, false);
    // A large amount and the smallest one below zero, so that a limit set at a rounded or whole
    // value would be noticed.
    for (const double amount : {-50.0, -0.01}) {
        SCOPED_TRACE(amount);
        const EngineError e = errorOf([&] { payOrder(order, user, "ACCOUNT", amount); });
        EXPECT_EQ(e.number(), 181);
        EXPECT_TRUE(e.text().startsWith(engine::errorText(engine::Err::ERR_PAYMENT_NOT_POSSIBLE))) << e.text().toStdString();
    }
    EXPECT_EQ(balance(account), 10.0);
    EXPECT_FALSE(orderFlag(order, "Payed"));
    EXPECT_EQ(count("Tbl_Payments"), 0);
    // The same order and amount go through in cash, so it is the pairing of account and negative
    // amount that is refused. This works only because the refusals left the order unpaid; the
    // balance stays at 10 since cash does not touch it.
    payOrder(order, user, "Bar", -50.0);
    EXPECT_TRUE(orderFlag(order, "Payed"));
    EXPECT_EQ(balance(account), 10.0);
}

TEST_P(PaymentTest, PaymentFromTheAccountTakesTheWholeBalanceAndMarksIt)
{
    const qint64 user = addCustomer("Anna", "Maier");
    // The first account holds exactly the price and the second far more. The payment must come
    // from the first, down to 0, and leave the second at 100.
    const qint64 first = addAccount(user, 4.5);
    const qint64 second = addAccount(user, 100);
    const qint64 order = addOrder(user, 1, true, false);

    const int payment = payOrder(order, user, "Account", 4.5);
    EXPECT_EQ(balance(first), 0);
    EXPECT_EQ(balance(second), 100);
    EXPECT_TRUE(valueOf("SELECT BalanceNext FROM Tbl_Accounts WHERE ID = ?", {first}).toBool());
    // Equality with fixedNow() is possible because the engine takes its time from the fixture's
    // clock, not from the computer's.
    EXPECT_EQ(valueOf("SELECT DateLastModified FROM Tbl_Accounts WHERE ID = ?", {first}).toDateTime(), fixedNow());
    EXPECT_TRUE(orderFlag(order, "Payed"));

    const auto row = db().query("SELECT UserID, EmployeeID, PaymentFormID, Amount, PaymentDate, OrderID, AccountID "
                                "FROM Tbl_Payments WHERE ID = ?",
                                {payment});
    // Stops the test here if the row is missing, since the reads below need row 0.
    ASSERT_EQ(row.rowCount(), 1);
    const qint64 accountForm = valueOf("SELECT ID FROM Tbl_PaymentForms WHERE PaymentForm = 'ACCOUNT'").toLongLong();
    EXPECT_EQ(row.value(0, "UserID").toLongLong(), user);
    EXPECT_EQ(row.value(0, "PaymentFormID").toLongLong(), accountForm);
    EXPECT_EQ(row.value(0, "Amount").toDouble(), 4.5);
    EXPECT_EQ(row.value(0, "PaymentDate").toDateTime(), fixedNow());
    EXPECT_EQ(row.value(0, "OrderID").toLongLong(), order);
    // A payment for an order names the order only, even when an account was debited. AccountID is
    // filled for payments of an account itself.
    EXPECT_TRUE(row.value(0, "AccountID").isNull());
    EXPECT_EQ(valueOf("SELECT PaymentFormID FROM Tbl_Orders WHERE ID = ?", {order}).toLongLong(), accountForm);

    // Being paid is a state of the order, whatever the form: cash is refused too after a payment
    // from the account.
    EXPECT_EQ(errorOf([&] { payOrder(order, user, "Bar", 4.5); }).number(), 190);
}

TEST_P(PaymentTest, CashPaymentLeavesAccountsAlone)
{
    const qint64 user = addCustomer("Anna", "Maier");
    // The balance of 1 is below the price of 2.5, and the order has no customer, so any link
    // between the cash payment and an account would show.
    const qint64 account = addAccount(user, 1);
    const qint64 order = addOrder(0, 0, true, false);
    const int payment = payOrder(order, 0, "Bar", 2.5);
    EXPECT_GT(payment, 0);
    EXPECT_EQ(balance(account), 1);
    EXPECT_EQ(valueOf("SELECT PaymentFormID FROM Tbl_Payments WHERE ID = ?", {payment}).toLongLong(), cash);
}

TEST_P(PaymentTest, AccountPaymentRecordsTheOwnerOnly)
{
    const qint64 user = addCustomer("Anna", "Maier");
    const qint64 account = addAccount(user, 3);

    // The locator names a missing database, yet the answer is 230: paying an account from an
    // account is refused before the database is needed.
    const EngineError self = errorOf([&] {
        engine().processPaymentForAccount(8, missingDatabase(), int(account), int(employee), "Account", 5, false);
    });
    EXPECT_EQ(self.number(), 230);
    EXPECT_EQ(self.text(), "Die Bezahlung eines Accounts kann nicht vom Account selbst durchgeführt werden.");
    EXPECT_EQ(errorOf([&] {
                  engine().processPaymentForAccount(8, locator(), int(account), int(employee), "Scheck", 5, false);
              }).number(),
              180);
    // Level 16 is refused here as it is for orders, while level 4 is accepted further down.
    EXPECT_EQ(errorOf([&] {
                  engine().processPaymentForAccount(16, locator(), int(account), int(employee), "Bar", 5, false);
              }).number(),
              70);
    EXPECT_EQ(count("Tbl_Payments"), 0);

    const int payment = engine().processPaymentForAccount(4, locator(), int(account), int(employee), "bar", 5, true);
    const auto row = db().query("SELECT UserID, AccountID, OrderID, IsSpecialOffer FROM Tbl_Payments WHERE ID = ?",
                                {payment});
    EXPECT_EQ(row.value(0, "UserID").toLongLong(), user);
    EXPECT_EQ(row.value(0, "AccountID").toLongLong(), account);
    EXPECT_TRUE(row.value(0, "OrderID").isNull());
    EXPECT_TRUE(row.value(0, "IsSpecialOffer").toBool());
    // The payment of 5 is only recorded; the balance stays at 3. Raising it is the work of the
    // top-up call, tested further down.
    EXPECT_EQ(balance(account), 3);

    // An unknown account does not stop the payment: a row is stored without an owner. A NULL
    // UserID would also read as 0 here.
    const int unknown = engine().processPaymentForAccount(4, locator(), 999, int(employee), "Bar", 5, false);
    EXPECT_EQ(valueOf("SELECT UserID FROM Tbl_Payments WHERE ID = ?", {unknown}).toLongLong(), 0);
}

// Payments started at the same moment from two connections.
TEST_P(PaymentTest, SimultaneousPaymentsNeitherRepeatNorOverdraw)
{
    const qint64 user = addCustomer("Anna", "Maier");
    const qint64 account = addAccount(user, 5);
    const qint64 shared = addOrder(user, 1, true, false);
    const qint64 other = addOrder(user, 1, true, false);

    struct Race {
        const char* what;
        qint64 orders[2];
        const char* form;
        int loserError;
    };
    // In the first race both threads pay the same order, so the loser finds it paid. In the second
    // each takes 4 from an account of 5: together 8, so only one can succeed and the loser gets
    // 200.
    const Race races[] = {{"one order paid twice", {shared, shared}, "Bar", 190},
                          {"two orders overdrawing one account", {shared, other}, "ACCOUNT", 200}};
    for (const Race& race : races) {
        SCOPED_TRACE(race.what);
        // The first race leaves the shared order paid and one payment stored. Both are reset, or
        // the second race would fail with 190 and miscount its rows. The balance needs no reset,
        // as the first race pays in cash.
        db().exec("UPDATE Tbl_Orders SET Payed = FALSE");
        db().exec("DELETE FROM Tbl_Payments");
        std::atomic<int> succeeded{0};
        std::atomic<int> refused{0};
        // Holds both threads until each has built its own engine object, so the two calls start as
        // close together as possible.
        std::latch start(2);
        std::vector<std::thread> threads;
        for (qint64 order : race.orders) {
            // The order is copied because the loop variable changes and ends before the thread
            // does. Everything else is taken by reference and outlives the threads, which are
            // joined within this pass.
            threads.emplace_back([&, order] {
                KolmDataEngine::clsDataAccess own;
                start.arrive_and_wait();
                try {
                    own.processPaymentForOrder(8, locator(), int(order), int(user), int(employee), race.form, 4, false);
                    ++succeeded;
                } catch (const EngineError& e) {
                    // An error with another number counts on neither side, so the totals below
                    // fail instead of taking it for the expected refusal.
                    if (e.number() == race.loserError)
                        ++refused;
                }
            });
        }
        for (auto& t : threads)
            t.join();
        EXPECT_EQ(succeeded, 1);
        EXPECT_EQ(refused, 1);
        EXPECT_EQ(count("Tbl_Payments"), 1);
    }
    // Only the second race debits the account, and only once: 5 - 4 = 1.
    EXPECT_EQ(balance(account), 1);
}

// Prepares payment rows for the listing calls without going through the engine, whose own payments
// would all carry the clock's time.
class PaymentListTest : public PaymentTest {
protected:
    // The order and account are QVariants so that a row can hold an ID, 0 or NULL, which the lists
    // have to tell apart or treat alike. The IDs used need not belong to orders or accounts added
    // by the test.
    qint64 addPayment(qint64 user, double amount, const QDateTime& when, const QVariant& order,
                      const QVariant& account)
    {
        return insertRow("Tbl_Payments", {{"UserID", user},
                                          {"EmployeeID", employee},
                                          {"PaymentFormID", cash},
                                          {"Amount", amount},
                                          {"PaymentDate", when},
                                          {"OrderID", order},
                                          {"AccountID", account}});
    }
    // Takes one field out of every record, in list order. A record with too few fields gives an
    // empty string, so it shows up as a difference in the comparison.
    static QStringList column(const QStringList& records, int field)
    {
        QStringList values;
        for (const QString& r : records)
            values << fields(r).value(field);
        return values;
    }
};

// A counter write of money with its key books once: the same key again stores nothing and answers the first try's
// ID, another key books again, and a write without a key is not held back.
TEST_P(PaymentTest, AKeyedTopUpCounterOrderAndAccountPaymentBookOnce)
{
    const qint64 account = addAccount(addCustomer("Anna", "Muster"), 100.0);
    const qint64 cola = addStock("Cola", 1.5, 10);
    const AccountFields fields;
    const auto topUp = [&](const QString& key) {
        return engine().changeAccountAs(0, locator(), int(account), fields, fields, {}, 10.0,
            TopUpPayment{int(employee), "Bar", 10.0, false, key});
    };
    const auto order = [&](const QString& key) {
        return engine().createCounterOrderAs(0, locator(), int(employee), 3.0, {OrderLine{int(cola), 2, 3.0}}, key);
    };
    // Pairs a write with the count of the table it books into, so the three kinds of write pass
    // through the same steps.
    struct Case {
        const char* name;
        std::function<int(const QString&)> write;
        std::function<qint64()> booked;
    };
    const auto accountPayment = [&](const QString& key) {
        return engine().processPaymentForAccount(0, locator(), int(account), int(employee), "Bar", 5.0, false, key);
    };
    const Case cases[] = {
        {"top-up with its payment", topUp, [&] { return count("Tbl_Payments"); }},
        {"counter order with its stock", order, [&] { return count("Tbl_Orders"); }},
        {"payment of an account alone", accountPayment, [&] { return count("Tbl_Payments"); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Counted as a difference because the third case starts with the four payments of the
        // first already in the table.
        const qint64 before = c.booked();
        const int first = c.write("key-1");
        EXPECT_GT(first, 0);
        EXPECT_EQ(engine().getStoredWrite(locator(), "key-1"), first);
        EXPECT_EQ(c.write("key-1"), first);
        EXPECT_EQ(c.booked() - before, 1);
        EXPECT_NE(c.write("key-2"), first);
        EXPECT_EQ(c.booked() - before, 2);
        // Writes with a null key are never taken for repeats: two of them bring the count from 2
        // to 4.
        c.write(QString());
        c.write(QString());
        EXPECT_EQ(c.booked() - before, 4);
        EXPECT_EQ(engine().getStoredWrite(locator(), "key-3"), 0);
        // A key of 65 characters is refused, and the count after it shows that the write was not
        // booked without its key.
        EXPECT_NE(errorOf([&] { c.write(QString(65, QLatin1Char('k'))); }).number(), 0);
        EXPECT_EQ(c.booked() - before, 4);
        // The next case uses the same keys again; left in place, they would already be taken and
        // its first write would not book.
        db().exec("DELETE FROM Tbl_WriteKeys");
    }
    // The top-up booked four times, under key-1, key-2 and twice without a key: 100 + 4 * 10 =
    // 140. The counter order did the same with two pieces each: 10 - 4 * 2 = 2 in stock.
    EXPECT_DOUBLE_EQ(balance(account), 140.0);
    EXPECT_EQ(valueOf("SELECT Quantity FROM Tbl_WareHouse WHERE StockID = ?", {cola}).toInt(), 2);
}

// An order's payment under its dialog's key: the same key again answers that payment and books nothing; another
// dialog's key on the paid order is refused and finds no payment of its own.
TEST_P(PaymentTest, AnOrderPaymentIsFoundOnlyByItsOwnDialogsKey)
{
    const qint64 order = addOrder(0, 0, true, false);
    const auto pay = [&](const QString& key) {
        return engine().processPaymentForOrder(8, locator(), int(order), 0, int(employee), "Bar", 4.5, false, key);
    };
    const int first = pay("dialog-1");
    EXPECT_GT(first, 0);
    // The order is paid by now and would be refused with 190, so the key has to be looked up
    // before the order's state is checked.
    EXPECT_EQ(pay("dialog-1"), first);
    EXPECT_EQ(engine().getStoredWrite(locator(), "dialog-1"), first);
    EXPECT_EQ(errorOf([&] { pay("dialog-2"); }).number(), 190);
    EXPECT_EQ(engine().getStoredWrite(locator(), "dialog-2"), 0);
    EXPECT_EQ(count("Tbl_Payments"), 1);
}

// The keys of writes a month old go at a later keyed write; younger ones stay, so a retry still finds its write.
// A month is the database's: a writer whose own clock runs weeks ahead neither prunes younger keys nor dates its own
// into the future. A write that failed took its pruning back with it, so the next one prunes.
TEST_P(PaymentTest, OldWriteKeysArePrunedByTheDatabasesClock)
{
    // The PostgreSQL server runs on this computer: its clock is this one.
    const QDateTime now = QDateTime::currentDateTime();
    // Sets the engine's clock 40 days ahead. Measured by it, the key of 29 days would be 69 days
    // old and wrongly pruned.
    clock().set(now.addDays(40));
    // The two ages lie on either side of the limit. The stored ID 7 is only a marker: reading 7
    // means that the key is still there, reading 0 that it is gone.
    for (const auto& [key, age] : {std::pair{"month-old", 31}, std::pair{"weeks-old", 29}})
        addRow("Tbl_WriteKeys", {{"WriteKey", key}, {"StoredID", 7}, {"DateStored", now.addDays(-age)}});
    const int missingOrder = 999999;
    // No such order exists, so this keyed write fails after the old key was due for pruning; the
    // key must still be found afterwards.
    EXPECT_EQ(errorOf([&] {
        engine().processPaymentForOrder(8, locator(), missingOrder, 0, int(employee), "Bar", 1.0, false, "failed");
    }).number(), int(engine::Err::ERR_ORDER_NOT_PAYABLE));
    EXPECT_EQ(engine().getStoredWrite(locator(), "month-old"), 7);
    engine().processPaymentForOrder(8, locator(), int(addOrder(0, 0, true, false)), 0, int(employee), "Bar", 1.0,
        false, "now");
    EXPECT_EQ(engine().getStoredWrite(locator(), "month-old"), 0);
    EXPECT_EQ(engine().getStoredWrite(locator(), "weeks-old"), 7);
    EXPECT_GT(engine().getStoredWrite(locator(), "now"), 0);
    // Two minutes leave room for a slow run, yet a date taken from the shifted clock would be 40
    // days off.
    const QDateTime stored = valueOf("SELECT DateStored FROM Tbl_WriteKeys WHERE WriteKey = 'now'").toDateTime();
    EXPECT_LE(std::abs(stored.secsTo(QDateTime::currentDateTime())), 120) << stored.toString().toStdString();
}

TEST_P(PaymentListTest, RecordsAndSelections)
{
    const qint64 user = addCustomer("Anna", "Maier");
    const QDateTime t = fixedNow();
    const qint64 orderPay = addPayment(user, 2.5, t, 7, QVariant());
    // The top-up has order 0 and the row after it a NULL order; both stand for no order.
    const qint64 topUp = addPayment(user, 10, t.addSecs(60), 0, 3);
    addPayment(0, 20, t.addSecs(120), QVariant(), 4); // a top-up of an account without owner

    const QStringList forUser = engine().getPaymentsForUser(locator(), 16, int(user));
    ASSERT_EQ(forUser.size(), 2);
    // The older payment comes second, as lists run newest first. Names are put last name first,
    // the amount has a decimal comma, and the last field stays empty here.
    EXPECT_EQ(fields(forUser[1]), (QStringList{QString::number(orderPay), QString::number(employee),
                                               QString::number(user), "Kasse Eva", "Maier Anna", "2,5", "Bar",
                                               "02.03.2026 17:30:00", ""}));
    EXPECT_EQ(column(forUser, 0), (QStringList{QString::number(topUp), QString::number(orderPay)}));
    // All three rows carry this employee, but only two are listed.
    EXPECT_EQ(engine().getPaymentsForEmployee(locator(), 16, int(employee)).size(), 2);

    // The limit of 50 is far above the number of rows, so what is missing is left out by
    // selection: the order payment and the top-up without owner.
    EXPECT_EQ(column(engine().getLastAccountPayments(locator(), 16, 50), 0), QStringList{QString::number(topUp)});

    // An order payment names its customer as a top-up does; one paid at the desk has none.
    const qint64 deskPay = addPayment(0, 1.5, t.addSecs(180), 8, QVariant());
    const QStringList orderPayments = engine().getLastOrderPayments(locator(), 16, 50);
    ASSERT_EQ(orderPayments.size(), 2);
    EXPECT_EQ(column(orderPayments, 0), (QStringList{QString::number(deskPay), QString::number(orderPay)}));
    // Without a customer, only the blank between last and first name is left.
    EXPECT_EQ(column(orderPayments, 4), (QStringList{" ", "Maier Anna"}));

    // Lists accept level 16, which is refused for taking payments, but not level 32.
    EXPECT_EQ(errorOf([&] { engine().getPaymentsForUser(locator(), 32, int(user)); }).number(), 70);
}

TEST_P(PaymentListTest, NewestTopUpsKeepTiesWithTheLastOneCounted)
{
    const qint64 user = addCustomer("Anna", "Maier");
    const QDateTime t = fixedNow();
    // The amounts 1 to 7 serve as names for the rows, in the order of their IDs, so the expected
    // lists below can be read directly.
    addPayment(user, 1, t, 0, 1);
    addPayment(user, 2, t.addSecs(60), 0, 1);
    addPayment(user, 3, t.addSecs(60), QVariant(), 1);
    addPayment(user, 4, t.addSecs(120), 0, 1);
    const qint64 undated = addPayment(user, 5, t, 0, 1);
    addPayment(user, 6, t, 0, 1);
    addPayment(user, 7, t, 0, 1);
    // IDs rise with each insert, so this clears the dates of amounts 5, 6 and 7.
    db().exec(QStringLiteral("UPDATE Tbl_Payments SET PaymentDate = NULL WHERE ID >= ?"), {undated});

    // Newest first, undated last, each date in falling IDs: 4, 3, 2, 1, 7, 6, 5.
    const struct {
        // The count is a minimum where dates tie. With 2, the second row is amount 3, and amount 2
        // has the same date, so three come back. With 5, the fifth is undated and brings in the
        // other undated ones, making seven; 9 finds no more than those.
        int count;
        QStringList amounts;
    } cases[] = {
        {1, {"4"}},
        {2, {"4", "3", "2"}},
        {3, {"4", "3", "2"}},
        {4, {"4", "3", "2", "1"}},
        {5, {"4", "3", "2", "1", "7", "6", "5"}},
        {7, {"4", "3", "2", "1", "7", "6", "5"}},
        {9, {"4", "3", "2", "1", "7", "6", "5"}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(column(engine().getLastAccountPayments(locator(), 16, c.count), 5), c.amounts) << c.count;
}

// A name that came in past the engine holding the record separator fails the list rather than shift the fields of
// its record; wherever it stands in the name and the list.
TEST_P(PaymentListTest, ANameHoldingTheSeparatorFailsTheListRatherThanShiftItsFields)
{
    const QString sep = RecordString::separator();
    const QDateTime t = fixedNow();
    const qint64 user = addCustomer("Anna", "Maier");
    // Nine payments by one customer put the name into each record, and the limit of 9 reads them
    // all.
    for (int i = 0; i < 9; ++i)
        addPayment(user, 1, t.addSecs(i), 0, 1);
    EXPECT_EQ(engine().getLastAccountPayments(locator(), 16, 9).size(), 9);
    // The separator alone, at the end, in the middle and doubled: a check of one position only
    // would miss some of these.
    for (const QString& name : {sep, QStringLiteral("ab") + sep, QStringLiteral("abc") + sep + QStringLiteral("d"),
             QStringLiteral("Maier") + sep + sep + QStringLiteral("x")}) {
        db().exec(QStringLiteral("UPDATE Tbl_Users SET LastName = ? WHERE ID = ?"), {name, user});
        EXPECT_NE(errorOf([&] { engine().getLastAccountPayments(locator(), 16, 9); }).number(), 0)
            << name.size();
        EXPECT_NE(errorOf([&] { engine().getPaymentsForUser(locator(), 16, int(user)); }).number(), 0) << name.size();
    }
    // Another control character in the name does no harm, so it is the separator that is refused
    // and not unusual characters as such.
    db().exec(QStringLiteral("UPDATE Tbl_Users SET LastName = ? WHERE ID = ?"), {QStringLiteral("Maier") + QChar(3), user});
    EXPECT_EQ(engine().getLastAccountPayments(locator(), 16, 9).size(), 9);
}

// Tests written with TEST_P run only for a suite that is instantiated, so each fixture needs its
// own line. Deriving from PaymentTest does not make its tests run again for PaymentListTest.
CAFE_ENGINE_TEST_SUITE(PaymentTest);
CAFE_ENGINE_TEST_SUITE(PaymentListTest);

} // namespace
} // namespace cafe::test
