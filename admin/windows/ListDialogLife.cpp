/*
 * Ties the end of a dialog to the end of its list window, and the finish of the dialog to the
 * unloading of that window.
 */
#include "admin/windows/ListDialogLife.h"

#include "admin/core/ListWindow.h"
#include "admin/windows/KeyboardFocus.h"

#include <QDialog>
#include <QPointer>

namespace cafe::admin {

void tieDialogToListWindow(QDialog& dialog, ListWindows& windows, ListWindow& window, ClosedWindowsKept* closed)
{
    QObject::connect(&window, &QObject::destroyed, &dialog, [&dialog, keeper = QPointer<ClosedWindowsKept>(closed)] {
        if (keeper && dialog.isHidden())
            keeper->keep(&dialog);
        else
            dialog.deleteLater();
    });
    // Copied, since the queued unload below may run when window no longer exists; owner is a
    // QPointer for the same reason.
    const QString formName = window.formName();
    QPointer<ListWindows> owner = &windows;
    QObject::connect(&dialog, &QDialog::finished, &dialog, [owner, formName] {
        if (owner)
            QMetaObject::invokeMethod(
                owner.data(), [owner, formName] { if (owner) owner->unload(formName); }, Qt::QueuedConnection);
    });
}

} // namespace cafe::admin
