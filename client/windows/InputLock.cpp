#include "client/windows/InputLock.h"

#include <QApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QSocketNotifier>
#include <QWindow>
#include <QtGui/qguiapplication_platform.h>

#include <xcb/xcb.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <set>

namespace cafe::client {

namespace {

xcb_connection_t* x11()
{
    auto* native = qApp ? qApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    return native ? native->connection() : nullptr;
}

// Owner events: the client's own windows get their input as usual, everything else goes to the grab window.
bool grabKeyboard(xcb_connection_t* c, xcb_window_t window)
{
    auto* reply = xcb_grab_keyboard_reply(
        c, xcb_grab_keyboard(c, 1, window, XCB_CURRENT_TIME, XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC), nullptr);
    const bool ok = reply && reply->status == XCB_GRAB_STATUS_SUCCESS;
    std::free(reply);
    return ok;
}

bool grabPointer(xcb_connection_t* c, xcb_window_t window)
{
    const uint16_t events = XCB_EVENT_MASK_BUTTON_PRESS | XCB_EVENT_MASK_BUTTON_RELEASE
        | XCB_EVENT_MASK_POINTER_MOTION | XCB_EVENT_MASK_ENTER_WINDOW | XCB_EVENT_MASK_LEAVE_WINDOW;
    auto* reply = xcb_grab_pointer_reply(c,
        xcb_grab_pointer(c, 1, window, events, XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC, XCB_NONE, XCB_NONE,
            XCB_CURRENT_TIME),
        nullptr);
    const bool ok = reply && reply->status == XCB_GRAB_STATUS_SUCCESS;
    std::free(reply);
    return ok;
}

bool isDialogLike(const QWidget* w)
{
    const Qt::WindowType type = w->windowType();
    return type == Qt::Window || type == Qt::Dialog;
}

// Replies on the watch connection; an error (a window that is gone) is dropped with the reply.
template <class Reply, class Cookie>
std::unique_ptr<Reply, decltype(&std::free)> ask(Reply* (*reply)(xcb_connection_t*, Cookie, xcb_generic_error_t**),
    xcb_connection_t* c, Cookie cookie)
{
    xcb_generic_error_t* error = nullptr;
    Reply* answer = reply(c, cookie, &error);
    std::free(error);
    return {answer, &std::free};
}

// The root's child that holds the window (its window manager's frame, or itself); none when it is gone.
std::optional<xcb_window_t> topOf(xcb_connection_t* c, xcb_window_t window, xcb_window_t root)
{
    for (int depth = 0; depth < 32; ++depth) {
        const auto tree = ask(xcb_query_tree_reply, c, xcb_query_tree(c, window));
        if (!tree)
            return std::nullopt;
        if (tree->parent == root || tree->parent == XCB_NONE)
            return window;
        window = tree->parent;
    }
    return std::nullopt;
}

// The window's place on the root; none when it is gone.
std::optional<QRect> placeOf(xcb_connection_t* c, xcb_window_t window, xcb_window_t root)
{
    const auto geometry = ask(xcb_get_geometry_reply, c, xcb_get_geometry(c, window));
    const auto at = ask(xcb_translate_coordinates_reply, c, xcb_translate_coordinates(c, window, root, 0, 0));
    if (!geometry || !at)
        return std::nullopt;
    return QRect(at->dst_x, at->dst_y, geometry->width, geometry->height);
}

// A window that shows on the screen: mapped with its parents, drawn, and on the screen.
bool showsOn(xcb_connection_t* c, xcb_window_t window, xcb_window_t root, const QRect& screen)
{
    const auto attributes = ask(xcb_get_window_attributes_reply, c, xcb_get_window_attributes(c, window));
    if (!attributes || attributes->map_state != XCB_MAP_STATE_VIEWABLE
        || attributes->_class != XCB_WINDOW_CLASS_INPUT_OUTPUT)
        return false;
    const std::optional<QRect> place = placeOf(c, window, root);
    return place && place->intersects(screen);
}

// Whether a window of another program that the window manager stacks (`managed`, its list) lies above `level` among
// the root's `children` and shows within `within`.
bool otherAbove(xcb_connection_t* c, xcb_window_t root, xcb_get_property_reply_t* managed,
    const xcb_window_t* children, int count, int level, const QRect& within)
{
    std::set<xcb_window_t> own;
    for (QWindow* w : QGuiApplication::allWindows()) {
        if (w->handle() && w->isVisible())
            own.insert(static_cast<xcb_window_t>(w->winId()));
    }
    const auto* clients = static_cast<const xcb_window_t*>(xcb_get_property_value(managed));
    const int clientCount = xcb_get_property_value_length(managed) / int(sizeof(xcb_window_t));
    for (int i = 0; i < clientCount; ++i) {
        if (own.count(clients[i]))
            continue;
        const auto top = topOf(c, clients[i], root);
        const int above = top ? int(std::find(children, children + count, *top) - children) : count;
        if (above < count && above > level && showsOn(c, *top, root, within))
            return true;
    }
    return false;
}

} // namespace

InputLock::InputLock(Clock& clock, QObject* parent) : QObject(parent), m_clock(clock)
{
    m_retake = m_clock.every(RetakeInterval, [this] { watch(); });
    m_retake->stop();
    m_react = m_clock.once(ReactDelay, [this] { watch(); });
    m_react->stop();
    m_settle = m_clock.once(SettleTime, [this] {
        m_settle->stop();
        watch();
    });
    m_settle->stop();
    qApp->installEventFilter(this);
}

InputLock::~InputLock()
{
    release();
    closeWatch();
}

void InputLock::hold(QWidget* keyboard, QWidget* pointer, std::function<void()> refocus)
{
    m_keyboard = keyboard;
    m_pointer = pointer;
    m_refocus = std::move(refocus);
    m_holding = true;
    m_retake->start();
    openWatch();
    // A message shown before the lock came up stays above it.
    raiseOpen();
}

void InputLock::release()
{
    if (!m_holding)
        return;
    m_holding = false;
    if (!m_kept)
        m_retake->stop();
    m_react->stop();
    m_settle->stop();
    ungrab();
}

void InputLock::holdAlsoOver(QWidget* window)
{
    m_also = window;
    retake();
}

// The staff's own window stands over the lock: the grab stays, but the lock is not restacked over it.
bool InputLock::standingAside() const
{
    return m_also && m_also->isVisible();
}

QWidget* InputLock::top() const
{
    for (auto it = m_shown.crbegin(); it != m_shown.crend(); ++it) {
        QWidget* w = *it;
        if (w && w != m_keyboard && w != m_pointer && w->isVisible() && w->isWindow() && isDialogLike(w))
            return w;
    }
    return m_keyboard;
}

bool InputLock::retake()
{
    if (m_watch) // what the looks left queued
        readWatch();
    if (!m_holding || !m_keyboard || !m_pointer || !m_keyboard->isVisible() || !m_pointer->isVisible()
        || QApplication::activePopupWidget())
        return false;
    xcb_connection_t* c = x11();
    if (!c)
        return false;
    // Both grabs to the window that is to get the keys. The pointer's grab reports clicks on the client's own
    // windows as usual; with the lock screen as its window, the clicks elsewhere go nowhere.
    QWidget* holder = top();
    QWidget* clicks = holder == m_keyboard ? m_pointer.data() : holder;
    const bool keyboard = grabKeyboard(c, static_cast<xcb_window_t>(holder->winId()));
    const bool pointer = grabPointer(c, static_cast<xcb_window_t>(clicks->winId()));
    xcb_flush(c);
    return keyboard && pointer;
}

void InputLock::raiseOpen()
{
    if (!m_holding || !m_keyboard || !m_keyboard->isVisible())
        return;
    QWidget* holder = top();
    for (const QPointer<QWidget>& w : std::as_const(m_shown))
        if (w && w != m_keyboard && w != m_pointer && w->isVisible() && isDialogLike(w))
            w->raise();
    // The lock screen alone takes no focus: the grab brings it the keys all the same.
    if (QApplication::activeWindow() != holder && !holder->windowFlags().testFlag(Qt::WindowDoesNotAcceptFocus))
        holder->activateWindow();
    retake();
}

QRect InputLock::area()
{
    QRect whole;
    for (const QScreen* screen : QGuiApplication::screens())
        whole = whole.united(screen->geometry());
    return whole;
}

InputLock::Sight InputLock::look()
{
    // Standing aside the staff are at the computer, and may have started a program over the lock.
    if (!m_holding || standingAside())
        return Sight::Shown;
    if (!m_keyboard || !m_pointer)
        return Sight::Gone;
    if (!m_keyboard->isVisible() || !m_pointer->isVisible())
        return Sight::Astray;
    if (!x11()) // offscreen: nothing to watch, nothing grabbed
        return Sight::Shown;
    if (!m_watch)
        openWatch();
    xcb_connection_t* c = m_watch;
    if (!c)
        return Sight::Unknown;
    const auto keyboard = static_cast<xcb_window_t>(m_keyboard->internalWinId());
    const auto pointer = static_cast<xcb_window_t>(m_pointer->internalWinId());
    if (keyboard == 0 || pointer == 0)
        return Sight::Astray;
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
    // Told of every change of these two, wherever the window manager puts them.
    const uint32_t events = XCB_EVENT_MASK_STRUCTURE_NOTIFY | XCB_EVENT_MASK_VISIBILITY_CHANGE;
    for (xcb_window_t w : {keyboard, pointer})
        xcb_change_window_attributes(c, w, XCB_CW_EVENT_MASK, &events);

    const auto rootPlace = placeOf(c, root, root);
    const auto keyboardTop = topOf(c, keyboard, root);
    const auto pointerTop = topOf(c, pointer, root);
    if (xcb_connection_has_error(c)) // lost on the way: the next look opens it again
        return Sight::Unknown;
    if (!keyboardTop || !pointerTop || !rootPlace)
        return Sight::Gone;
    // Where no screen is known, the root stands for them all.
    const QRect screen = area().isEmpty() ? *rootPlace : area();
    for (xcb_window_t w : {keyboard, pointer}) {
        const auto attributes = ask(xcb_get_window_attributes_reply, c, xcb_get_window_attributes(c, w));
        if (!attributes)
            return Sight::Gone;
        if (attributes->map_state != XCB_MAP_STATE_VIEWABLE)
            return Sight::Astray;
    }
    // The lock screen covers the screen; the keyboard window lies on it, whole.
    const auto pointerPlace = placeOf(c, pointer, root);
    const auto keyboardPlace = placeOf(c, keyboard, root);
    if (!pointerPlace || !keyboardPlace)
        return Sight::Gone;
    if (!pointerPlace->contains(screen) || !screen.contains(*keyboardPlace))
        return Sight::Astray;

    // The login window above the lock screen.
    const auto tree = ask(xcb_query_tree_reply, c, xcb_query_tree(c, root));
    if (!tree)
        return Sight::Unknown;
    const xcb_window_t* children = xcb_query_tree_children(tree.get());
    const int count = xcb_query_tree_children_length(tree.get());
    const int pointerLevel = int(std::find(children, children + count, *pointerTop) - children);
    const int keyboardLevel = int(std::find(children, children + count, *keyboardTop) - children);
    if (pointerLevel >= count || keyboardLevel >= count)
        return Sight::Gone;
    if (keyboardLevel < pointerLevel)
        return Sight::Covered;
    // Above the lock screen no other program's window that the window manager stacks (its list names them). One
    // that bypasses the window manager cannot be put under the lock by the client: that no program of the
    // customer runs while the lock is up is what holds against it.
    const auto managed = ask(xcb_get_property_reply, c,
        xcb_get_property(c, 0, root, m_clientList, XCB_ATOM_WINDOW, 0, 4096));
    if (!managed)
        return Sight::Unknown;
    if (m_clientList == XCB_NONE)
        return Sight::Shown;
    return otherAbove(c, root, managed.get(), children, count, pointerLevel, screen) ? Sight::Covered : Sight::Shown;
}

void InputLock::watch()
{
    if (!m_holding) {
        watchKept();
        return;
    }
    if (m_restoring || standingAside())
        return;
    if (m_settle->isEnabled()) // the last restore is still being carried out
        return;
    const Sight sight = look();
    m_coveredLooks = sight == Sight::Covered ? m_coveredLooks + 1 : 0;
    if (sight == Sight::Covered && m_coveredLooks <= CoveredRaises) {
        // Another program's window came over the lock (a notice that blinks on top): raised over it, not taken down
        // and shown again, which would lose the keys typed meanwhile.
        m_pointer->raise();
        m_keyboard->raise();
        raiseOpen();
        m_settle->start();
    } else if ((sight == Sight::Covered || sight == Sight::Astray || sight == Sight::Gone) && m_restore) {
        m_coveredLooks = 0;
        m_restoring = true;
        m_restore(sight == Sight::Gone);
        m_restoring = false;
        m_settle->start();
    }
    retake();
}

void InputLock::keepShown(QWidget* window, std::function<void(bool covered)> restore)
{
    m_kept = window;
    m_keep = std::move(restore);
    if (m_kept) {
        m_retake->start();
        openWatch();
    } else if (!m_holding) {
        m_retake->stop();
        m_react->stop();
    }
}

void InputLock::watchKept()
{
    if (!m_kept || !m_keep || m_restoring || m_settle->isEnabled())
        return;
    bool covered = false;
    if (!keptAstray(&covered))
        return;
    m_restoring = true;
    m_keep(covered);
    m_restoring = false;
    m_settle->start();
}

bool InputLock::keptAstray(bool* covered)
{
    if (!m_kept->isVisible())
        return true;
    if (!x11())
        return false;
    if (!m_watch)
        openWatch();
    xcb_connection_t* c = m_watch;
    if (!c)
        return false;
    const auto window = static_cast<xcb_window_t>(m_kept->internalWinId());
    if (window == 0)
        return true;
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
    const uint32_t events = XCB_EVENT_MASK_STRUCTURE_NOTIFY | XCB_EVENT_MASK_PROPERTY_CHANGE;
    xcb_change_window_attributes(c, window, XCB_CW_EVENT_MASK, &events);
    const auto attributes = ask(xcb_get_window_attributes_reply, c, xcb_get_window_attributes(c, window));
    if (xcb_connection_has_error(c))
        return false;
    if (!attributes || attributes->map_state != XCB_MAP_STATE_VIEWABLE)
        return true;
    const auto top = topOf(c, window, root);
    const auto place = top ? placeOf(c, *top, root) : std::nullopt;
    const auto rootPlace = placeOf(c, root, root);
    if (!place || !rootPlace)
        return true;
    const QRect screen = area().isEmpty() ? *rootPlace : area();
    if (!screen.contains(*place))
        return true;
    // A state the client never set: iconic (WM_STATE 3) or hidden.
    if (const auto state = ask(xcb_get_property_reply, c, xcb_get_property(c, 0, window, m_wmState, m_wmState, 0, 1));
        state && xcb_get_property_value_length(state.get()) == 4
        && *static_cast<const uint32_t*>(xcb_get_property_value(state.get())) == 3)
        return true;
    if (const auto states = ask(xcb_get_property_reply, c,
            xcb_get_property(c, 0, window, m_netWmState, XCB_ATOM_ATOM, 0, 64))) {
        const auto* atoms = static_cast<const xcb_atom_t*>(xcb_get_property_value(states.get()));
        const int count = xcb_get_property_value_length(states.get()) / int(sizeof(xcb_atom_t));
        if (m_netWmStateHidden != XCB_NONE && std::find(atoms, atoms + count, m_netWmStateHidden) != atoms + count)
            return true;
    }
    // Another program's window that the window manager stacks above it, over it.
    const auto tree = ask(xcb_query_tree_reply, c, xcb_query_tree(c, root));
    const auto managed = ask(xcb_get_property_reply, c,
        xcb_get_property(c, 0, root, m_clientList, XCB_ATOM_WINDOW, 0, 4096));
    if (!tree || !managed || m_clientList == XCB_NONE)
        return false;
    const xcb_window_t* children = xcb_query_tree_children(tree.get());
    const int count = xcb_query_tree_children_length(tree.get());
    const int level = int(std::find(children, children + count, *top) - children);
    *covered = otherAbove(c, root, managed.get(), children, count, level, *place);
    return *covered;
}

void InputLock::forgetStates(QWidget* window)
{
    xcb_connection_t* own = x11();
    if (!own || !window || !window->internalWinId())
        return;
    if (!m_watch)
        openWatch();
    if (!m_watch)
        return;
    // The client's unmap reaches the server before the states go.
    std::free(xcb_get_input_focus_reply(own, xcb_get_input_focus(own), nullptr));
    const auto w = static_cast<xcb_window_t>(window->internalWinId());
    for (const uint32_t property : {m_wmState, m_netWmState})
        if (property != XCB_NONE)
            xcb_delete_property(m_watch, w, property);
    std::free(xcb_get_input_focus_reply(m_watch, xcb_get_input_focus(m_watch), nullptr));
}

void InputLock::openWatch()
{
    if (m_watch || !x11())
        return;
    xcb_connection_t* c = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(c)) {
        xcb_disconnect(c);
        if (!m_watchFailed)
            qWarning("The lock's watch on the X server cannot be opened; the lock does not count as shown meanwhile");
        m_watchFailed = true;
        return;
    }
    if (m_watchFailed)
        qWarning("The lock's watch on the X server is open again");
    m_watchFailed = false;
    m_watch = c;
    const auto atomOf = [c](const char* name) -> uint32_t {
        const auto atom = ask(xcb_intern_atom_reply, c, xcb_intern_atom(c, 0, uint16_t(std::strlen(name)), name));
        return atom ? atom->atom : uint32_t(XCB_NONE);
    };
    m_clientList = atomOf("_NET_CLIENT_LIST_STACKING");
    m_wmState = atomOf("WM_STATE");
    m_netWmState = atomOf("_NET_WM_STATE");
    m_netWmStateHidden = atomOf("_NET_WM_STATE_HIDDEN");
    // Every change among the root's children: a window mapped, moved or restacked over the lock, or its frame.
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
    const uint32_t events = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
    xcb_change_window_attributes(c, root, XCB_CW_EVENT_MASK, &events);
    xcb_flush(c);
    m_watchNotifier = new QSocketNotifier(xcb_get_file_descriptor(c), QSocketNotifier::Read, this);
    connect(m_watchNotifier, &QSocketNotifier::activated, this, [this] { readWatch(); });
}

void InputLock::closeWatch()
{
    // Called from the notifier's own signal too: it goes once that has returned.
    if (m_watchNotifier) {
        m_watchNotifier->setEnabled(false);
        m_watchNotifier->deleteLater();
    }
    m_watchNotifier = nullptr;
    if (m_watch)
        xcb_disconnect(m_watch);
    m_watch = nullptr;
}

void InputLock::readWatch()
{
    while (xcb_generic_event_t* event = xcb_poll_for_event(m_watch)) {
        std::free(event);
        if ((m_holding || m_kept) && !m_react->isEnabled())
            m_react->start();
    }
    if (xcb_connection_has_error(m_watch)) {
        qWarning("The lock's watch on the X server was lost; it is opened again");
        closeWatch();
        m_watchFailed = true;
        // The look opens it again and puts back what went astray meanwhile.
        if ((m_holding || m_kept) && !m_react->isEnabled())
            m_react->start();
    }
}

void InputLock::ungrab()
{
    if (xcb_connection_t* c = x11()) {
        xcb_ungrab_keyboard(c, XCB_CURRENT_TIME);
        xcb_ungrab_pointer(c, XCB_CURRENT_TIME);
        xcb_flush(c);
    }
}

bool InputLock::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::Show && watched->isWidgetType()) {
        auto* w = static_cast<QWidget*>(watched);
        if (w->isWindow() && isDialogLike(w)) {
            m_shown.removeAll(nullptr);
            m_shown.removeAll(w);
            m_shown.append(w);
            // Once the window manager has it: over the keyboard window, with the keys.
            if (m_holding)
                QMetaObject::invokeMethod(this, [this] { raiseOpen(); }, Qt::QueuedConnection);
        }
    }
    // The window manager carried out an older request for the keyboard window after a window came over it.
    if (event->type() == QEvent::WindowActivate && m_holding && watched == m_keyboard && top() != m_keyboard)
        QMetaObject::invokeMethod(this, [this] { raiseOpen(); }, Qt::QueuedConnection);
    if (event->type() == QEvent::Hide && m_holding && watched->isWidgetType()) {
        auto* w = static_cast<QWidget*>(watched);
        if (w->isWindow() && w != m_keyboard && w != m_pointer) {
            // After the window is gone, not while it is still closing.
            QPointer<QWidget> closed = w;
            const bool dialogLike = isDialogLike(w);
            QMetaObject::invokeMethod(this, [this, closed, dialogLike] {
                if (dialogLike)
                    windowClosed(closed);
                retake();
            }, Qt::QueuedConnection);
        }
    }
    return QObject::eventFilter(watched, event);
}

void InputLock::windowClosed(QWidget* window)
{
    if (!m_holding || !m_keyboard || !m_keyboard->isVisible())
        return;
    // Another window of the client still open gets the keyboard.
    if (QWidget* holder = top(); holder != m_keyboard && holder != window) {
        raiseOpen();
        return;
    }
    m_keyboard->raise();
    m_keyboard->activateWindow();
    if (m_refocus)
        m_refocus();
}

} // namespace cafe::client
