/*
 * Registers the stock item editor, the filler that puts a stock record into it, and the low-stock
 * check under the name checkStockQuantity. The constructor only stores these; they run on request,
 * so the counter and the prompter must outlive them.
 */
#include "admin/windows/AreaSetups.h"

#include "admin/lists/SalesLists.h"
#include "admin/sales/StockCheck.h"
#include "admin/windows/CounterMain.h"
#include "admin/windows/CounterOperations.h"
#include "admin/windows/FormDialog.h"
#include "admin/windows/frmMain.h"
#include "admin/windows/frmNewStock.h"

namespace cafe::admin {

StockDialogsSetup::StockDialogsSetup(CounterMain& counter, CounterOperations& operations, Prompter& prompter,
                                     QObject* parent)
    : QObject(parent)
{
    QWidget* main = &counter.window();
    ProgramDialogs& dialogs = operations.dialogs();
    // Copied into the editor's factory, which runs after this local is gone.
    const DialogPresenter::Services services{prompter, counter.presenter(), &dialogs};

    registerFormDialog<frmNewStock, NewStock>(dialogs, QStringLiteral("frmNewStock"), main,
        [services] { return std::make_unique<NewStock>(services); });
    operations.fillers().setFiller(QStringLiteral("fillStockItem"),
        [&counter](const QStringList& records, EditorDialog& dialog) {
            // The render services are fetched from the counter at each fill, not held from the
            // start.
            return fillStockItem(records, dialog, counter.listRenderers().services());
        });
    operations.dispatch().setHook(QStringLiteral("checkStockQuantity"),
        [&prompter] { StockCheck::checkStockQuantity(prompter); });
}

} // namespace cafe::admin
