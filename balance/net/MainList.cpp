/*
 * Table model behind the main list, filled with one kind of content at a time: connections, a
 * query's rows, FTP files or the log. Texts, colours and icons lie in separate lists that share
 * the row index, so each code path that adds a row must append to all three. A render call clears
 * the model, sets the columns and then adds its rows; for the log, the model is handed over as the
 * log's view. The view reads the result back through data() and headerData().
 */
#include "balance/net/MainList.h"

#include "balance/core/BalanceError.h"
#include "balance/net/BalanceProgram.h"
#include "common/Prompter.h"

#include <QUdpSocket>

namespace cafe::balance {

MainList::MainList(BalanceProgram& program, QObject* parent) : QAbstractTableModel(parent), m_program(program) {}

// Empties the five lists within one reset, so no view sees rows whose colours or icons are already
// gone. The object and target type stay until the next render sets them.
void MainList::clear()
{
    beginResetModel();
    m_columns.clear();
    m_shares.clear();
    m_rows.clear();
    m_colours.clear();
    m_icons.clear();
    endResetModel();
}

// Does a model reset of its own, so call it outside another begin/end pair, as resets must not be
// nested.
void MainList::setColumns(const QStringList& columns, const QList<int>& shares)
{
    beginResetModel();
    m_columns = columns;
    m_shares = shares;
    endResetModel();
}

void MainList::noData()
{
    m_program.prompter().tell(QStringLiteral("No data found matching your request"), applicationTitle(),
                              Icon::Exclamation);
}

void MainList::caption(const QString& objectType, const QString& targetType)
{
    m_program.setCaption(applicationTitle() + QStringLiteral(" - [") + objectType + QStringLiteral(" @ ") + targetType
                         + QStringLiteral("]"));
}

// The state is the position in the list: 7 gives "Connected", and a number outside 0 to 9 gives an
// empty text.
QString MainList::socketStateText(int state)
{
    static const QStringList texts = {"Closed", "Open", "Listening", "ConnectionPending", "Resolving Host",
                                      "Host Resolved", "Connecting", "Connected", "Closing", "Error"};
    return state >= 0 && state < texts.size() ? texts.at(state) : QString();
}

// Maps Qt's socket states to the positions in socketStateText(). A connection without a socket
// counts as closed.
static int winsockState(const QUdpSocket* socket)
{
    if (!socket)
        return 0;
    switch (socket->state()) {
    case QAbstractSocket::UnconnectedState: return 0;
    case QAbstractSocket::BoundState: return 1; // a bound UDP socket is open
    case QAbstractSocket::ListeningState: return 2;
    case QAbstractSocket::HostLookupState: return 4;
    case QAbstractSocket::ConnectingState: return 6;
    case QAbstractSocket::ConnectedState: return 7;
    case QAbstractSocket::ClosingState: return 8;
    }
    // Reached only by a state that the switch does not list, and shown as "Error".
    return 9;
}

void MainList::renderConnections()
{
    clear();
    PeerProtocol& peers = m_program.peers();
    setColumns({"Index", "CafeID", "RemoteIP", "RemotePort", "LocalIP", "ReceivePort", "SendPort", "Status"});
    caption(QStringLiteral("Network Connections"), QStringLiteral("Network Connections"));
    if (peers.connectionCount() == 0) {
        noData();
    } else {
        beginResetModel();
        for (int i = 0; i < peers.connectionCount(); ++i) {
            const PeerConnection& c = peers.connection(i);
            // The index shown starts at 1, so connection 0 is row "1". A connection without a
            // socket leaves the local address and send port empty, and a local port that is not a
            // number shows as 0.
            m_rows << QStringList{QString::number(i + 1),
                                  c.Cafe.CafeID,
                                  c.Cafe.IPAddress,
                                  c.Cafe.Port,
                                  c.Socket ? c.Socket->localAddress().toString() : QString(),
                                  QString::number(m_program.localCafe().Port.toInt()),
                                  c.Socket ? QString::number(c.Socket->localPort()) : QString(),
                                  socketStateText(winsockState(c.Socket))};
            m_colours << QColor();
            // One icon number for each column from the left: 0 for the index, then 1 beside the
            // CafeID while the connection is failed or pending, else 2.
            m_icons << QList<int>{0, (c.Failed || c.Pending) ? 1 : 2};
        }
        endResetModel();
    }
    m_objectType = QStringLiteral("Network Connections");
    m_targetType = QStringLiteral("Network Connections");
}

// An empty result leaves the list without columns and tells the user; the caption and both types
// are set all the same.
void MainList::renderRecordset(const QString& targetType, const ResultTable& rows, const QString& objectType)
{
    clear();
    m_objectType = objectType;
    m_targetType = targetType;
    if (rows.rowCount() > 0)
        setColumns(rows.columnNames());
    caption(objectType, targetType);
    if (rows.rowCount() == 0) {
        noData();
        return;
    }
    const bool cafes = objectType == QLatin1String("Network Cafes");
    beginResetModel();
    for (int r = 0; r < rows.rowCount(); ++r) {
        QStringList cells;
        for (int c = 0; c < rows.columnCount(); ++c) {
            const QVariant v = rows.value(r, c);
            cells << (v.isNull() ? QString() : v.toString());
        }
        m_rows << cells;
        QColor colour;
        if (cafes) {
            if (rows.value(r, QStringLiteral("IsLocal")).toBool())
                colour = QColor(0, 150, 0);
            // Tested after IsLocal so that grey wins over green: a local cafe that is not active
            // shows grey. Other rows keep the invalid colour, which data() turns into the view's
            // default.
            if (!rows.value(r, QStringLiteral("Active")).toBool())
                colour = QColor(150, 150, 150);
        }
        m_colours << colour;
        m_icons << QList<int>{};
    }
    endResetModel();
}

void MainList::renderFTPFiles(const QStringList& files)
{
    clear();
    setColumns({"Index", "FileName"});
    caption(QStringLiteral("FTP Files"), QStringLiteral("FTP Server"));
    if (files.isEmpty()) {
        noData();
    } else {
        beginResetModel();
        for (int i = 0; i < files.size(); ++i) {
            m_rows << QStringList{QString::number(i + 1), files.at(i)};
            m_colours << QColor();
            m_icons << QList<int>{};
        }
        endResetModel();
    }
    m_objectType = QStringLiteral("FTP Files");
    m_targetType = QStringLiteral("FTP Server");
}

void MainList::renderLog()
{
    // The view has to be set before the entries are shown, so that they come to this model.
    m_program.log().setView(this);
    m_program.log().showLogEntries();
    m_objectType = QStringLiteral("Log Entries");
    m_program.setCaption(QStringLiteral("Log Entries"));
}

void MainList::showLogColumns()
{
    clear();
    setColumns({"Severity", "Time", "Description"}, {10, 20, 70});
}

// Appends one entry in the three columns of showLogColumns(). With 3 rows present the new one is
// row 3, and Qt must be told of it before the lists grow. rowAdded follows endInsertRows(), so a
// receiver can already use the row.
void MainList::addLogRow(const LogEntry& entry, int rowIcon)
{
    const int row = int(m_rows.size());
    beginInsertRows({}, row, row);
    m_rows << QStringList{entry.severity, entry.time, entry.description};
    m_colours << QColor();
    m_icons << QList<int>{rowIcon};
    endInsertRows();
    Q_EMIT rowAdded(row);
}

void MainList::setTrayInfo(int trayIcon, const QString& tip) { m_program.ShellTraySetInfo(trayIcon, tip); }

// Looks the column up by its heading. An unknown heading, a row out of range or a row with too few
// cells gives an empty text.
QString MainList::cell(int row, const QString& columnKey) const
{
    const qsizetype column = m_columns.indexOf(columnKey);
    if (row < 0 || row >= m_rows.size() || column < 0)
        return {};
    return m_rows.at(row).value(column);
}

// A missing row or column gives 0, so rows added with an empty icon list need no special case.
int MainList::cellIcon(int row, int column) const { return m_icons.value(row).value(column); }

// Sorts a copy, so the IDs come in table order whatever the order of selection; a row passed twice
// gives its ID twice.
QStringList MainList::ObjectIDs(const QList<int>& rows) const
{
    QList<int> sorted = rows;
    std::sort(sorted.begin(), sorted.end());
    QStringList ids;
    for (int row : sorted)
        ids << rowText(row);
    return ids;
}

// A valid parent is a cell, and cells of a flat table have no children, hence 0 here and in
// columnCount().
int MainList::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : int(m_rows.size()); }

int MainList::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : int(m_columns.size()); }

// The icon number travels under Qt::UserRole. An invalid colour is returned as an empty QVariant,
// so the view draws the text in its own colour.
QVariant MainList::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= m_rows.size())
        return {};
    switch (role) {
    case Qt::DisplayRole:
        return m_rows.at(index.row()).value(index.column());
    case Qt::ForegroundRole: {
        const QColor c = m_colours.value(index.row());
        return c.isValid() ? QVariant(c) : QVariant();
    }
    case Qt::UserRole:
        return cellIcon(index.row(), index.column());
    default:
        return {};
    }
}

QVariant MainList::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole)
        return m_columns.value(section);
    return {};
}

} // namespace cafe::balance
