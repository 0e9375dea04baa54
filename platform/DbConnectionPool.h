#pragma once

// Idle PostgreSQL connections kept per thread for the next Reusable open of the same locator.

#include <QString>

#include <atomic>
#include <deque>

namespace cafe::dbdetail {

// Closes and forgets a Qt connection.
void dropConnection(const QString& connectionName);
// A name no other connection of the process carries.
QString uniqueConnectionName();

extern std::atomic<bool> poolingEnabled;

struct IdleConnection {
    QString locator;
    QString connectionName;
};

struct ConnectionPool {
    std::deque<IdleConnection> idle;

    ~ConnectionPool();
    void giveBack(const QString& locator, const QString& connectionName);
    // The newest idle connection for the locator, or an empty name.
    QString take(const QString& locator);
};

ConnectionPool& threadPool();

} // namespace cafe::dbdetail
