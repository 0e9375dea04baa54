#include "platform/DbConnectionPool.h"

#include "platform/DbSqliteFunctions.h"
#include "platform/SqliteStatement.h"

#include <QAtomicInteger>
#include <QFile>
#include <QThread>

#include <sys/stat.h>

#include <iterator>

namespace cafe::dbdetail {

void dropConnection(sqlite3* handle)
{
    if (!handle)
        return;
    // SQLite does not close a connection that still has statements.
    forgetStatements(handle);
    sqlite3_close(handle);
}

// Opening a connection costs far more than a statement (PostgreSQL: a server process and its start; SQLite: the
// file, the schema and the pragmas), so each thread keeps a few idle ones and takes them up again for the same
// locator. A connection that saw a failure or is inside a transaction is never kept.
std::atomic<bool> poolingEnabled{true};

namespace {
constexpr std::size_t kIdlePerThread = 4;

} // namespace

ConnectionPool::ConnectionPool()
{
    // Only a thread's own pool is made on it, and the finished signal runs on the finishing thread.
    QThread* thread = QThread::currentThread();
    m_threadEnd = QObject::connect(thread, &QThread::finished, thread, [this] { drop(); }, Qt::DirectConnection);
}

ConnectionPool::~ConnectionPool()
{
    QObject::disconnect(m_threadEnd);
    drop();
}

void ConnectionPool::drop()
{
        for (const IdleConnection& c : idle)
            dropConnection(c.handle);
        idle.clear();
}

void ConnectionPool::giveBack(IdleConnection connection)
{
        idle.push_back(std::move(connection));
        while (idle.size() > kIdlePerThread) {
            dropConnection(idle.front().handle);
            idle.pop_front();
        }
}

std::optional<IdleConnection> ConnectionPool::take(const QString& locator)
{
        for (auto it = idle.rbegin(); it != idle.rend(); ++it) {
            if (it->locator == locator) {
                IdleConnection found = std::move(*it);
                idle.erase(std::next(it).base());
                return found;
            }
        }
        return std::nullopt;
}

FileIdentity identityOf(const QByteArray& encodedPath)
{
    struct stat st {};
    if (::stat(encodedPath.constData(), &st) != 0)
        return {};
    return {quint64(st.st_dev), quint64(st.st_ino)};
}

ConnectionPool& threadPool()
{
    thread_local ConnectionPool pool;
    return pool;
}

QString uniqueConnectionName()
{
    static QAtomicInteger<quint64> counter;
    return QStringLiteral("cafe-db-") + QString::number(counter.fetchAndAddRelaxed(1) + 1);
}

} // namespace cafe::dbdetail
