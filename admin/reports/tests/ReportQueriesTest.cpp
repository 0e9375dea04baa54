/*
 * Runs the report queries against the fixture's cafe and checks rows, sums, order, column names
 * and value types. Most tests add a few rows that sit on a boundary, call the query for a period
 * and compare whole columns as text. Some take a plain SQL statement as the reference and demand
 * the same rows from the query. The suite is parameterised and its tests branch on SQLite or
 * PostgreSQL, since date texts, index plans and connection settings differ between the two. Tests
 * that change the time zone or set the statement observer alter state of the whole process and put
 * it back before their main checks.
 */
#include "admin/reports/tests/ReportFixture.h"
#include "platform/StatementObserver.h"

#include <ctime>
#include <functional>

namespace cafe::admin::reports::test {
namespace {

namespace q = queries;

class ReportQueriesTest : public ReportFixture {};

// The cafe load's rows as "hour logins day", the date-times in ISO form.
QStringList cafeLoadRows(const ResultTable& t)
{
    // An invalid date-time turns into empty text, so a row without a readable hour begins with a
    // blank, as in " 1 2004-12-24T00:00:00".
    QStringList rows;
    for (int r = 0; r < t.rowCount(); ++r)
        rows.append(QStringLiteral("%1 %2 %3").arg(t.value(r, "TimeValue").toDateTime().toString(Qt::ISODate),
                                                  t.value(r, "Logins").toString(),
                                                  t.value(r, "DayValue").toDateTime().toString(Qt::ISODate)));
    return rows;
}

// The names are compared as ordered lists, so a moved column fails as well as a missing one. No
// calls or sessions are added here, which means that those reports must deliver their column names
// even without rows.
TEST_P(ReportQueriesTest, EveryQueryGivesItsColumnsByTheirNamesAndNoPassword)
{
    const Period p = christmasEve();
    const int e = int(employee), u = int(user);
    // Each entry holds a label for the trace, the call and the columns expected in order. The
    // calls capture the period and IDs by reference, so they are only good inside this test.
    const QList<std::tuple<const char*, std::function<ResultTable(Database&)>, QStringList>> cases{
        {"QRY_RPT_IPLogList", [&](Database& d) { return q::QRY_RPT_IPLogList(d, p, {}); },
         {"ID", "ComputerName", "ComputerIP", "UserName", "Lastname", "Firstname", "PhoneLine", "CalledNumber",
          "StartOfcall", "EndOfcall", "CallLength", "ServerDelay", "PricePerSecond", "CostOfcall",
          "AccountAmountBooked", "ProviderPricePerSecond", "ProviderCallCost"}},
        {"QRY_RPT_TurnoverEmployee_Detail_Orders",
         [&](Database& d) { return q::QRY_RPT_TurnoverEmployee_Detail_Orders(d, p, e); },
         {"Date", "StockName", "SumOfQuantity", "SumOfPrice", "FirstName", "LastName", "PaymentForm",
          "IsSpecialOffer", "ID", "Amount"}},
        {"QRY_RPT_TurnoverUser_Detail_Orders",
         [&](Database& d) { return q::QRY_RPT_TurnoverUser_Detail_Orders(d, p, u); },
         {"Date", "StockName", "SumOfQuantity", "SumOfPrice", "FirstName", "LastName"}},
        {"QRY_RPT_TurnoverEmployee_Detail_Accounts",
         [&](Database& d) { return q::QRY_RPT_TurnoverEmployee_Detail_Accounts(d, p, e); },
         {"Date", "SumOfAmount", "EmployeeFirstName", "EmployeeLastName", "UserName", "UserFirstName",
          "UserLastName", "IsSpecialOffer", "PaymentForm"}},
        {"QRY_RPT_TurnoverEmployee_Total_Orders",
         [&](Database& d) { return q::QRY_RPT_TurnoverEmployee_Total_Orders(d, p, e); },
         {"Date", "SumOfAmount", "FirstName", "LastName"}},
        {"QRY_RPT_TurnoverUser_Total_Orders",
         [&](Database& d) { return q::QRY_RPT_TurnoverUser_Total_Orders(d, p, u); },
         {"Date", "SumOfAmount", "FirstName", "LastName"}},
        {"QRY_RPT_TurnoverUser_Total_Accounts",
         [&](Database& d) { return q::QRY_RPT_TurnoverUser_Total_Accounts(d, p, u); },
         {"Date", "SumOfAmount", "UserName", "FirstName", "LastName"}},
        {"QRY_RPT_TotalTurnOverUser", [&](Database& d) { return q::QRY_RPT_TotalTurnOverUser(d, p, u); },
         {"PaymentForm", "LastName", "FirstName", "SumOfAmount", "MinDate", "MaxDate"}},
        {"QRY_Stock_Orders_User", [&](Database& d) { return q::QRY_Stock_Orders_User(d, p, u); },
         {"SumOfQuantity", "StockName"}},
        {"QRY_RPT_TotalTurnOverEmployee", [&](Database& d) { return q::QRY_RPT_TotalTurnOverEmployee(d, p, e); },
         {"LastName", "FirstName", "PaymentForm", "SumOfAmount", "MinDate", "MaxDate"}},
        {"QRY_Stock_Orders_Employee", [&](Database& d) { return q::QRY_Stock_Orders_Employee(d, p, e); },
         {"SumOfQuantity", "StockName"}},
        {"QRY_RPT_TurnoverEmployee_Total_Accounts",
         [&](Database& d) { return q::QRY_RPT_TurnoverEmployee_Total_Accounts(d, p, e); },
         {"Date", "SumOfAmount", "FirstName", "LastName"}},
        {"QRY_RPT_TotalTurnover", [&](Database& d) { return q::QRY_RPT_TotalTurnover(d, p); },
         {"PaymentForm", "SumOfAmount", "MinDate", "MaxDate"}},
        {"QRY_Stock_Orders", [&](Database& d) { return q::QRY_Stock_Orders(d, p); }, {"SumOfQuantity", "StockName"}},
        {"QRY_RPT_ComputerLog", [&](Database& d) { return q::QRY_RPT_ComputerLog(d, p, int(computer)); },
         {"ComputerName", "UserName", "LastName", "FirstName", "DateLoggedIn", "DateLoggedOut"}},
        {"QRY_RPT_ComputerLog_BY_User", [&](Database& d) { return q::QRY_RPT_ComputerLog_BY_User(d, p, u); },
         {"ComputerName", "UserName", "LastName", "FirstName", "DateLoggedIn", "DateLoggedOut"}},
        {"QRY_RPT_Cafe_Load", [&](Database& d) { return q::QRY_RPT_Cafe_Load(d, p); },
         {"TimeValue", "Logins", "DayValue"}},
        {"QRY_RPT_SingleUserInformation", [&](Database& d) { return q::QRY_RPT_SingleUserInformation(d, u); },
         {"FirstName", "LastName", "BirthDate", "Gender", "Country", "City", "Zip", "Street", "PhoneNumber",
          "MobileNumber", "EmailAddress", "HomePage", "UserName", "AccountType", "AccountAmount", "ID"}},
        {"QRY_RPT_OrderInvoice", [&](Database& d) { return q::QRY_RPT_OrderInvoice_ByPayment(d, int(mixedPayment)); },
         {"ID", "PaymentDate", "StockName", "SinglePrice", "Quantity", "Price", "UserFirstName", "UserLastName",
          "EmployeeFirstName", "EmployeeLastName"}},
        {"QRY_RPT_AccountInvoice", [&](Database& d) { return q::QRY_RPT_AccountInvoice(d, int(accountPayment)); },
         {"ID", "PaymentDate", "UserFirstName", "UserLastName", "EmployeeFirstName", "EmployeeLastName", "UserName",
          "AccountType", "AccountAmount", "Amount"}},
    };
    for (const auto& [name, query, columns] : cases) {
        SCOPED_TRACE(name);
        const ResultTable t = query(db());
        EXPECT_EQ(t.columnNames(), columns);
        // The fixture's two password values contain argon2; finding that text in any cell means
        // that a password column reached the report.
        for (const ResultRow& row : t.rows()) {
            for (const QVariant& v : row)
                EXPECT_FALSE(v.toString().contains(QLatin1String("argon2"))) << v.toString().toStdString();
        }
    }
}

// Calls on PC01 (13:00), PC-KASSE (15:00), XPC (14:30), PC02 the next day, PC03 without IP; the case's own
// computers call at 16:00.
struct FilterCase {
    // What a user would type into the computer name filter.
    const char* filter;
    // Computers that call only during this case, mostly a pair: one that matches literally and one
    // that would match if the special character worked as a wildcard.
    QStringList ownComputers;
    // The computer names in report order, newest call first.
    QStringList expected;
};

// PC finds PC-KASSE and PC01, but not XPC, since a filter matches from the start of the name, and
// not PC02, which called a day later. PC03 appears in no case, not even for the empty filter: its
// null IP leaves it out although nothing was typed for the IP.
TEST_P(ReportQueriesTest, ACallFilterIsATypedPrefixWithStarAndQuestionMarkAsWildcards)
{
    addCall("PC01", "10.0.0.1", at(24, 12, 2004, 13));
    addCall("PC-KASSE", "10.0.0.2", at(24, 12, 2004, 15));
    addCall("XPC", "10.0.0.3", at(24, 12, 2004, 14, 30));
    addCall("PC02", "10.0.0.4", at(25, 12, 2004, 13));
    addCall("PC03", QVariant(), at(24, 12, 2004, 13, 30));
    // Star stands for any run of characters and the question mark for exactly one: P?0 fits PC01
    // but not PC-KASSE. The signs %, _, # and [ ] count as themselves, so 100% finds 100%PC and
    // not 1000PC. A quote stays part of the text, and a leading blank is not trimmed.
    const QList<FilterCase> cases{
        {"PC", {}, {"PC-KASSE", "PC01"}},
        {"pc", {}, {"PC-KASSE", "PC01"}},
        {"P*1", {}, {"PC01"}},
        {"P?0", {}, {"PC01"}},
        {"x' OR 'a'='a", {}, {}},
        {"100%", {"100%PC", "1000PC"}, {"100%PC"}},
        {"PC_1", {"PC_1", "PCX1"}, {"PC_1"}},
        {"PC#", {"PC#1", "PC11"}, {"PC#1"}},
        {"[P]", {"[P]C", "PC9"}, {"[P]C"}},
        {"", {}, {"PC-KASSE", "XPC", "PC01"}},
        {" PC", {}, {}},
    };
    for (const FilterCase& c : cases) {
        SCOPED_TRACE(c.filter);
        QList<qint64> own;
        for (const QString& name : c.ownComputers)
            own.append(addCall(name, "10.0.0.9", at(24, 12, 2004, 16)));
        const ResultTable t = q::QRY_RPT_IPLogList(db(), christmasEve(), {QString::fromUtf8(c.filter), {}, {}, {}});
        QStringList expected = c.expected;
        if (!c.ownComputers.isEmpty())
            expected = c.expected; // the case's own calls are the newest
        EXPECT_EQ(column(t, "ComputerName"), expected);
        // The case's own calls go away again, or they would turn up in later cases such as the
        // empty filter, which lists every call with an IP in the period.
        for (qint64 id : own)
            db().exec("DELETE FROM Tbl_IpCallLog WHERE ID = ?", {id});
    }
}

// The four filter fields are computer, IP, user and called number, in that order. Each positive
// case finds PC01 alone: PC03 has the same user and number but a null IP, which excludes it even
// when only the user or number is filtered. HANS finds hans, so case does not matter.
TEST_P(ReportQueriesTest, EveryFilterNarrowsItsOwnColumnAndANullColumnNeverMatches)
{
    addCall("PC01", "10.0.0.1", at(24, 12, 2004, 13));
    addCall("PC03", QVariant(), at(24, 12, 2004, 13, 30));
    const Period p = christmasEve();
    EXPECT_EQ(column(q::QRY_RPT_IPLogList(db(), p, {{}, "10.0.0", {}, {}}), "ComputerName"), QStringList{"PC01"});
    EXPECT_EQ(column(q::QRY_RPT_IPLogList(db(), p, {{}, "10.1", {}, {}}), "ComputerName"), QStringList{});
    EXPECT_EQ(column(q::QRY_RPT_IPLogList(db(), p, {{}, {}, "HANS", {}}), "ComputerName"), QStringList{"PC01"});
    EXPECT_EQ(column(q::QRY_RPT_IPLogList(db(), p, {{}, {}, {}, "030"}), "ComputerName"), QStringList{"PC01"});
    EXPECT_EQ(column(q::QRY_RPT_IPLogList(db(), p, {{}, {}, {}, "040"}), "ComputerName"), QStringList{});
}

// The period runs from 13:00 to 15:00, and the calls at exactly these times are both listed, while
// the one at 15:00:01 is not. The calls are stored in another sequence than expected, so the order
// has to come from the query.
TEST_P(ReportQueriesTest, BothLimitsOfACallPeriodAreIncludedAndTheNewestCallComesFirst)
{
    addCall("PC01", "10.0.0.1", at(24, 12, 2004, 13));
    addCall("PC-KASSE", "10.0.0.2", at(24, 12, 2004, 15));
    addCall("XPC", "10.0.0.3", at(24, 12, 2004, 14, 30));
    addCall("PC04", "10.0.0.5", at(24, 12, 2004, 15, 0, 1));
    const ResultTable t = q::QRY_RPT_IPLogList(db(), {at(24, 12, 2004, 13), at(24, 12, 2004, 15)}, {});
    EXPECT_EQ(column(t, "ComputerName"), (QStringList{"PC-KASSE", "XPC", "PC01"}));
    EXPECT_EQ(t.value(0, "StartOfcall").toDateTime(), at(24, 12, 2004, 15));
}

// Bar adds up to 10.0 + 5.5 = 15.5 on the 24th, with its first payment at 12:30 and its last at
// 13:00; the 7.0 of the next day stays out. Cola comes to 5 + 2 = 7 pieces over two orders, Chips
// to 1.
TEST_P(ReportQueriesTest, TotalTurnoverSumsEachPaymentFormOfThePeriodWithItsFirstAndLastPayment)
{
    const ResultTable forms = q::QRY_RPT_TotalTurnover(db(), christmasEve());
    ASSERT_EQ(forms.rowCount(), 2);
    EXPECT_EQ(column(forms, "PaymentForm"), (QStringList{"ACCOUNT", "Bar"}));
    EXPECT_DOUBLE_EQ(forms.value(0, "SumOfAmount").toDouble(), 20.0);
    EXPECT_DOUBLE_EQ(forms.value(1, "SumOfAmount").toDouble(), 15.5);
    EXPECT_EQ(forms.value(1, "MinDate").toDateTime(), at(24, 12, 2004, 12, 30));
    EXPECT_EQ(forms.value(1, "MaxDate").toDateTime(), at(24, 12, 2004, 13));
    EXPECT_EQ(forms.value(0, "MinDate").toDateTime(), at(24, 12, 2004, 15));

    const ResultTable goods = q::QRY_Stock_Orders(db(), christmasEve());
    EXPECT_EQ(column(goods, "StockName"), (QStringList{"Chips", "Cola"}));
    EXPECT_EQ(column(goods, "SumOfQuantity"), (QStringList{"1", "7"}));
}

// The nameless item is ordered and paid inside the period, so the blank name is the one thing that
// can keep its 3 pieces out. The rule is checked for all customers, for one customer and for one
// employee.
TEST_P(ReportQueriesTest, GoodsWithoutANameAreLeftOutOfTheStockSums)
{
    const qint64 blank = insertRow("Tbl_Stocks", {{"StockName", ""}, {"SinglePrice", 1.0}});
    const qint64 order = insertRow("Tbl_Orders", {{"UserID", user}, {"EmployeeID", employee}});
    insertRow("Tbl_OrderDetail", {{"OrderID", order}, {"StockID", blank}, {"Quantity", 3}, {"Price", 3.0}});
    // The payment date places an order in the period. Without this row the order would be missing
    // anyway and the test would prove nothing.
    insertRow("Tbl_Payments", {{"UserID", user}, {"EmployeeID", employee}, {"PaymentFormID", bar}, {"Amount", 3.0},
                               {"PaymentDate", at(24, 12, 2004, 14)}, {"OrderID", order}, {"AccountID", 0}});
    EXPECT_EQ(column(q::QRY_Stock_Orders(db(), christmasEve()), "StockName"), (QStringList{"Chips", "Cola"}));
    EXPECT_EQ(column(q::QRY_Stock_Orders_User(db(), christmasEve(), int(user)), "StockName"),
              (QStringList{"Chips", "Cola"}));
    EXPECT_EQ(column(q::QRY_Stock_Orders_Employee(db(), christmasEve(), int(employee)), "StockName"),
              (QStringList{"Chips", "Cola"}));
}

// The period starts at midnight and covers both days, giving 15.5 for the 24th and 7.0 for the
// 25th. The account payment of 20.0 belongs to the account sums and must not enter the order sums.
TEST_P(ReportQueriesTest, DailySumsComeByPaymentDayAsADate)
{
    const Period twoDays{at(24, 12, 2004, 0), at(25, 12, 2004, 23, 59, 59)};
    const ResultTable orders = q::QRY_RPT_TurnoverEmployee_Total_Orders(db(), twoDays, int(employee));
    ASSERT_EQ(orders.rowCount(), 2);
    EXPECT_EQ(orders.value(0, "Date").toDate(), QDate(2004, 12, 24));
    // The type is checked too, since a text or a date-time would also convert to the right day
    // through toDate().
    EXPECT_EQ(orders.value(0, "Date").typeId(), QMetaType::QDate);
    EXPECT_DOUBLE_EQ(orders.value(0, "SumOfAmount").toDouble(), 15.5);
    EXPECT_EQ(orders.value(1, "Date").toDate(), QDate(2004, 12, 25));
    EXPECT_DOUBLE_EQ(orders.value(1, "SumOfAmount").toDouble(), 7.0);

    const ResultTable accounts = q::QRY_RPT_TurnoverEmployee_Total_Accounts(db(), twoDays, int(employee));
    ASSERT_EQ(accounts.rowCount(), 1);
    EXPECT_DOUBLE_EQ(accounts.value(0, "SumOfAmount").toDouble(), 20.0);

    const ResultTable userOrders = q::QRY_RPT_TurnoverUser_Total_Orders(db(), twoDays, int(user));
    EXPECT_EQ(column(userOrders, "SumOfAmount"), (QStringList{"15.5", "7"}));
    const ResultTable userAccounts = q::QRY_RPT_TurnoverUser_Total_Accounts(db(), twoDays, int(user));
    ASSERT_EQ(userAccounts.rowCount(), 1);
    EXPECT_EQ(userAccounts.value(0, "UserName").toString(), "hans");
}

// There is one line for each payment and item, so the mixed payment takes two, with its goods in
// name order.
TEST_P(ReportQueriesTest, DetailedTurnoverListsEachPaymentsGoodsWithTheNamesApart)
{
    const ResultTable lines = q::QRY_RPT_TurnoverEmployee_Detail_Orders(db(), christmasEve(), int(employee));
    EXPECT_EQ(column(lines, "ID"),
              (QStringList{QString::number(barPayment), QString::number(mixedPayment), QString::number(mixedPayment)}));
    EXPECT_EQ(column(lines, "StockName"), (QStringList{"Cola", "Chips", "Cola"}));
    // Amount is the whole payment's and repeats on each of its lines. Adding up this column would
    // give 21 instead of the 15.5 that was paid.
    EXPECT_EQ(column(lines, "Amount"), (QStringList{"10", "5.5", "5.5"}));

    const ResultTable accounts = q::QRY_RPT_TurnoverEmployee_Detail_Accounts(db(), christmasEve(), int(employee));
    ASSERT_EQ(accounts.rowCount(), 1);
    EXPECT_EQ(accounts.value(0, "EmployeeLastName").toString(), "Mustermann");
    EXPECT_EQ(accounts.value(0, "UserLastName").toString(), "Huber");
    EXPECT_EQ(accounts.value(0, "PaymentForm").toString(), "ACCOUNT");

    // The local result hides the fixture's member of the same name, hence this->user. Here the
    // goods are summed over the day's payments: 5 + 2 = 7 Cola in one line.
    const ResultTable user = q::QRY_RPT_TurnoverUser_Detail_Orders(db(), christmasEve(), int(this->user));
    EXPECT_EQ(column(user, "StockName"), (QStringList{"Chips", "Cola"}));
    EXPECT_EQ(column(user, "SumOfQuantity"), (QStringList{"1", "7"}));
}

// Login and logout must both lie between 12:00 and 23:59:59 of the 24th. Only the first session
// does; the others are open, end after midnight or began at 11:50.
TEST_P(ReportQueriesTest, TheComputerLogListsOnlySessionsThatBeganAndEndedInThePeriod)
{
    addSession(at(24, 12, 2004, 13), at(24, 12, 2004, 13, 30));
    addSession(at(24, 12, 2004, 14), QVariant());                    // still open
    addSession(at(24, 12, 2004, 23, 30), at(25, 12, 2004, 0, 30));   // ends after the period
    addSession(at(24, 12, 2004, 11, 50), at(24, 12, 2004, 12, 10));  // began before it
    const ResultTable t = q::QRY_RPT_ComputerLog(db(), christmasEve(), int(computer));
    ASSERT_EQ(t.rowCount(), 1);
    EXPECT_EQ(t.value(0, "DateLoggedIn").toDateTime(), at(24, 12, 2004, 13));
    EXPECT_EQ(t.value(0, "LastName").toString(), "Huber");
    const ResultTable byUser = q::QRY_RPT_ComputerLog_BY_User(db(), christmasEve(), int(user));
    EXPECT_EQ(column(byUser, "ComputerName"), QStringList{"PC01"});
}

// The computer's sessions with their accounts' names, as one statement joining them gives them: an account without
// a customer, an account that is gone, a session without account, and sessions that began at the same time.
TEST_P(ReportQueriesTest, TheComputerLogNamesEachSessionAsTheJoinedStatementDoes)
{
    // This account has no UserID, so its sessions have a user name but no first or last name.
    const qint64 guest = insertRow("Tbl_Accounts", {{"UserName", QString::fromUtf8("gäst")}, {"AccountType", "FLAT"}});
    const qint64 other = insertRow("Tbl_Users", {{"FirstName", QString::fromUtf8("Jürgen")}, {"LastName", "ort"}});
    const qint64 otherAccount = insertRow("Tbl_Accounts", {{"UserID", other}, {"UserName", "Ort"}});
    // An ID without a row in Tbl_Computer. A session is stored for it below, yet the report has to
    // stay empty because the computer itself is missing.
    const qint64 unlisted = computer + 100;
    // Unlike addSession, this takes the computer and account, and account may be null.
    auto session = [&](qint64 on, const QVariant& who, const QDateTime& in, const QDateTime& out) {
        insertRow("Tbl_ComputerLog",
                  {{"ComputerID", on}, {"AccountID", who}, {"DateLoggedIn", in}, {"DateLoggedOut", out}});
    };
    // The sessions are stored out of time order, and two of them begin at 13:00, so that the
    // logout time has to decide between those.
    session(computer, otherAccount, at(24, 12, 2004, 18), at(24, 12, 2004, 19));
    session(computer, account, at(24, 12, 2004, 13), at(24, 12, 2004, 14));
    session(computer, guest, at(24, 12, 2004, 13), at(24, 12, 2004, 13, 30));
    session(computer, account + 1000, at(24, 12, 2004, 15), at(24, 12, 2004, 16));
    session(computer, QVariant(), at(24, 12, 2004, 16), at(24, 12, 2004, 17));
    session(computer, account, at(24, 12, 2004, 20), at(24, 12, 2004, 20, 5));
    session(unlisted, account, at(24, 12, 2004, 14), at(24, 12, 2004, 15));
    // The reference result. Its left joins keep sessions whose account or customer is missing,
    // while the conditions on the session's times drop computers without a session. Login, logout
    // and ID fix the order completely, which makes a row by row comparison possible.
    const QString joined = QStringLiteral(
        "SELECT c.ComputerName AS \"ComputerName\", a.UserName AS \"UserName\", u.LastName AS \"LastName\", "
        "u.FirstName AS \"FirstName\", l.DateLoggedIn AS \"DateLoggedIn\", l.DateLoggedOut AS \"DateLoggedOut\" "
        "FROM Tbl_Computer c LEFT JOIN Tbl_ComputerLog l ON c.ID = l.ComputerID "
        "LEFT JOIN Tbl_Accounts a ON l.AccountID = a.ID LEFT JOIN Tbl_Users u ON a.UserID = u.ID "
        "WHERE l.DateLoggedIn BETWEEN ? AND ? AND l.DateLoggedOut BETWEEN ? AND ? AND c.ID = ? "
        "ORDER BY l.DateLoggedIn, l.DateLoggedOut, l.ID");
    const Period p = christmasEve();
    for (const qint64 on : {computer, unlisted}) {
        SCOPED_TRACE(on);
        const ResultTable expected = db().query(joined, {p.start, p.end, p.start, p.end, on});
        const ResultTable t = q::QRY_RPT_ComputerLog(db(), p, int(on));
        EXPECT_EQ(t.columnNames(), expected.columnNames());
        EXPECT_EQ(t.rowLists(), expected.rowLists());
        // The fixed count keeps the comparison honest: two empty results would also be equal.
        EXPECT_EQ(t.rowCount(), on == computer ? 6 : 0);
    }
    const ResultTable t = q::QRY_RPT_ComputerLog(db(), p, int(computer));
    // In order: gäst 13:00 to 13:30, hans 13:00 to 14:00, the account that is gone at 15:00, the
    // session without account at 16:00, Ort at 18:00 and hans at 20:00.
    EXPECT_EQ(column(t, "UserName"), (QStringList{QString::fromUtf8("gäst"), "hans", "", "", "Ort", "hans"}));
    EXPECT_EQ(column(t, "FirstName"), (QStringList{"", "Hans", "", "", QString::fromUtf8("Jürgen"), "Hans"}));
    // column() shows null as empty text, so the missing name is checked on the table directly.
    EXPECT_TRUE(t.value(2, "UserName").isNull());
    EXPECT_EQ(t.value(0, "DateLoggedIn").typeId(), QMetaType::QDateTime);

    // Sessions of one login and logout time come by their IDs on both backends, wherever their rows lie.
    const qint64 first = insertRow("Tbl_ComputerLog", {{"ComputerID", computer}, {"AccountID", account},
        {"DateLoggedIn", at(26, 12, 2004, 10)}, {"DateLoggedOut", at(26, 12, 2004, 11)}});
    // Same login and logout as the row before, but another account, so that the user name tells
    // which of the two comes first.
    session(computer, otherAccount, at(26, 12, 2004, 10), at(26, 12, 2004, 11));
    // Rewritten in its indexed columns, the first row lies behind the second in the table and its indexes.
    db().exec(QStringLiteral("UPDATE Tbl_ComputerLog SET AccountID = -1 WHERE ID = ?"), {first});
    // The second update restores the account. The row ends with its old values and its old, lower
    // ID; only its place in storage may differ.
    db().exec(QStringLiteral("UPDATE Tbl_ComputerLog SET AccountID = ? WHERE ID = ?"), {account, first});
    const ResultTable tied =
        q::QRY_RPT_ComputerLog(db(), Period{at(26, 12, 2004, 0), at(26, 12, 2004, 23, 59, 59)}, int(computer));
    // hans belongs to the lower ID and has to come first, although that row was written last.
    EXPECT_EQ(column(tied, "UserName"), (QStringList{"hans", "Ort"}));
}

// Logins at 10:05 and 10:55 fall into one hour, while 11:00 sharp opens the next. The February
// login is stored first but must come last. An open session counts too, since only the login time
// matters here.
TEST_P(ReportQueriesTest, CafeLoadCountsLoginsPerHourInTimeOrderAcrossMonths)
{
    addSession(at(1, 2, 2005, 10, 10), at(1, 2, 2005, 11));
    addSession(at(1, 12, 2004, 10, 5), at(1, 12, 2004, 11));
    addSession(at(1, 12, 2004, 10, 55), QVariant());
    addSession(at(1, 12, 2004, 11, 0), at(1, 12, 2004, 12));
    const ResultTable t = q::QRY_RPT_Cafe_Load(db(), {at(1, 12, 2004, 0), at(28, 2, 2005, 23, 59, 59)});
    ASSERT_EQ(t.rowCount(), 3);
    EXPECT_EQ(t.value(0, "TimeValue").toDateTime(), at(1, 12, 2004, 10));
    EXPECT_EQ(t.value(0, "Logins").toInt(), 2);
    EXPECT_EQ(t.value(0, "DayValue").toDateTime(), at(1, 12, 2004, 0));
    EXPECT_EQ(t.value(1, "TimeValue").toDateTime(), at(1, 12, 2004, 11));
    EXPECT_EQ(t.value(2, "TimeValue").toDateTime(), at(1, 2, 2005, 10));
    EXPECT_EQ(t.value(2, "DayValue").toDateTime(), at(1, 2, 2005, 0));
}

// The limits cut inside an hour: the period begins at 10:30, so the login at 10:20 is left out,
// yet the row is still labelled 10:00. At the other end 00:29:59 counts and 00:30 does not. Hours
// without logins get no row, and a period without logins gives an empty result.
TEST_P(ReportQueriesTest, CafeLoadCountsOnlyThePeriodsLoginsAndItsHoursCrossDaysAndYears)
{
    for (const QDateTime& in : {at(24, 12, 2004, 10, 20), at(24, 12, 2004, 10, 30), at(24, 12, 2004, 10, 59, 59),
                                at(31, 12, 2004, 23, 59, 59), at(1, 1, 2005, 0, 0), at(1, 1, 2005, 0, 29, 59),
                                at(1, 1, 2005, 0, 30)})
        addSession(in, QVariant());
    const ResultTable t = q::QRY_RPT_Cafe_Load(db(), {at(24, 12, 2004, 10, 30), at(1, 1, 2005, 0, 29, 59)});
    const QStringList rows = cafeLoadRows(t);
    EXPECT_EQ(rows, (QStringList{"2004-12-24T10:00:00 2 2004-12-24T00:00:00",
                                 "2004-12-31T23:00:00 1 2004-12-31T00:00:00",
                                 "2005-01-01T00:00:00 2 2005-01-01T00:00:00"}));
    EXPECT_TRUE(q::QRY_RPT_Cafe_Load(db(), {at(1, 6, 2004, 0), at(1, 7, 2004, 0)}).isEmpty());
}

// Hours as the wall clock shows them, in a zone whose clocks change: the hour skipped in spring is never counted,
// the one passed twice in autumn counts as one hour.
TEST_P(ReportQueriesTest, CafeLoadCountsWallClockHoursOnTheDaysTheClocksChange)
{
    // qgetenv returns an empty value for an unset variable as well as for an empty one, so whether
    // it was set is remembered separately.
    const QByteArray zone = qgetenv("TZ");
    const bool hadZone = qEnvironmentVariableIsSet("TZ");
    // The C library keeps its zone data, so tzset has to follow each change of the variable.
    qputenv("TZ", "Europe/Berlin");
    ::tzset();
    for (const QDateTime& in : {at(28, 3, 2004, 1, 59, 59), at(28, 3, 2004, 3, 0), at(31, 10, 2004, 2, 10),
                                at(31, 10, 2004, 2, 50), at(31, 10, 2004, 3, 0)})
        addSession(in, QVariant());
    const ResultTable t = q::QRY_RPT_Cafe_Load(db(), {at(28, 3, 2004, 0), at(31, 10, 2004, 23, 59, 59)});
    // The rows are turned into text while the Berlin zone still applies, because the date-times
    // are local ones.
    const QStringList rows = cafeLoadRows(t);
    // The zone is put back before the comparison, so a failed check cannot leave it changed for
    // later tests.
    if (hadZone)
        qputenv("TZ", zone);
    else
        qunsetenv("TZ");
    ::tzset();
    // In March the row for 01:00 is followed directly by 03:00. In October 02:10 and 02:50 share
    // one row for 02:00, whichever pass through that hour they belong to.
    EXPECT_EQ(rows, (QStringList{"2004-03-28T01:00:00 1 2004-03-28T00:00:00",
                                 "2004-03-28T03:00:00 1 2004-03-28T00:00:00",
                                 "2004-10-31T02:00:00 2 2004-10-31T00:00:00",
                                 "2004-10-31T03:00:00 1 2004-10-31T00:00:00"}));
}

// A hand-edited login time whose hour is followed by something else than ':' ends the report like any other.
TEST_P(ReportQueriesTest, CafeLoadGoesPastALoginTimeOfAnotherForm)
{
    // SQLite accepts free text in the date column, which is what this case needs.
    if (db().backend() != Database::Backend::SQLite)
        GTEST_SKIP() << "PostgreSQL holds only date-times";
    addSession(at(24, 12, 2004, 10, 20), QVariant());
    addSession(at(24, 12, 2004, 11, 20), QVariant());
    // The text has the hour 10 but goes on with Z, which sorts after ';'. It is therefore not
    // counted, hour 10 keeps its single login, and the report still has to reach hour 11.
    insertRow("Tbl_ComputerLog", {{"ComputerID", computer}, {"AccountID", account}, {"DateLoggedIn", "2004-12-24 10Z"}});
    const ResultTable t = q::QRY_RPT_Cafe_Load(db(), {at(24, 12, 2004, 0), at(24, 12, 2004, 23, 59, 59)});
    ASSERT_EQ(t.rowCount(), 2);
    EXPECT_EQ(t.value(0, "TimeValue").toDateTime(), at(24, 12, 2004, 10));
    EXPECT_EQ(t.value(0, "Logins").toInt(), 1);
    EXPECT_EQ(t.value(1, "TimeValue").toDateTime(), at(24, 12, 2004, 11));
}

// Texts of other forms than the stored one count as the steps from hour to hour along the date index counted
// them: an hour is a text's first 13 characters (as substr() counts them), counted when a character before ';'
// or none follows.
TEST_P(ReportQueriesTest, CafeLoadCountsTextsOfOtherFormsAsTheStepsFromHourToHourDid)
{
    // The odd texts below can only be stored on SQLite.
    if (db().backend() != Database::Backend::SQLite)
        GTEST_SKIP() << "PostgreSQL holds only date-times";
    // Chosen around the limits of an hour and of the period. "10.5" sorts before "10:00:00" and so
    // lies before the period, "11" has nothing after the hour, and "12;" and "12Z" open an hour in
    // which nothing counts. The ä and the emoji take several bytes but are one character each, so
    // cutting by bytes would split them.
    for (const char* text : {"2004-12-24 09:59:59", "2004-12-24 10:00:00", "2004-12-24 10:20:00", "2004-12-24 10Z",
                             "2004-12-24 10.5", "2004-12-24 11", "2004-12-24 12;", "2004-12-24 12Z",
                             "2004-12-24 13:59:59", "2004-12-24 1\xC3\xA4:00", "2004-12-24 1\xF0\x9F\x98\x80:00",
                             "2004-12-24 1\xF0\x9F\x98\x80", "2004-12-24 23:00:00", "2004-12-25 00:30:00",
                             "2004-12-25 00:30:01"})
        insertRow("Tbl_ComputerLog",
                  {{"ComputerID", computer}, {"AccountID", account}, {"DateLoggedIn", QString::fromUtf8(text)}});
    const Period p{at(24, 12, 2004, 10), at(25, 12, 2004, 0, 30)};
    // The reference walks from hour to hour. It takes the first 13 characters of the earliest text
    // in the period, then of the earliest text from that hour plus ';' on, until none is left and
    // the hour becomes null. Each hour counts the texts from itself up to, but not including,
    // itself plus ';'. max() keeps the first hour from reaching back before the period, and the
    // unary plus keeps SQLite from using that condition for the index.
    const ResultTable steps = db().query(
        QStringLiteral("WITH RECURSIVE hours(h) AS (SELECT substr(MIN(l.DateLoggedIn), 1, 13) "
                       "FROM Tbl_ComputerLog l WHERE l.DateLoggedIn BETWEEN ? AND ? "
                       "UNION ALL SELECT (SELECT substr(MIN(l.DateLoggedIn), 1, 13) FROM Tbl_ComputerLog l "
                       "WHERE l.DateLoggedIn >= h || ';' AND substr(l.DateLoggedIn, 1, 13) > h AND l.DateLoggedIn <= ?) "
                       "FROM hours WHERE h IS NOT NULL) "
                       "SELECT h, (SELECT COUNT(*) FROM Tbl_ComputerLog l WHERE l.DateLoggedIn >= max(h, ?) "
                       "AND l.DateLoggedIn < h || ';' AND +l.DateLoggedIn <= ?) FROM hours WHERE h IS NOT NULL"),
        {p.start, p.end, p.end, p.start, p.end});
    // an hour of another form reads as no date-time, as before
    QStringList expected;
    // An hour that gives no valid date-time is written as "-" on both sides, since the report
    // cannot show its text. For the emoji's hour, which holds two logins, the entry is "- 2".
    for (int r = 0; r < steps.rowCount(); ++r) {
        const QString hour = steps.value(r, 0).toString();
        expected.append(QStringLiteral("%1 %2").arg(
            Database::storedDateTime(hour + QStringLiteral(":00:00")).isValid() ? hour : QStringLiteral("-"),
            steps.value(r, 1).toString()));
    }
    // The eight hours and their logins are 10 with 2, 11 with 1, 12 with 0, 13 with 1, the ä with
    // 1, the emoji with 2, 23 with 1 and 00 of the next day with 1. The hour with 0 has a row
    // because a text starts with it.
    ASSERT_EQ(expected.size(), 8);
    const ResultTable t = q::QRY_RPT_Cafe_Load(db(), p);
    QStringList rows;
    for (int r = 0; r < t.rowCount(); ++r) {
        const QDateTime hour = t.value(r, "TimeValue").toDateTime();
        rows.append(QStringLiteral("%1 %2").arg(
            hour.isValid() ? hour.toString(QStringLiteral("yyyy-MM-dd HH")) : QStringLiteral("-"),
            t.value(r, "Logins").toString()));
    }
    EXPECT_EQ(rows, expected);
}

// A login time of a date alone counts in that day, in an hour of no time, and leaves the day's hours as they are.
TEST_P(ReportQueriesTest, CafeLoadKeepsTheHoursOfADayBesideALoginOfItsDateAlone)
{
    // Only SQLite can hold a date without a time in this column.
    if (db().backend() != Database::Backend::SQLite)
        GTEST_SKIP() << "PostgreSQL holds only date-times";
    addSession(at(24, 12, 2004, 10, 20), QVariant());
    addSession(at(24, 12, 2004, 11, 5), QVariant());
    insertRow("Tbl_ComputerLog", {{"ComputerID", computer}, {"AccountID", account}, {"DateLoggedIn", "2004-12-24"}});
    // The period starts a day earlier because the bare date, being shorter, sorts before
    // "2004-12-24 00:00:00" and would otherwise fall outside.
    const ResultTable t = q::QRY_RPT_Cafe_Load(db(), {at(23, 12, 2004, 0), at(24, 12, 2004, 23, 59, 59)});
    const QStringList rows = cafeLoadRows(t);
    // The bare date comes first, with an empty hour but a valid day; hours 10 and 11 follow with
    // one login each.
    EXPECT_EQ(rows, (QStringList{" 1 2004-12-24T00:00:00", "2004-12-24T10:00:00 1 2004-12-24T00:00:00",
                                 "2004-12-24T11:00:00 1 2004-12-24T00:00:00"}));
}

// A report of several statements reads in one transaction that sees no later write. On PostgreSQL the report's
// connections read without parallel workers and keep the setting for the next report; no other connection takes
// it up.
TEST_P(ReportQueriesTest, AReportReadsAtOneMomentAndOnlyItsConnectionsWithoutParallelWorkers)
{
    const bool pg = db().backend() == Database::Backend::PostgreSQL;
    // Asks a connection for its own value of the setting, which may differ from one connection to
    // another. Call it on PostgreSQL only.
    const auto workers = [](Database& d) {
        return d.scalar(QStringLiteral("SELECT current_setting('max_parallel_workers_per_gather')")).toString();
    };
    // The value on an ordinary connection, taken before a report has run, is the yardstick for the
    // connections opened later.
    const QString usual = pg ? workers(db()) : QString();
    const Period day{at(24, 12, 2004, 0), at(24, 12, 2004, 23, 59, 59)};
    {
        // The first query fixes what this read can see. The session added next is written outside
        // it, so the second query has to return the same number of rows.
        ReportRead reading(locator());
        const int before = q::QRY_RPT_Cafe_Load(reading.db(), day).rowCount();
        addSession(at(24, 12, 2004, 6), QVariant());
        EXPECT_EQ(q::QRY_RPT_Cafe_Load(reading.db(), day).rowCount(), before);
        if (pg) {
            EXPECT_EQ(workers(reading.db()), "0");
        }
        // Ends the read explicitly while the object still exists; the block then destroys it
        // before other connections are opened.
        reading.end();
    }
    // The report's connection now waits in the pool; the opens of others come first.
    Database readOnly = Database::open(locator(), Database::OpenMode::ReadOnly);
    // Both connections stay open until the end of the test. Had one of them been handed the
    // report's connection, its setting would show 0 below.
    Database reusable = Database::open(locator(), Database::OpenMode::Reusable);
    ReportRead again(locator(), ReportRead::Statements::One);
    // A new read sees the session that the earlier one did not, which also proves that the write
    // took place.
    EXPECT_EQ(q::QRY_RPT_Cafe_Load(again.db(), day).rowCount(), 1);
    if (pg) {
        // If the usual value were 0 already, the comparisons after this one could not tell the two
        // kinds of connection apart.
        EXPECT_NE(usual, "0");
        EXPECT_EQ(workers(readOnly), usual);
        EXPECT_EQ(workers(reusable), usual);
        EXPECT_EQ(workers(again.db()), "0");
    }
}

// Statements with their bound values, in the order they ran. The list is global and outlives a
// test, so each user clears it before setting the observer.
QList<QPair<QString, QVariantList>> g_seen;
// The observer itself; it only records, and the tests look at the list afterwards.
void keepSeen(const QString& sql, const QVariantList& values)
{
    g_seen.append({sql, values});
}

// The total turnover sums along the index on form and date on SQLite (PostgreSQL has no such index): the plans of
// its statements name it. Payments at both limits count.
TEST_P(ReportQueriesTest, TheTotalTurnoverReadsThroughTheIndexOnFormAndDate)
{
    // Payments at both limits count, one a second before does not, nor those of a form that is gone or of none.
    for (const auto& [form, amount, when] : {std::tuple{QVariant(bar), 1.0, at(24, 12, 2004, 12)},
                                             {QVariant(bar), 2.0, at(24, 12, 2004, 23, 59, 59)},
                                             {QVariant(bar), 4.0, at(24, 12, 2004, 11, 59, 59)},
                                             {QVariant(bar + 100), 8.0, at(24, 12, 2004, 14)},
                                             {QVariant(), 16.0, at(24, 12, 2004, 14)}})
        insertRow("Tbl_Payments", {{"UserID", user}, {"EmployeeID", employee}, {"PaymentFormID", form},
                                   {"Amount", amount}, {"PaymentDate", when}, {"OrderID", 0}, {"AccountID", 0}});
    // The list is cleared and the observer set only now, so the inserts above are not recorded.
    g_seen.clear();
    StatementObserver::set(keepSeen);
    const ResultTable forms = q::QRY_RPT_TotalTurnover(db(), christmasEve());
    // Has to be off before the plans are queried: the loop below walks g_seen, and a recorded
    // EXPLAIN would append to the list during the walk.
    StatementObserver::set(nullptr);
    EXPECT_EQ(column(forms, "PaymentForm"), (QStringList{"ACCOUNT", "Bar"}));
    // Bar is 10.0 + 5.5 from the fixture plus 1.0 and 2.0 at the limits, 18.5 in all. The amounts
    // are powers of two, so a wrong sum shows which payment slipped in: 22.5 would mean the one at
    // 11:59:59.
    EXPECT_EQ(column(forms, "SumOfAmount"), (QStringList{"20", "18.5"}));
    EXPECT_EQ(forms.value(1, "MinDate").toDateTime(), at(24, 12, 2004, 12));
    EXPECT_EQ(forms.value(1, "MaxDate").toDateTime(), at(24, 12, 2004, 23, 59, 59));
    QString plans;
    for (const auto& [sql, values] : g_seen) {
        // Each recorded statement is explained with the values it ran with. The plan text is in
        // the last column on both backends.
        const ResultTable plan = db().query((isPostgreSQL() ? "EXPLAIN " : "EXPLAIN QUERY PLAN ") + sql, values);
        for (int r = 0; r < plan.rowCount(); ++r)
            plans += plan.value(r, plan.columnCount() - 1).toString() + QLatin1Char('\n');
    }
    // One check covers both directions: the index name has to appear on SQLite and must not appear
    // on PostgreSQL.
    EXPECT_EQ(plans.contains(QStringLiteral("IX_Payments_FormDate"), Qt::CaseInsensitive), !isPostgreSQL())
        << plans.toStdString();
}

// On PostgreSQL the computer log is read in one statement, which sees one moment without a transaction; its
// sessions come in the order of the joined statement around the clock changes: the hour passed twice by the wall
// clock, a login stored in the hour skipped, one stored with a 'T' (a text of its own on SQLite), and two equal
// sessions.
TEST_P(ReportQueriesTest, TheComputerLogIsOneStatementOnPostgreSQLAndKeepsTheJoinedOrderOnTheDaysTheClocksChange)
{
    // Kept for putting the zone back after the queries, with the set flag apart from the value
    // because an unset variable also reads as empty.
    const QByteArray zone = qgetenv("TZ");
    const bool hadZone = qEnvironmentVariableIsSet("TZ");
    qputenv("TZ", "Europe/Berlin");
    ::tzset();
    // Two logins are given as text: 02:30 on 28 March does not exist on the Berlin wall clock, and
    // the T form has to be stored exactly as written. Apart from the two equal sessions the logout
    // times all differ, so the logout column alone identifies a session.
    const QList<QPair<QVariant, QDateTime>> sessions{
        {at(31, 10, 2004, 2, 50), at(31, 10, 2004, 3, 30)},
        {at(31, 10, 2004, 2, 10), at(31, 10, 2004, 2, 40)},
        {at(28, 3, 2004, 3, 0), at(28, 3, 2004, 3, 40)},
        {QStringLiteral("2004-03-28 02:30:00"), at(28, 3, 2004, 3, 20)},
        {at(28, 3, 2004, 1, 59, 59), at(28, 3, 2004, 3, 10)},
        {QStringLiteral("2004-03-28T03:05:00"), at(28, 3, 2004, 3, 15)},
        {at(31, 10, 2004, 2, 10), at(31, 10, 2004, 2, 40)},
    };
    for (const auto& [in, out] : sessions)
        insertRow("Tbl_ComputerLog", {{"ComputerID", computer}, {"AccountID", account}, {"DateLoggedIn", in},
                                      {"DateLoggedOut", out}});
    const Period p{at(28, 3, 2004, 0), at(31, 10, 2004, 23, 59, 59)};
    // The reference leaves out the ID, since the only sessions with equal times are identical in
    // the one column selected.
    const ResultTable expected = db().query(
        QStringLiteral("SELECT l.DateLoggedOut FROM Tbl_Computer c INNER JOIN Tbl_ComputerLog l ON c.ID = l.ComputerID "
                       "WHERE l.DateLoggedIn BETWEEN ? AND ? AND l.DateLoggedOut BETWEEN ? AND ? AND c.ID = ? "
                       "ORDER BY l.DateLoggedIn, l.DateLoggedOut"),
        {p.start, p.end, p.start, p.end, computer});
    // The observer surrounds the report call alone; the reference statement above must not be
    // counted.
    g_seen.clear();
    StatementObserver::set(keepSeen);
    const ResultTable t = q::QRY_RPT_ComputerLog(db(), p, int(computer));
    StatementObserver::set(nullptr);
    if (hadZone)
        qputenv("TZ", zone);
    else
        qunsetenv("TZ");
    ::tzset();
    // A single statement reads from one snapshot, so this count is what makes a transaction
    // unnecessary there. On SQLite the number is left open.
    if (db().backend() == Database::Backend::PostgreSQL) {
        EXPECT_EQ(g_seen.size(), 1);
    }
    EXPECT_EQ(column(t, "DateLoggedOut"), column(expected, "DateLoggedOut"));
    // All seven sessions lie in the period, so the order check above cannot pass on a shortened
    // list.
    EXPECT_EQ(t.rowCount(), int(sessions.size()));
    EXPECT_EQ(column(t, "UserName"), QStringList(sessions.size(), QStringLiteral("hans")));
}

// The added goods differ from each other or from the fixture's Cola only in case: ÄPFEL 3 and
// äpfel 4 make 7, COLA 2 joins the 7 Cola to make 9. The umlaut sorts before chips, which plain
// character codes would not give.
TEST_P(ReportQueriesTest, GoodsWhoseNamesDifferOnlyInCaseAreSummedAsOneInTheNamesOrder)
{
    const qint64 order = insertRow("Tbl_Orders", {{"UserID", user}, {"EmployeeID", employee}});
    for (const auto& [name, quantity] : {std::pair{"ÄPFEL", 3}, {"äpfel", 4}, {"COLA", 2}}) {
        const qint64 stock = insertRow("Tbl_Stocks", {{"StockName", QString::fromUtf8(name)}, {"SinglePrice", 1.0}});
        insertRow("Tbl_OrderDetail", {{"OrderID", order}, {"StockID", stock}, {"Quantity", quantity}, {"Price", 1.0}});
    }
    insertRow("Tbl_Payments", {{"UserID", user}, {"EmployeeID", employee}, {"PaymentFormID", bar}, {"Amount", 9.0},
                               {"PaymentDate", at(24, 12, 2004, 14)}, {"OrderID", order}, {"AccountID", 0}});
    const ResultTable goods = q::QRY_Stock_Orders(db(), christmasEve());
    // Which spelling stands for the group is not fixed, so the names are compared with their case
    // folded.
    EXPECT_EQ(column(goods, "StockName").join(',').toCaseFolded(), QString::fromUtf8("äpfel,chips,cola"));
    EXPECT_EQ(column(goods, "SumOfQuantity"), (QStringList{"7", "1", "9"}));
    // The sum has to come as a 64-bit integer on either backend, not as a decimal or a text.
    EXPECT_EQ(goods.value(0, "SumOfQuantity").typeId(), QMetaType::LongLong);
    EXPECT_EQ(column(q::QRY_Stock_Orders_User(db(), christmasEve(), int(user)), "SumOfQuantity"),
              (QStringList{"7", "1", "9"}));
    // The next employee ID has no payments, so the result must be empty and not fall back to all
    // sales.
    EXPECT_TRUE(q::QRY_Stock_Orders_Employee(db(), christmasEve(), int(employee) + 1).isEmpty());
}

TEST_P(ReportQueriesTest, FormsWhoseNamesDifferOnlyInCaseAreSummedAsOneAndAPersonsSumsAreTheirOwn)
{
    const qint64 upperBar = insertRow("Tbl_PaymentForms", {{"PaymentForm", "BAR"}});
    const qint64 otherUser = insertRow("Tbl_Users", {{"FirstName", "Eva"}, {"LastName", "Ort"}});
    const qint64 otherEmployee =
        insertRow("Tbl_Employees", {{"FirstName", "Max"}, {"LastName", "Kasse"}, {"SecurityLevel", 0}});
    for (const auto& [who, by, amount, hour] :
         {std::tuple{user, employee, 4.5, 16}, {otherUser, otherEmployee, 100.0, 11}})
        insertRow("Tbl_Payments", {{"UserID", who}, {"EmployeeID", by}, {"PaymentFormID", upperBar}, {"Amount", amount},
                                   {"PaymentDate", at(24, 12, 2004, hour)}, {"OrderID", 0}, {"AccountID", 0}});
    // The day is taken from midnight, because the payment at 11:00 lies before the start of
    // christmasEve().
    const Period day{at(24, 12, 2004, 0), at(24, 12, 2004, 23, 59, 59)};
    // For all, Bar is 10 + 5.5 + 4.5 + 100 = 120 and begins at 11:00. For the customer and for the
    // employee it is 20 and begins at 12:30. ACCOUNT is 20 in each case.
    const QList<std::tuple<const char*, ResultTable, QStringList, QDateTime>> cases{
        {"all", q::QRY_RPT_TotalTurnover(db(), day), {"20", "120"}, at(24, 12, 2004, 11)},
        {"user", q::QRY_RPT_TotalTurnOverUser(db(), day, int(user)), {"20", "20"}, at(24, 12, 2004, 12, 30)},
        {"employee", q::QRY_RPT_TotalTurnOverEmployee(db(), day, int(employee)), {"20", "20"},
         at(24, 12, 2004, 12, 30)},
    };
    for (const auto& [name, forms, sums, firstCash] : cases) {
        SCOPED_TRACE(name);
        EXPECT_EQ(column(forms, "PaymentForm").join(',').toCaseFolded(), QStringLiteral("account,bar"));
        EXPECT_EQ(column(forms, "SumOfAmount"), sums);
        EXPECT_EQ(forms.value(1, "MinDate").toDateTime(), firstCash);
        EXPECT_EQ(forms.value(1, "MaxDate").toDateTime(), at(24, 12, 2004, 16));
    }
    EXPECT_EQ(q::QRY_RPT_TotalTurnOverUser(db(), day, int(otherUser)).value(0, "LastName").toString(), "Ort");
}

// The invoice lists its goods as they were ordered, Cola before Chips, and not by name as the
// turnover reports do. Asking by payment or by order has to give identical rows for the same sale.
TEST_P(ReportQueriesTest, InvoicesNameCustomerAndEmployeeApart)
{
    const ResultTable order = q::QRY_RPT_OrderInvoice_ByOrder(db(), int(orderOfThree));
    EXPECT_EQ(column(order, "StockName"), (QStringList{"Cola", "Chips"}));
    EXPECT_EQ(order.value(0, "UserFirstName").toString(), "Hans");
    EXPECT_EQ(order.value(0, "EmployeeFirstName").toString(), "Erika");
    EXPECT_EQ(q::QRY_RPT_OrderInvoice_ByPayment(db(), int(mixedPayment)).rowLists(), order.rowLists());

    const ResultTable accountInvoice = q::QRY_RPT_AccountInvoice(db(), int(accountPayment));
    ASSERT_EQ(accountInvoice.rowCount(), 1);
    EXPECT_EQ(accountInvoice.value(0, "UserLastName").toString(), "Huber");
    EXPECT_EQ(accountInvoice.value(0, "EmployeeLastName").toString(), "Mustermann");
    EXPECT_DOUBLE_EQ(accountInvoice.value(0, "Amount").toDouble(), 20.0);
}

// Payments store 0 where they have no order or account, so an ID of 0 must not be matched against
// those rows. The fixture's account payment, for example, has the OrderID 0 and still may not
// appear as an order invoice.
TEST_P(ReportQueriesTest, AnIdOfZeroGivesNoRows)
{
    const Period p = christmasEve();
    EXPECT_TRUE(q::QRY_RPT_SingleUserInformation(db(), 0).isEmpty());
    EXPECT_TRUE(q::QRY_RPT_OrderInvoice_ByPayment(db(), 0).isEmpty());
    EXPECT_TRUE(q::QRY_RPT_OrderInvoice_ByOrder(db(), 0).isEmpty());
    EXPECT_TRUE(q::QRY_RPT_AccountInvoice(db(), 0).isEmpty());
    EXPECT_TRUE(q::QRY_RPT_TotalTurnOverEmployee(db(), p, 0).isEmpty());
    EXPECT_TRUE(q::QRY_RPT_TurnoverUser_Total_Orders(db(), p, 0).isEmpty());
    EXPECT_TRUE(q::QRY_RPT_ComputerLog(db(), p, 0).isEmpty());
}

// Chips was never stored and has to be listed with a null quantity, neither dropped nor shown as
// 0; Cola has its 40.
TEST_P(ReportQueriesTest, TheStockListIsTheEnginesWithAnEmptyStockForGoodsNeverStored)
{
    const ResultTable t = q::wareHouse(db());
    EXPECT_EQ(column(t, "StockName"), (QStringList{"Chips", "Cola"}));
    EXPECT_TRUE(t.value(0, "Quantity").isNull());
    EXPECT_EQ(t.value(1, "Quantity").toInt(), 40);
    EXPECT_EQ(column(q::allUsers(db()), "LastName"), QStringList{"Huber"});
}

// Supplies the parameter for the tests above; without an instantiation googletest would not run
// any TEST_P case.
CAFE_ENGINE_TEST_SUITE(ReportQueriesTest);

} // namespace
} // namespace cafe::admin::reports::test
