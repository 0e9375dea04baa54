#pragma once

#include "admin/core/KeyedWrite.h"
#include "admin/core/ListBehaviour.h"

#include <functional>

namespace cafe::admin {

class ListWindows;
class OrderOpenings;
class modDataAccess;
class modOperations;

// frmOrderDetail: the lines of one order (the window's record), each marked "Open" or "Done" by a double click. OK deletes the open
// lines (or, asked first, the whole order when no line is done), takes the stock of the done lines and stores the
// sum of their prices as the order's total in one write under the window's key, and offers the payment
// ("PayOrder"); a failed OK leaves the window open with every line for OK again. Abbrechen gives the order back to
// the open orders (refused for an order processed). Opened read-only (its grid and OK switched off) it changes nothing. Every way out gives the orders
// list back its input and reads its view again, so a processed order is not processed twice.
class OrderDetail final : public ListBehaviour {
    Q_OBJECT
public:
    // `ordersChanged` is told after each write to the order; `openings` holds the hand the order was opened by.
    OrderDetail(ListWindow& window, Prompter& prompter, StatusPanel& status, ListWindows& windows,
        modOperations& operations, modDataAccess& data, const OrderOpenings& openings,
        std::function<void()> ordersChanged);

    static QString formName() { return QStringLiteral("frmOrderDetail"); }
    static QString hintText();
    static QString allOpenQuestionText();
    static OrderDetail* of(ListWindow* window) { return qobject_cast<OrderDetail*>(ListBehaviour::of(window)); }

    void Grid_Click() { selectRow(); }
    void Grid_DblClick() override;
    void cmdOK_Click();
    void cmdCancel_Click();

private:
    bool readOnly() const;
    void close();
    // Form_QueryUnload, on every way out: the close box too.
    void closing();

    ListWindows& m_windows;
    modOperations& m_operations;
    modDataAccess& m_data;
    const OrderOpenings& m_openings;
    std::function<void()> m_ordersChanged;
    KeyedWrite m_processing;
};

} // namespace cafe::admin
