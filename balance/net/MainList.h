#pragma once

#include "balance/core/BalanceLog.h"
#include "balance/core/DataCommands.h"

#include <QAbstractTableModel>
#include <QColor>

namespace cafe::balance {

class BalanceProgram;
class PeerProtocol;

// The one list of the main window: whatever view the menu asked for, or the log. Columns, rows, row colours
// and the image of a cell are data; the window only shows the model.
class MainList : public QAbstractTableModel, public LogView, public RecordsetView {
    Q_OBJECT
public:
    explicit MainList(BalanceProgram& program, QObject* parent = nullptr);

    QString objectType() const { return m_objectType; }
    QString targetType() const { return m_targetType; }
    void setObjectType(const QString& value) { m_objectType = value; }
    void setTargetType(const QString& value) { m_targetType = value; }

    void renderConnections();
    void renderRecordset(const QString& targetType, const ResultTable& rows, const QString& objectType) override;
    void renderFTPFiles(const QStringList& files);
    void renderLog();

    void showLogColumns() override;
    void addLogRow(const LogEntry& entry, int rowIcon) override;
    void setTrayInfo(int trayIcon, const QString& tip) override;

    // Column shares in percent (0: the view's own width).
    QList<int> columnShares() const { return m_shares; }
    QString cell(int row, const QString& columnKey) const;
    QString rowText(int row) const { return cell(row, m_columns.value(0)); }
    QColor rowColour(int row) const { return m_colours.value(row); }
    int cellIcon(int row, int column) const;

    // Selection helpers: empty or 0 when nothing is chosen.
    QString CafeIDUI(int row) const { return cell(row, QStringLiteral("CafeID")); }
    QString FTPFileName(int row) const { return cell(row, QStringLiteral("FileName")); }
    QStringList ObjectIDs(const QList<int>& rows) const;

    static QString socketStateText(int state);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

Q_SIGNALS:
    void rowAdded(int row);

private:
    void clear();
    void setColumns(const QStringList& columns, const QList<int>& shares = {});
    void noData();
    void caption(const QString& objectType, const QString& targetType);

    BalanceProgram& m_program;
    QString m_objectType;
    QString m_targetType;
    QStringList m_columns;
    QList<int> m_shares;
    QList<QStringList> m_rows;
    QList<QColor> m_colours;
    QList<QList<int>> m_icons;
};

} // namespace cafe::balance
