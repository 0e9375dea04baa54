#include "engine/AccountsSupport.h"

#include "common/Clock.h"
#include "enginecore/EngineSupport.h"
#include "enginecore/SessionSupport.h"
#include "common/ConversionError.h"
#include "common/RecordString.h"
#include "common/Regional.h"
#include "platform/EngineError.h"
#include "platform/SecurityInterface.h"

#include <limits>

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

} // namespace cafe::engine
