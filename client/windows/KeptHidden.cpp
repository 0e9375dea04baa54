#include "client/windows/KeptHidden.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QWindow>

#include <xcb/xcb.h>

namespace cafe::client {

KeptHidden::KeptHidden()
{
    if (QCoreApplication* app = QCoreApplication::instance())
        app->installNativeEventFilter(this);
}

KeptHidden::~KeptHidden()
{
    if (QCoreApplication* app = QCoreApplication::instance())
        app->removeNativeEventFilter(this);
}

bool KeptHidden::nativeEventFilter(const QByteArray& eventType, void* message, qintptr*)
{
    if (eventType != "xcb_generic_event_t")
        return false;
    const auto* event = static_cast<const xcb_generic_event_t*>(message);
    if ((event->response_type & 0x7f) != XCB_MAP_NOTIFY)
        return false;
    const xcb_window_t mapped = static_cast<const xcb_map_notify_event_t*>(message)->window;
    auto* native = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    if (!native)
        return false;
    for (QWindow* window : QGuiApplication::topLevelWindows()) {
        // The client's own map comes while the window is shown; a map of a hidden window is another's (or one
        // the client took back since, which the unmap only repeats).
        if (window->handle() && window->winId() == mapped && !window->isVisible()) {
            xcb_unmap_window(native->connection(), mapped);
            xcb_flush(native->connection());
            break;
        }
    }
    return false;
}

} // namespace cafe::client
