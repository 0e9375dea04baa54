#include "admin/windows/DialogReturn.h"

#include "admin/windows/ActiveProgram.h"
#include "common/Clock.h"

#include <QApplication>
#include <QEvent>
#include <QWidget>
#include <QWindow>

namespace cafe::admin {

namespace {

bool isDialog(const QObject* watched)
{
    const auto* w = qobject_cast<const QWidget*>(watched);
    // Modal ones: a window beside the work (the progress) leaves the keys to the window manager.
    return w && w->isWindow() && (w->windowType() == Qt::Dialog || w->windowType() == Qt::Sheet) && w->isModal();
}

} // namespace

DialogReturn::DialogReturn(Clock& clock, std::function<bool()> otherProgramActive, QObject* parent)
    : QObject(parent), m_clock(clock), m_otherActive(std::move(otherProgramActive))
{
    if (!m_otherActive)
        m_otherActive = anotherProgramIsActive;
    qApp->installEventFilter(this);
    connect(qApp, &QGuiApplication::focusWindowChanged, this, &DialogReturn::focusChanged);
    m_again.setSingleShot(true);
    connect(&m_again, &QTimer::timeout, this, &DialogReturn::askAgain);
}

void DialogReturn::handBack(QWidget* w)
{
    m_returning = w;
    m_handedBackAt = m_clock.steady();
    m_asksLeft = 3;
    m_timedAsks = 0;
    w->activateWindow();
    m_again.start(std::chrono::milliseconds(100));
}

bool DialogReturn::stillOwed() const
{
    if (!m_returning || !m_returning->isVisible() || m_otherActive())
        return false;
    const QWidget* active = QApplication::activeWindow();
    if (active == m_returning)
        return false;
    // A window the program still counts active although hidden (the closed dialog, whose focus came late) has
    // not taken the keys.
    if (active && active->isVisible())
        return false;
    const QWidget* modal = QApplication::activeModalWidget();
    return !modal || modal == m_returning;
}

void DialogReturn::askAgain()
{
    // 100 ms, then twice as long each time: about three seconds in all.
    constexpr int timedAsks = 5;
    if (!stillOwed() || m_timedAsks >= timedAsks)
        return;
    ++m_timedAsks;
    m_returning->activateWindow();
    m_again.start(std::chrono::milliseconds(100 << m_timedAsks));
}

void DialogReturn::focusChanged(const QWindow* now)
{
    if (!m_returning)
        return;
    // Another shown window of ours that takes the keys ends the hand-back; the opener's own may still be taken
    // from it. The closed dialog's late focus takes nothing.
    if (now && now != m_returning->windowHandle() && now->isVisible()) {
        m_returning = nullptr;
        return;
    }
    if (now == m_returning->windowHandle())
        return;
    using namespace std::chrono_literals;
    QWidget* modal = QApplication::activeModalWidget();
    if (m_asksLeft > 0 && m_clock.steady() - m_handedBackAt < 2s && m_returning->isVisible()
        && (!modal || modal == m_returning) && !m_otherActive()) {
        --m_asksLeft;
        m_returning->activateWindow();
    } else {
        m_returning = nullptr;
    }
}

bool DialogReturn::eventFilter(QObject* watched, QEvent* event)
{
    const QEvent::Type type = event->type();
    if ((type != QEvent::Show && type != QEvent::Hide && type != QEvent::WindowActivate) || !isDialog(watched))
        return false;
    auto* dialog = static_cast<QWidget*>(watched);
    QWidget* active = QApplication::activeWindow();
    if (type == QEvent::Show) {
        disconnect(m_openings.value(dialog).hiding);
        Opening opening{active != dialog ? active : nullptr, active == dialog, {}};
        // Its window's visibility changes right before the window system's.
        if (QWindow* handle = dialog->windowHandle())
            opening.hiding = connect(handle, &QWindow::visibleChanged, this,
                [this, shown = QPointer<QWidget>(dialog)](bool visible) {
                    if (!visible && shown)
                        handOverAtOnce(shown);
                });
        m_openings.insert(dialog, opening);
        return false;
    }
    if (type == QEvent::WindowActivate) {
        if (const auto it = m_openings.find(dialog); it != m_openings.end())
            it->hadKeyboard = true;
        return false;
    }
    // Only a dialog that had the keys hands them on, and only while no other window took them meanwhile (a hidden
    // one the program still counts active took nothing).
    const bool handsOn
        = m_openings.value(dialog).hadKeyboard && (!active || active == dialog || !active->isVisible());
    const QList<QPointer<QWidget>> candidates = handsOn ? returnCandidates(dialog) : QList<QPointer<QWidget>>{};
    disconnect(m_openings.value(dialog).hiding);
    m_openings.remove(dialog);
    if (candidates.isEmpty())
        return false;
    // Once control is back in the event loop: an opener closing right after (an order after its payment) is
    // passed over rather than activated as it goes.
    QMetaObject::invokeMethod(
        this,
        [this, candidates] {
            for (const QPointer<QWidget>& w : candidates)
                if (w && w->isVisible()) {
                    // A dialog opened meanwhile keeps the keys. Else also when the program counts the window
                    // active still: the window manager may yet move the keys.
                    QWidget* modal = QApplication::activeModalWidget();
                    if ((!modal || modal == w) && !m_otherActive())
                        handBack(w);
                    return;
                }
        },
        Qt::QueuedConnection);
    return false;
}

void DialogReturn::handOverAtOnce(QWidget* dialog)
{
    const bool hasKeys = m_openings.value(dialog).hadKeyboard
        && (QGuiApplication::focusWindow() == dialog->windowHandle() || m_keysGivenTo == dialog);
    if (!hasKeys)
        return;
    for (const QPointer<QWidget>& w : returnCandidates(dialog))
        if (w && w->isVisible()) {
            // Not past a dialog still open above it.
            const QWidget* modal = QApplication::activeModalWidget();
            if ((!modal || modal == w || modal == dialog) && giveKeyboardFocus(*w))
                m_keysGivenTo = w;
            return;
        }
}

QList<QPointer<QWidget>> DialogReturn::returnCandidates(QWidget* dialog) const
{
    // Along the openers of the dialogs still open, each at most once, then the dialog's parent window.
    QList<QPointer<QWidget>> candidates;
    QWidget* w = m_openings.value(dialog).opener;
    for (qsizetype step = 0; w && step <= m_openings.size(); ++step, w = m_openings.value(w).opener)
        if (w != dialog)
            candidates.append(w);
    if (QWidget* parent = dialog->parentWidget())
        candidates.append(parent->window());
    return candidates;
}

} // namespace cafe::admin
