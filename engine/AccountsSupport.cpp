#include "engine/AccountsSupport.h"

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
