#pragma once

#include "admin/core/DialogPresenter.h"
#include "admin/core/KeyedWrite.h"

#include <QList>

#include <optional>

namespace cafe::admin {

class modOperations;

class OrdersOnDesk;

// frmOrdersOnDesk "Bestellung annehemen": the employee finds goods by their first letters or picks their row, gives
// each line a quantity and confirms; OK creates a done order without customer and computer, with its lines, takes
// the goods off the stock and leads to the payment ("PayOrderOnDesk"). The order is stored whole or not at all:
// after a failure the dialog keeps its lines and OK can be pressed again.
class CounterOrder final : public DialogPresenter {
    Q_OBJECT
public:
    CounterOrder(Services services, modOperations& operations, OrdersOnDesk& window, QObject* parent = nullptr);

    static QString hintText();

    // The chosen goods as a row of List counted from 1; 0 for none.
    int chosenGoods() const { return m_chosen; }
    // The order that OK created; 0 before.
    int createdOrder() const { return m_orderId; }

    // Key codes as the keyboard reports them: 8 Backspace, 46 Delete, 38 Up, 40 Down; 107 and 109 the keypad's
    // plus and minus.
    void Form_Activate() override;
    // selStart: where the box's selection (or caret) begins; the key itself acts afterwards.
    void txtStockItemName_KeyDown(int keyCode, int selStart);
    Q_INVOKABLE void txtStockItemName_KeyPress(int keyAscii);
    Q_INVOKABLE void txtQuantity_KeyPress(int keyAscii);
    void txtQuantity_KeyUp(int keyCode);
    // row: the double-clicked row of List, counted from 0.
    void List_DblClick(int row);
    Q_INVOKABLE void cmdAdd_Click();
    Q_INVOKABLE void CmdDelete_Click();
    Q_INVOKABLE void cmdOK_Click();
    Q_INVOKABLE void cmdCancel_Click() { unload(); }
    void renderTotalCost();

Q_SIGNALS:
    // The part of a box's text to highlight.
    void textSelected(const QString& control, int start, int length);

protected:
    void onChange(const QString& control) override;
    void Form_Unload() override { clearHint(); }

private:
    struct Line {
        QString id;
        QString name;
        QString price;
        QString quantity;
        QString total;
    };

    void search();
    void choose(int row);
    void showLines();
    double linesTotal() const;
    // Stores the order with its lines and stock; false after a failure (shown).
    bool placeOrder(double total);

    modOperations& m_operations;
    OrdersOnDesk& m_window;
    QList<Line> m_lines;
    int m_chosen = 0;
    int m_orderId = 0;
    // The order's key, made as the dialog opens.
    KeyedWrite m_write;
};

// A quantity box's text as a number: a sign typed before or after it is ignored; nullopt when it is none.
std::optional<double> quantityOf(const QString& text);

} // namespace cafe::admin
