// What a crash of the database server or a full disk does to operations that were reported done.

#include "engine/clsDataAccess.h"
#include "platform/Database.h"
#include "platform/EngineError.h"
#include "schema/Schema.h"
#include "testsupport/LocaleGuard.h"
#include "testsupport/PgTestCluster.h"
#include "testsupport/WaitFor.h"

#include <QFile>
#include <QLocale>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <mutex>
#include <thread>

namespace cafe::test {
namespace {

using KolmDataEngine::clsDataAccess;

// Amounts that doubles hold exactly.
constexpr double minutePrice = 0.0625;
constexpr double payment = 2.0;
constexpr double start = 1000.0;

// One loop of calls that counts what was reported done and keeps every failure's text.
struct Loop {
    std::atomic<int> done{0};
    std::atomic<int> failed{0};
    std::atomic<int> failedSinceRestart{0};
    std::mutex mutex;
    QStringList errors;

    void run(const std::function<void()>& call, const std::atomic<bool>& stop, const std::atomic<bool>& restarted)
    {
        while (!stop) {
            try {
                call();
                ++done;
            } catch (const EngineError& e) {
                ++failed;
                if (restarted)
                    ++failedSinceRestart;
                std::lock_guard lock(mutex);
                errors << QStringLiteral("%1 %2").arg(e.number()).arg(e.text());
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
            }
        }
    }
};

// Polls without an event loop: the calls run on threads of their own.
bool reached(const std::function<bool()>& condition)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(ProgramWaitMs);
    while (!condition()) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

TEST(DurabilityTest, ServerStoppedHardMidPaymentsAndBookingsKeepsEveryReportedOne)
{
    PgTestCluster& cluster = PgTestCluster::durable();
    if (!cluster.ownCluster())
        GTEST_SKIP() << "the server named by CAFE_TEST_PG is not stopped by the tests";
    LocaleGuard locale(QLocale(QLocale::German, QLocale::Germany));
    const QString locator = cluster.createDatabase();
    engine::Schema::createCafeDatabase(locator, 1, QStringLiteral("Crashcafe"));
    clsDataAccess setup;
    setup.createComputerAs(0, locator, QStringLiteral("PC1"), "", "", "", "", true);
    setup.createPaymentFormAs(0, locator, QStringLiteral("Bar"), QStringLiteral("cash"));
    setup.createAccountAs(0, locator, QStringLiteral("anna"), "1", "pw", "DYNAMIC", start, 0.03, 0, "", 0, true);
    const int account = Database::open(locator).scalar(QStringLiteral("SELECT ID FROM Tbl_Accounts")).toInt();

    std::atomic<bool> stop{false};
    std::atomic<bool> restarted{false};
    Loop bookings;
    Loop payments;
    std::thread booker([&] {
        clsDataAccess engine;
        bookings.run([&] {
            double left = 0;
            engine.updateAccountFromClient(locator, account, minutePrice, left);
        }, stop, restarted);
    });
    std::thread cashier([&] {
        clsDataAccess engine;
        payments.run([&] { engine.processPaymentForAccount(0, locator, account, 1, "Bar", payment, false); }, stop,
            restarted);
    });

    EXPECT_TRUE(reached([&] { return bookings.done >= 50 && payments.done >= 20; }))
        << "before the stop: " << bookings.done.load() << " bookings, " << payments.done.load() << " payments";
    cluster.stopImmediately();
    EXPECT_TRUE(reached([&] { return bookings.failed >= 3 && payments.failed >= 3; }))
        << "while stopped: " << bookings.failed.load() << " bookings failed, " << payments.failed.load() << " payments";
    cluster.start();
    restarted = true;
    const int bookedBefore = bookings.done;
    const int paidBefore = payments.done;
    EXPECT_TRUE(reached([&] { return bookings.done >= bookedBefore + 30 && payments.done >= paidBefore + 10; }));
    stop = true;
    booker.join();
    cashier.join();

    // The outage was met with engine errors that say what happened, and the calls work again after it.
    EXPECT_GE(bookings.failed.load(), 3);
    EXPECT_GE(payments.failed.load(), 3);
    for (const QString& e : bookings.errors + payments.errors)
        EXPECT_FALSE(e.section(QLatin1Char(' '), 1).trimmed().isEmpty()) << e.toStdString();
    EXPECT_GE(bookings.done.load(), bookedBefore + 30);
    EXPECT_GE(payments.done.load(), paidBefore + 10);

    // Every operation reported done is there; only one under way when the server stopped may be there as well.
    Database db = Database::open(locator);
    const int paid = db.scalar(QStringLiteral("SELECT COUNT(*) FROM Tbl_Payments WHERE AccountID = ?"), {account}).toInt();
    EXPECT_GE(paid, payments.done.load());
    EXPECT_LE(paid, payments.done.load() + 1);
    const double balance =
        db.scalar(QStringLiteral("SELECT AccountAmount FROM Tbl_Accounts WHERE ID = ?"), {account}).toDouble();
    // A payment is recorded as a row of its own; the bookings are what the balance lost.
    const double booked = (start - balance) / minutePrice;
    EXPECT_EQ(booked, std::floor(booked)) << balance;
    EXPECT_GE(booked, bookings.done.load());
    EXPECT_LE(booked, bookings.done.load() + 1);
}

TEST(DurabilityTest, AFullDiskIsNamedAsSuch)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("full.db"));
    engine::Schema::createCafeDatabase(file, 1, QStringLiteral("Fullcafe"));
    Database db = Database::open(file);
    // SQLite reports a file that may grow no further exactly as a full disk.
    const int pages = db.scalar(QStringLiteral("PRAGMA page_count")).toInt();
    db.scalar(QStringLiteral("PRAGMA max_page_count = %1").arg(pages));
    try {
        db.exec(QStringLiteral("INSERT INTO Tbl_Stocks (StockName, Description) VALUES ('x', ?)"),
            {QString(200000, QLatin1Char('y'))});
        FAIL() << "written";
    } catch (const DbError& e) {
        EXPECT_TRUE(e.text().contains(QLatin1String("disk is full"))) << e.text().toStdString();
        EXPECT_EQ(e.nativeCode(), QStringLiteral("13"));
    }
}

// Writes through the engine into a cafe database on a small file system until it is full; run by the test below
// inside its own mount namespace.
TEST(DiskFullChild, DISABLED_WriteUntilFull)
{
    const QString folder = qEnvironmentVariable("CAFE_FULL_DISK");
    ASSERT_FALSE(folder.isEmpty());
    const QString file = folder + QStringLiteral("/cafe.db");
    engine::Schema::createCafeDatabase(file, 1, QStringLiteral("Fullcafe"));
    clsDataAccess engine;
    // The longest description the column holds, so each row takes what it can.
    const QString description(engine::Schema::textLength, QLatin1Char('y'));
    for (int i = 0; i < 100000; ++i) {
        try {
            engine.createStockItemAs(0, file, QStringLiteral("item%1").arg(i), 1.0, description, 1, QString());
        } catch (const EngineError& e) {
            std::printf("failed after %d: %d %s\n", i, e.number(), qPrintable(e.text()));
            return;
        }
    }
    FAIL() << "the file system never filled up";
}

TEST(DurabilityTest, AWriteOnAFullDiskSaysSo)
{
    QTemporaryDir dir;
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("CAFE_FULL_DISK"), dir.path());
    child.setProcessEnvironment(env);
    child.setProcessChannelMode(QProcess::MergedChannels);
    // A private mount namespace, so the small file system is seen by the child alone and goes with it.
    child.start(QStringLiteral("unshare"),
        {QStringLiteral("-m"), QStringLiteral("sh"), QStringLiteral("-c"),
            QStringLiteral("mount -t tmpfs -o size=1m tmpfs \"$CAFE_FULL_DISK\" && exec \"$0\" "
                           "--gtest_also_run_disabled_tests --gtest_filter=DiskFullChild.*"),
            QFile::symLinkTarget(QStringLiteral("/proc/self/exe"))});
    if (!child.waitForStarted())
        GTEST_SKIP() << "no unshare here";
    ASSERT_TRUE(child.waitForFinished(120000));
    const QString output = QString::fromLocal8Bit(child.readAll());
    if (!output.contains(QLatin1String("failed after")) && !output.contains(QLatin1String("DiskFullChild")))
        GTEST_SKIP() << "no private mount namespace here: " << output.toStdString();
    EXPECT_TRUE(output.contains(QLatin1String("disk is full"))) << output.toStdString();
    EXPECT_EQ(child.exitCode(), 0) << output.toStdString();
}

} // namespace
} // namespace cafe::test
