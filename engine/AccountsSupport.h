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

// A customer's columns in record order.
extern const QStringList userRecordColumns;

QVariant yes();
QVariant no();

// A customer or an employee without a name is refused before anything is written (an employee's login would be
// ".").
void requirePersonName(const QString& FirstName, const QString& LastName);
// A customer's or an employee's texts (`table` holds them), refused before anything is written when a text would
// not fit its column.
void requirePersonTexts(const char* table, const QString& FirstName, const QString& LastName,
    const QString& BirthDate, const QString& Gender, const QString& Country, const QString& City, const QString& ZIP,
    const QString& Street, const QString& PhoneNumber, const QString& MobileNumber, const QString& EmailAddress,
    const QString& HomePage);
// A customer's twelve fields as the statements bind them, refused before anything is written when the customer
// would have no name or a text would not fit its column.
QVariantList userValues(const QString& FirstName, const QString& LastName, const QString& BirthDate,
    const QString& Gender, const QString& Country, const QString& City, const QString& ZIP, const QString& Street,
    const QString& PhoneNumber, const QString& MobileNumber, const QString& EmailAddress, const QString& HomePage);
// A customer row; `values` as userValues gives them.
qint64 insertUser(Database& db, QVariantList values);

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

} // namespace cafe::engine
