#pragma once

#include "platform/ResultTable.h"
#include "ui/TableColumn.h"

#include <QAbstractTableModel>

namespace cafe {

// A list over a result read from the database. Without columns it shows every field under its own name.
// The display role gives the column's regional text, Qt::UserRole the value itself.
class ResultTableModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit ResultTableModel(QObject* parent = nullptr);
    ResultTableModel(QList<TableColumn> columns, QObject* parent = nullptr);

    // One model reset, however many rows.
    void setTable(ResultTable table);
    const ResultTable& table() const { return m_table; }
    void setColumns(QList<TableColumn> columns);
    // The columns shown: the given ones, or one per field of the table.
    const QList<TableColumn>& columns() const { return m_shown; }
    // The value under a shown column; NULL outside the table.
    QVariant value(int row, int column) const;

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    void resolve();

    ResultTable m_table;
    QList<TableColumn> m_columns;
    QList<TableColumn> m_shown;
    QList<int> m_fieldIndex; // per shown column; -1 for a field the table lacks
};

} // namespace cafe
