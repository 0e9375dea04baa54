/*
 * Checks the cafe and local databases that Schema creates by reading them back: which tables and
 * rows they hold, how column kinds store and compare values, and when creation or upgrade is
 * refused. The parameterised tests work on the fixture's database and make further ones at fresh
 * locators. A second, smaller suite covers what concerns files only: permissions, foreign files
 * and failed creation. The expected tables and keys are written out here instead of being taken
 * from Schema, so a change there has to be repeated here on purpose.
 */
#include "schema/Schema.h"
#include "testsupport/engine/EngineFixture.h"

#include <QFile>
#include <QSet>
#include <QTime>

#include <sys/stat.h>

using cafe::Database;
using cafe::DbError;
using cafe::engine::ColumnKind;
using cafe::engine::Schema;

namespace {

// The 25 exchanged tables only. The table of write keys is left out, so checks of a whole cafe
// database add Schema::writeKeysTable themselves.
const QStringList cafeTables = {
    "Tbl_Accounts",      "Tbl_Users",        "Tbl_Employees",       "Tbl_EmployeeLog",      "Tbl_Computer",
    "Tbl_ComputerLog",   "Tbl_Application",  "Tbl_Orders",          "Tbl_OrderDetail",      "Tbl_Stocks",
    "Tbl_WareHouse",     "Tbl_PaymentForms", "Tbl_Payments",        "Tbl_Rate",             "Tbl_ProgressiveRate",
    "Tbl_SpecialOffers", "Tbl_ClientConfig", "Tbl_PrintManagement", "Tbl_IPPhone",          "Tbl_IpCallLog",
    "Tbl_ScreenSaverSites", "Tbl_ReportingPackages", "Tbl_CafeInformation", "Tbl_NetworkCafes", "Tbl_Translations"};

// Every key the workstation client looks up.
const QStringList clientKeys = {
    "lblUserName", "lblPassword", "lblSelectLanguage", "CmdOK", "cmdDelete", "cmdCancel", "cmdLogoff",
    "lblDescriptionTimeRemaining", "lblDescriptionAmountRemaining", "cmdChangePassword", "cmdOrder",
    "lblDescriptionRate", "cmdPhoneCall", "frmOrders", "lblQuickFind", "lblQuantity", "cmdAdd",
    "lblAvailableItems", "frameOrderStatus", "frameStockItems", "OrderCol0", "OrderCol1", "OrderCol2",
    "OrderCol3", "OrderCol4", "frmChangePassword", "lblNewPassword", "lblConfirmPassword", "frmCallInfo",
    "cmdClose", "MSG_QUESTION_USER_LOGOUT", "MSG_USER_LOGOUT_5_MINUTES", "MSG_USER_LOGOUT_1_MINUTES",
    "MSG_USER_LOGOUT_NO_MORE_MONEY", "MSG_ADMIN_LOGOUT", "MSG_LOGIN_FAILURE", "MSG_LOGIN_WAIT_1_SECOND",
    "MSG_LOGIN_WAIT_SECONDS", "MSG_NO_STAFF_PASSWORD", "MSG_LOGIN_NOT_CHECKED", "MSG_TRANSFER_FAILED", "MSG_OUT_OF_ORDER",
    "MSG_SERVER_NOT_ANSWERING", "MSG_DATA_BUSY", "MSG_SESSION_DATA_BUSY", "MSG_SESSION_SERVER_FAULT", "MSG_ITEMS_UNREAD", "MSG_PRICE_UNREAD", "MSG_PRICE_LIST_UNREAD", "MSG_PRINT_PRICES_UNREAD", "MSG_LANGUAGES_UNREAD", "MSG_LANGUAGE_UNREAD", "MSG_PASSWORD_MISMATCH",
    "MSG_ORDER_CONFIRM", "MSG_PRINT_WARNING", "MSG_IPCALLS_NOT_ALLOWED", "CALL_NUMBER_NOT_DEFINED", "CALL_TIME",
    "CALL_COST", "MSG_ORDER_NO_SESSION"};

// PostgreSQL folds unquoted names to lower case while SQLite keeps them as written, so both sides
// of a comparison go through here. The set also removes the order, which the catalogue queries do
// not fix.
QSet<QString> lowered(const QStringList& names)
{
    QSet<QString> set;
    for (const QString& n : names)
        set.insert(n.toLower());
    return set;
}

// Each backend lists its tables in a catalogue of its own. On PostgreSQL the current schema alone
// counts, which keeps out the system tables; on SQLite the name filter drops internal ones such as
// sqlite_sequence, which AUTOINCREMENT brings along.
QStringList tablesIn(Database& db)
{
    const auto rows = db.backend() == Database::Backend::PostgreSQL
        ? db.query("SELECT table_name FROM information_schema.tables WHERE table_schema = current_schema()")
        : db.query("SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT LIKE 'sqlite_%'");
    QStringList names;
    for (int r = 0; r < rows.rowCount(); ++r)
        names << rows.value(r, 0).toString();
    return names;
}

qint64 rowCount(Database& db, const QString& table)
{
    return db.scalar("SELECT count(*) FROM " + table).toLongLong();
}

// Shared by the test of the fixture's database and the test of a newly created one. The table sets
// must be equal, so an extra table fails as well as a missing one.
void expectInstallationRows(Database& db, const QString& cafeId, const QString& longName)
{
    EXPECT_EQ(lowered(tablesIn(db)), lowered(cafeTables + QStringList{Schema::writeKeysTable}));
    for (const QString& table : cafeTables + QStringList{Schema::writeKeysTable}) {
        // One payment form, one cafe and two texts per key, which makes 2 * 60 = 120 rows of
        // translations; every other table must be empty.
        const qint64 expected = table == "Tbl_PaymentForms" || table == "Tbl_NetworkCafes" ? 1
            : table == "Tbl_Translations"                                                 ? 2 * clientKeys.size()
                                                                                          : 0;
        EXPECT_EQ(rowCount(db, table), expected) << table.toStdString();
    }
    EXPECT_EQ(db.scalar("SELECT PaymentForm FROM Tbl_PaymentForms").toString(), "ACCOUNT");
    // The counter shows the description as it stands: in the staff's language.
    EXPECT_EQ(db.scalar("SELECT Description FROM Tbl_PaymentForms").toString(), "Bezahlung vom Account des Kunden");

    const auto cafe = db.query("SELECT * FROM Tbl_NetworkCafes");
    // Stops here unless there is exactly one row, since the checks below read row 0.
    ASSERT_EQ(cafe.rowCount(), 1);
    EXPECT_EQ(cafe.value(0, "CafeID").toString(), cafeId);
    EXPECT_EQ(cafe.value(0, "CafeLongName").toString(), longName);
    EXPECT_EQ(cafe.value(0, "IsLocal"), QVariant(true));
    EXPECT_EQ(cafe.value(0, "Active"), QVariant(true));
}

class SchemaTest : public cafe::test::EngineTest {};

TEST_P(SchemaTest, FixtureDatabaseHoldsExactlyTheInstallationRows)
{
    expectInstallationRows(db(), QString::number(cafeId), cafeLongName());
}

TEST_P(SchemaTest, CreatedCafeDatabaseOpensAndHoldsExactlyTheInstallationRows)
{
    // A fresh locator is needed because creation refuses one that is in use. The rows are then
    // read through a connection opened afterwards, so they must really have been stored.
    const QString loc = freshLocator();
    Schema::createCafeDatabase(loc, 7, "Zweigstelle Nord");
    Database created = Database::open(loc);
    expectInstallationRows(created, "7", "Zweigstelle Nord");
}

TEST_P(SchemaTest, CreationRefusesALocatorThatHoldsADatabase)
{
    // Counted before the attempts, so that the end of the test can show that the refused creations
    // added no rows.
    const qint64 texts = rowCount(db(), "Tbl_Translations");
    for (bool local : {false, true}) {
        try {
            if (local)
                Schema::createLocalDatabase(locator());
            else
                Schema::createCafeDatabase(locator(), 2, "Other");
            // Reached only when creation did not throw.
            ADD_FAILURE() << "an existing database was accepted";
        } catch (const DbError& e) {
            EXPECT_EQ(e.number(), Schema::errDatabaseExists);
            EXPECT_FALSE(e.text().isEmpty());
        }
    }
    EXPECT_EQ(rowCount(db(), "Tbl_Translations"), texts);
    EXPECT_EQ(rowCount(db(), "Tbl_NetworkCafes"), 1);
}

TEST_P(SchemaTest, UpgradeRefusesADatabaseThatIsNeitherACafeNorALocalDatabase)
{
    const QString other = freshLocator();
    {
        // The inner block ends this connection before upgradeAt() opens the same database.
        Database o = Database::open(other, Database::OpenMode::CreateIfMissing);
        o.exec("CREATE TABLE Notes (Line INTEGER)");
    }
    // The second case is a database with no table at all; the temporary connection creates it and
    // is gone at the end of the statement.
    const QString empty = freshLocator();
    Database::open(empty, Database::OpenMode::CreateIfMissing);
    for (const QString& loc : {other, empty}) {
        try {
            Schema::upgradeAt(loc);
            ADD_FAILURE() << "a database without cafe tables was called up to date";
        } catch (const DbError& e) {
            EXPECT_EQ(e.number(), Schema::errNotACafeDatabase);
            EXPECT_TRUE(e.text().contains("not upgraded"));
        }
    }
    // A refused upgrade must leave the database as it was: Notes is still there and no cafe table
    // has been added.
    Database o = Database::open(other);
    EXPECT_EQ(o.scalar("SELECT COUNT(*) FROM Notes").toLongLong(), 0);
    EXPECT_THROW(o.scalar("SELECT COUNT(*) FROM Tbl_Accounts"), DbError);

    // The counterpart: both kinds of database that Schema creates are accepted, so the refusal
    // above does not come from rejecting everything.
    const QString local = freshLocator();
    Schema::createLocalDatabase(local);
    EXPECT_NO_THROW(Schema::upgradeAt(local));
    EXPECT_NO_THROW(Schema::upgradeAt(locator()));
}

TEST_P(SchemaTest, EveryClientKeyHasAnEnglishAndAGermanText)
{
    EXPECT_EQ(db().query("SELECT DISTINCT Language FROM Tbl_Translations ORDER BY Language").recordStrings(),
              QStringList({"Deutsch", "English"}));
    for (const QString& language : {QStringLiteral("English"), QStringLiteral("Deutsch")}) {
        SCOPED_TRACE(language.toStdString());
        const auto rows =
            db().query("SELECT ControlName, CaptionName FROM Tbl_Translations WHERE Language = ?", {language});
        QStringList keys;
        for (int r = 0; r < rows.rowCount(); ++r) {
            const QString key = rows.value(r, "ControlName").toString();
            const QString text = rows.value(r, "CaptionName").toString();
            keys << key;
            EXPECT_FALSE(text.trimmed().isEmpty()) << key.toStdString();
            // The client puts the value in for "$"; a call text without one is not shown at all.
            if (key == "CALL_TIME" || key == "CALL_COST" || key == "MSG_PRINT_WARNING") {
                EXPECT_TRUE(text.contains('$')) << key.toStdString();
            }
        }
        // The query sets no order, so both lists are sorted first. They stay lists and do not
        // become sets, so a key stored twice for one language fails too.
        keys.sort();
        QStringList expected = clientKeys;
        expected.sort();
        // Message keys are matched with their exact case, so the keys must be spelt exactly.
        EXPECT_EQ(keys, expected);
    }
}

TEST_P(SchemaTest, ProgressiveRateStepHoldsFractionsOfAMinute)
{
    // Both numbers have an exact binary form, so they can be compared for equality; a whole-number
    // column would lose the half minute of 90.5.
    addRow("Tbl_ProgressiveRate", {{"Time", 90.5}, {"Money", 2.25}});
    const auto rows = db().query("SELECT Time, Money FROM Tbl_ProgressiveRate");
    ASSERT_EQ(rows.rowCount(), 1);
    EXPECT_EQ(rows.value(0, "Time"), QVariant(90.5));
    EXPECT_EQ(rows.value(0, "Money"), QVariant(2.25));
}

TEST_P(SchemaTest, YesNoColumnsDefaultToFalse)
{
    for (const auto& table : Schema::tables()) {
        QStringList yesNo;
        for (const auto& column : table.columns)
            if (column.kind == ColumnKind::YesNo)
                yesNo << column.name;
        if (yesNo.isEmpty())
            continue;
        // Some tables hold installation rows. Clearing them leaves just the row added next, which
        // names no column, so its values come from the database's defaults.
        db().exec("DELETE FROM " + table.name);
        addRow(table.name, {});
        const auto rows = db().query("SELECT " + yesNo.join(',') + " FROM " + table.name);
        ASSERT_EQ(rows.rowCount(), 1);
        for (const QString& column : yesNo)
            EXPECT_EQ(rows.value(0, column), QVariant(false)) << (table.name + "." + column).toStdString();
    }
}

TEST_P(SchemaTest, ValuesComeBackWithTheirKind)
{
    struct Case {
        const char* table;
        const char* column;
        QVariant value;
    };
    // 2147483647 is the largest signed 32-bit number, the upper end of a Whole column. BirthDate
    // is given as a string and must come back as the same string, not turned into a date.
    const Case cases[] = {
        {"Tbl_Accounts", "LastLogin", QDateTime(QDate(2026, 3, 1), QTime(17, 30, 45))},
        {"Tbl_Accounts", "AccountAmount", 12.5},
        {"Tbl_Accounts", "UserID", qint64(2147483647)},
        {"Tbl_Accounts", "UserName", QString("Müller")},
        {"Tbl_Accounts", "LoggedIn", true},
        {"Tbl_ClientConfig", "ShutDownAt", QTime(22, 15, 0)},
        {"Tbl_SpecialOffers", "MoSpecialOfferStart", QTime(8, 0, 0)},
        {"Tbl_Users", "BirthDate", QString("01.03.1980")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.table) + "." + c.column);
        db().exec(QString("DELETE FROM %1").arg(c.table));
        addRow(c.table, {{c.column, c.value}});
        const QVariant back = db().scalar(QString("SELECT %1 FROM %2").arg(c.column, c.table));
        // The type is checked separately because QVariant treats numbers of different types as
        // equal when their values match, so a changed type could pass the second check.
        EXPECT_EQ(back.typeId(), c.value.typeId());
        EXPECT_EQ(back, c.value);
    }
}

TEST_P(SchemaTest, TextColumnsCompareWithoutRegardToCase)
{
    insertRow("Tbl_Users", {{"FirstName", "Jörg"}, {"LastName", "Müller"}});
    // The umlauts are the point: SQLite's own NOCASE and LIKE fold ASCII letters only and would
    // not match "MÜLLER" with "Müller".
    EXPECT_EQ(db().scalar("SELECT count(*) FROM Tbl_Users WHERE LastName = ?", {"MÜLLER"}).toLongLong(), 1);
    EXPECT_EQ(db().scalar("SELECT count(*) FROM Tbl_Users WHERE LastName LIKE ?", {"mü%"}).toLongLong(), 1);
}

TEST_P(SchemaTest, AutoNumbersAreNotReusedAfterADelete)
{
    for (const auto& table : Schema::tables()) {
        if (table.columns.front().kind != ColumnKind::AutoNumber)
            continue;
        // Deleting the newest row is the telling case: a plain SQLite rowid key would hand out the
        // same number again, for instance 1 after row 1 was deleted from an otherwise empty table.
        const qint64 first = insertRow(table.name, {});
        db().exec("DELETE FROM " + table.name + " WHERE ID = ?", {first});
        EXPECT_GT(insertRow(table.name, {}), first) << table.name.toStdString();
    }
}

TEST_P(SchemaTest, LocalDatabaseHoldsTheWorkstationTablesEmpty)
{
    const QString loc = freshLocator();
    Schema::createLocalDatabase(loc);
    Database local = Database::open(loc);
    EXPECT_EQ(lowered(tablesIn(local)), lowered({"Tbl_SpecialOffers", "Tbl_ClientConfig"}));

    const auto offers = local.query("SELECT * FROM Tbl_SpecialOffers");
    EXPECT_EQ(offers.rowCount(), 0);
    // The total of 41 columns pins the width of the table, and the names below are samples.
    // columnIndex() gives -1 for a missing column, so 0 or more means it is there.
    EXPECT_EQ(offers.columnCount(), 8 * 5 + 1);
    EXPECT_GE(offers.columnIndex("SystemDate"), 0);
    EXPECT_GE(offers.columnIndex("EveryDaySpecialOfferActive"), 0);
    EXPECT_GE(offers.columnIndex("SoSpecialOfferRate"), 0);
    EXPECT_EQ(rowCount(local, "Tbl_ClientConfig"), 0);

    // The cafe database's copy has no SystemDate.
    EXPECT_EQ(db().query("SELECT * FROM Tbl_SpecialOffers").columnIndex("SystemDate"), -1);
}

CAFE_ENGINE_TEST_SUITE(SchemaTest);

// SQLite only: what a file path brings with it.
class SchemaFileTest : public ::testing::Test {
protected:
    // A fatal failure in SetUp keeps the test body from running, so no test works with paths in a
    // folder that could not be made.
    void SetUp() override { ASSERT_TRUE(dir.isValid()); }
    QTemporaryDir dir;
};

TEST_F(SchemaFileTest, AFileThatIsNoDatabaseIsLeftAlone)
{
    const QString path = dir.filePath("notes.txt");
    {
        // The block closes the file, which writes its content out before creation is tried on it.
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("keep me");
    }
    EXPECT_THROW(Schema::createCafeDatabase(path, 1, "Cafe"), DbError);
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), QByteArray("keep me"));
}

TEST_F(SchemaFileTest, NewDatabasesAndTheirJournalsAreTheOwnersAlone)
{
    // With this mask, a file created in the usual way with 0666 would get 0644. The 0600 expected
    // below must therefore come from the creation itself. The mask belongs to the whole process,
    // so it is put back afterwards.
    const mode_t previous = ::umask(022);
    const QString cafe = dir.filePath("Cafe.db");
    const QString local = dir.filePath("Local.mdb");
    Schema::createCafeDatabase(cafe, 1, "Cafe");
    Schema::createLocalDatabase(local);
    ::umask(previous);
    for (const QString& path : {cafe, local}) {
        // An open connection that has written keeps its -wal and -shm files.
        Database db = Database::open(path);
        // The write makes SQLite create the side files, and db stays open through the loop because
        // closing the last connection normally removes them.
        db.exec("CREATE TABLE Probe (ID INTEGER)");
        for (const char* suffix : {"", "-wal", "-shm"}) {
            const QString file = path + QLatin1String(suffix);
            struct stat st {};
            ASSERT_EQ(::stat(QFile::encodeName(file).constData(), &st), 0) << file.toStdString();
            // The mask 0777 strips the file type from st_mode and leaves only the permission bits.
            EXPECT_EQ(st.st_mode & 0777, 0600u) << file.toStdString();
        }
    }
}

TEST_F(SchemaFileTest, AFailedCreationLeavesNoFile)
{
    // The parent folder does not exist, so the file cannot be created there.
    const QString path = dir.filePath("missing-folder/cafe.db");
    EXPECT_THROW(Schema::createCafeDatabase(path, 1, "Cafe"), DbError);
    EXPECT_FALSE(QFile::exists(path));
}

} // namespace
