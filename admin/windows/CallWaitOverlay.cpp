#include "admin/windows/CallWaitOverlay.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QPushButton>

namespace cafe::admin {

namespace {

// The buttons that may have started the call: OK by its name, the default button, and the one that has the focus.
bool startsACommand(QAbstractButton* button, QWidget* focus)
{
    if (!button->isEnabled() || !button->isVisible())
        return false;
    if (button == focus || button->objectName() == QLatin1String("cmdOK"))
        return true;
    auto* push = qobject_cast<QPushButton*>(button);
    return push && push->isDefault();
}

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
            if (button == focus)
                m_focused = button;
            button->setEnabled(false);
            m_heldButtons << button;
        }
    }
}

void CallWaitOverlay::waited(int seconds)
{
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
    // At the window's foot on the right, moved up above the buttons it would stand on: OK and "Abbrechen" stay in
    // sight while the call waits.
    QRect line(QPoint(), m_line->size());
    line.moveBottomRight(QPoint(m_window->width() - 5, m_window->height() - 5));
    const QList<QAbstractButton*> buttons = m_window->findChildren<QAbstractButton*>();
    for (bool moved = true; moved && line.top() > 0;) {
        moved = false;
        for (const QAbstractButton* button : buttons) {
            const QRect at(button->mapTo(m_window.data(), QPoint()), button->size());
            if (button->isVisible() && button->window() == m_window && at.intersects(line)) {
                line.moveBottom(at.top() - 5);
                moved = true;
            }
        }
    }
    m_line->move(line.topLeft());
}

void CallWaitOverlay::end()
{
    if (m_cursor) {
        QGuiApplication::restoreOverrideCursor();
        m_cursor = false;
    }
    delete m_line.data();
    for (const QPointer<QAbstractButton>& button : std::exchange(m_heldButtons, {}))
        if (button)
            button->setEnabled(true);
    if (QPointer<QAbstractButton> focused = std::exchange(m_focused, nullptr); focused && focused->isVisible()
        && (!QApplication::focusWidget() || QApplication::focusWidget()->window() == focused->window()))
        focused->setFocus(Qt::OtherFocusReason);
    m_window.clear();
}

} // namespace cafe::admin
