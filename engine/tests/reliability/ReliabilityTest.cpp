#include "enginecore/EngineSupport.h"
#include "engine/clsDataAccess.h"
#include "platform/EngineError.h"
#include "platform/PasswordHash.h"
#include "testsupport/engine/EngineFixture.h"

#include <QCoreApplication>
#include <QProcess>
#include <QProcessEnvironment>

#include <gtest/gtest.h>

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
constexpr double minutePrice = 0.0625;
constexpr double counterCharge = 0.5;

class ReliabilityTest : public EngineTest {
protected:
    qint64 addAccount(const QString& userName, double amount, qint64 userId = 0)
    {
        return insertRow(QStringLiteral("Tbl_Accounts"),
            {{QStringLiteral("UserID"), userId}, {QStringLiteral("UserName"), userName},
                {QStringLiteral("RootCafe"), QStringLiteral("1")},
                {QStringLiteral("PassWord"), PasswordHash::hash(QStringLiteral("Secret1"))},
                {QStringLiteral("AccountType"), QStringLiteral("DYNAMIC")}, {QStringLiteral("AccountAmount"), amount},
                {QStringLiteral("Enabled"), true}});
    }

    double balance(qint64 id)
    {
        return db().scalar(QStringLiteral("SELECT AccountAmount FROM Tbl_Accounts WHERE ID = ?"), {id}).toDouble();
    }

    // Runs body(i) on `threads` threads that start together.
    static void together(int threads, const std::function<void(int)>& body)
    {
        std::latch start(threads);
        std::vector<std::thread> pool;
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
    std::vector<QString> otherErrors(50);
    together(50, [&](int i) {
        try {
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
    EXPECT_EQ(succeeded.load(), 1);
    EXPECT_EQ(refused.load(), 49);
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
            if (t < bookingThreads) {
                for (int i = 0; i < bookingsEach; ++i) {
                    double left = 0;
                    clsDataAccess().updateAccountFromClient(locator(), int(id), minutePrice, left);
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
    EXPECT_EQ(balance(id),
        start - bookingThreads * bookingsEach * minutePrice - counterThreads * chargesEach * counterCharge);
}

// The booking loop of a workstation that the test kills; started only by the test below.
TEST(ReliabilityChild, DISABLED_BookingLoop)
{
    const QString locator = qEnvironmentVariable("CAFE_BOOKING_LOOP_DB");
    const int account = qEnvironmentVariableIntValue("CAFE_BOOKING_LOOP_ACCOUNT");
    ASSERT_FALSE(locator.isEmpty());
    static int argc = 1;
    static char name[] = "booking_loop";
    static char* argv[] = {name, nullptr};
    if (!QCoreApplication::instance())
        new QCoreApplication(argc, argv);
    const pid_t parent = getppid();
    for (int i = 1; i <= 100000 && getppid() == parent; ++i) {
        double left = 0;
        clsDataAccess().updateAccountFromClient(locator, account, minutePrice, left);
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
    child.setProcessChannelMode(QProcess::SeparateChannels);
    child.start(QStringLiteral("/proc/self/exe"),
        {QStringLiteral("--gtest_also_run_disabled_tests"), QStringLiteral("--gtest_filter=ReliabilityChild.*")});
    ASSERT_TRUE(child.waitForStarted());

    int reported = 0;
    auto readReports = [&] {
        while (child.canReadLine()) {
            const QByteArray line = child.readLine().trimmed();
            if (line.startsWith("booked "))
                reported = line.mid(7).toInt();
        }
    };
    while (reported < 40 && child.state() == QProcess::Running) {
        child.waitForReadyRead(1000);
        readReports();
    }
    ASSERT_GE(reported, 40) << child.readAllStandardError().toStdString();
    child.kill();  // SIGKILL
    ASSERT_TRUE(child.waitForFinished());
    EXPECT_EQ(child.exitStatus(), QProcess::CrashExit);
    readReports();

    Database reopened = Database::open(locator());
    if (backend() == Backend::SQLite) {
        EXPECT_EQ(reopened.scalar(QStringLiteral("PRAGMA integrity_check")).toString(), QStringLiteral("ok"));
    }
    const double left =
        reopened.scalar(QStringLiteral("SELECT AccountAmount FROM Tbl_Accounts WHERE ID = ?"), {id}).toDouble();
    const double booked = (start - left) / minutePrice;
    // Every reported booking is there; at most the one under way when the process died may be too.
    EXPECT_EQ(booked, std::floor(booked));
    EXPECT_GE(booked, reported);
    EXPECT_LE(booked, reported + 1);
}

TEST_P(ReliabilityTest, CallsGoOnAfterTheServerDroppedTheirConnections)
{
    const qint64 id = addAccount(QStringLiteral("anna"), 10.0);
    clsDataAccess engine;
    double left = 0;
    ASSERT_FALSE(engine.updateAccountFromClient(locator(), int(id), counterCharge, left));
    if (backend() == Backend::PostgreSQL)
        db().query(QStringLiteral("SELECT pg_terminate_backend(pid) FROM pg_stat_activity "
                                  "WHERE datname = current_database() AND pid <> pg_backend_pid()"));
    EXPECT_FALSE(engine.updateAccountFromClient(locator(), int(id), counterCharge, left));
    EXPECT_EQ(left, 10.0 - 2 * counterCharge);
    EXPECT_EQ(balance(id), 10.0 - 2 * counterCharge);
}

CAFE_ENGINE_TEST_SUITE(ReliabilityTest);

} // namespace
} // namespace cafe::test
