/*
 * Stands between a PostgreSQL client and its server and can cut the connection just after the
 * server has answered a commit, so that the client is left not knowing whether its write was kept.
 * One thread polls all sockets, forwards the raw bytes, and reads copies of them as protocol
 * messages to find the commit and the ReadyForQuery that follows it. The test's thread sets what
 * is to happen through a few fields under a mutex. It can also have the first answer of new
 * connections delivered in delayed parts.
 */
#include "testsupport/LostAnswerProxy.h"

#include "platform/DbLocator.h"

#include <QByteArray>
#include <QHash>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cerrno>
#include <cstring>
#include <list>
#include <mutex>
#include <stdexcept>
#include <thread>
#include <vector>

namespace cafe::test {

// Inside a namespace of its own: the test support is compiled in batches with its other files.
namespace wire {

[[noreturn]] void fail(const QString& what)
{
    throw std::runtime_error(("lost-answer proxy: " + what).toStdString());
}

quint32 bigEndian32(const char* p)
{
    return (quint32(quint8(p[0])) << 24) | (quint32(quint8(p[1])) << 16) | (quint32(quint8(p[2])) << 8)
        | quint32(quint8(p[3]));
}

// The requests before a start-up that the server answers with one byte: SSL and GSS encryption.
constexpr quint32 kSslRequest = 80877103;
constexpr quint32 kGssRequest = 80877104;

// The text of a C string that starts at `at` in `body`, and where the next field starts.
QByteArray cString(const QByteArray& body, qsizetype& at)
{
    // Without a terminator the text is empty and the position moves to the end, so reading a
    // further field gives empty text as well.
    const qsizetype end = body.indexOf('\0', at);
    if (end < 0) {
        at = body.size();
        return {};
    }
    const QByteArray text = body.mid(at, end - at);
    at = end + 1;
    return text;
}

// Stops at the first character that is not a letter: " commit;" gives COMMIT, and empty text gives
// an empty word.
QByteArray firstWord(const QByteArray& sql)
{
    const QByteArray t = sql.trimmed();
    qsizetype end = 0;
    while (end < t.size() && (std::isalpha(quint8(t[end])) != 0))
        ++end;
    return t.left(end).toUpper();
}

// Letter case and outer blanks do not count, but the spacing inside the marker must match the
// statement.
bool startsWith(const QByteArray& sql, const QByteArray& marker)
{
    return sql.trimmed().toUpper().startsWith(marker.trimmed().toUpper());
}

// Quotes a value for a libpq connection string. Backslashes are doubled first, or those added
// before the quotes would be doubled too: it's becomes 'it\'s'.
QString quoted(const QString& value)
{
    QString q = value;
    q.replace(QLatin1String("\\"), QLatin1String("\\\\"));
    q.replace(QLatin1String("'"), QLatin1String("\\'"));
    return QLatin1Char('\'') + q + QLatin1Char('\'');
}

void setNonBlocking(int fd)
{
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK);
}

// A socket connected to the server; -1 when it cannot be reached.
int connectTo(const QString& host, int port)
{
    // As in libpq, a host that starts with a slash is the folder of a Unix socket, whose file name
    // carries the port.
    if (host.startsWith(QLatin1Char('/'))) {
        sockaddr_un addr {};
        addr.sun_family = AF_UNIX;
        const QByteArray path = (host + QStringLiteral("/.s.PGSQL.%1").arg(port)).toLocal8Bit();
        // A path of exactly the field's size is refused as well, which keeps room for the
        // terminating null that the zeroed address supplies.
        if (path.size() >= qsizetype(sizeof addr.sun_path))
            return -1;
        std::memcpy(addr.sun_path, path.constData(), size_t(path.size()));
        const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (fd >= 0 && ::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0)
            return fd;
        if (fd >= 0)
            ::close(fd);
        return -1;
    }
    addrinfo hints {};
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    if (::getaddrinfo(host.toUtf8().constData(), QByteArray::number(port).constData(), &hints, &found) != 0)
        return -1;
    int fd = -1;
    // A name can have several addresses, for instance IPv6 and IPv4; they are tried in turn until
    // one connects.
    for (addrinfo* a = found; a && fd < 0; a = a->ai_next) {
        fd = ::socket(a->ai_family, a->ai_socktype | SOCK_CLOEXEC, a->ai_protocol);
        if (fd >= 0 && ::connect(fd, a->ai_addr, a->ai_addrlen) != 0) {
            ::close(fd);
            fd = -1;
        }
    }
    ::freeaddrinfo(found);
    return fd;
}

// Writes what it can of `pending` now, keeping the rest; false when the peer is gone.
bool flush(int fd, QByteArray& pending)
{
    while (!pending.isEmpty()) {
        // MSG_NOSIGNAL turns a vanished peer into an error here instead of a SIGPIPE that would
        // end the test program.
        const ssize_t n = ::send(fd, pending.constData(), size_t(pending.size()), MSG_NOSIGNAL | MSG_DONTWAIT);
        if (n > 0) {
            pending.remove(0, n);
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        // A full socket buffer is no failure: the rest stays in `pending` until poll reports room.
        return n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK);
    }
    return true;
}

} // namespace wire

// State of the proxy. The addresses and descriptors are set before the thread starts, and the
// links belong to that thread while it runs. The fields from `armed` to `piecePause` are shared
// with the test's thread and need the mutex.
struct LostAnswerProxy::Impl {
    // One connection of the data tier, with its own to the server.
    struct Link {
        int client = -1;
        int server = -1;
        QByteArray toClient, toServer; // read, not yet written
        QByteArray clientRead, serverRead; // read, not yet made into whole messages
        bool startup = true; // the client's messages have no type byte until its start-up
        int serverBytesAlone = 0; // one-byte answers to an encryption request
        QHash<QByteArray, QByteArray> prepared; // the statements the client prepared, by name
        char status = 'I'; // the transaction status of the server's last ReadyForQuery
        bool marked = false; // the transaction sent the marker
        bool losing = false; // its answers are swallowed until the end of the write is answered
        bool closed = false;
        int firstPieces = 0; // the first answer's parts still to come; 0 once it has passed
        std::chrono::milliseconds piecePause{0};
        QByteArray held; // of the first answer, not yet let through
        std::chrono::steady_clock::time_point nextPiece;
    };

    QString host;
    int serverPort = 5432;
    QString proxied;
    int listener = -1;
    int wake = -1;
    std::thread thread;

    mutable std::mutex mutex;
    bool armed = false;
    QByteArray marker;
    bool lost = false;
    int firstPieces = 0;
    std::chrono::milliseconds piecePause{0};

    std::list<Link> links;

    // The order matters: wake the thread out of poll, join it, and then close the descriptors it
    // was using. The checks also cover a constructor that threw before the thread or a descriptor
    // existed.
    ~Impl()
    {
        if (wake >= 0) {
            const quint64 one = 1;
            [[maybe_unused]] const ssize_t n = ::write(wake, &one, sizeof one);
        }
        if (thread.joinable())
            thread.join();
        for (Link& link : links)
            close(link);
        if (listener >= 0)
            ::close(listener);
        if (wake >= 0)
            ::close(wake);
    }

    // Marks the link and leaves it in the list, because callers are still iterating or hold a
    // reference. The next round of `run` removes it.
    static void close(Link& link)
    {
        if (link.client >= 0)
            ::close(link.client);
        if (link.server >= 0)
            ::close(link.server);
        link.client = link.server = -1;
        link.closed = true;
    }

    void run()
    {
        std::vector<pollfd> fds;
        for (;;) {
            // Closed links go before the descriptors are gathered, so each remaining link has
            // exactly two entries, client first and then server.
            links.remove_if([](const Link& l) { return l.closed; });
            fds.clear();
            fds.push_back({wake, POLLIN, 0});
            fds.push_back({listener, POLLIN, 0});
            // Without held parts poll waits indefinitely; otherwise the earliest part that is due
            // limits the wait.
            int timeout = -1;
            const auto now = std::chrono::steady_clock::now();
            for (Link& l : links) {
                // Reading waits while the other side has not taken what came before.
                fds.push_back({l.client, short((l.toServer.isEmpty() ? POLLIN : 0) | (l.toClient.isEmpty() ? 0 : POLLOUT)), 0});
                // The server is not read while parts of its first answer are held, which keeps
                // later bytes behind them.
                const bool serverMaySend = l.toClient.isEmpty() && l.held.isEmpty();
                fds.push_back({l.server, short((serverMaySend ? POLLIN : 0) | (l.toServer.isEmpty() ? 0 : POLLOUT)), 0});
                if (!l.held.isEmpty()) {
                    // Rounded up, so that poll does not return just before the part is due: 2.4 ms
                    // left becomes 3. An overdue part gives 0, since a negative timeout would mean
                    // waiting without end.
                    const auto left = std::chrono::ceil<std::chrono::milliseconds>(l.nextPiece - now).count();
                    timeout = int(std::max<qint64>(0, timeout < 0 ? left : std::min<qint64>(timeout, left)));
                }
            }
            if (::poll(fds.data(), fds.size(), timeout) < 0) {
                if (errno == EINTR)
                    continue;
                return;
            }
            // Any event on the wake descriptor means that the proxy is being destroyed.
            if (fds[0].revents != 0)
                return;
            letPiecesThrough();
            if (fds[1].revents & POLLIN)
                accept();
            std::size_t i = 2;
            for (Link& l : links) {
                // A link accepted in this round has no poll entries yet. With two polled links
                // there are six entries, and a third link would start at index 6, so it waits for
                // the next round.
                if (i + 1 >= fds.size())
                    break;
                const short clientEvents = fds[i++].revents;
                const short serverEvents = fds[i++].revents;
                // Delivering a part, or the client's half of this round, may already have closed
                // the link.
                if (!l.closed && clientEvents != 0)
                    carry(l, true, clientEvents);
                if (!l.closed && serverEvents != 0)
                    carry(l, false, serverEvents);
            }
        }
    }

    void accept()
    {
        const int client = ::accept4(listener, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
        if (client < 0)
            return;
        const int server = wire::connectTo(host, serverPort);
        // When the server cannot be reached, the client sees its connection closed.
        if (server < 0) {
            ::close(client);
            return;
        }
        wire::setNonBlocking(server);
        Link& l = links.emplace_back();
        l.client = client;
        l.server = server;
        // The settings are copied at this point, so a later change affects new connections and
        // leaves this one as it is.
        const std::lock_guard guard(mutex);
        l.firstPieces = firstPieces;
        l.piecePause = piecePause;
    }

    // The parts of first answers whose time has come.
    void letPiecesThrough()
    {
        const auto now = std::chrono::steady_clock::now();
        for (Link& l : links) {
            if (l.closed || l.held.isEmpty() || now < l.nextPiece)
                continue;
            // The division rounds up, so the last part takes whatever is left: 10 bytes in 3 parts
            // go as 4, 3 and 3. Two bytes in 3 parts go as 1 and 1, and the count then drops to 0.
            const qsizetype size = std::max<qsizetype>(1, (l.held.size() + l.firstPieces - 1) / l.firstPieces);
            l.toClient += l.held.left(size);
            l.held.remove(0, size);
            l.firstPieces = l.held.isEmpty() ? 0 : l.firstPieces - 1;
            l.nextPiece = now + l.piecePause;
            if (!wire::flush(l.client, l.toClient))
                close(l);
        }
    }

    // Moves what one side has sent to the other, and what waits for that side to it.
    void carry(Link& l, bool fromClient, short events)
    {
        // `waiting` holds the bytes bound for the side that reported the event; what is received
        // from that side goes to the other one.
        const int from = fromClient ? l.client : l.server;
        QByteArray& waiting = fromClient ? l.toClient : l.toServer;
        if ((events & POLLOUT) && !wire::flush(from, waiting)) {
            close(l);
            return;
        }
        // Hang-ups and errors go on to recv too, which tells whether data is left or the
        // connection has ended.
        if (!(events & (POLLIN | POLLHUP | POLLERR)))
            return;
        char buffer[65536];
        const ssize_t n = ::recv(from, buffer, sizeof buffer, MSG_DONTWAIT);
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR))
            return;
        if (n <= 0) {
            // What the other side still waits for goes first (a client's Terminate), at once or not at all.
            wire::flush(fromClient ? l.server : l.client, fromClient ? l.toServer : l.toClient);
            close(l);
            return;
        }
        const QByteArray bytes(buffer, n);
        if (fromClient) {
            // The bytes are kept twice: one copy is forwarded unchanged, the other is cut into
            // messages.
            l.toServer += bytes;
            l.clientRead += bytes;
            readClient(l);
            if (!wire::flush(l.server, l.toServer))
                close(l);
            return;
        }
        // What this one recv returned counts as the first answer. Even its first part waits for
        // one pause.
        if (l.firstPieces > 0) {
            l.held = bytes;
            l.nextPiece = std::chrono::steady_clock::now() + l.piecePause;
        } else if (!l.losing) {
            l.toClient += bytes;
        }
        // Swallowed and held bytes are parsed as well, or the end of the write would go unnoticed.
        l.serverRead += bytes;
        if (readServer(l)) {
            // The server has answered the write's end: it holds the write, and the data tier never learns it.
            {
                // Set before the connection is closed, so a test that sees the connection break
                // already finds `lost()` true.
                const std::lock_guard guard(mutex);
                lost = true;
            }
            close(l);
            return;
        }
        if (!wire::flush(l.client, l.toClient))
            close(l);
    }

    void readClient(Link& l)
    {
        for (;;) {
            if (l.startup) {
                // A start-up message begins with a four-byte length, which counts itself, and a
                // four-byte code.
                if (l.clientRead.size() < 8)
                    return;
                const quint32 length = wire::bigEndian32(l.clientRead.constData());
                if (length < 8 || qsizetype(length) > l.clientRead.size())
                    return;
                const quint32 code = wire::bigEndian32(l.clientRead.constData() + 4);
                l.clientRead.remove(0, length);
                // After an encryption request the client still has to send its real start-up, so
                // the link stays in this phase and expects a one-byte answer.
                if (code == wire::kSslRequest || code == wire::kGssRequest)
                    ++l.serverBytesAlone;
                else
                    l.startup = false;
                continue;
            }
            if (l.clientRead.size() < 5)
                return;
            // The length counts itself but not the type byte. A query "END" has length 8 (4 for
            // the length, 4 for the text and its null), so the message takes 9 bytes and the body
            // 4.
            const quint32 length = wire::bigEndian32(l.clientRead.constData() + 1);
            // An incomplete message stays in the buffer until more bytes arrive.
            if (qsizetype(length) + 1 > l.clientRead.size())
                return;
            const char type = l.clientRead.at(0);
            const QByteArray body = l.clientRead.mid(5, length - 4);
            l.clientRead.remove(0, length + 1);
            qsizetype at = 0;
            if (type == 'Q') {
                sent(l, wire::cString(body, at));
            } else if (type == 'P') {
                const QByteArray name = wire::cString(body, at);
                const QByteArray sql = wire::cString(body, at);
                // A named statement is only prepared here; it runs when bound.
                if (name.isEmpty())
                    sent(l, sql);
                else
                    l.prepared.insert(name, sql);
            } else if (type == 'B') {
                // A Bind starts with the portal's name, which is skipped to reach the statement's
                // name. The unnamed statement was already counted when it was parsed.
                wire::cString(body, at);
                const QByteArray name = wire::cString(body, at);
                if (!name.isEmpty())
                    sent(l, l.prepared.value(name));
            }
        }
    }

    // A statement goes to the server: it may be the end of the write whose answer is to be lost.
    void sent(Link& l, const QByteArray& sql)
    {
        const std::lock_guard guard(mutex);
        // Markers are noted just while armed, so the proxy must be armed before the transaction
        // sends its marked statement.
        if (!armed || l.losing)
            return;
        const QByteArray word = wire::firstWord(sql);
        // The marked work is undone, so a later commit on this connection is not the awaited one.
        if (word == "ROLLBACK") {
            l.marked = false;
            return;
        }
        const bool end = word == "COMMIT" || word == "END";
        // Without a marker the next commit on any connection is chosen. With one, a marked UPDATE
        // inside BEGIN sets `marked` while the status is 'T', and the COMMIT after it starts the
        // losing.
        if (marker.isEmpty() ? end : (end && l.marked)) {
            l.losing = true;
        } else if (!marker.isEmpty() && wire::startsWith(sql, marker)) {
            l.marked = true;
            // Outside a transaction the statement is the whole write.
            l.losing = l.status == 'I';
        }
        // One arming loses one answer; the client can reconnect and repeat its write undisturbed.
        if (l.losing)
            armed = false;
    }

    // True once the write's end has been answered on a connection that loses its answers.
    bool readServer(Link& l)
    {
        for (;;) {
            // The answer to an encryption request has no type or length, so it must be taken off
            // before messages can be read.
            if (l.serverBytesAlone > 0) {
                if (l.serverRead.isEmpty())
                    return false;
                // An encrypted connection cannot be read; the locator asks for none.
                if (l.serverRead.at(0) != 'N')
                    l.serverBytesAlone = 0;
                else
                    --l.serverBytesAlone;
                l.serverRead.remove(0, 1);
                continue;
            }
            if (l.serverRead.size() < 5)
                return false;
            const quint32 length = wire::bigEndian32(l.serverRead.constData() + 1);
            if (qsizetype(length) + 1 > l.serverRead.size())
                return false;
            const char type = l.serverRead.at(0);
            // ReadyForQuery has length 5: the length itself and one status byte, which therefore
            // sits at index 5 after the type.
            if (type == 'Z' && length >= 5) {
                l.status = l.serverRead.at(5);
                if (l.losing)
                    return true;
                // Status 'I' means that no transaction is open, so a mark from the one that ended
                // must not carry over to the next.
                if (l.status == 'I')
                    l.marked = false;
            }
            l.serverRead.remove(0, length + 1);
        }
    }
};

LostAnswerProxy::LostAnswerProxy(const QString& locator)
    : d(std::make_unique<Impl>())
{
    dbdetail::PgParams pg;
    if (!dbdetail::parsePg(locator, pg))
        wire::fail(QStringLiteral("not a PostgreSQL locator"));
    // libpq accepts lists separated by commas; the proxy uses the first entry.
    d->host = pg.host.section(QLatin1Char(','), 0, 0);
    QString hostAddress;
    for (const auto& [key, value] : std::as_const(pg.options))
        if (key == QLatin1String("hostaddr"))
            hostAddress = value.section(QLatin1Char(','), 0, 0);
    // As in libpq, `hostaddr` decides where to connect even when a host name is given.
    if (!hostAddress.isEmpty())
        d->host = hostAddress;
    if (d->host.isEmpty())
        d->host = QStringLiteral("/var/run/postgresql");
    if (pg.port > 0)
        d->serverPort = pg.port;

    d->listener = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    sockaddr_in addr {};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // The address leaves the port at 0, so the kernel picks one at bind, and getsockname writes it
    // back into `addr` for the locator below.
    socklen_t length = sizeof addr;
    if (d->listener < 0 || ::bind(d->listener, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0
        || ::listen(d->listener, 64) != 0
        || ::getsockname(d->listener, reinterpret_cast<sockaddr*>(&addr), &length) != 0)
        wire::fail(QStringLiteral("cannot listen on the loopback"));
    d->wake = ::eventfd(0, EFD_CLOEXEC);
    if (d->wake < 0)
        wire::fail(QStringLiteral("no event descriptor"));

    QStringList pairs{QStringLiteral("host=127.0.0.1"), QStringLiteral("port=%1").arg(ntohs(addr.sin_port))};
    const std::pair<const char*, QString> named[] = {{"user", pg.user}, {"password", pg.password}, {"dbname", pg.dbname}};
    for (const auto& [key, value] : named)
        if (!value.isEmpty())
            pairs << QLatin1String(key) + QLatin1Char('=') + wire::quoted(value);
    // A `hostaddr` passed on would lead the client past the proxy to the real server. The two
    // encryption options are replaced below, because the proxy has to read the messages in plain
    // form.
    for (const auto& [key, value] : std::as_const(pg.options))
        if (key != QLatin1String("hostaddr") && key != QLatin1String("sslmode") && key != QLatin1String("gssencmode"))
            pairs << key + QLatin1Char('=') + wire::quoted(value);
    pairs << QStringLiteral("sslmode=disable") << QStringLiteral("gssencmode=disable");
    d->proxied = pairs.join(QLatin1Char(' '));

    // Started last, when every field the thread reads without the mutex has been set. The plain
    // pointer stays valid because the destructor of `Impl` joins the thread.
    d->thread = std::thread([impl = d.get()] { impl->run(); });
}

// Defined here, where `Impl` is complete, as its unique_ptr requires.
LostAnswerProxy::~LostAnswerProxy() = default;

QString LostAnswerProxy::locator() const
{
    // Needs no lock, since the text is not changed after the constructor.
    return d->proxied;
}

// Call it before the write it is meant for. Calling it again replaces the marker and clears the
// earlier result.
void LostAnswerProxy::loseAnswerOfCommit(const QString& marker)
{
    const std::lock_guard guard(d->mutex);
    d->armed = true;
    d->marker = marker.toUtf8();
    d->lost = false;
}

bool LostAnswerProxy::lost() const
{
    const std::lock_guard guard(d->mutex);
    return d->lost;
}

// Applies to connections accepted after the call; 0 pieces lets first answers through whole.
void LostAnswerProxy::firstAnswerInPieces(int pieces, std::chrono::milliseconds pause)
{
    const std::lock_guard guard(d->mutex);
    d->firstPieces = pieces;
    d->piecePause = pause;
}

} // namespace cafe::test
