#pragma once

// One statement on a PostgreSQL connection's own libpq handle: the values go with the statement in one round trip
// (no PREPARE, EXECUTE and DEALLOCATE of Qt's driver), and the rows straight into a ResultTable.

#include "platform/Database.h"
#include "platform/DbValues.h"
#include "platform/ResultTable.h"

#include <QString>
#include <QVariantList>

#include <algorithm>
#include <chrono>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include <libpq-fe.h>

namespace cafe::dbdetail {

class PgCells;

// A row as a COPY's text form gives it: its cells with the escapes undone, each ending in a zero byte as in a
// statement's result.
class PgCopyRow {
public:
    // The cells are cut from a copy of the line; they stay valid until the next parse. False when the line does not
    // hold `columns` cells.
    bool parse(const char* line, int length, int columns);
    bool isNull(int column) const { return m_cells[std::size_t(column)].length < 0; }
    const char* text(int column) const { return m_kept.data() + m_cells[std::size_t(column)].at; }
    // 0 for NULL.
    int length(int column) const { return std::max(m_cells[std::size_t(column)].length, 0); }

private:
    std::vector<char> m_kept;
    std::vector<detail::TextCells::Cell> m_cells;
};

// Takes the rows of a statement from its result as the server sent it.
class PgRowReader {
public:
    virtual ~PgRowReader() = default;
    // A row of `result`. What it throws ends the reading: the rest of the answer is read and dropped, and
    // rethrowFailure() throws it afterwards.
    virtual void read(const PGresult* result, int row) = 0;
    // The rows of a COPY: the columns from a result of the same statement, then each row as it comes; what they
    // throw ends the reading as read()'s does.
    virtual void describe(const PGresult* columns) = 0;
    virtual void read(const PgCopyRow& row) = 0;
    // A COPY line read straight from its text, whose bytes are the reader's to change (with a byte of room at
    // line[length]); false leaves it to read(const PgCopyRow&). What it throws ends the reading as read()'s does.
    virtual bool readLine(char* line, int length);
    // A text of several statements gives the rows of its last one, as PQexec does: each statement starts over.
    // (The cells reader hands out every row: it takes one statement.)
    virtual void restart() = 0;

    // Each result as pgAwaitResult hands it over, all the statement's rows in it.
    void take(const PGresult* result) noexcept;
    // The rows of one block of a cursor's rows, which go on from the block before.
    void takeBlock(const PGresult* result) noexcept;
    // The columns of the rows a COPY sends, then each line of its text form.
    void takeColumns(const PGresult* columns) noexcept;
    void takeLine(char* line, int length) noexcept;
    bool failed() const { return bool(m_failure); }
    void rethrowFailure() const;

private:
    std::exception_ptr m_failure;
    bool m_statementStarts = true;
    PgCopyRow m_copyRow;
    int m_copyColumns = -1;
};

// The rows into a table, typed as PgStatement::cellValue types them.
class PgTableReader final : public PgRowReader {
public:
    void read(const PGresult* result, int row) override;
    void describe(const PGresult* columns) override;
    void read(const PgCopyRow& row) override;
    bool readLine(char* line, int length) override;
    void restart() override;
    // The rows read; the columns of `last`, the statement's result after its rows, when no row came.
    ResultTable table(const PGresult* last);
    // The rows of a cursor's blocks kept as their texts until read, as a COPY's are.
    void keepBlocksAsTexts() { m_blocksAsTexts = true; }

private:
    void setColumns(const PGresult* columns);
    void keepTextRows();

    ResultTable m_table;
    std::vector<Oid> m_types;
    std::vector<ColumnTexts> m_texts;
    std::vector<StoredDays> m_days;
    bool m_textRows = false; // a COPY's or a cursor's rows, kept as their texts
    bool m_blocksAsTexts = false;
    bool m_started = false;
};

// Each row handed to eachRow as RowCells. eachRow must not use the connection, which is still reading.
class PgCellsReader final : public PgRowReader {
public:
    explicit PgCellsReader(const std::function<void(const RowCells&)>& eachRow);
    ~PgCellsReader() override;
    void read(const PGresult* result, int row) override;
    void describe(const PGresult* columns) override;
    void read(const PgCopyRow& row) override;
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
    // A long read as COPY's text (copyText()): the columns and then each row go to `reader` as they come, with no
    // result per row.
    struct Copy {
        QByteArray text;
    };
    PgStatement(PGconn* connection, const Copy& statement, PgRowReader* reader);
    // The text that reads `select` by COPY, its "?" taking the `values` written into it, or nothing where that is
    // not sure to read what the statement with its values reads: a text of several statements, or a value that is
    // a text with more than digits, signs, points, colons and spaces (so that no value can change the statement).
    static std::optional<QByteArray> copyText(const QString& select, const QVariantList& values);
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
    enum class Rows { Whole, OneByOne, Copied };
    void awaitAnswer(int sent, PgRowReader* reader = nullptr,
        std::optional<std::chrono::steady_clock::time_point> latest = std::nullopt, Rows rows = Rows::Whole);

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
