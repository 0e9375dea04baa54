/*
 * Gives a plain window a dialog's Return and Esc keys.
 */
#include "client/windows/WindowKeys.h"

#include <QPushButton>
#include <QShortcut>

namespace cafe::client {

void returnPressesFocusedButton(QWidget* window)
{
    // Only buttons that exist by now are reached, nested ones included.
    for (QPushButton* button : window->findChildren<QPushButton*>())
        button->setAutoDefault(true);
}

void escapeCloses(QWidget* window)
{
    QObject::connect(new QShortcut(QKeySequence(Qt::Key_Escape), window), &QShortcut::activated, window,
        &QWidget::close);
}

} // namespace cafe::client
