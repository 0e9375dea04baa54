#include "client/windows/InputLock.h"

#include <QApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QtGui/qguiapplication_platform.h>

#include <xcb/xcb.h>

#include <cstdlib>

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

} // namespace

InputLock::InputLock(Clock& clock, QObject* parent) : QObject(parent), m_clock(clock)
{
    m_retake = m_clock.every(RetakeInterval, [this] { retake(); });
    m_retake->stop();
    qApp->installEventFilter(this);
}

InputLock::~InputLock()
{
    release();
}

void InputLock::hold(QWidget* keyboard, QWidget* pointer, std::function<void()> refocus)
{
    m_keyboard = keyboard;
    m_pointer = pointer;
    m_refocus = std::move(refocus);
    m_holding = true;
    m_retake->start();
    retake();
}

void InputLock::release()
{
    if (!m_holding)
        return;
    m_holding = false;
    m_retake->stop();
    ungrab();
}

void InputLock::holdAlsoOver(QWidget* window)
{
    m_also = window;
    retake();
}

bool InputLock::retake()
{
    if (!m_holding || !m_keyboard || !m_pointer || !m_keyboard->isVisible() || !m_pointer->isVisible()
        || QApplication::activePopupWidget())
        return false;
    // A dialog of the client has the keyboard: its grab stays as it is until it closes.
    if (QWidget* active = QApplication::activeWindow();
        active && active != m_keyboard && active != m_pointer && active != m_also)
        return false;
    xcb_connection_t* c = x11();
    if (!c)
        return false;
    const bool keyboard = grabKeyboard(c, static_cast<xcb_window_t>(m_keyboard->winId()));
    const bool pointer = grabPointer(c, static_cast<xcb_window_t>(m_pointer->winId()));
    xcb_flush(c);
    return keyboard && pointer;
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
    // Another window of the client still open keeps the keyboard.
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w != window && w != m_keyboard && w != m_pointer && w->isVisible() && isDialogLike(w))
            return;
    m_keyboard->raise();
    m_keyboard->activateWindow();
    if (m_refocus)
        m_refocus();
}

} // namespace cafe::client
