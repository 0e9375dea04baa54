#pragma once

#include "admin/core/ListModel.h"
#include "admin/lists/RenderFrame.h"
#include "platform/ResultTable.h"

namespace cafe::admin {

// The accounts window's columns as designed (widths in twips).
QList<ListColumn> accountsColumns();
// One cell of an accounts row, formatted when the list asks for it.
Cell accountsCell(const ResultTable& accounts, int row, int column);

// Fills frmAccounts from an accounts recordset and shows it; empties the recordset.
void renderAccounts(ResultTable& accounts, RenderServices& services);

} // namespace cafe::admin
