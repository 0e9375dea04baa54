/*
 * Serves a table view from a list of columns, while a subclass supplies the cell values and the
 * rows. The columns given and the columns shown are kept apart, so that the defaults can be worked
 * out again whenever the data changes. The constructor only stores the columns; the subclass
 * resolves them once it is built itself.
 */
#include "ui/ColumnTableModel.h"

namespace cafe {

ColumnTableModel::ColumnTableModel(QList<TableColumn> columns, QObject* parent)
    : QAbstractTableModel(parent)
    , m_columns(std::move(columns))
{
}

void ColumnTableModel::setColumns(QList<TableColumn> columns)
{
    beginResetModel();
    m_columns = std::move(columns);
    // Inside the reset, because the number of columns may change.
    resolveColumns();
    endResetModel();
}

void ColumnTableModel::resolveColumns()
{
    m_shown = m_columns.isEmpty() ? defaultColumns() : m_columns;
    columnsResolved();
}

int ColumnTableModel::columnCount(const QModelIndex& parent) const
{
    // Cells have no children, so below a valid parent there are no columns.
    return parent.isValid() ? 0 : int(m_shown.size());
}

QVariant ColumnTableModel::data(const QModelIndex& index, int role) const
{
    // Keeps the lookups in m_shown below within range.
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    switch (role) {
    case Qt::DisplayRole:
        return m_shown[index.column()].displayText(value(index.row(), index.column()));
    case Qt::TextAlignmentRole:
        return QVariant::fromValue(m_shown[index.column()].alignment);
    case Qt::UserRole:
        return value(index.row(), index.column());
    default:
        return {};
    }
}

QVariant ColumnTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || section < 0 || section >= m_shown.size())
        return QAbstractTableModel::headerData(section, orientation, role);
    if (role == Qt::DisplayRole)
        return m_shown[section].caption;
    if (role == Qt::TextAlignmentRole)
        return QVariant::fromValue(m_shown[section].alignment);
    return {};
}

} // namespace cafe
