#pragma once

// Idle connections kept per thread for the next Reusable open of the same locator.

#include "platform/DbWriteQueue.h"

#include <QString>

#include <atomic>
#include <chrono>
#include <deque>
#include <memory>
#include <optional>

struct sqlite3;

namespace cafe::dbdetail {

// Closes and forgets a Qt connection.
void dropConnection(const QString& connectionName);
// A name no other connection of the process carries.
QString uniqueConnectionName();

extern std::atomic<bool> poolingEnabled;

// Which file a path names: a file replaced by another (rename, delete and create) has another identity, while the
// one a kept connection holds open cannot hand its number on.
struct FileIdentity {
    quint64 device = 0;
    quint64 inode = 0;
    bool operator==(const FileIdentity&) const = default;
};
// {0, 0} when there is no such file.
FileIdentity identityOf(const QString& path);

struct IdleConnection {
    QString locator;
    QString connectionName;
    std::shared_ptr<WriteQueue> queue; // SQLite: the file's write queue, shared by all its connections
    FileIdentity file;                 // SQLite: the file the connection has open
    sqlite3* handle = nullptr;         // SQLite: the connection's own handle
    std::chrono::steady_clock::time_point since = std::chrono::steady_clock::now(); // idle since
};

struct ConnectionPool {
    std::deque<IdleConnection> idle;

    ~ConnectionPool();
    void giveBack(IdleConnection connection);
    // The newest idle connection for the locator.
    std::optional<IdleConnection> take(const QString& locator);
};

ConnectionPool& threadPool();

} // namespace cafe::dbdetail
