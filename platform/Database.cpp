#include "platform/Database.h"
#include "platform/DatabaseBackends.h"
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

namespace dbdetail {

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

} // namespace dbdetail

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
    const bool isPg = read.uri || read.pgForm;
    if (read.uri && !read.pgForm)
        throw DbError(DbError::ConnectionFailed, QStringLiteral("Invalid PostgreSQL connection string\r\n\r\nDie Angabe des PostgreSQL-Servers ist ungültig."),
                      {}, FailureKind::NoConnection, QStringLiteral("die Angabe des Servers ist ungültig"));

    if (isPg) {
        const QString poolKey = connectPostgreSQL(*state, read.pg, mode, postgresSettings);
        Database result(std::move(state));
        if (!poolKey.isEmpty())
            result.m_state->poolLocator = poolKey;
        return result;
    }

    SqliteOpening opening = openSqliteFile(*state, read.sqliteKey, read.encodedPath, mode);
    if (opening.reused)
        return Database(std::move(opening.reused));
    Database result(std::move(state)); // removes the connection again if anything below throws
    setUpSqlite(result, opening.handle, opening.path, mode == OpenMode::ReadOnly);
    if (!opening.poolKey.isEmpty())
        result.m_state->poolLocator = opening.poolKey;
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

namespace {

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

} // namespace

namespace dbdetail {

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

// `kind` where the code does not tell it. An SQLite file's failure names its path.
[[noreturn]] void statementFailed(Database::State& st, const QString& text, const QString& sql, const QString& code,
    std::optional<FailureKind> kind, const QString& detail)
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

} // namespace dbdetail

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
