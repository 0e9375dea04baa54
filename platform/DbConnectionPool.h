#pragma once

// Idle connections kept per thread for the next Reusable open of the same locator.

#include "platform/DbWriteQueue.h"

#include <QByteArray>
#include <QObject>
#include <QString>

#include <atomic>
#include <chrono>
#include <deque>
#include <memory>
#include <optional>

struct sqlite3;

namespace cafe::dbdetail {

// Closes an SQLite connection with the statements it keeps.
void dropConnection(sqlite3* handle);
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
FileIdentity identityOf(const QByteArray& encodedPath);

struct IdleConnection {
    QString locator;
    QString connectionName;
    std::shared_ptr<WriteQueue> queue; // SQLite: the file's write queue, shared by all its connections
    FileIdentity file;                 // SQLite: the file the connection has open
    sqlite3* handle = nullptr;         // SQLite: the connection's own handle
    std::chrono::steady_clock::time_point since = std::chrono::steady_clock::now(); // idle since
};

// A Qt thread empties its pool as it finishes, before a thread waiting for it goes on: a thread's own destructors
// run only after that, and may still run when the program's main has returned and its exit handlers take down
// Qt's list of connections.
struct ConnectionPool {
    std::deque<IdleConnection> idle;

    ConnectionPool();
    ~ConnectionPool();
    ConnectionPool(const ConnectionPool&) = delete;
    ConnectionPool& operator=(const ConnectionPool&) = delete;
    // Closes every idle connection.
    void drop();
    void giveBack(IdleConnection connection);
    // The newest idle connection for the locator.
    std::optional<IdleConnection> take(const QString& locator);

private:
    QMetaObject::Connection m_threadEnd;
};

ConnectionPool& threadPool();

} // namespace cafe::dbdetail
