#pragma once

#include "ui/TableColumn.h"

#include <QAbstractTableModel>

namespace cafe {

// What the lists over results and over record strings share: the columns shown (the given ones, or by default
// one per field of what is shown) and each cell's regional text, alignment and value.
// The display role gives the column's regional text, Qt::UserRole the value itself.
class ColumnTableModel : public QAbstractTableModel {
    Q_OBJECT
public:
    void setColumns(QList<TableColumn> columns);
    const QList<TableColumn>& columns() const { return m_shown; }
    // The value under a shown column; NULL where there is none.
    virtual QVariant value(int row, int column) const = 0;

    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

protected:
    ColumnTableModel(QList<TableColumn> columns, QObject* parent);

    // Picks the shown columns again; a subclass calls it once constructed and whenever its data changes.
    void resolveColumns();
    // The columns shown when none are given.
    virtual QList<TableColumn> defaultColumns() const = 0;
    // Runs after the shown columns were picked.
    virtual void columnsResolved() {}

private:
    QList<TableColumn> m_columns;
    QList<TableColumn> m_shown;
};

} // namespace cafe
