#include "platform/ResultTable.h"

#include "common/RecordString.h"

namespace cafe {

// The rows are taken as they come; only a row of another width is padded or cut.
ResultTable::ResultTable(QStringList columnNames, QList<QVariantList> rows)
    : m_columns(std::move(columnNames)), m_rows(std::move(rows))
{
    const qsizetype width = m_columns.size();
    const QList<QVariantList>& taken = m_rows;
    for (qsizetype r = 0; r < taken.size(); ++r) {
        if (taken[r].size() != width)
            m_rows[r].resize(width);
    }
}

QVariant ResultTable::value(int row, int column) const
{
    if (row < 0 || row >= m_rows.size() || column < 0 || column >= m_columns.size())
        return {};
    return m_rows[row][column];
}

QVariant ResultTable::value(int row, const QString& column) const
{
    return value(row, columnIndex(column));
}

int ResultTable::columnIndex(const QString& name) const
{
    for (int i = 0; i < m_columns.size(); ++i) {
        if (m_columns[i].compare(name, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

void ResultTable::appendRow(QVariantList row)
{
    row.resize(m_columns.size());
    m_rows.append(std::move(row));
}

QStringList ResultTable::recordStrings() const
{
    QStringList result;
    result.reserve(m_rows.size());
    for (const QVariantList& row : m_rows)
        result.append(RecordString::fromValues(row));
    return result;
}

} // namespace cafe
