/*
 * Pictures the counter's order windows with payments, stock and rates added to the demo database.
 * All entries go through salesCounterOn, which adds those rows once, logs in, starts the counter
 * and polls the orders; only then does an entry open its own window and take the still. Rows that
 * only one picture needs are changed before that call and put back after the still, because the
 * database is shared with the pictures that follow.
 */
#include "tools/screenshots/DemoCafe.h"
#include "tools/screenshots/Shot.h"
#include "tools/screenshots/ShotSupport.h"

#include "admin/core/ModGlobal.h"
#include "admin/core/modGeneral.h"
#include "admin/core/modOperations.h"
#include "admin/core/ListWindow.h"
#include "admin/sales/OrdersWindow.h"
#include "admin/windows/CounterMain.h"
#include "admin/windows/frmMain.h"
#include "platform/Database.h"

#include <QApplication>
#include <QLocale>

#include <utility>

namespace cafe::screenshots {

namespace {

void addDemoSales(const DemoCafe& demo)
{
    // Counts for the whole process, not for one demo cafe: a second DemoCafe in the same run would
    // get none of these rows.
    static bool added = false;
    if (added)
        return;
    // Set before the first insert, so a later call does not write rows twice even when an insert
    // ended this one midway.
    added = true;
    Database db = Database::open(demo.locator());
    // Taken from today's date, so the payments and stock entries carry the day on which the
    // pictures are taken.
    const QDateTime day(QDate::currentDate(), QTime(10, 0));
    db.exec(QStringLiteral("INSERT INTO Tbl_PaymentForms (PaymentForm, Description) VALUES ('Bar', 'Bargeld an der Kasse')"));
    db.exec(QStringLiteral("INSERT INTO Tbl_PaymentForms (PaymentForm, Description) VALUES ('EC-Karte', 'Kartenzahlung')"));
    db.exec(QStringLiteral("INSERT INTO Tbl_WareHouse (StockID, Quantity, InputDate) VALUES (1, 48, ?)"),
        {day.date().toString(QStringLiteral("dd.MM.yyyy"))});
    db.exec(QStringLiteral("INSERT INTO Tbl_WareHouse (StockID, Quantity, InputDate) VALUES (2, 120, ?)"),
        {day.date().toString(QStringLiteral("dd.MM.yyyy"))});
    // The new employee's ID is kept for the payments, which name this employee as the one who took
    // the money.
    const qint64 employee = db.insert(QStringLiteral("INSERT INTO Tbl_Employees (FirstName, LastName, SecurityLevel) "
                                                     "VALUES ('Max', 'Muster', 0)"));
    // Gives the users 1 to 4 payments of 5, 10, 15 and 20, ten minutes apart going back from
    // 10:00: the first at 09:50, the fourth at 09:20.
    for (int i = 1; i <= 4; ++i)
        db.exec(QStringLiteral("INSERT INTO Tbl_Payments (UserID, EmployeeID, PaymentFormID, Amount, PaymentDate, "
                               "OrderID, AccountID) VALUES (?, ?, 1, ?, ?, 0, ?)"),
            {qint64(i), employee, 5.0 * i, day.addSecs(-600 * i), qint64(i)});
    // Longer times cost less per hour: 1.50 for 30 minutes is 3.00 an hour, 4.00 for 120 minutes
    // only 2.00.
    for (const auto& [minutes, money] : {std::pair{30.0, 1.5}, std::pair{60.0, 2.5}, std::pair{120.0, 4.0}})
        db.exec(QStringLiteral("INSERT INTO Tbl_ProgressiveRate (Time, Money) VALUES (?, ?)"), {minutes, money});
}

// The order matters: the rows are there before the counter starts, and the login and employee are
// set before startLoggedInCounter takes over. The default locale belongs to the whole process and
// is not put back, so it also reaches pictures taken after these.
admin::CounterMain& salesCounterOn(const DemoCafe& demo)
{
    // The counter speaks German; these are the tool's last pictures.
    QLocale::setDefault(QLocale(QStringLiteral("de_DE")));
    addDemoSales(demo);
    logInToCounter(demo);
    admin::ModGlobal::setLoggedInEmployeeID(1);
    admin::CounterMain& counter = startLoggedInCounter();
    pollOrders(counter); // the main window counts the open orders the lists show
    return counter;
}

} // namespace

void addCounterSalesShots(QList<Shot>& shots)
{
    shots.append({QStringLiteral("counter_orders"), [](const DemoCafe& demo) -> QWidget* {
                      admin::CounterMain& counter = salesCounterOn(demo);
                      counter.general().showAllOrders();
                      return still(counter.window(), &counter);
                  }});
    shots.append({QStringLiteral("counter_orders_not_paid_emptied"), [](const DemoCafe& demo) -> QWidget* {
                      // "Nicht bezahlte Bestellungen" once its last order was paid from it: open, and saying so.
                      // The demo's second order processed for the picture, and open again after it, as the
                      // later pictures show it.
                      Database db = Database::open(demo.locator());
                      // Done before the counter starts, so that its poll and its list already see
                      // the order as processed.
                      db.exec(QStringLiteral("UPDATE Tbl_Orders SET Done = TRUE WHERE ID = 2"));
                      admin::CounterMain& counter = salesCounterOn(demo);
                      admin::ModGlobal::setCurrentUserID(0);
                      counter.general().showNotPayedOrders();
                      if (admin::ListWindow* orders = counter.windows().find(admin::OrdersWindow::formName())) {
                          // The row numbers are collected first and removed in one call; removing
                          // inside the loop would change writtenRows while it is the loop's limit.
                          QList<int> rows;
                          for (int row = 0; row < orders->list().writtenRows(); ++row)
                              rows << row;
                          admin::OrdersWindow::of(orders)->removeRows(rows);
                      }
                      QWidget* picture = still(counter.window(), &counter);
                      // Put back only after the still is taken, so the picture keeps the processed
                      // state.
                      db.exec(QStringLiteral("UPDATE Tbl_Orders SET Done = FALSE WHERE ID = 2"));
                      return picture;
                  }});
    shots.append({QStringLiteral("counter_order_detail"), [](const DemoCafe& demo) -> QWidget* {
                      admin::CounterMain& counter = salesCounterOn(demo);
                      counter.general().showOrderDetail(3, QStringLiteral("Lea Hofmann"), QStringLiteral("PC03"),
                          QStringLiteral("ViewAllOrders"));
                      return still(counter.window(), &counter);
                  }});
    shots.append({QStringLiteral("counter_order_on_desk"), [](const DemoCafe& demo) -> QWidget* {
                      admin::CounterMain& counter = salesCounterOn(demo);
                      // addOrder is handed over as a call and not made here, so that modalStill
                      // decides when it runs.
                      return modalStill(counter, [&counter] { operationsOf(counter).addOrder(); });
                  }});
}

} // namespace cafe::screenshots
