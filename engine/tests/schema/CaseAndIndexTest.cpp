// Names without regard to case by Unicode case folding, the look-up indexes, and bringing an older cafe database
// up to date.

#include "engine/clsDataAccess.h"
#include "platform/PasswordHash.h"
#include "platform/StatementObserver.h"
#include "schema/NameKeys.h"
#include "schema/Schema.h"
#include "testsupport/RaisedError.h"
#include "testsupport/WaitFor.h"
#include "testsupport/engine/EngineFixture.h"

#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>

#include <functional>
#include <mutex>
#include <thread>
#include <string_view>

#include <gtest/gtest.h>

namespace cafe::test {
namespace {

QList<QPair<QString, QVariantList>> g_statements;
void keepStatement(const QString& sql, const QVariantList& values)
{
    g_statements.append({sql, values});
}

using engine::Schema;

class CaseAndIndexTest : public EngineTest {
protected:
    void SetUp() override
    {
        EngineTest::SetUp();
        db().exec(QStringLiteral("INSERT INTO Tbl_Rate (MinRate, MaxRate, CurrentRate, WaitForRecalcAfterLogin, "
                                 "DynamicMode) VALUES (0.02, 0.05, 0.03, 1, 'LINEAR')"));
        engine().createComputerAs(0, locator(), QStringLiteral("PC1"), "", "", "", "", true);
    }

    // The plan of a statement as the database shows it, all its lines in one text.
    QString planOf(const QString& sql, const QVariantList& values)
    {
        const ResultTable plan = db().query((isPostgreSQL() ? "EXPLAIN " : "EXPLAIN QUERY PLAN ") + sql, values);
        QString text;
        for (int r = 0; r < plan.rowCount(); ++r) {
            for (int c = 0; c < plan.columnCount(); ++c)
                text += plan.value(r, c).toString() + QLatin1Char(' ');
            text += QLatin1Char('\n');
        }
        return text;
    }

    bool hasIndex(Database& on, const QString& name)
    {
        const QVariant n = on.backend() == Backend::PostgreSQL
            ? on.scalar(QStringLiteral("SELECT count(*) FROM pg_indexes WHERE indexname = ?"), {name.toLower()})
            : on.scalar(QStringLiteral("SELECT count(*) FROM sqlite_master WHERE type = 'index' AND name = ?"), {name});
        return n.toLongLong() == 1;
    }

    // Neither made into a cafe database nor passing the connection test; both texts name the cause.
    void expectRefused(const QString& database, const QStringList& cause)
    {
        QString created;
        try {
            Schema::createCafeDatabase(database, cafeId, cafeLongName());
            ADD_FAILURE() << "created";
        } catch (const DbError& e) {
            EXPECT_EQ(e.number(), Schema::errCaseRules);
            created = e.text();
        }
        QString tested;
        EXPECT_EQ(raisedBy([&] { engine().TestConnection(database); }, &tested), 10);
        for (const QString& part : cause) {
            EXPECT_TRUE(created.contains(part)) << created.toStdString();
            EXPECT_TRUE(tested.contains(part)) << tested.toStdString();
        }
    }

    // A new cafe database without the indexes an open makes, as an older version made it.
    QString olderDatabase()
    {
        const QString older = freshLocator();
        Schema::createCafeDatabase(older, cafeId, cafeLongName());
        Database o = Database::open(older);
        for (const engine::IndexDef& i : Schema::indexes()) {
            if (i.madeAtOpen && i.madeOn(backend()))
                o.exec(QStringLiteral("DROP INDEX %1").arg(i.name));
        }
        return older;
    }

    // An account made the way the engine makes it, and one written past the engine without a key.
    void addAccount(const QString& userName, bool throughEngine)
    {
        if (throughEngine) {
            engine().createAccountAs(0, locator(), userName, "1", "pw", "FLAT", 5.0, 0.05, 0, "", 0, true);
            return;
        }
        insertRow(QStringLiteral("Tbl_Accounts"),
            {{"UserID", 0}, {"UserName", userName}, {"RootCafe", "1"}, {"PassWord", PasswordHash::hash("pw")},
                {"AccountType", "FLAT"}, {"AccountAmount", 5.0}, {"CurrentRate", 0.05}, {"Enabled", true}});
    }
};

TEST_P(CaseAndIndexTest, GreekAndGermanNamesMatchBothWaysInBothLogins)
{
    struct Case {
        const char* stored;
        const char* typed;
    };
    const Case cases[] = {
        {"Νικος", "ΝΙΚΟΣ"}, {"ΝΙΚΟΣ", "νικος"}, {"Müller", "MÜLLER"}, {"MÜLLER", "müller"}, {"Straße", "STRAẞE"},
    };
    int n = 0;
    for (const Case& c : cases) {
        const QString stored = QString::fromUtf8(c.stored);
        const QString typed = QString::fromUtf8(c.typed);
        addAccount(stored, true);
        const QString result = engine().UserLogin(locator(), typed, QStringLiteral("pw"), QStringLiteral("PC1"));
        EXPECT_FALSE(result.isEmpty()) << c.stored << " / " << c.typed;
        EXPECT_TRUE(engine().existsAccount(locator(), typed)) << c.typed;
        EXPECT_EQ(engine().getAccountByUserName(locator(), typed.left(3)).size(), 1) << c.typed;

        const QString last = QStringLiteral("Emp%1").arg(++n);
        engine().createEmployeeAs(0, locator(), stored, last, "pw", "", "", "", "", "", "", "", "", "", "", 4);
        const QString login = typed + QLatin1Char('.') + last.toUpper();
        EXPECT_GT(engine().getEmployeeID(locator(), login, QStringLiteral("pw")), 0) << c.typed;
        EXPECT_TRUE(engine().comparePassWord(locator(), login, QStringLiteral("pw"))) << c.typed;
        db().exec(QStringLiteral("DELETE FROM Tbl_Accounts"));
    }
    // The final sigma and the capital sharp s fold like their other forms.
    engine().createEmployeeAs(0, locator(), QString::fromUtf8("Νικος"), "Emp", "pw", "", "", "", "", "", "", "", "",
        "", "", 4);
    EXPECT_GT(engine().getEmployeeID(locator(), QString::fromUtf8("ΝΙΚΟΣ.EMP"), QStringLiteral("pw")), 0);
    EXPECT_GT(engine().getEmployeeID(locator(), QString::fromUtf8("νικοσ.emp"), QStringLiteral("pw")), 0);
}

TEST_P(CaseAndIndexTest, RowsWrittenPastTheEngineAreStillFound)
{
    addAccount(QStringLiteral("Outside"), false);
    insertRow(QStringLiteral("Tbl_Computer"), {{"ComputerName", "PC-Outside"}, {"Enabled", true}});
    EXPECT_FALSE(engine().UserLogin(locator(), "OUTSIDE", "pw", "pc-outside").isEmpty());
    EXPECT_EQ(engine().getAccountByUserName(locator(), "out").size(), 1);
    EXPECT_EQ(engine().getComputersByComputerName(locator(), "pc-o").size(), 1);
    // The upgrade path sets the missing keys.
    Schema::upgrade(db());
    EXPECT_EQ(db().scalar("SELECT UserNameKey FROM Tbl_Accounts WHERE UserName = 'Outside'").toString(), "outside");
    EXPECT_EQ(db().scalar("SELECT ComputerNameKey FROM Tbl_Computer WHERE ComputerName = 'PC-Outside'").toString(),
        "pc-outside");
}

TEST_P(CaseAndIndexTest, EmployeesWrittenPastTheEngineFoldLikeTheKeyedOnes)
{
    struct Case {
        const char* first;
        const char* last;
        const char* login;
        bool found;
    };
    const Case cases[] = {
        {"6Νικος", "Emp", "6ΝΙΚΟΣ.EMP", true},
        {"6ΝΙΚΟΣ", "EMP", "6νικος.emp", true},
        {"Straße", "Müller", "STRAẞE.MÜLLER", true},
        {"Anna", "Berg", "Anna.Bergx", false},
        // One who has one name only logs in by it.
        {"Anna", "", "ANNA", true},
        {"", "Chef", "chef", true},
        {"", "Chef", ".Chef", false},
    };
    for (const Case& c : cases) {
        db().exec(QStringLiteral("DELETE FROM Tbl_Employees WHERE SecurityLevel = 4"));
        insertRow(QStringLiteral("Tbl_Employees"),
            {{"FirstName", QString::fromUtf8(c.first)}, {"LastName", QString::fromUtf8(c.last)},
                {"Password", PasswordHash::hash("pw")}, {"SecurityLevel", 4}});
        const QString login = QString::fromUtf8(c.login);
        EXPECT_EQ(engine().comparePassWord(locator(), login, QStringLiteral("pw")), c.found) << c.login;
    }
}

TEST_P(CaseAndIndexTest, SearchesKeepTheirWildcardsOnTheKeys)
{
    for (const char* name : {"anna", "Anton", "ANKE", "bert", "a_x", "a*b", "a[1]"})
        addAccount(QString::fromUtf8(name), true);
    EXPECT_EQ(engine().getAccountByUserName(locator(), "an").size(), 3);
    EXPECT_EQ(engine().getAccountByUserName(locator(), "A_").size(), 6);
    EXPECT_EQ(engine().getAccountByUserName(locator(), "%n").size(), 3);
    EXPECT_EQ(engine().getAccountByUserName(locator(), "a*").size(), 1);
    EXPECT_EQ(engine().getAccountByUserName(locator(), "a[1").size(), 1);
    EXPECT_EQ(engine().getAccountByUserName(locator(), "").size(), 7);
    EXPECT_EQ(engine().getAccountByUserName(locator(), "?").size(), 0);
}

TEST_P(CaseAndIndexTest, LookUpIndexesComeWithTheSchema)
{
    for (const engine::IndexDef& i : Schema::indexes())
        EXPECT_EQ(hasIndex(db(), i.name), i.madeOn(backend())) << i.name.toStdString();
    EXPECT_EQ(Schema::upgradeNeeded(db()), QString());
    EXPECT_TRUE(Schema::upgrade(db()).isEmpty());
    engine().TestConnection(locator());
}

// The lists that read newest first walk the date indexes: the plan of a statement each list runs names its index.
TEST_P(CaseAndIndexTest, TheListsReadNewestFirstThroughTheDateIndexes)
{
    // The tables hold a few rows, which PostgreSQL would rather read whole; the question is whether the index can
    // serve.
    if (isPostgreSQL())
        db().exec(QStringLiteral("SET enable_seqscan = off"));
    ResultTable rows;
    const struct {
        const char* index;
        std::function<void()> read;
    } cases[] = {
        {"IX_Payments_PaymentDate", [&] { engine().getLastAccountPayments(locator(), 0, 5); }},
        {"IX_Payments_PaymentDate", [&] { engine().getLastOrderPayments(locator(), 0, 5); }},
        {"IX_Orders_DatePlaced", [&] { engine().getAllOrders(locator(), 0, rows); }},
        {"IX_ComputerLog_DateLoggedIn", [&] { engine().getComputerLog(locator(), 0, rows); }},
    };
    for (const auto& c : cases) {
        g_statements.clear();
        StatementObserver::set(keepStatement);
        c.read();
        StatementObserver::set(nullptr);
        QString plans;
        for (const auto& [sql, values] : g_statements) {
            if (sql.trimmed().startsWith(QStringLiteral("SELECT"), Qt::CaseInsensitive))
                plans += planOf(sql, values);
        }
        // PostgreSQL's computer log comes unsorted and the program sorts it; the index serves the reports' periods
        // there.
        if (isPostgreSQL() && std::string_view(c.index) == "IX_ComputerLog_DateLoggedIn") {
            EXPECT_FALSE(plans.contains(QStringLiteral("Sort"))) << plans.toStdString();
            continue;
        }
        EXPECT_TRUE(plans.contains(QString::fromLatin1(c.index), Qt::CaseInsensitive))
            << c.index << "\n" << plans.toStdString();
    }
}

// PostgreSQL plans the newest payments with its statistics of the column that tells their kind: an estimate of a
// hundredth of the rows made it join them all and sort them, where walking the date index serves a long list.
TEST_P(CaseAndIndexTest, PostgreSQLEstimatesTheNewestPaymentsFromItsStatistics)
{
    if (!isPostgreSQL())
        GTEST_SKIP() << "SQLite keeps no statistics";
    db().exec(QStringLiteral("INSERT INTO Tbl_Employees (FirstName, LastName, SecurityLevel) VALUES ('A', 'B', 0)"));
    db().exec(QStringLiteral("INSERT INTO Tbl_PaymentForms (PaymentForm) VALUES ('Bar')"));
    db().exec(QStringLiteral("INSERT INTO Tbl_Users (FirstName, LastName) VALUES ('C', 'D')"));
    constexpr int payments = 2000;
    // Account payments (no order) and order payments (no account), half each.
    db().exec(QStringLiteral("INSERT INTO Tbl_Payments (UserID, EmployeeID, PaymentFormID, Amount, PaymentDate, "
                             "OrderID, AccountID) SELECT (SELECT MIN(ID) FROM Tbl_Users), "
                             "(SELECT MIN(ID) FROM Tbl_Employees), (SELECT MIN(ID) FROM Tbl_PaymentForms), 1.5, "
                             "TIMESTAMP '2004-01-01 08:00:00' + i * INTERVAL '1 minute', i % 2, 1 - i % 2 "
                             "FROM generate_series(1, ?) AS i"),
        {payments});
    db().exec(QStringLiteral("ANALYZE"));
    const struct {
        const char* name;
        std::function<QStringList()> read;
    } lists[] = {
        {"account payments", [&] { return engine().getLastAccountPayments(locator(), 0, payments); }},
        {"order payments", [&] { return engine().getLastOrderPayments(locator(), 0, payments); }},
    };
    static const QRegularExpression estimate(QStringLiteral("rows=(\\d+)"));
    for (const auto& list : lists) {
        g_statements.clear();
        StatementObserver::set(keepStatement);
        EXPECT_EQ(list.read().size(), payments / 2) << list.name;
        StatementObserver::set(nullptr);
        ASSERT_FALSE(g_statements.isEmpty()) << list.name;
        // The first statement reads as far as the count; its plan's top line estimates the rows it gives.
        const QString plan = planOf(g_statements.first().first, g_statements.first().second);
        const qint64 rows = estimate.match(plan).captured(1).toLongLong();
        EXPECT_GE(rows, payments / 2 * 9 / 10) << list.name << "\n" << plan.toStdString();
        EXPECT_LE(rows, payments / 2 * 11 / 10) << list.name << "\n" << plan.toStdString();
    }
}

// The date indexes change no stored value, so an older database gets them at its first open rather than waiting
// for an upgrade.
TEST_P(CaseAndIndexTest, AnOpenMakesTheMissingDateIndexes)
{
    const QString older = olderDatabase();
    {
        Database o = Database::open(older);
        EXPECT_FALSE(Schema::upgradeNeeded(o).isEmpty());
    }
    engine().TestConnection(older);
    Database o = Database::open(older);
    for (const engine::IndexDef& i : Schema::indexes())
        EXPECT_EQ(hasIndex(o, i.name), i.madeOn(backend())) << i.name.toStdString();
    EXPECT_EQ(Schema::upgradeNeeded(o), QString());
}

// An empty database file (or server database) is named as no cafe database, with the command that makes one,
// by the connection test and by the first operation on it.
TEST_P(CaseAndIndexTest, AnEmptyDatabaseIsNamedAsNoCafeDatabase)
{
    const QString empty = freshLocator();
    if (!isPostgreSQL()) {
        QFile file(empty);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    QString tested;
    EXPECT_EQ(raisedBy([&] { engine().TestConnection(empty); }, &tested), 10);
    QString read;
    raisedBy([&] { engine().getUsersLoggedIn(empty, 0); }, &read);
    for (const QString& text : {tested, read}) {
        EXPECT_TRUE(text.contains(QStringLiteral("no cafe database"))) << text.toStdString();
        EXPECT_TRUE(text.contains(QStringLiteral("createcafedb"))) << text.toStdString();
    }
}

// A database of other tables (another program's) fails the connection test as no cafe database, in both languages.
TEST_P(CaseAndIndexTest, ADatabaseOfOtherTablesFailsTheConnectionTest)
{
    const QString other = freshLocator();
    Database::open(other, Database::OpenMode::CreateIfMissing).exec(QStringLiteral("CREATE TABLE Notes (N integer)"));
    QString tested;
    EXPECT_EQ(raisedBy([&] { engine().TestConnection(other); }, &tested), 10);
    EXPECT_TRUE(tested.contains(QStringLiteral("no cafe database"))) << tested.toStdString();
    EXPECT_TRUE(tested.contains(QStringLiteral("keine Cafe-Datenbank"))) << tested.toStdString();
    EXPECT_TRUE(tested.contains(QStringLiteral("createcafedb"))) << tested.toStdString();
}

// A keyed write on a database made before the keys were kept names the command that mends it, without SQL, and
// stores nothing.
TEST_P(CaseAndIndexTest, AKeyedWriteOnADatabaseWithoutItsKeysNamesTheUpgrade)
{
    db().exec(QStringLiteral("DROP TABLE Tbl_WriteKeys"));
    QString text;
    EXPECT_NE(raisedBy([&] { engine().createCounterOrderAs(0, locator(), 1, 0.0, {}, QStringLiteral("key-1")); },
                  &text),
        0);
    EXPECT_TRUE(text.contains(QStringLiteral("createcafedb --upgrade"))) << text.toStdString();
    EXPECT_FALSE(text.contains(QStringLiteral("INSERT")) || text.contains(QStringLiteral("no such table")))
        << text.toStdString();
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT COUNT(*) FROM Tbl_Orders")).toLongLong(), 0);
}

// Two programs that open an older database at once, while a third holds its tables, both open it.
TEST_P(CaseAndIndexTest, TwoFirstOpensOfAnOlderDatabaseAtOnceBothSucceed)
{
    if (!isPostgreSQL())
        GTEST_SKIP() << "SQLite lets one writer at a time make the indexes";
    const QString older = olderDatabase();
    Database holder = Database::open(older);
    Transaction held(holder);
    for (const engine::IndexDef& i : Schema::indexes()) {
        if (i.madeAtOpen && i.madeOn(backend()))
            holder.exec(QStringLiteral("LOCK TABLE %1 IN ROW EXCLUSIVE MODE").arg(i.table));
    }
    QString failures;
    std::mutex failed;
    auto open = [&] {
        try {
            engine().TestConnection(older);
        } catch (const std::exception& e) {
            const std::lock_guard guard(failed);
            failures += QString::fromUtf8(e.what()) + QLatin1Char('\n');
        }
    };
    std::thread first(open);
    std::thread second(open);
    Database watcher = Database::open(older);
    EXPECT_TRUE(waitFor([&] {
        return watcher
                   .scalar(QStringLiteral("SELECT COUNT(*) FROM pg_stat_activity WHERE wait_event_type = 'Lock' "
                                          "AND datname = current_database()"))
                   .toLongLong()
            >= 2;
    }, ProgramWaitMs));
    held.rollback();
    first.join();
    second.join();
    EXPECT_EQ(failures, QString());
    for (const engine::IndexDef& i : Schema::indexes())
        EXPECT_EQ(hasIndex(watcher, i.name), i.madeOn(backend())) << i.name.toStdString();
}

TEST_P(CaseAndIndexTest, AnOlderDatabaseIsNamedByTestConnectionAndUpgraded)
{
    // The database as older versions made it: no keys, no indexes, none of the columns added since and, on SQLite,
    // the collation UNICASE.
    const QString old = freshLocator();
    {
        Database o = Database::open(old, Database::OpenMode::CreateIfMissing);
        Transaction tx(o);
        if (isPostgreSQL())
            o.exec(QStringLiteral("CREATE EXTENSION IF NOT EXISTS citext"));
        for (const engine::TableDef& t : Schema::tables())
            o.exec(Schema::createStatement(o.backend(), t).replace("COLLATE NOCASE", "COLLATE UNICASE"));
        for (const engine::AddedColumnDef& a : Schema::addedColumns())
            if (a.table != Schema::writeKeysTable)
                o.exec(QStringLiteral("ALTER TABLE %1 DROP COLUMN %2").arg(a.table, a.column));
        Schema::installDefaults(o, cafeId, cafeLongName());
        o.exec("INSERT INTO Tbl_Accounts (UserName, RootCafe, PassWord, AccountAmount, Enabled, UserID) "
               "VALUES ('Μάριος', '1', ?, 3.0, ?, 0)",
            {PasswordHash::hash("pw"), true});
        o.exec("INSERT INTO Tbl_Computer (ComputerName, Enabled) VALUES ('PC1', ?)", {true});
        o.exec("INSERT INTO Tbl_Rate (MinRate, MaxRate, CurrentRate, WaitForRecalcAfterLogin, DynamicMode) "
               "VALUES (0.02, 0.05, 0.03, 1, 'LINEAR')");
        o.exec("INSERT INTO Tbl_Stocks (StockName) VALUES ('a')");
        o.exec("INSERT INTO Tbl_Stocks (StockName) VALUES ('b')");
        o.exec("DELETE FROM Tbl_Stocks WHERE StockName = 'b'");
        tx.commit();
    }
    QString text;
    EXPECT_EQ(raisedBy([&] { engine().TestConnection(old); }, &text), 10);
    EXPECT_TRUE(text.contains("createcafedb --upgrade")) << text.toStdString();

    const QStringList done = Schema::upgradeAt(old);
    EXPECT_TRUE(done.contains(QStringLiteral("created table Tbl_WriteKeys"))) << done.join('\n').toStdString();
    engine().TestConnection(old);
    EXPECT_TRUE(Schema::upgradeAt(old).isEmpty());

    Database o = Database::open(old);
    EXPECT_EQ(Schema::upgradeNeeded(o), QString());
    for (const engine::AddedColumnDef& a : Schema::addedColumns())
        EXPECT_TRUE(o.columnsOf(a.table).contains(a.column, Qt::CaseInsensitive)) << a.column.toStdString();
    EXPECT_EQ(o.scalar("SELECT UserNameKey FROM Tbl_Accounts").toString(), QString::fromUtf8("μάριοσ"));
    EXPECT_FALSE(engine().UserLogin(old, QString::fromUtf8("ΜΆΡΙΟΣ"), "pw", "pc1").isEmpty());
    // A deleted row's ID is still not handed out again.
    engine().createStockItemAs(0, old, "c", 1.0, "", 1, "");
    EXPECT_EQ(o.scalar("SELECT ID FROM Tbl_Stocks WHERE StockName = 'c'").toInt(), 3);
    if (!isPostgreSQL()) {
        EXPECT_EQ(o.scalar("SELECT count(*) FROM sqlite_master WHERE instr(sql, 'UNICASE') > 0").toInt(), 0);
    }
}

// A database of the version that kept an open session's last booked minute and key on its log row, upgraded while
// Anna's session at PC1 runs with two minutes booked: her account takes them from that row, so that her workstation
// books on (a retry of the second minute books nothing, the third once) and the close of what it left ends the row
// at the third minute. Rows no logged-in account runs on (hers left open at PC2, Bert's after a log-out by hand)
// keep their own and end where their bookings left them.
TEST_P(CaseAndIndexTest, AnUpgradeWhileASessionRunsKeepsItsBookedMinutesAndKeys)
{
    const QString old = freshLocator();
    Schema::createCafeDatabase(old, cafeId, cafeLongName());
    const QDateTime loggedIn = fixedNow().addSecs(-3600);
    qint64 anna = 0;
    qint64 pc1 = 0;
    QList<qint64> rows; // Anna's at PC1, hers at PC2, Bert's at PC2
    {
        Database o = Database::open(old);
        Transaction tx(o);
        for (const char* column : {"SessionLogID", "SessionComputerID", "SessionLastBooked", "SessionBookingKey"})
            o.exec(QStringLiteral("ALTER TABLE Tbl_Accounts DROP COLUMN %1").arg(QLatin1String(column)));
        pc1 = o.insert("INSERT INTO Tbl_Computer (ComputerName, Enabled) VALUES ('PC1', ?)", {true});
        const qint64 pc2 = o.insert("INSERT INTO Tbl_Computer (ComputerName, Enabled) VALUES ('PC2', ?)", {true});
        const QString account = QStringLiteral("INSERT INTO Tbl_Accounts (UserName, RootCafe, PassWord, "
                                               "AccountAmount, Enabled, UserID, LoggedIn, LastComputer) VALUES (?, "
                                               "'1', ?, 4.9, ?, 0, ?, ?)");
        anna = o.insert(account, {"anna", PasswordHash::hash("pw"), true, true, "pc1"});
        const qint64 bert = o.insert(account, {"bert", PasswordHash::hash("pw"), true, false, "PC2"});
        const QString row = QStringLiteral("INSERT INTO Tbl_ComputerLog (ComputerID, AccountID, DateLoggedIn, "
                                           "DateLastBooked, LastBookingKey) VALUES (?, ?, ?, ?, ?)");
        rows << o.insert(row, {pc1, anna, loggedIn, loggedIn.addSecs(120), 2})
             << o.insert(row, {pc2, anna, loggedIn.addSecs(-900), loggedIn.addSecs(-840), 1})
             << o.insert(row, {pc2, bert, loggedIn.addSecs(-600), loggedIn.addSecs(-480), 2});
        tx.commit();
    }
    const QStringList done = Schema::upgradeAt(old);
    EXPECT_TRUE(done.contains(QStringLiteral("kept the last booking of 1 open sessions on their accounts")))
        << done.join('\n').toStdString();

    double balance = 0;
    clock().set(loggedIn.addSecs(150));
    EXPECT_TRUE(engine().updateAccountFromClient(old, int(anna), 0.05, balance, int(pc1), 2));
    EXPECT_NEAR(balance, 4.9, 1e-9);
    clock().set(loggedIn.addSecs(180));
    EXPECT_TRUE(engine().updateAccountFromClient(old, int(anna), 0.05, balance, int(pc1), 3));
    EXPECT_NEAR(balance, 4.85, 1e-9);
    clock().set(loggedIn.addSecs(600));
    EXPECT_EQ(engine().closeLeftSessions(old, QStringLiteral("PC1")), 1);
    EXPECT_EQ(engine().closeLeftSessions(old, QStringLiteral("PC2")), 2);

    Database o = Database::open(old);
    const QList<std::pair<QDateTime, int>> ends{
        {loggedIn.addSecs(180), 3}, {loggedIn.addSecs(-840), 1}, {loggedIn.addSecs(-480), 2}};
    for (qsizetype i = 0; i < rows.size(); ++i) {
        const ResultTable row = o.query(
            QStringLiteral("SELECT DateLoggedOut, DateLastBooked, LastBookingKey FROM Tbl_ComputerLog WHERE ID = ?"),
            {rows[i]});
        EXPECT_EQ(row.value(0, 0).toDateTime(), ends[i].first) << i;
        EXPECT_EQ(row.value(0, 1).toDateTime(), ends[i].first) << i;
        EXPECT_EQ(row.value(0, 2).toInt(), ends[i].second) << i;
    }
    EXPECT_FALSE(o.scalar(QStringLiteral("SELECT LoggedIn FROM Tbl_Accounts WHERE ID = ?"), {anna}).toBool());
}

// An employee of one name stored with his key before that form was known logged in as "Anna." (first name, dot,
// last name): the upgrade keeps that name for him. One stored without a key logs in by his one name, before the
// upgrade as after it.
TEST_P(CaseAndIndexTest, AnEmployeeOfOneNameLogsInAfterTheUpgradeWithTheNameHeHad)
{
    const QString hash = PasswordHash::hash("pw");
    db().exec("INSERT INTO Tbl_Employees (FirstName, LastName, LoginNameKey, Password, SecurityLevel) "
              "VALUES ('Anna', '', 'anna.', ?, 1)",
        {hash});
    db().exec("INSERT INTO Tbl_Employees (FirstName, LastName, Password, SecurityLevel) VALUES ('Bert', '', ?, 1)",
        {hash});
    EXPECT_TRUE(engine().comparePassWord(locator(), "Bert", "pw"));
    Schema::upgradeAt(locator());
    EXPECT_TRUE(engine().comparePassWord(locator(), "Anna.", "pw"));
    EXPECT_TRUE(engine().comparePassWord(locator(), "Bert", "pw"));
    EXPECT_TRUE(Schema::upgradeAt(locator()).isEmpty());
}

// The keys of a database made before they held their writes get the columns for it at the upgrade; a key stored
// before answers its retry as it did, and a new one is bound to its write.
TEST_P(CaseAndIndexTest, WriteKeysOfAnOlderDatabaseAreUpgradedAndStillAnswered)
{
    db().exec("DROP TABLE Tbl_WriteKeys");
    db().exec(isPostgreSQL() ? "CREATE TABLE Tbl_WriteKeys (WriteKey varchar(64) PRIMARY KEY, StoredID integer, "
                               "DateStored timestamp(0))"
                             : "CREATE TABLE Tbl_WriteKeys (WriteKey TEXT NOT NULL PRIMARY KEY COLLATE BINARY, "
                               "StoredID INTEGER, DateStored DATETIME)");
    db().exec("INSERT INTO Tbl_WriteKeys (WriteKey, StoredID, DateStored) VALUES ('old', 7, ?)",
        {QDateTime::currentDateTime()});
    QString text;
    EXPECT_EQ(raisedBy([&] { engine().TestConnection(locator()); }, &text), 10);
    EXPECT_TRUE(text.contains("Tbl_WriteKeys.Fingerprint")) << text.toStdString();
    const QStringList done = Schema::upgradeAt(locator());
    EXPECT_TRUE(done.contains("added Tbl_WriteKeys.Fingerprint")) << done.join('\n').toStdString();
    engine().TestConnection(locator());
    engine().createPaymentFormAs(0, locator(), "Karte", "", "old");
    EXPECT_EQ(engine().getStoredWrite(locator(), "old"), 7);
    engine().createPaymentFormAs(0, locator(), "Karte", "", "new");
    EXPECT_EQ(raisedBy([&] { engine().createPaymentFormAs(0, locator(), "EC", "", "new"); }), 212);
}

// An older version knew an order's processing only by a key kept 30 days: after the upgrade a workstation order
// taken in hand and never processed is open again and not to be paid; one processed, or typed at the counter, is to
// be paid.
TEST_P(CaseAndIndexTest, AnUpgradeGivesBackTheOrdersTakenInHandAndNeverProcessed)
{
    const QString old = freshLocator();
    QList<int> orders;
    {
        Database o = Database::open(old, Database::OpenMode::CreateIfMissing);
        Transaction tx(o);
        if (isPostgreSQL())
            o.exec(QStringLiteral("CREATE EXTENSION IF NOT EXISTS citext"));
        for (const engine::TableDef& t : Schema::tables())
            o.exec(Schema::createStatement(o.backend(), t));
        o.exec(Schema::writeKeysStatement(o.backend()));
        for (const engine::AddedColumnDef& a : Schema::addedColumns())
            o.exec(QStringLiteral("ALTER TABLE %1 DROP COLUMN %2").arg(a.table, a.column));
        Schema::installDefaults(o, cafeId, cafeLongName());
        o.exec("INSERT INTO Tbl_Users (FirstName, LastName) VALUES ('Anna', 'Maier')");
        o.exec("INSERT INTO Tbl_Computer (ComputerName, Enabled) VALUES ('PC1', ?)", {true});
        o.exec("INSERT INTO Tbl_Stocks (StockName) VALUES ('Cola')");
        const QDateTime placed = fixedNow().addSecs(-3600);
        // Taken in hand and left; processed (its key kept); typed at the counter; taken in hand before the keys' days.
        for (const auto& [computer, placedAt] : {std::pair{1, placed}, {1, placed}, {0, placed}, {1, fixedNow().addDays(-40)}})
            orders << int(o.insert("INSERT INTO Tbl_Orders (UserID, ComputerID, EmployeeID, PaymentFormID, TotalPrice, "
                                   "Done, Payed, DatePlaced) VALUES (1, ?, 0, 0, 2.0, ?, ?, ?)",
                {computer, true, false, placedAt}));
        for (const int order : orders)
            o.exec("INSERT INTO Tbl_OrderDetail (OrderID, StockID, Quantity, Price) VALUES (?, 1, 1, 2.0)", {order});
        o.exec("INSERT INTO Tbl_WriteKeys (WriteKey, StoredID) VALUES (?, ?)",
            {QStringLiteral("order-processed-%1").arg(orders[1]), orders[1]});
        tx.commit();
    }
    const QStringList done = Schema::upgradeAt(old);
    EXPECT_TRUE(done.contains(QStringLiteral("gave 1 orders taken in hand and never processed back to the open orders")))
        << done.join('\n').toStdString();
    const auto ids = [](const ResultTable& t) {
        QList<int> list;
        for (int r = 0; r < t.rowCount(); ++r)
            list << t.value(r, 0).toInt();
        return list;
    };
    ResultTable open;
    engine().getOpenOrders(old, 0, open);
    EXPECT_EQ(ids(open), QList<int>{orders[0]});
    ResultTable unpaid;
    engine().getNotPayedOrders(old, 0, 0, unpaid);
    EXPECT_EQ(ids(unpaid), (QList<int>{orders[2], orders[1], orders[3]})); // newest first
    EXPECT_EQ(raisedBy([&] { engine().processPaymentForOrder(0, old, orders[0], 1, 0, "ACCOUNT", 2.0, false); }), 190);
    // The orders it counted processed stay so, their lines' stock taken: a single step takes none of it again.
    EXPECT_TRUE(done.contains(QStringLiteral("kept 3 processed orders to be paid"))) << done.join('\n').toStdString();
    Database o = Database::open(old);
    EXPECT_EQ(o.scalar("SELECT COUNT(*) FROM Tbl_OrderDetail WHERE StockTaken = TRUE").toInt(), 3);
    EXPECT_EQ(raisedBy([&] {
        engine().processWareHouseForOrderDetail(0, old,
            o.scalar("SELECT ID FROM Tbl_OrderDetail WHERE OrderID = ?", {orders[2]}).toInt(), 1);
    }),
        211);
    EXPECT_EQ(engine().getOrderDetailByOrderID(old, 0, orders[0], QStringLiteral("opening-1")).size(), 1);
    EXPECT_EQ(
        engine().processOrderAs(0, old, orders[0], {}, {}, QStringLiteral("detail-1"), QStringLiteral("opening-1")),
        orders[0]);
}

TEST_P(CaseAndIndexTest, AnOrdinarySqliteShellReadsANewCafeDatabase)
{
    if (isPostgreSQL())
        GTEST_SKIP() << "a file of SQLite only";
    const QString shell = QStandardPaths::findExecutable(QStringLiteral("sqlite3"));
    if (shell.isEmpty())
        GTEST_SKIP() << "no sqlite3 shell installed";
    engine().createAccountAs(0, locator(), "x", "1", "pw", "FLAT", 1.0, 0.05, 0, "", 0, true);
    QProcess p;
    p.start(shell, {locator(), "SELECT UserName FROM Tbl_Accounts WHERE UserName='X' ORDER BY UserName; "
                               "PRAGMA integrity_check;"});
    ASSERT_TRUE(p.waitForFinished(30000));
    EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
    EXPECT_EQ(QString::fromUtf8(p.readAllStandardOutput()), QStringLiteral("x\nok\n"));
}

TEST_P(CaseAndIndexTest, ADatabaseOfTheCLocaleIsRefusedWithItsCause)
{
    if (!isPostgreSQL())
        GTEST_SKIP() << "the locale is PostgreSQL's";
    const QString cLocale = freshLocator(QStringLiteral("TEMPLATE template0 ENCODING 'UTF8' LOCALE_PROVIDER libc "
                                                        "LOCALE 'C'"));
    expectRefused(cLocale, {"\"C\"", "\"MÜLLER\" and \"müller\""});
    {
        Database c = Database::open(cLocale);
        EXPECT_EQ(c.scalar("SELECT count(*) FROM information_schema.tables WHERE table_schema = current_schema()")
                      .toInt(),
            0);
        // Made there all the same, the names still match by their keys, whatever the locale.
        Transaction tx(c);
        Schema::create(c);
        Schema::installDefaults(c, cafeId, cafeLongName());
        c.exec("INSERT INTO Tbl_Rate (MinRate, MaxRate, CurrentRate, WaitForRecalcAfterLogin, DynamicMode) "
               "VALUES (0.02, 0.05, 0.03, 1, 'LINEAR')");
        tx.commit();
    }
    engine().createComputerAs(0, cLocale, QStringLiteral("PC1"), "", "", "", "", true);
    engine().createAccountAs(0, cLocale, QStringLiteral("Müller"), "1", "pw", "FLAT", 1.0, 0.05, 0, "", 0, true);
    EXPECT_FALSE(engine().UserLogin(cLocale, QStringLiteral("MÜLLER"), "pw", "pc1").isEmpty());
}

TEST_P(CaseAndIndexTest, ADatabaseWithTurkishCaseRulesIsRefusedWithItsCause)
{
    if (!isPostgreSQL())
        GTEST_SKIP() << "the collation is PostgreSQL's";
    // Under tr-TR "INFO" lowers to "ınfo": stock names would compare by one rule and the login keys by another.
    const QString turkish = freshLocator(QStringLiteral("TEMPLATE template0 ENCODING 'UTF8' LOCALE_PROVIDER icu "
                                                        "ICU_LOCALE 'tr-TR' LOCALE 'C.UTF-8'"));
    expectRefused(turkish, {"\"tr-TR\"", "\"INFO\" and \"info\"", "ICU_LOCALE 'und'"});
}

CAFE_ENGINE_TEST_SUITE(CaseAndIndexTest);

} // namespace
} // namespace cafe::test
