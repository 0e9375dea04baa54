#pragma once

// What the shared part of a database connection and each backend's part hand each other.

#include "platform/Database.h"
#include "platform/DbLocator.h"
#include "platform/FailureKind.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QVariantList>

#include <functional>
#include <memory>
#include <optional>

struct sqlite3;

namespace cafe::dbdetail {

using EachRow = std::function<void(const RowCells&)>;

QString firstLine(const QString& sql);
// Where a read-only connection waits while idle.
QString readOnlyPoolKey(const QString& key);
// The values a statement binds; a refusal counts against the connection and its transaction.
QVariantList boundValues(Database::State& st, const QString& sql, const QVariantList& params);
// `kind` where the code does not tell it.
[[noreturn]] void statementFailed(Database::State& st, const QString& text, const QString& sql, const QString& code,
    std::optional<FailureKind> kind = std::nullopt, const QString& detail = {});

// Connects `state` to the server `pg` names; the key it is kept under when idle, empty for one that is not kept.
QString connectPostgreSQL(Database::State& state, PgParams pg, Database::OpenMode mode,
    const QStringList& postgresSettings);
int runPg(Database::State& st, const QString& sql, const QVariantList& params, ResultTable* rows,
    const EachRow* each = nullptr, bool prepared = false, bool many = false);

// An SQLite file's connection: a kept one taken up again (`reused`), or `state` opened on `path` with `handle`.
struct SqliteOpening {
    std::unique_ptr<Database::State> reused;
    sqlite3* handle = nullptr;
    QString path;
    QString poolKey; // empty for a connection that is not kept
};
SqliteOpening openSqliteFile(Database::State& state, const QString& sqliteKey, const QByteArray& encodedPath,
    Database::OpenMode mode);
// The file's functions and settings, on the connection `result` holds.
void setUpSqlite(Database& result, sqlite3* handle, const QString& path, bool readOnly);
int runSqlite(Database::State& st, const QString& sql, const QVariantList& params, ResultTable* rows,
    const EachRow* each = nullptr);

} // namespace cafe::dbdetail
