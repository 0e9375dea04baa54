#include "platform/PgConnection.h"

#include <QByteArray>
#include <QHash>
#include <QRegularExpression>
#include <QSet>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <climits>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <optional>
#include <thread>
#include <utility>
#include <vector>

namespace cafe::dbdetail {

namespace {

// How long a statement without a limit given up on is asked to stop on its server.
constexpr std::chrono::minutes kUnlimitedCancelKept{10};
// An idle connection that has heard nothing from its server for this long is taken up without a question.
constexpr std::chrono::seconds kQuietTrust{30};
// Idle connections kept at least; more while as many were in use at once lately, so that threads that call in
// waves (a workstation's booking each minute, 200 of them in one process) find theirs again instead of each wave
// starting most of them anew.
constexpr std::size_t kIdleKept = 16;
constexpr std::chrono::seconds kBusyRemembered{120};
// Connections of the process, idle or in use.
std::atomic<std::size_t> g_open{0};
// A caller waits for its turn to start while other starts end, and starts anyway once none has ended for this
// long: when all waited from their own arrival, 200 callers queued behind slow starts reached the end of their wait
// together and started at once.
constexpr std::chrono::seconds kStartWait{10};

// One round trip's wait: the question to a long-idle connection (a quarter of it), a new connection to a silent
// server and a statement stay within 30 s together.
std::atomic<qint64> g_answerWaitMs{12000};

// Waits until the socket is ready for `events`; false once the deadline has passed. A closed socket is ready at
// once: libpq then tells what went wrong.
bool socketReady(int fd, short events, std::chrono::steady_clock::time_point deadline)
{
    if (fd < 0)
        return true;
    for (;;) {
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0)
            return false;
        pollfd socket{fd, events, 0};
        const int n = ::poll(&socket, 1, int(std::min<qint64>(left.count(), INT_MAX)));
        if (n > 0 || (n < 0 && errno != EINTR))
            return true;
    }
}

// Servers whose last round trip went unanswered. A connect to one waits a quarter of the wait (at least a second),
// so that the calls a caller makes one after another after a failure (a logout's) do not hold it for a minute; an
// answer from the server lifts the mark.
class SilentServers {
public:
    void mark(PGconn* connection)
    {
        const std::lock_guard guard(m_mutex);
        m_servers.insert(serverOf(connection));
        m_count.store(int(m_servers.size()));
    }
    void lift(PGconn* connection)
    {
        if (m_count.load() == 0)
            return;
        const std::lock_guard guard(m_mutex);
        m_servers.remove(serverOf(connection));
        m_count.store(int(m_servers.size()));
    }
    bool silent(PGconn* connection)
    {
        if (m_count.load() == 0)
            return false;
        const std::lock_guard guard(m_mutex);
        return m_servers.contains(serverOf(connection));
    }

private:
    static QString serverOf(PGconn* connection)
    {
        const char* host = PQhost(connection);
        const char* port = PQport(connection);
        return QString::fromUtf8(host ? host : "") + QLatin1Char(':') + QString::fromUtf8(port ? port : "");
    }

    std::mutex m_mutex;
    QSet<QString> m_servers;
    std::atomic<int> m_count{0};
};

SilentServers& silentServers()
{
    static SilentServers* servers = new SilentServers; // outlives every thread that still ends a call at exit
    return *servers;
}

void dropResults(PGconn* connection)
{
    for (int i = 0; i < 64; ++i) {
        PGresult* r = PQgetResult(connection);
        if (!r)
            break;
        PQclear(r);
    }
}

// Gives up a connection whose server does not answer, without waiting on it: the socket is shut, so the connection
// reads its end and counts as broken and is never taken up again. What the server had received by then (a COMMIT)
// it may still carry out once it runs again.
void cut(PGconn* connection)
{
    if (const int fd = PQsocket(connection); fd >= 0)
        ::shutdown(fd, SHUT_RDWR);
    for (int i = 0; i < 64 && PQconsumeInput(connection) != 0; ++i) {
    }
    dropResults(connection);
}

// Connection settings as libpq takes them: keys and values, each list ending in null; valid while `pairs` lives.
struct ConnectArrays {
    explicit ConnectArrays(const std::vector<std::pair<QByteArray, QByteArray>>& pairs)
    {
        for (const auto& [key, value] : pairs) {
            keys.push_back(key.constData());
            values.push_back(value.constData());
        }
        keys.push_back(nullptr);
        values.push_back(nullptr);
    }
    std::vector<const char*> keys;
    std::vector<const char*> values;
};

// Polls a connection being made (a server that takes the connection but never answers would hold a blocking
// connect without end); false when the server was silent for `silence` at one step, or `latest` passed first. A
// start that a loaded server works through (its process started, the password exchange) goes on while it answers.
bool pollConnect(PGconn* handle, std::chrono::milliseconds silence, std::chrono::steady_clock::time_point latest)
{
    PostgresPollingStatusType polled = PGRES_POLLING_WRITING;
    while (polled != PGRES_POLLING_OK && polled != PGRES_POLLING_FAILED) {
        if (polled != PGRES_POLLING_ACTIVE
            && !socketReady(PQsocket(handle), polled == PGRES_POLLING_READING ? POLLIN : POLLOUT,
                std::min(std::chrono::steady_clock::now() + silence, latest)))
            return false;
        polled = PQconnectPoll(handle);
    }
    return true;
}

// A quiet connection in non-blocking mode, or null when it could not be made by the deadline. `refused`, when given,
// tells whether it failed before the deadline (the server, or the system, said no).
PGconn* startConnection(const char* const* keys, const char* const* values,
    std::chrono::steady_clock::time_point deadline, bool* refused = nullptr)
{
    PGconn* handle = PQconnectStartParams(keys, values, 0);
    const bool answered = handle && PQstatus(handle) != CONNECTION_BAD
        && pollConnect(handle,
            std::chrono::ceil<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now()), deadline);
    if (answered && PQstatus(handle) == CONNECTION_OK && PQsetnonblocking(handle, 1) == 0) {
        // A server's notices ("already exists, skipping") are no failures and nobody reads them.
        PQsetNoticeProcessor(handle, [](void*, const char*) {}, nullptr);
        return handle;
    }
    if (refused)
        *refused = answered;
    PQfinish(handle);
    return nullptr;
}

} // namespace

std::chrono::milliseconds pgAnswerWait()
{
    return std::chrono::milliseconds(g_answerWaitMs.load());
}

std::chrono::milliseconds pgConnectLongest()
{
    return pgAnswerWait() * 2;
}

void setPgAnswerWait(std::chrono::milliseconds wait)
{
    g_answerWaitMs.store(std::max<qint64>(wait.count(), 1));
}

namespace {

// The time that passed, as the messages name it: with a decimal point in their English part, a decimal comma in
// their German part, which the counter shows beside its own German numbers.
QString waitedSeconds(std::chrono::milliseconds waited)
{
    return QString::number(double(waited.count()) / 1000.0, 'f', 1);
}

QString waitedSecondsGerman(std::chrono::milliseconds waited)
{
    return waitedSeconds(waited).replace(QLatin1Char('.'), QLatin1Char(','));
}

} // namespace

QString pgWaitedSecondsGerman(std::chrono::milliseconds waited)
{
    return waitedSecondsGerman(waited);
}

bool pgIsNoAnswerText(const QString& text)
{
    return text.startsWith(QLatin1String("The database server does not answer ("));
}

QString pgNoAnswerSecondsGerman(const QString& text)
{
    static const QRegularExpression seconds(QStringLiteral("keine Antwort innerhalb von ([0-9]+,[0-9]) s\\)"));
    return pgIsNoAnswerText(text) ? seconds.match(text).captured(1) : QString();
}

QString pgNoAnswerText(std::chrono::milliseconds waited)
{
    return QStringLiteral("The database server does not answer (no answer within %1 s)."
                          "\r\n\r\n"
                          "Der Datenbankserver antwortet nicht (keine Antwort innerhalb von %2 s).")
        .arg(waitedSeconds(waited), waitedSecondsGerman(waited));
}

namespace {

// The lines of a COPY's rows, each to `copyLine` (dropped without it) as it comes, until they end (true) or the
// deadline passes (false).
bool readCopyLines(PGconn* connection, std::chrono::steady_clock::time_point deadline, const PgCopyLine* copyLine)
{
    for (;;) {
        char* line = nullptr;
        const int length = PQgetCopyData(connection, &line, 1);
        if (length > 0) {
            // Without its end of line; libpq ends each line's buffer with a zero byte after it.
            if (copyLine)
                (*copyLine)(line, line[length - 1] == '\n' ? length - 1 : length);
            PQfreemem(line);
            continue;
        }
        if (length < 0)
            return true; // ended, or broken: the result after it says which (libpq's is a failure once broken)
        if (!socketReady(PQsocket(connection), POLLIN, deadline))
            return false;
        if (PQconsumeInput(connection) == 0)
            return true;
    }
}

// Reads what the server answers to the statement sent until every result is in (true, the last in `last`) or the
// deadline passes (false); a later call goes on where this one stopped.
bool readAnswer(PGconn* connection, std::chrono::steady_clock::time_point deadline, PGresult*& last,
    const PgEachRow* eachRow = nullptr, const PgCopyLine* copyLine = nullptr)
{
    for (;;) {
        // A long statement may not have gone out whole; the server's answer is read meanwhile.
        while (PQflush(connection) == 1) {
            if (!socketReady(PQsocket(connection), POLLIN | POLLOUT, deadline))
                return false;
            if (PQconsumeInput(connection) == 0)
                break;
        }
        while (PQisBusy(connection)) {
            if (!socketReady(PQsocket(connection), POLLIN, deadline))
                return false;
            if (PQconsumeInput(connection) == 0)
                break; // broken: the result below says why
        }
        PGresult* r = PQgetResult(connection);
        if (!r)
            return true;
        if (PQresultStatus(r) == PGRES_COPY_OUT) {
            // Asked again after a deadline, the connection hands out the same state and the lines go on.
            PQclear(r);
            if (!readCopyLines(connection, deadline, copyLine))
                return false;
            continue;
        }
        if (eachRow) {
            (*eachRow)(r);
            if (PQresultStatus(r) == PGRES_SINGLE_TUPLE) {
                PQclear(r);
                continue;
            }
        }
        PQclear(last);
        last = r;
        if (PQstatus(connection) == CONNECTION_BAD) {
            dropResults(connection);
            return true;
        }
    }
}

// The silence after which the server is asked whether it still works on a statement, and the time the question
// over a second connection may take: a silent server ends the round trip within the answer wait, as long as that
// is not so short that a loaded server could not answer the question.
std::chrono::milliseconds quietWait(std::chrono::milliseconds wait)
{
    return wait * 2 / 3;
}
std::chrono::milliseconds checkWait(std::chrono::milliseconds wait)
{
    return std::max<std::chrono::milliseconds>(wait - quietWait(wait), std::chrono::seconds(4));
}

// The longest the server works on a statement of `connection` before it ends it by itself (its statement limit,
// which holds a lock wait too), as the connection's settings give it, the last one given winning; none when they
// lift the limit.
std::optional<std::chrono::milliseconds> serverLimitOf(PGconn* connection)
{
    std::optional<std::chrono::milliseconds> limit = std::chrono::milliseconds(kPgStatementTimeoutMs);
    PQconninfoOption* options = PQconninfo(connection);
    if (!options)
        return limit;
    static const QRegularExpression setting(
        QStringLiteral("statement_timeout\\s*=\\s*'?(\\d+(?:\\.\\d+)?)\\s*(ms|s|min|h|d)?\\b"));
    for (PQconninfoOption* o = options; o->keyword; ++o) {
        if (qstrcmp(o->keyword, "options") != 0 || !o->val)
            continue;
        for (const QRegularExpressionMatch& m : setting.globalMatch(QString::fromUtf8(o->val))) {
            static const QHash<QString, double> msPerUnit{{QString(), 1.0}, {QStringLiteral("ms"), 1.0},
                {QStringLiteral("s"), 1e3}, {QStringLiteral("min"), 60e3}, {QStringLiteral("h"), 3600e3},
                {QStringLiteral("d"), 86400e3}};
            const double ms = m.captured(1).toDouble() * msPerUnit.value(m.captured(2), 1.0);
            if (ms <= 0)
                limit.reset();
            else
                limit = std::chrono::milliseconds(qint64(std::min(ms, 1e12)));
        }
    }
    PQconninfoFree(options);
    return limit;
}

// The server, database and user of a connection.
QString serverKeyOf(PGconn* c)
{
    auto text = [](const char* s) { return QString::fromUtf8(s ? s : ""); };
    return text(PQhost(c)) + u':' + text(PQport(c)) + u'/' + text(PQdb(c)) + u'/' + text(PQuser(c));
}

// The settings a connection was made with, kept past its end.
class ConnectionSettings {
public:
    explicit ConnectionSettings(PGconn* connection)
    {
        PQconninfoOption* options = PQconninfo(connection);
        for (PQconninfoOption* o = options; o && o->keyword; ++o) {
            if (o->val && *o->val)
                m_pairs.emplace_back(o->keyword, o->val);
        }
        PQconninfoFree(options);
    }
    // A new connection with these settings, or null when it was not made by the deadline; `refused`, when given,
    // tells a server that answered with a refusal before the deadline.
    PGconn* connect(std::chrono::steady_clock::time_point deadline, bool* refused = nullptr) const
    {
        const ConnectArrays params(m_pairs);
        return startConnection(params.keys.data(), params.values.data(), deadline, refused);
    }

private:
    std::vector<std::pair<QByteArray, QByteArray>> m_pairs;
};

// What a second connection learnt of the server process behind a connection.
enum class Work {
    Running,    // at work on a statement (running, or waiting on a lock)
    Idle,       // the server says it works on nothing
    Unasked,    // the server answered but let no second connection in (at its connection limit)
    Silent,     // no answer in time
};

// Connections that ask a server whether another connection's statement still runs, kept by server, database and
// user: asked seldom, but a server under load takes long to start a new one.
class WorkChecks {
public:
    // What the server process behind `connection` does, asked within `wait`.
    Work stillWorking(PGconn* connection, std::chrono::milliseconds wait)
    {
        const auto deadline = std::chrono::steady_clock::now() + wait;
        const QString key = serverKeyOf(connection);
        // A kept connection may have been ended by the server meanwhile: then a new one asks, in the same time.
        PGconn* kept = take(key);
        for (PGconn* check = kept;; check = nullptr) {
            bool refused = false;
            if (!check)
                check = ConnectionSettings(connection).connect(deadline, &refused);
            if (!check)
                return refused ? Work::Unasked : Work::Silent;
            const std::optional<bool> working = ask(check, PQbackendPID(connection), deadline);
            if (working) {
                giveBack(key, check);
                return *working ? Work::Running : Work::Idle;
            }
            finishCut(check);
            if (!kept)
                return Work::Silent;
            kept = nullptr;
        }
    }

private:
    // Whether the server process `pid` runs a statement; none when `check` gave no usable answer by the deadline.
    static std::optional<bool> ask(PGconn* check, int pid, std::chrono::steady_clock::time_point deadline)
    {
        const QByteArray pidText = QByteArray::number(pid);
        const char* values[] = {pidText.constData()};
        PGresult* r = nullptr;
        if (PQsendQueryParams(check, "SELECT state = 'active' FROM pg_stat_activity WHERE pid = $1::int", 1, nullptr,
                values, nullptr, nullptr, 0)
                == 0
            || !readAnswer(check, deadline, r) || !r || PQresultStatus(r) != PGRES_TUPLES_OK
            || PQstatus(check) != CONNECTION_OK || PQtransactionStatus(check) != PQTRANS_IDLE) {
            PQclear(r);
            return std::nullopt;
        }
        const bool working = PQntuples(r) == 1 && PQgetvalue(r, 0, 0)[0] == 't';
        PQclear(r);
        return working;
    }

    static void finishCut(PGconn* check)
    {
        cut(check);
        PQfinish(check);
    }

    PGconn* take(const QString& key)
    {
        const std::lock_guard guard(m_mutex);
        auto it = m_idle.find(key);
        if (it == m_idle.end() || it->isEmpty())
            return nullptr;
        return it->takeLast();
    }

    void giveBack(const QString& key, PGconn* check)
    {
        const std::lock_guard guard(m_mutex);
        QList<PGconn*>& idle = m_idle[key];
        if (idle.size() < 2)
            idle.append(check);
        else
            PQfinish(check);
    }

    std::mutex m_mutex;
    QHash<QString, QList<PGconn*>> m_idle;
};

WorkChecks& workChecks()
{
    static WorkChecks* checks = new WorkChecks; // outlives every thread that still ends a call at exit
    return *checks;
}

// The requests to stop what a server still runs for a connection given up on: libpq's cancel request, which goes
// over a socket of its own with the connection's cancel key, needs no login nor a free connection slot, and reaches
// the server's process for that connection through a pooler or a tunnel too. It has no time limit and waits on a
// server that stands still, so each server with requests has a thread of its own, and one that stands still holds
// up none of another server's: its requests go out once it runs again. A request that could not be sent (the
// server restarting) is tried again each second until the server's own limit has ended the statement anyway.
class ServerCancels {
public:
    using Clock = std::chrono::steady_clock;

    void add(PGconn* connection, Clock::time_point until)
    {
        std::shared_ptr<PGcancel> cancel(PQgetCancel(connection), [](PGcancel* c) { PQfreeCancel(c); });
        if (!cancel)
            return;
        const QString key = serverKeyOf(connection);
        const std::lock_guard guard(m_mutex);
        Server& server = m_servers[key];
        server.requests.push_back(Request{std::move(cancel), until});
        if (!server.running) {
            server.running = true;
            std::thread([this, key] { run(key); }).detach();
        }
    }

private:
    struct Request {
        std::shared_ptr<PGcancel> cancel;
        Clock::time_point until;
    };
    struct Server {
        std::vector<Request> requests;
        bool running = false;
    };

    void run(const QString& key)
    {
        for (;;) {
            std::vector<Request> sending;
            {
                const std::lock_guard guard(m_mutex);
                Server& server = m_servers[key];
                const auto now = Clock::now();
                std::erase_if(server.requests, [&](const Request& r) { return r.until <= now; });
                if (server.requests.empty()) {
                    m_servers.remove(key);
                    return;
                }
                sending.swap(server.requests);
            }
            const auto tried = Clock::now();
            std::erase_if(sending, [](const Request& r) {
                char error[256] = {};
                return PQcancel(r.cancel.get(), error, int(sizeof error)) != 0;
            });
            if (!sending.empty()) {
                const std::lock_guard guard(m_mutex);
                Server& server = m_servers[key];
                server.requests.insert(server.requests.end(), sending.begin(), sending.end());
            }
            // A server that refused at once is not asked again at once.
            std::unique_lock lock(m_mutex);
            m_retry.wait_until(lock, tried + std::chrono::seconds(1));
        }
    }

    std::mutex m_mutex;
    std::condition_variable m_retry; // never notified: the pause between two tries
    QHash<QString, Server> m_servers;
};

// Asks the server to stop what it runs for `connection`, which is given up on, until `until`.
void cancelOnServer(PGconn* connection, std::chrono::steady_clock::time_point until)
{
    static ServerCancels* cancels = new ServerCancels; // its threads outlive every caller, to the process's exit
    cancels->add(connection, until);
}

} // namespace

QString pgLockWaitText(std::chrono::milliseconds waited)
{
    return QStringLiteral("The database waits on a lock that another connection holds; the statement was given up "
                          "after %1 s. Please try again later."
                          "\r\n\r\n"
                          "Die Datenbank wartet auf eine Sperre, die eine andere Verbindung hält; die Anweisung wurde "
                          "nach %2 s aufgegeben. Bitte später erneut versuchen.")
        .arg(waitedSeconds(waited), waitedSecondsGerman(waited));
}

namespace {

// How long past its own limit the server's error may take to come: a quarter of the answer wait, at least a second.
std::chrono::milliseconds limitMargin(std::chrono::milliseconds wait)
{
    return std::max<std::chrono::milliseconds>(wait / 4, std::chrono::seconds(1));
}

} // namespace

std::chrono::milliseconds pgLongestStatementWait()
{
    const auto wait = pgAnswerWait();
    return pgConnectLongest() + std::chrono::milliseconds(kPgStatementTimeoutMs) + limitMargin(wait);
}

QString pgCancelledText(std::chrono::milliseconds waited)
{
    return QStringLiteral("The database server ended the statement after %1 s (it took too long, or it was cancelled "
                          "on the server); it was not carried out. Please try again."
                          "\r\n\r\n"
                          "Der Datenbankserver hat die Anweisung nach %2 s abgebrochen (sie dauerte zu lange, oder sie "
                          "wurde am Server abgebrochen); sie wurde nicht ausgeführt. Bitte erneut versuchen.")
        .arg(waitedSeconds(waited), waitedSecondsGerman(waited));
}

std::chrono::steady_clock::time_point pgStatementLatest(PGconn* connection, std::chrono::milliseconds wait,
    std::chrono::steady_clock::time_point started)
{
    const auto limit = serverLimitOf(connection);
    return limit ? started + *limit + limitMargin(wait) : std::chrono::steady_clock::time_point::max();
}

PGresult* pgAwaitResult(PGconn* connection, std::chrono::milliseconds wait, bool& timedOut, bool askWhenLate,
    const PgEachRow* eachRow, std::optional<std::chrono::steady_clock::time_point> latest, const PgCopyLine* copyLine)
{
    using Clock = std::chrono::steady_clock;
    timedOut = false;
    PGresult* last = nullptr;
    const auto started = Clock::now();
    const auto quiet = askWhenLate ? quietWait(wait) : wait;
    // A statement the server still works on is waited for until the server's own limit has ended it, and a little
    // more; a server process that stands still (stopped, swapped out) keeps it "active" without end.
    for (;;) {
        const auto until = std::min(Clock::now() + quiet, latest.value_or(Clock::time_point::max()));
        if (readAnswer(connection, until, last, eachRow, copyLine)) {
            silentServers().lift(connection);
            return last;
        }
        if (askWhenLate) {
            if (!latest)
                latest = pgStatementLatest(connection, wait, started);
            const auto now = Clock::now();
            if (now < *latest) {
                const auto ask = std::min<std::chrono::milliseconds>(checkWait(wait),
                    std::chrono::ceil<std::chrono::milliseconds>(*latest - now));
                // A server that lets no second connection in (at its connection limit) still answers: its
                // statement goes on to the same limit rather than being cut while it may run.
                const Work work = workChecks().stillWorking(connection, ask);
                if (work == Work::Running || work == Work::Unasked)
                    continue;
            }
        }
        // An answer that came while the server was asked is still taken.
        if (socketReady(PQsocket(connection), POLLIN, std::chrono::steady_clock::now() + std::chrono::milliseconds(1))
            && PQconsumeInput(connection) != 0 && !PQisBusy(connection))
            continue;
        PQclear(last);
        silentServers().mark(connection);
        // Past its limit the server ends the statement by itself once it runs (the limit counts from this round
        // trip's start, also where `latest` was given for several); one without a limit is asked for a while.
        if (askWhenLate)
            cancelOnServer(connection,
                *latest != Clock::time_point::max()
                    ? std::max(*latest, pgStatementLatest(connection, wait, started))
                    : Clock::now() + kUnlimitedCancelKept);
        cut(connection);
        timedOut = true;
        return nullptr;
    }
}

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
    // libpq's own connect_timeout holds only for a connect that blocks; a shorter one given still bounds ours as a
    // whole.
    auto wait = pgAnswerWait();
    auto whole = pgConnectLongest();
    // The dates are read in this form; the limits end a statement the server cannot finish in time with an error
    // rather than holding the caller. A cursor is only taken for a list read whole, so it is planned as the same
    // statement read at once would be, not for its first rows.
    QString serverOptions = QStringLiteral(
        "-c DateStyle=ISO -c statement_timeout=%1 -c lock_timeout=%2 -c cursor_tuple_fraction=1")
                                .arg(kPgStatementTimeoutMs)
                                .arg(kPgLockTimeoutMs);
    for (const auto& [key, value] : pg.options) {
        if (key == QLatin1String("connect_timeout") && value.trimmed().toInt() > 0) {
            const std::chrono::milliseconds given = std::chrono::seconds(std::max(2, value.trimmed().toInt()));
            wait = std::min(wait, given);
            whole = std::min(whole, given);
        }
        if (key == QLatin1String("options"))
            serverOptions += QLatin1Char(' ') + value;
        else if (key != QLatin1String("client_encoding"))
            add(key.toUtf8().constData(), value);
    }
    add("client_encoding", QStringLiteral("UTF8"));
    add("options", serverOptions);
    const ConnectArrays params(pairs);
    const auto started = std::chrono::steady_clock::now();
    PGconn* handle = PQconnectStartParams(params.keys.data(), params.values.data(), 0);
    bool late = false;
    if (handle && PQstatus(handle) != CONNECTION_BAD) {
        if (silentServers().silent(handle))
            wait = std::min(wait, std::max<std::chrono::milliseconds>(pgAnswerWait() / 4, std::chrono::seconds(1)));
        late = !pollConnect(handle, wait, started + whole);
    }
    if (late)
        silentServers().mark(handle);
    if (!late && handle && PQstatus(handle) == CONNECTION_OK && PQsetnonblocking(handle, 1) == 0) {
        silentServers().lift(handle);
        // A server's notices ("already exists, skipping") are no failures and nobody reads them.
        PQsetNoticeProcessor(handle, [](void*, const char*) {}, nullptr);
        return std::unique_ptr<PgConnection>(new PgConnection(handle));
    }
    if (late)
        error = pgNoAnswerText(std::chrono::duration_cast<std::chrono::milliseconds>(
            std::chrono::steady_clock::now() - started));
    else
        error = handle ? scrubbed(QString::fromUtf8(PQerrorMessage(handle)).trimmed(), pg.password)
                       : QStringLiteral("out of memory");
    if (error.isEmpty())
        error = QStringLiteral("Unable to connect");
    PQfinish(handle);
    return nullptr;
}

PgConnection::PgConnection(PGconn* handle) : m_handle(handle)
{
    ++g_open;
}

PgConnection::~PgConnection()
{
    PQfinish(m_handle);
    --g_open;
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
    if (PQsendQuery(m_handle, "SELECT 1") == 0)
        return false;
    bool timedOut = false;
    PGresult* r = pgAwaitResult(m_handle, pgAnswerWait() / 4, timedOut, false);
    const bool answered = r && PQresultStatus(r) == PGRES_TUPLES_OK;
    PQclear(r);
    return answered;
}

struct PgIdleConnections::Impl {
    struct Idle {
        QString locator;
        std::unique_ptr<PgConnection> connection;
    };
    // A caller with no connection to take and no turn to start one. It is woken alone, with what it waited for.
    struct Waiter {
        QString locator;
        bool reuse = false;
        std::unique_ptr<PgConnection> handed; // given back by another caller while this one waited
        bool mayStart = false;                // a start's turn, already counted in `starting`
        std::condition_variable woken;
    };
    std::mutex mutex;
    std::deque<Idle> idle;
    std::deque<Waiter*> waiting; // in the order they came
    int starting = 0;
    std::chrono::steady_clock::time_point startEnded = std::chrono::steady_clock::now();
    // The most connections in use at once since `busiestSince`.
    std::size_t busiest = 0;
    std::chrono::steady_clock::time_point busiestSince;

    // How many idle connections to keep; one given back is still counted as in use.
    std::size_t keepLocked(std::chrono::steady_clock::time_point now)
    {
        const std::size_t open = g_open.load();
        const std::size_t inUse = open > idle.size() ? open - idle.size() : 0;
        if (inUse >= busiest || now - busiestSince > kBusyRemembered) {
            busiest = inUse;
            busiestSince = now;
        }
        return std::max(kIdleKept, busiest);
    }

    // A caller that finds no idle connection for its locator has moved on from the other databases: their
    // connections kept beyond the few are of no more use and hold server processes. Those of its own database under
    // another key stay: a counter that opens its first read-only connection for a report still books from its
    // workstations' threads, which found a wave's connections gone and waited for them to start anew, a few at once.
    void dropSurplusOfOthersLocked(const QString& database, std::vector<std::unique_ptr<PgConnection>>& dropped)
    {
        for (auto it = idle.begin(); it != idle.end() && idle.size() > kIdleKept;) {
            if (it->connection->database == database) {
                ++it;
                continue;
            }
            dropped.push_back(std::move(it->connection));
            it = idle.erase(it);
        }
    }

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

    // The longest waiting caller that can take up a connection of `locator`, taken off the queue; null when none.
    Waiter* firstWaiterFor(const QString& locator)
    {
        for (auto it = waiting.begin(); it != waiting.end(); ++it) {
            if ((*it)->reuse && (*it)->locator == locator) {
                Waiter* w = *it;
                waiting.erase(it);
                return w;
            }
        }
        return nullptr;
    }

    // A start has ended: its turn goes to the longest waiting caller, else it is free.
    void startEndedLocked()
    {
        startEnded = std::chrono::steady_clock::now();
        if (waiting.empty()) {
            --starting;
            return;
        }
        Waiter* next = waiting.front();
        waiting.pop_front();
        next->mayStart = true;
        next->woken.notify_one();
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

// Waiting callers are served one by one in the order they came, each woken alone. When all woke at every connection
// given back and raced for it, the caller that had just given one back took it again at once: under 200 callers
// those without a connection waited through many starts, and the slowest hundredth of the bookings took ten times
// their median.
std::unique_ptr<PgConnection> PgIdleConnections::acquire(const QString& locator, const QString& database,
    bool reuse, const std::function<std::unique_ptr<PgConnection>()>& start)
{
    Impl& d = impl();
    const auto arrived = std::chrono::steady_clock::now();
    std::vector<std::unique_ptr<PgConnection>> dropped; // closed outside the lock
    std::unique_lock lock(d.mutex);
    bool served = false; // a connection handed over proved broken: the caller keeps its place at the front
    for (;;) {
        std::unique_ptr<PgConnection> candidate = reuse ? d.takeLocked(locator) : nullptr;
        if (!candidate) {
            if (d.starting < kStartsAtOnce && (d.waiting.empty() || served)) {
                ++d.starting;
                break;
            }
            Impl::Waiter self;
            self.locator = locator;
            self.reuse = reuse;
            if (served)
                d.waiting.push_front(&self);
            else
                d.waiting.push_back(&self);
            while (!self.handed && !self.mayStart) {
                const auto deadline = std::max(arrived, d.startEnded) + kStartWait;
                if (std::chrono::steady_clock::now() >= deadline)
                    break;
                self.woken.wait_until(lock, deadline);
            }
            if (self.mayStart)
                break;
            if (!self.handed) {
                d.waiting.erase(std::find(d.waiting.begin(), d.waiting.end(), &self));
                ++d.starting;
                break;
            }
            candidate = std::move(self.handed);
        }
        lock.unlock();
        if (candidate->usable())
            return candidate;
        candidate.reset(); // closed outside the lock
        lock.lock();
        served = true;
    }
    d.dropSurplusOfOthersLocked(database, dropped);
    lock.unlock();
    dropped.clear();
    struct StartDone {
        Impl& d;
        ~StartDone()
        {
            const std::lock_guard guard(d.mutex);
            d.startEndedLocked();
        }
    } done{d};
    std::unique_ptr<PgConnection> started = start();
    if (started)
        started->database = database;
    return started;
}

std::size_t PgIdleConnections::waitingCallers()
{
    Impl& d = impl();
    const std::lock_guard guard(d.mutex);
    return d.waiting.size();
}

void PgIdleConnections::giveBack(const QString& locator, std::unique_ptr<PgConnection> connection)
{
    if (PQstatus(connection->handle()) != CONNECTION_OK || PQtransactionStatus(connection->handle()) != PQTRANS_IDLE)
        return; // closed: a connection left inside a transaction would hold its locks while idle
    Impl& d = impl();
    connection->idleSince = std::chrono::steady_clock::now();
    std::vector<std::unique_ptr<PgConnection>> dropped; // closed outside the lock
    const std::lock_guard guard(d.mutex);
    const std::size_t keep = d.keepLocked(connection->idleSince);
    if (Impl::Waiter* w = d.firstWaiterFor(locator)) {
        w->handed = std::move(connection);
        w->woken.notify_one();
        return;
    }
    d.idle.push_back({locator, std::move(connection)});
    while (d.idle.size() > keep) {
        dropped.push_back(std::move(d.idle.front().connection));
        d.idle.pop_front();
    }
}

} // namespace cafe::dbdetail
