#pragma once

#include "platform/ResultTable.h"

#include <functional>
#include <memory>

namespace cafe::admin {

class ListWindow;

// Holds the recordset a window's list shows. The one it replaces is freed away from the user-interface
// thread: dropping 100,000 rows at once would hold up the window for tens of milliseconds.
void showTable(ListWindow& window, std::shared_ptr<const ResultTable> table, const std::function<void()>& install);

} // namespace cafe::admin
