#pragma once

// One statement on a PostgreSQL connection's own libpq handle: the values go with the statement in one round trip
// (no PREPARE, EXECUTE and DEALLOCATE of Qt's driver), and the rows straight into a ResultTable.

#include "platform/Database.h"
#include "platform/DbValues.h"
#include "platform/ResultTable.h"

#include <QString>
#include <QVariantList>

#include <chrono>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include <libpq-fe.h>

namespace cafe::dbdetail {

class PgCells;

// Takes the rows of a statement from its result as the server sent it.
class PgRowReader {
public:
    virtual ~PgRowReader() = default;
    // A row of `result`. What it throws ends the reading: the rest of the answer is read and dropped, and
    // rethrowFailure() throws it afterwards.
    virtual void read(const PGresult* result, int row) = 0;
    // A text of several statements gives the rows of its last one, as PQexec does: each statement starts over.
    // (The cells reader hands out every row: it takes one statement.)
    virtual void restart() = 0;

    // Each result as pgAwaitResult hands it over, all the statement's rows in it.
    void take(const PGresult* result) noexcept;
    // The rows of one block of a cursor's rows, which go on from the block before.
    void takeBlock(const PGresult* result) noexcept;
    bool failed() const { return bool(m_failure); }
    void rethrowFailure() const;

private:
    std::exception_ptr m_failure;
    bool m_statementStarts = true;
};

// The rows into a table, typed as PgStatement::cellValue types them.
class PgTableReader final : public PgRowReader {
public:
    void read(const PGresult* result, int row) override;
    void restart() override;
    // The rows read; the columns of `last`, the statement's result after its rows, when no row came.
    ResultTable table(const PGresult* last);

private:
    ResultTable m_table;
    std::vector<Oid> m_types;
    std::vector<ColumnTexts> m_texts;
    std::vector<StoredDays> m_days;
    bool m_started = false;
};

// Each row handed to eachRow as RowCells. eachRow must not use the connection, which is still reading.
class PgCellsReader final : public PgRowReader {
public:
    explicit PgCellsReader(const std::function<void(const RowCells&)>& eachRow);
    ~PgCellsReader() override;
    void read(const PGresult* result, int row) override;
    void restart() override {}

private:
    const std::function<void(const RowCells&)>& m_eachRow;
    std::vector<Oid> m_types;
    std::unique_ptr<PgCells> m_cells;
};

class PgStatement {
public:
    // Values as bindValue() gives them: NULL, bool, qint64, double, QString, QByteArray. Without values the
    // statement goes as simple text, so that statements PostgreSQL cannot take with parameters still run.
    // `latest`: the end of the wait for a server that works on it, when it is one round trip of several that share
    // one statement's bound (pgStatementLatest). `rowByRow`: the rows go to `reader` one by one as they come (libpq's
    // single-row mode), so that the whole answer is never held.
    PgStatement(PGconn* connection, const QString& sql, const QVariantList& values, PgRowReader* reader = nullptr,
        std::optional<std::chrono::steady_clock::time_point> latest = std::nullopt, bool rowByRow = false);
    // A statement the connection keeps prepared under a name of its own.
    struct Prepared {
        QByteArray name;
    };
    // Prepares `sql` with `valueCount` values under the name, the values' types taken from the statement.
    PgStatement(PGconn* connection, const Prepared& statement, const QString& sql, int valueCount);
    // Executes the prepared statement with the values.
    PgStatement(PGconn* connection, const Prepared& statement, const QVariantList& values,
        PgRowReader* reader = nullptr);
    // The answer to a statement the caller sent itself earlier (PQsendQuery's return in `sent`), taken now.
    struct Sent {
        int sent;
    };
    PgStatement(PGconn* connection, Sent statement, std::optional<std::chrono::steady_clock::time_point> latest);
    // Sends the statement with its values, as the first constructor does, in the extended protocol also without
    // values (as a pipeline takes them); returns what libpq's call returned.
    static int sendWithValues(PGconn* connection, const QString& sql, const QVariantList& values);
    ~PgStatement() { PQclear(m_result); }
    PgStatement(const PgStatement&) = delete;
    PgStatement& operator=(const PgStatement&) = delete;

    bool ok() const { return m_ok; }
    int changes() const;
    // After a failure: the server's message with its SQLSTATE, and the SQLSTATE alone.
    const QString& errorText() const { return m_errorText; }
    const QString& errorCode() const { return m_errorCode; }
    // Whether the failure is that the server did not answer in time, and the seconds it was waited for (German).
    bool noAnswer() const { return m_noAnswer; }
    const QString& noAnswerSeconds() const { return m_noAnswerSeconds; }
    // After a lock wait the server gave up: the seconds it was waited for (German); empty otherwise.
    const QString& lockWaitSeconds() const { return m_lockWaitSeconds; }

    // A cell that is not NULL, from the server's text of it, typed by its column's type as Qt's driver typed it,
    // timestamps as local wall-clock time; its text made through `texts` and its date through `days` when given.
    static QVariant cellValue(const char* text, int length, Oid type, dbdetail::ColumnTexts* texts = nullptr,
        dbdetail::StoredDays* days = nullptr);
    const PGresult* result() const { return m_result; }

private:
    // Takes the answer to what was just sent (nothing when `sent` is 0), within the answer wait, and its failure if
    // any; a server that does not answer in time leaves the connection cut. The rows go to `reader` when given.
    void awaitAnswer(int sent, PgRowReader* reader = nullptr,
        std::optional<std::chrono::steady_clock::time_point> latest = std::nullopt, bool rowByRow = false);

    PGconn* m_connection;
    PGresult* m_result = nullptr;
    bool m_ok = false;
    QString m_errorText;
    QString m_errorCode;
    bool m_noAnswer = false;
    QString m_noAnswerSeconds;
    QString m_lockWaitSeconds;
};

} // namespace cafe::dbdetail
