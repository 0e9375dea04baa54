// SQLite connections kept per thread: taken up again only while sound and for the same file.

#include "platform/Database.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <thread>

using namespace cafe;

namespace {

class KeptSqliteConnection : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        m_file = makeFile(QStringLiteral("cafe.db"), 1);
    }

    QString makeFile(const QString& name, int value)
    {
        const QString path = m_dir.filePath(name);
        Database db = Database::open(path, Database::OpenMode::CreateIfMissing);
        db.exec(QStringLiteral("CREATE TABLE T (V INTEGER)"));
        db.exec(QStringLiteral("INSERT INTO T VALUES (?)"), {value});
        return path;
    }

    // A temporary table lives as long as its connection: seen again only on the same connection.
    static void mark(Database& db) { db.exec(QStringLiteral("CREATE TEMP TABLE Mark (X INTEGER)")); }
    static bool marked(Database& db)
    {
        return db.scalar(QStringLiteral("SELECT count(*) FROM sqlite_temp_master WHERE name = 'Mark'")).toInt() == 1;
    }

    Database reusable() { return Database::open(m_file, Database::OpenMode::Reusable); }

    QTemporaryDir m_dir;
    QString m_file;
};

TEST_F(KeptSqliteConnection, TheNextReusableOpenOnTheThreadTakesItUpAgain)
{
    {
        Database db = reusable();
        mark(db);
    }
    {
        Database db = reusable();
        EXPECT_TRUE(marked(db));
    }
    {
        Database plain = Database::open(m_file);
        EXPECT_FALSE(marked(plain));
    }
    std::thread([&] {
        Database other = reusable();
        EXPECT_FALSE(marked(other));
    }).join();
}

TEST_F(KeptSqliteConnection, AReplacedFileIsNeverReadThroughTheOldConnection)
{
    {
        Database db = reusable();
        mark(db);
        EXPECT_EQ(db.scalar(QStringLiteral("SELECT V FROM T")).toInt(), 1);
    }
    const QString other = makeFile(QStringLiteral("other.db"), 2);
    ASSERT_TRUE(QFile::remove(m_file));
    ASSERT_TRUE(QFile::rename(other, m_file));
    Database db = reusable();
    EXPECT_FALSE(marked(db));
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT V FROM T")).toInt(), 2);
}

TEST_F(KeptSqliteConnection, NotKeptAfterAFailureOrWhenPoolingIsOff)
{
    {
        Database db = reusable();
        mark(db);
        EXPECT_THROW(db.exec(QStringLiteral("SELECT * FROM Missing")), DbError);
    }
    {
        Database db = reusable();
        EXPECT_FALSE(marked(db));
        mark(db);
    }
    Database::setConnectionPooling(false);
    {
        Database db = reusable();
        EXPECT_FALSE(marked(db));
    }
    Database::setConnectionPooling(true);
}

TEST_F(KeptSqliteConnection, AKeptConnectionStillTakesItsTurnAndSeesOtherWriters)
{
    {
        Database db = reusable();
        Transaction tx(db);
        db.exec(QStringLiteral("UPDATE T SET V = 5"));
        tx.commit();
    }
    {
        Database writer = Database::open(m_file);
        writer.exec(QStringLiteral("UPDATE T SET V = 6"));
    }
    Database db = reusable();
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT V FROM T")).toInt(), 6);
    // Another thread's writer waits for this one's transaction and then goes on.
    Transaction tx(db);
    db.exec(QStringLiteral("UPDATE T SET V = 7"));
    std::thread other([&] {
        Database second = reusable();
        second.exec(QStringLiteral("UPDATE T SET V = V + 1"));
    });
    tx.commit();
    other.join();
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT V FROM T")).toInt(), 8);
}

// Statements are kept prepared with their connection. A kept one must hold no read open once its read ended, even
// by a throw; the same text asked again inside its own read row by row gets a statement of its own; a table changed
// under it is read as it is now; and a connection closes whole, leaving no write-ahead log behind.
TEST_F(KeptSqliteConnection, KeptStatementsHoldNothingOpenAndFollowTheTable)
{
    Database::setConnectionPooling(false);
    {
        Database db = Database::open(m_file);
        db.exec(QStringLiteral("INSERT INTO T VALUES (2), (3)"));
        const QString all = QStringLiteral("SELECT V FROM T ORDER BY V");
        int nested = 0;
        db.forEachRow(all, {}, [&](const RowCells&) { nested += int(db.query(all).rowCount()); });
        EXPECT_EQ(nested, 9);

        EXPECT_THROW(db.forEachRow(all, {}, [](const RowCells&) { throw std::runtime_error("stop"); }),
            std::runtime_error);
        Database other = Database::open(m_file);
        other.exec(QStringLiteral("UPDATE T SET V = V + 10"));
        const ResultTable checkpoint = other.query(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)"));
        EXPECT_EQ(checkpoint.value(0, 0).toInt(), 0) << "a read left open keeps the log from being checkpointed";

        EXPECT_EQ(db.query(all).value(0, 0).toInt(), 11);
        const QString star = QStringLiteral("SELECT * FROM T ORDER BY V");
        EXPECT_EQ(db.query(star).columnCount(), 1);
        other.exec(QStringLiteral("ALTER TABLE T ADD COLUMN W INTEGER"));
        EXPECT_EQ(db.query(star).columnCount(), 2);
    }
    EXPECT_FALSE(QFile::exists(m_file + QStringLiteral("-wal")));
    Database::setConnectionPooling(true);
}

} // namespace
