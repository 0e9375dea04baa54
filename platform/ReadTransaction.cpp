#include "platform/Database.h"
#include "platform/DatabaseState.h"

namespace cafe {

ReadTransaction::ReadTransaction(Database& db, const QString& postgresLocal)
    : m_db(&db)
{
    Database::State& st = db.state();
    if (st.transactionDepth > 0)
        throw DbError(DbError::TransactionFailed, QStringLiteral("A read transaction cannot join another transaction"));
    if (st.backend == Database::Backend::SQLite)
        db.exec(QStringLiteral("BEGIN DEFERRED"));
    else if (postgresLocal.isEmpty())
        db.exec(QStringLiteral("BEGIN TRANSACTION ISOLATION LEVEL REPEATABLE READ, READ ONLY"));
    else {
        // One simple query: its statements run in order, and a failing one ends the rest but leaves the begun
        // transaction open on the connection, which goes back to the pool.
        try {
            db.exec(QStringLiteral("BEGIN TRANSACTION ISOLATION LEVEL REPEATABLE READ, READ ONLY; ") + postgresLocal);
        } catch (...) {
            try {
                db.exec(QStringLiteral("ROLLBACK"));
            } catch (...) {
                // a lost connection has ended it by itself
            }
            throw;
        }
    }
    st.transactionDepth = 1;
    st.transactionFailed = false;
}

ReadTransaction::~ReadTransaction()
{
    try {
        end();
    } catch (...) {
        // a lost connection has ended the transaction by itself
    }
}

void ReadTransaction::end()
{
    if (m_done)
        return;
    m_done = true;
    if (!m_db->isOpen())
        return;
    Database::State& st = m_db->state();
    st.transactionDepth = 0;
    st.transactionFailed = false;
    // Nothing was written, so ROLLBACK ends it as well as COMMIT and also after a failed statement.
    m_db->exec(QStringLiteral("ROLLBACK"));
}

} // namespace cafe
