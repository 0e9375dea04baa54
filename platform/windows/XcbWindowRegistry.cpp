/*
 * Reads and changes an X11 desktop by requests that wait for the server's answer. The constructor
 * connects, picks the screen and interns the atoms; after that the public methods check
 * isConnected() and hand the work to Connection. topLevels() turns the root's children into client
 * windows and feeds listing, searching and panel switching alike. The window tree and properties
 * are read afresh on each call, so a window may vanish between two requests, and a failed reply
 * then counts as an absent value. Methods that change something end in sync().
 */
#include "platform/windows/XcbWindowRegistry.h"

#include <xcb/xcb.h>
#include <xcb/xcb_ewmh.h>

#include <cstdlib>
#include <cstring>

namespace cafe {

namespace {

// xcb hands out replies allocated with malloc, so they have to be released with free rather than
// delete.
template <typename T>
struct FreeReply {
    void operator()(T* p) const { std::free(p); }
};
template <typename T>
using Reply = std::unique_ptr<T, FreeReply<T>>;

} // namespace

struct XcbWindowRegistry::Connection {
    xcb_connection_t* c = nullptr;
    xcb_screen_t* screen = nullptr;
    xcb_ewmh_connection_t ewmh {};
    // Set once the EWMH atoms have arrived. Without them pids read as 0, titles come from WM_NAME,
    // no window counts as a dock and raise() just restacks.
    bool ewmhReady = false;
    xcb_atom_t wmState = XCB_NONE;
    xcb_atom_t wmProtocols = XCB_NONE;
    xcb_atom_t wmDeleteWindow = XCB_NONE;
    xcb_atom_t wmUser = XCB_NONE;

    // The EWMH data goes before the connection it was set up on. After a failed connect both
    // conditions are false and nothing is released.
    ~Connection()
    {
        if (ewmhReady)
            xcb_ewmh_connection_wipe(&ewmh);
        if (c)
            xcb_disconnect(c);
    }

    // The 0 lets the server create a missing atom, so XCB_NONE comes back just when the request
    // itself fails.
    xcb_atom_t atom(const char* name)
    {
        Reply<xcb_intern_atom_reply_t> reply(
            xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, static_cast<uint16_t>(std::strlen(name)), name), nullptr));
        return reply ? reply->atom : XCB_NONE;
    }

    // The limit counts 32-bit units: the default 1024 reads up to 4096 bytes and cuts off the
    // rest. A missing property still gives a reply, with type XCB_NONE; a null reply means the
    // request failed, for instance because the window is gone. Callers have to check for both.
    Reply<xcb_get_property_reply_t> property(xcb_window_t window, xcb_atom_t name, uint32_t longs = 1024)
    {
        return Reply<xcb_get_property_reply_t>(xcb_get_property_reply(
            c, xcb_get_property(c, 0, window, name, XCB_GET_PROPERTY_TYPE_ANY, 0, longs), nullptr));
    }

    bool hasProperty(xcb_window_t window, xcb_atom_t name)
    {
        // Zero units transfer no value, yet the reply still carries the type, which is enough to
        // tell whether the property is there.
        const auto reply = property(window, name, 0);
        return reply && reply->type != XCB_NONE;
    }

    // Asking for the attributes of an unknown window yields an error and hence a null reply. The
    // test for 0 comes first and saves that round trip.
    bool exists(xcb_window_t window)
    {
        return window != 0
            && Reply<xcb_get_window_attributes_reply_t>(
                   xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, window), nullptr))
            != nullptr;
    }

    QList<xcb_window_t> children(xcb_window_t window, xcb_window_t* parent = nullptr)
    {
        QList<xcb_window_t> list;
        Reply<xcb_query_tree_reply_t> tree(xcb_query_tree_reply(c, xcb_query_tree(c, window), nullptr));
        if (!tree)
            return list;
        if (parent)
            *parent = tree->parent;
        // This points into the reply's own memory, so the ids are copied into the list before tree
        // is released.
        const xcb_window_t* kids = xcb_query_tree_children(tree.get());
        const int count = xcb_query_tree_children_length(tree.get());
        for (int i = 0; i < count; ++i)
            list.append(kids[i]);
        return list; // bottom of the stacking order first
    }

    // The descendant that a window manager marked with WM_STATE, depth first.
    xcb_window_t clientBelow(xcb_window_t frame, int depth = 0)
    {
        // The frame's own children are read at depth 0 and the last ones at depth 8, so a client
        // is found down to nine levels below the frame.
        if (depth > 8)
            return XCB_NONE;
        const QList<xcb_window_t> kids = children(frame);
        // Siblings are tested from the top down, and the whole level comes before any subtree: a
        // marked child wins over a marked grandchild.
        for (auto it = kids.crbegin(); it != kids.crend(); ++it) {
            if (hasProperty(*it, wmState))
                return *it;
        }
        for (auto it = kids.crbegin(); it != kids.crend(); ++it) {
            if (const xcb_window_t found = clientBelow(*it, depth + 1))
                return found;
        }
        return XCB_NONE;
    }

    // Every root child stands for one top-level window: itself, or the client inside a window manager's frame.
    QList<xcb_window_t> topLevels()
    {
        QList<xcb_window_t> list;
        const QList<xcb_window_t> kids = children(screen->root);
        // Walked backwards because the server lists the bottom window first. With root children A,
        // F from the bottom up, where F frames the client C, the result is C, A.
        for (auto it = kids.crbegin(); it != kids.crend(); ++it) {
            if (hasProperty(*it, wmState)) {
                list.append(*it);
            } else if (const xcb_window_t client = clientBelow(*it)) {
                list.append(client);
            } else {
                // No WM_STATE anywhere, as when no window manager runs: the root child itself is
                // the window.
                list.append(*it);
            }
        }
        return list;
    }

    qint64 pidOf(xcb_window_t window)
    {
        uint32_t pid = 0;
        if (ewmhReady && xcb_ewmh_get_wm_pid_reply(&ewmh, xcb_ewmh_get_wm_pid(&ewmh, window), &pid, nullptr))
            return pid;
        return 0;
    }

    QString titleOf(xcb_window_t window)
    {
        // The UTF-8 name of EWMH takes precedence. If that property is there but empty, the title
        // is empty and WM_NAME is not consulted.
        if (ewmhReady) {
            xcb_ewmh_get_utf8_strings_reply_t name {};
            if (xcb_ewmh_get_wm_name_reply(&ewmh, xcb_ewmh_get_wm_name(&ewmh, window), &name, nullptr)) {
                // The name has no terminating zero, so its length is passed along; the text is
                // copied before the wipe frees it.
                const QString text = QString::fromUtf8(name.strings, static_cast<qsizetype>(name.strings_len));
                xcb_ewmh_get_utf8_strings_reply_wipe(&name);
                return text;
            }
        }
        const auto reply = property(window, XCB_ATOM_WM_NAME);
        if (!reply || reply->type == XCB_NONE)
            return {};
        return QString::fromLatin1(static_cast<const char*>(xcb_get_property_value(reply.get())),
                                   xcb_get_property_value_length(reply.get()));
    }

    // WM_CLASS holds the instance name and the class name; the class name is the window's class.
    QString classOf(xcb_window_t window)
    {
        const auto reply = property(window, XCB_ATOM_WM_CLASS);
        if (!reply || reply->type == XCB_NONE)
            return {};
        const QByteArray value(static_cast<const char*>(xcb_get_property_value(reply.get())),
                               xcb_get_property_value_length(reply.get()));
        // Both names end in a zero byte: "zc\0ZorvaneClient\0" splits into "zc", "ZorvaneClient"
        // and an empty part, and index 1 is the class. A value without a zero byte gives one part,
        // which then serves as the class.
        const QList<QByteArray> parts = value.split('\0');
        return parts.size() > 1 ? QString::fromLatin1(parts.at(1)) : QString::fromLatin1(parts.value(0));
    }

    bool ownedOf(xcb_window_t window)
    {
        const auto reply = property(window, XCB_ATOM_WM_TRANSIENT_FOR);
        // A window id takes 4 bytes; a shorter value must not be read as one.
        if (!reply || reply->type == XCB_NONE || xcb_get_property_value_length(reply.get()) < 4)
            return false;
        return *static_cast<const uint32_t*>(xcb_get_property_value(reply.get())) != XCB_NONE;
    }

    // A window may list several types, so one dock entry among them is enough.
    bool isDock(xcb_window_t window)
    {
        if (!ewmhReady)
            return false;
        xcb_ewmh_get_atoms_reply_t types {};
        if (!xcb_ewmh_get_wm_window_type_reply(&ewmh, xcb_ewmh_get_wm_window_type(&ewmh, window), &types, nullptr))
            return false;
        bool dock = false;
        for (uint32_t i = 0; i < types.atoms_len; ++i)
            dock = dock || types.atoms[i] == ewmh._NET_WM_WINDOW_TYPE_DOCK;
        xcb_ewmh_get_atoms_reply_wipe(&types);
        return dock;
    }

    // The root child that holds the window (its frame, or itself).
    xcb_window_t outermost(xcb_window_t window)
    {
        // Climbs until the parent is the root. XCB_NONE as parent means that window is the root
        // itself. The bound of 16 steps keeps the loop finite while windows are being reparented.
        for (int depth = 0; depth < 16; ++depth) {
            xcb_window_t parent = XCB_NONE;
            Reply<xcb_query_tree_reply_t> tree(xcb_query_tree_reply(c, xcb_query_tree(c, window), nullptr));
            if (!tree)
                return XCB_NONE;
            parent = tree->parent;
            if (parent == screen->root || parent == XCB_NONE)
                return window;
            window = parent;
        }
        return window;
    }

    // A round trip: the server has carried out every request sent before it returns.
    void sync() { std::free(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr)); }

    // The send itself is unchecked, so the window and the atom are tested beforehand. True means
    // the message went out, not that the program acted on it.
    bool sendClientMessage(xcb_window_t window, xcb_atom_t type, uint32_t d0, uint32_t d1)
    {
        if (!exists(window) || type == XCB_NONE)
            return false;
        xcb_client_message_event_t event {};
        event.response_type = XCB_CLIENT_MESSAGE;
        // Makes the server treat the data as 32-bit words, the form in which d0 and d1 are stored.
        event.format = 32;
        event.window = window;
        event.type = type;
        event.data.data32[0] = d0;
        event.data.data32[1] = d1;
        // With an empty event mask the server delivers the event to the client that created the
        // window, whatever events it selected.
        xcb_send_event(c, 0, window, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char*>(&event));
        sync();
        return true;
    }
};

XcbWindowRegistry::XcbWindowRegistry(const QByteArray& display)
    : m_x(std::make_unique<Connection>())
{
    int screenNumber = 0;
    m_x->c = xcb_connect(display.isEmpty() ? nullptr : display.constData(), &screenNumber);
    if (xcb_connection_has_error(m_x->c)) {
        // Even a failed connect returns an object that has to be released. Setting c to null
        // afterwards makes isConnected() false and keeps the destructor from disconnecting again.
        xcb_disconnect(m_x->c);
        m_x->c = nullptr;
        return;
    }
    xcb_screen_iterator_t it = xcb_setup_roots_iterator(xcb_get_setup(m_x->c));
    // The display name may pick a screen: ":0.1" gives screenNumber 1, so the iterator advances
    // once.
    for (int i = 0; i < screenNumber && it.rem; ++i)
        xcb_screen_next(&it);
    m_x->screen = it.data;
    xcb_intern_atom_cookie_t* cookies = xcb_ewmh_init_atoms(m_x->c, &m_x->ewmh);
    m_x->ewmhReady = xcb_ewmh_init_atoms_replies(&m_x->ewmh, cookies, nullptr) != 0;
    m_x->wmState = m_x->atom("WM_STATE");
    m_x->wmProtocols = m_x->atom("WM_PROTOCOLS");
    m_x->wmDeleteWindow = m_x->atom("WM_DELETE_WINDOW");
    m_x->wmUser = m_x->atom("WM_USER");
}

// Defined here because unique_ptr needs the complete Connection to delete it, and the header
// merely declares that type.
XcbWindowRegistry::~XcbWindowRegistry() = default;

bool XcbWindowRegistry::isConnected() const
{
    return m_x->c != nullptr && m_x->screen != nullptr;
}

QList<TopLevelWindow> XcbWindowRegistry::topLevelWindows()
{
    QList<TopLevelWindow> list;
    if (!isConnected())
        return list;
    for (const xcb_window_t window : m_x->topLevels()) {
        TopLevelWindow entry;
        entry.handle = window;
        entry.pid = m_x->pidOf(window);
        entry.hasParent = m_x->ownedOf(window);
        entry.title = m_x->titleOf(window);
        entry.className = m_x->classOf(window);
        list.append(entry);
    }
    return list;
}

// The topmost match wins, and with neither criterion given that is the topmost window. The class
// is requested just for windows whose title has passed.
WindowHandle XcbWindowRegistry::findWindow(const std::optional<QString>& title,
                                           const std::optional<QString>& className)
{
    if (!isConnected())
        return 0;
    for (const xcb_window_t window : m_x->topLevels()) {
        if (title && m_x->titleOf(window) != *title)
            continue;
        if (className && m_x->classOf(window).compare(*className, Qt::CaseInsensitive) != 0)
            continue;
        return window;
    }
    return 0;
}

qint64 XcbWindowRegistry::windowPid(WindowHandle window)
{
    if (!isConnected() || window == 0)
        return 0;
    return m_x->pidOf(window);
}

bool XcbWindowRegistry::requestClose(WindowHandle window)
{
    // The protocol travels as the first data word and the time as the second. The program receives
    // a request and decides itself whether to close.
    return isConnected() && m_x->sendClientMessage(window, m_x->wmProtocols, m_x->wmDeleteWindow, XCB_CURRENT_TIME);
}

bool XcbWindowRegistry::sendUserRequest(WindowHandle window)
{
    return isConnected() && m_x->sendClientMessage(window, m_x->wmUser, 0, 0);
}

bool XcbWindowRegistry::raise(WindowHandle window)
{
    if (!isConnected() || !m_x->exists(window))
        return false;
    // Stacking order holds among siblings, so for a framed client the frame has to move; raising
    // the client would merely reorder it inside the frame.
    const xcb_window_t outer = m_x->outermost(window);
    const uint32_t above = XCB_STACK_MODE_ABOVE;
    xcb_configure_window(m_x->c, outer, XCB_CONFIG_WINDOW_STACK_MODE, &above);
    // A window manager decides about stacking and focus itself; ask it as well.
    if (m_x->ewmhReady)
        xcb_ewmh_request_change_active_window(&m_x->ewmh, 0, window, XCB_EWMH_CLIENT_SOURCE_TYPE_OTHER,
                                              XCB_CURRENT_TIME, XCB_NONE);
    m_x->sync();
    return true;
}

void XcbWindowRegistry::setPanelsVisible(bool visible)
{
    if (!isConnected())
        return;
    // The list includes unmapped windows, which is how panels hidden by an earlier call are found
    // again when they are to be shown.
    for (const xcb_window_t window : m_x->topLevels()) {
        if (!m_x->isDock(window))
            continue;
        if (visible)
            xcb_map_window(m_x->c, window);
        else
            xcb_unmap_window(m_x->c, window);
    }
    m_x->sync();
}

} // namespace cafe
