#pragma once

#include "balance/core/BalanceFiles.h"
#include "platform/ResultTable.h"

#include <QHash>
#include <QString>

namespace cafe::balance {

// Which cafe made the change that a local row holds. Rows changed in the same second in several cafes would
// otherwise stay apart for ever; every cafe lets the change of the cafe whose CafeID sorts first win. The
// origins of rows taken from peers are kept in the balance file, since a peer's row of the same second may
// arrive runs later.
class ChangeOrigins {
public:
    ChangeOrigins(QString localCafeId, QString balanceFile);

    // An incoming row from `sourceCafe` whose change time equals the local row's: does it win?
    bool incomingWinsTie(BalanceTable table, const ResultTable& local, int localRow, const QString& sourceCafe) const;
    // The local row `localId` now holds the change of `sourceCafe` made at `changed`.
    void taken(BalanceTable table, qint64 localId, const QVariant& changed, const QString& sourceCafe);
    // Keeps the origins taken since the last save; call once the production rows are committed.
    void save();

    static bool sortsFirst(const QString& a, const QString& b) { return a < b; }

private:
    struct Origin {
        QString changed;
        QString cafe;
    };
    static QString key(BalanceTable table, qint64 id);
    QString originOf(BalanceTable table, const ResultTable& local, int localRow) const;

    QString m_localCafeId;
    QString m_balanceFile;
    QHash<QString, Origin> m_taken;
    QHash<QString, Origin> m_unsaved;
};

} // namespace cafe::balance
