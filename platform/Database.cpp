#include "platform/Database.h"
#include "platform/LongestWait.h"
#include "common/FreedMemory.h"
#include "common/Regional.h"
#include "platform/DatabaseState.h"
#include "platform/DbLocator.h"
#include "platform/DbSqliteFunctions.h"
#include "platform/DbValues.h"
#include "platform/PgConnection.h"
#include "platform/PgStatement.h"
#include "platform/SqliteStatement.h"
#include "platform/StatementObserver.h"
#include "platform/StatementFault.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <sqlite3.h>

#include <algorithm>
#include <limits>
#include <mutex>
#include <optional>

namespace cafe {

using namespace dbdetail;

namespace {

FailureKind kindOfNumber(int number, const QString& nativeCode)
{
    switch (number) {
    case DbError::ConnectionFailed:
        return failureKindOfCode(nativeCode, FailureKind::CannotOpen);
    case DbError::TransactionFailed:
        return FailureKind::CommitFailed;
    case DbError::InvalidArgument:
        return nativeCode == DbError::refusedTextCode() ? FailureKind::RefusedText : FailureKind::InvalidValue;
    default:
        return failureKindOfCode(nativeCode, FailureKind::DatabaseFault);
    }
}

} // namespace

DbError::DbError(int number, QString text, QString nativeCode)
    : DbError(number, std::move(text), nativeCode, kindOfNumber(number, nativeCode))
{
}

DbError::DbError(int number, QString text, QString nativeCode, FailureKind kind, QString detail)
    : m_number(number)
    , m_text(std::move(text))
    , m_nativeCode(std::move(nativeCode))
    , m_kind(kind)
    , m_detail(std::move(detail))
    , m_what(m_text.toUtf8())
{
}

namespace {

// Where a read-only connection waits while idle: apart from the others, so that no other open takes it up.
QString readOnlyPoolKey(const QString& key)
{
    return QStringLiteral("read-only:") + key;
}

QString firstLine(const QString& sql)
{
    QString s = sql.simplified();
    if (s.size() > 300)
        s = s.left(300) + QLatin1String("...");
    return s;
}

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

// In German, what libpq's words of a refused connection mean.
QString pgConnectMeaning(const QString& libraryText)
{
    const struct {
        const char* said;
        const char* meaning;
    } reasons[] = {
        {"password authentication failed", "Benutzername oder Passwort sind falsch"},
        {"does not exist", "die Datenbank oder der Benutzer ist auf dem Server nicht vorhanden"},
        {"no pg_hba.conf entry", "der Server lässt Verbindungen von diesem Computer nicht zu"},
        {"could not translate host name", "der Name des Servers ist unbekannt"},
        {"Connection refused", "der Server nimmt keine Verbindungen an (läuft er, stimmen Server und Port?)"},
        {"No such file or directory", "der Server nimmt keine Verbindungen an (läuft er, stimmen Server und Port?)"},
        {"timeout expired", "der Server hat in der Wartezeit nicht geantwortet"},
        {"too many clients", "der Server nimmt keine weiteren Verbindungen an"},
        {"the database system is starting up", "der Server startet gerade; bitte gleich erneut versuchen"},
        {"the database system is shutting down", "der Server wird gerade beendet"},
    };
    QString meaning = QStringLiteral("der Server hat die Verbindung abgelehnt");
    for (const auto& r : reasons) {
        if (libraryText.contains(QLatin1String(r.said), Qt::CaseInsensitive)) {
            meaning = QString::fromUtf8(r.meaning);
            break;
        }
    }
    return meaning;
}

// A PostgreSQL server that refused the connection, told in English with libpq's words and in German with what
// they mean.
QString pgConnectFailure(const PgParams& pg, const QString& libraryText)
{
    const auto part = [](const QString& value, const QString& fallback) { return value.isEmpty() ? fallback : value; };
    const QString port = pg.port > 0 ? QString::number(pg.port) : QString();
    const QString meaning = pgConnectMeaning(libraryText);
    return QStringLiteral("Cannot connect to PostgreSQL (host %1 port %2 database %3): %4"
                          "\r\n\r\n"
                          "Keine Verbindung zum Datenbankserver (Server %5, Port %6, Datenbank %7): %8.")
        .arg(part(pg.host, QStringLiteral("(default)")), part(port, QStringLiteral("(default)")),
            part(pg.dbname, QStringLiteral("(default)")), libraryText,
            part(pg.host, QStringLiteral("(Standard)")), part(port, QStringLiteral("(Standard)")),
            part(pg.dbname, QStringLiteral("(Standard)")), meaning);
}

} // namespace

// ---- Database -------------------------------------------------------------------------------------------

bool Database::keyValuePairs(const QString& locator, QList<QPair<QString, QString>>& out)
{
    return parseKeyValues(locator, out);
}

bool Database::isPostgreSQLUri(const QString& locator)
{
    return isUri(locator);
}

bool Database::isPostgreSQLLocator(const QString& locator)
{
    if (isUri(locator))
        return true;
    PgParams pg;
    return parsePg(locator, pg);
}

namespace {

// A locator as read. A workstation's engine opens the same one at every call (each booking, each session check), and
// reading it anew took more of the client's time than taking up the pooled connection.
struct ReadLocator {
    bool filled = false;
    QString text;
    bool uri = false;
    bool pgForm = false; // read as a PostgreSQL locator
    PgParams pg;
    // An SQLite file named by its whole path: its key among the kept connections and its name for the system,
    // made once (a relative path's key follows the working folder and is made at each open).
    QString sqliteKey;
    QByteArray encodedPath;
};

const ReadLocator& readLocator(const QString& locator)
{
    thread_local ReadLocator last;
    if (!last.filled || last.text != locator) {
        ReadLocator read;
        read.filled = true;
        read.text = locator;
        read.uri = isUri(locator);
        read.pgForm = parsePg(locator, read.pg);
        const QString path = locator.trimmed();
        if (!read.uri && !read.pgForm && QDir::isAbsolutePath(path)) {
            read.sqliteKey = QStringLiteral("sqlite:") + QFileInfo(path).absoluteFilePath();
            read.encodedPath = QFile::encodeName(path);
        }
        last = std::move(read);
    }
    return last;
}

} // namespace

Database Database::open(const QString& locator, OpenMode mode, const QStringList& postgresSettings)
{
    // A list of 100,000 rows takes some 100 MB and gives it back when it is read again. glibc returned freed memory
    // to the system at once, so every reload faulted it in again page by page: over half the time of reading a large
    // list.
    freedmemory::keepFreedMemory();
    auto state = std::make_unique<State>();
    state->locator = locator;
    const ReadLocator& read = readLocator(locator);
    PgParams pg = read.pg;
    const bool isPg = read.uri || read.pgForm;
    if (read.uri && !read.pgForm)
        throw DbError(DbError::ConnectionFailed, QStringLiteral("Invalid PostgreSQL connection string\r\n\r\nDie Angabe des PostgreSQL-Servers ist ungültig."),
                      {}, FailureKind::NoConnection, QStringLiteral("die Angabe des Servers ist ungültig"));

    if (isPg) {
        state->backend = Backend::PostgreSQL;
        const bool readOnly = mode == OpenMode::ReadOnly;
        const bool reusable = (mode == OpenMode::Reusable || readOnly) && poolingEnabled.load();
        QStringList settings = postgresSettings;
        if (readOnly)
            settings.prepend(QStringLiteral("default_transaction_read_only=on"));
        static const QRegularExpression settingForm(QStringLiteral("^[A-Za-z_][A-Za-z0-9_.]*=[A-Za-z0-9_.+-]+$"));
        for (const QString& setting : settings) {
            if (!settingForm.match(setting).hasMatch())
                throw DbError(DbError::InvalidArgument, QStringLiteral("Not a server setting: %1").arg(setting));
            pg.options.append({QStringLiteral("options"), QStringLiteral("-c ") + setting});
        }
        // Read-only connections and those with settings of their own wait apart from the others.
        QString poolKey = locator;
        if (!postgresSettings.isEmpty())
            poolKey = QStringLiteral("settings %1: %2").arg(postgresSettings.join(QLatin1Char(' ')), locator);
        if (readOnly)
            poolKey = readOnlyPoolKey(poolKey);
        QString errorText;
        state->pg = PgIdleConnections::instance().acquire(poolKey, reusable,
                                                          [&] { return PgConnection::connect(pg, errorText); });
        if (!state->pg) {
            // A server that does not answer is told as such; where it is, the locator says.
            if (pgIsNoAnswerText(errorText))
                throw DbError(DbError::ConnectionFailed, errorText, {}, FailureKind::NoAnswer);
            throw DbError(DbError::ConnectionFailed, pgConnectFailure(pg, errorText), {}, FailureKind::NoConnection,
                          pgConnectMeaning(errorText));
        }
        state->connectionName = uniqueConnectionName();
        Database result(std::move(state));
        if (reusable)
            result.m_state->poolLocator = poolKey;
        return result;
    }

    state->backend = Backend::SQLite;
    const QString path = locator.trimmed();
    if (path.isEmpty())
        throw DbError(DbError::ConnectionFailed, QStringLiteral("No database given\r\n\r\nEs ist keine Datenbank angegeben."), {},
                      FailureKind::NoDatabase);
    // A kept connection is taken up again while the path still names the file it has open and it is idle. The
    // file's identity alone shows that it is there and no folder: each booking opens, and every look at the path
    // is a call into the system. A whole path's key and name are the locator's, made once.
    const bool readOnly = mode == OpenMode::ReadOnly;
    const bool reusable = (mode == OpenMode::Reusable || readOnly) && poolingEnabled.load();
    const bool whole = !read.sqliteKey.isEmpty();
    const QString sqliteKey = whole ? read.sqliteKey : QStringLiteral("sqlite:") + QFileInfo(path).absoluteFilePath();
    const QString poolKey = readOnly ? readOnlyPoolKey(sqliteKey) : sqliteKey;
    const FileIdentity current =
        !reusable ? FileIdentity{} : whole ? identityOf(read.encodedPath) : identityOf(QFile::encodeName(path));
    if (!(current == FileIdentity{})) {
        for (auto idle = threadPool().take(poolKey); idle; idle = threadPool().take(poolKey)) {
            if (!(idle->file == current) || !sqliteIdle(idle->handle)) {
                dropConnection(idle->handle);
                continue;
            }
            auto reused = std::make_unique<State>();
            reused->backend = Backend::SQLite;
            reused->connectionName = idle->connectionName;
            reused->locator = locator;
            reused->poolLocator = poolKey;
            reused->turn.queue = idle->queue;
            reused->file = idle->file;
            reused->sqlite = idle->handle;
            return Database(std::move(reused));
        }
    }
    const QFileInfo info(path);
    if (mode != OpenMode::CreateIfMissing && !info.exists())
        throw DbError(DbError::ConnectionFailed, QStringLiteral("Database file not found: %1\r\n\r\nDie Datenbankdatei %1 gibt es nicht.").arg(path), {},
                      FailureKind::NoDatabase, path);
    if (info.isDir())
        throw DbError(DbError::ConnectionFailed, QStringLiteral("Database path is a folder: %1\r\n\r\nDer Pfad %1 ist ein Ordner, keine Datenbankdatei.")
                              .arg(path), {}, FailureKind::PathIsFolder, path);
    if (mode == OpenMode::CreateIfMissing && !info.exists()) {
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
        state->turn.queue = writeQueueFor(canonical.isEmpty() ? QFileInfo(path).absoluteFilePath() : canonical);
    state->connectionName = uniqueConnectionName();
    state->file = identityOf(QFile::encodeName(path));
    state->sqlite = handle;
    Database result(std::move(state)); // removes the connection again if anything below throws
    try {
        registerSqliteFunctions(result.m_state->sqlite);
        if (readOnly) {
            result.exec(QStringLiteral("PRAGMA query_only=ON"));
            if (reusable)
                result.m_state->poolLocator = poolKey;
            return result;
        }
        const QVariant journal = result.scalar(QStringLiteral("PRAGMA journal_mode=WAL"));
        if (journal.toString().compare(QLatin1String("wal"), Qt::CaseInsensitive) != 0)
            throw DbError(DbError::ConnectionFailed, QStringLiteral("Cannot switch the database to WAL mode\r\n\r\nDie Datenbank lässt sich nicht in den WAL-Modus schalten."), {},
                          FailureKind::CannotOpen, path);
        result.exec(QStringLiteral("PRAGMA synchronous=FULL"));
        result.exec(QStringLiteral("PRAGMA foreign_keys=ON"));
        if (reusable)
            result.m_state->poolLocator = poolKey;
    } catch (const DbError& e) {
        if (e.number() == DbError::ConnectionFailed)
            throw;
        throw DbError(DbError::ConnectionFailed, sqliteOpenFailure(path, e.nativeCode().toInt(), e.text()),
                      e.nativeCode(), failureKindOfCode(e.nativeCode(), FailureKind::CannotOpen), path);
    }
    return result;
}

Database::Database(std::unique_ptr<State> state)
    : m_state(std::move(state))
{
}

Database::Database(Database&&) noexcept = default;
Database& Database::operator=(Database&&) noexcept = default;
Database::~Database() = default;

Database::State& Database::state() const
{
    if (!m_state || m_state->connectionName.isEmpty())
        throw DbError(DbError::ConnectionFailed, QStringLiteral("The database connection is closed\r\n\r\nDie Verbindung zur Datenbank ist geschlossen."),
                      {}, FailureKind::ConnectionLost);
    return *m_state;
}

Database::Backend Database::backend() const
{
    return state().backend;
}

bool Database::isOpen() const
{
    return m_state && !m_state->connectionName.isEmpty();
}

void Database::close()
{
    if (m_state)
        m_state->poolLocator.clear();
    m_state.reset();
}

const QString& Database::locator() const
{
    return state().locator;
}

void Database::afterCommit(std::function<void()> done)
{
    State& st = state();
    if (st.transactionDepth == 0)
        done();
    else
        st.afterCommit.push_back(std::move(done));
}

void Database::refuseCharactersInText(const QString& characters)
{
    state().refusedInText = characters;
}

QDateTime Database::storedDateTime(QStringView text)
{
    return parseStoredDateTime(text);
}

std::optional<qint64> Database::wallClockOrder(const QVariant& value)
{
    if (value.typeId() == QMetaType::QDateTime) {
        const auto* when = static_cast<const QDateTime*>(value.constData());
        if (when->isValid())
            return when->date().toJulianDay() * 86'400'000 + when->time().msecsSinceStartOfDay();
    } else if (value.typeId() == QMetaType::QString) {
        const auto* text = static_cast<const QString*>(value.constData());
        if (*text == QLatin1String("infinity"))
            return std::numeric_limits<qint64>::max();
        if (*text == QLatin1String("-infinity"))
            return std::numeric_limits<qint64>::min() + 1;
        // A time that is no local time (in the hour the clock skips) may come as its stored text.
        const QByteArray bytes = text->toLatin1();
        QDate date;
        QTime time;
        if (storedDateAndTime(bytes.constData(), bytes.size(), date, time))
            return date.toJulianDay() * 86'400'000 + time.msecsSinceStartOfDay();
    }
    return std::nullopt;
}

void Database::setLockWait(std::chrono::milliseconds wait)
{
    setLockWaitMs(int(std::min<qint64>(wait.count(), std::numeric_limits<int>::max())));
}

void Database::setAnswerWait(std::chrono::milliseconds wait)
{
    setPgAnswerWait(wait);
}

std::chrono::milliseconds Database::answerWait()
{
    return pgAnswerWait();
}

std::chrono::milliseconds longestStatementWait()
{
    return std::max(pgLongestStatementWait(), std::chrono::milliseconds(lockWaitMs()));
}

void Database::setConnectionPooling(bool enabled)
{
    poolingEnabled.store(enabled);
}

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

} // namespace dbdetail

namespace {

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

// Where the first character of the text that cannot be stored stands, or -1. One search per refused character
// (there are one or two) rather than a look-up per character of the text.
qsizetype firstRefused(QStringView text, QStringView refused)
{
    qsizetype first = text.indexOf(QChar(0));
    for (const QChar c : refused) {
        const qsizetype at = (first < 0 ? text : text.first(first)).indexOf(c);
        if (at >= 0)
            first = at;
    }
    return first;
}

void requireStorableText(const Database::State& st, const QVariantList& params)
{
    for (const QVariant& v : params) {
        if (v.typeId() != QMetaType::QString && v.typeId() != QMetaType::QChar)
            continue;
        const QString s = v.toString();
        const qsizetype bad = firstRefused(s, st.refusedInText);
        if (bad < 0)
            continue;
        throw DbError(DbError::InvalidArgument,
                      QStringLiteral("A text holds the character with code %1, which cannot be stored"
                                     "\r\n\r\n"
                                     "Ein Text enthält das Zeichen mit dem Code %1, das nicht gespeichert werden kann.")
                          .arg(s.at(bad).unicode()),
                      DbError::refusedTextCode(), FailureKind::RefusedText, QString::number(s.at(bad).unicode()));
    }
}

// The values a statement binds, after the test's statement fault and the text check; failures count against the
// connection and its transaction.
QVariantList boundValues(Database::State& st, const QString& sql, const QVariantList& params)
{
    if (StatementFault::due(st.locator)) {
        st.failed = true;
        if (st.transactionDepth > 0)
            st.transactionFailed = true;
        throw DbError(DbError::StatementFailed, QStringLiteral("Injected failure (statement: %1)").arg(firstLine(sql)));
    }
    QVariantList values;
    values.reserve(params.size());
    try {
        requireStorableText(st, params);
        for (const QVariant& v : params)
            values.append(bindValue(v, st.backend));
    } catch (const DbError&) {
        if (st.transactionDepth > 0)
            st.transactionFailed = true;
        throw;
    }
    StatementObserver::notify(sql, values);
    return values;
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

// `kind` where the code does not tell it. An SQLite file's failure names its path.
[[noreturn]] void statementFailed(Database::State& st, const QString& text, const QString& sql, const QString& code,
    std::optional<FailureKind> kind = std::nullopt, const QString& detail = {})
{
    st.failed = true;
    if (st.transactionDepth > 0)
        st.transactionFailed = true;
    const FailureKind told = kind ? *kind : failureKindOfCode(code, FailureKind::DatabaseFault);
    // A busy file is told without its path: the detail of a lock wait is the seconds waited.
    const bool named = st.backend == Database::Backend::SQLite && told != FailureKind::Busy;
    throw DbError(DbError::StatementFailed, QStringLiteral("%1 (statement: %2)").arg(text, firstLine(sql)), code, told,
        named ? st.locator.trimmed() : detail);
}

// A PostgreSQL statement's failure, a server that did not answer told as such with the seconds waited.
[[noreturn]] void pgStatementFailed(Database::State& st, const PgStatement& stmt, const QString& sql)
{
    if (stmt.noAnswer())
        statementFailed(st, stmt.errorText(), sql, stmt.errorCode(), FailureKind::NoAnswer, stmt.noAnswerSeconds());
    statementFailed(st, stmt.errorText(), sql, stmt.errorCode(), std::nullopt, stmt.lockWaitSeconds());
}

using EachRow = std::function<void(const RowCells&)>;

// The name under which the connection keeps the statement prepared, preparing it at its first use.
QByteArray preparedOn(Database::State& st, const QString& sql, int valueCount)
{
    QHash<QString, QByteArray>& prepared = st.pg->prepared;
    if (const auto found = prepared.constFind(sql); found != prepared.constEnd())
        return *found;
    const QByteArray name = "cafe_" + QByteArray::number(prepared.size() + 1);
    const PgStatement preparation(st.pg->handle(), PgStatement::Prepared{name}, sql, valueCount);
    if (!preparation.ok())
        pgStatementFailed(st, preparation, sql);
    prepared.insert(sql, name);
    return name;
}

// Rows of a long read per round trip: a block's result takes a few megabytes.
constexpr int kPgBlockRows = 10000;

// A long read on PostgreSQL inside the caller's transaction, through a cursor, a block of rows at a time to `reader`,
// each block's result freed once its rows are taken. A block is asked for only once the rows before it are read, so
// that a row the reader never came to cannot fail the caller's transaction. The read as a whole ends at the latest
// when one statement would (pgStatementLatest); a failure ends the transaction with it.
void readPgInBlocks(Database::State& st, PGconn* connection, const QString& sql, const QVariantList& values,
    PgRowReader& reader, PgTableReader* table, ResultTable* rows)
{
    const auto started = std::chrono::steady_clock::now();
    const auto latest = pgStatementLatest(connection, pgAnswerWait(), started);
    const QString fetch = QStringLiteral("FETCH %1 FROM cafe_rows").arg(kPgBlockRows);
    const QByteArray endText = QByteArrayLiteral("CLOSE cafe_rows");
    // Where the read failed anyway, its own failure is told.
    const auto end = [&](bool failing) {
        const PgStatement ending(connection, QString::fromLatin1(endText), {});
        if (!failing && !ending.ok())
            pgStatementFailed(st, ending, sql);
    };
    const auto fail = [&](const PgStatement& stmt) { pgStatementFailed(st, stmt, sql); };
    std::unique_ptr<PgStatement> block;
    // The cursor and its first block go in one round trip; with values, as libpq's pipeline.
    const QString declare = QStringLiteral("DECLARE cafe_rows NO SCROLL CURSOR FOR ") + sql;
    if (values.isEmpty()) {
        block = std::make_unique<PgStatement>(connection, declare + QStringLiteral("; ") + fetch, QVariantList(),
            nullptr, latest);
    } else if (PQenterPipelineMode(connection) == 1) {
        const int cursorSent = PgStatement::sendWithValues(connection, declare, values);
        const int fetchSent = cursorSent != 0 ? PgStatement::sendWithValues(connection, fetch, {}) : 0;
        const int synced = cursorSent != 0 && fetchSent != 0 ? PQpipelineSync(connection) : 0;
        const PgStatement cursor(connection, PgStatement::Sent{synced != 0 ? cursorSent : 0}, latest);
        block = std::make_unique<PgStatement>(connection, PgStatement::Sent{synced}, latest);
        // The pipeline's end, which answers whether its statements failed or not.
        const PgStatement pipelineEnd(connection, PgStatement::Sent{synced}, latest);
        PQexitPipelineMode(connection);
        if (!cursor.ok())
            fail(cursor);
        if (pipelineEnd.noAnswer())
            fail(pipelineEnd);
    } else {
        const PgStatement cursor(connection, declare, values, nullptr, latest);
        if (!cursor.ok())
            fail(cursor);
        block = std::make_unique<PgStatement>(connection, fetch, QVariantList(), nullptr, latest);
    }
    for (;;) {
        if (!block->ok())
            fail(*block);
        if (PQntuples(block->result()) < kPgBlockRows) {
            // The last block: the cursor is ended while its rows are made.
            const int sent = PQsendQuery(connection, endText.constData());
            reader.takeBlock(block->result());
            if (table)
                *rows = table->table(block->result());
            block.reset();
            const PgStatement ending(connection, PgStatement::Sent{sent}, std::nullopt);
            if (!ending.ok())
                pgStatementFailed(st, ending, sql);
            reader.rethrowFailure();
            return;
        }
        reader.takeBlock(block->result());
        if (reader.failed())
            break;
        if (std::chrono::steady_clock::now() >= latest) {
            const auto waited = std::chrono::duration_cast<std::chrono::milliseconds>(
                std::chrono::steady_clock::now() - started);
            end(true);
            statementFailed(st, pgCancelledText(waited) + QStringLiteral("(57014)"), sql, QStringLiteral("57014"));
        }
        block = std::make_unique<PgStatement>(connection, fetch, QVariantList(), nullptr, latest);
    }
    block.reset();
    end(false);
    reader.rethrowFailure();
}

// One statement on PostgreSQL in one round trip (a statement `prepared` once on the connection, then executed); its
// rows go into `rows` or to `each` when given. A long read (`many`) takes its rows one by one as the server sends
// them, so that the whole answer is never held beside the rows made of it: by COPY, which makes no result per row
// (libpq's single-row mode copies the column names into each row's result, a fifth of the read), or in single-row
// mode where its values cannot be written into the statement; in the caller's transaction it goes in blocks of a
// cursor instead. Returns the rows changed.
int runPg(Database::State& st, const QString& sql, const QVariantList& params, ResultTable* rows,
    const EachRow* each = nullptr, bool prepared = false, bool many = false)
{
    const QVariantList values = boundValues(st, sql, params);
    PGconn* connection = st.pg ? st.pg->handle() : nullptr;
    if (!connection)
        statementFailed(st, QStringLiteral("The database connection is closed\r\n\r\nDie Verbindung zur Datenbank ist geschlossen."), sql, {},
            FailureKind::ConnectionLost);
    // The rows are made into their form from the statement's result.
    std::optional<PgTableReader> table;
    std::optional<PgCellsReader> cells;
    PgRowReader* reader = nullptr;
    if (each)
        reader = &cells.emplace(*each);
    else if (rows)
        reader = &table.emplace();
    // A cursor's FETCH costs the server a copy of every row it sends (at load 40 a read of 50,000 rows took 1.6-2.3x
    // the statement's own), so it is taken only where the caller's transaction needs a read that stops between
    // blocks.
    if (many && reader && PQtransactionStatus(connection) != PQTRANS_IDLE) {
        if (table)
            table->keepBlocksAsTexts();
        readPgInBlocks(st, connection, sql, values, *reader, table ? &*table : nullptr, rows);
        return 0;
    }
    std::optional<PgStatement> run;
    std::optional<QByteArray> copy;
    if (many && reader && !prepared)
        copy = PgStatement::copyText(sql, values);
    if (prepared)
        run.emplace(connection, PgStatement::Prepared{preparedOn(st, sql, int(values.size()))}, values, reader);
    else if (copy)
        run.emplace(connection, PgStatement::Copy{*copy}, reader);
    else
        run.emplace(connection, sql, values, reader, std::nullopt, many);
    const PgStatement& stmt = *run;
    if (reader)
        reader->rethrowFailure();
    if (!stmt.ok())
        pgStatementFailed(st, stmt, sql);
    if (rows)
        *rows = table->table(stmt.result());
    return stmt.changes();
}

// One statement straight on SQLite's handle: rows go from the statement into the table, without Qt's row cache
// and its UTF-16 copies; or to `each` when given. Returns the rows changed.
int runSqlite(Database::State& st, const QString& sql, const QVariantList& params, ResultTable* rows,
    const EachRow* each = nullptr)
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

} // namespace

int Database::exec(const QString& sql, const QVariantList& params)
{
    State& st = state();
    if (st.backend == Backend::SQLite)
        return runSqlite(st, sql, params, nullptr);
    return runPg(st, sql, params, nullptr);
}

int Database::execAnswering(const QString& sql, const QVariantList& params, QVariantList& answered)
{
    State& st = state();
    if (st.backend != Backend::SQLite)
        throw DbError(DbError::InvalidArgument, QStringLiteral("cafe_answer is SQLite's (statement: %1)").arg(firstLine(sql)));
    QVariantList& onThread = answeredOnThisThread();
    onThread.clear();
    const int changed = runSqlite(st, sql, params, nullptr);
    answered.swap(onThread);
    onThread.clear();
    return changed;
}

ResultTable Database::query(const QString& sql, const QVariantList& params, Rows rowCount)
{
    State& st = state();
    ResultTable rows;
    if (st.backend == Backend::SQLite)
        runSqlite(st, sql, params, &rows);
    else
        runPg(st, sql, params, &rows, nullptr, false, rowCount == Rows::Many);
    // The list it replaces is freed about now.
    if (rowCount == Rows::Many)
        freedmemory::returnWhenIdle();
    return rows;
}

ResultTable Database::queryPrepared(const QString& sql, const QVariantList& params)
{
    State& st = state();
    if (st.backend == Backend::SQLite)
        return query(sql, params);
    ResultTable rows;
    runPg(st, sql, params, &rows, nullptr, true);
    return rows;
}

void Database::forEachRow(const QString& sql, const QVariantList& params, const std::function<void(const RowCells&)>& eachRow,
    Rows rowCount)
{
    State& st = state();
    const Regional::FormsHold forms;
    if (st.backend == Backend::SQLite)
        runSqlite(st, sql, params, nullptr, &eachRow);
    else
        runPg(st, sql, params, nullptr, &eachRow, false, rowCount == Rows::Many);
    // What the rows were made into replaces a list that is freed about now.
    if (rowCount == Rows::Many)
        freedmemory::returnWhenIdle();
}

qint64 Database::insert(const QString& sql, const QVariantList& params, const QString& idColumn)
{
    static const QRegularExpression identifier(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]*$"));
    if (!identifier.match(idColumn).hasMatch())
        throw DbError(DbError::InvalidArgument, QStringLiteral("Invalid id column name"));
    QString statement = sql.trimmed();
    while (statement.endsWith(u';'))
        statement.chop(1);
    statement += QStringLiteral(" RETURNING ") + idColumn;
    const ResultTable result = query(statement, params);
    bool ok = false;
    const qint64 id = result.value(0, 0).toLongLong(&ok);
    if (result.rowCount() != 1 || !ok)
        throw DbError(DbError::StatementFailed,
                      QStringLiteral("The insert returned no id (statement: %1)").arg(firstLine(sql)));
    return id;
}

QStringList Database::columnsOf(const QString& table)
{
    State& st = state();
    if (st.backend == Backend::PostgreSQL) {
        // The visible table of that name, spelled as given before one that differs in case only.
        const ResultTable rows = query(QStringLiteral(
            "SELECT a.attname FROM pg_attribute a JOIN ("
            "SELECT c.oid FROM pg_class c WHERE c.relkind IN ('r', 'p') AND pg_table_is_visible(c.oid) "
            "AND lower(c.relname) = lower(?) ORDER BY c.relname = ? DESC, c.relname LIMIT 1) t ON a.attrelid = t.oid "
            "WHERE a.attnum > 0 AND NOT a.attisdropped ORDER BY a.attnum"),
            {table, table});
        QStringList columns;
        for (const ResultRow& row : rows.rows())
            columns.append(row.value(0).toString());
        return columns;
    }
    // Only a name the database itself lists is looked up, by the database's own spelling.
    const ResultTable tables = query(QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table' "
                                                    "UNION ALL SELECT name FROM sqlite_temp_master WHERE type = 'table'"));
    for (const ResultRow& row : tables.rows()) {
        const QString name = row.value(0).toString();
        if (name.compare(table, Qt::CaseInsensitive) != 0)
            continue;
        const ResultTable info = query(QStringLiteral("SELECT name FROM pragma_table_info(?) ORDER BY cid"), {name});
        QStringList columns;
        for (const ResultRow& column : info.rows())
            columns.append(column.value(0).toString());
        return columns;
    }
    return {};
}

QVariant Database::scalar(const QString& sql, const QVariantList& params)
{
    return query(sql, params).value(0, 0);
}

} // namespace cafe
