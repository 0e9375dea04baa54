#include "platform/Database.h"
#include "testsupport/PausedPgServer.h"
#include "testsupport/PgTestCluster.h"

#include <QElapsedTimer>

#include <gtest/gtest.h>

#include <functional>
#include <optional>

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

} // namespace
