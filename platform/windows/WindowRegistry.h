#pragma once

#include <QList>
#include <QString>

#include <optional>

namespace cafe {

// A window of any program on the desktop; 0 is no window.
using WindowHandle = quint32;

struct TopLevelWindow {
    WindowHandle handle = 0;
    qint64 pid = 0; // 0 when the window does not say
    bool hasParent = false; // owned by another window (transient-for)
    QString title;
    QString className;
};

// The desktop's top-level windows of every program.
class WindowRegistry {
public:
    virtual ~WindowRegistry() = default;
    // Top-level windows from the top of the stacking order downwards, mapped or not.
    virtual QList<TopLevelWindow> topLevelWindows() = 0;
    // The first top-level window whose title equals (exactly) and whose class equals (without regard to case)
    // the given ones; an absent criterion matches any window.
    virtual WindowHandle findWindow(const std::optional<QString>& title, const std::optional<QString>& className) = 0;
    // The process that made the window; 0 when it is no window or does not say.
    virtual qint64 windowPid(WindowHandle window) = 0;
    // Asks the window to close, as its close button would. False when it is no window.
    virtual bool requestClose(WindowHandle window) = 0;
    // Sends the window the "WM_USER" request (a client message of that atom).
    virtual bool sendUserRequest(WindowHandle window) = 0;
    // Puts a foreign window on top and gives it the focus.
    virtual bool raise(WindowHandle window) = 0;
    // Hides or shows the desktop's panels (dock windows), the task bar among them.
    virtual void setPanelsVisible(bool visible) = 0;
};

} // namespace cafe
