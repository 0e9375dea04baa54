/*
 * Builds one small, fixed set of cafe rows before each test, with helpers to add calls and
 * sessions and to read a result column as text. Parents go in first, because later rows carry the
 * IDs that insertRow returned for earlier ones: customer before account, goods before order lines,
 * orders before their payments. The tests expect exact sums and times, so a value changed here
 * shifts results in many of them.
 */
#include "admin/reports/tests/ReportFixture.h"

namespace cafe::admin::reports::test {

void ReportFixture::SetUp()
{
    EngineTest::SetUp();
    // This password and the account's below both contain the text argon2, which the column test
    // searches for in the report rows.
    employee = insertRow("Tbl_Employees", {{"FirstName", "Erika"}, {"LastName", "Mustermann"},
                                           {"Password", "$argon2id$secret-hash"}, {"SecurityLevel", 0}});
    user = insertRow("Tbl_Users", {{"FirstName", "Hans"}, {"LastName", "Huber"}, {"BirthDate", "1.2.1970"},
                                   {"City", "Berlin"}, {"Zip", "10115"}, {"Street", "Hauptstr. 1"},
                                   {"PhoneNumber", "030 123"}, {"EmailAddress", "hans@example.org"}});
    account = insertRow("Tbl_Accounts", {{"UserID", user}, {"UserName", "hans"}, {"PassWord", "$argon2id$kennwort"},
                                         {"AccountType", "FLAT"}, {"AccountAmount", 25.0}});
    computer = insertRow("Tbl_Computer", {{"ComputerName", "PC01"}});
    // The ACCOUNT form is looked up, not inserted, so it has to be in the database already; Bar is
    // added by the fixture.
    accountForm = db().scalar("SELECT ID FROM Tbl_PaymentForms WHERE PaymentForm = 'ACCOUNT'").toLongLong();
    bar = insertRow("Tbl_PaymentForms", {{"PaymentForm", "Bar"}});
    cola = insertRow("Tbl_Stocks", {{"StockName", "Cola"}, {"SinglePrice", 2.0}, {"Description", "0,5 l"}});
    chips = insertRow("Tbl_Stocks", {{"StockName", "Chips"}, {"SinglePrice", 1.5}});
    // Chips deliberately gets no row here: the stock list test expects a null quantity for it.
    addRow("Tbl_WareHouse", {{"StockID", cola}, {"Quantity", 40}, {"InputDate", "20.12.2004"}});

    // Price is the amount of the whole line and is not worked out from SinglePrice: 5 Cola stand
    // at 10.0, 7 Chips at 7.0.
    auto order = [&](QList<std::tuple<qint64, int, double>> lines) {
        const qint64 id = insertRow("Tbl_Orders", {{"UserID", user}, {"ComputerID", computer}, {"EmployeeID", employee},
                                                   {"PaymentFormID", bar}, {"Done", true}, {"Payed", true}});
        for (const auto& [stock, quantity, price] : lines)
            insertRow("Tbl_OrderDetail", {{"OrderID", id}, {"StockID", stock}, {"Quantity", quantity}, {"Price", price}});
        return id;
    };
    // A payment belongs either to an order or to an account; the ID that does not apply is passed
    // as 0.
    auto payment = [&](qint64 form, double amount, const QDateTime& when, QVariant orderId, QVariant accountId) {
        return insertRow("Tbl_Payments", {{"UserID", user}, {"EmployeeID", employee}, {"PaymentFormID", form},
                                          {"Amount", amount}, {"PaymentDate", when}, {"OrderID", orderId},
                                          {"AccountID", accountId}, {"IsSpecialOffer", false}});
    };
    orderOfFive = order({{cola, 5, 10.0}});
    orderOfThree = order({{cola, 2, 4.0}, {chips, 1, 1.5}});
    orderNextDay = order({{chips, 7, 7.0}});
    barPayment = payment(bar, 10.0, at(24, 12, 2004, 12, 30), orderOfFive, 0);
    mixedPayment = payment(bar, 5.5, at(24, 12, 2004, 13), orderOfThree, 0);
    accountPayment = payment(accountForm, 20.0, at(24, 12, 2004, 15), 0, account);
    nextDayPayment = payment(bar, 7.0, at(25, 12, 2004, 10), orderNextDay, 0);
}

// The end is derived from the start so that it agrees with CallLength: a call from 13:00:00 ends
// at 13:02:05. A null ip stores a call without an address.
qint64 ReportFixture::addCall(const QString& computerName, const QVariant& ip, const QDateTime& start, double cost)
{
    return insertRow("Tbl_IpCallLog", {{"ComputerName", computerName}, {"ComputerIP", ip}, {"UserName", "hans"},
                                       {"Lastname", "Huber"}, {"Firstname", "Hans"}, {"PhoneLine", "Zorvane"},
                                       {"CalledNumber", "0301234567"}, {"StartOfcall", start},
                                       {"EndOfcall", start.addSecs(125)}, {"CallLength", 125}, {"CostOfcall", cost},
                                       {"ProviderPricePerSecond", 0.002}, {"ProviderCallCost", 0.25}});
}

// A null value for out stores a session that is still open.
qint64 ReportFixture::addSession(const QDateTime& in, const QVariant& out)
{
    return insertRow("Tbl_ComputerLog",
                     {{"ComputerID", computer}, {"AccountID", account}, {"DateLoggedIn", in}, {"DateLoggedOut", out}});
}

// Null and empty text both come out as an empty string, and 20.0 as "20"; a test that must tell
// null from empty asks the table itself.
QStringList ReportFixture::column(const ResultTable& t, const QString& name)
{
    QStringList values;
    for (int r = 0; r < t.rowCount(); ++r)
        values.append(t.value(r, name).toString());
    return values;
}

} // namespace cafe::admin::reports::test
