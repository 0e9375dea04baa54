#pragma once

#include "admin/core/ListBehaviour.h"

#include <functional>

namespace cafe::admin {

class ReportOperations;
class modDataAccess;
class modGeneral;
class modOperations;

class ListWindows;

// frmOrders in its three views: Details opens the order's lines (read-only outside the open orders), "Zahlung
// einleiten" pays the row's order and drops the row once paid, "Rechnung anzeigen" shows its invoice, "Löschen"
// deletes the selected orders in one batch. The counter's order poll rests while the window shows the open
// orders, and runs while it shows another view or is closed.
class OrdersWindow final : public ListBehaviour {
    Q_OBJECT
public:
    struct Hooks {
        std::function<void(bool on)> orderPoll;
        std::function<void(bool on)> hourglass;
        // Told after the orders were deleted.
        std::function<void()> ordersChanged;
        // Prints the order's invoice; none prints nothing.
        ReportOperations* reports = nullptr;
    };

    OrdersWindow(ListWindow& window, Prompter& prompter, StatusPanel& status, ListWindows& windows,
        modOperations& operations, modGeneral& general, modDataAccess& data, Hooks hooks);
    ~OrdersWindow() override;

    static QString formName() { return QStringLiteral("frmOrders"); }
    // The view's hint; empty for a text that is no view.
    static QString hintText(const QString& view);
    // Why "Zahlung einleiten" opens no payment dialog for the row's order.
    static QString notPayableText();
    // The message line of a view whose last row was paid or deleted from it.
    static QString emptiedText();
    static OrdersWindow* of(ListWindow* window) { return qobject_cast<OrdersWindow*>(ListBehaviour::of(window)); }

    void Form_Activate() override;
    void cmdEdit_Click() override;
    void cmdProcessPayment_Click();
    void cmdPrintInvoice_Click();
    void CmdDelete_Click() override;
    // After a details dialog it opened: input again, and the view read again.
    void readAgain();
    // The rows of orders paid or deleted from the view leave it; emptied, it stays open and says so.
    void removeRows(const QList<int>& rows);

private:
    struct OrderRow {
        int row;
        int order;
    };
    // The current row and its order, made current; nullopt after telling that none is selected. The commands work on
    // the order read here, not on whatever is picked later.
    std::optional<OrderRow> takeCurrentRow();

    ListWindows& m_windows;
    modOperations& m_operations;
    modGeneral& m_general;
    modDataAccess& m_data;
    Hooks m_hooks;
    // The customer whose unpaid orders were read (0: all).
    int m_viewCustomer = 0;
};

} // namespace cafe::admin
