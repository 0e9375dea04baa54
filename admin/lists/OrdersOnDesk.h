#pragma once

#include "admin/core/ListModel.h"

#include <QObject>

namespace cafe::admin {

// The display part of the counter-order window frmOrdersOnDesk: the goods that can be ordered (`List`) and the
// lines of the order being put together (`ListOrder`). A fresh one is made each time the window opens.
class OrdersOnDesk final : public QObject {
    Q_OBJECT
public:
    explicit OrdersOnDesk(QObject* parent = nullptr);

    static QString formName() { return QStringLiteral("frmOrdersOnDesk"); }

    ListModel& List() { return m_goods; }
    const ListModel& List() const { return m_goods; }
    ListModel& ListOrder() { return m_lines; }
    const ListModel& ListOrder() const { return m_lines; }

private:
    ListModel m_goods;
    ListModel m_lines;
};

} // namespace cafe::admin
