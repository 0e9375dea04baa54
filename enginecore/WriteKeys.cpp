#include "enginecore/WriteKeys.h"

#include "enginecore/EngineSupport.h"
#include "enginecore/SessionSupport.h"
#include "schema/Schema.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QHash>

#include <chrono>
#include <mutex>

namespace cafe::engine {

namespace {
constexpr int WriteKeyLength = 64;

using Steady = std::chrono::steady_clock;

// When the keys of each database were last pruned, by locator: each database once an hour at most, counted from a
// pruning that was committed. Counted on the process's steady clock; the age of a key is the database's business.
class KeyPruning {
public:
    bool due(const QString& database, Steady::time_point now)
    {
        const std::lock_guard guard(m_mutex);
        const auto last = m_pruned.constFind(database);
        return last == m_pruned.cend() || now - *last >= std::chrono::hours(1);
    }
    void pruned(const QString& database, Steady::time_point at)
    {
        const std::lock_guard guard(m_mutex);
        m_pruned.insert(database, at);
    }

private:
    std::mutex m_mutex;
    QHash<QString, Steady::time_point> m_pruned;
};

KeyPruning& keyPruning()
{
    static KeyPruning* pruning = new KeyPruning; // outlives every thread that still writes at exit
    return *pruning;
}

// The database's own "now", inside the statement: a writer whose clock runs ahead neither dates its keys into the
// future nor prunes the keys of others. SQLite has no server; its clock is the one computer's that holds the file.
QString databaseNow(const Database& db)
{
    return db.backend() == Database::Backend::PostgreSQL ? QStringLiteral("LOCALTIMESTAMP(0)")
                                                         : QStringLiteral("datetime('now', 'localtime')");
}

QString keptSince(const Database& db)
{
    return db.backend() == Database::Backend::PostgreSQL
        ? QStringLiteral("LOCALTIMESTAMP(0) - interval '%1 days'").arg(writeKeyDays)
        : QStringLiteral("datetime('now', 'localtime', '-%1 days')").arg(writeKeyDays);
}

// A statement on the keys, with a database made before they were kept (or before they held their writes' kind)
// named as such, with the command that mends it.
template <class F>
auto onWriteKeys(F&& statement)
{
    try {
        return statement();
    } catch (const DbError& e) {
        const bool noTable = e.nativeCode() == QLatin1String("42P01") || e.text().contains(QLatin1String("no such table"));
        const bool noColumn
            = e.nativeCode() == QLatin1String("42703") || e.text().contains(QLatin1String("no such column"))
            || e.text().contains(QLatin1String("has no column named"));
        if ((noTable && e.text().contains(Schema::writeKeysTable, Qt::CaseInsensitive)) || noColumn)
            throw DbError(e.number(), Schema::writeKeysMissingText(), e.nativeCode(), FailureKind::OutdatedDatabase);
        throw;
    }
}

void addCanonical(QByteArray& out, const QVariant& value)
{
    if (value.isNull()) {
        out += "n;";
        return;
    }
    switch (value.typeId()) {
    case QMetaType::Bool:
        out += value.toBool() ? "b1;" : "b0;";
        return;
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULongLong:
        out += 'i' + QByteArray::number(value.toLongLong()) + ';';
        return;
    case QMetaType::Double:
    case QMetaType::Float: {
        const double d = value.toDouble();
        // 0 and -0 are one amount.
        out += 'd' + QByteArray::number(d == 0 ? 0.0 : d, 'g', 15) + ';';
        return;
    }
    case QMetaType::QDateTime:
        out += 't' + value.toDateTime().toString(Qt::ISODate).toUtf8() + ';';
        return;
    case QMetaType::QVariantList: {
        const QVariantList items = value.toList();
        out += 'l' + QByteArray::number(items.size()) + ':';
        for (const QVariant& item : items)
            addCanonical(out, item);
        out += ';';
        return;
    }
    default: {
        // Length first, so that no text can pass for the end of another.
        const QByteArray text = value.toString().toUtf8();
        out += 's' + QByteArray::number(text.size()) + ':' + text + ';';
        return;
    }
    }
}

} // namespace

void requireWriteKey(const QString& key)
{
    if (key.size() > WriteKeyLength)
        session::raiseInvalidArgument(QStringLiteral("WriteKey"));
}

QString writeFingerprint(const QString& kind, const QVariantList& values)
{
    QByteArray canonical;
    addCanonical(canonical, kind);
    addCanonical(canonical, values);
    return QString::fromLatin1(QCryptographicHash::hash(canonical, QCryptographicHash::Sha256).toHex());
}

QVariantList writeValues(const QList<OrderLine>& lines)
{
    QVariantList values;
    for (const OrderLine& line : lines)
        values << QVariant(QVariantList{line.stockId, line.quantity, session::money(line.price)});
    return values;
}

QVariantList writeValues(const QList<OrderLineRef>& lines)
{
    QVariantList values;
    for (const OrderLineRef& line : lines)
        values << QVariant(QVariantList{line.lineId, line.stockId});
    return values;
}

QVariantList writeValues(const StockFields& fields)
{
    return {fields.stockName, session::money(fields.singlePrice), fields.description, fields.lastInput};
}

std::optional<int> claimWriteKey(Database& db, const KeyedWriteOf& write)
{
    if (write.key.isEmpty())
        return std::nullopt;
    const QString fingerprint = writeFingerprint(write.kind, write.values);
    const Steady::time_point now = Steady::now();
    const int taken = onWriteKeys([&] {
        if (keyPruning().due(db.locator(), now)) {
            db.exec(QStringLiteral("DELETE FROM Tbl_WriteKeys WHERE DateStored < ") + keptSince(db));
            db.afterCommit([database = db.locator(), now] { keyPruning().pruned(database, now); });
        }
        return db.exec(QStringLiteral("INSERT INTO Tbl_WriteKeys (WriteKey, WriteKind, Fingerprint, DateStored) "
                                      "VALUES (?, ?, ?, %1) ON CONFLICT (WriteKey) DO NOTHING")
                           .arg(databaseNow(db)),
            {write.key, write.kind, fingerprint});
    });
    if (taken == 1)
        return std::nullopt;
    const ResultTable held = onWriteKeys([&] {
        return db.query(QStringLiteral("SELECT StoredID, Fingerprint FROM Tbl_WriteKeys WHERE WriteKey = ?"),
            {write.key});
    });
    if (held.rowCount() == 0)
        return 0;
    // A key stored before the keys held their writes cannot be compared: it answers as it always did.
    const QVariant heldFingerprint = held.value(0, 1);
    if (!heldFingerprint.isNull() && heldFingerprint.toString() != fingerprint)
        raise(Err::ERR_WRITE_KEY_OTHER_WRITE);
    return held.value(0, 0).toInt();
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
