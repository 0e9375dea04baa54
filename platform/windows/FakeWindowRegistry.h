/*
 * Answers window queries from a plain list and logs requests instead of carrying them out. Callers
 * fill windows themselves, topmost first, since lookups walk it from the front and the first match
 * wins. Close, raise and user requests share record(), which leaves windows untouched: a raised
 * window keeps its place and a closed one stays listed.
 */
#pragma once

#include "platform/windows/WindowRegistry.h"

namespace cafe {

// A desktop held in a list (top of the stacking order first); records what was asked of it.
class FakeWindowRegistry final : public WindowRegistry {
public:
    QList<TopLevelWindow> topLevelWindows() override { return windows; }
    WindowHandle findWindow(const std::optional<QString>& title, const std::optional<QString>& className) override
    {
        for (const TopLevelWindow& w : windows) {
            if ((!title || w.title == *title)
                && (!className || w.className.compare(*className, Qt::CaseInsensitive) == 0))
                return w.handle;
        }
        return 0;
    }
    qint64 windowPid(WindowHandle window) override
    {
        for (const TopLevelWindow& w : windows) {
            if (w.handle == window)
                return w.pid;
        }
        return 0;
    }
    bool requestClose(WindowHandle window) override { return record(closed, window); }
    bool sendUserRequest(WindowHandle window) override { return record(userRequests, window); }
    bool raise(WindowHandle window) override { return record(raised, window); }
    void setPanelsVisible(bool visible) override { panelCalls.append(visible); }

    QList<TopLevelWindow> windows;
    QList<WindowHandle> closed;
    QList<WindowHandle> userRequests;
    QList<WindowHandle> raised;
    QList<bool> panelCalls;

private:
    // The handle is logged before the lookup, so a request for an unknown window still shows up in
    // calls although the answer is false.
    bool record(QList<WindowHandle>& calls, WindowHandle window)
    {
        calls.append(window);
        for (const TopLevelWindow& w : windows) {
            if (w.handle == window)
                return true;
        }
        return false;
    }
};

} // namespace cafe
