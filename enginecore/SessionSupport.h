#pragma once

#include "platform/Database.h"

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QTime>
#include <QVariant>

#include <array>
#include <initializer_list>
#include <utility>

namespace cafe::engine::session {

// Run-time errors of the client's Basic, passed on with their usual numbers.
inline constexpr int ERR_INVALID_ARGUMENT = 5;   // "Invalid procedure call or argument"
inline constexpr int ERR_OVERFLOW = 6;           // "Overflow"
inline constexpr int ERR_DIVISION_BY_ZERO = 11;  // "Division by zero"
inline constexpr int ERR_INVALID_USE_OF_NULL = 94; // "Invalid use of Null"
inline constexpr int ERR_NO_CURRENT_RECORD = 3021; // a value read from a row that is not there

[[noreturn]] void raiseInvalidArgument(const QString& what);
[[noreturn]] void raiseOverflow();
[[noreturn]] void raiseDivisionByZero();
[[noreturn]] void raiseInvalidUseOfNull();
[[noreturn]] void raiseNoCurrentRecord();

// Refuses an infinite or NaN argument, which no column may take.
void requireFinite(double value, const char* name);

// Refuses, before anything is written, a text longer than its column of the table holds, naming the column.
void requireTextFits(const char* table, std::initializer_list<std::pair<const char*, QString>> texts);

// Refuses, before anything is written, a text left empty (or blank) where the row needs a name, naming the column.
void requireName(const char* column, const QString& text);
// Refuses a number of pieces outside `minimum` to `maximum` (TypedQuantity's limits), naming the column.
void requireQuantity(qint64 quantity, int minimum, int maximum, const char* column);
// Refuses an amount of money that no cafe books (beyond TypedAmount's maximum either way, or below nothing where
// the column takes none), naming the column.
void requireAmount(double value, const char* column, bool mayBeNegative = false);

// Amounts of money are kept to four decimals, as a currency column holds them: a value bound for a money column,
// and the SQL form for one computed in the statement.
double money(double value);
QString moneySql(const QString& expression);

// A column value that must not be NULL.
double toDouble(const QVariant& value);
bool toBool(const QVariant& value);
QString toText(const QVariant& value);
// Divides, raising Basic's error on a zero divisor.
double divide(double dividend, double divisor);

// The login time as the client sees it: short date, blank, long time, also at midnight.
QString loginDateText(const QDateTime& time);
// Reads a text of loginDateText back, under the current locale or in ISO form; false when it is no
// date with a time of day.
bool parseLoginDate(const QString& text, QDateTime* time);

// A time of day as the counter types it (22:00, 8:05:30, 10:00 PM) or as the regional long time.
bool parseTimeOfDay(const QString& text, QTime* time);

// The special-offer windows: EveryDay first, as the counter lists them.
inline const std::array<const char*, 8>& offerDays()
{
    static const std::array<const char*, 8> days{"EveryDay", "Mo", "Di", "Mi", "Do", "Fr", "Sa", "So"};
    return days;
}
// The same days as the tables list their columns: weekdays first, EveryDay last.
inline const std::array<const char*, 8>& offerColumnDays()
{
    static const std::array<const char*, 8> days{"Mo", "Di", "Mi", "Do", "Fr", "Sa", "So", "EveryDay"};
    return days;
}
inline const std::array<const char*, 5>& offerFields()
{
    static const std::array<const char*, 5> fields{"Start", "End", "Rate", "File", "Active"};
    return fields;
}
inline QString offerColumn(const char* day, const char* field)
{
    return QString::fromLatin1(day) + QStringLiteral("SpecialOffer") + QString::fromLatin1(field);
}

// The forty offer values, weekdays first as the tables list their columns; the workstation's copy begins
// with the date it was taken.
QStringList offerColumnList(bool withSystemDate);

// The ten columns of the client configuration, in the order of its record and its insert.
inline const QStringList& clientConfigColumns()
{
    static const QStringList columns{QStringLiteral("DisclaimerPage"), QStringLiteral("DisclaimerPageActivate"),
        QStringLiteral("RateDisplayString"), QStringLiteral("RateDisplayBase"),
        QStringLiteral("RateDisplayOptionStandard"), QStringLiteral("ShutDownAt"), QStringLiteral("ShutDownWarning"),
        QStringLiteral("ShutDownActivate"), QStringLiteral("ShutDownOption"), QStringLiteral("BookCallsOnly")};
    return columns;
}

// "INSERT INTO table (a,b,c) VALUES (?,?,?)" for column names of our own.
QString insertStatement(const QString& table, const QStringList& columns);

} // namespace cafe::engine::session
