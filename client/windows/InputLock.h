#pragma once

#include "common/Clock.h"

#include <QObject>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>

class QSocketNotifier;
struct xcb_connection_t;

namespace cafe::client {

// While the workstation is locked, the lock screen holds the X11 keyboard and pointer, so the window manager's own
// keys and clicks (Alt+F4, Alt+Tab, Super, its menus) never reach it; the client's own windows still get their
// input. A window the client shows over the lock (a message, the staff's options) is stacked above the keyboard
// window and gets both grabs while it is open: the window that gets the keyboard grab becomes Qt's active window,
// so a grab to the keyboard window would send the keys under it. Qt drops the grab when a popup closes and another
// program may take it for a moment, so it is taken again when a window of the client closes and once a second.
// When the last of them closes the keyboard window gets the keys again. Without X11 (offscreen) nothing is grabbed.
//
// Any X client may unmap, lower, move or destroy the lock's windows. A connection of its own (so that Qt's event
// masks stay as they are) watches the lock's windows and the root's children; a moment after such a change, and at
// every retake, both windows are looked at on the X server: one that is gone, not viewable or off its place is put
// back by the restore function (made anew when gone), then grabbed again. Under a window of another program, or
// stacked the wrong way round, they are first only raised, so that what is being typed goes on into the login
// window; the restore follows when that did not put them back on top.
// While the lock is down the same watch keeps the session's window shown (see keepShown).
class InputLock : public QObject {
    Q_OBJECT
public:
    static constexpr std::chrono::milliseconds RetakeInterval {1000};
    // Changes come in bursts (a restack moves several windows): one look after the burst.
    static constexpr std::chrono::milliseconds ReactDelay {50};
    // After a restore the window manager maps and places the windows; they are looked at again after this.
    static constexpr std::chrono::milliseconds SettleTime {400};
    // Looks in a row that find the lock under another program's window and only raise it; the next restores it.
    static constexpr int CoveredRaises = 2;

    // What a look at the lock's windows finds; Unknown when the X server could not be asked (no watch connection).
    // Covered: both shown in their places, but under another program's window or the login window under the lock
    // screen, which a raise mends.
    enum class Sight { Shown, Covered, Astray, Gone, Unknown };
    // Puts the lock back: shows, raises and places both windows; `gone` when a window must be made anew.
    using Restore = std::function<void(bool gone)>;

    explicit InputLock(Clock& clock, QObject* parent = nullptr);
    ~InputLock() override;

    // `keyboard` gets the keys (the login window), `pointer` the clicks outside the client's windows (the lock
    // screen); `refocus` puts the keyboard focus where typing starts again after a closed window.
    void hold(QWidget* keyboard, QWidget* pointer, std::function<void()> refocus);
    void release();
    bool isHolding() const { return m_holding; }
    // Keeps both grabs while the window is shown (the staff's options): its controls get their input as the
    // client's own, and no other program sees the keys or the screen's clicks meanwhile.
    void holdAlsoOver(QWidget* window);
    // Takes both grabs now for the top window, unless a popup has them; true when held.
    bool retake();
    // The window that holds the keys: the last shown of the client's open windows over the lock, else the keyboard
    // window.
    QWidget* top() const;
    // Puts the client's open windows back above the keyboard window, in the order they were shown, and gives the
    // keyboard to the top one.
    void raiseOpen();
    void setRestore(Restore restore) { m_restore = std::move(restore); }
    // What the lock screen covers: every screen (the union of their geometries, the whole virtual desktop), so a
    // second monitor never shows the desktop. The lock screen is sized to it and its look holds it to it.
    static QRect area();
    // The lock's windows as the X server shows them; Shown when nothing is held. A lost watch connection is opened
    // again first.
    Sight look();
    // Puts back what is astray, then takes the grabs.
    void watch();
    // While nothing is held, `window` (the session's) is looked at as the lock's are: not viewable, off the screen,
    // iconic or hidden by a state another program set, or under another program's window, it is put back by
    // `restore` (`covered`: only under another window). A null window ends the watch.
    void keepShown(QWidget* window, std::function<void(bool covered)> restore);
    bool isKeeping(const QWidget* window) const { return window && m_kept == window; }
    // The window manager's and other programs' states on the window (iconic, hidden ...), dropped while the window
    // is unmapped, so that it maps afresh with the client's own.
    void forgetStates(QWidget* window);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void windowClosed(QWidget* window);
    void ungrab();
    bool standingAside() const;
    void watchKept();
    bool keptAstray(bool* covered);
    void openWatch();
    void closeWatch();
    void readWatch();

    Clock& m_clock;
    std::unique_ptr<Timer> m_retake;
    std::unique_ptr<Timer> m_react;
    std::unique_ptr<Timer> m_settle;
    QPointer<QWidget> m_keyboard;
    QPointer<QWidget> m_pointer;
    QPointer<QWidget> m_also;
    QList<QPointer<QWidget>> m_shown; // the client's windows in the order they were last shown
    std::function<void()> m_refocus;
    Restore m_restore;
    xcb_connection_t* m_watch = nullptr;
    QSocketNotifier* m_watchNotifier = nullptr;
    uint32_t m_clientList = 0; // the window manager's list of the windows it stacks
    uint32_t m_wmState = 0;
    uint32_t m_netWmState = 0;
    uint32_t m_netWmStateHidden = 0;
    QPointer<QWidget> m_kept;
    std::function<void(bool covered)> m_keep;
    bool m_watchFailed = false; // told once per loss
    bool m_holding = false;
    bool m_restoring = false;
    int m_coveredLooks = 0; // looks in a row that found the lock under another program's window
};

} // namespace cafe::client
