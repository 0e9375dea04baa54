#pragma once

#include "admin/windows/KeyboardFocus.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QTimer>

#include <chrono>
#include <functional>

class QWidget;
class QWindow;

namespace cafe {
class Clock;
}

namespace cafe::admin {

// When a dialog or message box closes, the window that opened it is activated again. The window manager would
// choose by itself, and when a dialog closes right after one it opened (an order after its payment), it may still
// choose the first as that goes too, which leaves the keyboard on no window. Only while no other program is active:
// the cashier may turn to one right after the close.
class DialogReturn final : public QObject {
public:
    // `otherProgramActive` tells whether the cashier turned to another program, which then keeps the keys;
    // unset: as the window manager names the active window.
    explicit DialogReturn(Clock& clock, std::function<bool()> otherProgramActive = {}, QObject* parent = nullptr);

    // Whether it still watches to hand the keys back after a dialog closed.
    bool isHandingBack() const { return !m_returning.isNull(); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The windows to return to, first the first shown: the dialog's opener, the opener's ..., its parent's.
    QList<QPointer<QWidget>> returnCandidates(QWidget* dialog) const;

    struct Opening {
        QPointer<QWidget> opener;
        // A window shown without ever taking the keys (a progress window) gives none back.
        bool hadKeyboard = false;
        QMetaObject::Connection hiding;
    };
    QHash<QWidget*, Opening> m_openings;

    // Hands the keys to `w`, and asks again while no shown window of ours has them: when the window manager moves
    // them to no window of ours shortly after (its own choice on the close may come after ours), and on a short
    // timer, as a window manager that still counts the closed dialog focused may pass over the first ask. A few
    // times at most and within seconds, so that a program the user turns to keeps them.
    void handBack(QWidget* w);
    // As the dialog's window is about to go while it has the keys, the X server's focus moves to the window they go
    // back to, in the same breath as the unmap: keys typed right after the close went to no window of ours until
    // the window manager chose one. (Well before the unmap, the window manager would give them back to the modal
    // dialog; after it, a key may come between.) Keys the X server sent the dialog before, typed while it closed,
    // follow them (KeysAfterClose).
    void handOverAtOnce(QWidget* dialog);
    KeysAfterClose m_keysAfterClose;
    // Where the focus was last moved so: a dialog closed right after (an order after its payment) has the keys,
    // although the program has not heard so yet.
    QPointer<QWidget> m_keysGivenTo;
    void focusChanged(const QWindow* now);
    void askAgain();
    // The hand-back is still owed: no shown window of ours took the keys, and no other dialog is up.
    bool stillOwed() const;
    Clock& m_clock;
    std::function<bool()> m_otherActive;
    QPointer<QWidget> m_returning;
    std::chrono::milliseconds m_handedBackAt{0};
    int m_asksLeft = 0;
    // The window manager's pace is the real time's, never a test clock's.
    QTimer m_again;
    int m_timedAsks = 0;
};

} // namespace cafe::admin
