/*
 * Checks that a write key is tied to one write, across a table with one case for each kind of
 * keyed write. A case performs its write, repeats it, tries it with corrected values and then
 * tries it under the key of the case before; after each step state() must read as it did after the
 * first. All cases share one database and run in order, so what one stores is still there for the
 * next. The stored answer is read back with getStoredWrite and must survive the repeat.
 */
#include "enginecore/EngineSupport.h"
#include "engine/tests/orders/OrdersFixture.h"

#include <functional>

namespace cafe::test {
namespace {

class WriteKeyTest : public OrdersTest {
protected:
    // What the writes below can change, in one text: rows, balances, stock, order states.
    QString state()
    {
        // Holds counts and sums only. A write that changed nothing but a name or a date would not
        // show here, so a new kind of case may need a part of its own.
        QStringList parts;
        for (const char* table : {"Tbl_Users", "Tbl_Employees", "Tbl_PaymentForms", "Tbl_Accounts", "Tbl_Stocks",
                 "Tbl_WareHouse", "Tbl_Computer", "Tbl_Application", "Tbl_IPPhone", "Tbl_ScreenSaverSites",
                 "Tbl_Orders", "Tbl_OrderDetail", "Tbl_Payments", "Tbl_IpCallLog"})
            parts << QString::number(count(QString::fromLatin1(table)));
        // A sum over an empty table is NULL and gives an empty text, but it keeps its place
        // between the slashes, so two states stay comparable part by part.
        for (const char* sum : {"SELECT SUM(AccountAmount) FROM Tbl_Accounts",
                 "SELECT SUM(Quantity) FROM Tbl_WareHouse", "SELECT SUM(SinglePrice) FROM Tbl_Stocks",
                 "SELECT SUM(TotalPrice) FROM Tbl_Orders", "SELECT COUNT(*) FROM Tbl_Orders WHERE Done = TRUE",
                 "SELECT COUNT(*) FROM Tbl_Orders WHERE Payed = TRUE"})
            parts << valueOf(QString::fromLatin1(sum)).toString();
        return parts.join(QLatin1Char('/'));
    }
};

// A key stands for one write, of one kind and with its values. Each kind of keyed write: OK again with the same
// values writes nothing and answers what the first try stored; OK again with values corrected since (after a lost
// answer) is refused with nothing written, as is the key handed to a write of another kind.
TEST_P(WriteKeyTest, AKeyAnswersOnlyTheWriteItWasTakenFor)
{
    const int employee = int(addEmployee("Eva", "Kasse"));
    insertRow("Tbl_PaymentForms", {{"PaymentForm", "Bar"}, {"Description", ""}});
    const int user = int(addCustomer("Anna", "Maier"));
    const int account = int(addAccount(user, 50.0));
    const int computer = int(addComputer("PC01"));
    const int cola = int(addStock("Cola", 1.5, 100));
    const int guest = int(addCustomer("Gast", "Gast"));
    openSession(guest, computer);
    // An order in hand, to be processed.
    const int toProcess = int(addOrder(user, computer, false, false));
    // Two lines, so that the processing case can differ in its values: it first processes this one
    // alone and, corrected, both.
    const int colaLine = int(addLine(toProcess, cola, 2, 3.0));
    const int chipsLine = int(addLine(toProcess, cola, 1, 1.5));
    // Opens the order under a key of its own. The processing case names that same key as its last
    // argument.
    engine().getOrderDetailByOrderID(locator(), 0, toProcess, "opening-to-process");
    const int toPay = int(addOrder(user, 0, true, false));
    const int inHand = int(addOrder(user, computer, false, false));
    addLine(inHand, cola, 1, 1.5);
    // A second order of the same shape. Taking it in hand under the first one's key differs in
    // nothing but the order.
    const int otherInHand = int(addOrder(user, computer, false, false));
    addLine(otherInHand, cola, 1, 1.5);
    const QString P = locator();
    // The top-up case hands this in both as opened and as edited, so the amount is all it changes.
    const AccountFields opened{"acc1", "DYNAMIC", 0, false, "", false, true, "", 50.0};
    const StockFields stock{"Cola", 1.5, "", "01.03.2026"};
    // Filled by the two guest calls; the test does not look at the values.
    int out = 0;
    int out2 = 0;

    struct Case {
        // Must hand in exactly the same values each time for the same flag, or the repeat would
        // count as another write. With corrected set, at least one value has to differ.
        const char* kind;
        // The write under the key: as first typed, or corrected.
        std::function<void(const QString& key, bool corrected)> write;
    };
    const Case cases[] = {
        {"customer", [&](const QString& k, bool c) {
             engine().createUserAs(0, P, c ? "Anne" : "Anna", "Berg", "", "", "", "", "", "", "", "", "", "", k);
         }},
        {"employee", [&](const QString& k, bool c) {
             engine().createEmployeeAs(0, P, "Tom", c ? "Lang" : "Kurz", "pw", "", "", "", "", "", "", "", "", "", "",
                 2, k);
         }},
        {"first administrator", [&](const QString& k, bool c) {
             // Runs before every try. Eva is named so that Ada, stored by the first try, is not
             // deleted by the repeats. Eva's own row can go only on the first try, before state()
             // is taken, so later deletes change no count.
             db().exec("DELETE FROM Tbl_Employees WHERE SecurityLevel = 0 AND FirstName = 'Eva'");
             engine().createAdmin(P, "Ada", c ? "Root" : "Admin", "pw", k);
         }},
        {"payment form", [&](const QString& k, bool c) {
             engine().createPaymentFormAs(0, P, c ? "EC-Karte" : "Karte", "", k);
         }},
        {"account", [&](const QString& k, bool c) {
             engine().createAccountAs(0, P, "neu", "1", "pw", "FLAT", c ? 20.0 : 10.0, 0.05, user, "", 0, true, 0, k);
         }},
        {"guest", [&](const QString& k, bool c) {
             engine().createGuestAccountAs(0, P, "gast1", "1", "pw", "FLAT", c ? 20.0 : 10.0, 0.05, 0, out, k);
         }},
        {"paid guest", [&](const QString& k, bool c) {
             // The amount stands both in the account and in its payment, and the correction
             // changes the two together.
             const AccountFields g{"gast2", "FLAT", 0.05, false, "", false, true, "", c ? 20.0 : 10.0};
             engine().storeGuestAs(0, P, g, "1", "pw", TopUpPayment{employee, "Bar", c ? 20.0 : 10.0, false, k}, out,
                 out2);
         }},
        {"stock item", [&](const QString& k, bool c) {
             engine().createStockItemAs(0, P, "Chips", c ? 2.5 : 2.0, "", c ? 40 : 16, "01.03.2026", k);
         }},
        {"stock change", [&](const QString& k, bool c) {
             // As first typed, the price stays at 1.5 and only the quantity moves, by 16.
             // Corrected, both differ.
             StockFields edited = stock;
             edited.singlePrice = c ? 1.8 : 1.5;
             engine().changeStockItemAs(0, P, cola, stock, edited, c ? 40 : 16, k);
         }},
        {"computer", [&](const QString& k, bool c) {
             engine().createComputerAs(0, P, c ? "PC03" : "PC02", "", "", "", "", true, k);
         }},
        {"program", [&](const QString& k, bool c) {
             engine().createApplicationAs(0, P, "Browser", c ? "/usr/bin/chromium" : "/usr/bin/firefox", computer, k);
         }},
        {"phone prefix", [&](const QString& k, bool c) {
             engine().createPhoneNumberAs(0, P, "0049", c ? "0,2" : "0,15", "0,1", "Deutschland", k);
         }},
        {"advertising page", [&](const QString& k, bool c) {
             engine().createScreenSaverSite(0, P, "http://werbung.example/", c ? 30 : 20, 60, true, k);
         }},
        {"counter order", [&](const QString& k, bool c) {
             // The total fits the line both times: 2 at 1.5 make 3.0, and 3 make 4.5.
             engine().createCounterOrderAs(
                 0, P, employee, c ? 4.5 : 3.0, {OrderLine{cola, c ? 3 : 2, c ? 4.5 : 3.0}}, k);
         }},
        {"workstation order", [&](const QString& k, bool c) {
             engine().createWorkstationOrderAs(0, P, guest, computer, {OrderLine{cola, c ? 3 : 2, c ? 4.5 : 3.0}}, k);
         }},
        {"account payment", [&](const QString& k, bool c) {
             engine().processPaymentForAccount(0, P, account, employee, "Bar", c ? 20.0 : 10.0, false, k);
         }},
        {"top-up", [&](const QString& k, bool c) {
             engine().changeAccountAs(0, P, account, opened, opened, {}, c ? 20.0 : 10.0,
                 TopUpPayment{employee, "Bar", c ? 20.0 : 10.0, false, k});
         }},
        {"order payment", [&](const QString& k, bool c) {
             engine().processPaymentForOrder(0, P, toPay, user, employee, "Bar", c ? 9.0 : 4.5, false, k);
         }},
        {"processing", [&](const QString& k, bool c) {
             // mid(0, 1) keeps the cola line alone, so the correction adds the second line to the
             // same order.
             const QList<OrderLineRef> both{{colaLine, cola}, {chipsLine, cola}};
             engine().processOrderAs(0, P, toProcess, c ? both : both.mid(0, 1), {}, k, "opening-to-process");
         }},
        {"order taken in hand", [&](const QString& k, bool c) {
             engine().getOrderDetailByOrderID(P, 0, c ? otherInHand : inHand, k);
         }},
        {"phone call", [&](const QString& k, bool c) {
             engine().WriteIpCallLog(P, "PC01", "", "acc1", "", "", "1", "0049301234", "01.03.2026 10:00:00",
                 "01.03.2026 10:01:00", 60, 0, 0.01, c ? 1.2 : 0.6, c ? 1.2 : 0.6, 0.005, 0.3, k);
         }},
    };
    QString previous;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        // Built from the kind, so the kinds must be unique: two cases of one name would share a
        // key and the second would be taken for a repeat.
        const QString key = QStringLiteral("key-%1").arg(QString::fromLatin1(c.kind));
        c.write(key, false);
        // Remembered from the first try. The repeat must neither replace this answer nor lose it.
        const int stored = engine().getStoredWrite(P, key);
        const QString written = state();
        c.write(key, false);
        EXPECT_EQ(state(), written) << "the same write again";
        EXPECT_EQ(engine().getStoredWrite(P, key), stored);
        // The refusal has its own number, which keeps it apart from an ordinary one such as a
        // taken name.
        EXPECT_EQ(errorOf([&] { c.write(key, true); }).number(), int(engine::Err::ERR_WRITE_KEY_OTHER_WRITE));
        EXPECT_EQ(state(), written) << "the corrected write";
        // The first case has no key before it. Each later one finds the key of its predecessor
        // already taken by a write of another kind.
        if (!previous.isEmpty()) {
            EXPECT_EQ(errorOf([&] { c.write(previous, true); }).number(), int(engine::Err::ERR_WRITE_KEY_OTHER_WRITE))
                << "the key of the write before";
            // Compared with the state after this case's own write, as neither refused call may
            // have added to it.
            EXPECT_EQ(state(), written) << "another kind under the key";
        }
        previous = key;
    }
}

CAFE_ENGINE_TEST_SUITE(WriteKeyTest);

} // namespace
} // namespace cafe::test
