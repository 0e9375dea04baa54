#include "admin/windows/ListDialogLife.h"

#include "admin/core/ListWindow.h"

#include <QDialog>
#include <QPointer>

namespace cafe::admin {

void tieDialogToListWindow(QDialog& dialog, ListWindows& windows, ListWindow& window)
{
    QObject::connect(&window, &QObject::destroyed, &dialog, &QObject::deleteLater);
    const QString formName = window.formName();
    QPointer<ListWindows> owner = &windows;
    QObject::connect(&dialog, &QDialog::finished, &dialog, [owner, formName] {
        if (owner)
            QMetaObject::invokeMethod(
                owner.data(), [owner, formName] { if (owner) owner->unload(formName); }, Qt::QueuedConnection);
    });
}

} // namespace cafe::admin
