#include "admin/windows/KeyboardFocus.h"

#include "admin/core/BackgroundCall.h"

#include <QApplication>
#include <QWindow>

#include <xcb/xcb.h>

namespace cafe::admin {

namespace {

xcb_connection_t* x11()
{
    auto* native = qApp ? qApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    return native ? native->connection() : nullptr;
}

// A key sent on carries a state bit the X server leaves unused (above the group): a key typed meanwhile with the same
// code in the same millisecond is no key coming back.
constexpr uint16_t sentOnMark = 0x8000;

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
    if (!qApp)
        return;
    qApp->installEventFilter(this);
    // The program names the window that has the focus right after it told it so.
    connect(qApp, &QGuiApplication::focusWindowChanged, this, &KeysAfterClose::sendOn, Qt::QueuedConnection);
    m_bound.setSingleShot(true);
    connect(&m_bound, &QTimer::timeout, this, [this] {
        m_held.clear();
        m_onTheWay.clear();
        m_again = 0;
    });
}

KeysAfterClose::~KeysAfterClose() = default;

KeysAfterClose::Key KeysAfterClose::keyOf(const QKeyEvent& e, QEvent::Type type)
{
    // On X11 a key event's scan code is the key code and its native modifiers are the key's state.
    return {type == QEvent::KeyRelease, uint8_t(e.nativeScanCode()), uint16_t(e.nativeModifiers() & ~sentOnMark),
        uint32_t(e.timestamp()), 0};
}

bool KeysAfterClose::eventFilter(QObject* watched, QEvent* event)
{
    const QEvent::Type type = event->type();
    if (type == QEvent::Hide && watched->isWidgetType()) {
        borrowModal(*static_cast<QWidget*>(watched));
        return false;
    }
    // The window system's keys come to a window, a key press's shortcut check first.
    if ((type != QEvent::KeyPress && type != QEvent::KeyRelease && type != QEvent::ShortcutOverride)
        || !event->spontaneous() || !watched->isWindowType())
        return false;
    const Key k = keyOf(*static_cast<const QKeyEvent*>(event), type);
    if (type == QEvent::KeyPress && m_press.window == watched && m_press.key == k) {
        // Its shortcut check came first and decided.
        m_press.window = nullptr;
        return m_press.held;
    }
    m_press.window = nullptr;
    // A key sent on comes back in the order sent; those before it that have not come are gone (the program drops
    // the keys of a window that a dialog opened meanwhile blocks). One not sent on was typed later and waits behind
    // them.
    const bool sentOn = static_cast<const QKeyEvent*>(event)->nativeModifiers() & sentOnMark;
    qsizetype sent = 0;
    while (sentOn && sent < m_onTheWay.size() && !(m_onTheWay[sent] == k))
        ++sent;
    const bool back = sentOn && sent < m_onTheWay.size();
    Key kept = k;
    if (back) {
        kept = m_onTheWay[sent];
        m_onTheWay.remove(0, sent + 1);
    }
    if (back && m_onTheWay.isEmpty() && m_held.isEmpty())
        m_bound.stop();
    const bool visible = static_cast<const QWindow*>(watched)->isVisible();
    // One back waits behind those typed before it that came back to a hidden window; one sent on that is no longer
    // on the way was dropped meanwhile.
    const bool hold = sentOn ? !back || !visible || m_again > 0
                             : !visible || !m_held.isEmpty() || !m_onTheWay.isEmpty();
    if (type == QEvent::ShortcutOverride)
        m_press = {watched, k, hold};
    if (!hold)
        return false;
    // Taken as the hidden window's own key, so that none of its shortcuts runs; the key itself goes on.
    event->accept();
    // One that comes back to a hidden window again and again finds no taker.
    constexpr int sendsAtMost = 3;
    if (!sentOn)
        m_held.append(k);
    else if (back && kept.sends < sendsAtMost)
        // Sent again behind those that came back before it, before those typed later.
        m_held.insert(m_again++, kept);
    sendOn();
    return true;
}

void KeysAfterClose::borrowModal(QWidget& hidden)
{
    if (!hidden.isWindow() || (hidden.windowType() != Qt::Dialog && hidden.windowType() != Qt::Sheet))
        return;
    // A window that lent its place goes: the ones it took in go back to their own.
    for (qsizetype i = m_lent.size() - 1; i >= 0; --i)
        if (!m_lent[i].window || !m_lent[i].modal || m_lent[i].modal == hidden.windowHandle()) {
            if (m_lent[i].window)
                m_lent[i].window->setTransientParent(m_lent[i].parent);
            m_lent.remove(i);
        }
    QWindow* window = hidden.windowHandle();
    const QWidget* modal = QApplication::activeModalWidget();
    if (!window || !modal || modal == &hidden || !modal->windowHandle()
        || modal->windowHandle()->isAncestorOf(window, QWindow::IncludeTransients))
        return;
    // The program delivers no key to a window that a dialog still open blocks, not even to a hidden one: keys the
    // closed dialog was sent while it closed would be lost. It is the open dialog's own until that goes.
    m_lent.append({window, window->transientParent(), modal->windowHandle()});
    window->setTransientParent(modal->windowHandle());
}

bool KeysAfterClose::canSendOn()
{
    const QWidget* active = QApplication::activeWindow();
    const QWidget* modal = QApplication::activeModalWidget();
    const QWindow* focus = QGuiApplication::focusWindow();
    return active && active->isVisible() && (!modal || modal == active) && focus && focus->isVisible()
        && focus->handle();
}

void KeysAfterClose::sendOn()
{
    if (m_held.isEmpty())
        return;
    xcb_connection_t* c = x11();
    if (!c) {
        m_held.clear();
        return;
    }
    if (!canSendOn()) {
        if (!m_bound.isActive())
            m_bound.start(heldAtMost);
        return;
    }
    // Those to go again were typed before the ones still on the way: they go once these are back too.
    if (m_again > 0 && !m_onTheWay.isEmpty())
        return;
    // As the window system's input again: the program holds it back while a call waits or a list is read, and a
    // key press is a shortcut first.
    const xcb_window_t to = xcb_window_t(QGuiApplication::focusWindow()->winId());
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
    for (const Key& k : std::as_const(m_held)) {
        xcb_key_press_event_t sent{};
        sent.response_type = k.release ? XCB_KEY_RELEASE : XCB_KEY_PRESS;
        sent.detail = k.code;
        sent.time = k.time;
        sent.root = screen ? screen->root : XCB_NONE;
        sent.event = to;
        sent.child = XCB_NONE;
        sent.state = k.state | sentOnMark;
        sent.same_screen = 1;
        // No event mask: it goes to the window's own client, this program.
        xcb_send_event(c, 0, to, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char*>(&sent));
        m_onTheWay.append(k);
        ++m_onTheWay.last().sends;
    }
    xcb_flush(c);
    m_held.clear();
    m_again = 0;
    m_bound.start(heldAtMost);
}

ClosedWindowsKept::ClosedWindowsKept(Clock& clock, QObject* parent) : QObject(parent), m_clock(clock) {}

ClosedWindowsKept::~ClosedWindowsKept()
{
    for (Kept& k : m_kept)
        delete k.owner.data();
}

void ClosedWindowsKept::keep(QObject* owner)
{
    m_kept.push_back({owner, nullptr});
    // The keys held back while a call waits come once it is done.
    BackgroundCall::whenIdle(this, [this, kept = QPointer<QObject>(owner)] {
        for (Kept& k : m_kept)
            if (k.owner == kept && kept)
                k.timer = m_clock.once(keptFor, [this, owner = kept.data()] { release(owner); });
    });
}

void ClosedWindowsKept::release(QObject* owner)
{
    m_kept.remove_if([owner](const Kept& k) {
        if (k.owner && k.owner != owner)
            return false;
        if (k.owner)
            k.owner->deleteLater();
        return true;
    });
}

} // namespace cafe::admin
