#pragma once

#include <QDialog>

class QTableView;

namespace cafe::admin {

class ListModel;
class OrdersOnDesk;

// The display part of the counter-order window "Bestellung annehemen": the goods and the order's lines. OK and
// Cancel close it; taking the order is the window's own work, added with it.
class frmOrdersOnDesk : public QDialog {
    Q_OBJECT
public:
    explicit frmOrdersOnDesk(OrdersOnDesk& window, QWidget* parent = nullptr);

private:
    QTableView* listOver(ListModel& model, const QString& name);
};

} // namespace cafe::admin
