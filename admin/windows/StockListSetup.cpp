#include "admin/windows/StockListSetup.h"

#include "admin/sales/PaymentsWindow.h"
#include "admin/sales/StockItemsList.h"
#include "admin/windows/CounterMain.h"
#include "admin/windows/ListWindowSetup.h"
#include "admin/windows/SalesScreen.h"
#include "admin/windows/frmPayments.h"

namespace cafe::admin {

namespace {

ListSetup stockItems()
{
    const ListCommands c = StockItemsList::commands();
    return {QStringLiteral("frmStockItems"),
        [c](ListWindow& w, Prompter& p, StatusPanel& s) { return new ListBehaviour(w, p, s, c); },
        {{"mnuSelectAll", QStringLiteral("&Alles Auswählen"), "Ctrl+A", &ListBehaviour::mnuSelectAll_Click},
            {"mnuAddNew", QStringLiteral("Neue Ware"), "Ctrl+N", &ListBehaviour::mnuAddNew_Click},
            {"mnuEditSelected", QStringLiteral("&Bearbeiten"), "Ctrl+E", &ListBehaviour::mnuEditSelected_Click},
            {"mnuDeleteSelected", QStringLiteral("&Löschen"), "Ctrl+D", &ListBehaviour::mnuDeleteSelected_Click}},
        QList<QPair<const char*, ListHandler>>{{"mnuAddNew_Click", &ListBehaviour::mnuAddNew_Click}}
            + editingMethods(),
        {true, true, QStringLiteral("Grid")}};
}

} // namespace

StockListSetup::StockListSetup(CounterMain& counter, CounterOperations& operations, Prompter& prompter,
                               QObject* parent)
    : QObject(parent)
{
    installList(stockItems(), counter, operations, prompter, this);
    counter.salesScreen().registerListDialog(QStringLiteral("frmPayments"),
        [&prompter, &counter](ListWindow& window, QWidget* parent) -> QDialog* {
            auto* presenter = new PaymentsWindow(window, prompter, counter.presenter());
            return new frmPayments(*presenter, window, parent);
        });
}

} // namespace cafe::admin
