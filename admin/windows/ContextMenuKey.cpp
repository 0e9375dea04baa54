/*
 * An event filter on the application that turns Shift+F10 on the focus widget into a keyboard
 * context menu event for it.
 */
#include "admin/windows/ContextMenuKey.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QWidget>

namespace cafe::admin {

ContextMenuKey::ContextMenuKey(QObject* parent) : QObject(parent)
{
    qApp->installEventFilter(this);
}

bool ContextMenuKey::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::KeyPress)
        return false;
    const auto* key = static_cast<QKeyEvent*>(event);
    QWidget* focus = QApplication::focusWidget();
    // Only exactly Shift+F10 matches. Without a focus widget `watched` differs from null, so
    // isEnabled() is not reached.
    if (key->keyCombination() != QKeyCombination(Qt::ShiftModifier, Qt::Key_F10) || watched != focus || !focus->isEnabled())
        return false;
    // Where the Menu key puts it: at the text cursor or the current cell.
    const QPoint at = focus->inputMethodQuery(Qt::ImCursorRectangle).toRect().center();
    QContextMenuEvent menu(QContextMenuEvent::Keyboard, at, focus->mapToGlobal(at), key->modifiers());
    QApplication::sendEvent(focus, &menu);
    // The press is used up whether or not the control opened a menu.
    return true;
}

} // namespace cafe::admin
