#include "schema/Schema.h"

#include "schema/NameKeys.h"
#include "schema/Translations.h"

#include "common/Clock.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QDateTime>
#include <QSet>

#include <algorithm>
#include <mutex>
#include <optional>

namespace cafe::engine {

namespace {

using K = ColumnKind;

// Fields shared by customers and employees.
void addContactColumns(std::vector<ColumnDef>& cols)
{
    for (const char* name : {"Gender", "Country", "City", "Zip", "Street", "PhoneNumber", "MobileNumber",
                             "EmailAddress", "HomePage"})
        cols.push_back({name, K::Text});
}

TableDef specialOffersTable(bool local)
{
    TableDef t{"Tbl_SpecialOffers", {}};
    for (const char* day : {"EveryDay", "Mo", "Di", "Mi", "Do", "Fr", "Sa", "So"}) {
        const QString d = QString::fromLatin1(day);
        t.columns.push_back({d + "SpecialOfferStart", K::TimeOfDay});
        t.columns.push_back({d + "SpecialOfferEnd", K::TimeOfDay});
        t.columns.push_back({d + "SpecialOfferRate", K::Money});
        t.columns.push_back({d + "SpecialOfferFile", K::Text});
        t.columns.push_back({d + "SpecialOfferActive", K::YesNo});
    }
    if (local)
        t.columns.push_back({"SystemDate", K::DateTime});
    return t;
}

TableDef clientConfigTable()
{
    return {"Tbl_ClientConfig",
            {{"DisclaimerPage", K::Text},
             {"DisclaimerPageActivate", K::YesNo},
             {"RateDisplayString", K::Text},
             {"RateDisplayBase", K::Money},
             {"RateDisplayOptionStandard", K::YesNo},
             {"ShutDownAt", K::TimeOfDay},
             {"ShutDownWarning", K::Text},
             {"ShutDownActivate", K::YesNo},
             {"ShutDownOption", K::Whole},
             {"BookCallsOnly", K::YesNo}}};
}

std::vector<TableDef> buildTables()
{
    std::vector<TableDef> t;

    t.push_back({"Tbl_Accounts",
                 {{"ID", K::AutoNumber},
                  {"UserID", K::Whole},
                  {"UserName", K::Text},
                  {"RootCafe", K::Text},
                  {"PassWord", K::Text},
                  {"AccountType", K::Text},
                  {"AccountAmount", K::Money},
                  {"CurrentRate", K::Money},
                  {"LoggedIn", K::YesNo},
                  {"LastLogin", K::DateTime},
                  {"LastComputer", K::Text},
                  {"AllowPhoneCalls", K::YesNo},
                  {"Enabled", K::YesNo},
                  {"DateCreated", K::DateTime},
                  {"DateExpiring", K::DateTime},
                  {"DateLastModified", K::DateTime},
                  {"BalanceNext", K::YesNo},
                  {"DeleteNext", K::YesNo},
                  // The open session's marks, kept on the account so that a minute's booking writes this one row:
                  // its computer-log row and computer (set at the login, cleared at the close), its last booked
                  // minute and the key of its last booking. The close writes them onto the log row. They name rows
                  // of this cafe's, so no other cafe is sent them.
                  {"SessionLogID", K::Whole, false},
                  {"SessionComputerID", K::Whole, false},
                  {"SessionLastBooked", K::DateTime, false},
                  {"SessionBookingKey", K::Whole, false}}});

    TableDef users{"Tbl_Users",
                   {{"ID", K::AutoNumber}, {"FirstName", K::Text}, {"LastName", K::Text}, {"BirthDate", K::Text}}};
    addContactColumns(users.columns);
    users.columns.insert(users.columns.end(), {{"DateCreated", K::DateTime},
                                               {"DateLastModified", K::DateTime},
                                               {"BalanceNext", K::YesNo},
                                               {"DeleteNext", K::YesNo}});
    t.push_back(users);

    TableDef employees{"Tbl_Employees",
                       {{"ID", K::AutoNumber},
                        {"FirstName", K::Text},
                        {"LastName", K::Text},
                        {"Password", K::Text},
                        {"BirthDate", K::Text}}};
    addContactColumns(employees.columns);
    employees.columns.insert(employees.columns.end(), {{"SecurityLevel", K::Whole},
                                                       {"DateCreated", K::DateTime},
                                                       {"DateLastModified", K::DateTime}});
    t.push_back(employees);

    t.push_back({"Tbl_EmployeeLog",
                 {{"EmployeeID", K::Whole}, {"DateStart", K::DateTime}, {"DateEnd", K::DateTime}}});

    t.push_back({"Tbl_Computer",
                 {{"ID", K::AutoNumber},
                  {"ComputerName", K::Text},
                  {"Processor", K::Text},
                  {"Clock", K::Text},
                  {"RAM", K::Text},
                  {"HD", K::Text},
                  {"Enabled", K::YesNo},
                  // The workstation's own word that it cannot take a customer, apart from the staff's switch
                  // (Enabled), so that neither overwrites the other: its client's (a desktop not put back, a
                  // log-out not landed) and its runner's (no display manager's session came back).
                  {"ClientOutOfOrder", K::YesNo},
                  {"SeatOutOfOrder", K::YesNo}}});

    t.push_back({"Tbl_ComputerLog",
                 {{"ID", K::AutoNumber},
                  {"ComputerID", K::Whole},
                  {"AccountID", K::Whole},
                  {"DateLoggedIn", K::DateTime},
                  {"DateLoggedOut", K::DateTime},
                  // The session's last booked minute: where it ends when its workstation was killed.
                  {"DateLastBooked", K::DateTime},
                  // The key of the session's last booking: a retried booking with the same key books nothing.
                  {"LastBookingKey", K::Whole}}});

    t.push_back({"Tbl_Application",
                 {{"ID", K::AutoNumber}, {"ComputerID", K::Whole}, {"AppName", K::Text}, {"AppExeName", K::Text}}});

    t.push_back({"Tbl_Orders",
                 {{"ID", K::AutoNumber},
                  {"UserID", K::Whole},
                  {"ComputerID", K::Whole},
                  {"EmployeeID", K::Whole},
                  {"PaymentFormID", K::Whole},
                  {"TotalPrice", K::Money},
                  {"Done", K::YesNo},
                  {"Payed", K::YesNo},
                  {"DatePlaced", K::DateTime},
                  // While a counter has the order in hand (done, not yet processed): which opening holds it and
                  // since when, by the database's clock.
                  {"HeldBy", K::Text},
                  {"HeldSince", K::DateTime},
                  // Its delivered lines' stock taken and charged: to be paid.
                  {"Processed", K::YesNo}}});

    t.push_back({"Tbl_OrderDetail",
                 {{"ID", K::AutoNumber},
                  {"OrderID", K::Whole},
                  {"StockID", K::Whole},
                  {"Quantity", K::Whole},
                  {"Price", K::Money},
                  // The line's stock was taken: never a second time.
                  {"StockTaken", K::YesNo}}});

    t.push_back({"Tbl_Stocks",
                 {{"ID", K::AutoNumber}, {"StockName", K::Text}, {"SinglePrice", K::Money}, {"Description", K::Text}}});

    t.push_back({"Tbl_WareHouse", {{"StockID", K::Whole}, {"Quantity", K::Whole}, {"InputDate", K::Text}}});

    t.push_back({"Tbl_PaymentForms", {{"ID", K::AutoNumber}, {"PaymentForm", K::Text}, {"Description", K::Text}}});

    t.push_back({"Tbl_Payments",
                 {{"ID", K::AutoNumber},
                  {"UserID", K::Whole},
                  {"EmployeeID", K::Whole},
                  {"PaymentFormID", K::Whole},
                  {"Amount", K::Money},
                  {"PaymentDate", K::DateTime},
                  {"OrderID", K::Whole},
                  {"AccountID", K::Whole},
                  {"IsSpecialOffer", K::YesNo}}});

    t.push_back({"Tbl_Rate",
                 {{"MinRate", K::Money},
                  {"MaxRate", K::Money},
                  {"CurrentRate", K::Money},
                  {"WaitForRecalcAfterLogin", K::Whole},
                  {"DynamicMode", K::Text},
                  {"TouristMinimumAmount", K::Money}}});

    // Steps of fractional minutes (90.5) are allowed.
    t.push_back({"Tbl_ProgressiveRate", {{"Time", K::Double}, {"Money", K::Money}}});

    t.push_back(specialOffersTable(false));
    t.push_back(clientConfigTable());

    t.push_back({"Tbl_PrintManagement",
                 {{"ID", K::Whole},
                  {"ColorPrinterName", K::Text},
                  {"BWPrinterName", K::Text},
                  {"ColorPagePrice", K::Money},
                  {"BWPagePrice", K::Money},
                  {"ActivatePrintManagement", K::YesNo}}});

    t.push_back({"Tbl_IPPhone",
                 {{"ID", K::AutoNumber},
                  {"Prefix", K::Text},
                  {"PricePerMinute", K::Money},
                  {"ProviderPricePerMinute", K::Money},
                  {"Description", K::Text}}});

    TableDef callLog{"Tbl_IpCallLog", {{"ID", K::AutoNumber}}};
    for (const char* name : {"ComputerName", "ComputerIP", "UserName", "Lastname", "Firstname", "PhoneLine",
                             "CalledNumber"})
        callLog.columns.push_back({name, K::Text});
    callLog.columns.insert(callLog.columns.end(), {{"StartOfcall", K::DateTime},
                                                   {"EndOfcall", K::DateTime},
                                                   {"CallLength", K::Whole},
                                                   {"ServerDelay", K::Whole}});
    for (const char* name : {"PricePerSecond", "CostOfcall", "AccountAmountBooked", "ProviderPricePerSecond",
                             "ProviderCallCost"})
        callLog.columns.push_back({name, K::Money});
    t.push_back(callLog);

    t.push_back({"Tbl_ScreenSaverSites",
                 {{"ID", K::AutoNumber},
                  {"URL", K::Text},
                  {"DisplayTime", K::Whole},
                  {"UserTimeOut", K::Whole},
                  {"Enable", K::YesNo}}});

    t.push_back({"Tbl_ReportingPackages",
                 {{"ID", K::AutoNumber}, {"PackageName", K::Text}, {"PackageExeFile", K::Text}}});

    TableDef info{"Tbl_CafeInformation", {{"ID", K::AutoNumber}}};
    for (const char* name : {"CafeName", "OwnerName", "OpeningTimeStart", "OpeningTimeEnd", "Country", "City", "Zip",
                             "Street", "PhoneNumber", "FaxNumber", "EmailAddress", "HomePage", "TaxText1",
                             "TaxText2", "TaxText3", "TaxText4"})
        info.columns.push_back({name, K::Text});
    t.push_back(info);

    t.push_back({"Tbl_NetworkCafes",
                 {{"CafeID", K::Text},
                  {"CafeLongName", K::Text},
                  {"Active", K::YesNo},
                  {"IsLocal", K::YesNo},
                  {"IPAddress", K::Text},
                  {"Port", K::Whole}}});

    t.push_back({"Tbl_Translations",
                 {{"ID", K::AutoNumber}, {"Language", K::Text}, {"ControlName", K::Text}, {"CaptionName", K::Text}}});

    return t;
}

QStringList namesOf(const std::vector<TableDef>& tables)
{
    QStringList names;
    for (const TableDef& t : tables)
        names << t.name;
    return names;
}

bool isPg(const Database& db)
{
    return db.backend() == Database::Backend::PostgreSQL;
}

// The tables and indexes a database holds, each list read once rather than a look-up per name. PostgreSQL keeps
// unquoted names in lower case; SQLite compares names without regard to case as well.
struct Holdings {
    QSet<QString> tables;
    QSet<QString> indexes;

    bool hasTable(const QString& table) const { return tables.contains(table.toLower()); }
    bool hasIndex(const QString& index) const { return indexes.contains(index.toLower()); }
};

Holdings holdingsOf(Database& db)
{
    const auto lowerNames = [](const ResultTable& t) {
        QSet<QString> names;
        for (int r = 0; r < t.rowCount(); ++r)
            names.insert(t.value(r, 0).toString().toLower());
        return names;
    };
    if (isPg(db))
        return {lowerNames(db.query(QStringLiteral("SELECT table_name FROM information_schema.tables "
                                                   "WHERE table_schema = current_schema()"))),
                lowerNames(db.query(QStringLiteral("SELECT indexname FROM pg_indexes "
                                                   "WHERE schemaname = current_schema()")))};
    // One read: each program's first open asks, and hundreds start at once.
    Holdings held;
    const ResultTable t =
        db.query(QStringLiteral("SELECT type, name FROM sqlite_master WHERE type IN ('table', 'index')"));
    for (int r = 0; r < t.rowCount(); ++r)
        (t.value(r, 0).toString() == QLatin1String("table") ? held.tables : held.indexes)
            .insert(t.value(r, 1).toString().toLower());
    return held;
}

bool hasColumn(Database& db, const QString& table, const QString& column)
{
    if (isPg(db))
        return db.scalar(QStringLiteral("SELECT count(*) FROM information_schema.columns WHERE table_schema = "
                                        "current_schema() AND table_name = ? AND column_name = ?"),
                         {table.toLower(), column.toLower()})
                   .toLongLong()
            > 0;
    const ResultTable info = db.query(QStringLiteral("SELECT name FROM pragma_table_info(?)"), {table});
    for (int r = 0; r < info.rowCount(); ++r) {
        if (info.value(r, 0).toString().compare(column, Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

QString keyColumnType(const Database& db)
{
    // Binary order, so that a plain index serves equality and prefix searches on the folded text.
    return isPg(db) ? QStringLiteral("text COLLATE \"C\"") : QStringLiteral("TEXT");
}

// An older version marked a workstation's order processed only by a key of the write-key table, kept 30 days: one
// done and unpaid without it was taken in hand and left, and is not to be paid before its stock is taken. It is in
// hand since it was placed, long lapsed, so the next counter takes it. Orders placed before the keys' days, and
// counter orders, stay as their flags say: processed.
void markOrdersInHand(Database& db, const Holdings& held, QStringList* done)
{
    const QString keyed = held.hasTable(Schema::writeKeysTable)
        ? QStringLiteral("EXISTS (SELECT 1 FROM Tbl_WriteKeys k WHERE k.WriteKey = 'order-processed-' || o.ID)")
        : QStringLiteral("FALSE");
    const int left = db.exec(
        QStringLiteral("UPDATE Tbl_Orders SET HeldSince = DatePlaced WHERE ID IN (SELECT o.ID FROM Tbl_Orders o "
                       "WHERE o.Done = TRUE AND NOT COALESCE(o.Payed, FALSE) AND o.ComputerID <> 0 "
                       "AND o.DatePlaced >= ? AND NOT %1)")
            .arg(keyed),
        {cafe::Clock::current().now().addDays(-30)});
    if (done && left > 0)
        *done << QStringLiteral("gave %1 orders taken in hand and never processed back to the open orders").arg(left);
}

// An older version knew a processed order as one done and unpaid without a hand: it stays processed, to be paid.
// From now on such a row is one another program set Done, in its hand. A hand it dated without a key is no caller's
// (now a hand without a key is its caller's, who may pay it): it lapses into the open orders as before.
void markOrdersProcessed(Database& db, QStringList* done)
{
    const int processed = db.exec(QStringLiteral("UPDATE Tbl_Orders SET Processed = TRUE WHERE Done = TRUE AND "
                                                 "NOT COALESCE(Payed, FALSE) AND HeldSince IS NULL"));
    db.exec(QStringLiteral("UPDATE Tbl_Orders SET HeldBy = 'upgrade' WHERE Done = TRUE AND NOT COALESCE(Payed, FALSE) "
                           "AND HeldSince IS NOT NULL AND HeldBy IS NULL"));
    if (done && processed > 0)
        *done << QStringLiteral("kept %1 processed orders to be paid").arg(processed);
}

// The lines of the orders processed or paid before had their stock taken with them: none is taken again.
void markStockTaken(Database& db, QStringList* done)
{
    const int taken = db.exec(QStringLiteral(
        "UPDATE Tbl_OrderDetail SET StockTaken = TRUE WHERE OrderID IN (SELECT o.ID FROM Tbl_Orders o WHERE "
        "COALESCE(o.Payed, FALSE) OR (o.Done = TRUE AND o.HeldSince IS NULL))"));
    if (done && taken > 0)
        *done << QStringLiteral("marked the stock of %1 order lines taken").arg(taken);
}

// An older version kept an open session's last booked minute and key on its log row: a logged-in account takes
// them from its open row (the one on the computer it logged in at, the newest), so that its workstation books on
// under the keys it had and its close ends the row where the bookings left it.
void keepOpenSessionsOnAccounts(Database& db, QStringList* done)
{
    const int kept = db.exec(QStringLiteral(
        "UPDATE Tbl_Accounts SET SessionLogID = (SELECT l.ID FROM Tbl_ComputerLog l LEFT JOIN Tbl_Computer c ON "
        "c.ID = l.ComputerID AND c.ComputerName = Tbl_Accounts.LastComputer WHERE l.AccountID = Tbl_Accounts.ID AND "
        "l.DateLoggedOut IS NULL ORDER BY c.ID IS NULL, l.ID DESC LIMIT 1) "
        "WHERE LoggedIn = TRUE AND EXISTS (SELECT 1 FROM Tbl_ComputerLog l WHERE l.AccountID = Tbl_Accounts.ID AND "
        "l.DateLoggedOut IS NULL)"));
    if (kept == 0)
        return;
    db.exec(QStringLiteral(
        "UPDATE Tbl_Accounts SET SessionComputerID = (SELECT l.ComputerID FROM Tbl_ComputerLog l WHERE l.ID = "
        "Tbl_Accounts.SessionLogID), SessionLastBooked = (SELECT l.DateLastBooked FROM Tbl_ComputerLog l WHERE l.ID = "
        "Tbl_Accounts.SessionLogID), SessionBookingKey = (SELECT l.LastBookingKey FROM Tbl_ComputerLog l WHERE "
        "l.ID = Tbl_Accounts.SessionLogID) WHERE SessionLogID IS NOT NULL"));
    if (done)
        *done << QStringLiteral("kept the last booking of %1 open sessions on their accounts").arg(kept);
}

// The name keys and indexes of the tables the database holds; each step once.
void addKeysAndIndexes(Database& db, QStringList* done)
{
    const Holdings held = holdingsOf(db);
    for (const AddedColumnDef& a : Schema::addedColumns()) {
        if (!held.hasTable(a.table) || hasColumn(db, a.table, a.column))
            continue;
        db.exec(QStringLiteral("ALTER TABLE %1 ADD COLUMN %2 %3")
                    .arg(a.table, a.column, Schema::columnType(db.backend(), a.kind)));
        if (done)
            *done << QStringLiteral("added %1.%2").arg(a.table, a.column);
        if (a.table == QLatin1String("Tbl_Orders") && a.column == QLatin1String("HeldSince"))
            markOrdersInHand(db, held, done);
        if (a.table == QLatin1String("Tbl_Accounts") && a.column == QLatin1String("SessionBookingKey"))
            keepOpenSessionsOnAccounts(db, done);
        if (a.table == QLatin1String("Tbl_Orders") && a.column == QLatin1String("Processed"))
            markOrdersProcessed(db, done);
        if (a.table == QLatin1String("Tbl_OrderDetail") && a.column == QLatin1String("StockTaken"))
            markStockTaken(db, done);
    }
    if (held.hasTable(QStringLiteral("Tbl_Accounts")) && !held.hasTable(Schema::writeKeysTable)) {
        db.exec(Schema::writeKeysStatement(db.backend()));
        if (done)
            *done << QStringLiteral("created table %1").arg(Schema::writeKeysTable);
    }
    bool keysAdded = false;
    for (const KeyColumnDef& k : Schema::keyColumns()) {
        if (!held.hasTable(k.table) || hasColumn(db, k.table, k.column))
            continue;
        db.exec(QStringLiteral("ALTER TABLE %1 ADD COLUMN %2 %3").arg(k.table, k.column, keyColumnType(db)));
        keysAdded = true;
        if (done)
            *done << QStringLiteral("added %1.%2").arg(k.table, k.column);
    }
    if (done && held.hasTable(QStringLiteral("Tbl_Accounts")) && held.hasTable(QStringLiteral("Tbl_Computer"))
        && held.hasTable(QStringLiteral("Tbl_Employees"))) {
        const int changed = keys::refreshKeys(db);
        if (changed > 0 || keysAdded)
            *done << QStringLiteral("set the name keys of %1 rows").arg(changed);
    }
    for (const IndexDef& i : Schema::indexes()) {
        if (!i.madeOn(db.backend()) || !held.hasTable(i.table) || held.hasIndex(i.name))
            continue;
        db.exec(QStringLiteral("CREATE INDEX %1 ON %2 (%3)").arg(i.name, i.table, i.columnsOn(db.backend())));
        if (done)
            *done << QStringLiteral("created index %1").arg(i.name);
    }
}

// SQLite text columns of older files name our own collation, which other SQLite tools do not know: each such table
// is rebuilt with the built-in NOCASE (which our connections give the same Unicode rule), keeping its rows, its
// indexes and its AUTOINCREMENT counter.
void replaceOwnCollation(Database& db, QStringList& done)
{
    const ResultTable tables = db.query(QStringLiteral(
        "SELECT name, sql FROM sqlite_master WHERE type = 'table' AND instr(sql, 'COLLATE UNICASE') > 0"));
    const bool hasSequence = holdingsOf(db).hasTable(QStringLiteral("sqlite_sequence"));
    for (int r = 0; r < tables.rowCount(); ++r) {
        const QString name = tables.value(r, 0).toString();
        const QString temp = name + QStringLiteral("__upgrade");
        QString sql = tables.value(r, 1).toString();
        sql.replace(QLatin1String("COLLATE UNICASE"), QLatin1String("COLLATE NOCASE"));
        const QRegularExpression head(QStringLiteral("^\\s*CREATE\\s+TABLE\\s+(\"?)%1\\1")
                                          .arg(QRegularExpression::escape(name)),
                                      QRegularExpression::CaseInsensitiveOption);
        const QRegularExpressionMatch m = head.match(sql);
        if (!m.hasMatch())
            throw DbError(DbError::StatementFailed, QStringLiteral("Cannot read the definition of %1").arg(name));
        sql = QStringLiteral("CREATE TABLE ") + temp + sql.mid(m.capturedEnd());
        const QVariant seq = hasSequence
            ? db.scalar(QStringLiteral("SELECT seq FROM sqlite_sequence WHERE name = ?"), {name})
            : QVariant();
        const ResultTable indexSql = db.query(
            QStringLiteral("SELECT sql FROM sqlite_master WHERE type = 'index' AND tbl_name = ? AND sql IS NOT NULL"),
            {name});
        db.exec(sql);
        db.exec(QStringLiteral("INSERT INTO %1 SELECT * FROM %2").arg(temp, name));
        db.exec(QStringLiteral("DROP TABLE %1").arg(name));
        db.exec(QStringLiteral("ALTER TABLE %1 RENAME TO %2").arg(temp, name));
        if (!seq.isNull()) {
            if (db.exec(QStringLiteral("UPDATE sqlite_sequence SET seq = ? WHERE name = ?"), {seq, name}) == 0)
                db.exec(QStringLiteral("INSERT INTO sqlite_sequence (name, seq) VALUES (?, ?)"), {name, seq});
        }
        for (int i = 0; i < indexSql.rowCount(); ++i)
            db.exec(indexSql.value(i, 0).toString());
        done << QStringLiteral("rebuilt %1 without the collation UNICASE").arg(name);
    }
}

void createTables(Database& db, const std::vector<TableDef>& tables)
{
    if (db.backend() == Database::Backend::PostgreSQL
        && db.scalar(QStringLiteral("SELECT count(*) FROM pg_extension WHERE extname = 'citext'")).toLongLong() == 0)
        db.exec(QStringLiteral("CREATE EXTENSION citext"));
    for (const TableDef& t : tables)
        db.exec(Schema::createStatement(db.backend(), t));
    addKeysAndIndexes(db, nullptr);
}

bool holdsTables(Database& db)
{
    const QVariant n = db.backend() == Database::Backend::PostgreSQL
        ? db.scalar(QStringLiteral("SELECT count(*) FROM information_schema.tables "
                                   "WHERE table_schema = current_schema()"))
        : db.scalar(QStringLiteral("SELECT count(*) FROM sqlite_master WHERE type = 'table'"));
    return n.toLongLong() > 0;
}

// Creates a database at the locator with `fill`, refusing one that holds anything already.
template <typename Fill>
void createAt(const QString& locator, Fill fill)
{
    const QFileInfo file(locator);
    const bool fileExisted = file.exists();
    if (fileExisted && (file.isDir() || file.size() > 0))
        throw DbError(Schema::errDatabaseExists, Schema::databaseExistsText(locator));

    bool sqliteFile = false;
    try {
        Database db = Database::open(locator, Database::OpenMode::CreateIfMissing);
        sqliteFile = db.backend() == Database::Backend::SQLite;
        if (holdsTables(db))
            throw DbError(Schema::errDatabaseExists, Schema::databaseExistsText(locator));
        Transaction tx(db);
        fill(db);
        tx.commit();
    } catch (...) {
        // Leave no half-made file behind for the next attempt to trip over.
        if (sqliteFile && !fileExisted) {
            for (const char* suffix : {"", "-wal", "-shm", "-journal"})
                QFile::remove(locator + QLatin1String(suffix));
        }
        throw;
    }
}

} // namespace

const std::vector<TableDef>& Schema::tables()
{
    static const std::vector<TableDef> all = buildTables();
    return all;
}

int Schema::textLengthOf(const QString& table, const QString& column)
{
    for (const TableDef& t : tables()) {
        if (t.name.compare(table, Qt::CaseInsensitive) != 0)
            continue;
        for (const ColumnDef& c : t.columns)
            if (c.kind == ColumnKind::Text && c.name.compare(column, Qt::CaseInsensitive) == 0)
                return textLength;
    }
    return 0;
}

const std::vector<IndexDef>& Schema::indexes()
{
    static const std::vector<IndexDef> all = {
        {"IX_Accounts_UserNameKey", "Tbl_Accounts", "UserNameKey"},
        {"IX_Accounts_UserID", "Tbl_Accounts", "UserID"},
        {"IX_Accounts_LoggedIn", "Tbl_Accounts", "LoggedIn"},
        {"IX_Employees_LoginNameKey", "Tbl_Employees", "LoginNameKey"},
        {"IX_EmployeeLog_EmployeeID", "Tbl_EmployeeLog", "EmployeeID"},
        {"IX_Computer_ComputerNameKey", "Tbl_Computer", "ComputerNameKey"},
        {"IX_ComputerLog_AccountID", "Tbl_ComputerLog", "AccountID, ComputerID"},
        {"IX_ComputerLog_ComputerID", "Tbl_ComputerLog", "ComputerID"},
        // The open session of an account on a computer, which each minute's booking looks up: without the log-out
        // time in the index every closed session of a regular at that computer was read from the table.
        {"IX_ComputerLog_OpenSession", "Tbl_ComputerLog", "AccountID, ComputerID, DateLoggedOut", {}, true},
        {"IX_Application_ComputerID", "Tbl_Application", "ComputerID"},
        {"IX_Orders_UserID", "Tbl_Orders", "UserID"},
        {"IX_OrderDetail_OrderID", "Tbl_OrderDetail", "OrderID"},
        {"IX_WareHouse_StockID", "Tbl_WareHouse", "StockID"},
        {"IX_Payments_OrderID", "Tbl_Payments", "OrderID"},
        {"IX_Payments_AccountID", "Tbl_Payments", "AccountID"},
        {"IX_Payments_UserID", "Tbl_Payments", "UserID"},
        // The lists read newest first, the reports a period.
        {"IX_Payments_PaymentDate", "Tbl_Payments", "PaymentDate, ID", "PaymentDate DESC NULLS LAST, ID DESC", true},
        {"IX_Orders_DatePlaced", "Tbl_Orders", "DatePlaced, ID", "DatePlaced DESC NULLS LAST, ID DESC", true},
        {"IX_ComputerLog_DateLoggedIn", "Tbl_ComputerLog", "DateLoggedIn", "DateLoggedIn DESC NULLS LAST", true},
        // The turnover sums each form's payments of a period along it on SQLite, in the forms' order and without
        // the table; PostgreSQL's planner takes the date index.
        {"IX_Payments_FormDate", "Tbl_Payments", "PaymentFormID, PaymentDate, Amount", {}, true, true},
    };
    return all;
}

const std::vector<KeyColumnDef>& Schema::keyColumns()
{
    static const std::vector<KeyColumnDef> all = {
        {QStringLiteral("Tbl_Accounts"), keys::accountKey},
        {QStringLiteral("Tbl_Computer"), keys::computerKey},
        {QStringLiteral("Tbl_Employees"), keys::employeeKey},
    };
    return all;
}

const std::vector<AddedColumnDef>& Schema::addedColumns()
{
    static const std::vector<AddedColumnDef> all = {
        {QStringLiteral("Tbl_ComputerLog"), QStringLiteral("DateLastBooked"), ColumnKind::DateTime},
        {QStringLiteral("Tbl_ComputerLog"), QStringLiteral("LastBookingKey"), ColumnKind::Whole},
        {QStringLiteral("Tbl_Accounts"), QStringLiteral("SessionLogID"), ColumnKind::Whole},
        {QStringLiteral("Tbl_Accounts"), QStringLiteral("SessionComputerID"), ColumnKind::Whole},
        {QStringLiteral("Tbl_Accounts"), QStringLiteral("SessionLastBooked"), ColumnKind::DateTime},
        {QStringLiteral("Tbl_Accounts"), QStringLiteral("SessionBookingKey"), ColumnKind::Whole},
        {QStringLiteral("Tbl_Computer"), QStringLiteral("ClientOutOfOrder"), ColumnKind::YesNo},
        {QStringLiteral("Tbl_Computer"), QStringLiteral("SeatOutOfOrder"), ColumnKind::YesNo},
        {QStringLiteral("Tbl_WriteKeys"), QStringLiteral("WriteKind"), ColumnKind::Text},
        {QStringLiteral("Tbl_WriteKeys"), QStringLiteral("Fingerprint"), ColumnKind::Text},
        {QStringLiteral("Tbl_Orders"), QStringLiteral("HeldBy"), ColumnKind::Text},
        {QStringLiteral("Tbl_Orders"), QStringLiteral("HeldSince"), ColumnKind::DateTime},
        {QStringLiteral("Tbl_Orders"), QStringLiteral("Processed"), ColumnKind::YesNo},
        {QStringLiteral("Tbl_OrderDetail"), QStringLiteral("StockTaken"), ColumnKind::YesNo},
    };
    return all;
}

QStringList Schema::upgrade(Database& db)
{
    QStringList done;
    Transaction tx(db);
    if (!isPg(db))
        replaceOwnCollation(db, done);
    addKeysAndIndexes(db, &done);
    tx.commit();
    return done;
}

QStringList Schema::upgradeAt(const QString& locator)
{
    Database db = Database::open(locator);
    requireCaseRules(db);
    // Another program's database (or an empty one) is no cafe database that is up to date.
    const Holdings held = holdingsOf(db);
    const auto holdsAnyOf = [&held](const QStringList& names) {
        return std::any_of(names.begin(), names.end(), [&held](const QString& name) { return held.hasTable(name); });
    };
    if (!holdsAnyOf(tableNames()) && !holdsAnyOf(localTableNames()))
        throw DbError(errNotACafeDatabase, notACafeDatabaseText(locator), {}, FailureKind::NotACafeDatabase);
    return upgrade(db);
}

namespace {

// The key of the server-wide lock under which the indexes of an open are made.
constexpr qint64 kIndexesAtOpenLock = 0x43616665496478; // "CafeIdx"

// A user that may not change the tables, a read-only file or server, or a lock: the indexes wait for a later open.
bool mayWaitForALaterOpen(const Database& db, const DbError& e)
{
    if (isPg(db))
        return QStringList{QStringLiteral("42501"), QStringLiteral("25006"), QStringLiteral("55P03")}.contains(
            e.nativeCode());
    bool isNumber = false;
    const int code = e.nativeCode().toInt(&isNumber) & 0xff;
    return isNumber && (code == 3 || code == 5 || code == 6 || code == 8 || code == 23); // PERM BUSY LOCKED READONLY AUTH
}

} // namespace

void Schema::addIndexesAtOpen(Database& db, const QString& locator)
{
    static std::mutex mutex;
    static QSet<QString> done;
    // Every engine call opens: the thread's last locator found done spares it the lock all threads take.
    thread_local QString doneHere;
    if (!doneHere.isNull() && doneHere == locator)
        return;
    {
        std::lock_guard lock(mutex);
        if (done.contains(locator)) {
            doneHere = locator;
            return;
        }
    }
    try {
        const Holdings held = holdingsOf(db);
        if (held.tables.isEmpty())
            throw DbError(DbError::ConnectionFailed, noCafeDatabaseText(), {}, FailureKind::NotACafeDatabase);
        QStringList missing;
        for (const IndexDef& i : indexes()) {
            if (i.madeAtOpen && i.madeOn(db.backend()) && held.hasTable(i.table) && !held.hasIndex(i.name))
                missing << QStringLiteral("CREATE INDEX IF NOT EXISTS %1 ON %2 (%3)")
                               .arg(i.name, i.table, i.columnsOn(db.backend()));
        }
        if (!missing.isEmpty()) {
            // An index on a large table may take longer than a statement may; it is built once, on a connection
            // whose settings lift the limit, so that the wait for its answer is not held to the limit either.
            std::optional<Database> unlimited;
            try {
                if (isPg(db))
                    unlimited.emplace(Database::open(locator, Database::OpenMode::MustExist,
                        {QStringLiteral("statement_timeout=0")}));
            } catch (const DbError&) {
                return; // no connection to spare now: the next open tries again
            }
            Database& builder = unlimited ? *unlimited : db;
            Transaction tx(builder);
            // Programs that open at once would each make the same index, and all but the first fail on its name:
            // they take turns, and a later one finds the index made.
            if (isPg(db))
                builder.exec(QStringLiteral("SELECT pg_advisory_xact_lock(%1)").arg(kIndexesAtOpenLock));
            for (const QString& sql : missing)
                builder.exec(sql);
            tx.commit();
        }
    } catch (const DbError& e) {
        if (!mayWaitForALaterOpen(db, e))
            throw;
        return; // the next open tries again
    }
    std::lock_guard lock(mutex);
    done.insert(locator);
}

QString Schema::noCafeDatabaseText()
{
    return QStringLiteral("The database holds no tables: it is no cafe database. Make one with "
                          "\"createcafedb <database>\", or name the cafe's database."
                          "\r\n\r\n"
                          "Die Datenbank enthält keine Tabellen: sie ist keine Cafe-Datenbank. Mit "
                          "\"createcafedb <Datenbank>\" wird eine angelegt, oder die Datenbank des Cafes angeben.");
}

QString Schema::lacksTableText(const QString& table)
{
    return QStringLiteral("The database is no cafe database: it lacks the table %1. Make one with "
                          "\"createcafedb <database>\", or name the cafe's database."
                          "\r\n\r\n"
                          "Die Datenbank ist keine Cafe-Datenbank: ihr fehlt die Tabelle %1. Mit "
                          "\"createcafedb <Datenbank>\" wird eine angelegt, oder die Datenbank des Cafes angeben.")
        .arg(table);
}

QString Schema::writeKeysMissingText()
{
    return QStringLiteral("The cafe database was made by an older version and lacks the table %1; nothing was "
                          "stored. Bring it up to date with: createcafedb --upgrade <database>"
                          "\r\n\r\n"
                          "Die Cafe-Datenbank stammt von einer älteren Version, ihr fehlt die Tabelle %1; es wurde "
                          "nichts gespeichert. Mit \"createcafedb --upgrade <Datenbank>\" wird sie auf den neuen "
                          "Stand gebracht.")
        .arg(writeKeysTable);
}

QString Schema::upgradeNeeded(Database& db)
{
    FailureKind kind = FailureKind::OutdatedDatabase;
    return upgradeNeeded(db, kind);
}

QString Schema::upgradeNeeded(Database& db, FailureKind& kind)
{
    const Holdings held = holdingsOf(db);
    // A file of other tables (a workstation's local database, another program's) is no cafe database to upgrade.
    for (const TableDef& t : tables()) {
        if (!held.hasTable(t.name)) {
            kind = FailureKind::NotACafeDatabase;
            return lacksTableText(t.name);
        }
    }
    QStringList missing;
    if (!isPg(db)
        && db.scalar(QStringLiteral("SELECT count(*) FROM sqlite_master WHERE type = 'table' AND "
                                    "instr(sql, 'COLLATE UNICASE') > 0"))
                   .toLongLong()
            > 0)
        missing << QStringLiteral("text columns with a collation other SQLite tools lack");
    for (const AddedColumnDef& a : addedColumns()) {
        if (held.hasTable(a.table) && !hasColumn(db, a.table, a.column))
            missing << QStringLiteral("the column %1.%2").arg(a.table, a.column);
    }
    for (const KeyColumnDef& k : keyColumns()) {
        if (held.hasTable(k.table) && !hasColumn(db, k.table, k.column))
            missing << QStringLiteral("the column %1.%2").arg(k.table, k.column);
    }
    if (held.hasTable(QStringLiteral("Tbl_Accounts")) && !held.hasTable(writeKeysTable))
        missing << QStringLiteral("the table %1").arg(writeKeysTable);
    for (const IndexDef& i : indexes()) {
        if (i.madeOn(db.backend()) && held.hasTable(i.table) && !held.hasIndex(i.name))
            missing << QStringLiteral("the index %1").arg(i.name);
    }
    if (missing.isEmpty())
        return {};
    kind = FailureKind::OutdatedDatabase;
    return QStringLiteral("The cafe database was made by an older version and lacks %1. Bring it up to date with: "
                          "createcafedb --upgrade <database>")
        .arg(missing.join(QStringLiteral(", ")));
}

void Schema::requireCaseRules(Database& db)
{
    const QString problem = keys::caseRulesProblem(db);
    if (!problem.isEmpty())
        throw DbError(errCaseRules, problem, {}, FailureKind::CaseRules);
}

const QString Schema::writeKeysTable = QStringLiteral("Tbl_WriteKeys");

QString Schema::writeKeysStatement(Database::Backend backend)
{
    // The key is compared as it was made, with exact letter case; StoredID is what the write answered, WriteKind
    // and Fingerprint the write it stands for (its kind, and a hash of its kind and values).
    return backend == Database::Backend::PostgreSQL
        ? QStringLiteral("CREATE TABLE Tbl_WriteKeys (WriteKey varchar(64) PRIMARY KEY, StoredID integer, "
                         "DateStored timestamp(0), WriteKind text, Fingerprint text)")
        : QStringLiteral("CREATE TABLE Tbl_WriteKeys (WriteKey TEXT NOT NULL PRIMARY KEY COLLATE BINARY, "
                         "StoredID INTEGER, DateStored DATETIME, WriteKind TEXT, Fingerprint TEXT)");
}

const std::vector<TableDef>& Schema::localTables()
{
    static const std::vector<TableDef> local = {specialOffersTable(true), clientConfigTable()};
    return local;
}

QStringList Schema::tableNames()
{
    return namesOf(tables());
}

QStringList Schema::localTableNames()
{
    return namesOf(localTables());
}

QString Schema::columnType(Database::Backend backend, ColumnKind kind)
{
    const bool pg = backend == Database::Backend::PostgreSQL;
    switch (kind) {
    case K::AutoNumber:
        // AUTOINCREMENT keeps SQLite from handing out the ID of a deleted row again.
        return pg ? QStringLiteral("integer GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY")
                  : QStringLiteral("INTEGER PRIMARY KEY AUTOINCREMENT");
    case K::Whole:
        return pg ? QStringLiteral("integer") : QStringLiteral("INTEGER");
    case K::Money:
    case K::Double:
        return pg ? QStringLiteral("double precision") : QStringLiteral("DOUBLE");
    case K::DateTime:
        return pg ? QStringLiteral("timestamp(0)") : QStringLiteral("DATETIME");
    case K::TimeOfDay:
        return pg ? QStringLiteral("time(0)") : QStringLiteral("TIME");
    case K::YesNo:
        return pg ? QStringLiteral("boolean NOT NULL DEFAULT false") : QStringLiteral("BOOLEAN NOT NULL DEFAULT 0");
    case K::Text:
        // NOCASE is built into every SQLite tool; our connections give it the Unicode rule.
        return pg ? QStringLiteral("citext") : QStringLiteral("TEXT COLLATE NOCASE");
    }
    return {};
}

QString Schema::createStatement(Database::Backend backend, const TableDef& table)
{
    QStringList cols;
    for (const ColumnDef& c : table.columns)
        cols << c.name + QLatin1Char(' ') + columnType(backend, c.kind);
    return QStringLiteral("CREATE TABLE %1 (%2)").arg(table.name, cols.join(QStringLiteral(", ")));
}

QString Schema::defaultLongName()
{
    return QStringLiteral("Internet Cafe");
}

QString Schema::databaseExistsText(const QString& locator)
{
    // A PostgreSQL locator may carry a password, so only a file path is named.
    if (Database::isPostgreSQLLocator(locator))
        return QStringLiteral("The database already holds tables; a cafe database is only created in an empty "
                              "database.");
    return QStringLiteral("The file %1 exists already; a new cafe database is never written over an existing one.")
        .arg(locator);
}

QString Schema::notACafeDatabaseText(const QString& locator)
{
    if (Database::isPostgreSQLLocator(locator))
        return QStringLiteral("The database holds neither a cafe database nor a workstation's local database; "
                              "it was not upgraded.");
    return QStringLiteral("The file %1 holds neither a cafe database nor a workstation's local database; it was not "
                          "upgraded.")
        .arg(locator);
}

void Schema::create(Database& db)
{
    createTables(db, tables());
}

void Schema::createLocal(Database& db)
{
    createTables(db, localTables());
}

void Schema::installDefaults(Database& db, int cafeId, const QString& longName)
{
    db.exec(QStringLiteral("INSERT INTO Tbl_PaymentForms (PaymentForm, Description) VALUES (?, ?)"),
            {QStringLiteral("ACCOUNT"), QStringLiteral("Bezahlung vom Account des Kunden")});

    db.exec(QStringLiteral("INSERT INTO Tbl_NetworkCafes (CafeID, CafeLongName, Active, IsLocal, IPAddress, Port) "
                           "VALUES (?, ?, ?, ?, ?, ?)"),
            {QString::number(cafeId), longName, true, true, QStringLiteral("127.0.0.1"), defaultBalancePort});

    const QString sql =
        QStringLiteral("INSERT INTO Tbl_Translations (Language, ControlName, CaptionName) VALUES (?, ?, ?)");
    for (const auto& [language, pick] : {std::pair{englishLanguage(), &TranslationText::english},
                                         std::pair{germanLanguage(), &TranslationText::german}}) {
        for (const TranslationText& t : clientTranslations())
            db.exec(sql, {language, QString::fromUtf8(t.key), QString::fromUtf8(t.*pick)});
    }
}

void Schema::createCafeDatabase(const QString& locator, int cafeId, const QString& longName)
{
    createAt(locator, [&](Database& db) {
        requireCaseRules(db);
        create(db);
        installDefaults(db, cafeId, longName);
    });
}

void Schema::createLocalDatabase(const QString& locator)
{
    createAt(locator, [](Database& db) { createLocal(db); });
}

} // namespace cafe::engine
