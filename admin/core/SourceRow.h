#pragma once

#include "admin/core/ListModel.h"

#include <QList>
#include <QPair>
#include <QString>

#include <functional>

namespace cafe::admin {

class ListWindows;

// Runs an editor command for a list row: the row and the list are held as the source while the modal editor
// is open and released after it, so an editor opened from elsewhere (the search) writes into no list.
void editFromRow(const QString& formName, int row, const std::function<void()>& command);

// An editor's write-back of its saved texts into the row of the list that opened it; nothing when another
// list or none stored the row, or that list is closed. The cells keep their alignment.
void writeBackToSource(ListWindows& windows, const QString& formName, const QList<QPair<int, Cell>>& cells);
// The cell of the row an editor writes back into, as the list shows it; an empty cell where it writes into none.
Cell sourceCell(ListWindows& windows, const QString& formName, int column);

} // namespace cafe::admin
