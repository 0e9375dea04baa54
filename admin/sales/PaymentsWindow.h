#pragma once

#include <QObject>
#include <QPointer>

namespace cafe {
class Prompter;
}

namespace cafe::admin {

class ListWindow;
class StatusPanel;
class ReportOperations;

// frmPayments over its list window: the hint while it shows and the invoice of the selected payment, a top-up's
// account invoice or an order's invoice. It keeps no IDs: the invoice reads the last payment ID.
class PaymentsWindow final : public QObject {
    Q_OBJECT
public:
    // `reports` prints the invoices; none prints nothing.
    PaymentsWindow(ListWindow& window, Prompter& prompter, StatusPanel& status, ReportOperations* reports,
        QObject* parent = nullptr);
    // Form_Unload: the hint goes with the window.
    ~PaymentsWindow() override;

    static QString hintText();

    void Form_Activate();
    void selectRow();
    void cmdPrintInvoice_Click();

private:
    QPointer<ListWindow> m_window;
    Prompter& m_prompter;
    StatusPanel& m_status;
    ReportOperations* m_reports;
};

} // namespace cafe::admin
