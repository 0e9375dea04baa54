/*
 * Turns result rows into record strings, reads typed date-times, compares security levels, checks
 * customer and employee texts, and stores customers and payments. userValues runs both person
 * checks and returns the bound values in the order insertUser writes them, so the two belong
 * together. bookAccountPayment refuses the reserved payment form, resolves the form's ID and the
 * account's owner, and then inserts the payment. The functions keep no state between calls; those
 * that touch the database work on the Database the caller passes in.
 */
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

// The fields follow the order of `columns`, and an empty column name becomes a null field, so the
// later fields keep their positions.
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
    // The regional form is tried first, then a full ISO date-time, then an ISO date alone, which
    // becomes midnight of that day.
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
    // A time of day without a date ends up on zeroDate() and is refused although it is valid. On
    // refusal *value stays untouched.
    if (!parsed.isValid() || parsed.date() == Regional::zeroDate())
        return false;
    // Fractions of a second are dropped: 14:05:09.730 becomes 14:05:09.
    const QTime t = parsed.time();
    *value = QDateTime(parsed.date(), QTime(t.hour(), t.minute(), t.second()));
    return true;
}

bool mayActOnLevel(int actor, int target)
{
    // A lower number ranks higher. With effective levels, an actor of 2 may act on 2 and 3 but not
    // on 1; an actor of 0 passes whatever the target is.
    actor = effectiveSecurityLevel(actor);
    return actor == 0 || effectiveSecurityLevel(target) >= actor;
}

// Not the order of userValues: here LastName precedes FirstName and Zip precedes City, so the two
// lists cannot be interchanged.
const QStringList userRecordColumns{QStringLiteral("ID"), QStringLiteral("LastName"), QStringLiteral("FirstName"),
    QStringLiteral("BirthDate"), QStringLiteral("Gender"), QStringLiteral("Street"), QStringLiteral("Zip"),
    QStringLiteral("City"), QStringLiteral("Country"), QStringLiteral("PhoneNumber"), QStringLiteral("MobileNumber"),
    QStringLiteral("EmailAddress"), QStringLiteral("HomePage")};

QVariant yes()
{
    return QVariant(true);
}

QVariant no()
{
    return QVariant(false);
}

// A customer or an employee without a name is refused before anything is written (an employee's login would be
// ".").
void requirePersonName(const QString& FirstName, const QString& LastName)
{
    // One name is enough; blanks count as no name, so "  " and "" together are refused.
    if (FirstName.trimmed().isEmpty() && LastName.trimmed().isEmpty())
        throw EngineError(session::ERR_INVALID_ARGUMENT, QStringLiteral("Bitte geben Sie einen Vor- oder Nachnamen ein."));
}

// A customer's or an employee's texts (`table` holds them), refused before anything is written when a text would
// not fit its column.
void requirePersonTexts(const char* table, const QString& FirstName, const QString& LastName,
    const QString& BirthDate, const QString& Gender, const QString& Country, const QString& City, const QString& ZIP,
    const QString& Street, const QString& PhoneNumber, const QString& MobileNumber, const QString& EmailAddress,
    const QString& HomePage)
{
    session::requireTextFits(table,
        {{"FirstName", FirstName}, {"LastName", LastName}, {"BirthDate", BirthDate}, {"Gender", Gender},
            {"Country", Country}, {"City", City}, {"Zip", ZIP}, {"Street", Street}, {"PhoneNumber", PhoneNumber},
            {"MobileNumber", MobileNumber}, {"EmailAddress", EmailAddress}, {"HomePage", HomePage}});
}

// A customer's twelve fields as the statements bind them, refused before anything is written when the customer
// would have no name or a text would not fit its column.
QVariantList userValues(const QString& FirstName, const QString& LastName, const QString& BirthDate,
    const QString& Gender, const QString& Country, const QString& City, const QString& ZIP, const QString& Street,
    const QString& PhoneNumber, const QString& MobileNumber, const QString& EmailAddress, const QString& HomePage)
{
    requirePersonName(FirstName, LastName);
    requirePersonTexts("Tbl_Users", FirstName, LastName, BirthDate, Gender, Country, City, ZIP, Street, PhoneNumber,
        MobileNumber, EmailAddress, HomePage);
    // insertUser binds these by position, so a change of order here needs the same change in its
    // column list.
    return {FirstName, LastName, BirthDate, Gender, Country, City, ZIP, Street, PhoneNumber, MobileNumber,
        EmailAddress, HomePage};
}

// A customer row; `values` as userValues gives them.
qint64 insertUser(Database& db, QVariantList values)
{
    // One reading of the clock serves both dates, so a new customer has equal DateCreated and
    // DateLastModified. With the BalanceNext flag, the twelve values become the fifteen that the
    // statement binds.
    const QDateTime now = cafe::Clock::current().now();
    values << now << now << yes();
    return db.insert(QStringLiteral("INSERT INTO Tbl_Users (FirstName, LastName, BirthDate, Gender, Country, City, Zip, "
                                    "Street, PhoneNumber, MobileNumber, EmailAddress, HomePage, DateCreated, "
                                    "DateLastModified, BalanceNext) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
        values);
}

} // namespace cafe::engine::accounts

namespace cafe::engine {

bool isReservedPaymentForm(const QString& name)
{
    return name.toUpper() == QLatin1String("ACCOUNT");
}

int lookUpPaymentForm(Database& db, const QString& PaymentForm)
{
    // Should several rows bear the same name, the lowest ID is taken.
    const QVariant id = db.scalar(
        QStringLiteral("SELECT ID FROM Tbl_PaymentForms WHERE PaymentForm = ? ORDER BY ID"), {PaymentForm});
    if (id.isNull())
        raise(Err::ERR_PAYMENT_FORM_NOT_FOUND);
    return id.toInt();
}

int bookAccountPayment(Database& db, int AccountID, int EmployeeID, const QString& PaymentForm, double Amount,
    bool SpecialOffer)
{
    // This inserts the payment and leaves AccountAmount alone; the caller sets the balance itself,
    // in the same transaction.
    if (isReservedPaymentForm(PaymentForm))
        raise(Err::ERR_SELF_PAYMENT);
    const QDateTime paidAt = cafe::Clock::current().now();
    const int paymentFormId = lookUpPaymentForm(db, PaymentForm);
    // No row and an empty UserID both give a null here, which is stored as owner 0.
    const QVariant owner = db.scalar(QStringLiteral("SELECT UserID FROM Tbl_Accounts WHERE ID = ?"), {AccountID});
    return int(db.insert(QStringLiteral("INSERT INTO Tbl_Payments (UserID, EmployeeID, PaymentFormID, Amount, "
                                        "PaymentDate, AccountID, IsSpecialOffer) VALUES (?, ?, ?, ?, ?, ?, ?)"),
        {owner.isNull() ? qint64(0) : owner.toLongLong(), EmployeeID, paymentFormId, session::money(Amount), paidAt,
            AccountID, SpecialOffer}));
}

} // namespace cafe::engine
