#pragma once

#include "admin/reports/ReportDialog.h"

namespace cafe::admin::reports {

// frmIpCallReport "Anrufsprotokoll Report": the call log of a period as a list with the provider's prices or as
// an invoice without them, narrowed by four prefix filters that go on as typed. It stays open after a report
// and leaves the main window's timers running.
class IpCallReport final : public ReportDialog {
    Q_OBJECT
public:
    IpCallReport(Services services, ReportServices reportServices, QObject* parent = nullptr);

    static QString hintText();

    void Form_Activate() override { showHint(hintText()); }
    Q_INVOKABLE void cmdSetCallStartDate_Click() { writeNow(QStringLiteral("txtCallStartDate")); }
    Q_INVOKABLE void cmdSetCallEndDate_Click() { writeNow(QStringLiteral("txtCallendDate")); }
    Q_INVOKABLE void cmdOK_Click();
    Q_INVOKABLE void cmdCancel_Click() { unload(); }

protected:
    void onChange(const QString& control) override;
    void Form_Unload() override { clearHint(); }
};

} // namespace cafe::admin::reports
