#include "tools/seat/DisplayAccess.h"

#include "tools/seat/DesktopProcesses.h"
#include "tools/seat/DisplayLock.h"

#include <QFile>

#include <algorithm>
#include <cerrno>
#include <condition_variable>
#include <cstddef>
#include <cstdlib>
#include <functional>
#include <cstring>
#include <map>
#include <memory>
#include <thread>

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/uio.h>
#include <sys/un.h>
#include <unistd.h>
#include <xcb/res.h>
#include <xcb/xcb.h>
#include <xcb/xcbext.h>

namespace cafe::seat {

namespace {

const QByteArray cookieName = "MIT-MAGIC-COOKIE-1";
constexpr quint8 generateAuthorization = 1;
constexpr quint8 revokeAuthorization = 2;
constexpr quint32 timeoutValue = 1u << 0;
constexpr quint32 trustLevelValue = 1u << 1;
constexpr quint32 trusted = 0;
// The name the server gives the extension's authorizations among its resources.
const QByteArray authorizationType = "SecurityAuthorization";

struct Free {
    void operator()(void* p) const { std::free(p); }
};

// An authority file's entries: family, address, display number, name and data, each but the first after its
// length, all big-endian.
struct Entry {
    quint16 family = 0;
    QByteArray address, number, name, data;
};

QList<Entry> entriesOf(const QByteArray& file)
{
    QList<Entry> entries;
    qsizetype at = 0;
    const auto u16 = [&](quint16* value) {
        if (at + 2 > file.size())
            return false;
        *value = quint16((quint8(file[at]) << 8) | quint8(file[at + 1]));
        at += 2;
        return true;
    };
    const auto counted = [&](QByteArray* value) {
        quint16 length = 0;
        if (!u16(&length) || at + length > file.size())
            return false;
        *value = file.mid(at, length);
        at += length;
        return true;
    };
    Entry e;
    while (u16(&e.family) && counted(&e.address) && counted(&e.number) && counted(&e.name) && counted(&e.data))
        entries.append(e);
    return entries;
}

QByteArray fileOf(const Entry& e)
{
    QByteArray out;
    const auto u16 = [&](quint16 value) {
        out += char(value >> 8);
        out += char(value & 0xff);
    };
    u16(e.family);
    for (const QByteArray* part : {&e.address, &e.number, &e.name, &e.data}) {
        u16(quint16(part->size()));
        out += *part;
    }
    return out;
}

// Root's file, read through no link.
QByteArray readAuthority(const QString& path)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    struct stat st {};
    QByteArray data;
    if (fd >= 0 && ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size <= 65536) {
        data.resize(qsizetype(st.st_size));
        if (::read(fd, data.data(), size_t(data.size())) != data.size())
            data.clear();
    }
    if (fd >= 0)
        ::close(fd);
    return data;
}

// An extension's request, sent as it stands but for its major opcode and length, which libxcb fills in.
unsigned int send(xcb_connection_t* c, quint8 major, QByteArray request, bool reply, int flags = 0)
{
    request[0] = char(major);
    request.append(QByteArray((4 - request.size() % 4) % 4, '\0'));
    struct iovec parts[3] {};
    parts[2].iov_base = request.data();
    parts[2].iov_len = size_t(request.size());
    xcb_protocol_request_t protocol {1, nullptr, major, quint8(reply ? 0 : 1)};
    return xcb_send_request(c, flags, parts + 2, &protocol);
}

void put16(QByteArray& to, quint16 value)
{
    to.append(reinterpret_cast<const char*>(&value), 2);
}

void put32(QByteArray& to, quint32 value)
{
    to.append(reinterpret_cast<const char*>(&value), 4);
}

using Clock = std::chrono::steady_clock;

// Shuts the socket of an exchange with the X server that outlasts its deadline: libxcb waits without a limit, and
// the shut socket ends its wait with an error, which counts as a server that is gone. One thread for all of them.
class Expiry {
public:
    static Expiry& instance()
    {
        // Never destroyed: its thread may still wait while the program ends.
        static Expiry& expiry = *new Expiry;
        return expiry;
    }
    quint64 arm(int fd, Clock::time_point deadline)
    {
        const std::lock_guard lock(m_mutex);
        const quint64 token = ++m_last;
        m_armed.emplace(token, std::pair{fd, deadline});
        m_changed.notify_all();
        return token;
    }
    void disarm(quint64 token)
    {
        const std::lock_guard lock(m_mutex);
        m_armed.erase(token);
    }

private:
    Expiry()
    {
        std::thread([this] {
            std::unique_lock lock(m_mutex);
            for (;;) {
                const auto now = Clock::now();
                auto next = Clock::time_point::max();
                for (auto it = m_armed.begin(); it != m_armed.end();) {
                    if (it->second.second <= now) {
                        ::shutdown(it->second.first, SHUT_RDWR);
                        it = m_armed.erase(it);
                        continue;
                    }
                    next = std::min(next, it->second.second);
                    ++it;
                }
                if (next == Clock::time_point::max())
                    m_changed.wait(lock);
                else
                    m_changed.wait_until(lock, next);
            }
        }).detach();
    }
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::map<quint64, std::pair<int, Clock::time_point>> m_armed;
    quint64 m_last = 0;
};

// An exchange on the socket, cut at its deadline.
class Bound {
public:
    Bound(int fd, Clock::time_point deadline) : m_token(fd >= 0 ? Expiry::instance().arm(fd, deadline) : 0) {}
    ~Bound()
    {
        if (m_token)
            Expiry::instance().disarm(m_token);
    }
    Bound(const Bound&) = delete;
    Bound& operator=(const Bound&) = delete;

private:
    quint64 m_token;
};

bool waitFor(int fd, short events, Clock::time_point deadline)
{
    for (;;) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
        if (left <= 0)
            return false;
        pollfd p {fd, events, 0};
        const int n = ::poll(&p, 1, int(std::min<qint64>(left, 60000)));
        if (n > 0)
            return true;
        if (n < 0 && errno != EINTR)
            return false;
    }
}

sockaddr_un socketAddress(const QByteArray& name, socklen_t* length)
{
    sockaddr_un address {};
    address.sun_family = AF_UNIX;
    const size_t size = std::min(size_t(name.size()), sizeof address.sun_path);
    std::memcpy(address.sun_path, name.constData(), size);
    *length = socklen_t(offsetof(sockaddr_un, sun_path) + size);
    return address;
}

// A connection to the socket within the deadline, blocking once made; -1 when none was made in time.
int connectBounded(const QByteArray& name, Clock::time_point deadline)
{
    socklen_t length = 0;
    const sockaddr_un address = socketAddress(name, &length);
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0)
        return -1;
    int error = 0;
    socklen_t size = sizeof error;
    const bool made = ::connect(fd, reinterpret_cast<const sockaddr*>(&address), length) == 0
        || (errno == EINPROGRESS && waitFor(fd, POLLOUT, deadline)
            && ::getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &size) == 0 && error == 0);
    if (!made || ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

// Who listens at the other end, as the kernel says; pid 0 when unknown.
ucred listenerOf(int fd)
{
    ucred cred {};
    socklen_t length = sizeof cred;
    if (::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &cred, &length) != 0)
        cred = {};
    return cred;
}

} // namespace

DisplayAccess::DisplayAccess(QByteArray display, QString authorityFile)
    : m_display(std::move(display)), m_authorityFile(std::move(authorityFile))
{
}

DisplayAccess::~DisplayAccess()
{
    disconnect();
}

int DisplayAccess::numberOf(const QByteArray& display)
{
    const qsizetype colon = display.lastIndexOf(':');
    if (colon < 0)
        return -1;
    QByteArray number = display.mid(colon + 1);
    number.truncate(number.indexOf('.') < 0 ? number.size() : number.indexOf('.'));
    bool ok = false;
    const int n = number.toInt(&ok);
    return ok && n >= 0 && !number.startsWith('+') && !number.startsWith('-') ? n : -1;
}

void DisplayAccess::disconnect()
{
    if (m_c)
        xcb_disconnect(m_c);
    if (m_fd >= 0)
        ::close(m_fd);
    m_c = nullptr;
    m_fd = -1;
    m_security = 0;
}

DisplayAccess::Connection DisplayAccess::open(Clock::time_point deadline) const
{
    // By the X server's socket in root's folder alone, never by the abstract name libxcb tries first, which any user
    // may take before the server (and answer nothing); and the cookie goes only to an X server of root's.
    const int number = numberOf(m_display);
    if (number < 0)
        return {};
    const QByteArray numberText = QByteArray::number(number);
    for (const Entry& e : entriesOf(readAuthority(m_authorityFile))) {
        if (e.name != cookieName || (e.number != numberText && !e.number.isEmpty()))
            continue;
        const int fd = connectBounded("/tmp/.X11-unix/X" + numberText, deadline);
        if (fd < 0)
            return {};
        const ucred listener = listenerOf(fd);
        const int given = listener.uid == 0 && isXServer(listener.pid) ? ::fcntl(fd, F_DUPFD_CLOEXEC, 0) : -1;
        if (given < 0) {
            ::close(fd);
            return {};
        }
        QByteArray name = e.name, data = e.data;
        xcb_auth_info_t auth {int(name.size()), name.data(), int(data.size()), data.data()};
        Connection made;
        made.fd = fd;
        made.server = {listener.pid, startOf(listener.pid)};
        {
            const Bound bound(fd, deadline);
            made.c = xcb_connect_to_fd(given, &auth);
        }
        if (!xcb_connection_has_error(made.c)) {
            const Bound bound(fd, deadline);
            std::unique_ptr<xcb_query_extension_reply_t, Free> security(
                xcb_query_extension_reply(made.c, xcb_query_extension(made.c, 8, "SECURITY"), nullptr));
            if (security && security->present)
                made.security = security->major_opcode;
        }
        if (!xcb_connection_has_error(made.c))
            return made;
        xcb_disconnect(made.c);
        ::close(fd);
    }
    return {};
}

bool DisplayAccess::connected(std::unique_lock<std::mutex>& lock, Clock::time_point deadline)
{
    // A connection to a server that has ended (the display manager started a new one) shows its error only once
    // used: a round trip finds that out, and the server on the display now is reached with its own cookie.
    if (m_c && !xcb_connection_has_error(m_c)) {
        const Bound bound(m_fd, deadline);
        std::free(xcb_get_input_focus_reply(m_c, xcb_get_input_focus(m_c), nullptr));
    }
    if (m_c && !xcb_connection_has_error(m_c))
        return true;
    disconnect();
    // Not under the lock: the next caller waits for nobody's connect.
    lock.unlock();
    Connection made = open(deadline);
    lock.lock();
    if (m_c) {
        if (made.c)
            xcb_disconnect(made.c);
        if (made.fd >= 0)
            ::close(made.fd);
        return !xcb_connection_has_error(m_c);
    }
    if (!made.c)
        return false;
    m_c = made.c;
    m_fd = made.fd;
    m_security = made.security;
    m_peer = made.server;
    return true;
}

bool DisplayAccess::serverAnswers(int number)
{
    // The opening of a connection with no cookie: an X server answers it at once (refused, most likely), whoever
    // asks.
    const auto deadline = Clock::now() + exchangeLimit;
    const int fd = number < 0 ? -1 : connectBounded("/tmp/.X11-unix/X" + QByteArray::number(number), deadline);
    if (fd < 0)
        return false;
    const ucred listener = listenerOf(fd);
    const quint16 major = 11;
    char opening[12] {'l', 0};
    std::memcpy(opening + 2, &major, 2);
    char answer = 0;
    const bool answered = listener.uid == 0 && isXServer(listener.pid)
        && ::send(fd, opening, sizeof opening, MSG_NOSIGNAL | MSG_DONTWAIT) == ssize_t(sizeof opening)
        && waitFor(fd, POLLIN, deadline) && ::recv(fd, &answer, 1, MSG_DONTWAIT) == 1;
    ::close(fd);
    return answered;
}

bool DisplayAccess::abstractNameTaken(int number)
{
    // libxcb's first try: a listener at the abstract name that is not root's has every client of the display wait
    // on it.
    socklen_t length = 0;
    const sockaddr_un address = socketAddress(QByteArray(1, '\0') + "/tmp/.X11-unix/X" + QByteArray::number(number), &length);
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0)
        return false;
    const bool made = ::connect(fd, reinterpret_cast<const sockaddr*>(&address), length) == 0;
    // A full backlog tells no listener: one that lets it fill answers nobody either.
    const bool taken = made ? listenerOf(fd).uid != 0 : errno == EAGAIN;
    ::close(fd);
    return taken;
}

std::optional<std::pair<quint32, QByteArray>> DisplayAccess::generate()
{
    QByteArray request(2, char(generateAuthorization));
    put16(request, 0); // the length
    put16(request, quint16(cookieName.size()));
    put16(request, 0); // the server makes the cookie
    put32(request, timeoutValue | trustLevelValue);
    request += cookieName;
    request.append(QByteArray((4 - request.size() % 4) % 4, '\0'));
    put32(request, 0); // no timeout: it lasts until revoked
    put32(request, trusted); // the customer's desktop as any other: a window manager, a browser
    xcb_generic_error_t* error = nullptr;
    std::unique_ptr<quint8, Free> reply(static_cast<quint8*>(
        xcb_wait_for_reply(m_c, send(m_c, m_security, request, true, XCB_REQUEST_CHECKED), &error)));
    std::free(error);
    if (!reply)
        return std::nullopt;
    quint32 id = 0;
    quint16 length = 0;
    std::memcpy(&id, reply.get() + 8, 4);
    std::memcpy(&length, reply.get() + 12, 2);
    quint32 words = 0;
    std::memcpy(&words, reply.get() + 4, 4);
    if (length == 0 || length > words * 4)
        return std::nullopt;
    return std::pair{id, QByteArray(reinterpret_cast<const char*>(reply.get() + 32), length)};
}

std::optional<QList<quint32>> DisplayAccess::authorizations()
{
    // The server keeps them among its own resources, those of the root window's owner, by the type's name.
    std::unique_ptr<xcb_intern_atom_reply_t, Free> type(xcb_intern_atom_reply(m_c,
        xcb_intern_atom(m_c, 0, quint16(authorizationType.size()), authorizationType.constData()), nullptr));
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(m_c)).data->root;
    xcb_res_resource_id_spec_t any {XCB_NONE, XCB_NONE};
    std::unique_ptr<xcb_res_query_resource_bytes_reply_t, Free> owned(
        xcb_res_query_resource_bytes_reply(m_c, xcb_res_query_resource_bytes(m_c, root, 1, &any), nullptr));
    if (!type || !owned)
        return std::nullopt;
    QList<quint32> ids;
    for (auto it = xcb_res_query_resource_bytes_sizes_iterator(owned.get()); it.rem; xcb_res_resource_size_value_next(&it))
        if (it.data->size.spec.type == type->atom)
            ids.append(it.data->size.spec.resource);
    return ids;
}

bool DisplayAccess::revokeEvery()
{
    // One made meanwhile by a client not yet closed is found by the next look.
    for (int round = 0; round < 16; ++round) {
        const std::optional<QList<quint32>> ids = authorizations();
        if (!ids)
            return false;
        if (ids->isEmpty())
            return true;
        // The highest first: past a wrap of the ids, revoking a low one may close this connection too (the server
        // may have given it the id of its own cookie, and closes every client of that id), and the customer's own
        // lies above those.
        QList<quint32> order = *ids;
        std::sort(order.begin(), order.end(), std::greater<>());
        for (const quint32 id : std::as_const(order)) {
            QByteArray request(2, char(revokeAuthorization));
            put16(request, 0);
            put32(request, id);
            send(m_c, m_security, request, false);
        }
        // One gone meanwhile is refused with an error, of no interest.
        std::free(xcb_get_input_focus_reply(m_c, xcb_get_input_focus(m_c), nullptr));
        while (xcb_generic_event_t* event = xcb_poll_for_event(m_c))
            std::free(event);
        if (xcb_connection_has_error(m_c))
            return false;
    }
    return false;
}

QByteArray DisplayAccess::grant()
{
    std::unique_lock lock(m_mutex);
    const auto deadline = Clock::now() + exchangeLimit;
    if (!connected(lock, deadline) || m_security == 0)
        return {};
    const Bound bound(m_fd, deadline);
    // Those of the last customer, when his end did not revoke them, and any made from them.
    if (!revokeEvery())
        return {};
    auto made = generate();
    if (!made)
        return {};
    m_granted = true;
    m_server = m_peer;
    Entry entry;
    entry.family = 0xffff; // any host's name for this display
    entry.number = QByteArray::number(numberOf(m_display));
    entry.name = cookieName;
    entry.data = made->second;
    return fileOf(entry);
}

bool DisplayAccess::revoke()
{
    std::unique_lock lock(m_mutex);
    const auto deadline = Clock::now() + exchangeLimit;
    if (connected(lock, deadline)) {
        const Bound bound(m_fd, deadline);
        // A server without the extension knows none.
        if (m_security != 0 && !revokeEvery())
            return false;
        m_granted = false;
        return true;
    }
    // None to reach: none was granted, or its server has ended (the display manager restarted it) with all of them.
    if (!m_granted || (m_server.first != 0 && startOf(m_server.first) != m_server.second)) {
        m_granted = false;
        return true;
    }
    return false;
}

int DisplayAccess::closeClientsBut(const std::function<bool(qint64)>& keeps)
{
    std::unique_lock lock(m_mutex);
    const auto deadline = Clock::now() + exchangeLimit;
    if (!connected(lock, deadline))
        return -1;
    const Bound bound(m_fd, deadline);
    const quint32 own = xcb_get_setup(m_c)->resource_id_base;
    xcb_res_client_id_spec_t all {XCB_NONE, XCB_RES_CLIENT_ID_MASK_LOCAL_CLIENT_PID};
    std::unique_ptr<xcb_res_query_clients_reply_t, Free> clients(
        xcb_res_query_clients_reply(m_c, xcb_res_query_clients(m_c), nullptr));
    std::unique_ptr<xcb_res_query_client_ids_reply_t, Free> ids(
        xcb_res_query_client_ids_reply(m_c, xcb_res_query_client_ids(m_c, 1, &all), nullptr));
    if (!clients || !ids)
        return -1;
    int closed = 0;
    for (auto it = xcb_res_query_clients_clients_iterator(clients.get()); it.rem; xcb_res_client_next(&it)) {
        const quint32 base = it.data->resource_base;
        if (base == own)
            continue;
        qint64 pid = -1;
        for (auto id = xcb_res_query_client_ids_ids_iterator(ids.get()); id.rem; xcb_res_client_id_value_next(&id))
            if (id.data->spec.client == base && (id.data->spec.mask & XCB_RES_CLIENT_ID_MASK_LOCAL_CLIENT_PID)
                && id.data->length >= 4)
                pid = *xcb_res_client_id_value_value(id.data);
        if (pid > 0 && keeps(pid))
            continue;
        xcb_kill_client(m_c, base);
        ++closed;
    }
    // A client that ended meanwhile answers with an error, of no interest.
    std::free(xcb_get_input_focus_reply(m_c, xcb_get_input_focus(m_c), nullptr));
    while (xcb_generic_event_t* event = xcb_poll_for_event(m_c))
        std::free(event);
    return xcb_connection_has_error(m_c) ? -1 : closed;
}

} // namespace cafe::seat
