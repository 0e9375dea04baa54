#include "tools/seat/DisplayAccess.h"

#include "tools/seat/DesktopProcesses.h"

#include <QFile>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <cstring>
#include <memory>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/uio.h>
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

// The X server holding the display's lock file, by its process and that process's start; {0, 0} when unknown.
std::pair<qint64, quint64> serverOf(int number)
{
    QFile lock(QStringLiteral("/tmp/.X%1-lock").arg(number));
    if (!lock.open(QIODevice::ReadOnly))
        return {0, 0};
    const qint64 pid = lock.read(32).trimmed().toLongLong();
    return pid > 1 && runsAsRoot(pid) ? std::pair{pid, startOf(pid)} : std::pair<qint64, quint64>{0, 0};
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
    m_c = nullptr;
    m_security = 0;
}

bool DisplayAccess::connected()
{
    // A connection to a server that has ended (the display manager started a new one) shows its error only once
    // used: a round trip finds that out, and the server on the display now is reached with its own cookie.
    if (m_c && !xcb_connection_has_error(m_c))
        std::free(xcb_get_input_focus_reply(m_c, xcb_get_input_focus(m_c), nullptr));
    if (m_c && !xcb_connection_has_error(m_c))
        return true;
    disconnect();
    const QByteArray number = QByteArray::number(numberOf(m_display));
    for (const Entry& e : entriesOf(readAuthority(m_authorityFile))) {
        if (e.name != cookieName || (e.number != number && !e.number.isEmpty()))
            continue;
        QByteArray name = e.name, data = e.data;
        xcb_auth_info_t auth {int(name.size()), name.data(), int(data.size()), data.data()};
        m_c = xcb_connect_to_display_with_auth_info(m_display.constData(), &auth, nullptr);
        if (!xcb_connection_has_error(m_c))
            break;
        disconnect();
    }
    if (!m_c)
        return false;
    std::unique_ptr<xcb_query_extension_reply_t, Free> security(
        xcb_query_extension_reply(m_c, xcb_query_extension(m_c, 8, "SECURITY"), nullptr));
    if (security && security->present)
        m_security = security->major_opcode;
    return true;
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
    const std::lock_guard lock(m_mutex);
    if (!connected() || m_security == 0)
        return {};
    // Those of the last customer, when his end did not revoke them, and any made from them.
    if (!revokeEvery())
        return {};
    auto made = generate();
    if (!made)
        return {};
    m_granted = true;
    m_server = serverOf(numberOf(m_display));
    Entry entry;
    entry.family = 0xffff; // any host's name for this display
    entry.number = QByteArray::number(numberOf(m_display));
    entry.name = cookieName;
    entry.data = made->second;
    return fileOf(entry);
}

bool DisplayAccess::revoke()
{
    const std::lock_guard lock(m_mutex);
    if (connected()) {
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
    const std::lock_guard lock(m_mutex);
    if (!connected())
        return -1;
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
