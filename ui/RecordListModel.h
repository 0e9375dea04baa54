#pragma once

#include "ui/ColumnTableModel.h"

#include <QStringList>

namespace cafe {

// A list over record strings (fields joined by the character with code 2). Columns pick fields by index;
// without columns every field of the widest record shows, captioned by its number.
// An empty field is a NULL in a record string and shows empty in every form.
class RecordListModel : public ColumnTableModel {
    Q_OBJECT
public:
    explicit RecordListModel(QObject* parent = nullptr);
    RecordListModel(QList<TableColumn> columns, QObject* parent = nullptr);

    // One model reset, however many records.
    void setRecords(const QStringList& records);
    // The field under a shown column; NULL for a field the record lacks.
    QVariant value(int row, int column) const override;

    int rowCount(const QModelIndex& parent = {}) const override;

protected:
    QList<TableColumn> defaultColumns() const override;

private:
    QList<QStringList> m_rows;
    int m_widest = 0;
};

} // namespace cafe
