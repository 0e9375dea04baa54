#pragma once

#include "admin/core/ListBehaviour.h"

namespace cafe::admin {

class modGeneral;
class modOperations;

// frmStockItems "Alle Waren": what its list buttons run. A new item reads the list again; a deletion or an
// edit leaves the old rows shown until the employee refreshes.
class StockItemsList {
public:
    static QString hintText();
    static ListCommands commands(modOperations& operations, modGeneral& general);
};

} // namespace cafe::admin
