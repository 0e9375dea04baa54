#include "platform/Database.h"
#include "testsupport/PgTestCluster.h"

#include <QDateTime>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <optional>

using cafe::Database;
using cafe::DbError;
using cafe::ReadTransaction;
using Backend = Database::Backend;

namespace {

// A table of one row, written by the test's own connection; the reports read it on a read-only one.
class ReadOnlyTest : public ::testing::TestWithParam<Backend> {
protected:
    void SetUp() override
    {
        if (GetParam() == Backend::SQLite) {
            ASSERT_TRUE(m_dir.isValid());
            m_locator = m_dir.filePath(QStringLiteral("cafe.db"));
            writer.emplace(Database::open(m_locator, Database::OpenMode::CreateIfMissing));
        } else {
            m_locator = cafe::test::PgTestCluster::instance().createDatabase();
            writer.emplace(Database::open(m_locator));
        }
        writer->exec(QStringLiteral("CREATE TABLE Visits (Name TEXT, Arrived %1)")
                         .arg(GetParam() == Backend::SQLite ? QStringLiteral("DATETIME") : QStringLiteral("timestamp(0)")));
        add(QStringLiteral("Anna"));
    }

    void add(const QString& name)
    {
        writer->exec(QStringLiteral("INSERT INTO Visits (Name, Arrived) VALUES (?, ?)"),
                     {name, QDateTime(QDate(2004, 12, 24), QTime(14, 35, 10))});
    }

    static qint64 count(Database& db) { return db.scalar(QStringLiteral("SELECT COUNT(*) FROM Visits")).toLongLong(); }

    QTemporaryDir m_dir;
    QString m_locator;
    std::optional<Database> writer;
};

TEST_P(ReadOnlyTest, AReadOnlyConnectionReadsAndRefusesEveryWrite)
{
    Database reader = Database::open(m_locator, Database::OpenMode::ReadOnly);
    EXPECT_EQ(count(reader), 1);
    for (const char* write : {"INSERT INTO Visits (Name) VALUES ('Bert')", "UPDATE Visits SET Name = 'Carl'",
                              "DELETE FROM Visits", "CREATE TABLE Other (X INTEGER)"}) {
        SCOPED_TRACE(write);
        EXPECT_THROW(reader.exec(QString::fromLatin1(write)), DbError);
    }
    EXPECT_EQ(count(*writer), 1);
    EXPECT_EQ(writer->scalar(QStringLiteral("SELECT Name FROM Visits")).toString(), "Anna");
}

TEST_P(ReadOnlyTest, AReadTransactionSeesOneStateAndHoldsUpNoWriter)
{
    Database reader = Database::open(m_locator, Database::OpenMode::ReadOnly);
    {
        ReadTransaction transaction(reader);
        EXPECT_EQ(count(reader), 1);
        add(QStringLiteral("Bert")); // not held up by the reader
        EXPECT_EQ(count(reader), 1);
        transaction.end();
    }
    EXPECT_EQ(count(reader), 2);
}

// A setting given with the BEGIN holds for the transaction alone; one the server refuses fails the begin and leaves
// no transaction open on the connection.
TEST_P(ReadOnlyTest, ASettingBegunWithAReadTransactionEndsWithItOrFailsItsBegin)
{
    if (GetParam() != Backend::PostgreSQL)
        GTEST_SKIP() << "SQLite has no local settings";
    Database reader = Database::open(m_locator, Database::OpenMode::ReadOnly);
    const auto timeout = [&] { return reader.scalar(QStringLiteral("SHOW statement_timeout")).toString(); };
    const QString usual = timeout();
    {
        ReadTransaction transaction(reader, QStringLiteral("SET LOCAL statement_timeout = '4321ms'"));
        EXPECT_EQ(timeout(), "4321ms");
        EXPECT_EQ(count(reader), 1);
        transaction.end();
    }
    EXPECT_EQ(timeout(), usual);
    EXPECT_THROW(ReadTransaction(reader, QStringLiteral("SET LOCAL no_such_setting_here = 1")), DbError);
    // Outside a transaction again: a new one begins, and sees a row written since.
    add(QStringLiteral("Bert"));
    ReadTransaction transaction(reader);
    EXPECT_EQ(count(reader), 2);
}

// A mark that lives as long as the connection and writes nothing: SQLite's cache size, PostgreSQL's server process.
QString connectionMark(Database& db, bool set)
{
    if (db.backend() == Backend::PostgreSQL)
        return db.scalar(QStringLiteral("SELECT pg_backend_pid()")).toString();
    if (set)
        db.exec(QStringLiteral("PRAGMA cache_size = -4321"));
    return db.scalar(QStringLiteral("PRAGMA cache_size")).toString();
}

TEST_P(ReadOnlyTest, AReadOnlyConnectionIsKeptForTheNextReadOnlyOpenAndStillRefusesWrites)
{
    QString mark;
    {
        Database reader = Database::open(m_locator, Database::OpenMode::ReadOnly);
        ReadTransaction transaction(reader);
        mark = connectionMark(reader, true);
        transaction.end();
    }
    {
        Database other = Database::open(m_locator, Database::OpenMode::Reusable);
        EXPECT_NE(connectionMark(other, false), mark);
        other.exec(QStringLiteral("INSERT INTO Visits (Name) VALUES ('Bert')"));
    }
    Database reader = Database::open(m_locator, Database::OpenMode::ReadOnly);
    EXPECT_EQ(connectionMark(reader, false), mark);
    EXPECT_EQ(count(reader), 2);
    EXPECT_THROW(reader.exec(QStringLiteral("DELETE FROM Visits")), DbError);
    EXPECT_EQ(count(*writer), 2);
}

// Settings given at the open hold for the connection's life; its kept connection is taken up only by an open with the
// same settings, never by another; a text that is no single "name=value" is refused.
TEST_P(ReadOnlyTest, SettingsGivenAtTheOpenStayWithTheirConnectionAlone)
{
    if (GetParam() != Backend::PostgreSQL)
        GTEST_SKIP() << "SQLite has no server settings";
    const QStringList settings{QStringLiteral("statement_timeout=4321ms")};
    const auto timeout = [](Database& db) { return db.scalar(QStringLiteral("SHOW statement_timeout")).toString(); };
    QString mark;
    {
        Database reader = Database::open(m_locator, Database::OpenMode::ReadOnly, settings);
        EXPECT_EQ(timeout(reader), "4321ms");
        mark = connectionMark(reader, true);
    }
    {
        Database plain = Database::open(m_locator, Database::OpenMode::ReadOnly);
        Database reusable = Database::open(m_locator, Database::OpenMode::Reusable);
        EXPECT_NE(connectionMark(plain, false), mark);
        EXPECT_NE(timeout(plain), "4321ms");
        EXPECT_NE(timeout(reusable), "4321ms");
    }
    Database again = Database::open(m_locator, Database::OpenMode::ReadOnly, settings);
    EXPECT_EQ(connectionMark(again, false), mark);
    EXPECT_EQ(timeout(again), "4321ms");
    EXPECT_THROW(again.exec(QStringLiteral("DELETE FROM Visits")), DbError);
    EXPECT_EQ(count(*writer), 1);
    for (const char* bad : {"statement_timeout", "statement_timeout=1 -c work_mem=64", "statement_timeout='1'", "=1",
                            "statement_timeout=1\\ -c"}) {
        SCOPED_TRACE(bad);
        try {
            Database::open(m_locator, Database::OpenMode::ReadOnly, {QString::fromLatin1(bad)});
            ADD_FAILURE() << "opened";
        } catch (const DbError& e) {
            EXPECT_EQ(e.number(), DbError::InvalidArgument);
        }
    }
}

TEST(ReadOnlyOpen, AMissingFileIsNotMadeByAReadOnlyOpen)
{
    QTemporaryDir dir;
    const QString missing = dir.filePath(QStringLiteral("missing.db"));
    EXPECT_THROW(Database::open(missing, Database::OpenMode::ReadOnly), DbError);
    EXPECT_FALSE(QFileInfo::exists(missing));
}

TEST_P(ReadOnlyTest, DateTruncCutsToTheDayOrTheHourOnBothBackends)
{
    auto asDateTime = [](const QVariant& v) {
        return v.typeId() == QMetaType::QDateTime
                   ? v.toDateTime()
                   : QDateTime::fromString(v.toString(), QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    };
    const cafe::ResultTable t = writer->query(QStringLiteral(
        "SELECT date_trunc('day', Arrived) AS d, date_trunc('hour', Arrived) AS h FROM Visits"));
    EXPECT_EQ(asDateTime(t.value(0, 0)), QDateTime(QDate(2004, 12, 24), QTime(0, 0)));
    EXPECT_EQ(asDateTime(t.value(0, 1)), QDateTime(QDate(2004, 12, 24), QTime(14, 0)));
    EXPECT_TRUE(writer->scalar(QStringLiteral("SELECT date_trunc('day', CAST(NULL AS timestamp))")).isNull());
}

INSTANTIATE_TEST_SUITE_P(Backends, ReadOnlyTest, ::testing::Values(Backend::SQLite, Backend::PostgreSQL),
                         [](const auto& info) {
                             return info.param == Backend::SQLite ? std::string("SQLite") : std::string("PostgreSQL");
                         });

} // namespace
