/*
 * Checks the two typed dates of the call log dialog and starts the call log in one of two forms.
 * The two option boxes act as a pair that onChange() keeps exclusive, and the list is chosen at
 * the start. OK reads both dates through limits(), then the filters, and hands all of it to the
 * report operations through runReport().
 */
#include "admin/reports/IpCallReport.h"

#include "admin/core/ReportOperations.h"

namespace cafe::admin::reports {

namespace {
const QString list = QStringLiteral("optList");
const QString invoiceOption = QStringLiteral("optInvoice");
} // namespace

IpCallReport::IpCallReport(Services services, ReportServices reportServices, QObject* parent)
    : ReportDialog(QStringLiteral("frmIpCallReport"), QStringLiteral("Anrufsprotokoll Report"), services,
                   std::move(reportServices), parent)
{
    for (const char* box :
         {"txtCallStartDate", "txtCallendDate", "txtComputerName", "txtIPAddress", "txtuserName", "txtPhoneNumber"})
        setField(QString::fromLatin1(box), QString());
    setField(list, true);
    setField(invoiceOption, false);
}

QString IpCallReport::hintText()
{
    return QStringLiteral("Sie Erstellen einen Anrufsprotokoll Report. Geben Sie die gewünschten Optionen an und "
                          "klicken Sie auf OK. Die Datumsangaben sind erforderlich, die restlichen Felder sind "
                          "optional");
}

void IpCallReport::onChange(const QString& control)
{
    // Only a box that has just been checked clears its partner. Clearing leaves the partner
    // unchecked, so if that change arrives here too, the condition fails and nothing loops.
    if ((control == list || control == invoiceOption) && isChecked(control))
        setField(control == list ? invoiceOption : list, false);
}

void IpCallReport::cmdOK_Click()
{
    const auto period = limits({QStringLiteral("txtCallStartDate"), QStringLiteral("Startdatum und Uhrzeit")},
        {QStringLiteral("txtCallendDate"), QStringLiteral("Enddatum und Uhrzeit")});
    // limits() has already told the user and moved the focus, so nothing is left to say here.
    if (!period)
        return;
    const QString computer = text(QStringLiteral("txtComputerName"));
    const QString ip = text(QStringLiteral("txtIPAddress"));
    const QString user = text(QStringLiteral("txtuserName"));
    const QString number = text(QStringLiteral("txtPhoneNumber"));
    const bool asList = isChecked(list);
    runReport([&](ReportOperations& reports) {
        if (asList)
            reports.printIpLogList(period->start, period->end, computer, ip, user, number);
        else
            reports.printIpLogInvoice(period->start, period->end, computer, ip, user, number);
    });
}

} // namespace cafe::admin::reports
