#pragma once

#include "platform/Database.h"
#include "platform/ResultTable.h"
#include "schema/Schema.h"

#include <QString>
#include <QStringList>
#include <QVariant>

#include <vector>

namespace cafe::balance {

// File names in the program folder; their content is SQLite.
struct BalanceFileNames {
    static QString balance() { return QStringLiteral("KolmBalance.mdb"); }
    static QString network() { return QStringLiteral("NetworkBalance.mdb"); }
    static QString noLocalCafe() { return QStringLiteral("NoLocalCafe.mdb"); }
    static QString temp() { return QStringLiteral("Temp.mdb"); }
    static QString log() { return QStringLiteral("KolmBalance.log"); }
    static QString ini() { return QStringLiteral("KolmBalance.ini"); }
    // CafeID followed by "Balance.mdb".
    static QString transfer(const QString& cafeId) { return cafeId + QStringLiteral("Balance.mdb"); }
};

// Paths of the balance's files in one program folder.
class BalancePaths {
public:
    explicit BalancePaths(QString programFolder);
    const QString& folder() const { return m_folder; }
    QString file(const QString& name) const;
    QString balanceDatabase() const { return file(BalanceFileNames::balance()); }
    QString networkDatabase() const { return file(BalanceFileNames::network()); }
    QString logFile() const { return file(BalanceFileNames::log()); }
    QString iniFile() const { return file(BalanceFileNames::ini()); }
    // The peer's downloaded file or this cafe's transfer file; the CafeID must be usable in a name.
    QString transferFile(const QString& cafeId) const;

private:
    QString m_folder;
};

// A CafeID goes into file names, FTP names and target lists, so it may hold none of ";", "/", "\", ":",
// "<", ">", blanks or control characters and may not be empty, "." or "..".
bool isUsableCafeId(const QString& cafeId);
QString unusableCafeIdText(const QString& cafeId);
// Throws BalanceError when the CafeID is not usable.
void requireUsableCafeId(const QString& cafeId);

// Target lists: CafeIDs joined by ";"; matched as whole items, never as parts of a longer ID.
bool targetsContain(const QString& targets, const QString& cafeId);
// The list without every item equal to the CafeID (exact characters), in order.
QString removeFromTargetList(const QString& targets, const QString& cafeId);

enum class BalanceTable { Users, Accounts };
QString tableName(BalanceTable table);

// The production columns of a table, in the order of the one schema description.
const std::vector<engine::ColumnDef>& productionColumns(BalanceTable table);
engine::ColumnKind kindOf(BalanceTable table, const QString& column);

// A value as the production column of that kind takes it: NULL stays an invalid QVariant; truth values,
// whole numbers, money and date-times from whatever form a file gave them.
QVariant typedValue(engine::ColumnKind kind, const QVariant& value);
// Equal in the sense of the newer test and the column comparison (NULL equals only NULL).
bool sameValue(engine::ColumnKind kind, const QVariant& a, const QVariant& b);

// The balance's own files: balance database and transfer files (with BalanceID assigned on insert) and the
// network database (with SourceCafe and the peers' BalanceIDs, keyed by its own row id).
enum class BalanceFileKind { Balance, Network };
QString createTableStatement(BalanceFileKind kind, BalanceTable table);
// The columns of a balance table in order: production columns, UpdateTargets, BalanceID (and SourceCafe).
QStringList balanceColumns(BalanceFileKind kind, BalanceTable table);

// Opens a balance file in rollback-journal mode (never WAL: the files are copied and renamed over).
Database openBalanceFile(const QString& path, bool createIfMissing = false);
// Makes an empty balance file with both tables; the file must not exist. A balance file gets a generation of its
// own, which its copies carry.
void createBalanceFile(const QString& path, BalanceFileKind kind);
// The generation of a balance file or of a copy of it; 0 for a file made before files had one.
qint64 fileGeneration(Database& db);
// Creates KolmBalance.mdb empty when it is missing.
void ensureBalanceDatabase(const BalancePaths& paths);

// Writes a consistent copy of an SQLite file to `target` through a temporary name and an atomic rename.
// `source` must have no open connection that could write meanwhile.
void snapshotFile(const QString& source, const QString& target, const QString& temporary);
// Renames over an existing file in one step.
void replaceFile(const QString& from, const QString& to);
// Removes a file and its journal leftovers; a missing file is no error.
void removeDatabaseFile(const QString& path);

// A file from a peer, opened read-only, without trusting its schema. Tables are read with SELECT * only.
class PeerFile {
public:
    // The largest file taken from a peer: some 100,000 rows, several full balances of a large cafe. A larger one
    // would hold the run for hours.
    static constexpr qint64 maximumBytes = 16LL * 1024 * 1024;

    // Throws BalanceError (badPeerFile) when the file is missing, larger than maximumBytes, no database, damaged,
    // or lacks the two tables.
    explicit PeerFile(const QString& path);
    ~PeerFile();
    PeerFile(const PeerFile&) = delete;
    PeerFile& operator=(const PeerFile&) = delete;

    ResultTable readTable(const QString& table);
    // The generation of the balance file this is a copy of; 0 when it has none.
    qint64 generation();

private:
    void check();
    [[noreturn]] void fail(const QString& what);
    QString m_path;
    void* m_db = nullptr;
};

} // namespace cafe::balance
