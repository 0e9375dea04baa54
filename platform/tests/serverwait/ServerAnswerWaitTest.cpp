#include "platform/Database.h"
#include "testsupport/LostAnswerProxy.h"
#include "testsupport/PausedPgServer.h"
#include "testsupport/PgTestCluster.h"

#include <QDir>
#include <QElapsedTimer>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include <signal.h>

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
            // A connect's failure is the server's text alone, without a line of the library's before it.
            if (c.number == DbError::ConnectionFailed) {
                EXPECT_TRUE(failure->text().startsWith(QStringLiteral("The database server does not answer")))
                    << failure->text().toStdString();
            }
            tx.reset();
            db.reset(); // the cut connection goes, and is not kept for the next open
        }
        ASSERT_TRUE(cafe::test::PausedPgServer::answersAgain(locator));
        Database again = Database::open(locator, Database::OpenMode::Reusable);
        EXPECT_GE(again.scalar(QStringLiteral("SELECT COUNT(*) FROM Minutes")).toLongLong(), 0);
    }
}

// A COMMIT sent as the server stopped, given up on and cancelled meanwhile, is carried out once the server runs
// again, also where it works a while there (a check at commit that a cancel would end): a server that hung goes on
// with what it received before it takes new requests, and the tests that stop it at a COMMIT count on that.
TEST(ServerAnswerWait, ACommitReceivedByAStoppedServerIsCarriedOutBeforeTheCancelThatFollowedIt)
{
    cafe::test::PgTestCluster& cluster = cafe::test::PgTestCluster::instance();
    if (!cluster.ownCluster())
        GTEST_SKIP() << "needs a PostgreSQL server of the test's own to stop";
    const QString locator = cluster.createDatabase();
    {
        Database setup = Database::open(locator);
        setup.exec(QStringLiteral("CREATE TABLE Minutes (N integer)"));
        setup.exec(QStringLiteral(
            "CREATE FUNCTION slow_check() RETURNS trigger LANGUAGE plpgsql AS $$ DECLARE t timestamptz := "
            "clock_timestamp(); BEGIN WHILE clock_timestamp() < t + interval '2 seconds' LOOP END LOOP; RETURN NULL; "
            "END $$"));
        setup.exec(QStringLiteral("CREATE CONSTRAINT TRIGGER slow AFTER INSERT ON Minutes DEFERRABLE INITIALLY "
                                  "DEFERRED FOR EACH ROW EXECUTE FUNCTION slow_check()"));
    }
    {
        Database db = Database::open(locator);
        Transaction tx(db);
        db.exec(QStringLiteral("INSERT INTO Minutes (N) VALUES (1)"));
        cafe::test::PausedPgServer paused(cluster, kWait, kWatchdog);
        EXPECT_THROW(tx.commit(), DbError);
    }
    ASSERT_TRUE(cafe::test::PausedPgServer::answersAgain(locator));
    EXPECT_EQ(Database::open(locator).scalar(QStringLiteral("SELECT COUNT(*) FROM Minutes")).toInt(), 1);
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

// A connect whose server answers each step of its start within the answer wait is waited for past that wait, as
// 200 workstations connecting at once need of a loaded server; one that stretches its start past the connect's
// longest is given up then. A server that answers nothing is given up after the answer wait (the stopped server
// above).
TEST(ServerAnswerWait, AConnectIsWaitedForWhileTheServerAnswersItsStartUpToItsLongest)
{
    cafe::test::PgTestCluster& cluster = cafe::test::PgTestCluster::instance();
    const QString locator = cluster.createDatabase();
    const AnswerWait wait(4s);
    struct Case {
        const char* name;
        int pieces; // of the server's first answer, each `pause` after the one before
        std::chrono::milliseconds pause;
        bool connects;
    };
    // Each piece comes well within the answer wait; 4 of 1.2 s take longer than the wait, 20 of 0.5 s longer than
    // the connect's longest (8 s).
    const Case cases[] = {{"4 pieces 1.2 s apart", 4, 1200ms, true}, {"20 pieces 0.5 s apart", 20, 500ms, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        cafe::test::LostAnswerProxy proxy(locator);
        proxy.firstAnswerInPieces(c.pieces, c.pause);
        QElapsedTimer timer;
        timer.start();
        std::optional<DbError> failure;
        try {
            EXPECT_EQ(Database::open(proxy.locator()).scalar(QStringLiteral("SELECT 1")).toInt(), 1);
        } catch (const DbError& e) {
            failure = e;
        }
        EXPECT_EQ(failure.has_value(), !c.connects) << (failure ? failure->text().toStdString() : std::string());
        if (failure) {
            EXPECT_EQ(failure->number(), DbError::ConnectionFailed);
            EXPECT_TRUE(failure->text().startsWith(QStringLiteral("The database server does not answer")));
        }
        EXPECT_LT(timer.elapsed(), kLatestMs);
    }
}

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

// The statements `SELECT pg_sleep(600)` that the server of `db` runs.
qint64 sleepersOn(Database& db)
{
    return db
        .scalar(QStringLiteral("SELECT COUNT(*) FROM pg_stat_activity WHERE state = 'active' AND "
                               "query LIKE 'SELECT pg_sleep(600)%'"))
        .toLongLong();
}

// Whether the statement seen by `watcher` ends within the programs' wait, the server asked again while it is busy.
bool sleeperEnds(Database& watcher)
{
    return cafe::test::waitFor([&] {
        try {
            return sleepersOn(watcher) == 0;
        } catch (const DbError&) {
            return false;
        }
    }, cafe::test::ProgramWaitMs);
}

// A statement of ten minutes on `locator`, given up while `cluster` stands still, which `paused` keeps until reset.
void giveUpSleeperOn(cafe::test::PgTestCluster& cluster, const QString& locator,
    std::optional<cafe::test::PausedPgServer>& paused, std::chrono::seconds watchdog)
{
    Database watcher = Database::open(locator);
    std::optional<DbError> failure;
    std::thread sleeper([&] {
        Database db = Database::open(locator);
        try {
            db.exec(QStringLiteral("SELECT pg_sleep(600)"));
        } catch (const DbError& e) {
            failure = e;
        }
    });
    ASSERT_TRUE(cafe::test::waitFor([&] { return sleepersOn(watcher) == 1; }, cafe::test::ProgramWaitMs));
    const auto pausedAt = std::chrono::steady_clock::now();
    paused.emplace(cluster, kWait, watchdog);
    sleeper.join();
    EXPECT_LT(std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - pausedAt).count(),
        kLatestMs);
    ASSERT_TRUE(failure.has_value());
    EXPECT_TRUE(failure->text().contains(QStringLiteral("The database server does not answer")));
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
    std::optional<cafe::test::PausedPgServer> paused;
    giveUpSleeperOn(cluster, locator, paused, kWatchdog);
    paused.reset();
    ASSERT_TRUE(cafe::test::PausedPgServer::answersAgain(locator));
    EXPECT_TRUE(sleeperEnds(watcher));
}

// A server that stands still and does not take the request to stop a statement holds up no such request to another
// server: a statement without a limit given up on a second server ends there once that runs again, while the first
// still stands still.
TEST(ServerAnswerWait, AStoppedServerHoldsUpNoCancelOnAnother)
{
    cafe::test::PgTestCluster& stuck = cafe::test::PgTestCluster::durable();
    cafe::test::PgTestCluster& other = cafe::test::PgTestCluster::instance();
    if (!stuck.ownCluster() || !other.ownCluster())
        GTEST_SKIP() << "needs two PostgreSQL servers of the test's own to stop";
    const QString stuckLocator = stuck.createDatabase();
    const QString locator = other.createDatabase() + QStringLiteral(" options='-c statement_timeout=0'");
    const AnswerWait shortWait(kWait);
    Database watcher = Database::open(locator);
    // The first server goes on only after the second's statement had all the programs' wait to end.
    const auto stuckWatchdog = std::chrono::seconds(cafe::test::ProgramWaitMs / 1000) + kWatchdog;
    std::optional<cafe::test::PausedPgServer> stuckPaused;
    giveUpSleeperOn(stuck, stuckLocator, stuckPaused, stuckWatchdog);
    std::optional<cafe::test::PausedPgServer> paused;
    giveUpSleeperOn(other, locator, paused, kWatchdog);
    paused.reset();
    EXPECT_TRUE(sleeperEnds(watcher));
    stuckPaused.reset();
    EXPECT_TRUE(cafe::test::PausedPgServer::answersAgain(stuckLocator));
}

// The seconds a message names ("... within 3.2 s", "... nach 3.2 s"); -1 when it names none.
double namedSeconds(const QString& text)
{
    static const QRegularExpression seconds(QStringLiteral("(\\d+\\.\\d) s\\b"));
    const QRegularExpressionMatch m = seconds.match(text);
    return m.hasMatch() ? m.captured(1).toDouble() : -1;
}

// One server process stopped (SIGSTOP) while it runs a statement: it stays "active" for the server, and its own
// statement limit cannot fire. The wait ends at that limit and a little more, with the text of a server that does
// not answer, which names the time that passed.
TEST(ServerAnswerWait, AStatementOfAStoppedServerProcessIsGivenUpAfterTheServersOwnLimit)
{
    cafe::test::PgTestCluster& cluster = cafe::test::PgTestCluster::instance();
    if (!cluster.ownCluster())
        GTEST_SKIP() << "needs a PostgreSQL server of the test's own to stop";
    const QString locator = cluster.createDatabase() + QStringLiteral(" options='-c statement_timeout=2000'");
    const AnswerWait shortWait(kWait);
    Database watcher = Database::open(locator);
    std::atomic<qint64> pid{0};
    std::optional<DbError> failure;
    qint64 tookMs = 0;
    std::thread sleeper([&] {
        Database db = Database::open(locator);
        pid = db.scalar(QStringLiteral("SELECT pg_backend_pid()")).toLongLong();
        QElapsedTimer timer;
        timer.start();
        try {
            db.exec(QStringLiteral("SELECT pg_sleep(1.5)"));
        } catch (const DbError& e) {
            failure = e;
        }
        tookMs = timer.elapsed();
    });
    const bool active = cafe::test::waitFor([&] {
        return pid.load() > 0
            && watcher.scalar(QStringLiteral("SELECT state = 'active' FROM pg_stat_activity WHERE pid = ?"),
                       {pid.load()}).toBool();
    }, cafe::test::ProgramWaitMs);
    if (!active) {
        sleeper.join();
        FAIL() << "the statement never ran";
    }
    const pid_t stopped = pid_t(pid.load());
    ::kill(stopped, SIGSTOP);
    // The process goes on after the watchdog's time at the latest, so that a wait without end comes back.
    std::mutex mutex;
    std::condition_variable returned;
    bool done = false;
    std::thread watchdog([&] {
        std::unique_lock lock(mutex);
        returned.wait_for(lock, kWatchdog, [&] { return done; });
        ::kill(stopped, SIGCONT);
    });
    sleeper.join();
    {
        const std::lock_guard guard(mutex);
        done = true;
    }
    returned.notify_all();
    watchdog.join();
    ASSERT_TRUE(failure.has_value());
    // The limit (2 s) and the margin (1 s), with room for a loaded machine, well before the watchdog.
    EXPECT_GE(tookMs, 2000);
    EXPECT_LT(tookMs, kLatestMs);
    EXPECT_TRUE(failure->text().contains(QStringLiteral("Der Datenbankserver antwortet nicht")))
        << failure->text().toStdString();
    const double named = namedSeconds(failure->text());
    EXPECT_GE(named, 2.0) << failure->text().toStdString();
    EXPECT_LE(named, double(tookMs) / 1000.0 + 0.1) << failure->text().toStdString() << " after " << tookMs << " ms";
}

// A role at its connection limit lets no second connection ask whether the statement still runs: a statement that
// waits on a lock is waited for until the server's own lock limit ends it, not cut early while it may still run.
TEST(ServerAnswerWait, AStatementIsWaitedForToItsLimitWhenNoSecondConnectionMayAsk)
{
    cafe::test::PgTestCluster& cluster = cafe::test::PgTestCluster::instance();
    if (!cluster.ownCluster())
        GTEST_SKIP() << "needs a PostgreSQL server of the test's own to make a role in";
    const QString locator = cluster.createDatabase();
    const QString role = QStringLiteral("cafe_limited_%1").arg(::getpid());
    {
        Database admin = Database::open(locator);
        admin.exec(QStringLiteral("CREATE ROLE %1 LOGIN CONNECTION LIMIT 1").arg(role));
        admin.exec(QStringLiteral("CREATE TABLE Minutes (N integer)"));
        admin.exec(QStringLiteral("GRANT SELECT ON Minutes TO %1").arg(role));
    }
    QString limitedLocator = locator;
    limitedLocator.replace(QStringLiteral("user=postgres"), QStringLiteral("user=") + role);
    limitedLocator += QStringLiteral(" options='-c lock_timeout=4000'");
    const AnswerWait shortWait(kWait);
    {
        Database holder = Database::open(locator);
        Transaction held(holder);
        holder.exec(QStringLiteral("LOCK TABLE Minutes IN ACCESS EXCLUSIVE MODE"));
        Database limited = Database::open(limitedLocator);
        QElapsedTimer timer;
        timer.start();
        try {
            limited.query(QStringLiteral("SELECT N FROM Minutes"));
            ADD_FAILURE() << "read behind the lock";
        } catch (const DbError& e) {
            EXPECT_GE(timer.elapsed(), 3500);
            EXPECT_TRUE(e.text().contains(QStringLiteral("wartet auf eine Sperre"))) << e.text().toStdString();
            EXPECT_GE(namedSeconds(e.text()), 3.5) << e.text().toStdString();
        }
        held.rollback();
    }
    Database admin = Database::open(locator);
    admin.exec(QStringLiteral("DROP OWNED BY %1").arg(role));
    admin.exec(QStringLiteral("DROP ROLE %1").arg(role));
}

// A statement given up on a server that stood still is cancelled once the server runs again, also when its role is
// at its connection limit and no second connection of it may log in to ask: the cancel request takes no slot.
TEST(ServerAnswerWait, AStatementGivenUpAtTheRolesConnectionLimitIsCancelledOnceTheServerRunsAgain)
{
    cafe::test::PgTestCluster& cluster = cafe::test::PgTestCluster::instance();
    if (!cluster.ownCluster())
        GTEST_SKIP() << "needs a PostgreSQL server of the test's own to stop and make a role in";
    const QString locator = cluster.createDatabase();
    const QString role = QStringLiteral("cafe_cancelled_%1").arg(::getpid());
    Database::open(locator).exec(QStringLiteral("CREATE ROLE %1 LOGIN CONNECTION LIMIT 1").arg(role));
    QString limitedLocator = locator;
    limitedLocator.replace(QStringLiteral("user=postgres"), QStringLiteral("user=") + role);
    limitedLocator += QStringLiteral(" options='-c statement_timeout=120000'");
    const AnswerWait shortWait(kWait);
    int pid = 0;
    {
        Database limited = Database::open(limitedLocator);
        pid = limited.scalar(QStringLiteral("SELECT pg_backend_pid()")).toInt();
        std::optional<cafe::test::PausedPgServer> paused;
        std::thread pauser([&] {
            {
                // Stopped only once the statement runs, however long it takes to be sent at load.
                Database watcher = Database::open(locator);
                QElapsedTimer waited;
                waited.start();
                while (!watcher.scalar(QStringLiteral("SELECT state = 'active' FROM pg_stat_activity WHERE pid = ?"),
                            {pid}).toBool()
                    && waited.elapsed() < cafe::test::ProgramWaitMs)
                    std::this_thread::sleep_for(50ms);
            }
            paused.emplace(cluster, kWait, kWatchdog);
        });
        EXPECT_THROW(limited.query(QStringLiteral("SELECT pg_sleep(110)")), DbError);
        pauser.join();
        paused.reset();
    }
    ASSERT_TRUE(cafe::test::PausedPgServer::answersAgain(locator));
    Database admin = Database::open(locator);
    QElapsedTimer sinceBack;
    sinceBack.start();
    bool stopped = false;
    // Well within the 110 s the statement would run by itself.
    while (!stopped && sinceBack.elapsed() < 60000) {
        stopped = !admin.scalar(QStringLiteral("SELECT count(*) FROM pg_stat_activity WHERE pid = ? AND state = 'active'"),
                         {pid}).toBool();
        if (!stopped)
            std::this_thread::sleep_for(100ms);
    }
    EXPECT_TRUE(stopped) << "the statement still ran 60 s after the server's return";
    admin.exec(QStringLiteral("SELECT pg_terminate_backend(pid) FROM pg_stat_activity WHERE usename = ?"), {role});
    // A role is dropped only once its last connection has gone.
    EXPECT_TRUE(cafe::test::waitFor([&] {
        return admin.scalar(QStringLiteral("SELECT count(*) FROM pg_stat_activity WHERE usename = ?"), {role}).toInt()
            == 0;
    }, cafe::test::ProgramWaitMs));
    admin.exec(QStringLiteral("DROP ROLE %1").arg(role));
}

// A statement the server cancels says so in both languages, with the time it ran, not in the server's words; so does
// a long read cancelled in its second block, and the connection serves on.
TEST(ServerAnswerWait, AStatementCancelledOnTheServerSaysSo)
{
    cafe::test::PgTestCluster& cluster = cafe::test::PgTestCluster::instance();
    const QString locator = cluster.createDatabase();
    Database db = Database::open(locator);
    const qint64 pid = db.scalar(QStringLiteral("SELECT pg_backend_pid()")).toLongLong();
    for (const Database::Rows rows : {Database::Rows::Few, Database::Rows::Many}) {
        SCOPED_TRACE(rows == Database::Rows::Many ? "a long read" : "one statement");
        std::thread cancel([&] {
            Database canceller = Database::open(locator);
            const auto sleeping = [&] {
                return canceller.scalar(QStringLiteral("SELECT wait_event = 'PgSleep' FROM pg_stat_activity WHERE pid = ?"),
                    {pid}).toBool();
            };
            for (int i = 0; i < cafe::test::ProgramWaitMs / 25 && !sleeping(); ++i)
                std::this_thread::sleep_for(25ms);
            canceller.exec(QStringLiteral("SELECT pg_cancel_backend(?)"), {pid});
        });
        try {
            db.query(QStringLiteral("SELECT n, CASE WHEN n = 15000 THEN pg_sleep(60)::text END AS pause "
                                    "FROM generate_series(1, 20000) n"),
                {}, rows);
            ADD_FAILURE() << "not cancelled";
        } catch (const DbError& e) {
            EXPECT_TRUE(e.text().contains(QStringLiteral("Der Datenbankserver hat die Anweisung nach")))
                << e.text().toStdString();
            EXPECT_FALSE(e.text().contains(QLatin1String("canceling statement"))) << e.text().toStdString();
        }
        cancel.join();
        EXPECT_EQ(db.scalar(QStringLiteral("SELECT 5")).toLongLong(), 5);
    }
}

// A long read, alone or in blocks of a cursor in the caller's transaction whose blocks each take the server well
// within its statement limit, still ends once that limit and its margin have passed since the read began, as one
// statement would.
TEST(ServerAnswerWait, ALongReadInBlocksEndsWithinOneStatementsLimit)
{
    const QString locator = cafe::test::PgTestCluster::instance().createDatabase()
        + QStringLiteral(" options='-c statement_timeout=1000'");
    const AnswerWait shortWait(kWait);
    Database db = Database::open(locator);
    for (const bool inTransaction : {false, true}) {
        SCOPED_TRACE(inTransaction ? "in a transaction" : "alone");
        std::optional<Transaction> tx;
        if (inTransaction)
            tx.emplace(db);
        // Six blocks that end on a pause of 0.6 s each: 3.6 s in all, against 1 s and a margin of 1 s.
        EXPECT_THROW(db.query(QStringLiteral("SELECT n, CASE WHEN n % 10000 = 0 THEN pg_sleep(0.6)::text END AS pause "
                                             "FROM generate_series(1, 60000) n"),
                         {}, Database::Rows::Many),
            DbError);
        tx.reset();
        EXPECT_EQ(Database::open(locator).scalar(QStringLiteral("SELECT 5")).toLongLong(), 5);
    }
}

// Statements given up on a stopped server ask it to cancel them once it runs again, all from one thread for that
// server rather than from a thread each.
TEST(ServerAnswerWait, TheCancelsOfStatementsGivenUpOnOneServerWaitInOneThread)
{
    cafe::test::PgTestCluster& cluster = cafe::test::PgTestCluster::instance();
    if (!cluster.ownCluster())
        GTEST_SKIP() << "needs a PostgreSQL server of the test's own to stop";
    const QString locator = cluster.createDatabase();
    std::vector<Database> connections;
    for (int i = 0; i < 3; ++i)
        connections.push_back(Database::open(locator));
    const auto threads = [] {
        return QDir(QStringLiteral("/proc/self/task")).entryList(QDir::Dirs | QDir::NoDotAndDotDot).size();
    };
    const qsizetype before = threads();
    {
        cafe::test::PausedPgServer paused(cluster, kWait, kWatchdog);
        for (Database& db : connections)
            EXPECT_THROW(db.exec(QStringLiteral("SELECT 1")), DbError);
        EXPECT_LE(threads() - before, 2); // the watchdog's and the cancels'
    }
    connections.clear();
    EXPECT_TRUE(cafe::test::PausedPgServer::answersAgain(locator));
}

} // namespace
