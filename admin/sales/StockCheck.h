#pragma once

#include "common/Prompter.h"

#include <QString>

namespace cafe::admin {

// The low-stock check: the smallest quantity in the warehouse against WareHouse/WarnForLowStockItem. Its warning
// is the one the counter's start shows (MainWindow::lowStockText).
class StockCheck {
public:
    static QString stockOkText(int limit);
    static QString failureText();

    // Tells the employee the result; names no item.
    static void checkStockQuantity(Prompter& prompter);
};

} // namespace cafe::admin
