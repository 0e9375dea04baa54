/*
 * Settles which change wins when an incoming row and the local row carry the same change time. The
 * constructor loads the saved origins, incomingWinsTie compares the sender with the origin on
 * record, taken notes a new origin and save writes the notes back. A record counts only while the
 * local row still has the change time stored with it, so a later local edit outdates it without a
 * deletion.
 */
#include "balance/core/ChangeOrigins.h"

#include <QFileInfo>

namespace cafe::balance {

using engine::ColumnKind;

namespace {

QString changeTime(const QVariant& value)
{
    // Both sides of the comparison in originOf take this form, which drops milliseconds, so times
    // compare to the second.
    return typedValue(ColumnKind::DateTime, value).toDateTime().toString(Qt::ISODate);
}

const QString kCreateOrigins = QStringLiteral(
    "CREATE TABLE IF NOT EXISTS ChangeOrigins (RowKey TEXT PRIMARY KEY, DateLastModified TEXT, SourceCafe TEXT)");

} // namespace

ChangeOrigins::ChangeOrigins(QString localCafeId, QString balanceFile)
    : m_localCafeId(std::move(localCafeId))
    , m_balanceFile(std::move(balanceFile))
{
    if (!QFileInfo::exists(m_balanceFile))
        return;
    Database balance = openBalanceFile(m_balanceFile);
    balance.exec(kCreateOrigins);
    const ResultTable origins = balance.query(QStringLiteral("SELECT RowKey, DateLastModified, SourceCafe FROM ChangeOrigins"));
    for (int r = 0; r < origins.rowCount(); ++r)
        m_taken.insert(origins.value(r, 0).toString(), {origins.value(r, 1).toString(), origins.value(r, 2).toString()});
}

QString ChangeOrigins::key(BalanceTable table, qint64 id)
{
    return tableName(table) + QLatin1Char(':') + QString::number(id);
}

QString ChangeOrigins::originOf(BalanceTable table, const ResultTable& local, int localRow) const
{
    const QString k = key(table, local.value(localRow, QStringLiteral("ID")).toLongLong());
    const QString changed = changeTime(local.value(localRow, QStringLiteral("DateLastModified")));
    const auto taken = m_taken.constFind(k);
    if (taken != m_taken.constEnd() && taken->changed == changed)
        return taken->cafe;
    // Otherwise the change is this cafe's own.
    return m_localCafeId;
}

bool ChangeOrigins::incomingWinsTie(BalanceTable table, const ResultTable& local, int localRow,
                                    const QString& sourceCafe) const
{
    // The comparison is strict, so a second row from the cafe already on record does not win. With
    // D on record, a row from C wins.
    return sortsFirst(sourceCafe, originOf(table, local, localRow));
}

void ChangeOrigins::taken(BalanceTable table, qint64 localId, const QVariant& changed, const QString& sourceCafe)
{
    const Origin origin{changeTime(changed), sourceCafe};
    m_taken.insert(key(table, localId), origin);
    // m_taken answers later ties in this run; m_unsaved holds what save has yet to write.
    m_unsaved.insert(key(table, localId), origin);
}

void ChangeOrigins::save()
{
    if (m_unsaved.isEmpty() || !QFileInfo::exists(m_balanceFile))
        return;
    Database balance = openBalanceFile(m_balanceFile);
    Transaction tx(balance);
    balance.exec(kCreateOrigins);
    for (auto it = m_unsaved.constBegin(); it != m_unsaved.constEnd(); ++it)
        balance.exec(QStringLiteral("INSERT OR REPLACE INTO ChangeOrigins (RowKey, DateLastModified, SourceCafe) "
                                    "VALUES (?, ?, ?)"),
                     {it.key(), it->changed, it->cafe});
    tx.commit();
    // Cleared after the commit, so a failed write keeps the origins for another save.
    m_unsaved.clear();
}

} // namespace cafe::balance
