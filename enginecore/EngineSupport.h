#pragma once

#include <QList>
#include <QVariantList>

#include "common/Clock.h"
#include "platform/Database.h"
#include "platform/EngineError.h"
#include "platform/ResultTable.h"

#include <QDateTime>
#include <QString>

#include <algorithm>
#include <exception>
#include <functional>
#include <utility>

namespace cafe::engine {

// The engine's own error numbers; any other number comes from the database or a conversion, passed on.
namespace Err {
enum Number : int {
    ERR_CONNECTION_FAILED = 10,
    ERR_ADMIN_NOT_CREATED = 20,
    ERR_USER_ID_NOT_READ = 40,
    ERR_ACCOUNT_ID_NOT_READ = 41,
    ERR_ACCOUNT_COUNT_FAILED = 42,
    ERR_SECURITY_LEVEL_NOT_READ = 50,
    ERR_EMPLOYEE_LOG_DATE_NOT_SET = 60,
    ERR_OPERATION_DENIED = 70,
    ERR_APPLICATION_EXISTS = 81,
    ERR_EMPLOYEE_EXISTS = 90,
    ERR_COMPUTER_NOT_ENABLED = 99,
    ERR_ACCOUNT_EXISTS = 100,
    ERR_ACCOUNT_CHANGED_MEANWHILE = 102,
    ERR_COMPUTER_EXISTS = 110,
    ERR_SCREENSAVER_SITE_EXISTS = 111,
    ERR_PREFIX_EXISTS = 113,
    ERR_USER_NOT_FOUND = 120,
    ERR_ACCOUNT_NOT_FREE = 130,
    ERR_STOCK_ITEM_EXISTS = 140,
    ERR_STOCK_ITEM_CHANGED_MEANWHILE = 142,
    ERR_PAYMENT_FORM_EXISTS = 150,
    ERR_ORDER_DETAIL_NOT_FOUND = 160,
    ERR_RESERVED_KEYWORD = 170,
    ERR_PAYMENT_FORM_NOT_FOUND = 180,
    ERR_PAYMENT_NOT_POSSIBLE = 181,
    ERR_ORDER_NOT_PAYABLE = 190,
    ERR_INSUFFICIENT_FUNDS = 200,
    ERR_ORDER_NOT_FOUND = 210,
    ERR_ORDER_TAKEN = 211,
    ERR_WRITE_KEY_OTHER_WRITE = 212,
    ERR_SELF_PAYMENT = 230,
    ERR_RATE_NOT_SET = 250,
    ERR_ACCOUNT_EXPIRED = 251,
    ERR_NO_MONEY = 252,
    ERR_ALREADY_LOGGED_IN = 253,
    ERR_ACCOUNT_DISABLED = 300,
    ERR_UNKNOWN = 1973,
};
} // namespace Err
using ErrNumber = Err::Number;

// A failure that is neither a database nor a conversion error.
inline constexpr int ERR_INTERNAL = 51;

QString errorText(ErrNumber number);
[[noreturn]] void raise(ErrNumber number);
// The same number with a text the operation composed (the expiry date of 251, the detail of 1973).
[[noreturn]] void raise(ErrNumber number, const QString& text);

// The error as a caller receives it: database and conversion failures keep their own number and text.
EngineError toEngineError(const std::exception& error);

// The IDs of a caller's collection. Every item must be a whole number that fits a Long; otherwise the whole
// batch is refused with a conversion error before anything is touched.
QList<int> batchIds(const QVariantList& items);
// The statement's rows as record strings, each cell as Regional::valueText writes it, made straight from the
// statement's cells without a table between; a cell holding the record separator throws as RecordString does.
QStringList recordsRead(Database& db, const QString& sql, const QVariantList& params = {});

// A set of IDs bound as one value, so that a statement over the set runs once however large it is and stays within
// the backends' limits of parameters: `sql` follows the column as an IN list would, "ID %1", and `value` is bound
// in its place. Both backends look the IDs up along the column's index. On PostgreSQL the array comes through a
// sub-select that its planner cannot look into: given the array itself it weighed each of thousands of IDs (tens of
// milliseconds) only to choose a pass over the whole table, and given a set of unnest it looked each ID up in turn.
struct IdSet {
    QString sql;
    QVariant value;
};
IdSet idSet(const Database& db, const QList<int>& ids);

// Keeps a second writer of the table waiting until the transaction ends, so that a check and the write that
// depends on it cannot interleave. SQLite's BEGIN IMMEDIATE already serialises writers.
void lockAgainstWriters(Database& db, const QString& table);

// A text argument that holds the record separator or NUL, refused by the connection before anything is written.
bool isRefusedText(const DbError& error);
// Every engine connection refuses such text: a stored separator would shift the fields of a record string.
void refuseHostileText(Database& db);

// The statement with every "LIKE ?" reading a backslash in the pattern as an ordinary character, as SQLite does;
// PostgreSQL would take it as an escape. % and _ stay wildcards.
QString backslashAsText(const Database& db, QString sql);

// The per-call connection. A missing SQLite file is the database's own error, never a new empty file.
Database openDatabase(const QString& DatabaseName);

// Raises 70 when the level may not perform the action.
void requireAction(const QString& action, int level);

// The steps of an operation. Each runs its body with the connection and hands every failure to the caller
// as an EngineError; the connection closes whichever way the body leaves.

// Runs body() and turns any failure into the EngineError the caller receives.
template <class F>
auto run(F&& body) -> decltype(body())
{
    try {
        return body();
    } catch (const EngineError&) {
        throw;
    } catch (const std::exception& e) {
        throw toEngineError(e);
    }
}

// An operation that asks no permission.
template <class F>
auto withDatabase(const QString& DatabaseName, F&& body)
{
    return run([&]() -> decltype(auto) {
        Database db = openDatabase(DatabaseName);
        return body(db);
    });
}

// A guarded write asks before it opens anything.
template <class F>
auto guardedWrite(const QString& action, int SecurityLevelWrite, const QString& DatabaseName, F&& body)
{
    return run([&]() -> decltype(auto) {
        requireAction(action, SecurityLevelWrite);
        Database db = openDatabase(DatabaseName);
        return body(db);
    });
}

// A guarded read connects first and asks afterwards, so a bad path reports the database's error.
template <class F>
auto guardedRead(const QString& action, int SecurityLevel, const QString& DatabaseName, F&& body)
{
    return run([&]() -> decltype(auto) {
        Database db = openDatabase(DatabaseName);
        requireAction(action, SecurityLevel);
        return body(db);
    });
}

// What a set delete refuses for its rows, asked inside its transaction before anything is deleted: it raises to
// refuse the whole set, as the rows' own delete would refuse one of them.
using SetCheck = std::function<void(Database& db, const IdSet& ids)>;

// Rows selected together, deleted by a few statements over the set of their IDs in one transaction: each statement
// holds %1 after the column where an IN list would go (an IdSet's sql), after the `leading` values it binds first.
// Asks first, then refuses a batch with an item that is no whole number before anything is opened.
void deleteInSets(const QString& action, int SecurityLevelWrite, const QString& DatabaseName, const QVariantList& items,
    const QStringList& statements, const SetCheck& check = {}, const QVariantList& leading = {});

// Operations that report every failure under their own number.
template <class F>
auto ownErrorOnFailure(ErrNumber number, F&& body) -> decltype(body())
{
    try {
        return body();
    } catch (const std::exception&) {
        raise(number);
    }
}

// Operations that answer a failure with a result instead of an error.
template <class T, class F>
T answerOnFailure(T answer, F&& body)
{
    try {
        return body();
    } catch (const std::exception&) {
        return answer;
    }
}

// A step whose failure is passed over; tells whether it ran.
template <class F>
bool ignoreFailure(F&& body)
{
    try {
        body();
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

// How an operation treats the caller's result table.
enum class RecordsetRule {
    Keep,                // left as it was when the operation fails
    ClearOnFailure,      // emptied when the operation fails
};

// Fills the caller's table with what body() returns; the table changes only on success unless the rule
// says to empty it on failure.
template <class F>
void fillRecordset(ResultTable& recordset, RecordsetRule rule, F&& body)
{
    try {
        recordset = body();
    } catch (...) {
        if (rule == RecordsetRule::ClearOnFailure)
            recordset = ResultTable();
        throw;
    }
}

} // namespace cafe::engine
