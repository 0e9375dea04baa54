#pragma once

#include "admin/core/ListModel.h"
#include "admin/lists/RenderFrame.h"
#include "platform/ResultTable.h"

namespace cafe::admin {

// The customers window's columns as designed (widths in twips).
QList<ListColumn> usersColumns();

// Fills frmUsers from a users recordset and shows it; empties the recordset. An empty recordset only shows
// its message: an open window keeps its rows.
void renderUsers(ResultTable& users, RenderServices& services);

} // namespace cafe::admin
