/*
 * Binds the buttons of the stock list to the operations that add, edit and delete goods, and its
 * refresh to showing the stock items again.
 */
#include "admin/sales/StockItemsList.h"

#include "admin/core/ModGlobal.h"
#include "admin/core/modGeneral.h"
#include "admin/core/modOperations.h"

namespace cafe::admin {

QString StockItemsList::hintText()
{
    return QStringLiteral(
        "Sie sehen nun Ihr Warenlager. Doppelklicken Sie einen Eintrag um eine neue Lieferung einzutragen.");
}

ListCommands StockItemsList::commands(modOperations& operations, modGeneral& general)
{
    ListCommands c;
    c.hint = hintText();
    // Edit and remove below pass no id, so the row's id has to be stored through this before
    // either runs.
    c.takeId = &ModGlobal::setCurrentStockID;
    // These lambdas hold references: operations and general must outlive the returned
    // ListCommands.
    c.add = [&operations] { operations.addStockItem(); };
    c.edit = [&operations] { operations.editCurrentStockItem(); };
    c.remove = [&operations] { operations.deleteCurrentStockItem(); };
    c.removeSet = [&operations](const QVariantList& ids) { return operations.deleteStockItems(ids); };
    c.refresh = [&general] { general.showStockItems(); };
    c.refreshAfterAdd = true;
    c.refreshAfterDelete = false;
    c.toolbar = QStringLiteral("StockToolbar");
    c.keptToolbars = {QStringLiteral("ScreenSaverToolBar"), QStringLiteral("PhoneToolbar")};
    return c;
}

} // namespace cafe::admin
