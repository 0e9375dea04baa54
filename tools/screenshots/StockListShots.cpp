/*
 * Fills the demo cafe's database with stock rows and payments, starts the counter program on it
 * and pictures two of its lists, the stock items and the last payments. Both shot functions go
 * through stockCounter, which sets the locale and adds the rows before the counter starts, so the
 * lists have data when they open. addStockListShots stores just names and function pointers; the
 * work happens when a shot is called.
 */
#include "tools/screenshots/DemoCafe.h"
#include "tools/screenshots/Shot.h"
#include "tools/screenshots/ShotSupport.h"

#include "admin/core/ListWindow.h"
#include "admin/core/ModGlobal.h"
#include "admin/core/modGeneral.h"
#include "admin/windows/CounterMain.h"
#include "admin/windows/CounterOperations.h"
#include "admin/windows/SalesScreen.h"
#include "admin/windows/frmMain.h"
#include "platform/Database.h"

#include <QDialog>
#include <QLocale>

namespace cafe::screenshots {

namespace {

// The demo cafe's goods with stock (the last one without a stock row) and a few top-ups and order payments.
void addStockAndPayments(const DemoCafe& demo)
{
    Database db = Database::open(demo.locator());
    const QDateTime day(QDate::currentDate(), QTime(10, 0));
    // Rows go in only while the table is empty, so a second shot on the same database adds no
    // duplicates.
    if (db.scalar(QStringLiteral("SELECT COUNT(*) FROM Tbl_WareHouse")).toInt() == 0)
        for (const auto& [stock, quantity] : {std::pair{1, 48}, std::pair{2, 120}})
            db.exec(QStringLiteral("INSERT INTO Tbl_WareHouse (StockID, Quantity, InputDate) VALUES (?, ?, ?)"),
                {qint64(stock), qint64(quantity), day.date().toString(QStringLiteral("dd.MM.yyyy"))});
    // Leaving here also skips the payment form and the employee, which are needed only as keys for
    // the payments below.
    if (db.scalar(QStringLiteral("SELECT COUNT(*) FROM Tbl_Payments")).toInt() > 0)
        return;
    // min(ID) gives one row even without a match, then holding NULL, so isNull() decides whether
    // the form has to be created.
    QVariant form = db.scalar(QStringLiteral("SELECT min(ID) FROM Tbl_PaymentForms WHERE PaymentForm = 'Bar'"));
    if (form.isNull())
        form = db.insert(QStringLiteral("INSERT INTO Tbl_PaymentForms (PaymentForm, Description) VALUES ('Bar', '')"));
    QVariant employee = db.scalar(QStringLiteral("SELECT min(ID) FROM Tbl_Employees"));
    if (employee.isNull())
        employee = db.insert(QStringLiteral("INSERT INTO Tbl_Employees (FirstName, LastName, SecurityLevel) "
                                            "VALUES ('Max', 'Muster', 0)"));
    // Counts back from 10:00 in steps of ten minutes: i = 1 pays 5.0 at 09:50 on account 1, i = 3
    // pays 15.0 at 09:30 on account 0.
    for (int i = 1; i <= 4; ++i)
        db.exec(QStringLiteral("INSERT INTO Tbl_Payments (UserID, EmployeeID, PaymentFormID, Amount, PaymentDate, "
                               "OrderID, AccountID) VALUES (?, ?, ?, ?, ?, 0, ?)"),
            {qint64(i), employee, form, 5.0 * i, day.addSecs(-600 * i), qint64(i % 3)});
}

admin::CounterMain& stockCounter(const DemoCafe& demo)
{
    QLocale::setDefault(QLocale(QStringLiteral("de_DE")));
    addStockAndPayments(demo);
    admin::CounterMain& counter = startCounter(demo);
    return counter;
}

QWidget* stockItems(const DemoCafe& demo)
{
    admin::CounterMain& counter = stockCounter(demo);
    counter.general().showStockItems();
    // If no window has this name, the picture is taken without a selected row.
    if (admin::ListWindow* w = counter.windows().find(QStringLiteral("frmStockItems")))
        w->list().setCurrentRow(1);
    return still(counter.window(), &counter);
}

QWidget* payments(const DemoCafe& demo)
{
    admin::CounterMain& counter = stockCounter(demo);
    return modalStill(counter, [&counter] { counter.general().showLastAccountPayments(); }, [&counter](QDialog&) {
        if (admin::ListWindow* w = counter.windows().find(QStringLiteral("frmPayments")))
            w->list().setCurrentRow(0);
    });
}

} // namespace

void addStockListShots(QList<Shot>& shots)
{
    shots.append({QStringLiteral("counter_stock_items"), &stockItems});
    shots.append({QStringLiteral("counter_payments"), &payments});
}

} // namespace cafe::screenshots
