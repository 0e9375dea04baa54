/*
 * Shows the hint for the list of stored payments and prints the invoice of the selected one.
 * Printing reads the selected row, publishes its ID through ModGlobal and then picks one of two
 * report calls. The window is held by a QPointer, so the methods that use it first check that it
 * still exists.
 */
#include "admin/sales/PaymentsWindow.h"

#include "admin/core/GridSelection.h"
#include "admin/core/ListWindow.h"
#include "admin/core/ModGlobal.h"
#include "admin/core/ReportOperations.h"
#include "admin/core/StatusPanel.h"

namespace cafe::admin {

namespace {

// Counted from 0, so this is the ninth column; its text decides which invoice is printed.
constexpr int kindColumn = 8;

} // namespace

PaymentsWindow::PaymentsWindow(
    ListWindow& window, Prompter& prompter, StatusPanel& status, ReportOperations* reports, QObject* parent)
    : QObject(parent), m_window(&window), m_prompter(prompter), m_status(status), m_reports(reports)
{
    setObjectName(QStringLiteral("PaymentsWindow"));
}

PaymentsWindow::~PaymentsWindow()
{
    // The status panel is held by reference and must outlive this object.
    m_status.setPanelText(3, QString());
}

QString PaymentsWindow::hintText()
{
    return QStringLiteral("Sie sehen nun gespeicherte Zahlungen Ihrer Mitarbeiter. Sie können die dazugehörige "
                          "Rechnung drucken.");
}

void PaymentsWindow::Form_Activate()
{
    m_status.setPanelText(3, hintText());
    if (m_window)
        m_window->showHint(hintText());
}

void PaymentsWindow::selectRow()
{
    if (!m_window)
        return;
    ListModel& grid = m_window->list();
    grid.setCurrentRow(grid.currentRow());
}

void PaymentsWindow::cmdPrintInvoice_Click()
{
    if (!m_window)
        return;
    ListModel& grid = m_window->list();
    const std::optional<int> row = singleSelectedRow(grid, m_prompter);
    if (!row)
        return;
    const std::optional<int> id = plainWholeNumber(grid.cell(*row, 0).text);
    if (!id) {
        tellNoEntrySelected(m_prompter);
        return;
    }
    // Set before the report calls, because they take no ID as argument.
    ModGlobal::setLastPaymentID(*id);
    if (m_reports) {
        if (grid.cell(*row, kindColumn).text == QLatin1String("Account"))
            m_reports->printAccountInvoice();
        else
            m_reports->printOrderInvoiceByPayment();
    }
    selectRow();
}

} // namespace cafe::admin
