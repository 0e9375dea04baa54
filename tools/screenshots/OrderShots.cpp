#include "tools/screenshots/DemoCafe.h"
#include "tools/screenshots/Shot.h"
#include "tools/screenshots/ShotSupport.h"

#include "admin/core/ListWindow.h"
#include "admin/core/modGeneral.h"
#include "admin/lists/OrdersOnDesk.h"
#include "admin/sales/CounterOrder.h"
#include "admin/sales/OrderDetail.h"
#include "admin/sales/OrdersWindow.h"
#include "admin/windows/CounterMain.h"
#include "admin/windows/CounterOperations.h"
#include "admin/windows/frmMain.h"
#include "admin/windows/frmOrdersOnDesk.h"
#include "platform/Database.h"

#include <QLocale>

namespace cafe::screenshots {

namespace {

// An open order of three lines from the first customer at the first computer, the oldest one, once per demo cafe.
void addOpenOrder(const DemoCafe& demo)
{
    Database db = Database::open(demo.locator());
    if (db.scalar(QStringLiteral("SELECT COUNT(*) FROM Tbl_OrderDetail WHERE Quantity = 2")).toInt() > 0)
        return;
    const qint64 order = db.insert(QStringLiteral("INSERT INTO Tbl_Orders (UserID, ComputerID, EmployeeID, "
                                                  "PaymentFormID, TotalPrice, Done, Payed, DatePlaced) VALUES "
                                                  "(1, 1, 0, 0, 5.4, ?, ?, ?)"),
        {false, false, QDateTime(QDate(2020, 1, 1), QTime(8, 0))});
    db.exec(QStringLiteral("INSERT INTO Tbl_OrderDetail (OrderID, StockID, Quantity, Price) VALUES (?, 1, 2, 3.6), "
                           "(?, 2, 1, 1.5), (?, 3, 3, 0.3)"),
        {order, order, order});
}

admin::CounterMain& orderCounter(const DemoCafe& demo)
{
    QLocale::setDefault(QLocale(QStringLiteral("de_DE")));
    logInToCounter(demo);
    addOpenOrder(demo);
    auto* counter = new admin::CounterMain(shotPrompter(), shotClock());
    new admin::CounterOperations(*counter, shotPrompter(), counter);
    counter->start();
    counter->window().resize(1100, 620);
    return *counter;
}

QWidget* openOrders(const DemoCafe& demo)
{
    admin::CounterMain& counter = orderCounter(demo);
    admin::modGeneral::showOpenOrders();
    if (admin::ListWindow* w = counter.windows().find(admin::OrdersWindow::formName()))
        w->list().setCurrentRow(0);
    return still(counter.window(), &counter);
}

QWidget* orderDetail(const DemoCafe& demo)
{
    admin::CounterMain& counter = orderCounter(demo);
    admin::modGeneral::showOpenOrders();
    admin::ListWindow* orders = counter.windows().find(admin::OrdersWindow::formName());
    if (orders) {
        orders->list().setCurrentRow(0);
        admin::OrdersWindow::of(orders)->cmdEdit_Click();
    }
    if (admin::ListWindow* detail = counter.windows().find(admin::OrderDetail::formName())) {
        detail->list().setCurrentRow(0);
        admin::OrderDetail::of(detail)->Grid_DblClick();
    }
    return still(counter.window(), &counter);
}

QWidget* counterOrder()
{
    QLocale::setDefault(QLocale(QStringLiteral("de_DE")));
    auto* window = new admin::OrdersOnDesk;
    auto goods = std::make_shared<QList<QStringList>>(QList<QStringList>{{"2", "Coffee", "1,50 €"},
        {"1", "Cola 0.33 l", "1,80 €"}, {"3", "Print page", "0,10 €"}});
    window->List().setSource([goods](int row, int column) { return admin::Cell{goods->at(row).value(column)}; });
    window->List().setWrittenRows(int(goods->size()));
    auto* presenter = new admin::CounterOrder({shotPrompter(), shotPanel(), nullptr}, *window);
    auto* dialog = new admin::frmOrdersOnDesk(*presenter, *window);
    presenter->setParent(dialog);
    window->setParent(dialog);
    presenter->Form_Activate();
    for (const auto& [typed, count] : {std::pair{"col", "2"}, std::pair{"cof", "1"}}) {
        presenter->setField(QStringLiteral("txtStockItemName"), QString::fromLatin1(typed));
        presenter->setField(QStringLiteral("txtQuantity"), QString::fromLatin1(count));
        presenter->cmdAdd_Click();
    }
    presenter->setField(QStringLiteral("txtStockItemName"), QStringLiteral("p"));
    dialog->show();
    return still(*dialog, dialog);
}

} // namespace

void addOrderShots(QList<Shot>& shots)
{
    shots.append({QStringLiteral("counter_orders_open"), [](const DemoCafe& demo) { return openOrders(demo); }});
    shots.append({QStringLiteral("counter_order_detail_done"), [](const DemoCafe& demo) { return orderDetail(demo); }});
    shots.append({QStringLiteral("counter_order_on_desk_lines"), [](const DemoCafe&) { return counterOrder(); }});
}

} // namespace cafe::screenshots
