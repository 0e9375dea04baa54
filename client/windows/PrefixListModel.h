#pragma once

#include "platform/ResultTable.h"

#include <QAbstractTableModel>

namespace cafe::client {

// The price list of telephone prefixes over the rows read: destination, prefix and price per minute. A row's texts
// are made when the view asks for them, that is for the rows on screen, so a list of 100,000 prefixes takes one
// reset and no work per row.
class PrefixListModel final : public QAbstractTableModel {
    Q_OBJECT
public:
    using QAbstractTableModel::QAbstractTableModel;

    // One reset, however many rows; the price column's caption in the current currency.
    void setPrefixes(ResultTable prefixes);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

private:
    QString text(int row, int column) const;

    ResultTable m_prefixes;
    int m_fields[3] = {-1, -1, -1}; // the table's column under each shown one
    QString m_priceHeader;
};

} // namespace cafe::client
