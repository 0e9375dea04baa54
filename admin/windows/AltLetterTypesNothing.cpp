/*
 * An event filter on the application that swallows a key press when Alt is held without Ctrl, the
 * key has printable text and the focus is in a text control.
 */
#include "admin/windows/AltLetterTypesNothing.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextEdit>

namespace cafe::admin {

namespace {

bool takesText(const QObject* widget)
{
    if (const auto* combo = qobject_cast<const QComboBox*>(widget))
        return combo->isEditable();
    return qobject_cast<const QLineEdit*>(widget) || qobject_cast<const QAbstractSpinBox*>(widget)
        || qobject_cast<const QTextEdit*>(widget) || qobject_cast<const QPlainTextEdit*>(widget);
}

} // namespace

AltLetterTypesNothing::AltLetterTypesNothing(QObject* parent) : QObject(parent)
{
    QCoreApplication::instance()->installEventFilter(this);
}

AltLetterTypesNothing::~AltLetterTypesNothing()
{
    // The application object may be gone before this one; there is then no filter to remove.
    if (QCoreApplication* app = QCoreApplication::instance())
        app->removeEventFilter(this);
}

bool AltLetterTypesNothing::eventFilter(QObject* watched, QEvent* event)
{
    // One press can pass here for several objects, such as the window; only its delivery to the
    // focus widget counts.
    if (event->type() != QEvent::KeyPress || watched != QApplication::focusWidget())
        return false;
    const auto* key = static_cast<QKeyEvent*>(event);
    // Ctrl+Alt is AltGr where the keyboard makes it so: "@" and "€" are typed that way.
    const Qt::KeyboardModifiers modifiers = key->modifiers();
    // Alt+E carries the text "e" and is swallowed; Alt+Left has no text and goes through.
    if (!(modifiers & Qt::AltModifier) || (modifiers & Qt::ControlModifier) || key->text().isEmpty()
        || !key->text().at(0).isPrint() || !takesText(watched))
        return false;
    return true;
}

} // namespace cafe::admin
