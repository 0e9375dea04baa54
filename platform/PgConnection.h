#pragma once

// PostgreSQL connections on libpq's own handle, and the idle ones of the whole process.

#include "platform/DbLocator.h"

#include <QByteArray>
#include <QHash>
#include <QString>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

#include <libpq-fe.h>

namespace cafe::dbdetail {

// How long one round trip to the server (a connect, a statement with its rows) may take: a server that stops
// answering (hung, stopped, its network gone) must end in an error, not in a program that waits without end.
std::chrono::milliseconds pgAnswerWait();
void setPgAnswerWait(std::chrono::milliseconds wait);
// The longest a connect takes whose server still answers, each step of its start within the answer wait: 200
// workstations that connect at once keep a server's start and password check busy past one answer wait.
std::chrono::milliseconds pgConnectLongest();
// The longest a call's statement holds its caller with the tier's own limits: a new connection's longest, then a
// statement the server works on to its own limit and the margin its error may take past it.
std::chrono::milliseconds pgLongestStatementWait();
// The text of a round trip that got no answer within `waited`, in English and German.
QString pgNoAnswerText(std::chrono::milliseconds waited);
bool pgIsNoAnswerText(const QString& text);
// The German seconds a text of pgNoAnswerText names; empty for another text.
QString pgNoAnswerSecondsGerman(const QString& text);
// The seconds of `waited` as the German messages name them.
QString pgWaitedSecondsGerman(std::chrono::milliseconds waited);

// The text of a statement that waited on a lock held elsewhere until the server gave up after `waited`, in English
// and German.
QString pgLockWaitText(std::chrono::milliseconds waited);

// The text of a statement the server ended after `waited` (its statement limit passed, or it was cancelled there),
// in English and German.
QString pgCancelledText(std::chrono::milliseconds waited);

// How long the server works on one statement, and waits on a lock, before it gives up with an error. A caller's
// own settings in the locator's options win.
inline constexpr int kPgStatementTimeoutMs = 30000;
inline constexpr int kPgLockTimeoutMs = 15000;

// The results of the statement just sent on `connection` (in non-blocking mode), the last one as PQexec gives it.
// A server that is busy is waited for: when it has been silent for most of `wait`, a second connection asks whether
// the statement still runs there (`askWhenLate`), and while it does (or the server lets no second connection in), the
// wait goes on up to the server's own statement limit (kPgStatementTimeoutMs, or the connection's own setting) and a
// quarter of `wait` (at least a second) more. When the server does not answer, the connection is cut, the
// statement cancelled on the server once that hears it (whether it carries out what it received is unknown),
// `timedOut` is set and the result is null.
// With `eachRow`, each result is handed to it as it comes (it must not throw): in single-row mode each row's, which
// is not kept.
// `latest`, when given, replaces the end of the wait that the server's limit sets for a statement started now: a
// read in several round trips keeps the bound of one statement.
// The lines of a COPY's rows go to `copyLine` as they come, each without its end of line (it must not throw); the
// line's bytes, up to and with line[length], are the callee's to change.
using PgEachRow = std::function<void(const PGresult*)>;
using PgCopyLine = std::function<void(char* line, int length)>;
PGresult* pgAwaitResult(PGconn* connection, std::chrono::milliseconds wait, bool& timedOut, bool askWhenLate = true,
    const PgEachRow* eachRow = nullptr,
    std::optional<std::chrono::steady_clock::time_point> latest = std::nullopt, const PgCopyLine* copyLine = nullptr);

// Until when a statement started at `started` on `connection` is waited for at most while the server works on it:
// the server's own limit and a quarter of `wait` (at least a second) past it; time_point::max() when the connection's
// settings lift the limit.
std::chrono::steady_clock::time_point pgStatementLatest(PGconn* connection, std::chrono::milliseconds wait,
    std::chrono::steady_clock::time_point started);

class PgConnection {
public:
    // Connects while the server answers each step of the start within the answer wait (a quarter of it, at least a
    // second, to a server that left a round trip unanswered), and within pgConnectLongest() in all (the locator's
    // connect_timeout, when shorter, bounds both); on failure `error` holds the server's or libpq's message (without
    // the password) and the result is null.
    static std::unique_ptr<PgConnection> connect(const PgParams& pg, QString& error);
    ~PgConnection();
    PgConnection(const PgConnection&) = delete;
    PgConnection& operator=(const PgConnection&) = delete;

    PGconn* handle() const { return m_handle; }
    // True when the connection is still open and fit to be taken up again.
    bool usable() const;

    std::chrono::steady_clock::time_point idleSince;
    // The database it serves (its locator), whichever key of the idle connections it waits under.
    QString database;
    // The statements prepared on this connection (the server keeps them while it lasts), by text, and their names.
    QHash<QString, QByteArray> prepared;

private:
    explicit PgConnection(PGconn* handle);
    PGconn* m_handle;
};

// Opening costs a server process and its start (some 100 ms on a loaded server), a statement a millisecond, so
// the idle connections of the process are shared by all its threads: many callers at once start a few
// connections and take them up in turn rather than each starting its own.
class PgIdleConnections {
public:
    static PgIdleConnections& instance();

    // An idle connection for the locator when `reuse` is set, else (or when none is idle) one `start` makes. At
    // most `kStartsAtOnce` starts run at once; callers beyond wait in the order they came, each for a connection
    // given back meanwhile or the next start's turn, and start anyway once no start has ended for a while.
    // `database` is the database the locator's connections serve: a locator may be one of several keys of it (its
    // read-only connections, those with settings of their own).
    std::unique_ptr<PgConnection> acquire(const QString& locator, const QString& database, bool reuse,
        const std::function<std::unique_ptr<PgConnection>()>& start);
    void giveBack(const QString& locator, std::unique_ptr<PgConnection> connection);
    // Callers waiting in acquire now.
    std::size_t waitingCallers();

    // Each start is a server process that reads the catalog; 200 at once took the server 6 to 10 s.
    static constexpr int kStartsAtOnce = 8;

private:
    PgIdleConnections() = default;
    struct Impl;
    Impl& impl();
};

} // namespace cafe::dbdetail
