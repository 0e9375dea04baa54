/*
 * Names, creates, copies and removes the SQLite files in which cafes exchange user and account
 * rows, and reads such a file received from a peer. The exchanged columns of the engine's schema
 * are the one source for the table layouts and for the value kinds that typedValue and sameValue
 * convert and compare by. The program's own files are opened through openBalanceFile. A peer's
 * file goes through PeerFile, which opens it read-only with SQLite directly and checks it in the
 * constructor, before a caller can read rows. Failures are thrown, and a creation or snapshot that
 * fails removes its half-made file first.
 */
#include "balance/core/BalanceFiles.h"

#include "balance/core/BalanceError.h"
#include "common/Clock.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <sqlite3.h>

#include <algorithm>
#include <cstdio>
#include <limits>

namespace cafe::balance {

using engine::ColumnDef;
using engine::ColumnKind;

BalancePaths::BalancePaths(QString programFolder)
    : m_folder(QDir::cleanPath(std::move(programFolder)))
{
}

QString BalancePaths::file(const QString& name) const
{
    return QDir(m_folder).filePath(name);
}

QString BalancePaths::transferFile(const QString& cafeId) const
{
    // The CafeID becomes part of a file name, so it is checked before the path is built; one with
    // a slash could lead out of the program folder. Throws badCafeId otherwise.
    requireUsableCafeId(cafeId);
    return file(BalanceFileNames::transfer(cafeId));
}

// The barred characters follow from where an ID is used: ';' separates the items of a target list,
// while slashes, backslashes, ':' and the names "." and ".." have a meaning in paths. "Cafe-12"
// passes; "Cafe 12" and "A;B" do not.
bool isUsableCafeId(const QString& cafeId)
{
    if (cafeId.isEmpty() || cafeId == QLatin1String(".") || cafeId == QLatin1String(".."))
        return false;
    for (const QChar c : cafeId) {
        if (c.isSpace() || c.category() == QChar::Other_Control || c == QLatin1Char(';') || c == QLatin1Char('/')
            || c == QLatin1Char('\\') || c == QLatin1Char(':') || c == QLatin1Char('<') || c == QLatin1Char('>'))
            return false;
    }
    return true;
}

QString unusableCafeIdText(const QString& cafeId)
{
    return QStringLiteral("The CafeID '%1' cannot be used: a CafeID must not be empty, \".\" or \"..\" and must not "
                          "contain blanks, control characters or any of ; / \\ : < >")
        .arg(cafeId);
}

void requireUsableCafeId(const QString& cafeId)
{
    if (!isUsableCafeId(cafeId))
        throw BalanceError(BalanceError::badCafeId, unusableCafeIdText(cafeId));
}

// Compares whole items, with case, rather than searching the text: "AB12;C3" contains "AB12" but
// neither "AB1" nor "ab12".
bool targetsContain(const QString& targets, const QString& cafeId)
{
    if (targets.isEmpty())
        return false;
    return targets.split(QLatin1Char(';')).contains(cafeId);
}

// Drops every occurrence and keeps the order of the rest: "A;B;A" without "A" gives "B", and "A"
// without "A" gives an empty list. An ID that is not listed leaves the text as it was.
QString removeFromTargetList(const QString& targets, const QString& cafeId)
{
    if (targets.isEmpty())
        return {};
    QStringList kept;
    for (const QString& item : targets.split(QLatin1Char(';'))) {
        if (item != cafeId)
            kept << item;
    }
    return kept.join(QLatin1Char(';'));
}

QString tableName(BalanceTable table)
{
    return table == BalanceTable::Users ? QStringLiteral("Tbl_Users") : QStringLiteral("Tbl_Accounts");
}

// Both lists are built once, on the first call, and live as long as the program, so callers may
// keep the reference. The columns stay in schema order, which the file tables take over; a table
// the schema does not know would give an empty list.
const std::vector<ColumnDef>& productionColumns(BalanceTable table)
{
    static const auto find = [](const QString& name) {
        std::vector<ColumnDef> exchanged;
        for (const engine::TableDef& t : engine::Schema::tables()) {
            if (t.name != name)
                continue;
            for (const ColumnDef& c : t.columns) {
                if (c.exchanged)
                    exchanged.push_back(c);
            }
        }
        return exchanged;
    };
    static const std::vector<ColumnDef> users = find(QStringLiteral("Tbl_Users"));
    static const std::vector<ColumnDef> accounts = find(QStringLiteral("Tbl_Accounts"));
    return table == BalanceTable::Users ? users : accounts;
}

// Ignores case, as SQLite does for column names. A column that is not exchanged, such as the added
// UpdateTargets, counts as Text.
ColumnKind kindOf(BalanceTable table, const QString& column)
{
    for (const ColumnDef& c : productionColumns(table)) {
        if (c.name.compare(column, Qt::CaseInsensitive) == 0)
            return c.kind;
    }
    return ColumnKind::Text;
}

namespace {

bool nullOrInvalid(const QVariant& v)
{
    return !v.isValid() || v.isNull();
}

// Text is tried as "2005-03-07 09:05:00" first and then as ISO, for example "2005-03-07T09:05:00".
// If neither fits, the result is invalid, which typedValue turns into a null.
QDateTime dateTimeOf(const QVariant& v)
{
    if (v.typeId() == QMetaType::QDateTime)
        return wholeSeconds(v.toDateTime());
    const QString text = v.toString().trimmed();
    QDateTime t = QDateTime::fromString(text, QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    if (!t.isValid())
        t = QDateTime::fromString(text, Qt::ISODate);
    return wholeSeconds(t);
}

// Accepts the forms a yes/no value may arrive in: a bool, the words true and false in either case,
// or a number where anything but 0 is yes. So "-1" is true and "0" is false; other text that is no
// number counts as false.
bool boolOf(const QVariant& v)
{
    if (v.typeId() == QMetaType::Bool)
        return v.toBool();
    if (v.typeId() == QMetaType::QString) {
        const QString s = v.toString().trimmed();
        if (s.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0)
            return true;
        if (s.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0)
            return false;
        return s.toDouble() != 0;
    }
    return v.toDouble() != 0;
}

} // namespace

// Brings a value to the one C++ type of its column's kind, whatever type the driver or file
// delivered. Null and invalid input come back as an invalid QVariant, and so does a date that
// cannot be read; sameValue relies on this to recognise nulls.
QVariant typedValue(ColumnKind kind, const QVariant& value)
{
    if (nullOrInvalid(value))
        return {};
    switch (kind) {
    case ColumnKind::AutoNumber:
    case ColumnKind::Whole:
        return QVariant(int(value.toLongLong()));
    case ColumnKind::Money:
    case ColumnKind::Double:
        return QVariant(value.toDouble());
    case ColumnKind::DateTime: {
        const QDateTime t = dateTimeOf(value);
        return t.isValid() ? QVariant(t) : QVariant();
    }
    case ColumnKind::TimeOfDay:
        return value.typeId() == QMetaType::QTime ? value : QVariant(QTime::fromString(value.toString()));
    case ColumnKind::YesNo:
        return QVariant(boolOf(value));
    case ColumnKind::Text:
        return QVariant(value.toString());
    }
    return value;
}

// Converts both sides before comparing, because the same value may come as different types: for a
// YesNo column the integer 1 equals true, and for a DateTime column the text "2005-03-07 09:05:00"
// equals that QDateTime. Two nulls are equal; a null differs from every other value, even 0 or an
// empty text.
bool sameValue(ColumnKind kind, const QVariant& a, const QVariant& b)
{
    const QVariant x = typedValue(kind, a);
    const QVariant y = typedValue(kind, b);
    if (!x.isValid() || !y.isValid())
        return x.isValid() == y.isValid();
    switch (kind) {
    case ColumnKind::AutoNumber:
    case ColumnKind::Whole:
        return x.toLongLong() == y.toLongLong();
    case ColumnKind::Money:
    case ColumnKind::Double:
        return x.toDouble() == y.toDouble();
    case ColumnKind::DateTime:
        return x.toDateTime() == y.toDateTime();
    case ColumnKind::TimeOfDay:
        return x.toTime() == y.toTime();
    case ColumnKind::YesNo:
        return x.toBool() == y.toBool();
    case ColumnKind::Text:
        return x.toString() == y.toString();
    }
    return false;
}

namespace {

// SQLite takes these names only as a preference for how to store a value. DATETIME and TIME have
// numeric affinity, yet a text such as "09:05:00" is stored unchanged because it is not a number.
QString fileColumnType(ColumnKind kind)
{
    switch (kind) {
    case ColumnKind::AutoNumber: // IDs are plain numbers here: one collection may copy a user twice
    case ColumnKind::Whole:
        return QStringLiteral("INTEGER");
    case ColumnKind::Money:
    case ColumnKind::Double:
        return QStringLiteral("DOUBLE");
    case ColumnKind::DateTime:
        return QStringLiteral("DATETIME");
    case ColumnKind::TimeOfDay:
        return QStringLiteral("TIME");
    case ColumnKind::YesNo:
        return QStringLiteral("BOOLEAN");
    case ColumnKind::Text:
        // No collation of our own: a peer's file is read by a connection that registers none.
        return QStringLiteral("TEXT");
    }
    return QStringLiteral("TEXT");
}

} // namespace

// Gives the columns in the order in which createTableStatement declares them; a column added to
// one must be added to the other at the same place.
QStringList balanceColumns(BalanceFileKind kind, BalanceTable table)
{
    QStringList names;
    for (const ColumnDef& c : productionColumns(table))
        names << c.name;
    names << QStringLiteral("UpdateTargets") << QStringLiteral("BalanceID");
    if (kind == BalanceFileKind::Network)
        names << QStringLiteral("SourceCafe");
    return names;
}

QString createTableStatement(BalanceFileKind kind, BalanceTable table)
{
    QStringList cols;
    for (const ColumnDef& c : productionColumns(table))
        cols << c.name + QLatin1Char(' ') + fileColumnType(c.kind);
    cols << QStringLiteral("UpdateTargets TEXT");
    if (kind == BalanceFileKind::Balance) {
        // AUTOINCREMENT keeps SQLite from giving out an ID again after the row with the highest
        // one was deleted; a plain primary key would reuse it, and a peer's mark could then cover
        // a row it never took. It also makes SQLite create the sqlite_sequence table that
        // createBalanceFile writes to.
        cols << QStringLiteral("BalanceID INTEGER PRIMARY KEY AUTOINCREMENT");
    } else {
        // Rows of two peers may carry equal BalanceIDs; the table keeps its own row id.
        cols << QStringLiteral("BalanceID INTEGER") << QStringLiteral("SourceCafe TEXT");
    }
    return QStringLiteral("CREATE TABLE %1 (%2)").arg(tableName(table), cols.join(QStringLiteral(", ")));
}

Database openBalanceFile(const QString& path, bool createIfMissing)
{
    Database db = Database::open(path, createIfMissing ? Database::OpenMode::CreateIfMissing
                                                       : Database::OpenMode::MustExist);
    const QString mode = db.scalar(QStringLiteral("PRAGMA journal_mode=DELETE")).toString();
    if (mode.compare(QLatin1String("delete"), Qt::CaseInsensitive) != 0)
        throw DbError(DbError::ConnectionFailed,
                      QStringLiteral("Cannot open %1 in rollback-journal mode").arg(QFileInfo(path).fileName()));
    return db;
}

void createBalanceFile(const QString& path, BalanceFileKind kind)
{
    // Stands outside the try block on purpose of the cleanup there: a file that existed before the
    // call must not be deleted by the catch.
    if (QFileInfo::exists(path))
        throw BalanceError(BalanceError::fileOperation,
                           QStringLiteral("The file %1 exists already").arg(QFileInfo(path).fileName()));
    try {
        Database db = openBalanceFile(path, true);
        Transaction tx(db);
        db.exec(createTableStatement(kind, BalanceTable::Users));
        db.exec(createTableStatement(kind, BalanceTable::Accounts));
        if (kind == BalanceFileKind::Balance) {
            // Peers confirm what they took by the highest BalanceID; a file made again (the old one removed) must not
            // hand out those IDs again, so its IDs start at the seconds since 2020 rather than at 1.
            const qint64 start = std::max<qint64>(
                0, QDateTime(QDate(2020, 1, 1), QTime(0, 0), Qt::UTC).secsTo(Clock::current().now()));
            // SQLite adds a table's row here only at its first insert, so the rows are inserted,
            // not updated. The next ID is seq + 1: a file made on 2020-01-02 at 00:00 UTC starts
            // at 86400 and gives its first row 86401. A clock set before 2020 starts at 0.
            for (const BalanceTable table : {BalanceTable::Users, BalanceTable::Accounts})
                db.exec(QStringLiteral("INSERT INTO sqlite_sequence (name, seq) VALUES (?, ?)"),
                    {tableName(table), start});
            // The start alone does not part two files when one handed out more IDs than the seconds it lived; the
            // generation, which the peer names in its mark, does. It rides in the header, which copies keep.
            db.exec(QStringLiteral("PRAGMA user_version = %1")
                        .arg(QRandomGenerator::system()->bounded(1, std::numeric_limits<qint32>::max())));
        }
        tx.commit();
    } catch (...) {
        // The transaction and the connection have gone out of scope by now, so the file is no
        // longer in use here when it is deleted.
        removeDatabaseFile(path);
        throw;
    }
}

qint64 fileGeneration(Database& db)
{
    return db.scalar(QStringLiteral("PRAGMA user_version")).toLongLong();
}

// An existing file is left alone, so its IDs go on growing and its generation stays the same.
void ensureBalanceDatabase(const BalancePaths& paths)
{
    if (!QFileInfo::exists(paths.balanceDatabase()))
        createBalanceFile(paths.balanceDatabase(), BalanceFileKind::Balance);
}

// On POSIX systems the rename replaces an existing target in one step, so a reader finds either
// the old file or the new one. Both paths must be on the same file system.
void replaceFile(const QString& from, const QString& to)
{
    if (std::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) != 0)
        throw BalanceError(BalanceError::fileOperation, QStringLiteral("Cannot rename %1 to %2")
                                                            .arg(QFileInfo(from).fileName(), QFileInfo(to).fileName()));
}

void removeDatabaseFile(const QString& path)
{
    // The companions must go too: SQLite could take a leftover journal for that of a new database
    // with the same name and roll it back into it. They are often absent, so the results are
    // ignored and only the main file's survival counts as a failure.
    for (const char* suffix : {"", "-journal", "-wal", "-shm"})
        QFile::remove(path + QLatin1String(suffix));
    if (QFileInfo::exists(path))
        throw BalanceError(BalanceError::fileOperation,
                           QStringLiteral("Cannot delete %1").arg(QFileInfo(path).fileName()));
}

// The copy is made under the temporary name and renamed only when complete, so a failure before
// the rename leaves the old target in place. VACUUM INTO refuses a file that already has content,
// hence the removal first. BalanceIDs survive the copy because they are the primary key.
void snapshotFile(const QString& source, const QString& target, const QString& temporary)
{
    removeDatabaseFile(temporary);
    try {
        Database db = openBalanceFile(source);
        db.exec(QStringLiteral("VACUUM INTO ?"), {temporary});
        db.close();
        replaceFile(temporary, target);
    } catch (...) {
        QFile::remove(temporary);
        throw;
    }
}

// ---- PeerFile ----------------------------------------------------------------------------------------------

namespace {
sqlite3* handleOf(void* p)
{
    return static_cast<sqlite3*>(p);
}
} // namespace

PeerFile::PeerFile(const QString& path)
    : m_path(path)
{
    const QFileInfo info(path);
    if (!info.isFile())
        fail(QStringLiteral("the file is missing"));
    if (info.size() > maximumBytes)
        fail(QStringLiteral("it holds %1 MB, more than the %2 MB a cafe's file may hold")
                 .arg(QString::number(double(info.size()) / (1024 * 1024), 'f', 1))
                 .arg(maximumBytes / (1024 * 1024)));
    sqlite3* db = nullptr;
    const int rc = sqlite3_open_v2(QFile::encodeName(path).constData(), &db, SQLITE_OPEN_READONLY, nullptr);
    // Stored before the result is checked, since SQLite usually hands out a handle even when
    // opening fails, and it must be closed. The destructor does not run for a constructor that
    // throws, so fail() does the closing.
    m_db = db;
    if (rc != SQLITE_OK)
        fail(QString::fromUtf8(db ? sqlite3_errmsg(db) : "cannot open"));
    // Set before check() runs the first statement. Views and triggers in the file's own schema may
    // then not call functions or virtual tables that SQLite does not class as harmless, and SQL
    // that could corrupt the file on purpose is refused.
    sqlite3_db_config(db, SQLITE_DBCONFIG_TRUSTED_SCHEMA, 0, nullptr);
    sqlite3_db_config(db, SQLITE_DBCONFIG_DEFENSIVE, 1, nullptr);
    check();
}

PeerFile::~PeerFile()
{
    if (m_db)
        sqlite3_close_v2(handleOf(m_db));
}

// Does not return. Resetting the handle prevents a second close by the destructor and makes a
// later readTable report a closed file.
void PeerFile::fail(const QString& what)
{
    if (m_db) {
        sqlite3_close_v2(handleOf(m_db));
        m_db = nullptr;
    }
    throw BalanceError(BalanceError::badPeerFile,
                       QStringLiteral("The file %1 cannot be merged: %2").arg(QFileInfo(m_path).fileName(), what));
}

void PeerFile::check()
{
    // quick_check answers with the single row "ok" or with rows that describe the damage, so both
    // the count and the text are tested.
    const ResultTable integrity = readTable(QStringLiteral("PRAGMA quick_check"));
    if (integrity.rowCount() != 1 || integrity.value(0, 0).toString() != QLatin1String("ok"))
        fail(QStringLiteral("the database is damaged"));
    const ResultTable tables = readTable(QStringLiteral("SELECT type, name FROM sqlite_master"));
    for (const QString& name : {QStringLiteral("Tbl_Users"), QStringLiteral("Tbl_Accounts")}) {
        bool found = false;
        for (int r = 0; r < tables.rowCount(); ++r) {
            // Goes through the whole list without stopping at a match, so that any entry of this
            // name that is not a table, such as a view, is refused.
            if (tables.value(r, 1).toString().compare(name, Qt::CaseInsensitive) == 0) {
                if (tables.value(r, 0).toString() != QLatin1String("table"))
                    fail(QStringLiteral("%1 is not a table").arg(name));
                found = true;
            }
        }
        if (!found)
            fail(QStringLiteral("the table %1 is missing").arg(name));
    }
}

// Gives 0 for a file that was never given a generation, the value that ReceivedRows describes as
// naming none.
qint64 PeerFile::generation()
{
    const ResultTable version = readTable(QStringLiteral("PRAGMA user_version"));
    return version.rowCount() == 1 ? version.value(0, 0).toLongLong() : 0;
}

ResultTable PeerFile::readTable(const QString& tableOrStatement)
{
    if (!m_db)
        fail(QStringLiteral("the file is closed"));
    const QString sql = tableOrStatement.contains(QLatin1Char(' '))
                            ? tableOrStatement
                            : QStringLiteral("SELECT * FROM \"%1\"").arg(tableOrStatement);
    sqlite3* db = handleOf(m_db);
    sqlite3_stmt* stmt = nullptr;
    const QByteArray text = sql.toUtf8();
    if (sqlite3_prepare_v2(db, text.constData(), int(text.size()), &stmt, nullptr) != SQLITE_OK || !stmt) {
        // The message belongs to the connection and may change with the next call, so it is copied
        // before the statement is finalized and the connection closed.
        const QString error = QString::fromUtf8(sqlite3_errmsg(db));
        sqlite3_finalize(stmt);
        fail(error);
    }
    QStringList names;
    const int n = sqlite3_column_count(stmt);
    for (int i = 0; i < n; ++i)
        names << QString::fromUtf8(sqlite3_column_name(stmt, i));
    ResultTable result(names);
    int rc;
    while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
        QVariantList row;
        for (int i = 0; i < n; ++i) {
            // SQLite stores a type with each value, not with the column, so every cell is asked
            // for its own. The result may mix types within a column; typedValue evens them out. A
            // NULL becomes an invalid QVariant.
            switch (sqlite3_column_type(stmt, i)) {
            case SQLITE_INTEGER:
                row << QVariant(qint64(sqlite3_column_int64(stmt, i)));
                break;
            case SQLITE_FLOAT:
                row << QVariant(sqlite3_column_double(stmt, i));
                break;
            case SQLITE_TEXT:
                row << QVariant(QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(stmt, i)),
                                                  sqlite3_column_bytes(stmt, i)));
                break;
            case SQLITE_BLOB:
                row << QVariant(QByteArray(static_cast<const char*>(sqlite3_column_blob(stmt, i)),
                                           sqlite3_column_bytes(stmt, i)));
                break;
            default:
                row << QVariant();
            }
        }
        result.appendRow(row);
    }
    const QString error = QString::fromUtf8(sqlite3_errmsg(db));
    sqlite3_finalize(stmt);
    // The loop also ends on an error, such as a damaged page. The rows read until then are given
    // up, so a caller never takes part of a table for the whole.
    if (rc != SQLITE_DONE)
        fail(error);
    return result;
}

} // namespace cafe::balance
