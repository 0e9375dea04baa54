#pragma once

#include "ui/TableColumn.h"

#include <QAbstractTableModel>
#include <QStringList>

namespace cafe {

// A list over record strings (fields joined by the character with code 2). Columns pick fields by index;
// without columns every field of the widest record shows, captioned by its number.
// The display role gives the column's regional text, Qt::UserRole the field's text itself.
class RecordListModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit RecordListModel(QObject* parent = nullptr);
    RecordListModel(QList<TableColumn> columns, QObject* parent = nullptr);

    // One model reset, however many records.
    void setRecords(const QStringList& records);
    void setColumns(QList<TableColumn> columns);
    const QList<TableColumn>& columns() const { return m_shown; }
    // The field under a shown column; NULL for a field the record lacks.
    QVariant value(int row, int column) const;

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    void resolve();

    QList<QStringList> m_rows;
    int m_widest = 0;
    QList<TableColumn> m_columns;
    QList<TableColumn> m_shown;
};

} // namespace cafe
