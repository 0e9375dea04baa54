/*
 * Ties an editing command to the list row it was started from. editFromRow keeps the row and form
 * name in ModGlobal while the command runs, and the other two functions use them to write or read
 * that row's cells. If the form name differs or its window is not found, nothing is written and a
 * blank cell is returned.
 */
#include "admin/core/SourceRow.h"

#include "admin/core/ListWindow.h"
#include "admin/core/ModGlobal.h"

namespace cafe::admin {

void editFromRow(const QString& formName, int row, const std::function<void()>& command)
{
    ModGlobal::setSourceRow(row);
    ModGlobal::setSourceForm(formName);
    // Write-backs must happen before this returns, as the source is reset right after.
    command();
    ModGlobal::setSourceRow(-1);
    ModGlobal::setSourceForm(QString());
}

namespace {

ListWindow* sourceWindow(ListWindows& windows, const QString& formName)
{
    return ModGlobal::getSourceForm() == formName ? windows.find(formName) : nullptr;
}

} // namespace

void writeBackToSource(ListWindows& windows, const QString& formName, const QList<QPair<int, Cell>>& cells)
{
    ListWindow* window = sourceWindow(windows, formName);
    if (!window)
        return;
    ListModel& grid = window->list();
    const int row = ModGlobal::getSourceRow();
    grid.setCurrentRow(row);
    for (const auto& [column, cell] : cells) {
        Cell written = cell;
        // The grid's own alignment is kept, whatever the caller's cell says.
        written.alignment = grid.cell(row, column).alignment;
        grid.setCell(row, column, written);
    }
}

Cell sourceCell(ListWindows& windows, const QString& formName, int column)
{
    const ListWindow* window = sourceWindow(windows, formName);
    return window ? window->list().cell(ModGlobal::getSourceRow(), column) : Cell{};
}

} // namespace cafe::admin
