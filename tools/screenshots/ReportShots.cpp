#include "tools/screenshots/DemoCafe.h"
#include "tools/screenshots/Shot.h"
#include "tools/screenshots/ShotSupport.h"

#include "admin/core/ModGlobal.h"
#include "admin/reports/CounterReports.h"
#include "platform/Database.h"
#include "platform/report/FakeReportViewer.h"
#include "platform/report/ReportPageView.h"
#include "platform/report/ReportPreview.h"

#include <QCoreApplication>
#include <QDeadlineTimer>

#include <functional>

namespace cafe::screenshots {

namespace {

// Payments for the demo cafe's first two orders, today, so that the turnover has goods and an invoice has lines.
int addOrderPayments(const DemoCafe& demo)
{
    static int firstPayment = 0;
    if (firstPayment)
        return firstPayment;
    Database db = Database::open(demo.locator());
    Transaction tx(db);
    QVariant form = db.scalar(QStringLiteral("SELECT min(ID) FROM Tbl_PaymentForms WHERE PaymentForm = 'Bar'"));
    if (form.isNull())
        form = db.insert(QStringLiteral("INSERT INTO Tbl_PaymentForms (PaymentForm, Description) VALUES ('Bar', '')"));
    QVariant employee = db.scalar(QStringLiteral("SELECT min(ID) FROM Tbl_Employees"));
    if (employee.isNull())
        employee = db.insert(QStringLiteral(
            "INSERT INTO Tbl_Employees (FirstName, LastName, SecurityLevel) VALUES ('Max', 'Muster', 0)"));
    const QDateTime day(QDate::currentDate(), QTime(11, 0));
    for (qint64 order : {1, 2}) {
        const qint64 id = db.insert(
            QStringLiteral("INSERT INTO Tbl_Payments (UserID, EmployeeID, PaymentFormID, Amount, PaymentDate, "
                           "OrderID, AccountID) SELECT UserID, ?, ?, TotalPrice, ?, ID, 0 FROM Tbl_Orders WHERE ID = ?"),
            {employee, form, day.addSecs(900 * order), order});
        if (!firstPayment)
            firstPayment = int(id);
    }
    tx.commit();
    return firstPayment;
}

// The preview of the report an operation opens, at a size that shows a page.
QWidget* preview(const DemoCafe& demo, const std::function<void(admin::ReportOperations&)>& open)
{
    const int payment = addOrderPayments(demo);
    admin::ModGlobal::setDataBasePath(demo.locator());
    admin::ModGlobal::setLastPaymentID(payment);
    report::FakeReportViewer kept;
    admin::reports::CounterReports reports(kept, shotPrompter());
    open(reports);
    if (kept.shown.isEmpty())
        return nullptr;
    auto* window = new report::ReportPreview(kept.shown.last());
    window->resize(1100, 860);
    // A long report's pages come once it is laid out, some lines a turn.
    auto* pages = window->findChild<report::ReportPageView*>();
    for (const QDeadlineTimer deadline(30000); pages->pageCount() == 0 && !deadline.hasExpired();)
        QCoreApplication::processEvents();
    return window;
}

QString today(const char* time)
{
    const QDate d = QDate::currentDate();
    return QStringLiteral("%1/%2/%3 %4").arg(d.month()).arg(d.day()).arg(d.year()).arg(QLatin1String(time));
}

} // namespace

void addReportShots(QList<Shot>& shots)
{
    shots.append({QStringLiteral("RPT_TotalTurnover"), [](const DemoCafe& demo) {
                      return preview(demo, [](admin::ReportOperations& r) {
                          r.printTotalTurnover(today("0:00:00"), today("23:59:59"));
                      });
                  }});
    shots.append({QStringLiteral("RPT_OrderInvoice"), [](const DemoCafe& demo) {
                      return preview(demo, [](admin::ReportOperations& r) { r.printOrderInvoiceByPayment(); });
                  }});
}

} // namespace cafe::screenshots
