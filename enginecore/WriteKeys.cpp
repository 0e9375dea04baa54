#include "enginecore/WriteKeys.h"

#include "common/Clock.h"
#include "enginecore/SessionSupport.h"
#include "schema/Schema.h"

#include <QDateTime>
#include <QHash>

#include <mutex>

namespace cafe::engine {

namespace {
constexpr int WriteKeyLength = 64;

// When the keys of each database were last pruned, by locator: each database once an hour at most, counted from a
// pruning that was committed.
class KeyPruning {
public:
    bool due(const QString& database, const QDateTime& now)
    {
        const std::lock_guard guard(m_mutex);
        const auto last = m_pruned.constFind(database);
        return last == m_pruned.cend() || now < *last || last->secsTo(now) >= 3600;
    }
    void pruned(const QString& database, const QDateTime& at)
    {
        const std::lock_guard guard(m_mutex);
        m_pruned.insert(database, at);
    }

private:
    std::mutex m_mutex;
    QHash<QString, QDateTime> m_pruned;
};

KeyPruning& keyPruning()
{
    static KeyPruning* pruning = new KeyPruning; // outlives every thread that still writes at exit
    return *pruning;
}

// A statement on the keys, with a database made before they were kept named as such, with the command that mends it.
template <class F>
auto onWriteKeys(F&& statement)
{
    try {
        return statement();
    } catch (const DbError& e) {
        const bool noTable = e.nativeCode() == QLatin1String("42P01") || e.text().contains(QLatin1String("no such table"));
        if (noTable && e.text().contains(Schema::writeKeysTable, Qt::CaseInsensitive))
            throw DbError(e.number(), Schema::writeKeysMissingText(), e.nativeCode(), FailureKind::OutdatedDatabase);
        throw;
    }
}

} // namespace

void requireWriteKey(const QString& key)
{
    if (key.size() > WriteKeyLength)
        session::raiseInvalidArgument(QStringLiteral("WriteKey"));
}

std::optional<int> claimWriteKey(Database& db, const QString& key)
{
    if (key.isEmpty())
        return std::nullopt;
    const QDateTime now = cafe::Clock::current().now();
    const int taken = onWriteKeys([&] {
        if (keyPruning().due(db.locator(), now)) {
            db.exec(QStringLiteral("DELETE FROM Tbl_WriteKeys WHERE DateStored < ?"), {now.addDays(-writeKeyDays)});
            db.afterCommit([database = db.locator(), now] { keyPruning().pruned(database, now); });
        }
        return db.exec(QStringLiteral("INSERT INTO Tbl_WriteKeys (WriteKey, DateStored) VALUES (?, ?) "
                                      "ON CONFLICT (WriteKey) DO NOTHING"),
            {key, now});
    });
    if (taken == 1)
        return std::nullopt;
    return storedWrite(db, key).value_or(0);
}

void storeWriteResult(Database& db, const QString& key, qint64 id)
{
    if (!key.isEmpty())
        db.exec(QStringLiteral("UPDATE Tbl_WriteKeys SET StoredID = ? WHERE WriteKey = ?"), {id, key});
}

std::optional<int> storedWrite(Database& db, const QString& key)
{
    if (key.isEmpty())
        return std::nullopt;
    const ResultTable row = onWriteKeys(
        [&] { return db.query(QStringLiteral("SELECT StoredID FROM Tbl_WriteKeys WHERE WriteKey = ?"), {key}); });
    if (row.rowCount() == 0)
        return std::nullopt;
    return row.value(0, 0).toInt();
}

} // namespace cafe::engine
