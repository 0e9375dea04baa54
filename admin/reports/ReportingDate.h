#pragma once

#include "admin/reports/ReportDialog.h"

namespace cafe::admin::reports {

// frmReportingDate: the period and, for the turnover of an employee or a customer, the kind of a turnover,
// computer-use or cafe-load report. The command that opens it sets the action ("EmployeeTurnOver",
// "UserTurnOver", "TotalTurnOverReport", "CafeLoadReport", "ComputerLogReport", "ComputerLogReportByUSer",
// compared exactly). It stays open after a report. While it is loaded the main window's order poll and load
// refresh rest.
class ReportingDate final : public ReportDialog {
    Q_OBJECT
public:
    // Switches both main-window timers off (false) or on again (true).
    using MainTimers = std::function<void(bool)>;

    ReportingDate(Services services, ReportServices reportServices, MainTimers mainTimers, QObject* parent = nullptr);
    ~ReportingDate() override;

    static QString hintText();

    void Form_Activate() override { showHint(hintText()); }
    Q_INVOKABLE void cmdSTartToday_Click() { writeNow(QStringLiteral("txtStartDate")); }
    Q_INVOKABLE void cmdEndToday_Click() { writeNow(QStringLiteral("txtEndDate")); }
    Q_INVOKABLE void optOrders_Click();
    Q_INVOKABLE void optAccount_Click();
    Q_INVOKABLE void optBoth_Click();
    Q_INVOKABLE void cmdOK_Click();
    Q_INVOKABLE void cmdCancel_Click() { unload(); }

protected:
    void onChange(const QString& control) override;
    void Form_Unload() override;

private:
    void setDetailEnabled(bool enabled);
    void restoreTimers();

    MainTimers m_mainTimers;
    bool m_timersOff = false;
};

} // namespace cafe::admin::reports
