#include "admin/windows/OrderDialogsSetup.h"

#include "admin/lists/OrdersOnDesk.h"
#include "admin/lists/SalesLists.h"
#include "admin/sales/CounterOrder.h"
#include "admin/windows/CounterMain.h"
#include "admin/windows/CounterOperations.h"
#include "admin/windows/frmMain.h"
#include "admin/windows/frmOrdersOnDesk.h"

namespace cafe::admin {

OrderDialogsSetup::OrderDialogsSetup(CounterMain& counter, CounterOperations& operations, Prompter& prompter,
                                     QObject* parent)
    : QObject(parent)
{
    const DialogPresenter::Services unregistered{prompter, counter.presenter(), nullptr};
    counter.salesScreen().registerOrdersOnDesk([unregistered](OrdersOnDesk& window, QWidget* parent) -> QDialog* {
        auto* presenter = new CounterOrder(unregistered, window);
        auto* dialog = new frmOrdersOnDesk(*presenter, window, parent);
        presenter->setParent(dialog);
        return dialog;
    });
    operations.fillers().ordersOnDesk = [&counter](const QStringList& items) {
        renderOrdersOnDesk(items, counter.listRenderers().services(), counter.salesScreen());
        return FillOutcome::Filled;
    };
}

} // namespace cafe::admin
