/*
 * Compares the smallest warehouse quantity with the configured warning limit and tells the
 * employee one of three results: low stock, stock ok or failure. Both reads share one try block,
 * so an exception from either ends in the failure text without a comparison.
 */
#include "admin/sales/StockCheck.h"

#include "admin/core/AdminSettings.h"
#include "admin/core/BackgroundCall.h"
#include "admin/core/MainWindow.h"
#include "admin/core/ModGlobal.h"
#include "admin/core/modDataAccess.h"
#include "common/Regional.h"
#include "platform/ObjectFactory.h"

#include <exception>

namespace cafe::admin {

QString StockCheck::stockOkText(int limit)
{
    return QStringLiteral("Information:\r\nLagerbestand ok. Alle mengen über: ") + Regional::integerText(limit);
}

QString StockCheck::failureText()
{
    return QStringLiteral("Ein Fehler ist aufgetreten. Ihre Aktion konnte nicht bearbeitet werden.");
}

void StockCheck::checkStockQuantity(Prompter& prompter)
{
    const QString title = QStringLiteral("Zorvane");
    int smallest = 0;
    int limit = 0;
    try {
        // The lambda writes smallest by reference, so it must have finished before the comparison
        // below reads the value.
        BackgroundCall::run([&] {
            smallest = ObjectFactory::createDataAccess(modDataAccess::progId(), ModGlobal::getServerName())
                           ->countMinWarehouseQuantity(ModGlobal::getDataBasePath());
        });
        limit = AdminSettings::readWarnForLowStockItem();
    } catch (const std::exception&) {
        prompter.tell(failureText(), title, Icon::Critical);
        return;
    }
    // Strictly below: with a limit of 5, a smallest quantity of 4 warns and 5 does not.
    if (smallest < limit)
        prompter.tell(MainWindow::lowStockText(), title, Icon::Exclamation);
    else
        prompter.tell(stockOkText(limit), title, Icon::Information);
}

} // namespace cafe::admin
