#pragma once

// The reads (and the one order-line insert) that the workstation asks of either engine, as functions over an
// open connection. Each engine opens the connection and decides under which numbers a failure reaches its caller.

#include "platform/Database.h"
#include "platform/ResultTable.h"

#include <QString>
#include <QStringList>
#include <QVariant>

namespace cafe::engine::shared {

// Enabled computers.
int countComputers(Database& db);
// Description, Prefix, PricePerMinute of every telephone prefix, by description.
ResultTable prefixListForClientInfo(Database& db);
// The five print-management fields as one record, with defaults when no row exists.
QString printManagementRecord(Database& db);
// The balance of an account; 0 for one that is not there or has none.
double accountAmount(Database& db, int AccountID);
// One setting of the rate row, or the fallback when the row is missing.
QVariant rateSetting(Database& db, const QString& column, const QVariant& fallback);
double currentRate(Database& db);
// Works out the cafe's rate from the share of enabled computers in use and stores it; 250 without a rate row.
void recalculateCafeRate(Database& db);
// Stock items with their warehouse quantity, by name.
QStringList stocks(Database& db);
// Every advertising page, the disabled ones too, by URL.
QStringList screenSaverSites(Database& db);
// The active cafes of the network.
ResultTable networkCafes(Database& db);
QStringList availableLanguages(Database& db);
// ID, ControlName, CaptionName of one language's texts.
QStringList language(Database& db, const QString& LanguageDef);
// A new order line; its ID comes from the insert itself.
qint64 insertOrderDetail(Database& db, int OrderID, int StockID, int Quantity, double Price);
// A line added to a stored order on its own (createOrderDetailAs), as the order's phase allows; 210 for no order.
qint64 addOrderLine(Database& db, int OrderID, int StockID, int Quantity, double Price);

} // namespace cafe::engine::shared
