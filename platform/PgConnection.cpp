#include "platform/PgConnection.h"

#include <QByteArray>

#include <poll.h>

#include <condition_variable>
#include <deque>
#include <mutex>
#include <utility>
#include <vector>

namespace cafe::dbdetail {

namespace {

// An idle connection that has heard nothing from its server for this long is taken up without a question.
constexpr std::chrono::seconds kQuietTrust{30};
// Starts at once: each is a server process that reads the catalog; 200 at once took the server 6 to 10 s.
constexpr int kStartsAtOnce = 8;
constexpr std::size_t kIdleKept = 16;
constexpr std::chrono::seconds kStartWait{10};

} // namespace

std::unique_ptr<PgConnection> PgConnection::connect(const PgParams& pg, QString& error)
{
    std::vector<std::pair<QByteArray, QByteArray>> pairs;
    auto add = [&](const char* key, const QString& value) {
        if (!value.isEmpty())
            pairs.emplace_back(key, value.toUtf8());
    };
    add("host", pg.host);
    if (pg.port > 0)
        add("port", QString::number(pg.port));
    add("user", pg.user);
    add("password", pg.password);
    add("dbname", pg.dbname);
    bool hasTimeout = false;
    QString serverOptions = QStringLiteral("-c DateStyle=ISO"); // the dates are read in this form
    for (const auto& [key, value] : pg.options) {
        hasTimeout = hasTimeout || key == QLatin1String("connect_timeout");
        if (key == QLatin1String("options"))
            serverOptions += QLatin1Char(' ') + value;
        else if (key != QLatin1String("client_encoding"))
            add(key.toUtf8().constData(), value);
    }
    if (!hasTimeout)
        add("connect_timeout", QStringLiteral("10"));
    add("client_encoding", QStringLiteral("UTF8"));
    add("options", serverOptions);
    std::vector<const char*> keys;
    std::vector<const char*> values;
    for (const auto& [key, value] : pairs) {
        keys.push_back(key.constData());
        values.push_back(value.constData());
    }
    keys.push_back(nullptr);
    values.push_back(nullptr);
    PGconn* handle = PQconnectdbParams(keys.data(), values.data(), 0);
    if (handle && PQstatus(handle) == CONNECTION_OK) {
        // A server's notices ("already exists, skipping") are no failures and nobody reads them.
        PQsetNoticeProcessor(handle, [](void*, const char*) {}, nullptr);
        return std::unique_ptr<PgConnection>(new PgConnection(handle));
    }
    error = handle ? scrubbed(QString::fromUtf8(PQerrorMessage(handle)).trimmed(), pg.password)
                   : QStringLiteral("out of memory");
    if (error.isEmpty())
        error = QStringLiteral("Unable to connect");
    PQfinish(handle);
    return nullptr;
}

bool PgConnection::usable() const
{
    if (PQstatus(m_handle) != CONNECTION_OK || PQtransactionStatus(m_handle) != PQTRANS_IDLE)
        return false;
    // An idle connection hears nothing from its server; a server that ended it sent its notice and closed the
    // socket.
    pollfd socket{PQsocket(m_handle), POLLIN, 0};
    if (socket.fd < 0 || ::poll(&socket, 1, 0) != 0)
        return false;
    // A connection idle for long may have been dropped without a word (a firewall, a restart of the network); it
    // is asked once. A recent one is taken as it is: the question would double the round trips of every call.
    if (std::chrono::steady_clock::now() - idleSince < kQuietTrust)
        return true;
    PGresult* r = PQexec(m_handle, "SELECT 1");
    const bool answered = PQresultStatus(r) == PGRES_TUPLES_OK;
    PQclear(r);
    return answered;
}

struct PgIdleConnections::Impl {
    struct Idle {
        QString locator;
        std::unique_ptr<PgConnection> connection;
    };
    std::mutex mutex;
    std::condition_variable changed;
    std::deque<Idle> idle;
    int starting = 0;

    std::unique_ptr<PgConnection> takeLocked(const QString& locator)
    {
        for (auto it = idle.rbegin(); it != idle.rend(); ++it) {
            if (it->locator == locator) {
                std::unique_ptr<PgConnection> found = std::move(it->connection);
                idle.erase(std::next(it).base());
                return found;
            }
        }
        return nullptr;
    }
};

PgIdleConnections& PgIdleConnections::instance()
{
    static PgIdleConnections connections;
    return connections;
}

PgIdleConnections::Impl& PgIdleConnections::impl()
{
    static Impl* impl = new Impl; // outlives every thread that still gives a connection back at exit
    return *impl;
}

std::unique_ptr<PgConnection> PgIdleConnections::acquire(const QString& locator, bool reuse,
    const std::function<std::unique_ptr<PgConnection>()>& start)
{
    Impl& d = impl();
    const auto deadline = std::chrono::steady_clock::now() + kStartWait;
    std::unique_lock lock(d.mutex);
    for (;;) {
        while (reuse) {
            std::unique_ptr<PgConnection> candidate = d.takeLocked(locator);
            if (!candidate)
                break;
            lock.unlock();
            if (candidate->usable())
                return candidate;
            candidate.reset(); // closed outside the lock
            lock.lock();
        }
        if (d.starting < kStartsAtOnce || std::chrono::steady_clock::now() >= deadline)
            break;
        d.changed.wait_until(lock, deadline);
    }
    ++d.starting;
    lock.unlock();
    struct StartDone {
        Impl& d;
        ~StartDone()
        {
            {
                const std::lock_guard guard(d.mutex);
                --d.starting;
            }
            d.changed.notify_all();
        }
    } done{d};
    return start();
}

void PgIdleConnections::giveBack(const QString& locator, std::unique_ptr<PgConnection> connection)
{
    if (PQstatus(connection->handle()) != CONNECTION_OK || PQtransactionStatus(connection->handle()) != PQTRANS_IDLE)
        return; // closed: a connection left inside a transaction would hold its locks while idle
    Impl& d = impl();
    connection->idleSince = std::chrono::steady_clock::now();
    std::unique_ptr<PgConnection> dropped;
    {
        const std::lock_guard guard(d.mutex);
        d.idle.push_back({locator, std::move(connection)});
        if (d.idle.size() > kIdleKept) {
            dropped = std::move(d.idle.front().connection);
            d.idle.pop_front();
        }
    }
    d.changed.notify_all();
}

} // namespace cafe::dbdetail
