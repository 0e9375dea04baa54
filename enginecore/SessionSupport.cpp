/*
 * Checks and converts values on their way between callers and the database, and builds a few
 * pieces of SQL text. The require functions either return silently or throw an EngineError, so a
 * caller runs them before its first write. The conversions refuse NULL instead of letting it turn
 * into a zero, false or empty value. The two parsers report bad text by returning false and then
 * leave the output untouched.
 */
#include "enginecore/SessionSupport.h"

#include "common/Regional.h"
#include "common/TypedAmount.h"
#include "common/TypedQuantity.h"
#include "platform/EngineError.h"
#include "schema/Schema.h"

#include <QLocale>

#include <cmath>

namespace cafe::engine::session {

void raiseInvalidArgument(const QString& what)
{
    throw EngineError(ERR_INVALID_ARGUMENT, QStringLiteral("Invalid procedure call or argument: %1").arg(what),
        FailureKind::InvalidValue);
}

void raiseOverflow()
{
    throw EngineError(ERR_OVERFLOW, QStringLiteral("Overflow"), FailureKind::InvalidValue);
}

void raiseDivisionByZero()
{
    throw EngineError(ERR_DIVISION_BY_ZERO, QStringLiteral("Division by zero"), FailureKind::Internal);
}

void raiseInvalidUseOfNull()
{
    throw EngineError(ERR_INVALID_USE_OF_NULL, QStringLiteral("Invalid use of Null"), FailureKind::Internal);
}

void raiseNoCurrentRecord()
{
    throw EngineError(ERR_NO_CURRENT_RECORD,
        QStringLiteral("Either BOF or EOF is True, or the current record has been deleted. "
                       "Requested operation requires a current record."),
        FailureKind::Internal);
}

void requireFinite(double value, const char* name)
{
    if (!std::isfinite(value))
        raiseInvalidArgument(QString::fromLatin1(name));
}

void requireTextFits(const char* table, std::initializer_list<std::pair<const char*, QString>> texts)
{
    for (const auto& [column, text] : texts) {
        // A column for which the schema gives no positive length is not checked. size() counts
        // UTF-16 units, so a character outside the basic plane, such as an emoji, counts as two.
        const int length = Schema::textLengthOf(QString::fromLatin1(table), QString::fromLatin1(column));
        if (length > 0 && text.size() > length)
            throw EngineError(ERR_INVALID_ARGUMENT,
                QStringLiteral("%1 ist mit %2 Zeichen zu lang; erlaubt sind höchstens %3 Zeichen.")
                    .arg(QString::fromLatin1(column))
                    .arg(text.size())
                    .arg(length));
    }
}

void requireName(const char* column, const QString& text)
{
    // Trimmed for the test only; the caller's text keeps its outer blanks.
    if (text.trimmed().isEmpty())
        throw EngineError(ERR_INVALID_ARGUMENT,
            QStringLiteral("%1 darf nicht leer sein; bitte geben Sie einen Namen ein.").arg(QString::fromLatin1(column)));
}

void requireQuantity(qint64 quantity, int minimum, int maximum, const char* column)
{
    // Both limits are themselves allowed. The 64-bit parameter lets a caller have a count checked
    // before narrowing it to int.
    if (quantity < minimum || quantity > maximum)
        throw EngineError(ERR_INVALID_ARGUMENT,
            QString::fromLatin1(column) + QStringLiteral(": ") + TypedQuantity::outOfRangeText(minimum, maximum));
}

void requireAmount(double value, const char* column, bool mayBeNegative)
{
    // Must come first: NaN compares false with everything, so the sign test below would let it
    // through.
    requireFinite(value, column);
    QString why;
    if (!mayBeNegative && value < 0)
        why = TypedAmount::negativeText();
    else if (!TypedAmount::withinMaximum(value))
        why = TypedAmount::tooLargeText();
    if (!why.isEmpty())
        throw EngineError(ERR_INVALID_ARGUMENT, QString::fromLatin1(column) + QStringLiteral(": ") + why);
}

double money(double value)
{
    return Regional::roundHalfEven(value, 4);
}

QString moneySql(const QString& expression)
{
    // PostgreSQL rounds only numeric; SQLite takes the cast as a no-op on a real.
    return QStringLiteral("ROUND(CAST(%1 AS NUMERIC), 4)").arg(expression);
}

double toDouble(const QVariant& value)
{
    if (value.isNull())
        raiseInvalidUseOfNull();
    bool ok = false;
    const double d = value.toDouble(&ok);
    if (!ok)
        raiseInvalidArgument(value.toString());
    return d;
}

bool toBool(const QVariant& value)
{
    if (value.isNull())
        raiseInvalidUseOfNull();
    return value.toBool();
}

QString toText(const QVariant& value)
{
    if (value.isNull())
        raiseInvalidUseOfNull();
    return value.toString();
}

double divide(double dividend, double divisor)
{
    // Catches 0/0 as well, and negative zero, which compares equal to 0.0. What is left for the
    // check below is a quotient too large for a double, such as 1e308 / 1e-10, or an operand that
    // was not finite already.
    if (divisor == 0.0)
        raiseDivisionByZero();
    const double result = dividend / divisor;
    if (!std::isfinite(result))
        raiseOverflow();
    return result;
}

QString loginDateText(const QDateTime& time)
{
    return Regional::dateAndTimeText(time);
}

bool parseLoginDate(const QString& text, QDateTime* time)
{
    const QString s = text.trimmed();
    // Date and time are separated by a blank, so a date alone is refused here.
    if (!s.contains(QLatin1Char(' ')))
        return false;
    bool ok = false;
    QDateTime t = Regional::parseDateTime(s, &ok);
    // A result on the zero date counts as having no date. A bare "10:00 PM" contains a blank and
    // so gets this far, but the ISO form does not match it either and the answer is false.
    if (!ok || t.date() == Regional::zeroDate())
        t = QDateTime::fromString(s, QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    if (!t.isValid())
        return false;
    *time = t;
    return true;
}

bool parseTimeOfDay(const QString& text, QTime* time)
{
    const QString s = text.trimmed();
    if (s.isEmpty())
        return false;
    const QLocale locale;
    QTime t = locale.toTime(s, Regional::longTimeFormat());
    // Tried in order until one matches the whole text: when the regional format fails, "8:05:30"
    // fails "H:mm" and is read by "H:mm:ss". The validity test at the top of the loop keeps an
    // earlier success from being overwritten.
    for (const char* format : {"H:mm", "H:mm:ss", "h:mm AP", "h:mm:ss AP", "h:mmAP", "h:mm:ssAP"}) {
        if (t.isValid())
            break;
        t = QTime::fromString(s, QString::fromLatin1(format));
    }
    if (!t.isValid())
        t = locale.toTime(s, QLocale::ShortFormat);
    if (!t.isValid())
        return false;
    *time = QTime(t.hour(), t.minute(), t.second());
    return true;
}

QStringList offerColumnList(bool withSystemDate)
{
    QStringList columns;
    if (withSystemDate)
        columns << QStringLiteral("SystemDate");
    // The order is part of the contract: values bound to these columns must run day by day, from
    // MoSpecialOfferStart to EveryDaySpecialOfferActive, after SystemDate if that was asked for.
    for (const char* day : offerColumnDays())
        for (const char* field : offerFields())
            columns << offerColumn(day, field);
    return columns;
}

QString insertStatement(const QString& table, const QStringList& columns)
{
    // One mark per column, so the caller binds exactly as many values, in column order. Table and
    // column names go into the statement as plain text, unquoted, and must never come from input.
    QStringList marks;
    for (qsizetype i = 0; i < columns.size(); ++i)
        marks << QStringLiteral("?");
    return QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
        .arg(table, columns.join(QLatin1Char(',')), marks.join(QLatin1Char(',')));
}

} // namespace cafe::engine::session
