/*
 * Stores the result and hides the dialog before emitting, so slots see both; other result codes
 * emit only finished.
 */
#include "platform/keptwindow/KeptWindow.h"

#include <QDialog>

namespace cafe {

void endKeepingWindow(QDialog& dialog, int result)
{
    dialog.setResult(result);
    dialog.hide();
    if (result == QDialog::Accepted)
        Q_EMIT dialog.accepted();
    else if (result == QDialog::Rejected)
        Q_EMIT dialog.rejected();
    Q_EMIT dialog.finished(result);
}

} // namespace cafe
