#pragma once

#include "common/Clock.h"
#include "platform/keptwindow/KeptWindow.h"

#include <QDialog>
#include <QKeyEvent>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <QTimer>
#include <QWindow>

#include <chrono>
#include <list>
#include <memory>

namespace cafe::admin {

// Gives the X server's keyboard focus to a shown window of ours at once, without asking the window manager: keys
// typed next go to it. Only while a window of ours has the focus, which the program may pass among its own windows.
// The request goes with the program's next ones: asked as a window of ours is about to hide, it reaches the X
// server right before that window's unmap, so that no key typed meanwhile goes to no window. False (and nothing
// done) where the program shows on no X server.
bool giveKeyboardFocus(const QWidget& window);

// Keys the window system hands to a window of ours that has hidden since (typed while a dialog closed, or queued
// behind the key that closed it, or held back while a call waited) go where the keyboard focus is once a shown
// window has it, in the order they were typed, shortcuts and all. The program would give them to the hidden
// window's widgets, or drop them where a dialog still open blocks that window. Keys that come meanwhile wait
// behind them; where no shown window of ours takes the focus within a bound (the cashier turned to another
// program), they are dropped.
class KeysAfterClose final : public QObject {
public:
    explicit KeysAfterClose(QObject* parent = nullptr);
    ~KeysAfterClose() override;

    // Keys that no shown window of ours takes within this are dropped; the window system's pace, not a clock's.
    static constexpr std::chrono::milliseconds heldAtMost{3000};

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct Key {
        bool release;
        uint8_t code;
        uint16_t state;
        uint32_t time;
        int sends;
        bool operator==(const Key& o) const
        {
            return release == o.release && code == o.code && state == o.state && time == o.time;
        }
    };
    static Key keyOf(const QKeyEvent& event, QEvent::Type type);
    // A shown window of ours has the focus, above every dialog that is open.
    static bool canSendOn();
    void sendOn();
    // The hidden window a dialog still open would block is that dialog's until it goes.
    void borrowModal(QWidget& hidden);

    // Taken, not sent on yet; sent on, not back yet. In the order typed: the first m_again held (back to a hidden
    // window, to go again), then those on the way, then the rest held.
    QList<Key> m_held;
    QList<Key> m_onTheWay;
    qsizetype m_again = 0;
    // The key press whose shortcut check came last, and whether it was taken.
    struct Press {
        QPointer<QObject> window;
        Key key{};
        bool held = false;
    } m_press;
    struct Lent {
        QPointer<QWindow> window;
        QPointer<QWindow> parent;
        QPointer<QWindow> modal;
    };
    QList<Lent> m_lent;
    QTimer m_bound;
};

// A closed dialog's native window outlives its close a while: keys the X server sent it while it closed (typed
// right behind the key that closed it) still come to it, and the program drops the keys of a window it no longer
// knows. What is kept is deleted once no call holds the input back and the bound has passed, and with the keeper.
class ClosedWindowsKept final : public QObject {
public:
    explicit ClosedWindowsKept(Clock& clock, QObject* parent = nullptr);
    ~ClosedWindowsKept() override;

    static constexpr std::chrono::milliseconds keptFor{2000};
    // Takes `owner` (which deletes the dialog with it) and deletes it later.
    void keep(QObject* owner);

private:
    struct Kept {
        QPointer<QObject> owner;
        std::unique_ptr<Timer> timer;
    };
    void release(QObject* owner);
    Clock& m_clock;
    std::list<Kept> m_kept;
};

} // namespace cafe::admin
