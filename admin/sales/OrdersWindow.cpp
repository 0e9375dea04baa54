/*
 * Shows orders in one of three views and runs details, payment, invoice and deletion on them. The
 * window's action names the view and decides the hint, the order poll and whether details open
 * read-only. Details, payment and invoice start from takeCurrentRow, which fixes the row and order
 * they work on, while deletion takes the whole selection. Opening details disables this window
 * until OrderDetail, on unloading, calls readAgain. m_viewCustomer remembers whom a view was read
 * for, because the global user ID changes with the row a command works on.
 */
#include "admin/sales/OrdersWindow.h"

#include "admin/core/GridSelection.h"
#include "admin/core/ListWindow.h"
#include "admin/core/ModGlobal.h"
#include "admin/core/ReportOperations.h"
#include "admin/core/StatusPanel.h"
#include "admin/core/modDataAccess.h"
#include "admin/core/modGeneral.h"
#include "admin/sales/OrderDetail.h"
#include "admin/sales/OrderPayment.h"
#include "common/CurrencySplit.h"
#include "common/Prompter.h"

#include <QScopeGuard>

#include <algorithm>

namespace cafe::admin {

namespace {

const QString openView = QStringLiteral("ViewOpenOrders");
const QString notPaidView = QStringLiteral("ViewNotPayedOrders");
const QString allView = QStringLiteral("ViewAllOrders");

} // namespace

OrdersWindow::OrdersWindow(ListWindow& window, Prompter& prompter, StatusPanel& status, ListWindows& windows,
    modOperations& operations, modGeneral& general, modDataAccess& data, Hooks hooks)
    : ListBehaviour(window, prompter, status, ListCommands{{}, &ModGlobal::setCurrentOrderID, {}, {}, {}, {}}),
      m_windows(windows),
      m_operations(operations),
      m_general(general),
      m_data(data),
      m_hooks(std::move(hooks))
{
    // Each command that shows the window sets its view: the window is activated in it.
    connect(&window, &ListWindow::actionChanged, this, &OrdersWindow::Form_Activate);
    // The commands name the view before they read it, with the customer it is read for.
    connect(&window, &ListWindow::captionChanged, this, [this] { m_viewCustomer = ModGlobal::getCurrentUserID(); });
}

OrdersWindow::~OrdersWindow()
{
    // The poll goes on again whichever view was shown last. The hook is optional, and calling an
    // empty std::function would throw.
    if (m_hooks.orderPoll)
        m_hooks.orderPoll(true);
}

QString OrdersWindow::hintText(const QString& view)
{
    if (view == openView)
        return QStringLiteral("Sie sehen alle offenen Bestellungen, welche die Kunden in Ihrem Lokal von Ihren Plätzen "
                              "abgegeben haben. Doppelklicken Sie auf den Eintrag den Sie bearbeiten wollen, oder "
                              "stornieren Sie die Bestellung. Solange dieses Fenster geöffnet ist informiert Sie "
                              "Zorvane nicht automatisch über neu eingetroffene Bestellungen.");
    if (view == notPaidView)
        return QStringLiteral("Sie sehen alle nicht bezahlten Bestellungen. Clicken Sie auf Zahlung einleiten, wenn Sie "
                              "die gewählte Bestellung verbuchen wollen.");
    if (view == allView)
        return QStringLiteral("Sie sehen alle Bestellungen. Sie können die zugehörige Rechnung anzeigen.");
    // Form_Activate relies on this empty text to recognise an action that is no view.
    return {};
}

QString OrdersWindow::notPayableText()
{
    return QStringLiteral("Diese Bestellung ist schon bezahlt oder noch nicht bearbeitet worden; sie kann nicht "
                          "bezahlt werden.");
}

void OrdersWindow::Form_Activate()
{
    const QString view = m_window.getAction();
    const QString hint = hintText(view);
    // A window loaded again behind an empty view is not shown and activates nothing.
    if (hint.isEmpty() || !m_window.isShown())
        return;
    m_status.setPanelText(3, hint);
    m_window.showHint(m_status.panelText(3));
    if (m_hooks.orderPoll)
        m_hooks.orderPoll(view != openView);
}

std::optional<OrdersWindow::OrderRow> OrdersWindow::takeCurrentRow()
{
    const ListModel& list = m_window.list();
    const int row = list.currentRow();
    if (row < 0 || row >= list.writtenRows()) {
        tellNoEntrySelected(m_prompter);
        return std::nullopt;
    }
    // A row whose ID cannot be read, or that takeRow refuses, ends the command without a message
    // from here.
    const std::optional<int> order = rowId(row);
    if (!order || !takeRow(row, *order))
        return std::nullopt;
    return OrderRow{row, *order};
}

void OrdersWindow::cmdEdit_Click()
{
    const std::optional<OrderRow> taken = takeCurrentRow();
    if (!taken)
        return;
    const ListModel& list = m_window.list();
    const int row = taken->row;
    // A customer cell that holds no whole number counts as customer 0. This overwrites the ID the
    // view was read with, which is why readAgain puts m_viewCustomer back.
    ModGlobal::setCurrentUserID(plainWholeNumber(list.cell(row, 1).text).value_or(0));
    const QString view = m_window.getAction();
    m_general.showOrderDetail(taken->order, list.cell(row, 2).text + QLatin1Char(' ') + list.cell(row, 3).text,
        list.cell(row, 4).text, view);
    // Success is judged by the details window itself. If it is not shown, this window has to stay
    // enabled, since it is the unloading of the details that would enable it again.
    ListWindow* detail = m_windows.find(OrderDetail::formName());
    if (!detail || !detail->isShown())
        return;
    m_window.setEnabled(false);
    // These are the two switches that OrderDetail::readOnly() looks at; from the open orders they
    // stay as they are.
    if (view == notPaidView || view == allView) {
        detail->setSwitch(QStringLiteral("Grid"), false);
        detail->setSwitch(QStringLiteral("cmdOK"), false);
    }
}

void OrdersWindow::cmdProcessPayment_Click()
{
    // Cleared before anything else, so that no computer or order line from an earlier command is
    // still current when the payment dialog opens.
    ModGlobal::resetCurrentComputerID();
    ModGlobal::resetCurrentOrderDetailID();
    const std::optional<OrderRow> taken = takeCurrentRow();
    if (!taken)
        return;
    const ListModel& list = m_window.list();
    const int row = taken->row;
    ModGlobal::setCurrentUserID(plainWholeNumber(list.cell(row, 1).text).value_or(0));
    double amount = 0;
    try {
        // An amount that cannot be read is treated like a missing selection, and no payment dialog
        // opens.
        amount = currencyAmountOf(list.cell(row, 6).text);
    } catch (const std::exception&) {
        tellNoEntrySelected(m_prompter);
        return;
    }
    // The row goes once the order is paid; a cancelled payment leaves it to be paid later.
    const int id = taken->order;
    // A paid order (or one not yet in hand) is told before a payment dialog opens that could only refuse it.
    const std::optional<bool> payable = m_data.dbIsOrderPayable(id);
    // No value means the question got no answer, so the command just stops; only a definite false
    // brings the text below.
    if (!payable)
        return;
    if (!*payable) {
        m_prompter.tell(notPayableText(), modDataAccess::title(), Icon::Exclamation);
        return;
    }
    // The list may have changed while the payment dialog was open, so the row goes only if it
    // still holds the paid order. If row 3 held order 57 and now holds 58, nothing is removed.
    if (payOrder(m_operations, QStringLiteral("PayOrder"), id, amount)
        && m_window.list().cell(row, 0).text == QString::number(id))
        removeRows({row});
}

void OrdersWindow::cmdPrintInvoice_Click()
{
    const std::optional<OrderRow> taken = takeCurrentRow();
    if (!taken)
        return;
    if (m_hooks.reports)
        m_hooks.reports->printOrderInvoiceByOrder(taken->order);
}

void OrdersWindow::CmdDelete_Click()
{
    if (!confirmDelete(m_prompter))
        return;
    if (m_hooks.hourglass)
        m_hooks.hourglass(true);
    // The guard switches the hourglass off on each way out below, an exception included.
    const auto pointer = qScopeGuard([this] {
        if (m_hooks.hourglass)
            m_hooks.hourglass(false);
    });
    const QList<int> rows = m_window.list().selectedRows();
    QVariantList orders;
    for (int row : rows)
        if (const std::optional<int> id = plainWholeNumber(m_window.list().cell(row, 0).text))
            orders << *id;
    // Covers an empty selection as well as one in which no row has a readable ID.
    if (orders.isEmpty()) {
        tellNoEntrySelected(m_prompter);
        return;
    }
    // The rows leave the view only after the batch succeeded; a failed deletion keeps the list as
    // it was.
    if (m_data.dbDeleteOrderBatch(orders, m_hooks.ordersChanged))
        removeRows(rows);
}

void OrdersWindow::removeRows(const QList<int>& rows)
{
    // The view stays the customer's it was read for.
    const int viewCustomer = m_viewCustomer;
    removeShownRows(rows);
    // The captionChanged handler sets m_viewCustomer to the global user ID, which a payment has
    // just set to the row's customer. Without putting the value back, a view of all customers (0)
    // could turn into customer 7's after paying one of that customer's orders, and readAgain would
    // list only those.
    m_viewCustomer = viewCustomer;
    // Emptied in place it stays open, so that keys typed ahead (Ctrl+F4, an arrow) act on it and not on the
    // window under it; the message line says why it is empty.
    if (m_window.list().writtenRows() == 0)
        m_window.showEmptied(emptiedText());
}

QString OrdersWindow::emptiedText()
{
    return QStringLiteral("Keine Bestellungen zum anzeigen.");
}

void OrdersWindow::readAgain()
{
    // Input comes back first and for any action, even one that matches no view and so reads
    // nothing.
    m_window.setEnabled(true);
    const QString view = m_window.getAction();
    if (view == openView) {
        m_general.showOpenOrders();
    } else if (view == notPaidView) {
        // The unpaid orders depend on the global user ID, which cmdEdit_Click set to the opened
        // row's customer, so the view's own customer must be restored before reading.
        ModGlobal::setCurrentUserID(m_viewCustomer);
        m_general.showNotPayedOrders();
    } else if (view == allView) {
        m_general.showAllOrders();
    }
}

} // namespace cafe::admin
