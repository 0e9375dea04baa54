/*
 * Splits record strings into rows of fields and serves them as table cells. The widest record sets
 * how many default columns there are, so records of different lengths can share one table.
 */
#include "ui/RecordListModel.h"

#include "common/RecordString.h"

#include <algorithm>

namespace cafe {

RecordListModel::RecordListModel(QObject* parent)
    : RecordListModel({}, parent)
{
}

RecordListModel::RecordListModel(QList<TableColumn> columns, QObject* parent)
    : ColumnTableModel(std::move(columns), parent)
{
    // Not left to the base constructor, from which this class's defaultColumns cannot be reached.
    resolveColumns();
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
    // Only after the loop, since the default columns are counted from m_widest.
    resolveColumns();
    endResetModel();
}

QList<TableColumn> RecordListModel::defaultColumns() const
{
    QList<TableColumn> shown;
    // A widest record of 3 fields gives indexes 0 to 2 with captions 1 to 3.
    for (int i = 0; i < m_widest; ++i)
        shown.append({.index = i, .caption = QString::number(i + 1)});
    return shown;
}

QVariant RecordListModel::value(int row, int column) const
{
    if (row < 0 || row >= m_rows.size() || column < 0 || column >= columns().size())
        return {};
    const QStringList& fields = m_rows[row];
    const int i = columns()[column].index;
    // Covers a record shorter than the others and a column whose index was left at -1.
    if (i < 0 || i >= fields.size())
        return {};
    return fields[i];
}

int RecordListModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

} // namespace cafe
