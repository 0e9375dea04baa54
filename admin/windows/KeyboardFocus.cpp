#include "admin/windows/KeyboardFocus.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QWindow>

#include <algorithm>
#include <utility>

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
    const WId id = gone.winId();
    m_handed.removeIf([id](const Handed& h) { return !h.to || h.from == id; });
    m_handed.append({id, gone.windowHandle(), &to});
    // What the X server sent the window that the program has not handed to it yet would be dropped: a hidden
    // window takes no keys, and one that a dialog still open blocks (an editor's, as its payment closes) gets none
    // at all. They go on now, and the program's own events of them are dropped when they come.
    QList<RawKey> pending;
    for (const RawKey& k : std::exchange(m_unread, {}))
        (k.window == id ? pending : m_unread).append(k);
    for (const RawKey& k : std::as_const(pending))
        if (const QWidget* target = targetOf(id, nullptr); target && sendOn(k.type, k.code, k.state, k.time, *target))
            m_resent.append(k);
    constexpr qsizetype kept = 64;
    if (m_resent.size() > kept)
        m_resent.remove(0, m_resent.size() - kept);
}

void KeysAfterClose::forget(const QWidget& window)
{
    const WId id = window.winId();
    m_handed.removeIf([id](const Handed& h) { return h.from == id; });
    m_resent.removeIf([id](const RawKey& k) { return k.window == id; });
}

const QWidget* KeysAfterClose::targetOf(WId from, const QWindow* fromWindow) const
{
    // Along a chain of windows that closed one after the other (a payment, then the editor that opened it): the
    // keys of the first go where those of the last went.
    for (qsizetype step = 0; step < m_handed.size(); ++step) {
        const QWidget* to = nullptr;
        for (const Handed& h : m_handed)
            if (h.to && (fromWindow ? h.fromWindow == fromWindow : h.from == from))
                to = h.to;
        if (!to || hasXWindow(to))
            return to;
        from = to->winId();
        fromWindow = to->windowHandle();
        if (!fromWindow)
            return nullptr;
    }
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
        || !event->spontaneous() || !watched->isWindowType())
        return false;
    auto* window = static_cast<QWindow*>(watched);
    // On X11 a key event's scan code is the key code and its native modifiers are the key's state.
    const auto* key = static_cast<const QKeyEvent*>(event);
    const uint8_t kind = type == QEvent::KeyRelease ? XCB_KEY_RELEASE : XCB_KEY_PRESS;
    const auto same = [&](const RawKey& k) {
        return k.window == window->winId() && k.type == kind && k.code == key->nativeScanCode()
            && k.time == key->timestamp();
    };
    // The program hands its keys on in the order the X server sent them: those before this one are handed or
    // were dropped.
    if (const auto it = std::find_if(m_unread.begin(), m_unread.end(), same); it != m_unread.end())
        m_unread.erase(m_unread.begin(), it + 1);
    if (const auto it = std::find_if(m_resent.begin(), m_resent.end(), same); it != m_resent.end()) {
        if (type != QEvent::ShortcutOverride)
            m_resent.erase(it);
        event->accept();
        return true;
    }
    if (m_handed.isEmpty() || window->isVisible())
        return false;
    const QWidget* to = targetOf(0, window);
    if (!to)
        return false;
    if (type == QEvent::ShortcutOverride) {
        // Taken as the hidden window's own key, so that none of its shortcuts runs; the key itself goes on.
        event->accept();
        return true;
    }
    return sendOn(type == QEvent::KeyPress ? XCB_KEY_PRESS : XCB_KEY_RELEASE, uint8_t(key->nativeScanCode()),
        uint16_t(key->nativeModifiers()), uint32_t(key->timestamp()), *to);
}

bool KeysAfterClose::nativeEventFilter(const QByteArray& eventType, void* message, qintptr*)
{
    if (eventType != "xcb_generic_event_t")
        return false;
    const auto* event = static_cast<const xcb_generic_event_t*>(message);
    const uint8_t kind = event->response_type & 0x7f;
    if (kind != XCB_KEY_PRESS && kind != XCB_KEY_RELEASE)
        return false;
    const auto* key = static_cast<const xcb_key_press_event_t*>(message);
    if (!sendsOn(event->response_type, *key)) {
        constexpr qsizetype kept = 64;
        if (m_unread.size() >= kept)
            m_unread.removeFirst();
        m_unread.append({key->event, kind, key->detail, key->state, key->time});
        return false;
    }
    return true;
}

bool KeysAfterClose::sendsOn(uint8_t responseType, const xcb_key_press_event_t& keyEvent)
{
    if (m_handed.isEmpty() && m_onTheWay == 0)
        return false;
    const xcb_key_press_event_t* key = &keyEvent;
    const uint8_t kind = responseType & 0x7f;
    if (!hasXWindow(m_way))
        m_onTheWay = 0;
    if (m_onTheWay > 0 && (responseType & 0x80) != 0 && key->event == m_way->winId()) {
        --m_onTheWay; // one of those sent on, back
        return false;
    }
    const QWidget* to = targetOf(key->event, nullptr);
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
