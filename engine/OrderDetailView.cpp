/*
 * Reads an order's lines with their stock names in one guarded query and returns them as strings.
 */
#include "engine/OrderDetailView.h"

#include "enginecore/EngineSupport.h"

namespace cafe::KolmDataEngine {

QStringList viewOrderDetailByOrderID(const QString& DatabaseName, int SecurityLevel, int OrderID)
{
    return engine::guardedRead(QStringLiteral("ReadOrder"), SecurityLevel, DatabaseName, [&](Database& db) {
        // The inner join leaves out a line whose StockID has no row in Tbl_Stocks. Line ID comes
        // first, stock ID second.
        return db.query(QStringLiteral("SELECT d.ID, s.ID, s.StockName, d.Quantity, d.Price "
                                       "FROM Tbl_Stocks s INNER JOIN Tbl_OrderDetail d ON s.ID = d.StockID "
                                       "WHERE d.OrderID = ? ORDER BY d.ID"),
                   {OrderID})
            .recordStrings();
    });
}

} // namespace cafe::KolmDataEngine
