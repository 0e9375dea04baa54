/*
 * Wraps a connection's work in one BEGIN and one COMMIT or ROLLBACK, while nested Transaction
 * objects only raise and lower a depth shared through the connection's state. The outermost object
 * sends the SQL, and on SQLite takes a turn before its BEGIN. An object destroyed without commit()
 * or rollback() rolls back.
 */
#include "platform/Database.h"
#include "platform/DatabaseState.h"

namespace cafe {

using namespace dbdetail;

Transaction::Transaction(Database& db)
    : m_db(&db)
{
    Database::State& st = db.state();
    if (st.transactionDepth > 0) {
        ++st.transactionDepth;
        return;
    }
    if (st.backend == Database::Backend::SQLite) {
        const QString begin = QStringLiteral("BEGIN IMMEDIATE");
        if (!st.turn.take()) {
            st.failed = true;
            throw lockedError(begin);
        }
        try {
            db.exec(begin);
        } catch (...) {
            // No destructor runs for an object whose constructor throws, so the turn has to be
            // ended here.
            endTransactionTurn(st);
            throw;
        }
    } else {
        db.exec(QStringLiteral("BEGIN"));
    }
    st.transactionDepth = 1;
    st.transactionFailed = false;
    m_outer = true;
}

Transaction::~Transaction()
{
    if (m_done)
        return;
    try {
        rollback();
    } catch (...) {
        // a lost connection has rolled back by itself
    }
}

void Transaction::commit()
{
    if (m_done)
        throw DbError(DbError::TransactionFailed, QStringLiteral("The transaction has already ended"));
    Database::State& st = m_db->state();
    if (!m_outer) {
        m_done = true;
        --st.transactionDepth;
        return;
    }
    if (st.transactionFailed) {
        rollback();
        throw DbError(DbError::TransactionFailed,
                      QStringLiteral("A statement of the transaction failed; nothing was written"));
    }
    m_done = true;
    st.transactionDepth = 0;
    // Taken out before COMMIT: a failed one drops them, and after a successful one they run with
    // the depth already 0.
    std::vector<std::function<void()>> committed = std::move(st.afterCommit);
    st.afterCommit.clear();
    try {
        m_db->exec(QStringLiteral("COMMIT"));
    } catch (const DbError& e) {
        try {
            m_db->exec(QStringLiteral("ROLLBACK"));
        } catch (const DbError&) {
        }
        endTransactionTurn(st);
        // A COMMIT the server did not answer may have been written: that stays told as such.
        const bool unknown = outcomeUnknown(e.kind());
        throw DbError(DbError::TransactionFailed, QStringLiteral("Commit failed: %1").arg(e.text()), e.nativeCode(),
                      unknown ? e.kind() : FailureKind::CommitFailed, e.detail());
    }
    endTransactionTurn(st);
    for (const auto& done : committed)
        done();
}

void Transaction::rollback()
{
    if (m_done)
        return;
    // Set before ROLLBACK is sent, so that the destructor does not try again if it throws.
    m_done = true;
    if (!m_db->isOpen())
        return;
    Database::State& st = m_db->state();
    if (!m_outer) {
        --st.transactionDepth;
        // An inner rollback sends no SQL but dooms the whole: from depth 2 it goes to 1, and the
        // outer commit() then rolls back and throws.
        st.transactionFailed = true;
        return;
    }
    st.transactionDepth = 0;
    st.transactionFailed = false;
    st.afterCommit.clear();
    try {
        m_db->exec(QStringLiteral("ROLLBACK"));
    } catch (...) {
        endTransactionTurn(st);
        throw;
    }
    endTransactionTurn(st);
}

} // namespace cafe
