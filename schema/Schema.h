#pragma once

#include <QString>
#include <QStringList>

#include <vector>

#include "platform/Database.h"

namespace cafe::engine {

// Column kinds of the cafe database; each backend maps them to its own types.
enum class ColumnKind {
    AutoNumber,  // key assigned by the database, never reused
    Whole,       // signed 32-bit
    Money,       // double
    Double,      // fractional quantity that is not money
    DateTime,
    TimeOfDay,
    YesNo,       // not null, default false
    Text         // compares without regard to case
};

struct ColumnDef {
    QString name;
    ColumnKind kind;
    // False for a column that means something in this cafe only: the balance files never carry it.
    bool exchanged = true;
};

struct TableDef {
    QString name;
    std::vector<ColumnDef> columns;
};

// A non-unique index for a look-up or an order the engines make.
struct IndexDef {
    QString name;
    QString table;
    QString columns;
    // PostgreSQL's columns where they differ: its plain index reads NULLs first when walked newest first.
    QString pgColumns = {};
    // Stands on columns every version had, so an open makes it where it is missing.
    bool madeAtOpen = false;
    // Serves a plan of SQLite's only; PostgreSQL's planner reads those rows another way.
    bool sqliteOnly = false;

    bool madeOn(Database::Backend backend) const { return !sqliteOnly || backend == Database::Backend::SQLite; }

    QString columnsOn(Database::Backend backend) const
    {
        return backend == Database::Backend::PostgreSQL && !pgColumns.isEmpty() ? pgColumns : columns;
    }
};

// A column the engine fills with the case-folded form of a name (see schema/NameKeys.h).
struct KeyColumnDef {
    QString table;
    QString column;
};

// A column that came after the tables were first made; an upgrade adds it to an older database.
struct AddedColumnDef {
    QString table;
    QString column;
    ColumnKind kind;
};

class Schema {
public:
    // The 25 tables of a cafe database. Fails when any of them exists already.
    static void create(Database& db);
    // The workstation's local database (Local.mdb).
    static void createLocal(Database& db);
    // What an installation holds: the payment form "ACCOUNT", the local cafe row, the client's texts.
    static void installDefaults(Database& db, int cafeId, const QString& longName);

    // Creates a new cafe database at the locator (schema and installation rows, all or nothing).
    // Refuses a locator that already holds a database. Throws DbError.
    static void createCafeDatabase(const QString& locator, int cafeId, const QString& longName);
    static void createLocalDatabase(const QString& locator);

    // Brings an existing cafe or local database to the current schema: text columns without the collation that
    // ordinary SQLite tools lack, the name keys (filled for every row) and the indexes. All or nothing; running it
    // again changes nothing. Returns what it did, one line per step.
    static QStringList upgrade(Database& db);
    static QStringList upgradeAt(const QString& locator);
    // Empty when the database is ready for the engines; otherwise what is missing and how to mend it (for a
    // database without every table of a cafe database, lacksTableText()).
    static QString upgradeNeeded(Database& db);
    // The same, with what is wrong as a kind (NotACafeDatabase or OutdatedDatabase) when anything is.
    static QString upgradeNeeded(Database& db, FailureKind& kind);
    // Makes the indexes an open may make (IndexDef::madeAtOpen) where their table lacks them; once per database
    // and process. An index only speeds reads up, so one that cannot be made now is tried at a later open. A
    // database that holds no table at all (an empty file) fails with noCafeDatabaseText().
    static void addIndexesAtOpen(Database& db, const QString& locator);
    static QString noCafeDatabaseText();
    // A database that holds tables, but not `table` of a cafe database.
    static QString lacksTableText(const QString& table);
    // A write with a key on a database made before the keys were kept.
    static QString writeKeysMissingText();
    // PostgreSQL: refuses (errCaseRules) a database whose collation does not compare non-ASCII letters without
    // regard to case, which the citext columns rely on. SQLite: nothing to check.
    static void requireCaseRules(Database& db);

    static const std::vector<TableDef>& tables();
    // Characters a text column holds, as the cafe database's text columns always did; 0 for a column that is
    // no text column of the cafe database.
    static constexpr int textLength = 255;
    static int textLengthOf(const QString& table, const QString& column);
    static const std::vector<IndexDef>& indexes();
    static const std::vector<KeyColumnDef>& keyColumns();
    static const std::vector<AddedColumnDef>& addedColumns();
    static const std::vector<TableDef>& localTables();
    // The keys of the counter's writes of money, each stored with its write so that a retry books once; beside
    // the 25 tables, which the cafes exchange, since a key means nothing to another cafe.
    static const QString writeKeysTable;
    static QString writeKeysStatement(Database::Backend backend);
    static QStringList tableNames();
    static QStringList localTableNames();
    // The type a column kind takes on a backend, e.g. for the balance files' tables.
    static QString columnType(Database::Backend backend, ColumnKind kind);
    static QString createStatement(Database::Backend backend, const TableDef& table);

    static constexpr int defaultCafeId = 1;
    static constexpr int defaultBalancePort = 8200;
    static QString defaultLongName();

    // Raised by the create functions when the locator holds a database already.
    static constexpr int errDatabaseExists = 2001;
    static QString databaseExistsText(const QString& locator);
    // Raised when a PostgreSQL database's collation breaks the comparison without regard to case.
    static constexpr int errCaseRules = 2002;
    // Raised by upgradeAt when the database holds none of the tables of a cafe or a local database.
    static constexpr int errNotACafeDatabase = 2003;
    static QString notACafeDatabaseText(const QString& locator);
};

} // namespace cafe::engine
