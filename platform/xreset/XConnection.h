#pragma once

#include <QByteArray>
#include <QDataStream>
#include <QMap>
#include <QStringList>

#include <xcb/xcb.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <type_traits>

namespace cafe::xreset {

struct FreeReply {
    void operator()(void* p) const { std::free(p); }
};
template <class T>
using Reply = std::unique_ptr<T, FreeReply>;

inline QByteArray bytes(const void* data, int length)
{
    return QByteArray(static_cast<const char*>(data), length);
}

// A reply or a part of one kept as it came: put back on the same server by the same build only.
template <class T>
QByteArray raw(const T& value)
{
    static_assert(std::is_trivially_copyable_v<T>);
    return bytes(&value, sizeof value);
}
template <class T>
T fromRaw(const QByteArray& data)
{
    T value {};
    std::memcpy(&value, data.constData(), std::min<size_t>(sizeof value, size_t(data.size())));
    return value;
}

class Connection {
public:
    explicit Connection(const QByteArray& display)
    {
        int number = 0;
        c = xcb_connect(display.isEmpty() ? nullptr : display.constData(), &number);
        if (xcb_connection_has_error(c))
            return;
        const xcb_setup_t* setup = xcb_get_setup(c);
        xcb_screen_iterator_t it = xcb_setup_roots_iterator(setup);
        for (int i = 0; i < number && it.rem; ++i)
            xcb_screen_next(&it);
        if (it.rem) {
            root = it.data->root;
            screen = *it.data;
        }
        minKey = setup->min_keycode;
        maxKey = setup->max_keycode;
    }
    ~Connection() { xcb_disconnect(c); }
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    bool ok() const { return !xcb_connection_has_error(c) && root != XCB_NONE; }
    bool has(xcb_extension_t* extension) const
    {
        const xcb_query_extension_reply_t* data = xcb_get_extension_data(c, extension);
        return data && data->present;
    }
    xcb_atom_t atom(const char* name, bool onlyIfExists = false) const
    {
        Reply<xcb_intern_atom_reply_t> reply(xcb_intern_atom_reply(c,
            xcb_intern_atom(c, onlyIfExists, quint16(std::strlen(name)), name), nullptr));
        return reply ? reply->atom : XCB_NONE;
    }
    // A request whose failure means the server was not put back.
    void check(xcb_void_cookie_t cookie, const char* what)
    {
        Reply<xcb_generic_error_t> error(xcb_request_check(c, cookie));
        if (error)
            failures << QStringLiteral("%1 (X error %2)").arg(QLatin1String(what)).arg(error->error_code);
    }
    // Waits until the server has handled all sent so far; errors of requests not checked are dropped.
    void sync()
    {
        std::free(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));
        while (xcb_generic_event_t* event = xcb_poll_for_event(c))
            std::free(event);
    }

    xcb_connection_t* c = nullptr;
    xcb_window_t root = XCB_NONE;
    xcb_screen_t screen {};
    quint8 minKey = 8;
    quint8 maxKey = 255;
    QStringList failures;
};

// Properties of one holder (the root window, an input device, an output), each as its type, format and value in
// one, so that two are equal when all three are.
using Properties = QMap<xcb_atom_t, QByteArray>;

inline QByteArray propertyValue(xcb_atom_t type, quint8 format, const void* data, int length)
{
    return bytes(&type, 4) + char(format) + bytes(data, length);
}

struct PropertyHolder {
    std::function<QList<xcb_atom_t>()> list;
    std::function<QByteArray(xcb_atom_t)> get; // empty: not there
    std::function<xcb_void_cookie_t(xcb_atom_t, xcb_atom_t type, quint8 format, quint32 count, const void* data)> set;
    std::function<xcb_void_cookie_t(xcb_atom_t)> remove;
};

inline Properties readProperties(const PropertyHolder& holder)
{
    Properties values;
    for (const xcb_atom_t atom : holder.list())
        if (const QByteArray value = holder.get(atom); !value.isEmpty())
            values.insert(atom, value);
    return values;
}

// Those that came since go, those changed or removed get their value back; `clear` go always.
inline void putBackProperties(Connection& x, const PropertyHolder& holder, const Properties& base, const char* what,
    const QList<xcb_atom_t>& clear = {})
{
    const Properties now = readProperties(holder);
    for (auto it = now.cbegin(); it != now.cend(); ++it)
        if (!base.contains(it.key()) || clear.contains(it.key()))
            x.check(holder.remove(it.key()), what);
    for (auto it = base.cbegin(); it != base.cend(); ++it) {
        if (clear.contains(it.key()) || now.value(it.key()) == it.value() || it.value().size() < 5)
            continue;
        const xcb_atom_t type = fromRaw<xcb_atom_t>(it.value());
        const quint8 format = quint8(it.value().at(4));
        const QByteArray data = it.value().mid(5);
        if (format != 8 && format != 16 && format != 32)
            continue;
        x.check(holder.set(it.key(), type, format, quint32(data.size() / (format / 8)), data.constData()), what);
    }
}

} // namespace cafe::xreset
