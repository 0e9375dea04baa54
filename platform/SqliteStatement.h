#pragma once

// One statement on an SQLite connection's own handle, read straight into a ResultTable.

#include "platform/DbValues.h"
#include "platform/ResultTable.h"

#include <QString>
#include <QVariantList>

#include <functional>

#include <sqlite3.h>

namespace cafe::dbdetail {

class SqliteStatement {
public:
    SqliteStatement(sqlite3* handle, const QString& sql);
    ~SqliteStatement() { sqlite3_finalize(m_stmt); }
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
    // Steps to the end, onRow (when given) at each row.
    bool stepToEnd(const std::function<void()>& onRow);

    sqlite3* m_handle;
    sqlite3_stmt* m_stmt = nullptr;
    bool m_prepared = false;
    int m_changes = 0;
    int m_errorCode = SQLITE_OK;
    QString m_errorText;
};

} // namespace cafe::dbdetail
