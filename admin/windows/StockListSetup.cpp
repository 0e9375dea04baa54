/*
 * Adds the stock list and the payments window to the counter. The stock list uses a plain
 * ListBehaviour with commands from StockItemsList, while the payments window is a list dialog that
 * the sales screen makes over a list window.
 */
#include "admin/windows/AreaSetups.h"

#include "admin/sales/PaymentsWindow.h"
#include "admin/sales/StockItemsList.h"
#include "admin/windows/CounterMain.h"
#include "admin/windows/ListWindowSetup.h"
#include "admin/windows/SalesScreen.h"
#include "admin/windows/frmPayments.h"

namespace cafe::admin {

StockListSetup::StockListSetup(CounterMain& counter, CounterOperations& operations, Prompter& prompter,
                               QObject* parent)
    : QObject(parent)
{
    installList(gridListSetup(QStringLiteral("frmStockItems"),
                    [&ops = operations.operations(), &general = counter.general()](
                        ListWindow& w, Prompter& p, StatusPanel& s) {
                        // No class of its own is needed: what sets this list apart comes in
                        // through its commands.
                        return new ListBehaviour(w, p, s, StockItemsList::commands(ops, general));
                    },
                    QStringLiteral("&Alles Auswählen"), QStringLiteral("Neue Ware")),
        counter, operations, prompter, this);
    counter.salesScreen().registerListDialog(QStringLiteral("frmPayments"),
        [&prompter, &counter](ListWindow& window, QWidget* parent) -> QDialog* {
            // The presenter comes first, since the form is built on it.
            auto* presenter = new PaymentsWindow(window, prompter, counter.presenter(), counter.reports());
            return new frmPayments(*presenter, window, parent);
        });
}

} // namespace cafe::admin
