#include "ui/RecordListModel.h"

#include "common/RecordString.h"

#include <algorithm>

namespace cafe {

RecordListModel::RecordListModel(QObject* parent)
    : QAbstractTableModel(parent)
{
}

RecordListModel::RecordListModel(QList<TableColumn> columns, QObject* parent)
    : QAbstractTableModel(parent)
    , m_columns(std::move(columns))
{
    resolve();
}

void RecordListModel::setRecords(const QStringList& records)
{
    beginResetModel();
    m_rows.clear();
    m_rows.reserve(records.size());
    m_widest = 0;
    for (const QString& record : records) {
        m_rows.append(RecordString::split(record));
        m_widest = std::max(m_widest, int(m_rows.last().size()));
    }
    resolve();
    endResetModel();
}

void RecordListModel::setColumns(QList<TableColumn> columns)
{
    beginResetModel();
    m_columns = std::move(columns);
    resolve();
    endResetModel();
}

void RecordListModel::resolve()
{
    m_shown = m_columns;
    if (m_shown.isEmpty()) {
        for (int i = 0; i < m_widest; ++i) {
            TableColumn column;
            column.index = i;
            column.caption = QString::number(i + 1);
            m_shown.append(column);
        }
    }
}

QVariant RecordListModel::value(int row, int column) const
{
    if (row < 0 || row >= m_rows.size() || column < 0 || column >= m_shown.size())
        return {};
    const QStringList& fields = m_rows[row];
    const int i = m_shown[column].index;
    if (i < 0 || i >= fields.size())
        return {};
    return fields[i];
}

int RecordListModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

int RecordListModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_shown.size());
}

QVariant RecordListModel::data(const QModelIndex& index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    switch (role) {
    case Qt::DisplayRole: {
        const QVariant field = value(index.row(), index.column());
        // An empty field is a NULL in a record string.
        return field.toString().isEmpty() ? QString() : m_shown[index.column()].displayText(field);
    }
    case Qt::TextAlignmentRole:
        return QVariant::fromValue(m_shown[index.column()].alignment);
    case Qt::UserRole:
        return value(index.row(), index.column());
    default:
        return {};
    }
}

QVariant RecordListModel::headerData(int section, Qt::Orientation orientation, int role) const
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
