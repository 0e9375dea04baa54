/*
 * Serves a ResultTable as table cells. Whenever the shown columns are picked, their field names
 * are turned into positions and kept in m_fieldIndex, so reading a cell needs no search by name.
 */
#include "ui/ResultTableModel.h"

namespace cafe {

ResultTableModel::ResultTableModel(QObject* parent)
    : ResultTableModel({}, parent)
{
}

ResultTableModel::ResultTableModel(QList<TableColumn> columns, QObject* parent)
    : ColumnTableModel(std::move(columns), parent)
{
    resolveColumns();
}

void ResultTableModel::setTable(ResultTable table)
{
    beginResetModel();
    m_table = std::move(table);
    // After the new table is in place, because both the default columns and the field positions
    // are read from it.
    resolveColumns();
    endResetModel();
}

QList<TableColumn> ResultTableModel::defaultColumns() const
{
    QList<TableColumn> shown;
    for (int i = 0; i < m_table.columnCount(); ++i)
        shown.append({.index = i, .caption = m_table.columnNames().at(i)});
    return shown;
}

void ResultTableModel::columnsResolved()
{
    m_fieldIndex.clear();
    for (const TableColumn& column : columns()) {
        const int i = column.field.isEmpty() ? column.index : m_table.columnIndex(column.field);
        // Appends an entry even for a missing field, so that m_fieldIndex stays in step with
        // columns(). Index 5 in a table of 3 columns becomes -1.
        m_fieldIndex.append(i >= 0 && i < m_table.columnCount() ? i : -1);
    }
}

QVariant ResultTableModel::value(int row, int column) const
{
    if (column < 0 || column >= m_fieldIndex.size() || m_fieldIndex[column] < 0)
        return {};
    return m_table.value(row, m_fieldIndex[column]);
}

int ResultTableModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : m_table.rowCount();
}

} // namespace cafe
