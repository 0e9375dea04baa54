#include "platform/DbConnectionPool.h"

#include <QAtomicInteger>
#include <QSqlDatabase>

#include <iterator>

namespace cafe::dbdetail {

void dropConnection(const QString& connectionName)
{
    {
        QSqlDatabase db = QSqlDatabase::database(connectionName, false);
        db.close();
    }
    QSqlDatabase::removeDatabase(connectionName);
}

// Opening a PostgreSQL connection costs far more than a statement, so each thread keeps a few idle ones
// and takes them up again for the same locator. A connection that saw a failure is never kept.
std::atomic<bool> poolingEnabled{true};

namespace {
constexpr std::size_t kIdlePerThread = 4;

} // namespace

ConnectionPool::~ConnectionPool()
{
        for (const IdleConnection& c : idle)
            dropConnection(c.connectionName);
}

void ConnectionPool::giveBack(const QString& locator, const QString& connectionName)
{
        idle.push_back({locator, connectionName});
        while (idle.size() > kIdlePerThread) {
            dropConnection(idle.front().connectionName);
            idle.pop_front();
        }
}

QString ConnectionPool::take(const QString& locator)
{
        for (auto it = idle.rbegin(); it != idle.rend(); ++it) {
            if (it->locator == locator) {
                const QString name = it->connectionName;
                idle.erase(std::next(it).base());
                return name;
            }
        }
        return {};
}

ConnectionPool& threadPool()
{
    thread_local ConnectionPool pool;
    return pool;
}

QString uniqueConnectionName()
{
    static QAtomicInteger<quint64> counter;
    return QStringLiteral("cafe-db-%1").arg(counter.fetchAndAddRelaxed(1) + 1);
}

} // namespace cafe::dbdetail
