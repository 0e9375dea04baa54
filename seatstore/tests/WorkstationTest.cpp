/*
 * Exercises the seat-side store object against a PostgreSQL server and checks both the answers it
 * gives and the rows it leaves behind. A test seeds tables through the fixture's insert helpers,
 * calls seat() with a connection string, then reads the outcome back through db() or, for
 * transferred settings, from the local database file. Refusals are compared as error numbers,
 * which errorOf obtains by turning a thrown EngineError into a value. Order tests share one
 * scenario, customer 7 at computer 3, whose session has to be open before a new order is accepted.
 */
#include "seatstore/tests/SeatFixture.h"

#include "common/RecordString.h"
#include "enginecore/EngineSupport.h"
#include "enginecore/SessionSupport.h"
#include "platform/ObjectFactory.h"
#include "schema/Schema.h"
#include "seatstore/Registration.h"
#include "testsupport/PgTestCluster.h"

#include <QRegularExpression>
#include <QTemporaryDir>

#include <functional>
#include <limits>

namespace cafe::test {
namespace {

using KolmSeatStore::ERR_SERVER;

// Order tests call the helper before their first order. Those that later end the session keep the
// returned row ID and set DateLoggedOut on that row.
class SeatWorkstationTest : public SeatStoreTest {
protected:
    // Customer 7 logged in at computer 3 with the session open, as the workstation's orders need; returns the
    // computer-log row.
    qint64 openSessionOfSeven()
    {
        // The log row points at the account by the key insertRow returns, while orders name the
        // customer by UserID 7. Both rows are therefore needed to tie an order to its session.
        const qint64 account = insertRow(QStringLiteral("Tbl_Accounts"),
            {{"UserName", QStringLiteral("sieben")}, {"UserID", 7}, {"AccountAmount", 10.0}, {"LoggedIn", true},
                {"Enabled", true}});
        // DateLoggedOut is left out here, and that is what makes the session count as open.
        return insertRow(QStringLiteral("Tbl_ComputerLog"), {{"ComputerID", 3}, {"AccountID", account}});
    }
};
CAFE_SEATSTORE_TEST_SUITE(SeatWorkstationTest);

// Runs the call and returns the EngineError it threw, or one with number 0 if it returned
// normally. Comparing the number with 0 thus tells whether anything was thrown. Exceptions of
// other types are not caught and end the test as a failure.
EngineError errorOf(const std::function<void()>& call)
{
    try {
        call();
    } catch (const EngineError& e) {
        return e;
    }
    return EngineError(0, QString());
}

// The same database as a URI.
QString uriOf(const QString& keyValues)
{
    // Picks one value out of a key=value string: in "host=localhost port=5432", port gives 5432.
    // The key must stand at the start or after white space, so it is not found inside a longer
    // key. The value ends at the next white space, and an absent key gives an empty string.
    auto part = [&](const char* key) {
        return QRegularExpression(QStringLiteral("(?:^|\\s)%1=(\\S+)").arg(QString::fromLatin1(key)))
            .match(keyValues)
            .captured(1);
    };
    // The call with four arguments fills the placeholders in one pass, so a percent sign inside a
    // value is not taken for another placeholder. Values go in as they are, without
    // percent-encoding.
    return QStringLiteral("postgresql://%1@%2:%3/%4").arg(part("user"), part("host"), part("port"), part("dbname"));
}

TEST_P(SeatWorkstationTest, FrameAndFactory)
{
    // Registration comes first because the factory below finds its classes by name.
    KolmSeatStore::registerClasses();
    auto engine = ObjectFactory::createWorkstationDataAccess(QStringLiteral("KolmSeatStore.ClsDataAccess"));
    ASSERT_TRUE(engine);
    EXPECT_EQ(engine->getVersion(), "KolmSeatStore 4.0 build 41");
    // The class name above is in mixed case and this one in lower case; both spellings must
    // resolve.
    auto security = ObjectFactory::createSecurity(QStringLiteral("kolmseatstore.clssecurity"));
    ASSERT_TRUE(security);
    // The same action passes at level 16 and is refused at 32. Later tests use 32 again as the
    // level that is turned away.
    EXPECT_TRUE(security->allowAction(QStringLiteral("ReadStockItem"), 16));
    EXPECT_FALSE(security->allowAction(QStringLiteral("ReadStockItem"), 32));
    // The counter's interface, its order browsing among it, is KolmDataEngine's alone.
    EXPECT_EQ(errorOf([] { ObjectFactory::createDataAccess(QStringLiteral("KolmSeatStore.ClsDataAccess")); }).number(),
        ObjectFactory::ERR_INTERFACE_NOT_SUPPORTED);

    // The server's connection string comes back unchanged, while a local path is wrapped into a
    // Jet provider string.
    EXPECT_EQ(seat().buildConnectionstring(locator()), locator());
    EXPECT_EQ(seat().buildLocalConnectionString(QStringLiteral("C:\\Zorvane\\Local.mdb")),
        "Provider=Microsoft.Jet.OLEDB.4.0;Data Source=C:\\Zorvane\\Local.mdb;Persist Security Info=False");
    // TestConnection reports failure by throwing, so merely returning is the success checked here.
    seat().TestConnection(locator());
}

TEST_P(SeatWorkstationTest, ServerSessionSettings)
{
    // The key=value form and the URI form must both end up with the same session settings.
    for (const QString& given : {locator(), uriOf(locator())}) {
        SCOPED_TRACE(given.toStdString());
        Database server = Database::open(KolmSeatStore::serverLocator(given, KolmSeatStore::BookingTimeoutMs));
        // PostgreSQL shows the setting in the largest unit that divides it evenly, so a timeout of
        // 15000 ms reads as 15s.
        EXPECT_EQ(server.scalar(QStringLiteral("SHOW statement_timeout")).toString(), "15s");
        // LOCALTIMESTAMP follows the session's time zone, so this checks the zone as well as the
        // clock.
        expectServerNow(server.scalar(QStringLiteral("SELECT LOCALTIMESTAMP(0)")));
    }
    // What the caller sets himself stays his; the session's time zone is still this computer's.
    for (const QString& given : {locator() + QStringLiteral(" options='-c statement_timeout=3000'"),
             uriOf(locator()) + QStringLiteral("?connect_timeout=5&options=-c%20statement_timeout%3D3000")}) {
        SCOPED_TRACE(given.toStdString());
        Database own = Database::open(KolmSeatStore::serverLocator(given));
        // A timeout without a unit is in milliseconds, so 3000 is shown as 3s. In the URI, %20 and
        // %3D decode to the blank and the equals sign of the same option, and connect_timeout
        // stands before it so that options is not the first parameter.
        EXPECT_EQ(own.scalar(QStringLiteral("SHOW statement_timeout")).toString(), "3s");
        expectServerNow(own.scalar(QStringLiteral("SELECT LOCALTIMESTAMP(0)")));
    }
}

TEST_P(SeatWorkstationTest, FailuresReachTheCaller)
{
    // Calls differ in how they report a server that cannot be reached: TestConnection and
    // countComputers throw with different numbers, TransferClientData returns false, and the
    // unkeyed WriteIpCallLog and getPrefixListForClientInfo return without an error.
    const QString unreachable = PgTestCluster::instance().unreachableLocator();
    EXPECT_EQ(errorOf([&] { seat().TestConnection(unreachable); }).number(), engine::Err::ERR_CONNECTION_FAILED);
    EXPECT_EQ(errorOf([&] { seat().countComputers(unreachable); }).number(), engine::Err::ERR_ACCOUNT_COUNT_FAILED);
    EXPECT_FALSE(seat().TransferClientData(unreachable, QStringLiteral("/nonexistent/Local.mdb")));
    // No key is passed here, so the failed write is not raised. With a key the same failure has to
    // reach the caller, as the next test checks.
    seat().WriteIpCallLog(unreachable, "PC1", "10.0.0.1", "anna", "M", "A", "1", "0301", "", "", 60, 1, 0.001, 0.06,
        0.06, 0.0005, 0.03);
    ResultTable prefixes(QStringList{QStringLiteral("Prefix")});
    seat().getPrefixListForClientInfo(prefixes, unreachable);
    // The failed call leaves the caller's table with the column it was created with.
    EXPECT_EQ(prefixes.columnNames(), QStringList{QStringLiteral("Prefix")});

    // The server's failures come with the one number and the server's message, never the password.
    const QString withPassword = QString(locator()).replace(QRegularExpression(QStringLiteral("dbname=\\S+")),
        QStringLiteral("dbname=no_such_cafe password=Sesam0815"));
    const EngineError login = errorOf([&] { seat().UserLogin(withPassword, "a", "b", "PC1"); });
    EXPECT_EQ(login.number(), ERR_SERVER);
    EXPECT_TRUE(login.text().contains(QStringLiteral("no_such_cafe"))) << login.text().toStdString();
    EXPECT_FALSE(login.text().contains(QStringLiteral("Sesam0815")));

    // With the table gone the connection succeeds and the statement itself fails. PostgreSQL folds
    // unquoted names to lower case, which is why its message is searched for tbl_stocks.
    db().exec(QStringLiteral("DROP TABLE Tbl_Stocks"));
    const EngineError statement = errorOf([&] { seat().getStocks(locator(), 0); });
    EXPECT_EQ(statement.number(), ERR_SERVER);
    EXPECT_TRUE(statement.text().contains(QStringLiteral("tbl_stocks"))) << statement.text().toStdString();
    // The permission is asked after connecting, so the level is refused only where the server answers.
    EXPECT_EQ(errorOf([&] { seat().getScreenSaverSites(locator(), 32); }).number(),
        engine::Err::ERR_OPERATION_DENIED);

    // A file is no server database.
    EXPECT_EQ(errorOf([&] { seat().getCurrentRate(QStringLiteral("/tmp/cafe.db")); }).number(), ERR_SERVER);
}

// A call's row under the key made when the call ended is written once however often it is sent, and a failure reaches
// the workstation, which keeps the row.
TEST_P(SeatWorkstationTest, AKeyedCallIsWrittenOnceAndItsFailureRaised)
{
    // Sends the same call each time; only the target and the key vary. Inside the lambda the
    // parameter locator hides the fixture's method of that name.
    auto write = [&](const QString& locator, const QString& key) {
        seat().WriteIpCallLog(locator, "PC1", "10.0.0.1", "anna", "M", "A", "1", "0301", "", "", 60, 1, 0.001, 0.06,
            0.06, 0.0005, 0.03, key);
    };
    write(locator(), QStringLiteral("call-1"));
    write(locator(), QStringLiteral("call-1"));
    EXPECT_EQ(count(QStringLiteral("Tbl_IpCallLog")), 1);
    // Anything the failing call prints to stderr is held back from the test output and dropped.
    // GoogleTest allows one such capture at a time, so it has to be ended by GetCapturedStderr
    // before another starts.
    testing::internal::CaptureStderr();
    EXPECT_NE(errorOf([&] { write(PgTestCluster::instance().unreachableLocator(), QStringLiteral("call-2")); }).number(), 0);
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(count(QStringLiteral("Tbl_IpCallLog")), 1);
}

TEST_P(SeatWorkstationTest, SettingsTransferIntoTheLocalDatabase)
{
    QTemporaryDir dir;
    const QString local = dir.filePath(QStringLiteral("Local.mdb"));
    engine::Schema::createLocalDatabase(local);

    // Without server rows: one default offer row, no configuration.
    ASSERT_TRUE(seat().TransferClientData(locator(), local));
    {
        // The inner block ends the test's own handle on the file before the next transfer writes
        // to it.
        Database target = Database::open(local);
        const ResultTable offers = target.query(QStringLiteral("SELECT * FROM Tbl_SpecialOffers"));
        ASSERT_EQ(offers.rowCount(), 1);
        expectServerNow(offers.value(0, QStringLiteral("SystemDate")));
        // Friday is the day to look at because the server row added below gives only Friday other
        // values. What is read after the second transfer cannot then be mistaken for these
        // defaults.
        EXPECT_EQ(offers.value(0, QStringLiteral("FrSpecialOfferStart")).toTime(), QTime(0, 0));
        EXPECT_EQ(offers.value(0, QStringLiteral("FrSpecialOfferRate")).toDouble(), 0.0);
        EXPECT_FALSE(offers.value(0, QStringLiteral("EveryDaySpecialOfferActive")).toBool());
        EXPECT_EQ(target.scalar(QStringLiteral("SELECT COUNT(*) FROM Tbl_ClientConfig")).toLongLong(), 0);
    }

    Row offer;
    // Each day contributes five columns, and offerColumn joins day and suffix, so "Fr" and "Start"
    // give FrSpecialOfferStart. Friday runs from 14:00 to 16:00 at 0.01 with a page and is active;
    // the other days get midnight, rate 0, an empty file name and inactive.
    for (const char* day : engine::session::offerColumnDays()) {
        const bool friday = qstrcmp(day, "Fr") == 0;
        offer.push_back({engine::session::offerColumn(day, "Start"), QTime(friday ? 14 : 0, 0)});
        offer.push_back({engine::session::offerColumn(day, "End"), QTime(friday ? 16 : 0, 0)});
        offer.push_back({engine::session::offerColumn(day, "Rate"), friday ? 0.01 : 0.0});
        offer.push_back({engine::session::offerColumn(day, "File"), friday ? QStringLiteral("fr.html") : QString()});
        offer.push_back({engine::session::offerColumn(day, "Active"), friday});
    }
    addRow(QStringLiteral("Tbl_SpecialOffers"), offer);
    // The apostrophe in the page address must arrive unchanged on the local side, so the value may
    // not break the statement that copies it.
    addRow(QStringLiteral("Tbl_ClientConfig"),
        {{"DisclaimerPage", QStringLiteral("http://cafe/o'hara")}, {"DisclaimerPageActivate", true},
            {"RateDisplayString", QStringLiteral("$ für § min")}, {"RateDisplayBase", 1.0},
            {"RateDisplayOptionStandard", false}, {"ShutDownAt", QTime(23, 30)}, {"ShutDownWarning", QString()},
            {"ShutDownActivate", true}, {"ShutDownOption", 2}, {"BookCallsOnly", false}});
    // The second run must replace what the first one wrote: both tables are expected to hold
    // exactly one row afterwards, not two. The default offer row from the earlier transfer has to
    // be gone as well.
    for (int run = 0; run < 2; ++run)
        ASSERT_TRUE(seat().TransferClientData(locator(), local));
    {
        Database target = Database::open(local);
        const ResultTable offers = target.query(QStringLiteral("SELECT * FROM Tbl_SpecialOffers"));
        ASSERT_EQ(offers.rowCount(), 1);
        EXPECT_EQ(offers.value(0, QStringLiteral("FrSpecialOfferStart")).toTime(), QTime(14, 0));
        EXPECT_DOUBLE_EQ(offers.value(0, QStringLiteral("FrSpecialOfferRate")).toDouble(), 0.01);
        EXPECT_EQ(offers.value(0, QStringLiteral("FrSpecialOfferFile")).toString(), "fr.html");
        EXPECT_TRUE(offers.value(0, QStringLiteral("FrSpecialOfferActive")).toBool());
        const ResultTable config = target.query(QStringLiteral("SELECT * FROM Tbl_ClientConfig"));
        ASSERT_EQ(config.rowCount(), 1);
        EXPECT_EQ(config.value(0, QStringLiteral("DisclaimerPage")).toString(), "http://cafe/o'hara");
        EXPECT_EQ(config.value(0, QStringLiteral("ShutDownAt")).toTime(), QTime(23, 30));
        EXPECT_EQ(config.value(0, QStringLiteral("ShutDownOption")).toLongLong(), 2);
    }

    // A server row that cannot be copied leaves the local settings as they were.
    db().exec(QStringLiteral("UPDATE Tbl_SpecialOffers SET MoSpecialOfferStart = NULL"));
    // False reports the failed copy. The Friday start of 14:00 and the single configuration row
    // read below stem from the earlier runs, so neither table may be left emptied or half
    // replaced.
    EXPECT_FALSE(seat().TransferClientData(locator(), local));
    Database target = Database::open(local);
    EXPECT_EQ(target.scalar(QStringLiteral("SELECT FrSpecialOfferStart FROM Tbl_SpecialOffers")).toTime(),
        QTime(14, 0));
    EXPECT_EQ(target.scalar(QStringLiteral("SELECT COUNT(*) FROM Tbl_ClientConfig")).toLongLong(), 1);
}

// The counter stores no time while the shut-down is off; the workstation still gets its settings.
TEST_P(SeatWorkstationTest, SettingsSavedWithoutAShutDownTimeTransfer)
{
    QTemporaryDir dir;
    const QString local = dir.filePath(QStringLiteral("Local.mdb"));
    engine::Schema::createLocalDatabase(local);
    // The row is written through engine(), the counter's own call, and not with addRow, so the
    // transfer meets exactly what that call stores.
    ASSERT_TRUE(engine().setClientConfig(locator(), 2, QStringLiteral("http://cafe/"), true, QStringLiteral("$"),
        true, QStringLiteral("1"), QString(), QString(), false, 1, false));

    ASSERT_TRUE(seat().TransferClientData(locator(), local));
    Database target = Database::open(local);
    const ResultTable config = target.query(QStringLiteral("SELECT ShutDownAt, DisclaimerPage FROM Tbl_ClientConfig"));
    ASSERT_EQ(config.rowCount(), 1);
    // The time must arrive as NULL. Midnight in its place would read as a real shut-down time.
    EXPECT_TRUE(config.value(0, 0).isNull());
    EXPECT_EQ(config.value(0, 1).toString(), QStringLiteral("http://cafe/"));
}

// The published order and its lines, one write each: the order arrives open whatever flags are passed, its
// lines are added while it is open, and a counter's hand keeps further lines out.
TEST_P(SeatWorkstationTest, AnOrderAndItsLinesOneWriteEach)
{
    const qint64 stock = insertRow(QStringLiteral("Tbl_Stocks"), {{"StockName", QStringLiteral("Cola")}, {"SinglePrice", 1.5}});
    openSessionOfSeven();
    // Both flags are passed as true, yet Done and Payed must be read back as false. The total of
    // 3.0 is stored as given.
    const int order = seat().createOrderAs(0, locator(), 7, 3, 0, 0, 3.0, true, true);
    const ResultTable stored =
        db().query(QStringLiteral("SELECT Done, Payed, TotalPrice, DatePlaced FROM Tbl_Orders WHERE ID = ?"), {order});
    ASSERT_EQ(stored.rowCount(), 1);
    EXPECT_FALSE(stored.value(0, 0).toBool());
    EXPECT_FALSE(stored.value(0, 1).toBool());
    EXPECT_DOUBLE_EQ(stored.value(0, 2).toDouble(), 3.0);
    expectServerNow(stored.value(0, 3));
    // Two identical lines each get their own ID back; the price is the line's total.
    const int first = seat().createOrderDetailAs(0, locator(), order, int(stock), 2, 3.0);
    const int second = seat().createOrderDetailAs(0, locator(), order, int(stock), 2, 3.0);
    EXPECT_NE(first, second);
    EXPECT_EQ(count(QStringLiteral("Tbl_OrderDetail")), 2);
    // This call takes no write key, so sending the same order again creates a second one.
    // createWorkstationOrderAs differs here, as it recognises a repeat by its key.
    EXPECT_NE(seat().createOrderAs(0, locator(), 7, 3, 0, 0, 3.0, false, false), order);

    EXPECT_EQ(errorOf([&] { seat().createOrderAs(32, locator(), 7, 3, 0, 0, 3.0, false, false); }).number(),
        engine::Err::ERR_OPERATION_DENIED);
    EXPECT_EQ(errorOf([&] { seat().createOrderDetailAs(32, locator(), order, int(stock), 1, 1.5); }).number(),
        engine::Err::ERR_OPERATION_DENIED);
    // Customer 8 has no session at computer 3, although the computer itself is in use by customer
    // 7.
    EXPECT_EQ(errorOf([&] { seat().createOrderAs(0, locator(), 8, 3, 0, 0, 3.0, false, false); }).number(),
        engine::Err::ERR_OPERATION_DENIED)
        << "no open session of that customer there";
    EXPECT_EQ(errorOf([&] { seat().createOrderDetailAs(0, locator(), 999, int(stock), 1, 1.5); }).number(),
        engine::Err::ERR_ORDER_NOT_FOUND);
    // Fetching the details under an opening key is what takes the order into the counter's hand.
    // The same line that was accepted before is refused from here on.
    engine().getOrderDetailByOrderID(locator(), 8, order, QStringLiteral("opening-1"));
    EXPECT_EQ(errorOf([&] { seat().createOrderDetailAs(0, locator(), order, int(stock), 1, 1.5); }).number(),
        engine::Err::ERR_ORDER_TAKEN);
    // Two orders and two lines come from the accepted calls; the five refused attempts must not
    // have added a row.
    EXPECT_EQ(count(QStringLiteral("Tbl_Orders")), 2);
    EXPECT_EQ(count(QStringLiteral("Tbl_OrderDetail")), 2);
}

TEST_P(SeatWorkstationTest, OrderWithTwoLines)
{
    const qint64 stock = insertRow(QStringLiteral("Tbl_Stocks"),
        {{"StockName", QStringLiteral("Cola")}, {"SinglePrice", 1.5}, {"Description", QStringLiteral("0,33 l")}});
    openSessionOfSeven();
    // Two identical lines are two rows.
    const QList<OrderLine> lines{{int(stock), 1, 1.5}, {int(stock), 1, 1.5}};
    // No total is passed. The order's TotalPrice is the sum of its lines, here 1.5 + 1.5 = 3.0.
    const int order = seat().createWorkstationOrderAs(0, locator(), 7, 3, lines, QStringLiteral("window-1"));
    const ResultTable stored = db().query(
        QStringLiteral("SELECT UserID, ComputerID, TotalPrice, Done, Payed, DatePlaced FROM Tbl_Orders WHERE ID = ?"),
        {order});
    ASSERT_EQ(stored.rowCount(), 1);
    EXPECT_EQ(stored.value(0, 0).toLongLong(), 7);
    EXPECT_EQ(stored.value(0, 1).toLongLong(), 3);
    EXPECT_DOUBLE_EQ(stored.value(0, 2).toDouble(), 3.0);
    EXPECT_FALSE(stored.value(0, 3).toBool());
    EXPECT_FALSE(stored.value(0, 4).toBool());
    expectServerNow(stored.value(0, 5));
    EXPECT_EQ(count(QStringLiteral("Tbl_OrderDetail")), 2);
    // Equal content under a new key is a new order, since a repeat is known by its key and not by
    // its lines.
    EXPECT_NE(seat().createWorkstationOrderAs(0, locator(), 7, 3, lines, QStringLiteral("window-2")), order);
    EXPECT_EQ(count(QStringLiteral("Tbl_Orders")), 2);

    const QStringList stocks = seat().getStocks(locator(), 16);
    ASSERT_EQ(stocks.size(), 1);
    // The price is returned as text with a decimal comma, 1.5 as 1,5. The comma inside the
    // description must not split that field when the record is taken apart.
    EXPECT_EQ(RecordString::split(stocks.first()),
        (QStringList{QString::number(stock), "Cola", "1,5", "0,33 l", "", ""}));
}

// The order and its lines are one write under the order window's key: a retry after a lost answer finds the first
// try's order, also once the session has ended, and stores nothing again.
TEST_P(SeatWorkstationTest, AnOrderIsStoredWithItsLinesOnceUnderItsKey)
{
    const qint64 stock = insertRow(QStringLiteral("Tbl_Stocks"), {{"StockName", QStringLiteral("Cola")}, {"SinglePrice", 1.5}});
    const qint64 session = openSessionOfSeven();
    const QList<OrderLine> lines{{int(stock), 2, 3.0}, {int(stock), 1, 1.5}};
    const int order = seat().createWorkstationOrderAs(0, locator(), 7, 3, lines, QStringLiteral("window-1"));
    // The second call stands for a retry after the answer was lost and must return the first
    // order's ID.
    EXPECT_EQ(seat().createWorkstationOrderAs(0, locator(), 7, 3, lines, QStringLiteral("window-1")), order);
    // The key stands for that order: other lines under it, or a call logged under it, are refused.
    const QList<OrderLine> corrected{{int(stock), 3, 4.5}};
    // The corrected line has 3 pieces for 4.5, the same pieces and sum as the stored lines of 2
    // and 1 together. Comparing totals alone would therefore not notice the difference; the lines
    // themselves have to be compared.
    EXPECT_EQ(errorOf([&] {
        seat().createWorkstationOrderAs(0, locator(), 7, 3, corrected, QStringLiteral("window-1"));
    }).number(),
        engine::Err::ERR_WRITE_KEY_OTHER_WRITE);
    // Orders and calls share one set of keys, so a key used for an order cannot be used for a call
    // row.
    EXPECT_EQ(errorOf([&] {
        seat().WriteIpCallLog(locator(), "PC1", "10.0.0.1", "anna", "L", "F", "1", "0049", "02.03.2026 17:00:00",
            "02.03.2026 17:01:00", 60, 0, 0.01, 0.6, 0.6, 0.005, 0.3, QStringLiteral("window-1"));
    }).number(),
        engine::Err::ERR_WRITE_KEY_OTHER_WRITE);
    EXPECT_EQ(count(QStringLiteral("Tbl_IpCallLog")), 0);
    db().exec(QStringLiteral("UPDATE Tbl_ComputerLog SET DateLoggedOut = LOCALTIMESTAMP(0) WHERE ID = ?"), {session});
    // The session has ended, yet the known key still returns its order. The key must therefore be
    // looked up before the session is checked, or a retry would be refused although its order is
    // stored.
    EXPECT_EQ(seat().createWorkstationOrderAs(0, locator(), 7, 3, lines, QStringLiteral("window-1")), order);
    // The same lines under a new key are a new order and need an open session, which no longer
    // exists.
    EXPECT_EQ(errorOf([&] { seat().createWorkstationOrderAs(0, locator(), 7, 3, lines, QStringLiteral("window-2")); })
                  .number(),
        engine::Err::ERR_OPERATION_DENIED);
    EXPECT_EQ(errorOf([&] { seat().createWorkstationOrderAs(32, locator(), 7, 3, lines, QStringLiteral("window-3")); })
                  .number(),
        engine::Err::ERR_OPERATION_DENIED);

    EXPECT_EQ(count(QStringLiteral("Tbl_Orders")), 1);
    EXPECT_EQ(count(QStringLiteral("Tbl_OrderDetail")), 2);
    const ResultTable stored = db().query(
        QStringLiteral("SELECT TotalPrice, Done, Payed, DatePlaced FROM Tbl_Orders WHERE ID = ?"), {order});
    // The total is 3.0 + 1.5 = 4.5; the retries have not added to it.
    EXPECT_DOUBLE_EQ(stored.value(0, 0).toDouble(), 4.5);
    EXPECT_FALSE(stored.value(0, 1).toBool());
    EXPECT_FALSE(stored.value(0, 2).toBool());
    expectServerNow(stored.value(0, 3));
}

// A workstation's order line holds a sane number of pieces and its order a total within the money limit; nothing
// else reaches the server's integer column or the counter's lists.
TEST_P(SeatWorkstationTest, OrderQuantitiesAndTotalsOutsideTheirLimitsAreRefused)
{
    const qint64 stock = insertRow(QStringLiteral("Tbl_Stocks"), {{"StockName", QStringLiteral("Cola")}, {"SinglePrice", 1.5}});
    openSessionOfSeven();
    // The key is built from quantity and total, so order(0, 1.5) uses "window-0-1.5". Each attempt
    // thus has its own key and is judged by its values, not as a repeat of another.
    const auto order = [&](int quantity, double total) {
        return seat().createWorkstationOrderAs(0, locator(), 7, 3, {OrderLine{int(stock), quantity, total}},
            QStringLiteral("window-%1-%2").arg(quantity).arg(total));
    };
    // 0 and 10001 lie just outside the accepted range of 1 to 10000. The total of 1.5 is
    // acceptable, so the quantity alone causes the refusal.
    for (const int quantity : {0, -1, 10001, std::numeric_limits<int>::max()})
        EXPECT_EQ(errorOf([&] { order(quantity, 1.5); }).number(), engine::session::ERR_INVALID_ARGUMENT) << quantity;
    // Here the quantity of 1 is acceptable, so the refusal can only come from the total, be it
    // negative or too large.
    for (const double total : {-1.0, 1000000.01, 149999999999998.0})
        EXPECT_EQ(errorOf([&] { order(1, total); }).number(), engine::session::ERR_INVALID_ARGUMENT) << total;
    EXPECT_EQ(count(QStringLiteral("Tbl_Orders")), 0);
    EXPECT_EQ(count(QStringLiteral("Tbl_OrderDetail")), 0);
    // 10000 pieces at 1.5 make 15000. This is the largest quantity allowed, and it shows that the
    // limit itself is still accepted.
    order(10000, 15000);
    EXPECT_EQ(count(QStringLiteral("Tbl_OrderDetail")), 1);
}

// An order comes from the customer whose session on that computer is open: a window left over after the session's
// end, or another computer, stores nothing.
TEST_P(SeatWorkstationTest, AnOrderWithoutTheCustomersOpenSessionIsRefused)
{
    const qint64 session = openSessionOfSeven();
    const auto order = [&](int user, int computer, const QString& key) {
        // Callers pass a different key each time; under a reused one the stored order would be
        // looked up instead of the session being checked.
        return seat().createWorkstationOrderAs(0, locator(), user, computer, {OrderLine{1, 1, 2.5}}, key);
    };
    EXPECT_GT(order(7, 3, QStringLiteral("window-1")), 0);
    // First the customer is wrong, then the computer. Last comes the pair that was accepted
    // before, refused once its session has ended.
    EXPECT_EQ(errorOf([&] { order(8, 3, QStringLiteral("window-2")); }).number(), engine::Err::ERR_OPERATION_DENIED);
    EXPECT_EQ(errorOf([&] { order(7, 4, QStringLiteral("window-3")); }).number(), engine::Err::ERR_OPERATION_DENIED);
    db().exec(QStringLiteral("UPDATE Tbl_ComputerLog SET DateLoggedOut = LOCALTIMESTAMP(0) WHERE ID = ?"), {session});
    EXPECT_EQ(errorOf([&] { order(7, 3, QStringLiteral("window-4")); }).number(), engine::Err::ERR_OPERATION_DENIED);
    EXPECT_EQ(count(QStringLiteral("Tbl_Orders")), 1);
}

TEST_P(SeatWorkstationTest, CallLogRow)
{
    // The apostrophes and the dashes in the names and the number have to be stored as plain text,
    // without ending a string or starting a comment in the SQL.
    seat().WriteIpCallLog(locator(), "PC1", "10.0.0.1", "o'brien", "O'Brien", "Seán", "2", "0049'--", "01.01.2020",
        "01.01.2020", 61, 2, 0.001, 0.061, 0.061, 0.0005, 0.0305);
    const ResultTable log = db().query(QStringLiteral(
        "SELECT UserName, Lastname, Firstname, CalledNumber, StartOfcall, EndOfcall, CallLength, CostOfcall "
        "FROM Tbl_IpCallLog"));
    ASSERT_EQ(log.rowCount(), 1);
    EXPECT_EQ(log.value(0, 0).toString(), "o'brien");
    EXPECT_EQ(log.value(0, 1).toString(), "O'Brien");
    EXPECT_EQ(log.value(0, 2).toString(), "Seán");
    EXPECT_EQ(log.value(0, 3).toString(), "0049'--");
    // The dates passed in are from 2020, but the row carries the server's current time, and the
    // same value for start and end.
    expectServerNow(log.value(0, 4));
    EXPECT_EQ(log.value(0, 4), log.value(0, 5));
    EXPECT_EQ(log.value(0, 6).toLongLong(), 61);
    EXPECT_DOUBLE_EQ(log.value(0, 7).toDouble(), 0.061);
}

TEST_P(SeatWorkstationTest, PriceOfTheLongestPrefix)
{
    // The prefixes 1, 12 and 123 nest, so one number can match several rows. The row with a NULL
    // prefix and the high price of 9.0 must not match anything. The provider's price is half the
    // price throughout.
    for (const auto& [prefix, price] : std::vector<std::pair<QVariant, double>>{
             {QStringLiteral("1"), 0.1}, {QStringLiteral("12"), 0.12}, {QStringLiteral("123"), 0.123}, {QVariant(), 9.0}})
        insertRow(QStringLiteral("Tbl_IPPhone"), {{"Prefix", prefix}, {"PricePerMinute", price},
                                                     {"ProviderPricePerMinute", price / 2},
                                                     {"Description", prefix.isNull() ? QVariant() : QVariant("Zone " + prefix.toString())}});
    struct Case {
        const char* number;
        double price;
        const char* destination;
    };
    // 1234 matches all three prefixes and takes 123; 125 matches 1 and 12 and takes 12; 139
    // matches only 1. Nothing matches 33, which gives a price of 0.
    for (const Case& c : std::vector<Case>{{"1234", 0.123, "Zone 123"}, {"125", 0.12, "Zone 12"},
             {"139", 0.1, "Zone 1"}, {"33", 0.0, "untouched"}}) {
        SCOPED_TRACE(c.number);
        // The start values of -1 and "untouched" show whether the call wrote to its output
        // arguments. Without a match it must leave both alone.
        double provider = -1;
        QString destination = QStringLiteral("untouched");
        EXPECT_DOUBLE_EQ(seat().getPriceForPhonePrefix(locator(), c.number, provider, destination), c.price);
        EXPECT_EQ(destination, c.destination);
        // With a match the provider's price is half the price, for example 0.0615 for 0.123.
        EXPECT_DOUBLE_EQ(provider, c.price == 0.0 ? -1 : c.price / 2);
    }
    // The empty prefix without a description matches what nothing longer does.
    insertRow(QStringLiteral("Tbl_IPPhone"), {{"Prefix", QString()}, {"PricePerMinute", 0.5},
                                                 {"ProviderPricePerMinute", 0.25}, {"Description", QString()}});
    double provider = -1;
    QString destination;
    EXPECT_DOUBLE_EQ(seat().getPriceForPhonePrefix(locator(), "33", provider, destination), 0.5);
    // An empty description is reported as N/A.
    EXPECT_EQ(destination, "N/A");
    // The destination can be left out. The longer prefix 12 still wins over the empty one.
    EXPECT_DOUBLE_EQ(seat().getPriceForPhonePrefix(locator(), "125", provider), 0.12);
}

TEST_P(SeatWorkstationTest, NameOfUser)
{
    const qint64 user = insertRow(QStringLiteral("Tbl_Users"),
        {{"LastName", QStringLiteral("Müller")}, {"FirstName", QStringLiteral("Anna")}});
    QString last = QStringLiteral("x");
    QString first = QStringLiteral("y");
    // No user has this ID, so both strings must keep what the caller put into them.
    seat().getNameOfUser(locator(), int(user) + 1, last, first);
    EXPECT_EQ(last + first, "xy");
    seat().getNameOfUser(locator(), int(user), last, first);
    EXPECT_EQ(last, "Müller");
    EXPECT_EQ(first, "Anna");
}

} // namespace
} // namespace cafe::test
