#include "admin/windows/KeyboardFocus.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QWindow>

#include <xcb/xcb.h>

namespace cafe::admin {

namespace {

xcb_connection_t* x11()
{
    auto* native = qApp ? qApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    return native ? native->connection() : nullptr;
}

bool hasXWindow(const QWidget* window)
{
    return window && window->isVisible() && window->testAttribute(Qt::WA_WState_Created);
}

} // namespace

bool giveKeyboardFocus(const QWidget& window)
{
    xcb_connection_t* c = x11();
    if (!c || !hasXWindow(&window))
        return false;
    xcb_set_input_focus(c, XCB_INPUT_FOCUS_PARENT, xcb_window_t(window.winId()), XCB_CURRENT_TIME);
    return true;
}

KeysAfterClose::KeysAfterClose(QObject* parent) : QObject(parent)
{
    if (qApp) {
        qApp->installNativeEventFilter(this);
        qApp->installEventFilter(this);
    }
}

void KeysAfterClose::follow(QWidget& gone, const QWidget& to)
{
    forget(gone);
    m_handed.removeIf([](const Handed& h) { return !h.to; });
    m_handed.append({gone.winId(), gone.windowHandle(), &to});
}

void KeysAfterClose::forget(const QWidget& window)
{
    const WId id = window.winId();
    m_handed.removeIf([id](const Handed& h) { return h.from == id; });
}

const QWidget* KeysAfterClose::targetOf(WId from) const
{
    for (const Handed& h : m_handed)
        if (h.from == from && hasXWindow(h.to))
            return h.to;
    return nullptr;
}

bool KeysAfterClose::sendOn(uint8_t type, uint8_t code, uint16_t state, uint32_t time, const QWidget& to)
{
    xcb_connection_t* c = x11();
    if (!c)
        return false;
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
    xcb_key_press_event_t sent{};
    sent.response_type = type;
    sent.detail = code;
    sent.time = time;
    sent.root = screen ? screen->root : XCB_NONE;
    sent.event = xcb_window_t(to.winId());
    sent.child = XCB_NONE;
    sent.state = state;
    sent.same_screen = 1;
    // No event mask: it goes to the window's own client, this program.
    xcb_send_event(c, 0, sent.event, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char*>(&sent));
    xcb_flush(c);
    ++m_onTheWay;
    m_way = &to;
    return true;
}

bool KeysAfterClose::eventFilter(QObject* watched, QEvent* event)
{
    // The program's own key events for a window that has hidden since the X server sent them.
    const QEvent::Type type = event->type();
    if ((type != QEvent::KeyPress && type != QEvent::KeyRelease && type != QEvent::ShortcutOverride)
        || m_handed.isEmpty() || !event->spontaneous() || !watched->isWindowType())
        return false;
    auto* window = static_cast<QWindow*>(watched);
    if (window->isVisible())
        return false;
    const QWidget* to = nullptr;
    for (const Handed& h : std::as_const(m_handed))
        if (h.fromWindow == window && hasXWindow(h.to))
            to = h.to;
    if (!to)
        return false;
    if (type == QEvent::ShortcutOverride) {
        // Taken as the hidden window's own key, so that none of its shortcuts runs; the key itself goes on.
        event->accept();
        return true;
    }
    // On X11 a key event's scan code is the key code and its native modifiers are the key's state.
    const auto* key = static_cast<const QKeyEvent*>(event);
    return sendOn(type == QEvent::KeyPress ? XCB_KEY_PRESS : XCB_KEY_RELEASE, uint8_t(key->nativeScanCode()),
        uint16_t(key->nativeModifiers()), uint32_t(key->timestamp()), *to);
}

bool KeysAfterClose::nativeEventFilter(const QByteArray& eventType, void* message, qintptr*)
{
    if (eventType != "xcb_generic_event_t" || (m_handed.isEmpty() && m_onTheWay == 0))
        return false;
    const auto* event = static_cast<const xcb_generic_event_t*>(message);
    const uint8_t kind = event->response_type & 0x7f;
    if (kind != XCB_KEY_PRESS && kind != XCB_KEY_RELEASE)
        return false;
    const auto* key = static_cast<const xcb_key_press_event_t*>(message);
    if (!hasXWindow(m_way))
        m_onTheWay = 0;
    if (m_onTheWay > 0 && (event->response_type & 0x80) != 0 && key->event == m_way->winId()) {
        --m_onTheWay; // one of those sent on, back
        return false;
    }
    const QWidget* to = targetOf(key->event);
    if (!to && m_onTheWay > 0)
        to = m_way;
    if (!to) {
        // The X server sends the keys where they were given now, so none for the window gone is left to come (and
        // its X window ID may be given to another window later).
        m_handed.removeIf([key](const Handed& h) { return !h.to || h.to->winId() == key->event; });
        return false;
    }
    return sendOn(kind, key->detail, key->state, key->time, *to);
}

} // namespace cafe::admin
