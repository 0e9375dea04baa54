/*
 * Marks the window that waits on a call and puts it back afterwards. begin() picks the window and
 * switches off its command buttons, waited() brings the wait cursor and the line and renews the
 * text, and end() undoes it all. Window, buttons and line are held by QPointer, as they may be
 * deleted while the call runs.
 */
#include "admin/windows/CallWaitOverlay.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QLayout>
#include <QPushButton>

#include <algorithm>

namespace cafe::admin {

namespace {

// The buttons that may have started the call: OK by its name, the default button, and the one that has the focus.
bool startsACommand(QAbstractButton* button, QWidget* focus)
{
    // A button that is already off is not held, so end() never switches on what was off before the
    // call.
    if (!button->isEnabled() || !button->isVisible())
        return false;
    if (button == focus || button->objectName() == QLatin1String("cmdOK"))
        return true;
    auto* push = qobject_cast<QPushButton*>(button);
    return push && push->isDefault();
}

// Above and below the line in its strip.
constexpr int spacing = 4;

} // namespace

CallWaitOverlay::CallWaitOverlay(Clock& clock) { BackgroundCall::setWaitDisplay(this, &clock); }

CallWaitOverlay::~CallWaitOverlay()
{
    end();
    BackgroundCall::setWaitDisplay(nullptr);
}

QString CallWaitOverlay::waitText(int seconds)
{
    return QStringLiteral("Warte auf die Datenbank … %1 s").arg(seconds);
}

void CallWaitOverlay::begin()
{
    // A modal dialog comes first, as it blocks the other windows; the focus widget's window is the
    // last resort.
    QWidget* window = QApplication::activeModalWidget();
    if (!window)
        window = QApplication::activeWindow();
    QWidget* focus = QApplication::focusWidget();
    if (!window && focus)
        window = focus->window();
    m_window = window;
    if (!window)
        return;
    for (QAbstractButton* button : window->findChildren<QAbstractButton*>()) {
        if (startsACommand(button, focus)) {
            // Noted before the button goes off, because Qt takes the focus from a disabled widget.
            if (button == focus)
                m_focused = button;
            button->setEnabled(false);
            m_heldButtons << button;
        }
    }
}

void CallWaitOverlay::waited(int seconds)
{
    // Override cursors stack, so one is pushed at the first call only and end() pops just that
    // one.
    if (!m_cursor) {
        QGuiApplication::setOverrideCursor(Qt::WaitCursor);
        m_cursor = true;
    }
    if (!m_window)
        return;
    if (!m_line) {
        m_line = new QLabel(m_window);
        m_line->setObjectName(QStringLiteral("lblDatabaseWait"));
        m_line->setAutoFillBackground(true);
        m_line->setMargin(4);
        m_line->setFrameShape(QFrame::StyledPanel);
    }
    m_line->setText(waitText(seconds));
    m_line->adjustSize();
    placeLine();
    m_line->raise();
    m_line->show();
}

void CallWaitOverlay::placeLine()
{
    // On the right of the strip, under the window's OK and "Abbrechen", as far in as the window's layout keeps
    // them from its edge.
    const int inset = std::max(4, m_window->layout() ? m_window->layout()->contentsMargins().right() : 0);
    if (!m_strip)
        m_strip = std::make_unique<FootStrip>(*m_window, m_line->height() + 2 * spacing);
    m_strip->widen(m_line->width() + 2 * inset);
    QRect line(QPoint(), m_line->size());
    const QRect strip = m_strip->rect();
    line.moveCenter(strip.center());
    // Centring sets the height; this then changes only the horizontal place.
    line.moveRight(strip.right() - inset);
    m_line->move(line.topLeft());
}

void CallWaitOverlay::end()
{
    if (m_cursor) {
        QGuiApplication::restoreOverrideCursor();
        m_cursor = false;
    }
    delete m_line.data();
    m_strip.reset();
    // The list is emptied as it is taken, so a second end(), such as the destructor's, finds
    // nothing to do.
    for (const QPointer<QAbstractButton>& button : std::exchange(m_heldButtons, {}))
        if (button)
            button->setEnabled(true);
    // The focus goes back only if it is nowhere or still in the button's window, so it is not
    // pulled from another window.
    if (QPointer<QAbstractButton> focused = std::exchange(m_focused, nullptr); focused && focused->isVisible()
        && (!QApplication::focusWidget() || QApplication::focusWidget()->window() == focused->window()))
        focused->setFocus(Qt::OtherFocusReason);
    m_window.clear();
}

} // namespace cafe::admin
