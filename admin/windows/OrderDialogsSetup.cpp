#include "admin/windows/OrderDialogsSetup.h"

#include "admin/core/ListWindow.h"
#include "admin/lists/OrdersOnDesk.h"
#include "admin/lists/SalesLists.h"
#include "admin/sales/CounterOrder.h"
#include "admin/sales/OrderDetail.h"
#include "admin/sales/OrdersWindow.h"
#include "admin/windows/CounterMain.h"
#include "admin/windows/CounterOperations.h"
#include "admin/windows/ListBehaviourWidget.h"
#include "admin/windows/frmListWindow.h"
#include "admin/windows/frmMain.h"
#include "admin/windows/frmOrdersOnDesk.h"

#include <QMdiSubWindow>

namespace cafe::admin {

namespace {

template <class Window>
std::function<void(ListBehaviour&)> of(void (Window::*method)())
{
    return [method](ListBehaviour& b) { (static_cast<Window&>(b).*method)(); };
}

// The window places itself at the top left corner of the main window's work area when it first shows.
void placeTopLeft(ListWindow& window, frmListWindow& widget)
{
    auto placed = std::make_shared<bool>(false);
    QObject::connect(&window, &ListWindow::showRequested, &widget, [&widget, placed] {
        auto* sub = qobject_cast<QMdiSubWindow*>(widget.parentWidget());
        if (*placed || !sub)
            return;
        *placed = true;
        sub->move(0, 0);
    });
}

} // namespace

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

    ListWindows& windows = counter.windows();
    connect(&windows, &ListWindows::loaded, this, [&windows, &prompter, &counter](ListWindow* w) {
        auto* widget = counter.window().findChild<frmListWindow*>(w->formName());
        if (w->formName() == OrdersWindow::formName()) {
            OrdersWindow::Hooks hooks{[&counter](bool on) { counter.presenter().setOrderTimerEnabled(on); },
                [&counter](bool on) { counter.salesScreen().setHourglass(on); }};
            auto* orders = new OrdersWindow(*w, prompter, counter.presenter(), windows, hooks);
            if (!widget)
                return;
            extendListWindow(*widget, windows, *orders,
                {{"cmdEdit", QStringLiteral("Details"), nullptr, of(&OrdersWindow::cmdEdit_Click)},
                    {"cmdProcessPayment", QStringLiteral("Zahlung einleiten"), nullptr,
                        of(&OrdersWindow::cmdProcessPayment_Click)},
                    {"cmdPrintInvoice", QStringLiteral("Rechnung anzeigen"), nullptr,
                        of(&OrdersWindow::cmdPrintInvoice_Click)},
                    {"CmdDelete", QStringLiteral("Löschen"), nullptr, of(&OrdersWindow::CmdDelete_Click)}},
                {.ownButtons = {{"cmdClose", QStringLiteral("&Schliessen"), {}, true}}});
            placeTopLeft(*w, *widget);
        } else if (w->formName() == OrderDetail::formName()) {
            auto* detail = new OrderDetail(*w, prompter, counter.presenter(), windows);
            if (!widget)
                return;
            extendListWindow(*widget, windows, *detail, {},
                {.gridName = QStringLiteral("Grid"),
                    .ownButtons = {{"cmdOK", QStringLiteral("&OK"), of(&OrderDetail::cmdOK_Click)},
                        {"cmdCancel", QStringLiteral("&Abbrechen"), of(&OrderDetail::cmdCancel_Click), true}}});
            placeTopLeft(*w, *widget);
        }
    });
}

} // namespace cafe::admin
