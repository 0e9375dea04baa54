/*
 * Registers three pictures of orders: the list of open orders, the detail of one order, and a new
 * order being entered at the counter. They share orderCounter, which adds an open order to the
 * database, starts the counter and polls, in that order. The first two then act on list windows as
 * a user would, by choosing a row and clicking. The third fills a modal dialog through a callback.
 */
#include "tools/screenshots/DemoCafe.h"
#include "tools/screenshots/Shot.h"
#include "tools/screenshots/ShotSupport.h"

#include "admin/core/ListWindow.h"
#include "admin/core/modGeneral.h"
#include "admin/core/modOperations.h"
#include "admin/sales/CounterOrder.h"
#include "admin/sales/OrderDetail.h"
#include "admin/sales/OrdersWindow.h"
#include "admin/windows/CounterMain.h"
#include "admin/windows/FormDialog.h"
#include "admin/windows/frmMain.h"
#include "platform/Database.h"

#include <QDialog>
#include <QLocale>

#include <utility>

namespace cafe::screenshots {

namespace {

// An open order of three lines from the first customer at the first computer, the demo day's first, once per demo
// cafe.
void addOpenOrder(const DemoCafe& demo)
{
    Database db = Database::open(demo.locator());
    // Quantity 2 marks the order as already added. The lines from DemoCafe::fill have quantities 1
    // and 10, so a change of quantities there or below can break this test.
    if (db.scalar(QStringLiteral("SELECT COUNT(*) FROM Tbl_OrderDetail WHERE Quantity = 2")).toInt() > 0)
        return;
    // The total is the sum of the three lines, 3.6 + 1.5 + 0.3 = 5.4. Eight o'clock is an hour
    // before the first order from DemoCafe::fill.
    const qint64 order = db.insert(QStringLiteral("INSERT INTO Tbl_Orders (UserID, ComputerID, EmployeeID, "
                                                  "PaymentFormID, TotalPrice, Done, Payed, DatePlaced) VALUES "
                                                  "(1, 1, 0, 0, 5.4, ?, ?, ?)"),
        {false, false, QDateTime(QDate(2026, 3, 14), QTime(8, 0))});
    // Each price covers its whole line: 2 at 1.8 make 3.6, 1 at 1.5 stays 1.5, and 3 at 0.1 make
    // 0.3.
    db.exec(QStringLiteral("INSERT INTO Tbl_OrderDetail (OrderID, StockID, Quantity, Price) VALUES (?, 1, 2, 3.6), "
                           "(?, 2, 1, 1.5), (?, 3, 3, 0.3)"),
        {order, order, order});
}

admin::CounterMain& orderCounter(const DemoCafe& demo)
{
    QLocale::setDefault(QLocale(QStringLiteral("de_DE")));
    logInToCounter(demo);
    // Comes before the counter starts and polls, so that the order is there to be counted.
    addOpenOrder(demo);
    admin::CounterMain* counter = &startLoggedInCounter();
    pollOrders(*counter); // the main window counts the open orders the list shows
    return *counter;
}

QWidget* openOrders(const DemoCafe& demo)
{
    admin::CounterMain& counter = orderCounter(demo);
    counter.general().showOpenOrders();
    // find() can come back empty; then no row is chosen and the window is pictured as it is.
    if (admin::ListWindow* w = counter.windows().find(admin::OrdersWindow::formName()))
        w->list().setCurrentRow(0);
    return still(counter.window(), &counter);
}

// Goes from the list to the order's detail and then to a line in it. Each step looks up its window
// anew and is skipped if it is not there, so a picture results in any case.
QWidget* orderDetail(const DemoCafe& demo)
{
    admin::CounterMain& counter = orderCounter(demo);
    counter.general().showOpenOrders();
    admin::ListWindow* orders = counter.windows().find(admin::OrdersWindow::formName());
    if (orders) {
        // The row is chosen before the click, as the edit command has no argument to say which
        // order is meant. The same goes for the double click below.
        orders->list().setCurrentRow(0);
        admin::OrdersWindow::of(orders)->cmdEdit_Click();
    }
    if (admin::ListWindow* detail = counter.windows().find(admin::OrderDetail::formName())) {
        detail->list().setCurrentRow(0);
        admin::OrderDetail::of(detail)->Grid_DblClick();
    }
    return still(counter.window(), &counter);
}

// The counter order as the staff fill it: two goods taken, a third being typed.
QWidget* counterOrder(const DemoCafe& demo)
{
    admin::CounterMain& counter = orderCounter(demo);
    // The first callback opens the dialog, the second receives it to fill it in. Both are handed
    // over together because a modal dialog keeps its caller waiting while it is open.
    return modalStill(counter, [&counter] { operationsOf(counter).addOrder(); }, [](QDialog& dialog) {
        auto* form = dynamic_cast<admin::FormDialog*>(&dialog);
        // Any other dialog fails one of the two casts and is left untouched.
        auto* order = form ? dynamic_cast<admin::CounterOrder*>(&form->presenter()) : nullptr;
        if (!order)
            return;
        // The texts are only the beginnings of Cola and Kaffee. Name and quantity must both be set
        // before cmdAdd_Click, which takes no arguments.
        for (const auto& [typed, count] : {std::pair{"col", "2"}, std::pair{"kaf", "1"}}) {
            order->setField(QStringLiteral("txtStockItemName"), QString::fromLatin1(typed));
            order->setField(QStringLiteral("txtQuantity"), QString::fromLatin1(count));
            order->cmdAdd_Click();
        }
        // Set after the loop and not added, so it remains in the entry field; it is the beginning
        // of Druckseite.
        order->setField(QStringLiteral("txtStockItemName"), QStringLiteral("d"));
    });
}

} // namespace

void addOrderShots(QList<Shot>& shots)
{
    shots.append({QStringLiteral("counter_orders_open"), [](const DemoCafe& demo) { return openOrders(demo); }});
    shots.append({QStringLiteral("counter_order_detail_done"), [](const DemoCafe& demo) { return orderDetail(demo); }});
    shots.append({QStringLiteral("counter_order_on_desk_lines"), [](const DemoCafe& demo) { return counterOrder(demo); }});
}

} // namespace cafe::screenshots
