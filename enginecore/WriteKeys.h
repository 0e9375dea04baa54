#pragma once

#include "platform/Database.h"

#include <QString>

#include <optional>

namespace cafe::engine {

// A write of money or goods carries a key made when its window or dialog opened. The key is taken inside the write's
// transaction, before anything is booked: a retry whose first try was committed finds it and books nothing, and
// one whose first try is still open on the server waits for it (the key is the table's primary key).

// Refuses a key that is longer than its column. An empty key takes part in nothing.
void requireWriteKey(const QString& key);

// How long a key is kept. A key serves only the dialog that made it, whose OK again after a lost answer comes while
// it is open, within minutes of the first try; a key a month old answers no retry any more.
inline constexpr int writeKeyDays = 30;

// Takes the key for this transaction, after the keys older than writeKeyDays have gone (once an hour of the
// process). Answers the ID stored with it when an earlier write holds it already; nothing when the key is empty or
// new, and the write goes on.
std::optional<int> claimWriteKey(Database& db, const QString& key);

// Stores what the write answered with its key, in the same transaction.
void storeWriteResult(Database& db, const QString& key, qint64 id);

// The ID stored with the key; nothing when no write holds it.
std::optional<int> storedWrite(Database& db, const QString& key);

} // namespace cafe::engine
