#include "platform/Database.h"
#include "testsupport/LostAnswerProxy.h"
#include "testsupport/PgTestCluster.h"

#include <gtest/gtest.h>

using cafe::Database;
using cafe::DbError;
using cafe::FailureKind;
using cafe::Transaction;

namespace {

// The network loses the answer to a write the server has carried out: the data tier tells the failure as one whose
// outcome is unknown, never as a write refused, and the write is there once. Another transaction on the same way
// before it is not touched, and the next connection works.
TEST(LostCommitAnswer, TheWriteIsThereOnceAndItsFailureLeavesTheOutcomeOpen)
{
    const QString locator = cafe::test::PgTestCluster::instance().createDatabase();
    Database::open(locator).exec(QStringLiteral("CREATE TABLE Minutes (N integer)"));
    cafe::test::LostAnswerProxy proxy(locator);
    struct Case {
        const char* name;
        bool inTransaction;
        int number;
    };
    const Case cases[] = {
        {"the answer to the COMMIT", true, DbError::TransactionFailed},
        {"the answer to a statement alone", false, DbError::StatementFailed},
    };
    int written = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Database db = Database::open(proxy.locator());
        proxy.loseAnswerOfCommit(QStringLiteral("INSERT INTO Minutes"));
        {
            Transaction other(db);
            db.exec(QStringLiteral("UPDATE Minutes SET N = N"));
            other.commit();
        }
        EXPECT_FALSE(proxy.lost());
        try {
            if (c.inTransaction) {
                Transaction tx(db);
                db.exec(QStringLiteral("INSERT INTO Minutes (N) VALUES (?)"), {++written});
                tx.commit();
            } else {
                db.exec(QStringLiteral("INSERT INTO Minutes (N) VALUES (?)"), {++written});
            }
            ADD_FAILURE() << "the write answered";
        } catch (const DbError& e) {
            EXPECT_EQ(e.number(), c.number) << e.text().toStdString();
            EXPECT_TRUE(e.kind() == FailureKind::ConnectionLost || e.kind() == FailureKind::NoAnswer)
                << e.text().toStdString();
        }
        EXPECT_TRUE(proxy.lost());
        EXPECT_EQ(Database::open(locator)
                      .scalar(QStringLiteral("SELECT COUNT(*) FROM Minutes WHERE N = ?"), {written})
                      .toLongLong(),
            1);
        EXPECT_EQ(Database::open(proxy.locator()).scalar(QStringLiteral("SELECT COUNT(*) FROM Minutes")).toLongLong(),
            written);
    }
}

} // namespace

namespace {

// The tests' throw-away server commits without waiting for its log; a stop like a crash right after a commit must
// still find what was committed, as a cafe's server does, or a test's tables made a moment before are gone.
TEST(TestServerStop, WhatWasCommittedJustBeforeAStopLikeACrashIsThereAfterTheRestart)
{
    auto& cluster = cafe::test::PgTestCluster::instance();
    const QString locator = cluster.createDatabase();
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        const QString table = QStringLiteral("Made%1").arg(round);
        {
            Database db = Database::open(locator);
            db.exec(QStringLiteral("CREATE TABLE %1 (N integer)").arg(table));
            db.exec(QStringLiteral("INSERT INTO %1 (N) VALUES (1)").arg(table));
        }
        cluster.stopImmediately();
        cluster.start();
        EXPECT_EQ(Database::open(locator).scalar(QStringLiteral("SELECT COUNT(*) FROM %1").arg(table)).toLongLong(), 1);
    }
}

} // namespace
