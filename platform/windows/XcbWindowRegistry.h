#pragma once

#include "platform/windows/WindowRegistry.h"

#include <QByteArray>

#include <memory>

namespace cafe {

// The X11 desktop through xcb and EWMH. Without a window manager (bare Xvfb) every child of the root is a
// top-level window; a window manager puts each in a frame, and the frame's descendant with WM_STATE is the window.
class XcbWindowRegistry final : public WindowRegistry {
public:
    // Connects to the display (empty: $DISPLAY). isConnected() tells whether it worked.
    explicit XcbWindowRegistry(const QByteArray& display = QByteArray());
    ~XcbWindowRegistry() override;

    bool isConnected() const;

    QList<TopLevelWindow> topLevelWindows() override;
    WindowHandle findWindow(const std::optional<QString>& title, const std::optional<QString>& className) override;
    qint64 windowPid(WindowHandle window) override;
    bool requestClose(WindowHandle window) override;
    bool sendUserRequest(WindowHandle window) override;
    bool raise(WindowHandle window) override;
    void setPanelsVisible(bool visible) override;

private:
    struct Connection;
    std::unique_ptr<Connection> m_x;
};

} // namespace cafe
