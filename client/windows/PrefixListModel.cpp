/*
 * Serves a table of telephone prefixes to a view as three read-only columns. A new table replaces
 * the old one inside a single model reset, which also maps the shown columns to the table's own;
 * cells are then read through that map on request.
 */
#include "client/windows/PrefixListModel.h"

#include "client/windows/ClientTexts.h"
#include "client/windows/Guarded.h"
#include "common/ReleaseElsewhere.h"

namespace cafe::client {

namespace {

constexpr int kColumns = 3;
constexpr int kPrice = 2;

} // namespace

void PrefixListModel::setPrefixes(ResultTable prefixes)
{
    beginResetModel();
    releaseElsewhere(std::exchange(m_prefixes, std::move(prefixes)));
    const char* names[kColumns] = {"Description", "Prefix", "PricePerMinute"};
    // Looked up by name, so the table's column order does not matter: with "Prefix" as its column
    // 0, m_fields[1] becomes 0.
    for (int c = 0; c < kColumns; ++c)
        m_fields[c] = m_prefixes.columnIndex(QLatin1String(names[c]));
    m_priceHeader = pricePerMinuteHeader();
    endResetModel();
}

int PrefixListModel::rowCount(const QModelIndex& parent) const
{
    // The list is flat: a valid parent is a row, and rows have no children.
    return parent.isValid() ? 0 : m_prefixes.rowCount();
}

int PrefixListModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : kColumns;
}

QString PrefixListModel::text(int row, int column) const
{
    QString made;
    // A cell that fails shows empty; the rest of the list goes on.
    passOver([&] {
        const QVariant value = m_prefixes.value(row, m_fields[column]);
        made = column == kPrice ? pricePerMinuteText(value.toDouble()) : value.toString();
    });
    return made;
}

QVariant PrefixListModel::data(const QModelIndex& index, int role) const
{
    // An index that passes lies within this model's rows and columns, so text() stays inside
    // m_fields.
    if (role != Qt::DisplayRole || !checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    return text(index.row(), index.column());
}

QVariant PrefixListModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    // Without the upper bound, the default case below would caption section 3 as a price.
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0 || section >= kColumns)
        return QAbstractTableModel::headerData(section, orientation, role);
    switch (section) {
    case 0:
        return QStringLiteral("Destination");
    case 1:
        return QStringLiteral("Prefix");
    default:
        // Before the first list, the caption the window was made with.
        return m_priceHeader.isEmpty() ? QStringLiteral("Price per Minute") : m_priceHeader;
    }
}

Qt::ItemFlags PrefixListModel::flags(const QModelIndex& index) const
{
    return QAbstractTableModel::flags(index) | Qt::ItemNeverHasChildren;
}

} // namespace cafe::client
