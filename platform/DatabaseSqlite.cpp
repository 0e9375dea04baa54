// The SQLite part of a database connection: opening its file and running statements.

#include "platform/Database.h"
#include "platform/DatabaseBackends.h"
#include "platform/DatabaseState.h"
#include "platform/DbConnectionPool.h"
#include "platform/DbSqliteFunctions.h"
#include "platform/DbValues.h"
#include "platform/DbWriteQueue.h"
#include "platform/SqliteStatement.h"

#include <QFile>
#include <QFileInfo>

#include <sqlite3.h>

namespace cafe {

using namespace dbdetail;

namespace {

// An SQLite file that cannot be opened, told by SQLite's result code in English and German; the library's own words
// only where no code fits.
QString sqliteOpenFailure(const QString& path, int code, const QString& libraryText)
{
    switch (code & 0xff) {
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
    case SQLITE_PROTOCOL:
        return QStringLiteral("The database file %1 is locked by another program; please try again later."
                              "\r\n\r\n"
                              "Die Datenbankdatei %1 ist von einem anderen Programm gesperrt; bitte später erneut "
                              "versuchen.")
            .arg(path);
    case SQLITE_NOTADB:
    case SQLITE_CORRUPT:
        return QStringLiteral("The file %1 is no database, or it is damaged."
                              "\r\n\r\n"
                              "Die Datei %1 ist keine Datenbank, oder sie ist beschädigt.")
            .arg(path);
    case SQLITE_CANTOPEN:
    case SQLITE_PERM:
    case SQLITE_READONLY:
    case SQLITE_AUTH:
    case SQLITE_IOERR:
        return QStringLiteral("The database file %1 cannot be read or written (its rights, its folder or its disk)."
                              "\r\n\r\n"
                              "Die Datenbankdatei %1 kann nicht gelesen oder geschrieben werden (ihre Rechte, ihr "
                              "Ordner oder ihr Datenträger).")
            .arg(path);
    default:
        return QStringLiteral("Cannot open database %1: %2\r\n\r\nDie Datenbank %1 kann nicht geöffnet werden.").arg(path, libraryText);
    }
}

// The write turn taken for one statement outside a transaction, held until its query has been finished.
struct StatementTurn {
    Database::State* st = nullptr;
    ~StatementTurn()
    {
        if (st)
            st->turn.release();
    }
};

bool isPragma(const QString& sql)
{
    return QStringView(sql).trimmed().startsWith(QLatin1String("PRAGMA"), Qt::CaseInsensitive);
}

// A statement on an SQLite file that failed for the file's sake (its locks' protocol, a damaged file, a failed read or
// write) tells it as an open does; the library's words otherwise.
QString sqliteStatementText(const Database::State& st, const QString& text, const QString& code)
{
    switch (code.toInt() & 0xff) {
    case SQLITE_PROTOCOL:
    case SQLITE_NOTADB:
    case SQLITE_CORRUPT:
    case SQLITE_CANTOPEN:
    case SQLITE_IOERR:
        return sqliteOpenFailure(st.locator.trimmed(), code.toInt(), text);
    default:
        return text;
    }
}

} // namespace

namespace dbdetail {

DbError lockedError(const QString& sql)
{
    return DbError(DbError::StatementFailed,
        QStringLiteral("database is locked: the write turn of this program stayed with one writer for %1 s "
                       "(statement: %2)")
            .arg(QString::number(double(turnTimeoutMs()) / 1000.0, 'g', 3))
            .arg(firstLine(sql)),
        QString::number(SQLITE_BUSY));
}

bool sqliteIdle(sqlite3* handle)
{
    return handle && sqlite3_get_autocommit(handle);
}

void endTransactionTurn(Database::State& st)
{
    if (!st.turn.held)
        return;
    sqlite3* h = st.connectionName.isEmpty() ? nullptr : st.sqlite;
    if (!h || sqlite3_get_autocommit(h))
        st.turn.release();
}

SqliteOpening openSqliteFile(Database::State& state, const QString& sqliteKey, const QByteArray& encodedPath,
    Database::OpenMode mode)
{
    state.backend = Database::Backend::SQLite;
    SqliteOpening opening;
    const QString path = state.locator.trimmed();
    opening.path = path;
    if (path.isEmpty())
        throw DbError(DbError::ConnectionFailed, QStringLiteral("No database given\r\n\r\nEs ist keine Datenbank angegeben."), {},
                      FailureKind::NoDatabase);
    // A kept connection is taken up again while the path still names the file it has open and it is idle. The
    // file's identity alone shows that it is there and no folder: each booking opens, and every look at the path
    // is a call into the system. A whole path's key and name are the locator's, made once.
    const bool readOnly = mode == Database::OpenMode::ReadOnly;
    const bool reusable = (mode == Database::OpenMode::Reusable || readOnly) && poolingEnabled.load();
    const bool whole = !sqliteKey.isEmpty();
    const QString fileKey = whole ? sqliteKey : QStringLiteral("sqlite:") + QFileInfo(path).absoluteFilePath();
    const QString poolKey = readOnly ? readOnlyPoolKey(fileKey) : fileKey;
    const FileIdentity current =
        !reusable ? FileIdentity{} : whole ? identityOf(encodedPath) : identityOf(QFile::encodeName(path));
    if (!(current == FileIdentity{})) {
        for (auto idle = threadPool().take(poolKey); idle; idle = threadPool().take(poolKey)) {
            if (!(idle->file == current) || !sqliteIdle(idle->handle)) {
                dropConnection(idle->handle);
                continue;
            }
            auto reused = std::make_unique<Database::State>();
            reused->backend = Database::Backend::SQLite;
            reused->connectionName = idle->connectionName;
            reused->locator = state.locator;
            reused->poolLocator = poolKey;
            reused->turn.queue = idle->queue;
            reused->file = idle->file;
            reused->sqlite = idle->handle;
            opening.reused = std::move(reused);
            return opening;
        }
    }
    const QFileInfo info(path);
    if (mode != Database::OpenMode::CreateIfMissing && !info.exists())
        throw DbError(DbError::ConnectionFailed, QStringLiteral("Database file not found: %1\r\n\r\nDie Datenbankdatei %1 gibt es nicht.").arg(path), {},
                      FailureKind::NoDatabase, path);
    if (info.isDir())
        throw DbError(DbError::ConnectionFailed, QStringLiteral("Database path is a folder: %1\r\n\r\nDer Pfad %1 ist ein Ordner, keine Datenbankdatei.")
                              .arg(path), {}, FailureKind::PathIsFolder, path);
    if (mode == Database::OpenMode::CreateIfMissing && !info.exists()) {
        // A database holds password hashes and personal data: its owner alone reads it. SQLite gives the -wal
        // and -shm files the mode of the database file.
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly, QFileDevice::ReadOwner | QFileDevice::WriteOwner)
            && !QFileInfo::exists(path))
            throw DbError(DbError::ConnectionFailed,
                QStringLiteral("Cannot create database %1: %2\r\n\r\nDie Datenbank %1 kann nicht angelegt werden.").arg(path, file.errorString()),
                {}, FailureKind::CannotOpen, path);
    }

    // The library is opened directly, as Qt's driver would open it: looking for and loading the driver's plugin at
    // a program's first open cost each of hundreds of workstations starting at once more than the connection.
    sqlite3* handle = nullptr;
    const int opened = sqlite3_open_v2(path.toUtf8().constData(), &handle,
        SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_PRIVATECACHE | SQLITE_OPEN_NOMUTEX, nullptr);
    if (opened != SQLITE_OK) {
        const QString text = handle ? QString::fromUtf8(sqlite3_errmsg(handle)) : QString::fromUtf8(sqlite3_errstr(opened));
        sqlite3_close(handle);
        const QString code = QString::number(opened);
        throw DbError(DbError::ConnectionFailed, sqliteOpenFailure(path, opened, text), code,
                      failureKindOfCode(code, FailureKind::CannotOpen), path);
    }
    sqlite3_busy_timeout(handle, lockWaitMs());
    sqlite3_extended_result_codes(handle, 1);
    const QString canonical = QFileInfo(path).canonicalFilePath();
    if (!readOnly)
        state.turn.queue = writeQueueFor(canonical.isEmpty() ? QFileInfo(path).absoluteFilePath() : canonical);
    state.connectionName = uniqueConnectionName();
    state.file = identityOf(QFile::encodeName(path));
    state.sqlite = handle;
    opening.handle = handle;
    if (reusable)
        opening.poolKey = poolKey;
    return opening;
}

void setUpSqlite(Database& result, sqlite3* handle, const QString& path, bool readOnly)
{
    try {
        registerSqliteFunctions(handle);
        if (readOnly) {
            result.exec(QStringLiteral("PRAGMA query_only=ON"));
            return;
        }
        const QVariant journal = result.scalar(QStringLiteral("PRAGMA journal_mode=WAL"));
        if (journal.toString().compare(QLatin1String("wal"), Qt::CaseInsensitive) != 0)
            throw DbError(DbError::ConnectionFailed, QStringLiteral("Cannot switch the database to WAL mode\r\n\r\nDie Datenbank lässt sich nicht in den WAL-Modus schalten."), {},
                          FailureKind::CannotOpen, path);
        result.exec(QStringLiteral("PRAGMA synchronous=FULL"));
        result.exec(QStringLiteral("PRAGMA foreign_keys=ON"));
    } catch (const DbError& e) {
        if (e.number() == DbError::ConnectionFailed)
            throw;
        throw DbError(DbError::ConnectionFailed, sqliteOpenFailure(path, e.nativeCode().toInt(), e.text()),
                      e.nativeCode(), failureKindOfCode(e.nativeCode(), FailureKind::CannotOpen), path);
    }
}

// One statement straight on SQLite's handle: rows go from the statement into the table, without Qt's row cache
// and its UTF-16 copies; or to `each` when given. Returns the rows changed.
int runSqlite(Database::State& st, const QString& sql, const QVariantList& params, ResultTable* rows,
    const EachRow* each)
{
    const QVariantList values = boundValues(st, sql, params);
    sqlite3* h = st.sqlite;
    if (!h)
        statementFailed(st, QStringLiteral("The database connection is closed\r\n\r\nDie Verbindung zur Datenbank ist geschlossen."), sql, {},
            FailureKind::ConnectionLost);
    StatementTurn turn; // outlives the statement, whose end ends its own transaction
    SqliteStatement stmt(h, sql);
    if (!stmt.prepared())
        statementFailed(st, sqliteStatementText(st, stmt.errorText(), stmt.errorCode()), sql, stmt.errorCode());
    if (!stmt.bind(values))
        statementFailed(st, sqliteStatementText(st, stmt.errorText(), stmt.errorCode()), sql, stmt.errorCode());
    if (st.turn.queue && !st.turn.held && !stmt.readOnly() && sqlite3_get_autocommit(h) && !isPragma(sql)) {
        if (!st.turn.take()) {
            st.failed = true;
            throw lockedError(sql);
        }
        turn.st = &st;
    }
    if (!(each ? stmt.readEach(*each) : stmt.readAll(rows)))
        statementFailed(st, sqliteStatementText(st, stmt.errorText(), stmt.errorCode()), sql, stmt.errorCode());
    return stmt.changes();
}

} // namespace dbdetail

} // namespace cafe
