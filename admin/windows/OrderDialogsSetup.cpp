/*
 * Puts the order windows in place in one constructor: a factory for the counter order goes to the
 * sales screen, a filler to the operations, and two list setups to installList. Nothing is opened
 * here; the lambdas run later, when a window is wanted or loaded. They hold the counter, its parts
 * and the operations by reference, so these must outlive the registrations. The list setups use
 * this object as owner, so their loaded connections end with it.
 */
#include "admin/windows/AreaSetups.h"

#include "admin/core/ListWindow.h"
#include "admin/lists/OrdersOnDesk.h"
#include "admin/lists/SalesLists.h"
#include "admin/sales/CounterOrder.h"
#include "admin/sales/OrderDetail.h"
#include "admin/sales/OrdersWindow.h"
#include "admin/windows/CounterMain.h"
#include "admin/windows/CounterOperations.h"
#include "admin/windows/ListWindowSetup.h"
#include "admin/windows/frmMain.h"
#include "admin/windows/frmOrdersOnDesk.h"

namespace cafe::admin {

OrderDialogsSetup::OrderDialogsSetup(CounterMain& counter, CounterOperations& operations, Prompter& prompter,
                                     QObject* parent)
    : QObject(parent)
{
    const DialogPresenter::Services unregistered{prompter, counter.presenter(), nullptr};
    modOperations& ops = operations.operations();
    counter.salesScreen().registerOrdersOnDesk([unregistered, &ops](OrdersOnDesk& window, QWidget* parent) -> QDialog* {
        // The presenter comes first because the dialog takes it by reference, and it becomes the
        // dialog's child afterwards. QObject deletes children after the derived destructors have
        // run, so frmOrdersOnDesk can still use the presenter in its own destructor.
        auto* presenter = new CounterOrder(unregistered, ops, window);
        auto* dialog = new frmOrdersOnDesk(*presenter, window, parent);
        presenter->setParent(dialog);
        return dialog;
    });
    operations.fillers().ordersOnDesk = [&counter](const QStringList& items) {
        // The answer is Filled for an empty list of items too.
        renderOrdersOnDesk(items, counter.listRenderers().services(), counter.salesScreen());
        return FillOutcome::Filled;
    };

    ListWindows& windows = counter.windows();
    // The hooks are matched by position: order timer first, then hourglass. They are copied into
    // the factory below, as this local ends with the constructor.
    OrdersWindow::Hooks hooks{[&counter](bool on) { counter.presenter().setOrderTimerEnabled(on); },
        [&counter](bool on) { counter.salesScreen().setHourglass(on); }, counter.ordersChanged(), counter.reports()};
    // The empty list after the menu is methods, so no hook is set under this form name. cmdClose
    // has an empty handler, which makes it close the window, and its true makes Esc press it.
    installList({OrdersWindow::formName(),
                    [&windows, &ops, &general = counter.general(), &data = counter.presenter().dataAccess(), hooks](
                        ListWindow& w, Prompter& p, StatusPanel& s) {
                        return new OrdersWindow(w, p, s, windows, ops, general, data, hooks);
                    },
                    // The pop-up menu is the list's only way to its commands: each has a key as well.
                    {{"cmdEdit", QStringLiteral("Details"), "Ctrl+E", handlerOf(&OrdersWindow::cmdEdit_Click)},
                        {"cmdProcessPayment", QStringLiteral("Zahlung einleiten"), "Ctrl+B",
                            handlerOf(&OrdersWindow::cmdProcessPayment_Click)},
                        {"cmdPrintInvoice", QStringLiteral("Rechnung anzeigen"), "Ctrl+I",
                            handlerOf(&OrdersWindow::cmdPrintInvoice_Click)},
                        {"CmdDelete", QStringLiteral("Löschen"), "Ctrl+D", handlerOf(&OrdersWindow::CmdDelete_Click)}},
                    {},
                    {.ownButtons = {{"cmdClose", QStringLiteral("&Schliessen"), {}, true}}, .topLeft = true}},
        counter, operations, prompter, this);
    // This window has neither menu items nor hooks. The true stands at cmdCancel, so Esc runs
    // cmdCancel_Click as the button does, and cmdOK_Click has to be chosen expressly.
    installList({OrderDetail::formName(),
                    [&windows, &ops, &data = counter.presenter().dataAccess(), &openings = counter.orderOpenings(),
                        changed = counter.ordersChanged()](ListWindow& w, Prompter& p, StatusPanel& s) {
                        return new OrderDetail(w, p, s, windows, ops, data, openings, changed);
                    },
                    {}, {},
                    {.gridName = QStringLiteral("Grid"),
                        .ownButtons = {{"cmdOK", QStringLiteral("&OK"), handlerOf(&OrderDetail::cmdOK_Click)},
                            {"cmdCancel", QStringLiteral("&Abbrechen"), handlerOf(&OrderDetail::cmdCancel_Click),
                                true}},
                        .topLeft = true,
                        .spaceDoubleClicks = true}},
        counter, operations, prompter, this);
}

} // namespace cafe::admin
