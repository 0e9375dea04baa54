/*
 * Carries the selection between a table view and a ListModel. A change in the model runs show,
 * which moves the view's current cell and selects whole rows; a change in the view runs take,
 * which reduces the selection to a current and an end row. Both hold m_syncing while they write,
 * so that the signals they cause don't start the other direction.
 */
#include "admin/windows/GridSelectionSync.h"

#include "admin/core/ListModel.h"

#include <QItemSelectionModel>
#include <QTableView>

#include <algorithm>

namespace cafe::admin {

GridSelectionSync::GridSelectionSync(QTableView& view, ListModel& model)
    : QObject(&view), m_view(view), m_model(&model)
{
    connect(&model, &ListModel::selectionChanged, this, &GridSelectionSync::show);
    rewire();
}

void GridSelectionSync::rewire()
{
    QItemSelectionModel* selection = m_view.selectionModel();
    if (!selection)
        return;
    // Unique, so that a further rewire on the same selection model doesn't make take run twice for
    // a change.
    connect(selection, &QItemSelectionModel::selectionChanged, this, &GridSelectionSync::take, Qt::UniqueConnection);
    connect(selection, &QItemSelectionModel::currentChanged, this, &GridSelectionSync::take, Qt::UniqueConnection);
    show();
}

void GridSelectionSync::show()
{
    QItemSelectionModel* selection = m_view.selectionModel();
    if (!m_model || !selection || m_syncing)
        return;
    const QAbstractItemModel* model = m_view.model();
    m_syncing = true;
    const int current = m_model->currentRow();
    if (current < 0 || current >= model->rowCount()) {
        selection->clearSelection();
        selection->clearCurrentIndex();
    } else {
        const int end = m_model->selectionEndRow();
        // Current row 5 with end row 2 selects rows 2 to 5; an end outside the model is cut to its
        // first or last row.
        const int first = std::max(0, std::min(current, end));
        const int last = std::min(std::max(current, end), model->rowCount() - 1);
        // NoUpdate moves the current cell alone; the rows are selected in the next step.
        selection->setCurrentIndex(model->index(current, shownColumn()), QItemSelectionModel::NoUpdate);
        selection->select(QItemSelection(model->index(first, 0), model->index(last, model->columnCount() - 1)),
            QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    }
    m_syncing = false;
}

int GridSelectionSync::shownColumn() const
{
    // The arrow keys move from a shown cell only: from one in a hidden column (the IDs') they do nothing. The view
    // may not have hidden its columns again yet after a new read, so the list's widths say which are hidden.
    const auto shown = [this](int column) {
        if (column < 0)
            return false;
        const QList<ListColumn>& columns = m_model->columns();
        // A column the list doesn't describe is judged by the view alone.
        const bool zeroWidth = column < columns.size() && columns.at(column).widthTwips == 0;
        return !zeroWidth && !m_view.isColumnHidden(column);
    };
    if (const int kept = m_view.selectionModel()->currentIndex().column(); shown(kept))
        return kept;
    const int count = m_view.model()->columnCount();
    for (int c = 0; c < count; ++c)
        if (shown(c))
            return c;
    return 0;
}

void GridSelectionSync::take()
{
    const QItemSelectionModel* selection = m_view.selectionModel();
    if (!m_model || !selection || m_syncing)
        return;
    const QModelIndex current = selection->currentIndex();
    const int row = current.isValid() ? current.row() : -1;
    int end = row;
    int first = -1, last = -1;
    // The rows' order isn't relied on: only the lowest and highest count.
    for (const QModelIndex& index : selection->selectedRows()) {
        first = first < 0 ? index.row() : std::min(first, index.row());
        last = std::max(last, index.row());
    }
    // The end is the far edge of the selection from the current row.
    if (row >= 0 && first >= 0)
        end = row <= first ? last : first;
    m_syncing = true;
    // Rows 2 to 5 selected go over as (5, 2) from current row 5 and as (2, 5) from row 2; without
    // a current row it is (-1, -1).
    m_model->setSelection(row, end);
    m_syncing = false;
}

} // namespace cafe::admin
