#pragma once

#include "common/Prompter.h"

#include <QString>

namespace cafe::admin {

// The low-stock check: the smallest quantity in the warehouse against WareHouse/WarnForLowStockItem.
class StockCheck {
public:
    static QString lowStockText();
    static QString stockOkText(int limit);
    static QString failureText();

    // Tells the employee the result; names no item.
    static void checkStockQuantity(Prompter& prompter);
};

} // namespace cafe::admin
