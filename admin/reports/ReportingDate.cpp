/*
 * Turns the option buttons and the two date texts of a report dialog into one call on
 * ReportOperations. The constructor sets the starting choice and switches the main timers off; the
 * click handlers then enable or disable the detail options, and onChange clears the other options
 * of a frame when one is selected. On OK the limits are read first, then reportFor maps the action
 * and options to a member function, which is called with both dates. The flag m_timersOff is
 * shared by unload and destructor, so that the timers come back on once.
 */
#include "admin/reports/ReportingDate.h"

#include "admin/core/ReportOperations.h"

namespace cafe::admin::reports {

namespace {

const QString orders = QStringLiteral("optOrders");
const QString accounts = QStringLiteral("optAccount");
const QString both = QStringLiteral("optBoth");
const QString sums = QStringLiteral("optSums");
const QString detailed = QStringLiteral("optDetailed");

using DatedReport = void (ReportOperations::*)(const QString&, const QString&);

// The report of an action and the chosen options; null for none.
DatedReport reportFor(const QString& action, const ReportingDate& d)
{
    // Where both kinds exist, anything but optDetailed means totals: EmployeeTurnOver with
    // optOrders and optSums gives printTurnoverEmployeeTotalOrders.
    const bool isDetailed = d.isChecked(detailed);
    if (action == QLatin1String("EmployeeTurnOver")) {
        if (d.isChecked(orders))
            return isDetailed ? &ReportOperations::printTurnoverEmployeeDetailOrders
                              : &ReportOperations::printTurnoverEmployeeTotalOrders;
        if (d.isChecked(accounts))
            return isDetailed ? &ReportOperations::printTurnoverEmployeeDetailAccounts
                              : &ReportOperations::printTurnoverEmployeeTotalAccounts;
        if (d.isChecked(both))
            return &ReportOperations::printTotalTurnOverEmployee;
        return nullptr;
    }
    if (action == QLatin1String("UserTurnOver")) {
        if (d.isChecked(orders))
            return isDetailed ? &ReportOperations::printTurnoverUserDetailOrders
                              : &ReportOperations::printTurnoverUserTotalOrders;
        // There is no detailed account report of a customer.
        if (d.isChecked(accounts))
            return d.isChecked(sums) ? &ReportOperations::printTurnoverUserTotalAccounts : nullptr;
        if (d.isChecked(both))
            return &ReportOperations::printTotalTurnOverUser;
        return nullptr;
    }
    // From here on the action alone decides; the option buttons are not looked at.
    if (action == QLatin1String("TotalTurnOverReport"))
        return &ReportOperations::printTotalTurnover;
    if (action == QLatin1String("ComputerLogReport"))
        return &ReportOperations::printComputerLog;
    if (action == QLatin1String("CafeLoadReport"))
        return &ReportOperations::printCafeLoad;
    if (action == QLatin1String("ComputerLogReportByUSer"))
        return &ReportOperations::printComputerLogByUser;
    return nullptr;
}

} // namespace

ReportingDate::ReportingDate(Services services, ReportServices reportServices, MainTimers mainTimers,
                             QObject* parent)
    : ReportDialog(QStringLiteral("frmReportingDate"), QStringLiteral("Report"), services, std::move(reportServices),
                   parent),
      m_mainTimers(std::move(mainTimers))
{
    setField(QStringLiteral("txtStartDate"), QString());
    setField(QStringLiteral("txtEndDate"), QString());
    setField(orders, true);
    setField(accounts, false);
    setField(both, false);
    setField(sums, false);
    setField(detailed, true);
    if (m_mainTimers) {
        m_mainTimers(false);
        m_timersOff = true;
    }
}

// Covers a dialog destroyed without Form_Unload having run; after an unload the cleared flag makes
// this do nothing.
ReportingDate::~ReportingDate()
{
    restoreTimers();
}

QString ReportingDate::hintText()
{
    return QStringLiteral("Sie erstellen jetzt einen Report. Klicken Sie auf OK wenn Sie alle gewünschten Optionen "
                          "angegeben haben. Beachten Sie dass Die Datumsangaben mit Uhrzeit erfolgen müssen.");
}

void ReportingDate::onChange(const QString& control)
{
    // Each frame's option buttons select one of them, as on the screen.
    static const QList<QStringList> groups{{orders, accounts, both}, {sums, detailed}};
    // An option that was just cleared leaves the rest alone, so the clearing below cannot set off
    // further changes.
    if (!isChecked(control))
        return;
    for (const QStringList& group : groups)
        if (group.contains(control))
            for (const QString& other : group)
                if (other != control)
                    setField(other, false);
}

void ReportingDate::setDetailEnabled(bool enabled)
{
    for (const char* control : {"Frame3", "optDetailed", "optSums"})
        setControlEnabled(QString::fromLatin1(control), enabled);
}

void ReportingDate::optOrders_Click()
{
    setDetailEnabled(true);
}

// The order matters: the whole frame is enabled first, then optDetailed is taken away again for a
// customer. Setting optSums is needed as well, because reportFor gives no report for a customer's
// accounts without it.
void ReportingDate::optAccount_Click()
{
    setDetailEnabled(true);
    if (getAction() == QLatin1String("UserTurnOver")) {
        setControlEnabled(detailed, false);
        setField(sums, true);
    }
}

// The combined turnover has a single report for each action, so the choice between sums and
// details has no effect.
void ReportingDate::optBoth_Click()
{
    setDetailEnabled(false);
}

void ReportingDate::cmdOK_Click()
{
    const auto period = limits({QStringLiteral("txtStartDate"), QStringLiteral("Anfangsdatum")},
        {QStringLiteral("txtEndDate"), QStringLiteral("Enddatum")});
    if (!period)
        return;
    // The action is read at the click, so it must be set by then; an unknown one gives null and OK
    // does nothing.
    const DatedReport report = reportFor(getAction(), *this);
    if (!report)
        return;
    // The lambda borrows period and report from this call, so it has to run before cmdOK_Click
    // returns.
    runReport([&](ReportOperations& reports) { (reports.*report)(period->start, period->end); });
}

void ReportingDate::Form_Unload()
{
    restoreTimers();
    clearHint();
}

void ReportingDate::restoreTimers()
{
    if (!m_timersOff)
        return;
    // Cleared before the callback, so a second call finds nothing to do. The flag is set only
    // after a non-empty m_mainTimers was called, which is why the call needs no test.
    m_timersOff = false;
    m_mainTimers(true);
}

} // namespace cafe::admin::reports
