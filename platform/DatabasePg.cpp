// The PostgreSQL part of a database connection: connecting and running statements.

#include "platform/Database.h"
#include "platform/DatabaseBackends.h"
#include "common/FreedMemory.h"
#include "platform/DatabaseState.h"
#include "platform/DbConnectionPool.h"
#include "platform/DbValues.h"
#include "platform/PgConnection.h"
#include "platform/PgStatement.h"

#include <QRegularExpression>

#include <optional>

namespace cafe {

using namespace dbdetail;

namespace {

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

// A PostgreSQL statement's failure, a server that did not answer told as such with the seconds waited.
[[noreturn]] void pgStatementFailed(Database::State& st, const PgStatement& stmt, const QString& sql)
{
    if (stmt.noAnswer())
        statementFailed(st, stmt.errorText(), sql, stmt.errorCode(), FailureKind::NoAnswer, stmt.noAnswerSeconds());
    statementFailed(st, stmt.errorText(), sql, stmt.errorCode(), std::nullopt, stmt.lockWaitSeconds());
}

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

} // namespace

namespace dbdetail {

QString connectPostgreSQL(Database::State& state, PgParams pg, Database::OpenMode mode, const QStringList& postgresSettings)
{
    state.backend = Database::Backend::PostgreSQL;
    const bool readOnly = mode == Database::OpenMode::ReadOnly;
    const bool reusable = (mode == Database::OpenMode::Reusable || readOnly) && poolingEnabled.load();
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
    QString poolKey = state.locator;
    if (!postgresSettings.isEmpty())
        poolKey = QStringLiteral("settings %1: %2").arg(postgresSettings.join(QLatin1Char(' ')), state.locator);
    if (readOnly)
        poolKey = readOnlyPoolKey(poolKey);
    QString errorText;
    state.pg = PgIdleConnections::instance().acquire(poolKey, state.locator, reusable,
                                                      [&] { return PgConnection::connect(pg, errorText); });
    if (!state.pg) {
        // A server that does not answer is told as such; where it is, the locator says.
        // With the seconds, as a statement's: the message names how long the connect waited.
        if (pgIsNoAnswerText(errorText))
            throw DbError(DbError::ConnectionFailed, errorText, {}, FailureKind::NoAnswer,
                          pgNoAnswerSecondsGerman(errorText));
        throw DbError(DbError::ConnectionFailed, pgConnectFailure(pg, errorText), {}, FailureKind::NoConnection,
                      pgConnectMeaning(errorText));
    }
    state.connectionName = uniqueConnectionName();
    return reusable ? poolKey : QString();
}

// One statement on PostgreSQL in one round trip (a statement `prepared` once on the connection, then executed); its
// rows go into `rows` or to `each` when given. A long read (`many`) takes its rows one by one as the server sends
// them, so that the whole answer is never held beside the rows made of it: by COPY, which makes no result per row
// (libpq's single-row mode copies the column names into each row's result, a fifth of the read), or in single-row
// mode where its values cannot be written into the statement; in the caller's transaction it goes in blocks of a
// cursor instead. Returns the rows changed.
int runPg(Database::State& st, const QString& sql, const QVariantList& params, ResultTable* rows,
    const EachRow* each, bool prepared, bool many)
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

} // namespace dbdetail

} // namespace cafe
