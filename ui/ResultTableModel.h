#pragma once

#include "platform/ResultTable.h"
#include "ui/ColumnTableModel.h"

namespace cafe {

// A list over a result read from the database. Without columns it shows every field under its own name.
class ResultTableModel : public ColumnTableModel {
    Q_OBJECT
public:
    explicit ResultTableModel(QObject* parent = nullptr);
    ResultTableModel(QList<TableColumn> columns, QObject* parent = nullptr);

    // One model reset, however many rows.
    void setTable(ResultTable table);
    const ResultTable& table() const { return m_table; }
    // The value under a shown column; NULL outside the table.
    QVariant value(int row, int column) const override;

    int rowCount(const QModelIndex& parent = {}) const override;

protected:
    QList<TableColumn> defaultColumns() const override;
    void columnsResolved() override;

private:
    ResultTable m_table;
    QList<int> m_fieldIndex; // per shown column; -1 for a field the table lacks
};

} // namespace cafe
