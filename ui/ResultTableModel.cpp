#include "ui/ResultTableModel.h"

namespace cafe {

ResultTableModel::ResultTableModel(QObject* parent)
    : QAbstractTableModel(parent)
{
}

ResultTableModel::ResultTableModel(QList<TableColumn> columns, QObject* parent)
    : QAbstractTableModel(parent)
    , m_columns(std::move(columns))
{
    resolve();
}

void ResultTableModel::setTable(ResultTable table)
{
    beginResetModel();
    m_table = std::move(table);
    resolve();
    endResetModel();
}

void ResultTableModel::setColumns(QList<TableColumn> columns)
{
    beginResetModel();
    m_columns = std::move(columns);
    resolve();
    endResetModel();
}

void ResultTableModel::resolve()
{
    m_shown = m_columns;
    if (m_shown.isEmpty()) {
        for (int i = 0; i < m_table.columnCount(); ++i) {
            TableColumn column;
            column.index = i;
            column.caption = m_table.columnNames().at(i);
            m_shown.append(column);
        }
    }
    m_fieldIndex.clear();
    for (const TableColumn& column : std::as_const(m_shown)) {
        const int i = column.field.isEmpty() ? column.index : m_table.columnIndex(column.field);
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

int ResultTableModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_shown.size());
}

QVariant ResultTableModel::data(const QModelIndex& index, int role) const
{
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

QVariant ResultTableModel::headerData(int section, Qt::Orientation orientation, int role) const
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
