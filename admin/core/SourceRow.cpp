#include "admin/core/SourceRow.h"

#include "admin/core/ListWindow.h"
#include "admin/core/ModGlobal.h"

namespace cafe::admin {

void editFromRow(const QString& formName, int row, const std::function<void()>& command)
{
    ModGlobal::setSourceRow(row);
    ModGlobal::setSourceForm(formName);
    command();
    ModGlobal::setSourceRow(-1);
    ModGlobal::setSourceForm(QString());
}

void writeBackToSource(ListWindows& windows, const QString& formName, const QList<QPair<int, Cell>>& cells)
{
    if (ModGlobal::getSourceForm() != formName)
        return;
    ListWindow* window = windows.find(formName);
    if (!window)
        return;
    ListModel& grid = window->list();
    const int row = ModGlobal::getSourceRow();
    grid.setCurrentRow(row);
    for (const auto& [column, cell] : cells) {
        Cell written = cell;
        written.alignment = grid.cell(row, column).alignment;
        grid.setCell(row, column, written);
    }
}

} // namespace cafe::admin
