#pragma once

#include "common/Clock.h"

#include <QObject>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>

namespace cafe::client {

// While the workstation is locked, the lock screen holds the X11 keyboard and pointer, so the window manager's own
// keys and clicks (Alt+F4, Alt+Tab, Super, its menus) never reach it; the client's own windows still get their
// input. Qt drops the grab when a popup closes and another program may take it for a moment, so it is taken again
// when a window of the client closes and once a second. A window of the client that closes over the lock gives
// the keyboard back to the keyboard window. Without X11 (offscreen) nothing is grabbed.
class InputLock : public QObject {
    Q_OBJECT
public:
    static constexpr std::chrono::milliseconds RetakeInterval {1000};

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
    // Takes both grabs now, unless a popup or another window of the client has the keyboard; true when held.
    bool retake();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void windowClosed(QWidget* window);
    void ungrab();

    Clock& m_clock;
    std::unique_ptr<Timer> m_retake;
    QPointer<QWidget> m_keyboard;
    QPointer<QWidget> m_pointer;
    QPointer<QWidget> m_also;
    std::function<void()> m_refocus;
    bool m_holding = false;
};

} // namespace cafe::client
