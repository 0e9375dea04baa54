#pragma once

#include <QList>
#include <QStringList>
#include <QVariant>

namespace cafe {

// A result read completely from the database; it stays valid after the connection is gone.
// Values: null QVariant for NULL, qint64, double, bool, QDateTime, QTime, QString (QByteArray for blobs).
class ResultTable {
public:
    ResultTable() = default;
    explicit ResultTable(QStringList columnNames, QList<QVariantList> rows = {});

    const QStringList& columnNames() const { return m_columns; }
    int columnCount() const { return int(m_columns.size()); }
    int rowCount() const { return int(m_rows.size()); }
    bool isEmpty() const { return m_rows.isEmpty(); }

    // Out-of-range rows or columns give a null QVariant.
    QVariant value(int row, int column) const;
    QVariant value(int row, const QString& column) const;
    // Column names are matched without regard to case (PostgreSQL folds unquoted names); -1 when absent.
    int columnIndex(const QString& name) const;

    const QList<QVariantList>& rows() const { return m_rows; }
    // A row must have columnCount() values; shorter rows are padded with NULL, longer ones cut.
    void appendRow(QVariantList row);

    // One record string per row.
    QStringList recordStrings() const;

private:
    QStringList m_columns;
    QList<QVariantList> m_rows;
};

} // namespace cafe
