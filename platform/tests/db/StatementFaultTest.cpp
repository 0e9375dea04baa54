/*
 * Checks that a fault armed for one database file makes a chosen statement fail once, and what
 * that does to a transaction and to later statements. Each test starts with an empty table T and
 * opens its connections before arming the fault, so the count begins with the test's own
 * statements.
 */
#include "platform/Database.h"
#include "platform/StatementFault.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace cafe {
namespace {

class StatementFaultTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        path = dir.filePath(QStringLiteral("fault.db"));
        Database db = Database::open(path, Database::OpenMode::CreateIfMissing);
        db.exec(QStringLiteral("CREATE TABLE T (ID INTEGER PRIMARY KEY, V INTEGER)"));
    }

    qint64 rows(Database& db) { return db.scalar(QStringLiteral("SELECT COUNT(*) FROM T")).toLongLong(); }

    QTemporaryDir dir;
    QString path;
};

TEST_F(StatementFaultTest, TheKthStatementFailsOnceAndSpoilsItsTransaction)
{
    Database db = Database::open(path);
    StatementFaultScope fault(path, 3);
    {
        Transaction tx(db);                                         // 1: BEGIN
        db.exec(QStringLiteral("INSERT INTO T (V) VALUES (1)"));   // 2
        EXPECT_THROW(db.exec(QStringLiteral("INSERT INTO T (V) VALUES (2)")), DbError); // 3
        // The fault has already fired, yet the commit fails too: the failed insert spoils the
        // transaction, so the first insert is lost with it.
        EXPECT_THROW(tx.commit(), DbError);
    }
    EXPECT_EQ(rows(db), 0);
    // The fault is still in scope here, but past its third statement it lets this one through.
    db.exec(QStringLiteral("INSERT INTO T (V) VALUES (3)"));
    EXPECT_EQ(rows(db), 1);
}

TEST_F(StatementFaultTest, TheProcessCountsOnlyConnectionsToTheArmedDatabase)
{
    const QString other = dir.filePath(QStringLiteral("other.db"));
    Database elsewhere = Database::open(other, Database::OpenMode::CreateIfMissing);
    Database db = Database::open(path);
    {
        StatementFaultScope fault(path, 2);
        elsewhere.exec(QStringLiteral("CREATE TABLE U (ID INTEGER)"));
        db.exec(QStringLiteral("INSERT INTO T (V) VALUES (1)"));
        EXPECT_FALSE(StatementFault::fired());
        EXPECT_THROW(db.exec(QStringLiteral("INSERT INTO T (V) VALUES (2)")), DbError);
        EXPECT_TRUE(StatementFault::fired());
        db.exec(QStringLiteral("INSERT INTO T (V) VALUES (3)"));
        // The failed insert counts as well; the CREATE TABLE on the other file does not.
        EXPECT_EQ(StatementFault::counted(), 3);
    }
    EXPECT_EQ(rows(db), 2);
    db.exec(QStringLiteral("INSERT INTO T (V) VALUES (4)"));
    // The end of the scope also clears the fired state.
    EXPECT_FALSE(StatementFault::fired());
}

} // namespace
} // namespace cafe
