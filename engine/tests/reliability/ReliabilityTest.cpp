/*
 * Puts the engine under load and failure and then checks that no booking, payment or session was
 * lost or doubled. Test bodies prepare rows through the fixture, call clsDataAccess from many
 * threads or from a second process, and afterwards compare the stored rows with sums worked out
 * beforehand. Threads share one database and leave their results in atomics or in a vector slot of
 * their own, which the main thread reads after the join. The crash test starts this same test
 * program again and hands it the database and the account through two environment variables, so
 * the disabled child test and its parent must agree on those names and on the text of the reports.
 */
#include "common/RecordString.h"
#include "testsupport/WaitFor.h"
#include "enginecore/EngineSupport.h"
#include "engine/clsDataAccess.h"
#include "platform/EngineError.h"
#include "platform/PasswordHash.h"
#include "testsupport/engine/EngineFixture.h"

#include <QCoreApplication>
#include <QProcess>
#include <QProcessEnvironment>
#include <QThread>

#include <gtest/gtest.h>

#include <sodium.h>

#include <atomic>
#include <cstdio>
#include <latch>
#include <thread>
#include <vector>

#include <unistd.h>

namespace cafe::test {
namespace {

using KolmDataEngine::clsDataAccess;

// Amounts that doubles hold exactly, so any order of bookings gives the same final balance.
constexpr double bookedMinutePrice = 0.0625;
// Both amounts are powers of two (1/16 and 1/2), so their sums carry no rounding and the tests can
// compare balances with EXPECT_EQ. A price such as 0.05 would break that.
constexpr double counterCharge = 0.5;

class ReliabilityTest : public EngineTest {
protected:
    // Stores an enabled account with the password Secret1, which the login test types in clear,
    // and returns its row ID. userId matters only where an order is paid from the account, since
    // the payment call is given the user and not the account.
    qint64 addAccount(const QString& userName, double amount, qint64 userId = 0)
    {
        return insertRow(QStringLiteral("Tbl_Accounts"),
            {{QStringLiteral("UserID"), userId}, {QStringLiteral("UserName"), userName},
                {QStringLiteral("RootCafe"), QStringLiteral("1")},
                {QStringLiteral("PassWord"), PasswordHash::hash(QStringLiteral("Secret1"))},
                {QStringLiteral("AccountType"), QStringLiteral("DYNAMIC")}, {QStringLiteral("AccountAmount"), amount},
                {QStringLiteral("Enabled"), true}});
    }

    // Reads the stored amount by SQL, so that the check does not rest on what the engine reports.
    double balance(qint64 id)
    {
        return db().scalar(QStringLiteral("SELECT AccountAmount FROM Tbl_Accounts WHERE ID = ?"), {id}).toDouble();
    }

    // Runs body(i) on `threads` threads that start together.
    static void together(int threads, const std::function<void(int)>& body)
    {
        // The latch counts the workers only. The last to arrive releases them all, so the slow
        // creation of threads does not spread the calls out.
        std::latch start(threads);
        std::vector<std::thread> pool;
        // i is captured by value because the loop changes it while threads are starting. The latch
        // and body can be captured by reference since the joins below outlast every use. An
        // exception that leaves body would end the whole process, so the callers catch EngineError
        // inside it.
        for (int i = 0; i < threads; ++i)
            pool.emplace_back([&, i] {
                start.arrive_and_wait();
                body(i);
            });
        for (std::thread& t : pool)
            t.join();
    }
};

TEST_P(ReliabilityTest, FiftySimultaneousLoginsOpenOneSession)
{
    insertRow(QStringLiteral("Tbl_Computer"), {{QStringLiteral("ComputerName"), QStringLiteral("PC1")},
                                                  {QStringLiteral("Enabled"), true}});
    addRow(QStringLiteral("Tbl_Rate"), {{QStringLiteral("MinRate"), 0.02}, {QStringLiteral("MaxRate"), 0.05},
                                           {QStringLiteral("CurrentRate"), 0.03},
                                           {QStringLiteral("DynamicMode"), QStringLiteral("LINEAR")}});
    const qint64 id = addAccount(QStringLiteral("anna"), 10.0);

    std::atomic<int> succeeded{0};
    std::atomic<int> refused{0};
    // One slot for each thread, sized beforehand: no two threads write the same element and the
    // vector never grows, so no lock is needed.
    std::vector<QString> otherErrors(50);
    together(50, [&](int i) {
        try {
            // Each thread has an engine object of its own, as separate workstations would, so the
            // threads meet in the database and not in a shared object.
            clsDataAccess engine;
            if (!engine.UserLogin(locator(), QStringLiteral("anna"), QStringLiteral("Secret1"), QStringLiteral("PC1"))
                     .isEmpty())
                ++succeeded;
        } catch (const EngineError& e) {
            if (e.number() == engine::Err::ERR_ALREADY_LOGGED_IN)
                ++refused;
            else
                otherErrors[i] = QStringLiteral("%1 %2").arg(e.number()).arg(e.text());
        }
    });
    for (const QString& e : otherErrors)
        EXPECT_TRUE(e.isEmpty()) << e.toStdString();
    // One success and 49 refusals add up to the 50 threads, so a login that returned an empty text
    // without an error would show here as a missing refusal.
    EXPECT_EQ(succeeded.load(), 1);
    EXPECT_EQ(refused.load(), 49);
    // The answers alone do not prove a single session: a refused login could still have left a log
    // row behind.
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT COUNT(*) FROM Tbl_ComputerLog WHERE AccountID = ?"), {id}).toLongLong(), 1);
    EXPECT_TRUE(db().scalar(QStringLiteral("SELECT LoggedIn FROM Tbl_Accounts WHERE ID = ?"), {id}).toBool());
}

TEST_P(ReliabilityTest, BookingsAndCounterChargesAtOnceLoseNothing)
{
    const qint64 owner = insertRow(QStringLiteral("Tbl_Users"),
        {{QStringLiteral("FirstName"), QStringLiteral("Anna")}, {QStringLiteral("LastName"), QStringLiteral("Maier")}});
    const double start = 100.0;
    const qint64 id = addAccount(QStringLiteral("anna"), start, owner);
    constexpr int bookingThreads = 4;
    constexpr int bookingsEach = 25;
    constexpr int counterThreads = 4;
    constexpr int chargesEach = 10;
    // Each counter thread gets its own ten unpaid orders, created before the threads start, so the
    // threads compete for the account and never for the same order.
    std::vector<std::vector<qint64>> orders(counterThreads);
    for (auto& list : orders)
        for (int i = 0; i < chargesEach; ++i)
            list.push_back(insertRow(QStringLiteral("Tbl_Orders"),
                {{QStringLiteral("UserID"), owner}, {QStringLiteral("TotalPrice"), counterCharge},
                    {QStringLiteral("Done"), true}, {QStringLiteral("Payed"), false}}));

    std::atomic<int> failures{0};
    std::vector<QString> errors(bookingThreads + counterThreads);
    together(bookingThreads + counterThreads, [&](int t) {
        try {
            // Threads 0 to 3 book minutes and threads 4 to 7 pay orders; thread 5, for example,
            // takes orders[1]. An error ends the loop of its thread, so one failure leaves at most
            // one text in the slot.
            if (t < bookingThreads) {
                for (int i = 0; i < bookingsEach; ++i) {
                    double left = 0;
                    clsDataAccess().updateAccountFromClient(locator(), int(id), bookedMinutePrice, left);
                }
            } else {
                for (qint64 order : orders[t - bookingThreads])
                    clsDataAccess().processPaymentForOrder(0, locator(), int(order), int(owner), 1,
                        QStringLiteral("ACCOUNT"), counterCharge, false);
            }
        } catch (const EngineError& e) {
            ++failures;
            errors[t] = QStringLiteral("%1 %2").arg(e.number()).arg(e.text());
        }
    });
    for (const QString& e : errors)
        EXPECT_TRUE(e.isEmpty()) << e.toStdString();
    EXPECT_EQ(failures.load(), 0);
    // 100 - 4 * 25 * 0.0625 - 4 * 10 * 0.5 = 100 - 6.25 - 20 = 73.75. A lost update would leave
    // more than this, a doubled one less.
    EXPECT_EQ(balance(id),
        start - bookingThreads * bookingsEach * bookedMinutePrice - counterThreads * chargesEach * counterCharge);
}

// The booking loop of a workstation that the test kills; started only by the test below.
TEST(ReliabilityChild, DISABLED_BookingLoop)
{
    const QString locator = qEnvironmentVariable("CAFE_BOOKING_LOOP_DB");
    const int account = qEnvironmentVariableIntValue("CAFE_BOOKING_LOOP_ACCOUNT");
    ASSERT_FALSE(locator.isEmpty());
    // QCoreApplication keeps references to argc and argv for as long as it lives, so they are
    // static.
    static int argc = 1;
    static char name[] = "booking_loop";
    static char* argv[] = {name, nullptr};
    if (!QCoreApplication::instance())
        new QCoreApplication(argc, argv);
    // When the parent dies the system gives this process another parent, and the changed getppid()
    // ends the loop. Otherwise a failed test run could leave it booking on.
    const pid_t parent = getppid();
    for (int i = 1; i <= 100000 && getppid() == parent; ++i) {
        double left = 0;
        clsDataAccess().updateAccountFromClient(locator, account, bookedMinutePrice, left);
        // The report follows the booking, so the number printed never runs ahead of the database.
        // The flush is needed because stdout is a pipe here and would otherwise hold lines back in
        // its buffer.
        std::printf("booked %d\n", i);
        std::fflush(stdout);
    }
}

TEST_P(ReliabilityTest, KilledBookingLoopLeavesASoundDatabase)
{
    const double start = 1000.0;
    const qint64 id = addAccount(QStringLiteral("anna"), start);

    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("CAFE_BOOKING_LOOP_DB"), locator());
    env.insert(QStringLiteral("CAFE_BOOKING_LOOP_ACCOUNT"), QString::number(id));
    child.setProcessEnvironment(env);
    // Keeps stderr out of the reports, and available for the message if the child fails early.
    child.setProcessChannelMode(QProcess::SeparateChannels);
    // On Linux this path names the running executable, so the child is this same test program. The
    // filter limits it to the booking loop, which is disabled and needs the first option to run.
    child.start(QStringLiteral("/proc/self/exe"),
        {QStringLiteral("--gtest_also_run_disabled_tests"), QStringLiteral("--gtest_filter=ReliabilityChild.*")});
    ASSERT_TRUE(child.waitForStarted());

    int reported = 0;
    // Takes complete lines only and skips what the test framework prints itself. From "booked 17"
    // the text after the seventh character gives 17; the last line read wins.
    auto readReports = [&] {
        while (child.canReadLine()) {
            const QByteArray line = child.readLine().trimmed();
            if (line.startsWith("booked "))
                reported = line.mid(7).toInt();
        }
    };
    // Waits in steps of up to a second, and also stops when the child has ended by itself, so an
    // early failure does not hang the test.
    while (reported < 40 && child.state() == QProcess::Running) {
        child.waitForReadyRead(1000);
        readReports();
    }
    ASSERT_GE(reported, 40) << child.readAllStandardError().toStdString();
    child.kill();  // SIGKILL
    ASSERT_TRUE(child.waitForFinished());
    EXPECT_EQ(child.exitStatus(), QProcess::CrashExit);
    // Picks up the reports written between the last read and the kill; without them the bounds
    // below would start from too small a number.
    readReports();

    Database reopened = Database::open(locator());
    if (backend() == Backend::SQLite) {
        EXPECT_EQ(reopened.scalar(QStringLiteral("PRAGMA integrity_check")).toString(), QStringLiteral("ok"));
    }
    const double left =
        reopened.scalar(QStringLiteral("SELECT AccountAmount FROM Tbl_Accounts WHERE ID = ?"), {id}).toDouble();
    // Turns the missing money back into a count: 997.5 left of 1000 is 2.5 / 0.0625 = 40 bookings.
    // A fraction would mean that a booking was stored in part.
    const double booked = (start - left) / bookedMinutePrice;
    // Every reported booking is there; at most the one under way when the process died may be too.
    EXPECT_EQ(booked, std::floor(booked));
    EXPECT_GE(booked, reported);
    // The extra one is a booking stored just before the kill, whose report was never printed.
    EXPECT_LE(booked, reported + 1);
}

TEST_P(ReliabilityTest, CallsGoOnAfterTheServerDroppedTheirConnections)
{
    const qint64 id = addAccount(QStringLiteral("anna"), 10.0);
    // The same engine object is used before and after the drop, so the second call has to cope
    // with whatever connection the first one left.
    clsDataAccess engine;
    double left = 0;
    ASSERT_FALSE(engine.updateAccountFromClient(locator(), int(id), counterCharge, left));
    if (backend() == Backend::PostgreSQL) {
        // Excludes the connection of db() itself, which has to survive in order to watch the
        // others disappear.
        const QString others = QStringLiteral("FROM pg_stat_activity WHERE datname = current_database() "
                                              "AND pid <> pg_backend_pid()");
        db().query(QStringLiteral("SELECT pg_terminate_backend(pid) ") + others);
        // The server has dropped them once their processes are gone (a signal asks, the process ends soon after).
        cafe::test::waitFor([&] { return db().scalar(QStringLiteral("SELECT COUNT(*) ") + others).toInt() == 0; },
            cafe::test::ProgramWaitMs);
    }
    // The amount after both calls is 10 - 0.5 - 0.5 = 9. A charge repeated on reconnecting would
    // give 8.5, a lost one 9.5.
    EXPECT_FALSE(engine.updateAccountFromClient(locator(), int(id), counterCharge, left));
    EXPECT_EQ(left, 10.0 - 2 * counterCharge);
    EXPECT_EQ(balance(id), 10.0 - 2 * counterCharge);
}

// 200 workstations log in and out at once while a counter holds a long read open: every call gets its answer,
// since a writer waits for its turn as long as the turns move on.
TEST_P(ReliabilityTest, TwoHundredWorkstationsLogInAndOutBesideALongRead)
{
    if (isPostgreSQL())
        GTEST_SKIP() << "the write queue is SQLite's";
    constexpr int workstations = 200;
    // A hash of libsodium's smallest cost, so that 200 verifications at once need neither seconds nor gigabytes.
    char cheap[crypto_pwhash_STRBYTES];
    // sodium_init() returns 1 when the library is already initialised, so only a negative result
    // is a failure.
    ASSERT_GE(sodium_init(), 0);
    ASSERT_EQ(crypto_pwhash_str_alg(cheap, "Secret1", 7, crypto_pwhash_OPSLIMIT_MIN, crypto_pwhash_MEMLIMIT_MIN,
                  crypto_pwhash_ALG_ARGON2ID13),
        0);
    addRow(QStringLiteral("Tbl_Rate"), {{QStringLiteral("MinRate"), 0.02}, {QStringLiteral("MaxRate"), 0.05},
                                           {QStringLiteral("CurrentRate"), 0.03},
                                           {QStringLiteral("DynamicMode"), QStringLiteral("LINEAR")}});
    std::vector<qint64> accounts;
    for (int i = 0; i < workstations; ++i) {
        insertRow(QStringLiteral("Tbl_Computer"), {{QStringLiteral("ComputerName"), QStringLiteral("PC%1").arg(i)},
                                                      {QStringLiteral("Enabled"), true}});
        accounts.push_back(insertRow(QStringLiteral("Tbl_Accounts"),
            {{QStringLiteral("UserID"), 0}, {QStringLiteral("UserName"), QStringLiteral("kunde%1").arg(i)},
                {QStringLiteral("RootCafe"), QStringLiteral("1")},
                {QStringLiteral("PassWord"), QString::fromLatin1(cheap)},
                {QStringLiteral("AccountType"), QStringLiteral("DYNAMIC")}, {QStringLiteral("AccountAmount"), 10.0},
                {QStringLiteral("Enabled"), true}}));
    }

    Database reader = Database::open(locator());
    // In SQLite a plain BEGIN does not start the read yet; the SELECT after it does, and fixes the
    // state this connection sees until COMMIT. It must therefore run before the logins.
    reader.exec(QStringLiteral("BEGIN"));
    ASSERT_EQ(reader.scalar(QStringLiteral("SELECT COUNT(*) FROM Tbl_Accounts")).toInt(), workstations);

    std::vector<QString> errors(workstations);
    together(workstations, [&](int i) {
        try {
            clsDataAccess engine;
            const QStringList session = RecordString::split(engine.UserLogin(
                locator(), QStringLiteral("kunde%1").arg(i), QStringLiteral("Secret1"), QStringLiteral("PC%1").arg(i)));
            // The log-out below reads fields up to index 9, so a shorter answer is recorded as an
            // error instead of being indexed out of range.
            if (session.size() < 10) {
                errors[i] = QStringLiteral("login refused");
                return;
            }
            engine.UserLogout(locator(), session.at(2).toInt(), session.at(9).toInt(), 9.5, session.at(8));
        } catch (const EngineError& e) {
            errors[i] = QStringLiteral("%1 %2").arg(e.number()).arg(e.text());
        }
    });
    // The long read still sees the database as it began.
    EXPECT_EQ(reader.scalar(QStringLiteral("SELECT COUNT(*) FROM Tbl_ComputerLog")).toInt(), 0);
    reader.exec(QStringLiteral("COMMIT"));

    for (const QString& e : errors)
        EXPECT_TRUE(e.isEmpty()) << e.toStdString();
    // The counts come from db(), outside the long read: every account is logged out again and each
    // of the 200 sessions has a closed log row.
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT COUNT(*) FROM Tbl_Accounts WHERE LoggedIn = ?"), {true}).toInt(), 0);
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT COUNT(*) FROM Tbl_ComputerLog WHERE DateLoggedOut IS NOT NULL"))
                  .toInt(),
        workstations);
}

CAFE_ENGINE_TEST_SUITE(ReliabilityTest);

} // namespace
} // namespace cafe::test
