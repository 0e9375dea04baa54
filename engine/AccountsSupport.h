#pragma once

#include "platform/Database.h"
#include "platform/ResultTable.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantList>

#include <optional>

namespace cafe::engine::accounts {

// One record string per row from the named columns; an empty name stands for a field that is always empty
// (a password that is never handed out).
QString recordOf(const ResultTable& table, int row, const QStringList& columns);
QStringList recordsOf(const ResultTable& table, const QStringList& columns);

// A date-time typed by a caller in the regional form (date alone means midnight) or in ISO form.
// A time of day without a date is refused.
bool parseDateTimeText(const QString& text, QDateTime* value);

// An employee of level `actor` may act on employees of level `target` or a higher number; level 0 on anyone.
bool mayActOnLevel(int actor, int target);

} // namespace cafe::engine::accounts

namespace cafe::engine {

// "ACCOUNT": paying with the account's own balance, which can neither be renamed nor pay a top-up.
bool isReservedPaymentForm(const QString& name);
// The ID of the payment form of that name; error 180 when there is none.
int lookUpPaymentForm(Database& db, const QString& PaymentForm);
// Books a payment onto the account within the caller's transaction and returns its ID. A missing account is no
// error: the payment is booked without an owner.
int bookAccountPayment(Database& db, int AccountID, int EmployeeID, const QString& PaymentForm, double Amount,
    bool SpecialOffer);

// A counter's write of money carries a key made when its dialog opened. The key is taken inside the write's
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
