#include "engine/AccountsSupport.h"

#include "common/Clock.h"
#include "enginecore/EngineSupport.h"
#include "enginecore/SessionSupport.h"
#include "schema/Schema.h"
#include "common/ConversionError.h"
#include "common/RecordString.h"
#include "common/Regional.h"
#include "platform/EngineError.h"
#include "platform/SecurityInterface.h"

#include <QHash>

#include <limits>
#include <mutex>

namespace cafe::engine::accounts {

QString recordOf(const ResultTable& table, int row, const QStringList& columns)
{
    QVariantList values;
    values.reserve(columns.size());
    for (const QString& column : columns)
        values << (column.isEmpty() ? QVariant() : table.value(row, column));
    return RecordString::fromValues(values);
}

QStringList recordsOf(const ResultTable& table, const QStringList& columns)
{
    QStringList records;
    for (int row = 0; row < table.rowCount(); ++row)
        records << recordOf(table, row, columns);
    return records;
}


bool parseDateTimeText(const QString& text, QDateTime* value)
{
    bool ok = false;
    QDateTime parsed = Regional::parseDateTime(text, &ok);
    if (!ok || !parsed.isValid()) {
        const QString s = text.trimmed();
        parsed = QDateTime::fromString(s, Qt::ISODate);
        if (!parsed.isValid()) {
            const QDate date = QDate::fromString(s, Qt::ISODate);
            if (date.isValid())
                parsed = QDateTime(date, QTime(0, 0));
        }
    }
    if (!parsed.isValid() || parsed.date() == Regional::zeroDate())
        return false;
    const QTime t = parsed.time();
    *value = QDateTime(parsed.date(), QTime(t.hour(), t.minute(), t.second()));
    return true;
}

bool mayActOnLevel(int actor, int target)
{
    actor = effectiveSecurityLevel(actor);
    return actor == 0 || effectiveSecurityLevel(target) >= actor;
}

} // namespace cafe::engine::accounts

namespace cafe::engine {

bool isReservedPaymentForm(const QString& name)
{
    return name.toUpper() == QLatin1String("ACCOUNT");
}

int lookUpPaymentForm(Database& db, const QString& PaymentForm)
{
    const QVariant id = db.scalar(
        QStringLiteral("SELECT ID FROM Tbl_PaymentForms WHERE PaymentForm = ? ORDER BY ID"), {PaymentForm});
    if (id.isNull())
        raise(Err::ERR_PAYMENT_FORM_NOT_FOUND);
    return id.toInt();
}

int bookAccountPayment(Database& db, int AccountID, int EmployeeID, const QString& PaymentForm, double Amount,
    bool SpecialOffer)
{
    if (isReservedPaymentForm(PaymentForm))
        raise(Err::ERR_SELF_PAYMENT);
    const QDateTime paidAt = cafe::Clock::current().now();
    const int paymentFormId = lookUpPaymentForm(db, PaymentForm);
    const QVariant owner = db.scalar(QStringLiteral("SELECT UserID FROM Tbl_Accounts WHERE ID = ?"), {AccountID});
    return int(db.insert(QStringLiteral("INSERT INTO Tbl_Payments (UserID, EmployeeID, PaymentFormID, Amount, "
                                        "PaymentDate, AccountID, IsSpecialOffer) VALUES (?, ?, ?, ?, ?, ?, ?)"),
        {owner.isNull() ? qint64(0) : owner.toLongLong(), EmployeeID, paymentFormId, session::money(Amount), paidAt,
            AccountID, SpecialOffer}));
}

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
            throw DbError(e.number(), Schema::writeKeysMissingText(), e.nativeCode());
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
