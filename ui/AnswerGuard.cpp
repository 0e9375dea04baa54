#include "ui/AnswerGuard.h"

#include "common/Clock.h"

#include <QChildEvent>
#include <QCoreApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QWidget>

#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>

namespace cafe {

namespace {

xcb_connection_t* xConnection()
{
    auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance());
    auto* x11 = app ? app->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    return x11 ? x11->connection() : nullptr;
}

} // namespace

AnswerGuard::AnswerGuard(QWidget& window, Clock& clock, std::chrono::milliseconds guard)
    : QObject(&window), m_window(&window), m_clock(clock), m_guard(guard)
{
    if (xcb_connection_t* c = xConnection()) {
        static constexpr char name[] = "_CAFE_SHOWN_AT";
        if (auto* reply = xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, std::strlen(name), name), nullptr)) {
            m_timeAtom = reply->atom;
            std::free(reply);
            m_serverTimes = true;
            QCoreApplication::instance()->installNativeEventFilter(this);
        }
    }
    watch(&window);
}

void AnswerGuard::watch(QObject* object)
{
    object->installEventFilter(this);
    for (QObject* child : object->children())
        if (child->isWidgetType())
            watch(child);
}

void AnswerGuard::askServerTime()
{
    xcb_connection_t* c = xConnection();
    const WId window = m_window->internalWinId();
    if (!c || !window)
        return;
    // Appending nothing changes nothing but still makes the server report the change, with its time.
    xcb_change_property(c, XCB_PROP_MODE_APPEND, xcb_window_t(window), m_timeAtom, XCB_ATOM_INTEGER, 32, 0, nullptr);
    xcb_flush(c);
    ++m_timesAsked;
}

bool AnswerGuard::nativeEventFilter(const QByteArray& eventType, void* message, qintptr*)
{
    if (eventType != "xcb_generic_event_t")
        return false;
    const WId window = m_window->internalWinId();
    if (!window)
        return false;
    const auto* event = static_cast<const xcb_generic_event_t*>(message);
    switch (event->response_type & 0x7f) {
    case XCB_EXPOSE:
        // The first moment the question can be read.
        if (reinterpret_cast<const xcb_expose_event_t*>(event)->window == window && m_shown && !m_exposed) {
            m_exposed = true;
            askServerTime();
        }
        break;
    case XCB_PROPERTY_NOTIFY: {
        const auto* notify = reinterpret_cast<const xcb_property_notify_event_t*>(event);
        if (notify->window == window && notify->atom == m_timeAtom && m_timesAsked > 0) {
            --m_timesAsked;
            m_shownAt = notify->time;
        }
        break;
    }
    default:
        break;
    }
    return false;
}

bool AnswerGuard::early(const QEvent* event) const
{
    if (!m_shown)
        return true;
    const auto* key = static_cast<const QKeyEvent*>(event);
    if (m_serverTimes && key->timestamp() != 0) {
        if (!m_exposed || m_timesAsked > 0)
            return true;
        // The server's time wraps after 49 days; the difference does not.
        const auto typedAfter = std::int32_t(std::uint32_t(key->timestamp()) - m_shownAt);
        return typedAfter < m_guard.count();
    }
    return m_clock.steady() < m_keysFrom;
}

bool AnswerGuard::eventFilter(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    case QEvent::ChildAdded:
        if (QObject* child = static_cast<QChildEvent*>(event)->child(); child && child->isWidgetType())
            watch(child);
        return false;
    case QEvent::Show:
    case QEvent::WindowActivate:
        // Counted from the showing, and again whenever it gets the keyboard back.
        if (watched == m_window && (event->type() == QEvent::WindowActivate || !m_shown)) {
            m_shown = true;
            m_keysFrom = m_clock.steady() + m_guard;
            // A window shown behind another is exposed only when it comes forward, with the keyboard.
            if (event->type() == QEvent::WindowActivate) {
                m_exposed = true;
                askServerTime();
            }
        }
        return false;
    case QEvent::ShortcutOverride:
    case QEvent::KeyPress:
    case QEvent::KeyRelease: {
        const auto* key = static_cast<QKeyEvent*>(event);
        // Modifiers alone answer nothing, and a modifier held for a shortcut must not hold it back.
        if (key->key() == Qt::Key_Shift || key->key() == Qt::Key_Control || key->key() == Qt::Key_Alt
            || key->key() == Qt::Key_Meta)
            return false;
        if (!early(event) && !key->isAutoRepeat())
            return false;
        // Claimed, so that no shortcut of the window (Esc) takes it either.
        event->accept();
        return true;
    }
    default:
        return false;
    }
}

} // namespace cafe
