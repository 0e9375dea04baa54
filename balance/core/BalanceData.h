#pragma once

#include "balance/core/Alerts.h"
#include "balance/core/BalanceFiles.h"
#include "balance/core/BalanceLog.h"
#include "balance/core/IniReader.h"
#include "platform/Database.h"
#include "platform/ResultTable.h"

#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>
#include <optional>

namespace cafe::balance {

// What the data operations share for one program: its folder, the production database's locator (SQLite file
// or PostgreSQL), the settings they read, the log and the alert queue.
struct BalanceContext {
    BalancePaths paths;
    QString productionDatabase;
    BalanceOptions options;
    BalanceLog* log = nullptr;
    AlertQueue* alerts = nullptr;
};

// One active cafe of the network (Tbl_NetworkCafes).
struct NetworkCafe {
    QString CafeID;
    QString CafeLongName;
    QString IPAddress;
    QString Port;
    bool IsLocal = false;
};

// Every database operation of the balance. Keeps nothing between calls; each call opens and closes its own
// connections. Failures are thrown (BalanceError, DbError); the production database is written in
// transactions, so a failed step leaves it as before.
class ChangeOrigins;

// How far a peer took the rows of this cafe's file: every row of the table with a BalanceID up to the mark was
// taken (or was not addressed to it). A file's BalanceIDs only grow, so a mark names what the peer holds even when
// it was given an older copy of the file; the generation names the file, so that the mark of one removed and made
// again since touches none of the new rows. A mark of generation 0 (a peer that names none) clears rows only of a
// file made before files had one, by the IDs; the rows of a file with a generation stay and are sent again.
struct ReceivedRows {
    qint64 users = 0;
    qint64 accounts = 0;
    qint64 generation = 0;
};

class clsData {
public:
    explicit clsData(const BalanceContext& context);

    // The multiple-login rule for one update: the assignments to add (empty when it does not fire); extends
    // `excludedColumns` when it fires. `local` and `incoming` are rows `localRow` / `incomingRow` of their tables.
    QString ApplyLogic(const ResultTable& local, int localRow, const ResultTable& incoming, int incomingRow,
                       const QString& userName, QString& excludedColumns);
    // Deletions, then the incoming accounts addressed to this cafe, from the network database.
    void BalanceProduction(const QString& production, const QString& networkFile);
    void BalanceDeleteNext(const QString& production, const QString& networkFile);
    // Takes a served cafe off every target list of the balance file (only off the rows it took, when `received`
    // is given) and removes the rows every cafe has served.
    void CleanUp(const QString& balanceFile, const QString& cafeId,
                 const std::optional<ReceivedRows>& received = std::nullopt);
    void ClearProductionBalanceFlags(const QString& production);
    // Copies the marked rows into the balance file, addressed to the active peers, and writes the transfer file;
    // returns its path.
    QString CollectData(const QString& production, const QString& balanceFile, bool fullBalance);
    void compactBalanceDatabase(const QString& file);
    static QString ConvertToNullString(const QVariant& value);
    // "3/7/2005 9:5:0"; a text that is no date comes back unchanged.
    static QString CreateDBDateTime(const QString& text);
    void deleteBalanceData(const QString& balanceFile);
    // objectType "Users", "Accounts" or "Network Cafes"; any other gives an empty result.
    ResultTable getProductionData(const QString& production, const QString& objectType);
    ResultTable getBalanceData(const QString& balanceFile, const QString& objectType);
    // Merges the downloaded file of a peer into the network database, all or nothing; returns how far this cafe
    // took the peer's rows (a refused row and those after it are not taken).
    ReceivedRows MergeNetworkData(const QString& peerCafeId);
    // Makes the network database anew and empty; never fails.
    void RebuildNetworkDatabase();
    // targetType "Production DB" (IDs) or "Balance DB" (BalanceIDs); objectType "Users" or "Accounts".
    void setDateLastmodified(const QStringList& ids, const QString& locator, const QString& targetType,
                             const QString& objectType);

    // The local cafe's CafeID (active and local); error 3000 when there is none.
    static QString localCafeId(Database& production);

    // Test seams: runs between the copy into the balance file and the clearing of the marks; the number of
    // accounts applied in one transaction.
    void setAfterCopyHook(std::function<void()> hook) { m_afterCopy = std::move(hook); }
    void setApplyBatchSize(int size) { m_batchSize = size > 0 ? size : 1; }

private:
    struct Bound;
    void run(Database& db, const QString& sql, const Bound& values, bool logged);
    qint64 insertUser(Database& production, const ResultTable& user, int row);
    qint64 insertAccount(Database& production, const ResultTable& account, int row, qint64 ownerId);
    void originTaken(BalanceTable table, qint64 localId, const ResultTable& incoming, int row);
    void balanceThis(Database& production, const ResultTable& incoming, int incomingRow, const ResultTable& local,
                     int localRow, BalanceTable table);
    void applyAccount(Database& production, Database& network, const ResultTable& accounts, int row);
    void applyDeletions(Database& production, Database& network);
    void log(const QString& severity, const QString& text);

    const BalanceContext& m_ctx;
    std::function<void()> m_afterCopy;
    int m_batchSize = 100;
    ChangeOrigins* m_origins = nullptr; // during BalanceProduction
};

} // namespace cafe::balance
