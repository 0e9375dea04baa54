#include "admin/sales/PaymentFormsWindow.h"

#include "admin/core/GridSelection.h"
#include "admin/core/ListWindow.h"
#include "admin/core/ModGlobal.h"
#include "admin/core/StatusPanel.h"
#include "admin/core/modGeneral.h"
#include "admin/core/modOperations.h"
#include "admin/lists/WorkstationGrid.h"
#include "common/Prompter.h"

namespace cafe::admin {

PaymentFormsWindow::PaymentFormsWindow(ListWindow& window, Prompter& prompter, StatusPanel& status)
    : QObject(&window), m_window(window), m_prompter(prompter), m_status(status)
{
    setObjectName(QStringLiteral("PaymentFormsWindow"));
}

PaymentFormsWindow::~PaymentFormsWindow()
{
    // Form_Unload: the window's hint goes with it.
    m_status.setPanelText(3, QString());
}

PaymentFormsWindow* PaymentFormsWindow::of(ListWindow* window)
{
    return window ? window->findChild<PaymentFormsWindow*>(QString(), Qt::FindDirectChildrenOnly) : nullptr;
}

QString PaymentFormsWindow::hintText()
{
    return QStringLiteral(
        "Sie sehen jetzt alle Zahlungsarten für Ihr Cafe. Eine Zahlungsform wird für jede Buchung gebraucht.");
}

void PaymentFormsWindow::Form_Activate()
{
    m_status.setPanelText(3, hintText());
    m_window.setLblMessage(hintText());
}

void PaymentFormsWindow::selectRow()
{
    ListModel& grid = m_window.list();
    grid.setSelection(grid.currentRow(), grid.currentRow());
}

void PaymentFormsWindow::mnuAddNew_Click()
{
    modOperations::addPaymentForm();
    cmdRefresh_Click();
}

void PaymentFormsWindow::mnuSelectAll_Click()
{
    ListModel& grid = m_window.list();
    if (grid.writtenRows() > 0)
        grid.setSelection(0, grid.writtenRows() - 1);
}

void PaymentFormsWindow::cmdRefresh_Click()
{
    modGeneral::showPaymentForms();
}

bool PaymentFormsWindow::takeRow(int row)
{
    const std::optional<int> id = plainWholeNumber(m_window.list().cell(row, 0).text);
    if (!id) {
        tellNoEntrySelected(m_prompter);
        return false;
    }
    ModGlobal::setCurrentPaymentFormID(*id);
    return true;
}

void PaymentFormsWindow::cmdEdit_Click()
{
    const std::optional<int> row = singleSelectedRow(m_window.list(), m_prompter);
    if (!row || !takeRow(*row))
        return;
    selectRow();
    modOperations::editCurrentPaymentForm();
}

void PaymentFormsWindow::CmdDelete_Click()
{
    if (!confirmDelete(m_prompter))
        return;
    // Lower to higher row whichever way the selection was made: an upward selection deletes its rows too.
    const QList<int> rows = m_window.list().selectedRows();
    if (rows.isEmpty()) {
        tellNoEntrySelected(m_prompter);
        return;
    }
    for (int row : rows) {
        m_window.list().setCurrentRow(row);
        if (!takeRow(row))
            return;
        modOperations::deleteCurrentPaymentForm();
    }
}

} // namespace cafe::admin
