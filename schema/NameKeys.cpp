#include "schema/NameKeys.h"

#include <utility>

namespace cafe::engine::keys {

QString folded(const QString& name)
{
    return name.toCaseFolded();
}

QString employeeLoginName(const QVariant& firstName, const QVariant& lastName)
{
    const QString first = firstName.toString();
    const QString last = lastName.toString();
    if (first.trimmed().isEmpty() != last.trimmed().isEmpty())
        return first.trimmed().isEmpty() ? last : first;
    return first + QLatin1Char('.') + last;
}

QString employeeLoginKey(const QVariant& firstName, const QVariant& lastName)
{
    return folded(employeeLoginName(firstName, lastName));
}

namespace {

// The key an employee's row keeps at an upgrade. A one-name employee stored before that form was known logged in as
// "Anna." (first name, dot, last name), and keeps that name: his stored key stays. A row without a key gets the form
// its login is read by; a key of neither form (folded by older rules) is folded again in the form it had.
QVariant employeeKeyKept(const QVariant& have, const QVariant& firstName, const QVariant& lastName)
{
    const QString dotted = folded(firstName.toString() + QLatin1Char('.') + lastName.toString());
    const QString current = employeeLoginKey(firstName, lastName);
    if (have.isNull())
        return current;
    const QString key = have.toString();
    if (key == dotted || key == current)
        return key;
    return key.endsWith(QLatin1Char('.')) ? dotted : current;
}

} // namespace

QVariant keyOf(const QVariant& name)
{
    return name.isNull() ? QVariant() : QVariant(folded(name.toString()));
}

namespace {

Match nameIs(const QString& key, const QString& column, const QString& name)
{
    return {QStringLiteral("(%1 = ? OR (%1 IS NULL AND %2 = ?))").arg(key, column), {folded(name), name}};
}

// SQLite's GLOB matches case-sensitively, so on the folded key it can use the key's index for a prefix, where
// LIKE with our own like() could not.
QString globPattern(const QString& likePattern)
{
    QString glob;
    glob.reserve(likePattern.size());
    for (const QChar c : likePattern) {
        switch (c.unicode()) {
        case u'%':
            glob += QLatin1Char('*');
            break;
        case u'_':
            glob += QLatin1Char('?');
            break;
        case u'*':
            glob += QLatin1String("[*]");
            break;
        case u'?':
            glob += QLatin1String("[?]");
            break;
        case u'[':
            glob += QLatin1String("[[]");
            break;
        default:
            glob += c;
        }
    }
    return glob;
}

Match nameLike(const Database& db, const QString& key, const QString& column, const QString& pattern)
{
    if (db.backend() == Database::Backend::SQLite)
        return {QStringLiteral("(%1 GLOB ? OR (%1 IS NULL AND %2 LIKE ?))").arg(key, column),
                {globPattern(folded(pattern)), pattern}};
    return {QStringLiteral("(%1 LIKE ? ESCAPE '' OR (%1 IS NULL AND %2 LIKE ? ESCAPE ''))").arg(key, column),
            {folded(pattern), pattern}};
}

} // namespace

Match accountNameIs(const QString& userName)
{
    return nameIs(accountKey, QStringLiteral("UserName"), userName);
}

Match computerNameIs(const QString& computerName)
{
    return nameIs(computerKey, QStringLiteral("ComputerName"), computerName);
}

ResultTable employeesByLogin(Database& db, const QString& columns, const QString& login)
{
    // A row without its key is compared here, by the same folding as the key, since lower() in SQL neither
    // folds like it (the Greek final sigma) nor behaves alike on both backends.
    const QString key = folded(login);
    const ResultTable all = db.query(QStringLiteral("SELECT %1, FirstName, LastName, %2 FROM Tbl_Employees "
                                                    "WHERE %2 = ? OR %2 IS NULL ORDER BY ID")
                                         .arg(columns, employeeKey),
                                     {key});
    const int wanted = all.columnCount() - 3;
    ResultTable found(all.columnNames().mid(0, wanted));
    for (int r = 0; r < all.rowCount(); ++r) {
        const QVariant stored = all.value(r, wanted + 2);
        const QString rowKey = stored.isNull() ? employeeLoginKey(all.value(r, wanted), all.value(r, wanted + 1))
                                               : stored.toString();
        if (rowKey == key)
            found.appendRow(all.row(r).mid(0, wanted));
    }
    return found;
}

Match accountNameLike(const Database& db, const QString& pattern)
{
    return nameLike(db, accountKey, QStringLiteral("UserName"), pattern);
}

Match computerNameLike(const Database& db, const QString& pattern)
{
    return nameLike(db, computerKey, QStringLiteral("ComputerName"), pattern);
}

QString caseRulesProblem(Database& db)
{
    if (db.backend() != Database::Backend::PostgreSQL)
        return {};
    // citext compares by lower() under the database's own collation: the C locale lowers ASCII letters only, and
    // Turkish-like locales lower "I" to a dotless "ı", so the keyed names and the citext columns would disagree.
    static const std::pair<const char*, const char*> pairs[] = {{"MÜLLER", "müller"}, {"INFO", "info"}};
    const ResultTable t = db.query(QStringLiteral(
        "SELECT lower(?) = lower(?), lower(?) = lower(?), datlocprovider, datcollate, daticulocale "
        "FROM pg_database WHERE datname = current_database()"),
        {QString::fromUtf8(pairs[0].first), QString::fromUtf8(pairs[0].second), QString::fromUtf8(pairs[1].first),
         QString::fromUtf8(pairs[1].second)});
    if (t.rowCount() == 1 && t.value(0, 0).toBool() && t.value(0, 1).toBool())
        return {};
    const int failing = t.rowCount() == 1 && t.value(0, 0).toBool() ? 1 : 0;
    QString collation = QStringLiteral("unknown");
    if (t.rowCount() == 1)
        collation = t.value(0, 2).toString() == QLatin1String("i") ? t.value(0, 4).toString() : t.value(0, 3).toString();
    return QStringLiteral("The PostgreSQL database was created with the collation \"%1\", under which \"%2\" and "
                          "\"%3\" differ, so texts would not compare without regard to case. Create the cafe "
                          "database with a Unicode locale, for example: CREATE DATABASE cafe TEMPLATE template0 "
                          "ENCODING 'UTF8' LOCALE_PROVIDER icu ICU_LOCALE 'und' LOCALE 'C.UTF-8'")
        .arg(collation, QString::fromUtf8(pairs[failing].first), QString::fromUtf8(pairs[failing].second));
}

namespace {

int refresh(Database& db, const QString& table, const QString& key, const QString& columns,
            QVariant (*wanted)(const ResultTable&, int))
{
    const ResultTable rows = db.query(QStringLiteral("SELECT ID, %1, %2 FROM %3").arg(key, columns, table));
    int changed = 0;
    for (int r = 0; r < rows.rowCount(); ++r) {
        const QVariant want = wanted(rows, r);
        const QVariant have = rows.value(r, 1);
        if (have.isNull() == want.isNull() && have.toString() == want.toString())
            continue;
        db.exec(QStringLiteral("UPDATE %1 SET %2 = ? WHERE ID = ?").arg(table, key), {want, rows.value(r, 0)});
        ++changed;
    }
    return changed;
}

} // namespace

int refreshKeys(Database& db)
{
    int changed = refresh(db, QStringLiteral("Tbl_Accounts"), accountKey, QStringLiteral("UserName"),
                          [](const ResultTable& t, int r) { return keyOf(t.value(r, 2)); });
    changed += refresh(db, QStringLiteral("Tbl_Computer"), computerKey, QStringLiteral("ComputerName"),
                       [](const ResultTable& t, int r) { return keyOf(t.value(r, 2)); });
    changed += refresh(db, QStringLiteral("Tbl_Employees"), employeeKey, QStringLiteral("FirstName, LastName"),
                       [](const ResultTable& t, int r) {
                           return employeeKeyKept(t.value(r, 1), t.value(r, 2), t.value(r, 3));
                       });
    return changed;
}

} // namespace cafe::engine::keys
