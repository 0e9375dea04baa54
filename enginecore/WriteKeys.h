#pragma once

#include "platform/DataAccessInterface.h"
#include "platform/Database.h"

#include <QString>
#include <QVariantList>

#include <optional>

namespace cafe::engine {

// A write of money or goods carries a key made when its window or dialog opened. The key is taken inside the write's
// transaction, before anything is booked: a retry whose first try was committed finds it and books nothing, and
// one whose first try is still open on the server waits for it (the key is the table's primary key).
//
// A key stands for one write: its kind and its values are stored with it as a fingerprint. The same key for the
// same write answers what the first try stored; for other values or another kind of write it is refused (212)
// with nothing written, since what the first try stored is not what this one asks for.

// Refuses a key that is longer than its column. An empty key takes part in nothing.
void requireWriteKey(const QString& key);

// How long a key is kept, by the database's own clock. A key serves only the dialog that made it, whose OK again
// after a lost answer comes while it is open, within minutes of the first try; a key a month old answers no retry.
inline constexpr int writeKeyDays = 30;

// One keyed write: the key, the kind of write (the operation's name) and the values that make it this write.
// Secrets (passwords) stay out of the values: the fingerprint is stored.
struct KeyedWriteOf {
    QString key;
    QString kind;
    QVariantList values;
};

// A stable hash of the kind and the values (numbers to 15 significant digits, texts exactly, lists item by item):
// 64 hexadecimal digits.
QString writeFingerprint(const QString& kind, const QVariantList& values);

// The values of an order's lines, of the lines a processing takes and of a stock item's fields, for a fingerprint.
QVariantList writeValues(const QList<OrderLine>& lines);
QVariantList writeValues(const QList<OrderLineRef>& lines);
QVariantList writeValues(const StockFields& fields);

// Takes the key for this transaction, after the keys older than writeKeyDays have gone (once an hour of the
// process). Answers the ID stored with it when an earlier try of this same write holds it; refuses (212) when the
// key holds another write; nothing when the key is empty or new, and the write goes on.
std::optional<int> claimWriteKey(Database& db, const KeyedWriteOf& write);

// Stores what the write answered with its key, in the same transaction.
void storeWriteResult(Database& db, const QString& key, qint64 id);

// The ID stored with the key; nothing when no write holds it.
std::optional<int> storedWrite(Database& db, const QString& key);

// What a keyed write gave: the ID it stored, or the one its first try stored.
struct KeyedOutcome {
    qint64 id = 0;
    bool storedBefore = false;
};

// The shape of every keyed write, in one transaction (the caller's, when one is open): the key is claimed, `write`
// runs only when it is new and answers the ID to store with it, and the ID is stored. A retry of the same write
// gets the first try's ID and writes nothing; another write under the key is refused.
template <class Write>
KeyedOutcome keyedWrite(Database& db, const KeyedWriteOf& of, Write&& write)
{
    Transaction tx(db);
    if (const std::optional<int> stored = claimWriteKey(db, of)) {
        tx.commit();
        return {*stored, true};
    }
    const qint64 id = write();
    storeWriteResult(db, of.key, id);
    tx.commit();
    return {id, false};
}

} // namespace cafe::engine
