/*
 * Asks the X server, over Qt's own connection, which window the root names as active, then rules
 * out our own widgets, windows that are not viewable and windows with this process's id. Each
 * query waits for its reply, so one call costs several round trips.
 */
#include "admin/windows/ActiveProgram.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QWidget>

#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>
#include <memory>

namespace cafe::admin {

namespace {

// xcb replies come from malloc, so they must go back through free() and not delete.
struct FreeReply {
    void operator()(void* p) const { std::free(p); }
};

xcb_atom_t atom(xcb_connection_t* c, const char* name)
{
    // The 1 means only if it exists: a name nobody has interned gives XCB_NONE and creates no
    // atom.
    std::unique_ptr<xcb_intern_atom_reply_t, FreeReply> reply(
        xcb_intern_atom_reply(c, xcb_intern_atom(c, 1, quint16(std::strlen(name)), name), nullptr));
    return reply ? reply->atom : XCB_NONE;
}

} // namespace

bool anotherProgramIsActive()
{
    auto* native = qApp ? qApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    xcb_connection_t* c = native ? native->connection() : nullptr;
    if (!c)
        return false;
    const xcb_atom_t active = atom(c, "_NET_ACTIVE_WINDOW");
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
    if (active == XCB_NONE || !screen)
        return false;
    std::unique_ptr<xcb_get_property_reply_t, FreeReply> reply(xcb_get_property_reply(
        c, xcb_get_property(c, 0, screen->root, active, XCB_ATOM_WINDOW, 0, 1), nullptr));
    // The length is in bytes and is 0 when the property is absent or of another type, so the value
    // is read only when a whole window id is there.
    if (!reply || xcb_get_property_value_length(reply.get()) < int(sizeof(xcb_window_t)))
        return false;
    const xcb_window_t window = *static_cast<const xcb_window_t*>(xcb_get_property_value(reply.get()));
    if (window == XCB_NONE || window == screen->root || QWidget::find(WId(window)))
        return false;
    // The window manager may still name a dialog of ours that has closed (and gone): only a shown window that
    // says it is not of this process is another program's.
    std::unique_ptr<xcb_get_window_attributes_reply_t, FreeReply> attributes(
        xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, window), nullptr));
    if (!attributes || attributes->map_state != XCB_MAP_STATE_VIEWABLE)
        return false;
    const xcb_atom_t pidAtom = atom(c, "_NET_WM_PID");
    std::unique_ptr<xcb_get_property_reply_t, FreeReply> pid(pidAtom == XCB_NONE ? nullptr
        : xcb_get_property_reply(c, xcb_get_property(c, 0, window, pidAtom, XCB_ATOM_CARDINAL, 0, 1), nullptr));
    // A viewable window that tells no process id counts as another program's.
    return !pid || xcb_get_property_value_length(pid.get()) < 4
        || *static_cast<const quint32*>(xcb_get_property_value(pid.get())) != quint32(QCoreApplication::applicationPid());
}

} // namespace cafe::admin
