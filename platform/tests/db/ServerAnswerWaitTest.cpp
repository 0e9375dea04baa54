#include "platform/Database.h"
#include "testsupport/PausedPgServer.h"
#include "testsupport/PgTestCluster.h"

#include <QElapsedTimer>

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <thread>

using cafe::Database;
using cafe::DbError;
using cafe::Transaction;
using namespace std::chrono_literals;

namespace {

constexpr auto kWait = 2s;
// Generous for a machine at load 40; a call that waits without end is brought back by the watchdog after it.
constexpr qint64 kLatestMs = 22000;
constexpr auto kWatchdog = 30s;

// A server whose processes stand still (they take connections but answer nothing): every kind of round trip fails
// within the answer wait with the text that says so, a commit counts as failed, and once the server runs again
// a new connection serves the same call.
TEST(ServerAnswerWait, AStoppedServerFailsEachRoundTripInTimeAndServesAgainOnceItRuns)
{
    cafe::test::PgTestCluster& cluster = cafe::test::PgTestCluster::instance();
    if (!cluster.ownCluster())
        GTEST_SKIP() << "needs a PostgreSQL server of the test's own to stop";
    // No limit of libpq's own: the connect is bounded by the answer wait alone.
    const QString locator = cluster.createDatabase() + QStringLiteral(" connect_timeout=0");
    Database::open(locator).exec(QStringLiteral("CREATE TABLE Minutes (N integer)"));

    struct Case {
        const char* name;
        int number;
        // Prepares on the running server what the paused one gets, and returns it.
        std::function<std::function<void()>(std::optional<Database>&, std::optional<Transaction>&)> prepare;
    };
    const Case cases[] = {
        {"a read on an open connection", DbError::StatementFailed,
            [&](std::optional<Database>& db, std::optional<Transaction>&) -> std::function<void()> {
                db.emplace(Database::open(locator, Database::OpenMode::Reusable));
                return [&db] { db->query(QStringLiteral("SELECT N FROM Minutes")); };
            }},
        {"a commit", DbError::TransactionFailed,
            [&](std::optional<Database>& db, std::optional<Transaction>& tx) -> std::function<void()> {
                db.emplace(Database::open(locator, Database::OpenMode::Reusable));
                tx.emplace(*db);
                db->exec(QStringLiteral("INSERT INTO Minutes (N) VALUES (1)"));
                return [&tx] { tx->commit(); };
            }},
        {"a connect", DbError::ConnectionFailed,
            [&](std::optional<Database>&, std::optional<Transaction>&) -> std::function<void()> {
                return [&locator] { Database::open(locator); };
            }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::optional<Database> db;
        std::optional<Transaction> tx;
        const std::function<void()> call = c.prepare(db, tx);
        {
            cafe::test::PausedPgServer paused(cluster, kWait, kWatchdog);
            QElapsedTimer timer;
            timer.start();
            std::optional<DbError> failure;
            try {
                call();
            } catch (const DbError& e) {
                failure = e;
            }
            EXPECT_LT(timer.elapsed(), kLatestMs);
            ASSERT_TRUE(failure.has_value());
            EXPECT_EQ(failure->number(), c.number);
            EXPECT_TRUE(failure->text().contains(QStringLiteral("The database server does not answer")))
                << failure->text().toStdString();
            EXPECT_TRUE(failure->text().contains(QStringLiteral("Der Datenbankserver antwortet nicht")));
            tx.reset();
            db.reset(); // the cut connection goes, and is not kept for the next open
        }
        ASSERT_TRUE(cafe::test::PausedPgServer::answersAgain(locator));
        Database again = Database::open(locator, Database::OpenMode::Reusable);
        EXPECT_GE(again.scalar(QStringLiteral("SELECT COUNT(*) FROM Minutes")).toLongLong(), 0);
    }
}

// The answer wait of the data tier set for one test and given back after it.
class AnswerWait {
public:
    explicit AnswerWait(std::chrono::milliseconds wait) : m_usual(Database::answerWait())
    {
        Database::setAnswerWait(wait);
    }
    ~AnswerWait() { Database::setAnswerWait(m_usual); }
    AnswerWait(const AnswerWait&) = delete;
    AnswerWait& operator=(const AnswerWait&) = delete;

private:
    std::chrono::milliseconds m_usual;
};

// A server that works on a statement longer than the answer wait is waited for; one that waits on a lock held
// elsewhere gives up after its lock limit and says so.
TEST(ServerAnswerWait, ABusyServerIsWaitedForAndALockWaitSaysItWaitsOnALock)
{
    cafe::test::PgTestCluster& cluster = cafe::test::PgTestCluster::instance();
    const QString locator = cluster.createDatabase();
    Database::open(locator).exec(QStringLiteral("CREATE TABLE Minutes (N integer)"));
    const AnswerWait shortWait(kWait);

    Database db = Database::open(locator);
    EXPECT_NO_THROW(db.exec(QStringLiteral("SELECT pg_sleep(4)")));

    Database holder = Database::open(locator);
    Transaction held(holder);
    holder.exec(QStringLiteral("LOCK TABLE Minutes IN ACCESS EXCLUSIVE MODE"));
    try {
        db.query(QStringLiteral("SELECT N FROM Minutes"));
        ADD_FAILURE() << "read behind the lock";
    } catch (const DbError& e) {
        EXPECT_EQ(e.number(), DbError::StatementFailed);
        EXPECT_TRUE(e.text().contains(QStringLiteral("waits on a lock"))) << e.text().toStdString();
        EXPECT_TRUE(e.text().contains(QStringLiteral("wartet auf eine Sperre")));
    }
    held.rollback();
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT COUNT(*) FROM Minutes")).toLongLong(), 0);
}

// A statement given up on while the server stood still does not run on there once the server goes on.
TEST(ServerAnswerWait, AStatementGivenUpOnAStoppedServerEndsThereOnceItRuns)
{
    cafe::test::PgTestCluster& cluster = cafe::test::PgTestCluster::instance();
    if (!cluster.ownCluster())
        GTEST_SKIP() << "needs a PostgreSQL server of the test's own to stop";
    const QString locator = cluster.createDatabase();
    const AnswerWait shortWait(kWait);
    Database watcher = Database::open(locator);
    const auto sleepers = [&] {
        return watcher
            .scalar(QStringLiteral("SELECT COUNT(*) FROM pg_stat_activity WHERE state = 'active' AND "
                                   "query LIKE 'SELECT pg_sleep(600)%'"))
            .toLongLong();
    };

    std::optional<cafe::test::PausedPgServer> paused;
    std::optional<DbError> failure;
    std::thread sleeper([&] {
        Database db = Database::open(locator);
        try {
            db.exec(QStringLiteral("SELECT pg_sleep(600)"));
        } catch (const DbError& e) {
            failure = e;
        }
    });
    ASSERT_TRUE(cafe::test::waitFor([&] { return sleepers() == 1; }, cafe::test::ProgramWaitMs));
    const auto pausedAt = std::chrono::steady_clock::now();
    paused.emplace(cluster, kWait, kWatchdog);
    sleeper.join();
    paused.reset();
    EXPECT_LT(std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - pausedAt).count(),
        kLatestMs);
    ASSERT_TRUE(failure.has_value());
    EXPECT_TRUE(failure->text().contains(QStringLiteral("The database server does not answer")));
    ASSERT_TRUE(cafe::test::PausedPgServer::answersAgain(locator));
    EXPECT_TRUE(cafe::test::waitFor([&] {
        try {
            return sleepers() == 0;
        } catch (const DbError&) {
            return false;
        }
    }, cafe::test::ProgramWaitMs));
}

} // namespace
