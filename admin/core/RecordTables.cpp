/*
 * Turns record strings into tables for the list renderers. Each record is split into fields,
 * padded to the number of fields the code reads, and converted by small helpers that give null
 * where a value is empty or unreadable. The account table picks its columns from scattered
 * positions of the record, while the user table takes the first 13 fields in their order.
 */
#include "admin/core/RecordTables.h"

#include "common/RecordString.h"
#include "common/Regional.h"

namespace cafe::admin {

namespace {

// Unreadable text becomes null rather than 0, so that a missing amount is not taken for a real
// zero.
QVariant numberOrNull(const QString& text)
{
    bool ok = false;
    const double value = Regional::parseNumber(text, &ok);
    return ok ? QVariant(value) : QVariant();
}

QVariant dateOrNull(const QString& text)
{
    if (text.isEmpty())
        return {};
    bool ok = false;
    const QDateTime value = Regional::parseDateTime(text, &ok);
    return ok ? QVariant(value) : QVariant();
}

QVariant textOrNull(const QString& text)
{
    return text.isEmpty() ? QVariant() : QVariant(text);
}

} // namespace

ResultTable accountRecordsToTable(const QStringList& records)
{
    ResultTable table({QStringLiteral("ID"), QStringLiteral("UserID"), QStringLiteral("DisplayName"),
        QStringLiteral("UserName"), QStringLiteral("LastComputer"), QStringLiteral("AccountType"),
        QStringLiteral("AccountAmount"), QStringLiteral("CurrentRate"), QStringLiteral("AllowPhoneCalls"),
        QStringLiteral("LastLogin"), QStringLiteral("DateExpiring")});
    for (const QString& record : records) {
        QStringList f = RecordString::split(record);
        // Index 17 is the highest one read below, so a shorter record is filled up with empty
        // fields, which then become nulls.
        while (f.size() < 18)
            f.append(QString());
        const bool owned = !f[1].isEmpty();
        // The lists show an account without owner as "N/A" with owner 0.
        const QString displayName = owned ? f[3] + QLatin1Char(' ') + f[4] : QStringLiteral("N/A");
        // The values must follow the column titles above, not the record: LastComputer is field
        // 14, but LastLogin is field 12. An empty phone flag stays null instead of turning into
        // false.
        table.appendRow({numberOrNull(f[0]), owned ? numberOrNull(f[1]) : QVariant(0), displayName,
            textOrNull(f[5]), textOrNull(f[14]), textOrNull(f[8]), numberOrNull(f[9]), numberOrNull(f[17]),
            f[15].isEmpty() ? QVariant() : QVariant(Regional::parseBool(f[15])), dateOrNull(f[12]),
            dateOrNull(f[13])});
    }
    return table;
}

ResultTable userRecordsToTable(const QStringList& records)
{
    ResultTable table({QStringLiteral("ID"), QStringLiteral("LastName"), QStringLiteral("FirstName"),
        QStringLiteral("BirthDate"), QStringLiteral("Gender"), QStringLiteral("Street"), QStringLiteral("ZIP"),
        QStringLiteral("City"), QStringLiteral("Country"), QStringLiteral("PhoneNumber"),
        QStringLiteral("MobileNumber"), QStringLiteral("EmailAddress"), QStringLiteral("HomePage")});
    for (const QString& record : records) {
        QStringList f = RecordString::split(record);
        while (f.size() < 13)
            f.append(QString());
        QVariantList row;
        row << numberOrNull(f[0]);
        // Field 3 is the BirthDate column, the one date among the texts.
        for (int i = 1; i < 13; ++i)
            row << (i == 3 ? dateOrNull(f[i]) : textOrNull(f[i]));
        table.appendRow(row);
    }
    return table;
}

} // namespace cafe::admin
