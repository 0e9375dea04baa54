#include "admin/sales/OrderPayment.h"

#include "admin/core/EditorDialog.h"
#include "admin/core/modOperations.h"

#include <exception>

namespace cafe::admin {

bool payOrder(const QString& mode, double amount)
{
    OperationServices* services = modOperations::services();
    if (!services)
        return false;
    try {
        services->dialogs.dialog(QStringLiteral("frmPaymentMode")).setAction(mode);
    } catch (const std::exception&) {
        return false;
    }
    return modOperations::showPaymentMode(amount);
}

} // namespace cafe::admin
