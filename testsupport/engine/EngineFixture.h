#pragma once

#include "engine/clsDataAccess.h"
#include "platform/Database.h"
#include "testsupport/LocaleGuard.h"
#include "testsupport/ManualClock.h"

#include <QDateTime>
#include <QStringList>
#include <QTemporaryDir>
#include <QVariant>

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace cafe::test {

using Backend = Database::Backend;

// A fresh cafe database (schema and installation rows) per test, on SQLite or PostgreSQL.
// The default locale is de_DE and the current clock is a manual one that starts at fixedNow() for every test.
class EngineTest : public ::testing::TestWithParam<Backend> {
public:
    using Row = std::vector<std::pair<QString, QVariant>>;

    static constexpr int cafeId = 1;
    static QString cafeLongName() { return QStringLiteral("Testcafe"); }
    static QDateTime fixedNow();

protected:
    void SetUp() override;
    void TearDown() override;

    Backend backend() const { return GetParam(); }
    bool isPostgreSQL() const { return GetParam() == Backend::PostgreSQL; }
    const QString& locator() const { return m_locator; }
    // The fixture's own connection, for preparing rows and checking what the engine wrote.
    Database& db();
    KolmDataEngine::clsDataAccess& engine();
    // The clock the engines take "now" from during the test.
    ManualClock& clock() { return *m_clock; }

    // Inserts one row (columns in the given order) and returns its new ID.
    qint64 insertRow(const QString& table, const Row& values);
    // Inserts one row into a table without an ID column.
    void addRow(const QString& table, const Row& values);

    // A locator where nothing is yet: a path of no file (SQLite) or an empty database (PostgreSQL).
    QString freshLocator();
    // PostgreSQL: an empty database made with these CREATE DATABASE options; SQLite: as freshLocator().
    QString freshLocator(const QString& pgCreateOptions);
    // A database every read of which fails: on SQLite a file that is no database, on PostgreSQL a server that takes
    // no connection.
    QString unreadableLocator();
    // Another fresh cafe database of the same backend, e.g. for a second cafe; empty when `withDefaults` is false
    // apart from the tables.
    QString makeCafeDatabase(bool withDefaults = true);

private:
    static QString insertSql(const QString& table, const Row& values, QVariantList& params);

    std::optional<LocaleGuard> m_locale;
    std::optional<ManualClock> m_clock;
    std::optional<CurrentClockScope> m_clockScope;
    std::unique_ptr<QTemporaryDir> m_dir;
    int m_fileCount = 0;
    QStringList m_pgDatabases; // made by this test, dropped after it
    QString m_locator;
    std::optional<Database> m_db;
    std::unique_ptr<KolmDataEngine::clsDataAccess> m_engine;
};

// "SQLite" or "PostgreSQL", for test names.
std::string backendName(const ::testing::TestParamInfo<Backend>& info);

} // namespace cafe::test

// Runs every TEST_P of the suite on both backends.
#define CAFE_ENGINE_TEST_SUITE(Suite)                                                                      \
    INSTANTIATE_TEST_SUITE_P(Backends, Suite,                                                              \
                             ::testing::Values(::cafe::Database::Backend::SQLite,                          \
                                               ::cafe::Database::Backend::PostgreSQL),                     \
                             ::cafe::test::backendName)
