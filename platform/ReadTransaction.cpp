#include "platform/Database.h"
#include "platform/DatabaseState.h"

namespace cafe {

ReadTransaction::ReadTransaction(Database& db)
    : m_db(&db)
{
    Database::State& st = db.state();
    if (st.transactionDepth > 0)
        throw DbError(DbError::TransactionFailed, QStringLiteral("A read transaction cannot join another transaction"));
    db.exec(st.backend == Database::Backend::SQLite
                ? QStringLiteral("BEGIN DEFERRED")
                : QStringLiteral("BEGIN TRANSACTION ISOLATION LEVEL REPEATABLE READ, READ ONLY"));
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
