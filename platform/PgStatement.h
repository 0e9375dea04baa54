#pragma once

// One statement on a PostgreSQL connection's own libpq handle: the values go with the statement in one round trip
// (no PREPARE, EXECUTE and DEALLOCATE of Qt's driver), and the rows straight into a ResultTable.

#include "platform/Database.h"
#include "platform/DbValues.h"
#include "platform/ResultTable.h"

#include <QString>
#include <QVariantList>

#include <functional>

#include <libpq-fe.h>

namespace cafe::dbdetail {

class PgStatement {
public:
    // Values as bindValue() gives them: NULL, bool, qint64, double, QString, QByteArray. Without values the
    // statement goes as simple text, so that statements PostgreSQL cannot take with parameters still run.
    PgStatement(PGconn* connection, const QString& sql, const QVariantList& values);
    // A statement the connection keeps prepared under a name of its own.
    struct Prepared {
        QByteArray name;
    };
    // Prepares `sql` with `valueCount` values under the name, the values' types taken from the statement.
    PgStatement(PGconn* connection, const Prepared& statement, const QString& sql, int valueCount);
    // Executes the prepared statement with the values.
    PgStatement(PGconn* connection, const Prepared& statement, const QVariantList& values);
    ~PgStatement() { PQclear(m_result); }
    PgStatement(const PgStatement&) = delete;
    PgStatement& operator=(const PgStatement&) = delete;

    bool ok() const { return m_ok; }
    int changes() const;
    // The rows, typed by their columns' types as Qt's driver typed them, timestamps as local wall-clock time.
    ResultTable rows() const;
    // The same rows handed to eachRow one by one.
    void eachRow(const std::function<void(const RowCells&)>& eachRow) const;

    // After a failure: the server's message with its SQLSTATE, and the SQLSTATE alone.
    const QString& errorText() const { return m_errorText; }
    const QString& errorCode() const { return m_errorCode; }

    // Its text made through `texts` and its date through `days` when given.
    QVariant value(int row, int column, Oid type, dbdetail::ColumnTexts* texts = nullptr,
        dbdetail::StoredDays* days = nullptr) const;
    const PGresult* result() const { return m_result; }

private:
    // Takes the answer to what was just sent (nothing when `sent` is 0), within the answer wait, and its failure if
    // any; a server that does not answer in time leaves the connection cut.
    void awaitAnswer(int sent);

    PGconn* m_connection;
    PGresult* m_result = nullptr;
    bool m_ok = false;
    QString m_errorText;
    QString m_errorCode;
};

} // namespace cafe::dbdetail
