#pragma once

#include <QString>
#include <QStringList>

namespace cafe::KolmDataEngine {

// The lines of an order as getOrderDetailByOrderID reads them, without taking the order in hand (Done stays as
// it is): for browsing orders that are not in the open queue.
QStringList viewOrderDetailByOrderID(const QString& DatabaseName, int SecurityLevel, int OrderID);

} // namespace cafe::KolmDataEngine
