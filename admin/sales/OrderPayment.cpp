/*
 * Prepares the payment dialog with a mode and an order, then shows it with the amount and returns
 * whether the payment was booked.
 */
#include "admin/sales/OrderPayment.h"

#include "admin/core/EditorDialog.h"
#include "admin/core/modOperations.h"

#include <exception>

namespace cafe::admin {

bool payOrder(modOperations& operations, const QString& mode, int order, double amount)
{
    try {
        // Mode and order are set beforehand, because showPaymentMode receives only the amount.
        EditorDialog& dialog = operations.services().dialogs.dialog(QStringLiteral("frmPaymentMode"));
        dialog.setAction(mode);
        dialog.setPaidOrder(order);
    } catch (const std::exception&) {
        return false;
    }
    return operations.showPaymentMode(amount);
}

} // namespace cafe::admin
