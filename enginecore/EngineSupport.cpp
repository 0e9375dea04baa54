/*
 * Common steps beneath the engine's operations: opening a connection, checking permission, turning
 * failures into EngineError, reading rows as record strings and deleting sets of rows. An
 * operation raises its own numbers through raise(), while toEngineError() translates whatever the
 * database, a conversion or the standard library throws. deleteInSets() joins most of these steps:
 * it checks permission, converts the IDs, opens the database and runs its statements in one
 * transaction. Where SQLite and PostgreSQL differ, the helpers choose the SQL by the connection's
 * backend, so callers write one statement for both.
 */
#include "enginecore/EngineSupport.h"

#include "common/ConversionError.h"
#include "common/RecordString.h"
#include "common/TextBuilder.h"
#include "enginecore/SessionSupport.h"
#include "enginecore/Permissions.h"
#include "schema/Schema.h"

#include <cmath>
#include <limits>
#include <stdexcept>

#include <algorithm>

namespace cafe::engine {

// The switch has no default, so a compiler that warns about unhandled enumerators points out a new
// number without a text.
QString errorText(ErrNumber number)
{
    switch (number) {
    case Err::ERR_CONNECTION_FAILED:
        return QStringLiteral("Datenbank Verbindung nicht möglich");;
    case Err::ERR_ADMIN_NOT_CREATED:
        return QStringLiteral("Administrator Account konnte nicht angelegt werden");;
    case Err::ERR_USER_ID_NOT_READ:
        return QStringLiteral("Konnte nicht UserID lesen");;
    case Err::ERR_ACCOUNT_ID_NOT_READ:
        return QStringLiteral("Konnte nicht AccountID lesen");;
    case Err::ERR_ACCOUNT_COUNT_FAILED:
        return QStringLiteral("Accountzählung fehlgeschlagen");;
    case Err::ERR_SECURITY_LEVEL_NOT_READ:
        return QStringLiteral("Sicherheitslevel konnte nicht bestimmt werden");;
    case Err::ERR_EMPLOYEE_LOG_DATE_NOT_SET:
        return QStringLiteral("Startdatum für Employeelog konnte nicht gesetzt werden");;
    case Err::ERR_OPERATION_DENIED:
        return QStringLiteral("Zugriff verweigert! Sie haben nicht genügend Rechte um diese Operation durchzuführen.");;
    case Err::ERR_APPLICATION_EXISTS:
        return QStringLiteral("Applikation konnte niht erstellt werden. Eine Applikation mit demselben Namen ist diesem Computer bereits zugewiesen.");;
    case Err::ERR_EMPLOYEE_EXISTS:
        return QStringLiteral("Mitarbeiter konnte nicht erstellt werden. Ein Mitarbeiter mit diesen Daten existiert schon in der Datenbank");;
    case Err::ERR_COMPUTER_NOT_ENABLED:
        return QStringLiteral("This Computer is not Enabled. Please contact the Administrator."
            "\r\n\r\n"
            "Dieser Computer ist nicht freigeschaltet. Bitte kontaktieren Sie den Administrator.");
    case Err::ERR_ACCOUNT_EXISTS:
        return QStringLiteral("Account konnte nicht erstellt werden. Ein Account mit diesem Usernamen existiert schon in der Datenbank.");;
    case Err::ERR_ACCOUNT_CHANGED_MEANWHILE:
        return QStringLiteral("Das Account wurde geändert oder gelöscht, während Sie es bearbeitet haben. Es wurde nichts gespeichert; öffnen Sie es erneut.");
    case Err::ERR_COMPUTER_EXISTS:
        return QStringLiteral("Computer konnte nicht erstellt oder geändert werden. Ein Computer mit diesem Netzwerknamen exisiert schon in der Datenbank.");;
    case Err::ERR_SCREENSAVER_SITE_EXISTS:
        return QStringLiteral("Screensaver Seite konnte nicht erstellt werden. Eine Screensaver Seite mit derselben URL existiert schon in der Datenbank.");;
    case Err::ERR_PREFIX_EXISTS:
        return QStringLiteral("Vorwahl konnte nicht erstellt oder geändert werden. Diese Vorwahl exisiert schon in der Datenbank.");;
    case Err::ERR_USER_NOT_FOUND:
        return QStringLiteral("Der angegebene User existiert nicht.");;
    case Err::ERR_ACCOUNT_NOT_FREE:
        return QStringLiteral("Das angegebene Account existiert nicht oder ist schon einem anderen User zugewiesen.");;
    case Err::ERR_STOCK_ITEM_EXISTS:
        return QStringLiteral("Die angegebene Ware existiert bereits in der Datenbank.");;
    case Err::ERR_STOCK_ITEM_CHANGED_MEANWHILE:
        return QStringLiteral("Die Ware wurde geändert oder gelöscht, während Sie sie bearbeitet haben. Es wurde nichts gespeichert; öffnen Sie sie erneut.");
    case Err::ERR_PAYMENT_FORM_EXISTS:
        return QStringLiteral("Die angegebene Zahlungsform exisitiert bereits in der Datenbank.");;
    case Err::ERR_ORDER_DETAIL_NOT_FOUND:
        return QStringLiteral("Konnte Anfrage nicht bearbeiten. Das Detail der Bestellung konnte nicht gefunden werden. Mögliche Fehler im Lagerbestand.");;
    case Err::ERR_RESERVED_KEYWORD:
        return QStringLiteral("Sie haben ein reserviertes Schlüsselwort verwendet. Dies ist leider nicht erlaubt.");;
    case Err::ERR_PAYMENT_FORM_NOT_FOUND:
        return QStringLiteral("Die angegebene Zahlungsart konnte nicht gefuinden werden");;
    case Err::ERR_PAYMENT_NOT_POSSIBLE:
        return QStringLiteral("Die Bezahlung mit der angegebenen Zahlungsart ist nicht möglich.");;
    case Err::ERR_ORDER_NOT_PAYABLE:
        return QStringLiteral("Die angegebene Bestellung ist schon bezahlt, oder noch nicht bearbeitet worden");;
    case Err::ERR_INSUFFICIENT_FUNDS:
        return QStringLiteral("Die Zahlung kann nicht vom Account erfolgen. Am Account ist nicht genug Geld vorhanden.");;
    case Err::ERR_ORDER_NOT_FOUND:
        return QStringLiteral("Die angegebene Bestellung konnte nicht gefunden werden");;
    case Err::ERR_ORDER_TAKEN:
        return QStringLiteral("Die Bestellung wird schon an einer anderen Kasse bearbeitet oder ist schon bearbeitet "
                              "worden. Es wurde nichts gebucht.");
    case Err::ERR_WRITE_KEY_OTHER_WRITE:
        return QStringLiteral("Der erste Versuch wurde gespeichert, aber mit anderen Werten als jetzt oder als andere "
                              "Art von Buchung. Die geänderten Werte wurden nicht gespeichert. Schließen Sie das "
                              "Fenster und geben Sie die Korrektur als neuen Vorgang ein.");
    case Err::ERR_SELF_PAYMENT:
        return QStringLiteral("Die Bezahlung eines Accounts kann nicht vom Account selbst durchgeführt werden.");;
    case Err::ERR_RATE_NOT_SET:
        return QStringLiteral("Der Stundensatz für das Cafe ist nicht gesetzt. Bitte kontaktieren Sie den Administrator.");;
    case Err::ERR_ACCOUNT_EXPIRED:
        // The $ marks are places for the expiry date. raise(number) would send them as they stand,
        // so this number needs the overload that takes a finished text.
        return QStringLiteral("Your Account has expired on $."
            "\r\n\r\n"
            "Ihr Account ist am $ abgelaufen.");
    case Err::ERR_NO_MONEY:
        return QStringLiteral("There is no Money on your Account."
            "\r\n\r\n"
            "Sie haben kein Guthaben auf Ihrem Konto.");
    case Err::ERR_ALREADY_LOGGED_IN:
        return QStringLiteral("Your are already logged on in the System. Please contact the Administrator"
            "\r\n\r\n"
            "Sie sind bereits am System angemeldet. Bitte kontaktieren sie den Administrator.");
    case Err::ERR_ACCOUNT_DISABLED:
        return QStringLiteral("Your Account has been disabled."
            "\r\n\r\n"
            "Ihr Konto ist gesperrt worden.");
    case Err::ERR_UNKNOWN:
        return QStringLiteral("Ein unbekannter Fehler ist aufgetreten.");;
    }
    // Reached only by a value cast from outside the enumeration; the text is then a null string.
    return QString();
}

void raise(ErrNumber number)
{
    throw EngineError(number, errorText(number));
}

void raise(ErrNumber number, const QString& text)
{
    throw EngineError(number, text);
}

// Tests the types in turn and ends with a catch-all, so every std::exception gets a number. An
// EngineError comes back unchanged, so an error that openDatabase() has already translated keeps
// its number on the way out.
EngineError toEngineError(const std::exception& error)
{
    if (auto* e = dynamic_cast<const EngineError*>(&error))
        return *e;
    if (auto* e = dynamic_cast<const DbError*>(&error)) {
        // Refused text came from the caller's argument, so it is reported as an invalid argument
        // instead of under the database's number; kind and detail are kept.
        if (isRefusedText(*e))
            return EngineError(session::ERR_INVALID_ARGUMENT,
                               QStringLiteral("Invalid procedure call or argument: %1").arg(e->text()), e->kind(),
                               e->detail());
        return EngineError(e->number(), e->text(), e->kind(), e->detail());
    }
    if (auto* e = dynamic_cast<const ConversionError*>(&error))
        return EngineError(e->number(), e->text(), FailureKind::InvalidValue);
    // Whatever is left, such as the std::invalid_argument from recordsRead(), becomes number 51
    // with the exception's own message.
    return EngineError(ERR_INTERNAL, QStringLiteral("Interner Fehler: %1").arg(QString::fromUtf8(error.what())),
                       FailureKind::Internal);
}

// One builder is cleared and reused for every row. A throw from a cell abandons the whole list, so
// a caller never gets part of the rows; a query without rows gives an empty list.
QStringList recordsRead(Database& db, const QString& sql, const QVariantList& params)
{
    QStringList records;
    TextBuilder record;
    const QChar separator = RecordString::separator();
    db.forEachRow(sql, params, [&](const RowCells& row) {
        record.clear();
        for (int c = 0; c < row.columnCount(); ++c) {
            if (c > 0)
                record.add(separator);
            // Measured after the separator has been added, so the check below sees only this
            // cell's text. Measured earlier, it would find the separator just written and refuse
            // every row of two or more columns.
            const qsizetype before = record.view().size();
            row.addText(c, record);
            if (record.view().sliced(before).contains(separator))
                throw std::invalid_argument("A record field holds the record separator");
        }
        records.append(record.toString());
    });
    return records;
}

QString backslashAsText(const Database& db, QString sql)
{
    // An empty ESCAPE turns escaping off in PostgreSQL. The search is literal and case-sensitive:
    // a statement must spell it "LIKE ?" with one space, or it is left as it is.
    if (db.backend() == Database::Backend::PostgreSQL)
        sql.replace(QLatin1String("LIKE ?"), QLatin1String("LIKE ? ESCAPE ''"));
    return sql;
}

// Both the number and the native code must match, so that other invalid-argument errors of the
// database are not taken for refused text.
bool isRefusedText(const DbError& error)
{
    return error.number() == DbError::InvalidArgument && error.nativeCode() == DbError::refusedTextCode();
}

void refuseHostileText(Database& db)
{
    // Made once: every engine call opens.
    static const QString separator(RecordString::separator());
    db.refuseCharactersInText(separator);
}

// The refusal of separators is set before the indexes are added, so it covers everything run on
// this connection. Failures are translated here as well, so a caller outside run() also receives
// an EngineError.
Database openDatabase(const QString& DatabaseName)
{
    try {
        Database db = Database::open(DatabaseName, Database::OpenMode::Reusable);
        refuseHostileText(db);
        engine::Schema::addIndexesAtOpen(db, DatabaseName);
        return db;
    } catch (const std::exception& e) {
        throw toEngineError(e);
    }
}

void requireAction(const QString& action, int level)
{
    if (!allowAction(action, level))
        raise(Err::ERR_OPERATION_DENIED);
}

namespace {

// Accepts whole numbers, floating-point values without a fraction and text holding a whole number.
// On false `*id` is left untouched, so the caller must test the result.
bool toLong(const QVariant& item, int* id)
{
    qint64 value = 0;
    switch (item.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort: {
        bool ok = false;
        value = item.toLongLong(&ok);
        if (!ok)
            return false;
        break;
    }
    case QMetaType::Double:
    case QMetaType::Float: {
        const double d = item.toDouble();
        // The bound comes before the cast, because converting a double beyond qint64's range is
        // undefined. 3.0 gives 3 and 1.5 is refused; 5e9 passes here but fails the int range
        // below.
        if (!std::isfinite(d) || d != std::trunc(d) || std::fabs(d) > 1e10)
            return false;
        value = qint64(d);
        break;
    }
    case QMetaType::QString: {
        bool ok = false;
        // Blanks around the number are allowed, so " 12 " gives 12, while "1.5" and an empty text
        // fail.
        value = item.toString().trimmed().toLongLong(&ok);
        if (!ok)
            return false;
        break;
    }
    // Other types are refused even where QVariant could convert them: true would otherwise become
    // the ID 1.
    default:
        return false;
    }
    // Without this check 2147483648 would wrap to a negative ID and could name a different row.
    if (value < std::numeric_limits<int>::min() || value > std::numeric_limits<int>::max())
        return false;
    *id = int(value);
    return true;
}

} // namespace

// Keeps the order and any duplicates of the items; deleteInSets() removes the duplicates. The
// first bad item throws with its text, and no partial list is returned.
QList<int> batchIds(const QVariantList& items)
{
    QList<int> ids;
    ids.reserve(items.size());
    for (const QVariant& item : items) {
        int id = 0;
        if (!toLong(item, &id))
            throw ConversionError(item.toString());
        ids << id;
    }
    return ids;
}

// For the IDs 3, 7 and 12 the bound text is "{3,7,12}" on PostgreSQL, read as an array, and
// "[3,7,12]" on SQLite, read as JSON. An empty list gives "{}" or "[]", which matches no row.
// Either way the SQL holds exactly one placeholder.
IdSet idSet(const Database& db, const QList<int>& ids)
{
    QByteArray list;
    // Room for about seven digits and a comma per ID, plus the brackets; longer IDs only make the
    // buffer grow.
    list.reserve(ids.size() * 8 + 2);
    for (int id : ids) {
        list += list.isEmpty() ? "" : ",";
        list += QByteArray::number(id);
    }
    if (db.backend() == Database::Backend::PostgreSQL)
        return {QStringLiteral("= ANY((SELECT ?::int[])::int[])"), QString::fromLatin1("{" + list + "}")};
    return {QStringLiteral("IN (SELECT value FROM json_each(?))"), QString::fromLatin1("[" + list + "]")};
}

// The order decides which error a caller sees: missing permission first, then a bad ID, then a
// database that does not open. IDs that match no row are no error here unless `check` raises one.
void deleteInSets(const QString& action, int SecurityLevelWrite, const QString& DatabaseName, const QVariantList& items,
    const QStringList& statements, const SetCheck& check, const QVariantList& leading)
{
    run([&] {
        requireAction(action, SecurityLevelWrite);
        // Each row once, so that a check counting rows (the last with every right) counts a row named twice once.
        QList<int> ids = batchIds(items);
        // std::unique drops only neighbouring duplicates, so the list has to be sorted first: 7,
        // 3, 7 becomes 3, 7, 7 and then 3, 7.
        std::sort(ids.begin(), ids.end());
        ids.erase(std::unique(ids.begin(), ids.end()), ids.end());
        Database db = openDatabase(DatabaseName);
        // Tested only after opening, so an empty batch still reports a bad database path.
        if (ids.isEmpty())
            return;
        Transaction tx(db);
        const IdSet set = idSet(db, ids);
        // Runs inside the transaction and before the first statement, so a set it refuses has lost
        // nothing yet.
        if (check)
            check(db, set);
        // On SQLite "ID %1" becomes "ID IN (SELECT value FROM json_each(?))". Values are bound by
        // position, so the placeholders for `leading` must stand before %1, and every statement
        // must have them, as each gets the same list.
        for (const QString& statement : statements)
            db.exec(statement.arg(set.sql), leading + QVariantList{set.value});
        // Reached only when the check and all statements have returned without throwing, so the
        // set goes as a whole.
        tx.commit();
    });
}

// Call it inside a transaction and before the check it protects: PostgreSQL refuses LOCK TABLE
// outside a transaction block and holds the lock until the end. This mode conflicts with itself
// and with the lock that INSERT, UPDATE and DELETE take, while plain SELECTs carry on.
void lockAgainstWriters(Database& db, const QString& table)
{
    if (db.backend() == Database::Backend::PostgreSQL)
        db.exec(QStringLiteral("LOCK TABLE %1 IN SHARE ROW EXCLUSIVE MODE").arg(table));
}


} // namespace cafe::engine
