#pragma once

#include <QString>

namespace cafe::admin {

class modOperations;

// Hands an order and its amount to the payment dialog in the given mode ("PayOrder", "PayOrderOnDesk"); true when
// the dialog booked the payment. A dialog that cannot be reached books nothing.
bool payOrder(modOperations& operations, const QString& mode, int order, double amount);

// The question before an order's payment.
inline QString payOrderQuestionText()
{
    return QStringLiteral("Wollen Sie die Zahlung dieser Bestellung jetzt durchführen?");
}

} // namespace cafe::admin
