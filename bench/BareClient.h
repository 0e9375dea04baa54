#pragma once

// The anchors of the benchmarks: what a person would write with the bare client library alone, on a connection
// opened once outside the timing. Each statement is typed here by hand, never taken from the engine; each value is
// read by its type and thrown away. "?" placeholders serve both backends.

#include "platform/DbWriteQueue.h"

#include <QByteArray>
#include <QDateTime>
#include <QElapsedTimer>
#include <QFile>
#include <QString>

#include <libpq-fe.h>
#include <sqlite3.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <variant>
#include <vector>

namespace cafe::bench {

using BareValue = std::variant<std::nullptr_t, long long, double, std::string>;

// One statement with its values.
struct BareQuery {
    std::string sql;
    std::vector<BareValue> values;
};

// A row's values' texts as one record: the values' bytes put together with the record separator between them and
// made into one text (one decoding and one allocation a row, as the engine writes a record from a row's cells).
class RowText {
public:
    void add(const char* value, int length)
    {
        if (m_values++ > 0)
            m_bytes += '\x02';
        if (value)
            m_bytes.append(value, std::size_t(length));
    }
    // The row's record made; the length of its text.
    std::size_t made()
    {
        const std::size_t length = std::size_t(QString::fromUtf8(m_bytes.data(), qsizetype(m_bytes.size())).size());
        m_bytes.clear();
        m_values = 0;
        return length;
    }

private:
    std::string m_bytes;
    int m_values = 0;
};

class BareSqlite {
public:
    explicit BareSqlite(const QString& path)
    {
        if (sqlite3_open_v2(QFile::encodeName(path).constData(), &m_db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK)
            throw std::runtime_error(std::string("sqlite3_open_v2: ") + sqlite3_errmsg(m_db));
        // The engine's busy handling: its wait for other programs' locks, set before the first statement, since
        // switching the journal mode already takes a lock that hundreds of programs starting at once contend for.
        sqlite3_busy_timeout(m_db, dbdetail::lockWaitMs());
        char* error = nullptr;
        if (sqlite3_exec(m_db, "PRAGMA journal_mode=WAL; PRAGMA synchronous=FULL", nullptr, nullptr, &error)
            != SQLITE_OK) {
            const std::string text = error ? error : sqlite3_errmsg(m_db);
            sqlite3_free(error);
            sqlite3_close(m_db);
            throw std::runtime_error("PRAGMA journal_mode=WAL: " + text);
        }
    }
    ~BareSqlite()
    {
        for (const auto& kept : m_kept)
            sqlite3_finalize(kept.second);
        sqlite3_close(m_db);
    }
    BareSqlite(const BareSqlite&) = delete;
    BareSqlite& operator=(const BareSqlite&) = delete;

    // The columns of the last select.
    int columns() const { return m_columns; }
    sqlite3* handle() const { return m_db; }

    // With texts on, select() makes each value's text as a list shows it (a QString), rather than reading it by
    // its type: a reader that shows every value does that much for each.
    void makeTexts(bool on) { m_texts = on; }
    // With records on as well, one text a row instead: its values' texts split by the record separator, as a list
    // that comes as its records (the payments) has them.
    void makeRecords(bool on) { m_records = on; }

    // The rows of one statement, each value read by its type (or made into its text, see makeTexts).
    long long select(const BareQuery& q)
    {
        return select(q, [this](sqlite3_stmt* stmt) {
            const int columns = sqlite3_column_count(stmt);
            for (int c = 0; c < columns; ++c) {
                if (m_texts) {
                    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt, c));
                    if (m_records)
                        m_rowText.add(text, text ? sqlite3_column_bytes(stmt, c) : 0);
                    else if (text)
                        m_sink += std::size_t(QString::fromUtf8(text, sqlite3_column_bytes(stmt, c)).size());
                    continue;
                }
                switch (sqlite3_column_type(stmt, c)) {
                case SQLITE_INTEGER:
                    m_sink += std::size_t(sqlite3_column_int64(stmt, c));
                    break;
                case SQLITE_FLOAT:
                    m_sink += std::size_t(sqlite3_column_double(stmt, c));
                    break;
                case SQLITE_TEXT:
                    m_sink += std::size_t(sqlite3_column_bytes(stmt, c)) + *sqlite3_column_text(stmt, c);
                    break;
                default:
                    break;
                }
            }
            if (m_texts && m_records)
                m_sink += m_rowText.made();
        });
    }

    // The rows of one statement, each handed to eachRow(stmt).
    template <class EachRow>
    long long select(const BareQuery& q, EachRow&& eachRow)
    {
        sqlite3_stmt* stmt = prepare(q);
        m_columns = sqlite3_column_count(stmt);
        long long rows = 0;
        int rc = SQLITE_ROW;
        while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
            ++rows;
            eachRow(stmt);
        }
        finish(stmt, rc);
        return rows;
    }

    // Rows changed by one statement.
    int exec(const BareQuery& q)
    {
        sqlite3_stmt* stmt = prepare(q);
        int rc = SQLITE_ROW;
        while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
        }
        finish(stmt, rc);
        return sqlite3_changes(m_db);
    }

    // The row ID of the last row this connection inserted.
    long long lastInsertRowId() const { return sqlite3_last_insert_rowid(m_db); }

    // A write transaction: the lock taken at its start, as a writer does to avoid deadlocking a reader's upgrade.
    void begin() { exec({"BEGIN IMMEDIATE", {}}); }
    void commit() { exec({"COMMIT", {}}); }
    void rollback() { sqlite3_exec(m_db, "ROLLBACK", nullptr, nullptr, nullptr); }

private:
    // Each statement is prepared once and kept on the connection, as a program that repeats it would.
    sqlite3_stmt* prepare(const BareQuery& q)
    {
        sqlite3_stmt*& stmt = m_kept[q.sql];
        if (!stmt && sqlite3_prepare_v2(m_db, q.sql.c_str(), int(q.sql.size()), &stmt, nullptr) != SQLITE_OK) {
            m_kept.erase(q.sql);
            throw std::runtime_error(std::string("sqlite3_prepare_v2: ") + sqlite3_errmsg(m_db) + " in " + q.sql);
        }
        sqlite3_clear_bindings(stmt);
        for (std::size_t i = 0; i < q.values.size(); ++i) {
            const int at = int(i) + 1;
            const BareValue& v = q.values[i];
            if (const auto* n = std::get_if<long long>(&v))
                sqlite3_bind_int64(stmt, at, *n);
            else if (const auto* d = std::get_if<double>(&v))
                sqlite3_bind_double(stmt, at, *d);
            else if (const auto* s = std::get_if<std::string>(&v))
                sqlite3_bind_text(stmt, at, s->c_str(), int(s->size()), SQLITE_STATIC);
            else
                sqlite3_bind_null(stmt, at);
        }
        return stmt;
    }

    void finish(sqlite3_stmt* stmt, int rc)
    {
        sqlite3_reset(stmt);
        if (rc != SQLITE_DONE)
            throw std::runtime_error(std::string("sqlite3_step: ") + sqlite3_errmsg(m_db));
    }

    sqlite3* m_db = nullptr;
    std::map<std::string, sqlite3_stmt*> m_kept;
    std::size_t m_sink = 0;
    bool m_texts = false;
    bool m_records = false;
    RowText m_rowText;
    int m_columns = 0; // of the last select
};

class BarePg {
public:
    explicit BarePg(const QString& locator) : m_conn(PQconnectdb(locator.toUtf8().constData()))
    {
        if (PQstatus(m_conn) != CONNECTION_OK)
            throw std::runtime_error(std::string("PQconnectdb: ") + PQerrorMessage(m_conn));
    }
    ~BarePg() { PQfinish(m_conn); }
    BarePg(const BarePg&) = delete;
    BarePg& operator=(const BarePg&) = delete;

    // The columns of the last select.
    int columns() const { return m_columns; }

    // With texts on, the selects make each value's text as a list shows it (a QString), rather than touching it.
    void makeTexts(bool on) { m_texts = on; }
    // With records on as well, one text a row instead: its values' texts split by the record separator, as a list
    // that comes as its records (the payments) has them.
    void makeRecords(bool on) { m_records = on; }

    long long select(const BareQuery& q)
    {
        return select(q, [this](PGresult* r, int row) {
            const int columns = PQnfields(r);
            for (int c = 0; c < columns; ++c)
                take(PQgetisnull(r, row, c) ? nullptr : PQgetvalue(r, row, c), PQgetlength(r, row, c));
            rowEnded();
        });
    }

    // The rows of one statement, each handed to eachRow(result, row).
    template <class EachRow>
    long long select(const BareQuery& q, EachRow&& eachRow)
    {
        PGresult* r = run(q, PGRES_TUPLES_OK);
        m_columns = PQnfields(r);
        const int rows = PQntuples(r);
        for (int row = 0; row < rows; ++row)
            eachRow(r, row);
        PQclear(r);
        return rows;
    }

    // The rows of one statement as the server sends them, one result per row (libpq's single-row mode), each
    // value read as select() reads it.
    long long selectSingleRow(const BareQuery& q)
    {
        send(q);
        if (PQsetSingleRowMode(m_conn) != 1)
            throw std::runtime_error("PQsetSingleRowMode refused");
        long long rows = 0;
        std::string error;
        while (PGresult* r = PQgetResult(m_conn)) {
            const ExecStatusType status = PQresultStatus(r);
            if (status == PGRES_SINGLE_TUPLE) {
                ++rows;
                m_columns = PQnfields(r);
                for (int c = 0, columns = PQnfields(r); c < columns; ++c)
                    take(PQgetisnull(r, 0, c) ? nullptr : PQgetvalue(r, 0, c), PQgetlength(r, 0, c));
                rowEnded();
            } else if (status != PGRES_TUPLES_OK && error.empty()) {
                error = PQresultErrorMessage(r);
            }
            PQclear(r);
        }
        if (!error.empty())
            throw std::runtime_error("PQgetResult: " + error + " in " + q.sql);
        return rows;
    }

    // The rows of one statement by COPY (SELECT ...) TO STDOUT in its text form, each line as libpq hands it out and
    // each value's start found; the values written into the statement (the bench's own, escaped by libpq).
    long long selectCopy(const BareQuery& q)
    {
        std::string sql;
        std::size_t n = 0;
        for (const char c : q.sql) {
            if (c != '?' || n >= q.values.size()) {
                sql += c;
                continue;
            }
            const BareValue& v = q.values[n++];
            if (const auto* i = std::get_if<long long>(&v))
                sql += std::to_string(*i);
            else if (const auto* d = std::get_if<double>(&v))
                sql += QByteArray::number(*d, 'g', 17).toStdString();
            else if (const auto* t = std::get_if<std::string>(&v)) {
                char* literal = PQescapeLiteral(m_conn, t->c_str(), t->size());
                sql += literal;
                PQfreemem(literal);
            } else
                sql += "NULL";
        }
        PGresult* started = PQexec(m_conn, ("COPY (" + sql + ") TO STDOUT").c_str());
        const bool copying = PQresultStatus(started) == PGRES_COPY_OUT;
        m_columns = PQnfields(started);
        PQclear(started);
        if (!copying)
            throw std::runtime_error(std::string("COPY: ") + PQerrorMessage(m_conn) + " in " + q.sql);
        long long rows = 0;
        char* line = nullptr;
        int length = 0;
        while ((length = PQgetCopyData(m_conn, &line, 0)) > 0) {
            ++rows;
            // The line ends in a newline; a value runs to the next tab. (The bench's values hold no escapes.)
            const char* end = line + length - (line[length - 1] == '\n' ? 1 : 0);
            for (const char* p = line; p && p <= end;) {
                const char* tab = static_cast<const char*>(std::memchr(p, '\t', std::size_t(end - p)));
                const char* valueEnd = tab ? tab : end;
                if (!m_texts)
                    m_sink += std::size_t(*p);
                else
                    take(valueEnd - p == 2 && p[0] == '\\' && p[1] == 'N' ? nullptr : p, int(valueEnd - p));
                p = tab ? tab + 1 : nullptr;
            }
            rowEnded();
            PQfreemem(line);
        }
        PGresult* end = PQgetResult(m_conn);
        const bool ok = PQresultStatus(end) == PGRES_COMMAND_OK;
        PQclear(end);
        while (PGresult* more = PQgetResult(m_conn))
            PQclear(more);
        if (!ok)
            throw std::runtime_error(std::string("COPY: ") + PQerrorMessage(m_conn) + " in " + q.sql);
        return rows;
    }

    int exec(const BareQuery& q)
    {
        PGresult* r = run(q, PGRES_COMMAND_OK);
        const int changed = std::atoi(PQcmdTuples(r));
        PQclear(r);
        return changed;
    }

    void begin() { exec({"BEGIN", {}}); }
    void commit() { exec({"COMMIT", {}}); }
    void rollback() { PQclear(PQexec(m_conn, "ROLLBACK")); }

private:
    // "?" becomes $1, $2 ... (the statements here hold no "?" inside quotes).
    static std::string numbered(const std::string& text)
    {
        std::string sql;
        int n = 0;
        for (const char c : text) {
            if (c == '?')
                sql.append(1, '$').append(std::to_string(++n));
            else
                sql.push_back(c);
        }
        return sql;
    }

    // A statement's values as libpq takes them: texts, NULL as a null pointer.
    struct ValueTexts {
        explicit ValueTexts(const std::vector<BareValue>& given)
        {
            texts.reserve(given.size());
            for (const BareValue& v : given) {
                if (const auto* i = std::get_if<long long>(&v))
                    texts.push_back(std::to_string(*i));
                else if (const auto* d = std::get_if<double>(&v))
                    texts.push_back(QByteArray::number(*d, 'g', 17).toStdString());
                else if (const auto* s = std::get_if<std::string>(&v))
                    texts.push_back(*s);
                else
                    texts.emplace_back();
                values.push_back(std::holds_alternative<std::nullptr_t>(v) ? nullptr : texts.back().c_str());
            }
        }
        std::vector<std::string> texts;
        std::vector<const char*> values;
    };

    // Sends a statement without waiting for its answer (unnamed, not kept).
    void send(const BareQuery& q)
    {
        const ValueTexts v(q.values);
        if (PQsendQueryParams(m_conn, numbered(q.sql).c_str(), int(v.values.size()), nullptr, v.values.data(), nullptr,
                nullptr, 0)
            != 1)
            throw std::runtime_error(std::string("PQsendQueryParams: ") + PQerrorMessage(m_conn));
    }

    PGresult* run(const BareQuery& q, ExecStatusType expected)
    {
        const std::string sql = numbered(q.sql);
        const ValueTexts texts(q.values);
        const std::vector<const char*>& values = texts.values;
        PGresult* r = nullptr;
        if (values.empty()) {
            r = PQexecParams(m_conn, sql.c_str(), 0, nullptr, nullptr, nullptr, nullptr, 0);
        } else {
            // A statement with values is prepared once and kept on the connection, as a program that repeats it would.
            auto kept = m_kept.find(sql);
            if (kept == m_kept.end()) {
                const std::string name = "kept" + std::to_string(m_kept.size());
                PGresult* prepared = PQprepare(m_conn, name.c_str(), sql.c_str(), int(values.size()), nullptr);
                const bool ok = PQresultStatus(prepared) == PGRES_COMMAND_OK;
                const std::string error = PQresultErrorMessage(prepared);
                PQclear(prepared);
                if (!ok)
                    throw std::runtime_error("PQprepare: " + error + " in " + q.sql);
                kept = m_kept.emplace(sql, name).first;
            }
            r = PQexecPrepared(m_conn, kept->second.c_str(), int(values.size()), values.data(), nullptr, nullptr, 0);
        }
        if (PQresultStatus(r) != expected && !(expected == PGRES_COMMAND_OK && PQresultStatus(r) == PGRES_TUPLES_OK)) {
            const std::string error = PQresultErrorMessage(r);
            PQclear(r);
            throw std::runtime_error("PQexecParams: " + error + " in " + q.sql);
        }
        return r;
    }

    // One value as the server sent it (null for NULL): touched, made into its text, or added to its row's.
    void take(const char* value, int length)
    {
        if (m_texts && m_records)
            m_rowText.add(value, value ? length : 0);
        else if (!value)
            return;
        else if (m_texts)
            m_sink += std::size_t(QString::fromUtf8(value, length).size());
        else
            m_sink += std::size_t(length) + std::size_t(*value);
    }
    void rowEnded()
    {
        if (m_texts && m_records)
            m_sink += m_rowText.made();
    }

    PGconn* m_conn;
    std::map<std::string, std::string> m_kept; // statement -> its prepared name
    std::size_t m_sink = 0;
    bool m_texts = false;
    bool m_records = false;
    RowText m_rowText;
    int m_columns = 0; // of the last select
};

// The bare client of a backend on a kept connection.
class Bare {
public:
    Bare(const QString& locator, bool pg)
    {
        if (pg)
            m_pg = std::make_unique<BarePg>(locator);
        else
            m_sqlite = std::make_unique<BareSqlite>(locator);
    }
    bool pg() const { return m_pg != nullptr; }
    // The columns of the last select.
    int columns() const { return m_pg ? m_pg->columns() : m_sqlite->columns(); }
    // Every value of the selects without a row handler made into its text, as a list shows it.
    void makeTexts(bool on) { m_pg ? m_pg->makeTexts(on) : m_sqlite->makeTexts(on); }
    // With texts on, one text a row of its values split by the record separator, as a list of records has them.
    void makeRecords(bool on) { m_pg ? m_pg->makeRecords(on) : m_sqlite->makeRecords(on); }
    long long select(const BareQuery& q) { return m_pg ? m_pg->select(q) : m_sqlite->select(q); }
    // Row by row as the server sends them: libpq's single-row mode; sqlite3 steps row by row anyway.
    long long selectSingleRow(const BareQuery& q) { return m_pg ? m_pg->selectSingleRow(q) : m_sqlite->select(q); }
    // By COPY's text form on PostgreSQL; sqlite3 has none and reads as select() does.
    long long selectCopy(const BareQuery& q) { return m_pg ? m_pg->selectCopy(q) : m_sqlite->select(q); }
    // eachRow takes (sqlite3_stmt*) on SQLite and (PGresult*, int row) on PostgreSQL.
    template <class EachRow>
    long long select(const BareQuery& q, EachRow&& eachRow)
    {
        return m_pg ? m_pg->select(q, eachRow) : m_sqlite->select(q, eachRow);
    }
    int exec(const BareQuery& q) { return m_pg ? m_pg->exec(q) : m_sqlite->exec(q); }
    void begin() { m_pg ? m_pg->begin() : m_sqlite->begin(); }
    void commit() { m_pg ? m_pg->commit() : m_sqlite->commit(); }
    void rollback() { m_pg ? m_pg->rollback() : m_sqlite->rollback(); }

    // One booking: a bare UPDATE of the row, committed. Its fastest form on SQLite (WAL, synchronous FULL) is the
    // UPDATE alone in autocommit, which commits as it ends with no BEGIN and COMMIT to step through (some 8% fewer
    // instructions than BEGIN IMMEDIATE, UPDATE, COMMIT); the benchmarks time both and hold the engine against the
    // faster. PostgreSQL: one UPDATE in autocommit.
    enum class SqliteBooking { Autocommit, Immediate };
    static constexpr const char* bookingStatement = "UPDATE Tbl_Accounts SET AccountAmount = AccountAmount - ? WHERE ID = ?";
    static const char* bookingAnchorText(bool pg, SqliteBooking form = SqliteBooking::Autocommit)
    {
        if (pg)
            return "UPDATE Tbl_Accounts SET AccountAmount = AccountAmount - $1 WHERE ID = $2 (libpq, prepared once, "
                   "autocommit)";
        return form == SqliteBooking::Autocommit
            ? "UPDATE Tbl_Accounts SET AccountAmount = AccountAmount - ? WHERE ID = ? (sqlite3 API, prepared once, "
              "autocommit, WAL, synchronous FULL)"
            : "BEGIN IMMEDIATE; UPDATE Tbl_Accounts SET AccountAmount = AccountAmount - ? WHERE ID = ?; COMMIT "
              "(sqlite3 API, each statement prepared once, WAL, synchronous FULL)";
    }
    // The same minute's booking as the engine's on SQLite: its one statement, typed here and prepared once, in
    // autocommit. The account's row alone, tested for the session on the computer and the key and booked by
    // difference; the balance it wrote handed back through a function of this connection's own, as the engine's is.
    static constexpr const char* keyedBookStatement =
        "UPDATE Tbl_Accounts SET SessionLastBooked = ?, SessionBookingKey = ?, AccountAmount = booked(CASE WHEN "
        "AccountAmount - ? >= 0 THEN ROUND(CAST(AccountAmount - ? AS NUMERIC), 4) WHEN AccountAmount < 0 THEN "
        "AccountAmount ELSE 0 END), DateLastModified = ?, BalanceNext = ? WHERE ID = ? AND LoggedIn = TRUE AND "
        "SessionComputerID = ? AND (SessionBookingKey IS NULL OR SessionBookingKey < ?) AND AccountAmount IS NOT NULL";
    static constexpr const char* keyedBookingAnchorText =
        "UPDATE Tbl_Accounts SET SessionLastBooked = ?, SessionBookingKey = ?, AccountAmount = booked(CASE WHEN "
        "AccountAmount - ? >= 0 THEN ROUND(..) .. END), DateLastModified = ?, BalanceNext = ? WHERE ID = ? AND "
        "LoggedIn = TRUE AND SessionComputerID = ? AND <an older key> (sqlite3 API, prepared once, autocommit, WAL, "
        "synchronous FULL; booked() a function of the connection that keeps the balance)";
    // The balance the last keyed booking wrote.
    double bookKeyed(long long account, long long computer, long long key)
    {
        if (!m_bookedFunction) {
            sqlite3_create_function(m_sqlite->handle(), "booked", 1, SQLITE_UTF8, &m_booked,
                [](sqlite3_context* ctx, int, sqlite3_value** v) {
                    *static_cast<double*>(sqlite3_user_data(ctx)) = sqlite3_value_double(v[0]);
                    sqlite3_result_value(ctx, v[0]);
                },
                nullptr, nullptr);
            m_bookedFunction = true;
        }
        // The time as the engine stores it, made with the C library: Qt's text of a date took more instructions than
        // the statement's own difference from the bare UPDATE.
        const std::time_t seconds = std::time(nullptr);
        std::tm local {};
        localtime_r(&seconds, &local);
        char now[32];
        const std::size_t length = std::strftime(now, sizeof now, "%Y-%m-%d %H:%M:%S", &local);
        const std::string at(now, length);
        if (m_sqlite->exec({keyedBookStatement, {at, key, 0.01, 0.01, at, 1LL, account, computer, key}}) != 1)
            throw std::runtime_error("the bare keyed booking booked nothing");
        return m_booked;
    }

    void book(long long account, SqliteBooking form = SqliteBooking::Autocommit)
    {
        const BareQuery update{bookingStatement, {0.01, account}};
        if (m_pg || form == SqliteBooking::Autocommit) {
            exec(update);
            return;
        }
        m_sqlite->begin();
        m_sqlite->exec(update);
        m_sqlite->commit();
    }

private:
    std::unique_ptr<BareSqlite> m_sqlite;
    std::unique_ptr<BarePg> m_pg;
    bool m_bookedFunction = false;
    double m_booked = 0;
};

inline double median(std::vector<double> v)
{
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

inline double msSince(const QElapsedTimer& t)
{
    return double(t.nsecsElapsed()) / 1e6;
}

// The ratio and its goal side by side, as the benchmarks print them: "ratio 1.42x (goal <= 1.5x)".
inline QString ratioText(double figure, double anchor, const QString& goal)
{
    const QString ratio = QStringLiteral("ratio %1x").arg(anchor > 0 ? figure / anchor : 0.0, 0, 'f', 2);
    return goal.isEmpty() ? ratio : ratio + QStringLiteral(" (goal %1)").arg(goal);
}

} // namespace cafe::bench
