#include "admin/sales/OrderPayment.h"

#include "admin/core/EditorDialog.h"
#include "admin/core/modOperations.h"

#include <exception>

namespace cafe::admin {

bool payOrder(const QString& mode, int order, double amount)
{
    OperationServices* services = modOperations::services();
    if (!services)
        return false;
    try {
        EditorDialog& dialog = services->dialogs.dialog(QStringLiteral("frmPaymentMode"));
        dialog.setAction(mode);
        dialog.setPaidOrder(order);
    } catch (const std::exception&) {
        return false;
    }
    return modOperations::showPaymentMode(amount);
}

} // namespace cafe::admin
