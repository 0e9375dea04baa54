#include "admin/core/ListModel.h"

#include "common/ReleaseElsewhere.h"
#include "common/TextBuilder.h"

#include <algorithm>
#include <numeric>
#include <optional>

namespace cafe::admin {

ListModel::ListModel(QObject* parent) : QAbstractTableModel(parent) {}

void ListModel::setColumns(const QList<ListColumn>& columns)
{
    // The reset tells the views of the widths too.
    beginResetModel();
    m_columns = columns;
    endResetModel();
}

void ListModel::setColumnWidth(int column, int widthTwips)
{
    if (column < 0 || column >= m_columns.size())
        return;
    m_columns[column].widthTwips = widthTwips;
    Q_EMIT columnWidthsChanged();
}

void ListModel::setColumnWidths(const QList<int>& widthsTwips)
{
    bool changed = false;
    for (int c = 0; c < m_columns.size() && c < widthsTwips.size(); ++c) {
        changed = changed || m_columns.at(c).widthTwips != widthsTwips.at(c);
        m_columns[c].widthTwips = widthsTwips.at(c);
    }
    if (changed)
        Q_EMIT columnWidthsChanged();
}

void ListModel::releaseSources()
{
    // The sources hold the rows read; freeing a search of 100,000 customers held the window 45-85 ms.
    releaseElsewhere(std::pair{std::exchange(m_source, nullptr), std::exchange(m_texts, nullptr)});
}

void ListModel::clear()
{
    clear(m_columns);
}

void ListModel::clear(const QList<ListColumn>& columns)
{
    beginResetModel();
    m_columns = columns;
    releaseSources();
    m_sourceRows.clear();
    m_written.clear();
    m_rows = 0;
    m_currentRow = -1;
    m_endRow = -1;
    endResetModel();
}

void ListModel::setSource(CellSource source, TextSource texts)
{
    beginResetModel();
    releaseSources();
    m_source = std::move(source);
    m_texts = m_source ? std::move(texts) : nullptr;
    m_sourceRows.clear();
    m_written.clear();
    m_rows = 0;
    m_currentRow = -1;
    m_endRow = -1;
    endResetModel();
}

void ListModel::setWrittenRows(int count)
{
    if (count <= m_rows)
        return;
    beginInsertRows({}, m_rows, count - 1);
    m_rows = count;
    endInsertRows();
}

void ListModel::setSelection(int currentRow, int endRow)
{
    if (currentRow < 0)
        endRow = currentRow;
    if (currentRow == m_currentRow && endRow == m_endRow)
        return;
    m_currentRow = currentRow;
    m_endRow = endRow;
    Q_EMIT selectionChanged();
}

QList<int> ListModel::selectedRows() const
{
    QList<int> rows;
    if (m_currentRow < 0)
        return rows;
    const int from = std::max(0, std::min(m_currentRow, m_endRow));
    const int to = std::max(m_currentRow, m_endRow);
    for (int row = from; row <= to; ++row)
        rows << row;
    return rows;
}

Cell ListModel::cell(int row, int column) const
{
    if (!m_source || row < 0 || row >= m_rows || column < 0 || column >= m_columns.size())
        return {};
    if (m_written.isEmpty())
        return m_source(sourceRow(row), column);
    const auto written = m_written.constFind({row, column});
    return written != m_written.cend() ? *written : m_source(sourceRow(row), column);
}

void ListModel::appendText(int row, int column, TextBuilder& out) const
{
    if (!m_texts || (!m_written.isEmpty() && m_written.contains({row, column}))) {
        out.add(cell(row, column).text);
        return;
    }
    if (row < 0 || row >= m_rows || column < 0 || column >= m_columns.size())
        return;
    m_texts(sourceRow(row), column, out);
}

int ListModel::sourceRow(int row) const
{
    if (m_sourceRows.isEmpty())
        return row;
    if (row < m_sourceRows.size())
        return m_sourceRows.at(row);
    // Rows written after a removal follow the last source row shown.
    return m_sourceRows.last() + 1 + (row - int(m_sourceRows.size()));
}

void ListModel::removeRows(const QList<int>& rows)
{
    QList<int> gone;
    gone.reserve(rows.size());
    for (int row : rows)
        if (row >= 0 && row < m_rows)
            gone << row;
    std::sort(gone.begin(), gone.end());
    gone.erase(std::unique(gone.begin(), gone.end()), gone.end());
    if (gone.isEmpty())
        return;
    const int count = int(gone.size());
    // The selection ends first: the view then has no current row among the removed ones to move elsewhere and
    // tell about, row by row of a selection of thousands.
    m_currentRow = -1;
    m_endRow = -1;
    Q_EMIT selectionChanged();
    // A run of rows (a selection) leaves as such: the view keeps what it measured of the other rows, where a
    // reset would have it measure 100,000 rows again to drop a thousand.
    const bool run = gone.last() == gone.first() + count - 1;
    if (run)
        beginRemoveRows(QModelIndex(), gone.first(), gone.last());
    else
        beginResetModel();
    // The kept rows are copied a stretch at a time between the removed ones: a row at a time cost as much as the
    // view's own work on 100,000 rows.
    QList<int> kept;
    kept.reserve(m_rows - count);
    int from = 0;
    for (int row : std::as_const(gone)) {
        appendSourceRows(kept, from, row);
        from = row + 1;
    }
    appendSourceRows(kept, from, m_rows);
    if (!m_written.isEmpty()) {
        QHash<QPair<int, int>, Cell> written;
        for (auto it = m_written.cbegin(); it != m_written.cend(); ++it) {
            const int row = it.key().first;
            const auto below = std::lower_bound(gone.cbegin(), gone.cend(), row);
            if (below == gone.cend() || *below != row)
                written.insert({row - int(below - gone.cbegin()), it.key().second}, it.value());
        }
        m_written = std::move(written);
    }
    // A list emptied keeps counting its source rows from the first.
    m_sourceRows = kept.isEmpty() ? QList<int>{} : std::move(kept);
    m_rows -= count;
    if (run)
        endRemoveRows();
    else
        endResetModel();
}

void ListModel::appendSourceRows(QList<int>& into, int from, int to) const
{
    if (from >= to)
        return;
    const qsizetype at = into.size();
    into.resize(at + (to - from));
    int* out = into.data() + at;
    const int listed = std::clamp(int(m_sourceRows.size()), from, to);
    out = std::copy(m_sourceRows.cbegin() + from, m_sourceRows.cbegin() + listed, out);
    // Past the listed ones the source rows follow on one by one.
    if (listed < to)
        std::iota(out, out + (to - listed), sourceRow(listed));
}

void ListModel::setCell(int row, int column, const Cell& cell)
{
    if (!m_source || row < 0 || row >= m_rows || column < 0 || column >= m_columns.size())
        return;
    m_written.insert({row, column}, cell);
    const QModelIndex at = index(row, column);
    Q_EMIT dataChanged(at, at);
}

void ListModel::keepRows(const QList<int>& rows)
{
    QList<int> kept;
    for (int row : rows)
        if (row >= 0 && row < m_rows)
            kept << row;
    beginResetModel();
    QHash<QPair<int, int>, Cell> written;
    for (auto it = m_written.cbegin(); it != m_written.cend(); ++it) {
        const auto at = kept.indexOf(it.key().first);
        if (at >= 0)
            written.insert({int(at), it.key().second}, *it);
    }
    m_written = written;
    // The sources stay; the kept rows are looked up in them by their source rows.
    QList<int> sourceRows;
    sourceRows.reserve(kept.size());
    for (int row : std::as_const(kept))
        sourceRows << sourceRow(row);
    m_sourceRows = std::move(sourceRows);
    m_rows = int(kept.size());
    m_currentRow = -1;
    m_endRow = -1;
    endResetModel();
    Q_EMIT selectionChanged();
}

int ListModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : m_rows;
}

int ListModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_columns.size());
}

namespace {

bool isCellRole(int role)
{
    return role == Qt::DisplayRole || role == ListModel::IconIndexRole || role == Qt::TextAlignmentRole;
}

QVariant roleOf(const Cell& cell, int role)
{
    switch (role) {
    case Qt::DisplayRole:
        return cell.text;
    case ListModel::IconIndexRole:
        return cell.icon >= 0 ? QVariant(cell.icon) : QVariant();
    case Qt::TextAlignmentRole:
        return int(cell.alignment);
    default:
        return {};
    }
}

} // namespace

QVariant ListModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || !isCellRole(role))
        return {};
    return roleOf(cell(index.row(), index.column()), role);
}

void ListModel::multiData(const QModelIndex& index, QModelRoleDataSpan roleDataSpan) const
{
    // A painted cell asks for its text and alignment together: the cell is made once for both.
    std::optional<Cell> made;
    for (QModelRoleData& roleData : roleDataSpan) {
        if (!index.isValid() || !isCellRole(roleData.role())) {
            roleData.clearData();
            continue;
        }
        if (!made)
            made = cell(index.row(), index.column());
        roleData.setData(roleOf(*made, roleData.role()));
    }
}

QVariant ListModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || section < 0 || section >= m_columns.size())
        return QAbstractTableModel::headerData(section, orientation, role);
    if (role == Qt::DisplayRole)
        return m_columns.at(section).title;
    if (role == WidthTwipsRole)
        return m_columns.at(section).widthTwips;
    return {};
}

} // namespace cafe::admin
