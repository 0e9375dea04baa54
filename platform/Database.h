#pragma once

#include "platform/FailureKind.h"
#include "platform/ResultTable.h"

#include <QDateTime>
#include <QList>
#include <QPair>
#include <QString>
#include <QVariant>

#include <chrono>
#include <exception>
#include <functional>
#include <memory>
#include <optional>

namespace cafe {

class TextBuilder;

// The row a read stands at, handed over without a value made for each cell. Valid only inside the call it is
// handed to.
class RowCells {
public:
    int columnCount() const { return m_columns; }
    virtual bool isNull(int column) const = 0;
    // The value query() gives for the cell.
    virtual QVariant value(int column) const = 0;
    // Appends exactly Regional::valueText(value(column)).
    virtual void appendText(int column, QString& out) const = 0;
    // The same text added to a builder, for a writer of many cells.
    virtual void addText(int column, TextBuilder& out) const = 0;

protected:
    explicit RowCells(int columns) : m_columns(columns) {}
    ~RowCells() = default;

private:
    int m_columns;
};

// A database failure. The text never carries a password or other credentials of the locator.
class DbError : public std::exception {
public:
    enum Number {
        ConnectionFailed = 1,  // the database could not be opened
        StatementFailed = 2,   // a statement could not be prepared or run
        TransactionFailed = 3, // BEGIN, COMMIT or ROLLBACK failed, or a commit after a failed statement
        InvalidArgument = 4,   // a value or name the layer cannot pass on
    };

    // Without a kind, the kind follows from the native code and the number.
    DbError(int number, QString text, QString nativeCode = {});
    DbError(int number, QString text, QString nativeCode, FailureKind kind, QString detail = {});

    // The native code of a text value refused before it reached the database (as PostgreSQL's SQLSTATE for a
    // character the text type cannot hold).
    static QString refusedTextCode() { return QStringLiteral("22021"); }

    int number() const { return m_number; }
    const QString& text() const { return m_text; }
    // The driver's own code (SQLite result code, PostgreSQL SQLSTATE), empty when unknown.
    const QString& nativeCode() const { return m_nativeCode; }
    // What failed, for the message; detail() is what that message names (a file's path), never a secret.
    FailureKind kind() const { return m_kind; }
    const QString& detail() const { return m_detail; }
    const char* what() const noexcept override { return m_what.constData(); }

private:
    int m_number;
    QString m_text;
    QString m_nativeCode;
    FailureKind m_kind;
    QString m_detail;
    QByteArray m_what;
};

// One connection, by locator: a file path opens SQLite; "postgresql://..." / "postgres://..." or
// libpq "key=value" pairs with host= or dbname= open PostgreSQL.
// Use a Database only on the thread that opened it. Placeholders are "?" on both backends.
// Binding: an invalid QVariant is NULL; QString (even a null one) is text; bool, integers, double as such;
// QDateTime/QDate/QTime are cut to whole seconds and passed as local wall-clock time, never shifted.
class Database {
public:
    enum class Backend { SQLite, PostgreSQL };
    // An SQLite file must exist unless CreateIfMissing is given (a mistyped path must not make an empty
    // database); PostgreSQL ignores the mode.
    // Reusable: as MustExist, and the connection may be taken from the idle connections (SQLite: the opening
    // thread's, PostgreSQL: the process's) and goes back there when the Database ends (see setConnectionPooling).
    // ReadOnly: as MustExist, on a connection of its own that refuses every write (SQLite query_only, PostgreSQL
    // default_transaction_read_only) and leaves the file's settings alone; it takes no write turn. It is kept as a
    // Reusable one is, apart from those, for the next ReadOnly open: a new connection starts with empty caches.
    enum class OpenMode { MustExist, CreateIfMissing, Reusable, ReadOnly };

    // postgresSettings ("name=value", without blanks): server settings a PostgreSQL connection starts with and keeps
    // for its life, at no cost of a statement. A kept one waits apart and is taken up only by an open of the same
    // mode and settings, so that they never reach a connection opened without them. SQLite has none.
    static Database open(const QString& locator, OpenMode mode = OpenMode::MustExist,
                         const QStringList& postgresSettings = {});
    static bool isPostgreSQLLocator(const QString& locator);
    // The pairs of a libpq "key=value key='quoted value'" locator, keys in lower case; false when the text is
    // not of that form.
    static bool keyValuePairs(const QString& locator, QList<QPair<QString, QString>>& out);
    static bool isPostgreSQLUri(const QString& locator);

    Database(Database&&) noexcept;
    Database& operator=(Database&&) noexcept;
    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;
    ~Database();

    Backend backend() const;
    bool isOpen() const;

    // How many rows a read may give. A list that may run to many thousand rows (Many) comes on PostgreSQL row by row
    // as the server sends it, or in the caller's transaction in blocks of a cursor: the driver never holds the whole
    // answer beside the rows made of it, and the read as a whole keeps the bounds of one statement. Other reads
    // take one round trip and one result. SQLite hands out its rows one by one anyway.
    enum class Rows { Few, Many };

    // Rows affected.
    int exec(const QString& sql, const QVariantList& params = {});
    ResultTable query(const QString& sql, const QVariantList& params = {}, Rows rows = Rows::Few);
    // As query(), for a statement that runs again and again (a booking): PostgreSQL prepares it once per connection
    // and then only executes it, rather than parsing and planning it at each call. SQLite keeps every statement
    // prepared with its connection anyway. The values must give the statement the same types at every call.
    ResultTable queryPrepared(const QString& sql, const QVariantList& params = {});
    // Runs the statement and hands its rows to eachRow one by one, in order, as query() would read them; what
    // eachRow throws ends the read and comes out of forEachRow.
    void forEachRow(const QString& sql, const QVariantList& params, const std::function<void(const RowCells&)>& eachRow,
        Rows rows = Rows::Few);
    // SQLite: a write whose SET wraps values in cafe_answer(n, value) (n from 0 to 7), which gives them back by n in
    // `answered` as the last row it changed held them; returns the rows changed. A one-row UPDATE so answers what
    // it wrote without RETURNING, which SQLite carries out through a table of the returned rows: a minute's booking
    // took half again the instructions with it. PostgreSQL has RETURNING at no such cost: it raises there.
    int execAnswering(const QString& sql, const QVariantList& params, QVariantList& answered);
    // Runs an INSERT and returns the new row's id from the statement itself (RETURNING).
    qint64 insert(const QString& sql, const QVariantList& params = {}, const QString& idColumn = QStringLiteral("ID"));
    // First column of the first row; null QVariant when there is no row.
    QVariant scalar(const QString& sql, const QVariantList& params = {});

    // Bound text that holds one of these characters is refused with InvalidArgument (native code
    // DbError::refusedTextCode()) before the statement runs. NUL is refused always: PostgreSQL cannot store it
    // and SQLite would keep a text that stops short wherever it is read as a C string.
    void refuseCharactersInText(const QString& characters);

    // The columns of the table that the database lists under this name (matched without regard to case), in the
    // database's order; empty when it lists no such table.
    QStringList columnsOf(const QString& table);

    // Closes the connection now; the object can then only be destroyed or assigned.
    void close();
    // The locator the connection was opened with.
    const QString& locator() const;
    // Runs `done` once the transaction the connection is in has committed (at once outside one); a rollback drops
    // it. `done` must not throw.
    void afterCommit(std::function<void()> done);

    // A connection opened Reusable whose Database ends without a failure and outside a transaction waits in a
    // small pool of its thread, and the next Reusable open of the same locator on that thread takes it up again:
    // a PostgreSQL one once it answers, an SQLite one while its path still names the file it has open. On by
    // default.
    static void setConnectionPooling(bool enabled);
    // How long an SQLite statement waits for the file's lock while other programs hold it, by SQLite's own busy
    // handling (growing sleeps); connections opened afterwards take it up. A minute unless set.
    static void setLockWait(std::chrono::milliseconds wait);
    // How long a PostgreSQL connect or statement waits for the server's answer before the connection is given up
    // and the call fails with a text that the server does not answer (a connect for each answer of its start, and
    // twice this in all). 12 s unless set.
    static void setAnswerWait(std::chrono::milliseconds wait);
    static std::chrono::milliseconds answerWait();

    // Exactly the stored text of a date-time ("YYYY-MM-DD HH:MM:SS", e.g. of a computed column, which SQLite gives
    // as text) as local wall-clock time, as a date-time column reads; invalid for any other text.
    static QDateTime storedDateTime(QStringView text);
    // Where a value read from a date-time column falls in the order the database gives that column: by wall-clock
    // date and time, in milliseconds, a date-time's or a stored text's; PostgreSQL's "infinity" and "-infinity"
    // fall after and before every time. nullopt for NULL and for any other value.
    static std::optional<qint64> wallClockOrder(const QVariant& value);

    struct State;

private:
    explicit Database(std::unique_ptr<State> state);
    State& state() const;

    std::unique_ptr<State> m_state;

    friend class Transaction;
    friend class ReadTransaction;
};

// Write transaction: BEGIN IMMEDIATE on SQLite (read-then-write is serialised), BEGIN on PostgreSQL.
// SQLite writers of one file within a process (transactions and single writing statements) take turns first come
// first served; a wait fails as "database is locked" only when the turn stood with one writer for the busy timeout
// and a quarter more.
// Rolls back on destruction unless committed. A Transaction opened while another is active on the same
// Database joins it: its commit() does nothing and the outer commit decides; if it ends uncommitted, the
// outer commit fails. A commit after any failed statement inside the transaction throws and rolls back.
// The Database must not be moved while a Transaction uses it.
class Transaction {
public:
    explicit Transaction(Database& db);
    ~Transaction();
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;

    void commit();
    void rollback();

private:
    Database* m_db;
    bool m_done = false;
    bool m_outer = false;
};

// Read transaction: every statement inside sees one state of the database. BEGIN DEFERRED on SQLite (it holds up no
// writer), REPEATABLE READ, READ ONLY on PostgreSQL. Ends on destruction; end() ends it early and throws when that
// fails. Not to be mixed with a Transaction on the same Database. `postgresLocal`, SET LOCAL statements, go to
// PostgreSQL with the BEGIN, in its round trip; SQLite has none.
class ReadTransaction {
public:
    explicit ReadTransaction(Database& db, const QString& postgresLocal = {});
    ~ReadTransaction();
    ReadTransaction(const ReadTransaction&) = delete;
    ReadTransaction& operator=(const ReadTransaction&) = delete;

    void end();

private:
    Database* m_db;
    bool m_done = false;
};

} // namespace cafe
