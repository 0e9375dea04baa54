/*
 * Registers pictures of the report dialogs: the date range in two variants, the call report and
 * the list of report programs. Each starts from reportCounter, which sets the language, starts the
 * counter and hides its main window. The date and call dialogs fill a presenter, activate it and
 * only then build the widget around it. Their dates are worked out from the current day, so these
 * pictures change with the day they are taken.
 */
#include "tools/screenshots/DemoCafe.h"
#include "tools/screenshots/Shot.h"
#include "tools/screenshots/ShotSupport.h"

#include "common/Regional.h"

#include "admin/core/ListWindow.h"
#include "admin/lists/ReportingPackagesFiller.h"
#include "admin/windows/CounterMain.h"
#include "admin/windows/WorkstationWindows.h"
#include "admin/windows/frmIpCallReport.h"
#include "admin/windows/frmMain.h"
#include "admin/windows/frmReportingDate.h"

#include <QLocale>

namespace cafe::screenshots {

namespace {

admin::CounterMain& reportCounter(const DemoCafe& demo)
{
    // Process-wide, and set before the counter or any date text is made.
    QLocale::setDefault(QLocale(QStringLiteral("de_DE")));
    admin::CounterMain& counter = startCounter(demo);
    counter.window().hide();
    return counter;
}

admin::reports::ReportDialog::ReportServices reportServices()
{
    // The second service is a callback that ignores its argument, so nothing happens when a dialog
    // calls it.
    return {shotClock(), [](bool) {}};
}

// Builds the date dialog for the report named by action. hideVariants removes the frames and
// options for choosing a kind of report, leaving the dates.
QWidget* reportingDateShot(const DemoCafe& demo, const QString& action, const QString& caption, bool hideVariants)
{
    admin::CounterMain& counter = reportCounter(demo);
    auto* presenter = new admin::reports::ReportingDate({shotPrompter(), counter.presenter(), nullptr},
                                                        reportServices(), [](bool) {});
    presenter->setAction(action);
    presenter->setCaption(caption);
    if (hideVariants)
        for (const char* control : {"Frame2", "Frame3", "optOrders", "optAccount", "optBoth", "optSums", "optDetailed"})
            presenter->setControlVisible(QString::fromLatin1(control), false);
    // Last month, as the staff would choose it today.
    const QDate month = QDate::currentDate().addMonths(-1);
    // Only year and month are taken from the shifted date, so its day does not matter: 31 March
    // becomes the end of February and gives 1 February. In January the year goes back as well, so
    // 15 January 2026 gives 1 December 2025.
    const QDate first(month.year(), month.month(), 1);
    presenter->setField(QStringLiteral("txtStartDate"), Regional::dateOnlyText(first) + QStringLiteral(" 00:00:00"));
    // The last day is one day before the first of the next month, which fits any length of month:
    // 1 February leads to 1 March and back to 28 or 29 February.
    presenter->setField(QStringLiteral("txtEndDate"),
        Regional::dateOnlyText(first.addMonths(1).addDays(-1)) + QStringLiteral(" 23:59:59"));
    presenter->Form_Activate();
    auto* widget = new admin::frmReportingDate(*presenter, &counter.window());
    // Until here nothing owns the presenter; from now on it is deleted with the widget that refers
    // to it.
    presenter->setParent(widget);
    widget->show();
    return still(*widget, &counter);
}

} // namespace

void addReportDialogShots(QList<Shot>& shots)
{
    shots.append({QStringLiteral("counter_reporting_date_employee"), [](const DemoCafe& demo) {
                      return reportingDateShot(demo, QStringLiteral("EmployeeTurnOver"),
                          QStringLiteral("Umsatz für ausgewählten Mitarbeiter"), false);
                  }});
    // Passes true, so this variant appears without the option controls that the employee report
    // above keeps.
    shots.append({QStringLiteral("counter_reporting_date_cafe_load"), [](const DemoCafe& demo) {
                      return reportingDateShot(demo, QStringLiteral("CafeLoadReport"),
                          QStringLiteral("Cafe Auslastungs-Report"), true);
                  }});
    shots.append({QStringLiteral("counter_ip_call_report"), [](const DemoCafe& demo) {
                      admin::CounterMain& counter = reportCounter(demo);
                      auto* presenter = new admin::reports::IpCallReport(
                          {shotPrompter(), counter.presenter(), nullptr}, reportServices());
                      // Read once and used for both ends, so start and end stay on the same day
                      // even if midnight passes in between. The range covers that whole day, to
                      // the second.
                      const QString yesterday = Regional::dateOnlyText(QDate::currentDate().addDays(-1));
                      presenter->setField(QStringLiteral("txtCallStartDate"), yesterday + QStringLiteral(" 00:00:00"));
                      presenter->setField(QStringLiteral("txtCallendDate"), yesterday + QStringLiteral(" 23:59:59"));
                      // The beginning shared by the demo computers' names, PC01 to PC04.
                      presenter->setField(QStringLiteral("txtComputerName"), QStringLiteral("PC"));
                      presenter->Form_Activate();
                      auto* widget = new admin::frmIpCallReport(*presenter, &counter.window());
                      presenter->setParent(widget);
                      widget->show();
                      return still(*widget, &counter);
                  }});
    shots.append({QStringLiteral("counter_report_programs"), [](const DemoCafe& demo) {
                      admin::CounterMain& counter = reportCounter(demo);
                      // window() gives a reference where find() gives a pointer to test, so the
                      // shot can fill the list directly without opening it through the counter
                      // first.
                      admin::ListWindow& window = counter.windows().window(QStringLiteral("frmReportingPackages"));
                      window.setCaption(QStringLiteral("External Reporting Packages"));
                      admin::setReportingPackageLines(window, {QStringLiteral("Kunden"), QStringLiteral("Umsatz")});
                      // Comes after the lines are set, because there is nothing to select in an
                      // empty list.
                      window.list().setSelection(1, 1);
                      auto* widget = new admin::frmReportingPackages(counter.windows(), window, &counter.window());
                      widget->show();
                      return still(*widget, &counter);
                  }});
}

} // namespace cafe::screenshots
