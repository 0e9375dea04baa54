#include "engine/AccountsSupport.h"

#include "common/ConversionError.h"
#include "common/RecordString.h"
#include "common/Regional.h"
#include "platform/EngineError.h"

#include <cmath>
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

namespace {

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
        if (!std::isfinite(d) || d != std::trunc(d) || std::fabs(d) > 1e10)
            return false;
        value = qint64(d);
        break;
    }
    case QMetaType::QString: {
        bool ok = false;
        value = item.toString().trimmed().toLongLong(&ok);
        if (!ok)
            return false;
        break;
    }
    default:
        return false;
    }
    if (value < std::numeric_limits<int>::min() || value > std::numeric_limits<int>::max())
        return false;
    *id = int(value);
    return true;
}

} // namespace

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

QString placeholders(int n)
{
    QStringList marks;
    for (int i = 0; i < n; ++i)
        marks << QStringLiteral("?");
    return marks.join(QLatin1Char(','));
}

void lockTable(Database& db, const QString& table)
{
    if (db.backend() == Database::Backend::PostgreSQL)
        db.exec(QStringLiteral("LOCK TABLE %1 IN SHARE ROW EXCLUSIVE MODE").arg(table));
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

void requireAmount(double value)
{
    if (!std::isfinite(value))
        throw EngineError(5, QStringLiteral("Invalid procedure call or argument"));
}

bool mayActOnLevel(int actor, int target)
{
    return actor == 0 || target >= actor;
}

} // namespace cafe::engine::accounts
