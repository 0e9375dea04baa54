// Every speed figure of the counter and the workstations as a ratio against its anchor measured in the same run,
// medians over repetitions (the machine is shared and noisy, so only ratios compare between runs):
//  - the payments list render (50,000 rows) against the same loop without the progress window's refresh;
//  - each list read by the engine against the same statements through the bare sqlite3 API / libpq, rows
//    fetched and discarded;
//  - one booking against one bare UPDATE (libpq, autocommit) or UPDATE+COMMIT (sqlite3, WAL, synchronous FULL)
//    on a kept connection;
//  - 200 workstations logging in and out on SQLite beside a long read: calls that failed;
//  - 200 simultaneous setCafeRate on PostgreSQL: failures and the time of the first call, beside the same
//    statements on 200 bare libpq connections of their own.
// Run it on a release build: speedbench [--reps 3] [--runs 3] [--sqlite-only] [--only render,read,booking,workstations,rate]
//   [--lists "all accounts,customers,computer log,orders,payments"]
// PostgreSQL runs on a throw-away cluster with fsync on (or the server CAFE_TEST_PG names).

#include "bench/ListBenchSupport.h"

#include "common/RecordString.h"
#include "platform/Database.h"
#include "platform/EngineError.h"
#include "platform/WorkstationDataAccess.h"

#include <sodium.h>

#include <atomic>
#include <latch>
#include <mutex>
#include <thread>

using namespace cafe;
using namespace cafe::bench;

namespace {

constexpr int customers = 100000;
constexpr int ownedAccounts = 90000;
constexpr int freeAccounts = 10000;
constexpr int logRows = 100000;
constexpr int orders = 50000;
constexpr int payments = 50000;
constexpr int computers = 40;

int reps = 3;
int runs = 3;
QStringList readLists; // the lists to read; empty: all

// ---- filling -------------------------------------------------------------------------------------------------

// Rows made by the database itself from a counter, so that filling takes seconds on both backends.
void fill(const QString& locator)
{
    Database db = Database::open(locator);
    const bool pg = db.backend() == Database::Backend::PostgreSQL;
    auto series = countTo;
    auto minutesFrom = [pg](const QString& minutes) { return minutesFromStart(pg, minutes); };
    const QString text = pg ? QStringLiteral("::text") : QString();
    Transaction tx(db);
    db.exec(QStringLiteral("INSERT INTO Tbl_Employees (FirstName, LastName, SecurityLevel) VALUES ('Anna', 'Kasse', 0)"));
    db.exec(QStringLiteral("INSERT INTO Tbl_Rate (MinRate, MaxRate, CurrentRate, WaitForRecalcAfterLogin, DynamicMode, "
                           "TouristMinimumAmount) VALUES (0.02, 0.05, 0.03, 1, 'LINEAR', 0)"));
    db.exec(QStringLiteral("INSERT INTO Tbl_Computer (ComputerName, Enabled) ") + series(computers)
        + QStringLiteral("SELECT 'PC' || i%1, TRUE FROM n").arg(text));
    db.exec(QStringLiteral("INSERT INTO Tbl_Users (FirstName, LastName, Street, City, PhoneNumber, EmailAddress) ")
        + series(customers)
        + QStringLiteral("SELECT 'Vorname' || i%1, 'Nachname' || i%1, 'Hauptstr. ' || (i %% 200)%1, 'Berlin', "
                         "'030 ' || i%1, 'kunde' || i%1 || '@example.org' FROM n")
              .arg(text).replace(QStringLiteral("%%"), QStringLiteral("%")));
    db.exec(QStringLiteral("INSERT INTO Tbl_Accounts (UserID, UserName, AccountType, AccountAmount, CurrentRate, "
                           "LoggedIn, LastComputer, LastLogin, DateExpiring, Enabled) ")
        + series(ownedAccounts)
        + QStringLiteral("SELECT i, 'kunde' || i%1, 'DYNAMIC', 10, 0.05, FALSE, 'PC1', %2, %3, TRUE FROM n")
              .arg(text, minutesFrom(QStringLiteral("-i")), minutesFrom(QStringLiteral("i * 10"))));
    db.exec(QStringLiteral("INSERT INTO Tbl_Accounts (UserID, UserName, AccountType, AccountAmount, CurrentRate, "
                           "LoggedIn, Enabled) ")
        + series(freeAccounts) + QStringLiteral("SELECT 0, 'frei' || i%1, 'FLAT', 10, 0.05, FALSE, TRUE FROM n").arg(text));
    db.exec(QStringLiteral("INSERT INTO Tbl_ComputerLog (ComputerID, AccountID, DateLoggedIn, DateLoggedOut) ")
        + series(logRows)
        + QStringLiteral("SELECT i %% %1 + 1, i %% 1000 + 1, %2, %3 FROM n")
              .arg(computers)
              .arg(minutesFrom(QStringLiteral("-i")), minutesFrom(QStringLiteral("45 - i")))
              .replace(QStringLiteral("%%"), QStringLiteral("%")));
    db.exec(QStringLiteral("INSERT INTO Tbl_Orders (UserID, ComputerID, EmployeeID, PaymentFormID, TotalPrice, Done, "
                           "Payed, DatePlaced) ")
        + series(orders)
        + QStringLiteral("SELECT i %% 1000 + 1, i %% %1 + 1, 1, 1, 1.5, FALSE, FALSE, %2 FROM n")
              .arg(computers)
              .arg(minutesFrom(QStringLiteral("i")))
              .replace(QStringLiteral("%%"), QStringLiteral("%")));
    db.exec(QStringLiteral("INSERT INTO Tbl_Payments (UserID, EmployeeID, PaymentFormID, Amount, PaymentDate, OrderID, "
                           "AccountID) ")
        + series(payments)
        + QStringLiteral("SELECT i %% 1000 + 1, 1, 1, 5.5, %1, 0, i %% 1000 + 1 FROM n")
              .arg(minutesFrom(QStringLiteral("i / 2.0")))
              .replace(QStringLiteral("%%"), QStringLiteral("%")));
    tx.commit();
    db.exec(QStringLiteral("ANALYZE"));
}

// ---- the bare client libraries -------------------------------------------------------------------------------

// ---- the figures ---------------------------------------------------------------------------------------------

void renderFigure(const QString& locator, const QString& backend, QTextStream& out)
{
    auto engine = ObjectFactory::createDataAccess(QStringLiteral("KolmDataEngine.clsDataAccess"));
    const QStringList list = engine->getLastAccountPayments(locator, 0, payments);
    ListBench bench(QStringLiteral("frmPayments"));
    BenchScreen screen(bench.windows());
    admin::RenderServices quiet = bench.services();
    quiet.processEvents = [] {};
    quiet.refreshEvery = std::chrono::hours(24);
    std::vector<double> shown;
    std::vector<double> bare;
    for (int r = 0; r < reps; ++r) {
        for (admin::RenderServices* services : {&bench.services(), &quiet}) {
            bench.windows().window(QStringLiteral("frmPayments")).setCaption(QStringLiteral("Zahlungen"));
            QCoreApplication::processEvents();
            QElapsedTimer t;
            t.start();
            admin::renderPayments(list, *services, screen);
            (services == &quiet ? bare : shown).push_back(msSince(t));
        }
    }
    printRatio(out, backend + QStringLiteral(" payments render (%1 rows), ms").arg(list.size()), median(shown),
        median(bare), QStringLiteral("<= 1.2x"));
}

void readFigures(const QString& locator, const QString& backend, QTextStream& out)
{
    const bool pg = backend == QLatin1String("PostgreSQL");
    struct Read {
        const char* name;
        std::function<void(DataAccessInterface&)> call;
    };
    const std::vector<Read> lists{
        {"all accounts", [&](DataAccessInterface& e) { ResultTable rs; e.getAccounts(locator, 0, rs, 0, false); }},
        {"customers", [&](DataAccessInterface& e) { ResultTable rs; e.getUsers(locator, 0, rs); }},
        {"computer log", [&](DataAccessInterface& e) { ResultTable rs; e.getComputerLog(locator, 0, rs); }},
        {"orders", [&](DataAccessInterface& e) { ResultTable rs; e.getAllOrders(locator, 0, rs); }},
        {"payments", [&](DataAccessInterface& e) { e.getLastAccountPayments(locator, 0, payments); }},
    };
    auto engine = ObjectFactory::createDataAccess(QStringLiteral("KolmDataEngine.clsDataAccess"));
    Bare bare(locator, pg);
    for (const Read& read : lists) {
        if (!readLists.isEmpty() && !readLists.contains(QString::fromLatin1(read.name)))
            continue;
        const std::vector<Statement> statements = statementsOf([&] { read.call(*engine); });
        std::vector<double> engineMs;
        std::vector<double> bareMs;
        for (int r = 0; r < reps; ++r) {
            QElapsedTimer t;
            t.start();
            read.call(*engine);
            engineMs.push_back(msSince(t));
            t.restart();
            bare.run(statements);
            bareMs.push_back(msSince(t));
        }
        printRatio(out, backend + QStringLiteral(" read ") + QString::fromLatin1(read.name) + QStringLiteral(", ms"),
            median(engineMs), median(bareMs), pg ? QStringLiteral("<= 1.5x") : QStringLiteral("<= 2x"));
    }
}

void bookingFigure(const QString& locator, const QString& backend, QTextStream& out)
{
    const bool pg = backend == QLatin1String("PostgreSQL");
    const qint64 account = Database::open(locator).scalar(QStringLiteral("SELECT MIN(ID) FROM Tbl_Accounts")).toLongLong();
    Bare bare(locator, pg);
    std::vector<double> engineMedians;
    std::vector<double> bareMedians;
    for (int r = 0; r < reps; ++r) {
        std::vector<double> engineMs;
        std::vector<double> bareMs;
        for (int i = 0; i < 100; ++i) {
            QElapsedTimer t;
            t.start();
            double left = 0;
            ObjectFactory::createWorkstationDataAccess(QStringLiteral("KolmDataEngine.clsDataAccess"))
                ->updateAccountFromClient(locator, int(account), 0.01, left);
            engineMs.push_back(msSince(t));
            t.restart();
            bare.book(account);
            bareMs.push_back(msSince(t));
        }
        engineMedians.push_back(median(engineMs));
        bareMedians.push_back(median(bareMs));
    }
    printRatio(out, backend + QStringLiteral(" booking, ms"), median(engineMedians), median(bareMedians),
        pg ? QStringLiteral("<= 2x") : QStringLiteral("<= 1.3x"));
}

// Runs body(i) on n threads that start together.
void together(int n, const std::function<void(int)>& body)
{
    std::latch start(n);
    std::vector<std::thread> pool;
    for (int i = 0; i < n; ++i)
        pool.emplace_back([&, i] {
            start.arrive_and_wait();
            body(i);
        });
    for (std::thread& t : pool)
        t.join();
}

// 200 workstations (200 computers and accounts of their own) on a new cafe database.
QString workstationCafe(const QString& locator, int n)
{
    engine::Schema::createCafeDatabase(locator, 1, QStringLiteral("Benchcafe"));
    char cheap[crypto_pwhash_STRBYTES];
    if (sodium_init() < 0 || crypto_pwhash_str_alg(cheap, "pw", 2, crypto_pwhash_OPSLIMIT_MIN,
                                 crypto_pwhash_MEMLIMIT_MIN, crypto_pwhash_ALG_ARGON2ID13)
            != 0)
        throw std::runtime_error("no password hash");
    Database db = Database::open(locator);
    Transaction tx(db);
    db.exec(QStringLiteral("INSERT INTO Tbl_Rate (MinRate, MaxRate, CurrentRate, WaitForRecalcAfterLogin, DynamicMode, "
                           "TouristMinimumAmount) VALUES (0.02, 0.05, 0.03, 1, 'LINEAR', 0)"));
    for (int i = 0; i < n; ++i) {
        db.exec(QStringLiteral("INSERT INTO Tbl_Computer (ComputerName, Enabled) VALUES (?, ?)"),
            {QStringLiteral("PC%1").arg(i), true});
        db.exec(QStringLiteral("INSERT INTO Tbl_Accounts (UserID, UserName, RootCafe, PassWord, AccountType, "
                               "AccountAmount, CurrentRate, Enabled) VALUES (0, ?, '1', ?, 'DYNAMIC', 1000, 0.03, ?)"),
            {QStringLiteral("user%1").arg(i), QString::fromLatin1(cheap), true});
    }
    tx.commit();
    return locator;
}

void workstationsFigure(QTemporaryDir& dir, QTextStream& out)
{
    constexpr int n = 200;
    int failedRuns = 0;
    int failures = 0;
    QString firstError;
    std::mutex errorMutex;
    for (int run = 0; run < runs; ++run) {
        const QString locator = workstationCafe(dir.filePath(QStringLiteral("workstations%1.db").arg(run)), n);
        Database reader = Database::open(locator);
        reader.exec(QStringLiteral("BEGIN"));
        reader.scalar(QStringLiteral("SELECT COUNT(*) FROM Tbl_Accounts"));
        std::atomic<int> failed{0};
        together(n, [&](int i) {
            auto engine = [] { return ObjectFactory::createWorkstationDataAccess(QStringLiteral("KolmDataEngine.clsDataAccess")); };
            try {
                const QStringList s = RecordString::split(engine()->UserLogin(
                    locator, QStringLiteral("user%1").arg(i), QStringLiteral("pw"), QStringLiteral("PC%1").arg(i)));
                engine()->UserLogout(locator, s.value(2).toInt(), s.value(9).toInt(), 999.0, s.value(8));
            } catch (const EngineError& e) {
                ++failed;
                std::lock_guard lock(errorMutex);
                if (firstError.isEmpty())
                    firstError = e.text();
            }
        });
        reader.exec(QStringLiteral("COMMIT"));
        failures += failed.load();
        failedRuns += failed.load() > 0 ? 1 : 0;
    }
    out << QStringLiteral("SQLite, %1 workstations logging in and out beside a long read: %2 of %3 runs with a failed "
                          "call, %4 failures (goal 0)%5\n")
               .arg(n)
               .arg(failedRuns)
               .arg(runs)
               .arg(failures)
               .arg(firstError.isEmpty() ? QString() : QStringLiteral("; first: ") + firstError);
    out.flush();
}

void cafeRateFigure(QTextStream& out)
{
    constexpr int n = 200;
    std::vector<double> firstMs;
    std::vector<double> bareMs;
    int failures = 0;
    QString firstError;
    std::mutex errorMutex;
    for (int run = 0; run < runs; ++run) {
        const QString locator = test::PgTestCluster::durable().createDatabase();
        workstationCafe(locator, n);
        const std::vector<Statement> calls = statementsOf([&] {
            ObjectFactory::createWorkstationDataAccess(QStringLiteral("KolmDataEngine.clsDataAccess"))->setCafeRate(locator);
        });
        std::atomic<int> failed{0};
        std::vector<double> ms(n);
        together(n, [&](int i) {
            QElapsedTimer t;
            t.start();
            try {
                ObjectFactory::createWorkstationDataAccess(QStringLiteral("KolmDataEngine.clsDataAccess"))
                    ->setCafeRate(locator);
            } catch (const EngineError& e) {
                ++failed;
                std::lock_guard lock(errorMutex);
                if (firstError.isEmpty())
                    firstError = e.text();
            }
            ms[i] = msSince(t);
        });
        firstMs.push_back(*std::max_element(ms.begin(), ms.end()));
        failures += failed.load();
        // The anchor: the same callers, each on a libpq connection of its own, as 200 programs would be.
        together(n, [&](int i) {
            QElapsedTimer t;
            t.start();
            BarePg bare(locator);
            bare.run(calls);
            ms[i] = msSince(t);
        });
        bareMs.push_back(*std::max_element(ms.begin(), ms.end()));
    }
    out << QStringLiteral("PostgreSQL, %1 simultaneous setCafeRate as first call: slowest %2 ms (median of %3 runs, "
                          "goal <= 1000; the same statements on %1 bare libpq connections of their own: %6 ms), "
                          "%4 failures (goal 0)%5\n")
               .arg(n)
               .arg(median(firstMs), 0, 'f', 0)
               .arg(runs)
               .arg(failures)
               .arg(firstError.isEmpty() ? QString() : QStringLiteral("; first: ") + firstError)
               .arg(median(bareMs), 0, 'f', 0);
    out.flush();
}

} // namespace

int main(int argc, char* argv[])
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTextStream out(stdout);
    KolmDataEngine::registerClasses();
    const QStringList args = app.arguments();
    reps = intOption(args, QStringLiteral("--reps"), reps);
    runs = intOption(args, QStringLiteral("--runs"), runs);
    if (const qsizetype at = args.indexOf(QStringLiteral("--lists")); at > 0 && at + 1 < args.size())
        readLists = args[at + 1].split(QLatin1Char(','));
    const bool withPg = !args.contains(QStringLiteral("--sqlite-only"));
    QStringList only{QStringLiteral("render"), QStringLiteral("read"), QStringLiteral("booking"),
        QStringLiteral("workstations"), QStringLiteral("rate")};
    if (const qsizetype at = args.indexOf(QStringLiteral("--only")); at > 0 && at + 1 < args.size())
        only = args[at + 1].split(QLatin1Char(','));
    const bool lists = only.contains(QStringLiteral("render")) || only.contains(QStringLiteral("read"))
        || only.contains(QStringLiteral("booking"));
    out << tableLine({"figure", "value", "anchor", "ratio", "goal"}, {44, 12, 12, 8, 8});
    QTemporaryDir dir;
    std::vector<std::pair<QString, QString>> cafes{{QStringLiteral("SQLite"), dir.filePath(QStringLiteral("Cafe.db"))}};
    if (withPg)
        cafes.push_back({QStringLiteral("PostgreSQL"), test::PgTestCluster::durable().createDatabase()});
    for (const auto& [backend, locator] : lists ? cafes : decltype(cafes){}) {
        engine::Schema::createCafeDatabase(locator, 1, QStringLiteral("Benchcafe"));
        QElapsedTimer t;
        t.start();
        fill(locator);
        out << backend << ": filled in " << t.elapsed() << " ms\n";
        if (only.contains(QStringLiteral("render")))
            renderFigure(locator, backend, out);
        if (only.contains(QStringLiteral("read")))
            readFigures(locator, backend, out);
        if (only.contains(QStringLiteral("booking")))
            bookingFigure(locator, backend, out);
    }
    if (only.contains(QStringLiteral("workstations")))
        workstationsFigure(dir, out);
    if (withPg && only.contains(QStringLiteral("rate")))
        cafeRateFigure(out);
    return 0;
}
