#pragma once

// The inside of a Database, shared by the statements and the transactions.

#include "platform/Database.h"
#include "platform/DbConnectionPool.h"
#include "platform/DbWriteQueue.h"
#include "platform/PgConnection.h"

#include <QString>

#include <functional>
#include <vector>

namespace cafe {

namespace dbdetail {
// True when the SQLite connection is open and outside any transaction.
bool sqliteIdle(sqlite3* handle);
} // namespace dbdetail

struct Database::State {
    // First member, so that the turn is given up only after the connection below has been closed.
    dbdetail::WriteTurn turn;
    QString connectionName;
    QString locator; // as opened, for the test's statement fault
    Backend backend = Backend::SQLite;
    int transactionDepth = 0;
    bool transactionFailed = false;
    std::vector<std::function<void()>> afterCommit; // run when the transaction commits, dropped when it does not
    QString poolLocator; // set for connections that may go back to the thread's pool
    bool failed = false;
    QString refusedInText; // besides NUL
    dbdetail::FileIdentity file; // SQLite: the file opened
    sqlite3* sqlite = nullptr; // SQLite: the connection's handle, closed with the connection
    std::unique_ptr<dbdetail::PgConnection> pg; // PostgreSQL: the connection (no Qt connection)

    ~State()
    {
        if (connectionName.isEmpty())
            return;
        if (backend == Backend::PostgreSQL) {
            if (pg && !poolLocator.isEmpty() && !failed && transactionDepth == 0 && dbdetail::poolingEnabled.load())
                dbdetail::PgIdleConnections::instance().giveBack(poolLocator, std::move(pg));
            return;
        }
        if (!poolLocator.isEmpty() && !failed && transactionDepth == 0 && !turn.held && dbdetail::poolingEnabled.load()
            && (backend != Backend::SQLite || dbdetail::sqliteIdle(sqlite))) {
            dbdetail::threadPool().giveBack({poolLocator, connectionName, turn.queue, file, sqlite});
            return;
        }
        dbdetail::dropConnection(sqlite);
    }
};

namespace dbdetail {

// The error of a writer that waited longer than the busy timeout.
DbError lockedError(const QString& sql);
// Gives the write turn back once the connection has left its transaction; a connection still inside one (a
// failed ROLLBACK) keeps it until the Database ends.
void endTransactionTurn(Database::State& st);

} // namespace dbdetail

} // namespace cafe
