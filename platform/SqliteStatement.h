#pragma once

// One statement on an SQLite connection's own handle, read straight into a ResultTable.

#include "platform/DbValues.h"
#include "platform/ResultTable.h"

#include <QString>
#include <QVariantList>

#include <functional>

#include <sqlite3.h>

namespace cafe::dbdetail {

// Prepared statements are kept with their connection, by their text, and taken up again by the next statement of
// the same text: preparing cost as much as the statement itself for the short ones a booking runs. A kept one is
// reset after each use, so that it holds no read open. forgetStatements() must run before the connection closes.
void forgetStatements(sqlite3* handle);

class SqliteStatement {
public:
    SqliteStatement(sqlite3* handle, const QString& sql);
    ~SqliteStatement();
    SqliteStatement(const SqliteStatement&) = delete;
    SqliteStatement& operator=(const SqliteStatement&) = delete;

    bool prepared() const { return m_prepared; }
    // Values as bindValue() gives them: NULL, qint64, double, QString, QByteArray.
    bool bind(const QVariantList& values);
    bool readOnly() const { return !m_stmt || sqlite3_stmt_readonly(m_stmt); }
    // Runs the statement to its end; rows go into `rows` when given, typed by their columns' declared types.
    bool readAll(ResultTable* rows);
    // Runs the statement to its end, each row handed to eachRow as it is stepped to.
    bool readEach(const std::function<void(const RowCells&)>& eachRow);
    int changes() const { return m_changes; }

    // After a false return: SQLite's message and result code.
    const QString& errorText() const { return m_errorText; }
    QString errorCode() const { return QString::number(m_errorCode); }

    // The cell as readAll types it; its text made through `texts` when given.
    QVariant cell(int i, Kind kind, ColumnTexts* texts = nullptr) const;
    sqlite3_stmt* handle() const { return m_stmt; }

private:
    bool failed(int code);
    // Steps to the end: onFirst (when given) once after the first step, onRow (when given) at each row.
    bool stepToEnd(const std::function<void()>& onFirst, const std::function<void()>& onRow);

    sqlite3* m_handle;
    QString m_sql;
    sqlite3_stmt* m_stmt = nullptr;
    bool m_prepared = false;
    int m_changes = 0;
    int m_errorCode = SQLITE_OK;
    QString m_errorText;
};

} // namespace cafe::dbdetail
