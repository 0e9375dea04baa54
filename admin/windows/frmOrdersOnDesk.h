#pragma once

#include "admin/sales/CounterOrder.h"
#include "admin/windows/FormDialog.h"

#include <memory>

class QTableView;

namespace Ui {
class frmOrdersOnDesk;
}

namespace cafe::admin {

class ListModel;
class OrdersOnDesk;

// The counter-order window "Bestellung annehemen" over its logic: the goods and the order's lines shown from the
// window's lists, the quick search's keys and highlighted completion, the quantity's keypad keys.
class frmOrdersOnDesk final : public FormDialog {
    Q_OBJECT
public:
    frmOrdersOnDesk(CounterOrder& presenter, OrdersOnDesk& window, QWidget* parent = nullptr);
    ~frmOrdersOnDesk() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void showList(QTableView& view, ListModel& model);

    std::unique_ptr<Ui::frmOrdersOnDesk> m_ui;
    CounterOrder& m_presenter;
};

} // namespace cafe::admin
