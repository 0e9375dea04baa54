#pragma once

#include <QList>
#include <QString>

#include <functional>

class QWidget;

namespace cafe::screenshots {

class DemoCafe;

// One picture: a window made on the demo cafe, saved as <name>.png. The tool owns and deletes the widget.
struct Shot {
    QString name;
    std::function<QWidget*(const DemoCafe&)> make;
};

// Each program adds its windows in a file of its own.
void addSmokeShots(QList<Shot>& shots);
// KolmDisplay, KolmDiagnosis and KolmMail.
void addToolShots(QList<Shot>& shots);
void addZorvaneShots(QList<Shot>& shots);
void addCounterShots(QList<Shot>& shots);
void addOperationsShots(QList<Shot>& shots);
void addBalanceShots(QList<Shot>& shots);
void addCounterPeopleShots(QList<Shot>& shots);
void addWorkstationShots(QList<Shot>& shots);
void addCounterSalesShots(QList<Shot>& shots);
void addClientShots(QList<Shot>& shots);
void addPhoneShots(QList<Shot>& shots);
void addCounterDialogShots(QList<Shot>& shots);
// The account editor, the payment dialogs, the rates, price steps and special offers.
void addSalesDialogShots(QList<Shot>& shots);
// Print previews of the counter's reports, on the demo cafe with the sales shots' payments.
void addReportShots(QList<Shot>& shots);
void addStockShots(QList<Shot>& shots);
// The workstation lists and editors: prefixes, computers.
void addWorkstationDialogShots(QList<Shot>& shots);
// The stock list and the payments window.
void addStockListShots(QList<Shot>& shots);
// The orders list, the order details and the counter order with their behaviour.
void addOrderShots(QList<Shot>& shots);
// The customer editor, the account choice, and the customers' and accounts' lists at work.
void addCustomerShots(QList<Shot>& shots);
// The report dates, the call report and the report programs.
void addReportDialogShots(QList<Shot>& shots);
// The employees, their editor and work time, the call and computer log, the search.
void addStaffShots(QList<Shot>& shots);

} // namespace cafe::screenshots
