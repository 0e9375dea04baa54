#pragma once

// Names compared without regard to case by Unicode case folding, the same on every backend and whatever locale
// a PostgreSQL database was made with. The engine stores each looked-up name's folded form in a key column of
// its own (binary on SQLite, collation "C" on PostgreSQL), so one plain index serves equality and "begins with".
// A row written past the engine has no key yet; the look-ups then fall back to the name column itself.

#include "platform/Database.h"

#include <QString>
#include <QVariantList>

namespace cafe::engine::keys {

inline const QString accountKey = QStringLiteral("UserNameKey");       // Tbl_Accounts: UserName
inline const QString computerKey = QStringLiteral("ComputerNameKey");  // Tbl_Computer: ComputerName
inline const QString employeeKey = QStringLiteral("LoginNameKey");     // Tbl_Employees: FirstName.LastName

QString folded(const QString& name);
// The key of a stored name: NULL stays NULL.
QVariant keyOf(const QVariant& name);
// An employee's login name: "FirstName.LastName", or the one name alone of an employee who has only one (a
// missing part counts as empty text).
QString employeeLoginName(const QVariant& firstName, const QVariant& lastName);
// The key of that login name.
QString employeeLoginKey(const QVariant& firstName, const QVariant& lastName);

// A condition with its values in order, to splice into a statement.
struct Match {
    QString sql;
    QVariantList values;
};

Match accountNameIs(const QString& userName);
Match computerNameIs(const QString& computerName);
// "begins with" / LIKE searches: % and _ are wildcards, every other character (backslash too) stands for itself.
Match accountNameLike(const Database& db, const QString& pattern);
Match computerNameLike(const Database& db, const QString& pattern);

// The employees whose login name is `login`, in ID order, with the given columns (SQL text of the engine's own).
ResultTable employeesByLogin(Database& db, const QString& columns, const QString& login);

// PostgreSQL: empty when the database's collation compares non-ASCII letters without regard to case, as the
// other text columns (citext) need; otherwise the cause and the remedy. SQLite: always empty.
QString caseRulesProblem(Database& db);

// Sets the keys of every row whose key is missing or stale; the number of rows changed.
int refreshKeys(Database& db);

} // namespace cafe::engine::keys
