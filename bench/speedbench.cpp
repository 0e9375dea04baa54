// Every speed figure of the counter and the workstations as a ratio against its anchor measured in the same run,
// beside the goal, medians over repetitions (the machine is shared and noisy, so only ratios compare between runs):
//  - the payments list read through the counter's worker and rendered (50,000 rows) until the first paint, against
//    the same SELECT read bare plus the texts of the same shown cells through a plain table model and view; the two
//    take turns, at least 5 rounds, with the load;
//  - each list read by the engine, and through the counter's data access on its worker thread, against one SELECT
//    of the same rows typed for the bare sqlite3 API / libpq on a kept connection (on PostgreSQL also in libpq's
//    single-row mode and by COPY's text form), every way making the text of every value it read, as the list shows
//    it (the payments, which come as records, one text a row), the goal held against the fastest bare way; the ways
//    take turns, and the page faults and processor time per read of each are printed (the counter's
//    against the bare whole result, and on PostgreSQL against the bare COPY), with --busy N beside N busy loops per
//    core; with
//    LD_PRELOAD=build/bench/liballocationcount.so the heap allocations per cell; with the process's peak memory;
//  - one booking (SQLite on disk and on tmpfs) against one bare UPDATE of the same row, prepared once, on a kept
//    connection (libpq, autocommit; sqlite3: UPDATE+COMMIT, WAL, synchronous FULL), and on SQLite against the
//    engine's own statement, prepared once, in autocommit;
//  - 200 workstation programs (separate processes of benchworkstation) logging in and out (bookAndLogout, as the
//    workstation logs out) on one SQLite file
//    beside a long read: failures, each program's own time (median and slowest) and the time until the last is
//    done, against 200 programs doing the same statements through the bare sqlite3 API;
//  - 200 programs calling setCafeRate at once on PostgreSQL, against 200 programs doing the same through libpq.
//  - with --only memory (first in its process, on one backend: --sqlite-only, or --pg-only): the counter's resident
//    memory, idle after reading each of the five lists once through its worker and showing them all, against what
//    those lists hold, again --rest seconds later, and with --readers N after N threads read every list at once and
//    freed it;
// Run it on a release build: speedbench [--reps 3] [--runs 3] [--programs 200] [--busy N] [--sqlite-only|--pg-only]
//   [--only memory,render,read,booking,workstations,rate] [--readers N] [--rest 12]
//   [--lists "all accounts,customers,computer log,orders,payments"]
// PostgreSQL runs on a throw-away cluster with fsync on (or the server CAFE_TEST_PG names).

#include "bench/BookingFigure.h"
#include "bench/ListBenchSupport.h"

#include "admin/core/ModGlobal.h"
#include "admin/core/modDataAccess.h"
#include "platform/Database.h"
#include "platform/PasswordHash.h"
#include "platform/WorkstationDataAccess.h"

#include <QFile>
#include <QProcess>

#include <thread>

#include <dlfcn.h>
#include <malloc.h>
#include <time.h>
#include <unistd.h>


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
int workstationPrograms = 200;
int busyPerCore = 0;
// The memory figure's reading threads, and its rest before it looks again.
int readers = 0;
int restSeconds = 12;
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
    settleAfterFill(db);
}

// ---- the figures ---------------------------------------------------------------------------------------------

void renderFigure(const QString& locator, const QString& backend, QTextStream& out)
{
    // The user waits for the read through the counter's worker and the render both: the anchor reads the same
    // rows bare and shows their texts in a plain view.
    admin::ModGlobal::setDataBasePath(locator);
    admin::ModGlobal::setLoggedInSecurityLevel(0);
    Bare bare(locator, backend == QLatin1String("PostgreSQL"));
    const BareQuery select = anchors::accountPayments(payments);
    ListBench bench{ListBench::DialogsOnly{}};
    BenchScreen screen(bench.windows());
    std::vector<double> shown;
    std::vector<double> anchor;
    int rows = 0;
    auto render = [&] {
        bench.windows().window(QStringLiteral("frmPayments")).setCaption(QStringLiteral("Zahlungen"));
        QCoreApplication::processEvents();
        QElapsedTimer t;
        double paintedMs = -1;
        screen.onPainted = [&] { paintedMs = msSince(t); };
        t.start();
        const QStringList list = bench.data().dbGetLastAccountPayments(payments);
        rows = int(list.size());
        admin::renderPayments(list, bench.services(), screen);
        screen.onPainted = nullptr;
        return paintedMs;
    };
    // The cells the window showed, collected once outside the timing.
    screen.keepCells = true;
    render();
    screen.keepCells = false;
    const std::vector<QStringList> cells = std::move(screen.cells);
    const GridShape shape = screen.shape;
    auto bareRound = [&] {
        QElapsedTimer t;
        t.start();
        bare.select(select);
        const double readMs = msSince(t);
        return readMs + bareShowMs(cells, &shape);
    };
    const QString loadBefore = loadText();
    // Each goes first every other round, so that a load that grows or fades favours neither.
    for (int r = 0; r < std::max(reps, 5); ++r) {
        if (r % 2 == 1)
            anchor.push_back(bareRound());
        shown.push_back(render());
        QCoreApplication::processEvents();
        if (r % 2 == 0)
            anchor.push_back(bareRound());
    }
    out << "anchor: " << QString::fromStdString(select.sql)
        << " read bare, then the texts of the window's shown columns (collected before, untimed) in a plain "
           "QAbstractTableModel, shown in a plain QTableView of 1000x600 with the window's column widths and row "
           "height and no row numbers, so that the same cells and texts show, until its cells have painted once "
           "(bareShowMs); the counter's side reads through its worker and renders until its window's cells have "
           "painted once; "
        << anchor.size() << " rounds each, taking turns, load " << loadBefore << " -> " << loadText() << "\n";
    printRatio(out, backend + QStringLiteral(" payments read and render (%1 rows), ms").arg(rows), median(shown),
        median(anchor), QStringLiteral("<= 1.2x"));
}

// The process's processor time so far, in milliseconds.
double processCpuMs()
{
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return double(now.tv_sec) * 1e3 + double(now.tv_nsec) / 1e6;
}

// The heap allocations so far when liballocationcount.so is preloaded, else null.
using AllocationCount = unsigned long long (*)();
const AllocationCount allocationCount
    = reinterpret_cast<AllocationCount>(dlsym(RTLD_DEFAULT, "cafeBenchAllocations"));

void readFigures(const QString& locator, const QString& backend, QTextStream& out)
{
    const bool pg = backend == QLatin1String("PostgreSQL");
    struct Read {
        const char* name;
        std::function<int(DataAccessInterface&)> call; // the rows read
        std::function<int()> counter;                  // the same through the counter's worker; the rows read
        BareQuery anchor;
        bool records = false; // the list comes as its records' texts: the bare ways make one text a row as well
    };
    // Every way makes the text of every value it read, as the list shows it: a long PostgreSQL list keeps its rows
    // as texts until shown, and a read timed until then stopped before any value was made while the bare one read
    // every value, which compared unequal work.
    std::size_t madeSink = 0;
    auto table = [&](const std::function<void(ResultTable&)>& read) {
        ResultTable rs;
        read(rs);
        for (const ResultRow& row : rs.rows())
            for (const QVariant& value : row)
                madeSink += std::size_t(value.toString().size());
        return rs.rowCount();
    };
    // The payments list comes as its records' texts, one a row made from the row's cells: the bare ways make the
    // same (`records`). Before, they made eleven texts a row, 550,000 allocations where the engine made 50,000, and
    // the bare read came out slower than the engine's.
    auto records = [&](const QStringList& list) {
        for (const QString& record : list)
            madeSink += std::size_t(record.size());
        return int(list.size());
    };
    // Its failures are told to no one, as a bench wants.
    SilentPrompter silent;
    admin::modDataAccess data(silent);
    const std::vector<Read> lists{
        {"all accounts", [&](DataAccessInterface& e) { return table([&](ResultTable& rs) { e.getAccounts(locator, 0, rs, 0, false); }); },
            [&] { return table([&](ResultTable& rs) { data.dbGetAllAccounts(rs, {}); }); }, anchors::accounts()},
        {"customers", [&](DataAccessInterface& e) { return table([&](ResultTable& rs) { e.getUsers(locator, 0, rs); }); },
            [&] { return table([&](ResultTable& rs) { data.dbGetUsers(rs); }); }, anchors::customers()},
        {"computer log", [&](DataAccessInterface& e) { return table([&](ResultTable& rs) { e.getComputerLog(locator, 0, rs); }); },
            [&] { return table([&](ResultTable& rs) { data.dbGetComputerLog(rs, {}); }); }, anchors::computerLog()},
        {"orders", [&](DataAccessInterface& e) { return table([&](ResultTable& rs) { e.getAllOrders(locator, 0, rs); }); },
            [&] { return table([&](ResultTable& rs) { data.dbGetAllOrders(rs); }); }, anchors::orders()},
        {"payments", [&](DataAccessInterface& e) { return records(e.getLastAccountPayments(locator, 0, payments)); },
            [&] { return records(data.dbGetLastAccountPayments(payments)); },
            anchors::accountPayments(payments), true},
    };
    // The counter's path: its data access layer, which runs each read on its one worker thread.
    admin::ModGlobal::setDataBasePath(locator);
    admin::ModGlobal::setLoggedInSecurityLevel(0);
    auto engine = ObjectFactory::createDataAccess(QStringLiteral("KolmDataEngine.clsDataAccess"));
    Bare bare(locator, pg);
    bare.makeTexts(true);
    // The ways of reading a list, taking turns: a way's page faults show only when it runs after another way that
    // left no memory for it to take up again. Each makes every value's text.
    enum Way { Worker, Direct, BareWhole, BareSingleRow, BareCopy, Ways };
    const char* const wayNames[Ways]{"the counter's worker", "the engine called directly", "bare whole result",
        "bare single-row", "bare COPY"};
    const BusyLoops busy(busyPerCore);
    if (busy.count() > 0)
        out << "  beside " << busy.count() << " busy loops (" << busyPerCore << " per core)\n";
    for (const Read& read : lists) {
        if (!readLists.isEmpty() && !readLists.contains(QString::fromLatin1(read.name)))
            continue;
        bare.makeRecords(read.records);
        std::vector<double> ms[Ways];
        std::vector<double> faults[Ways];
        std::vector<double> cpu[Ways];
        std::vector<double> allocations[Ways];
        int rows = -1; // the direct read's, once it ran
        long long bareRows = 0;
        auto once = [&](Way way) {
            switch (way) {
            case Worker: {
                const int counterRows = read.counter();
                if (rows >= 0 && counterRows != rows)
                    out << "  (the counter read " << counterRows << " rows, the engine " << rows << ")\n";
                break;
            }
            case Direct:
                rows = read.call(*engine);
                break;
            case BareWhole:
                sayAnchor(read.anchor);
                bareRows = bare.select(read.anchor);
                break;
            case BareSingleRow:
                bare.selectSingleRow(read.anchor);
                break;
            default:
                bare.selectCopy(read.anchor);
                break;
            }
        };
        // One untimed read of each first: the server's caches and the rows' hint bits are then as a running cafe
        // has them, for all. Then each turn starts with the next way, so that every way follows every other once in
        // each round of turns (at least one round) and a load that grows or fades favours none.
        for (int w = 0; w < Ways; ++w)
            once(Way(w));
        for (int r = 0; r < std::max(reps, int(Ways)); ++r) {
            for (int i = 0; i < Ways; ++i) {
                const Way way = Way((r + i) % Ways);
                const long before = minorFaults();
                const unsigned long long allocationsBefore = allocationCount ? allocationCount() : 0;
                const double cpuBefore = processCpuMs();
                QElapsedTimer t;
                t.start();
                once(way);
                ms[way].push_back(msSince(t));
                cpu[way].push_back(processCpuMs() - cpuBefore);
                if (allocationCount)
                    allocations[way].push_back(double(allocationCount() - allocationsBefore));
                faults[way].push_back(double(minorFaults() - before));
            }
        }
        const QString goal = pg ? QStringLiteral("<= 1.3x") : QStringLiteral("<= 1.5x");
        const QString name = QString::fromLatin1(read.name);
        // The goal is held against the fastest bare way of this run: the engine reads a long list by COPY, which
        // the bare whole result does not.
        Way fastest = BareWhole;
        if (pg)
            for (const Way way : {BareSingleRow, BareCopy})
                if (median(ms[way]) < median(ms[fastest]))
                    fastest = way;
        const QString against = QStringLiteral(" (anchor: ") + QString::fromLatin1(wayNames[fastest])
            + QStringLiteral(")");
        printRatio(out,
            backend + QStringLiteral(" read ") + name + QStringLiteral(", every value's text made, ms") + against,
            median(ms[Direct]), median(ms[fastest]), goal);
        printRatio(out,
            backend + QStringLiteral(" counter's read ") + name + QStringLiteral(", every value's text made, ms")
                + against,
            median(ms[Worker]), median(ms[fastest]), goal);
        if (pg) {
            printRatio(out, backend + QStringLiteral(" bare single-row ") + name + QStringLiteral(", ms"),
                median(ms[BareSingleRow]), median(ms[BareWhole]), QString());
            printRatio(out, backend + QStringLiteral(" bare COPY ") + name + QStringLiteral(", ms"),
                median(ms[BareCopy]), median(ms[BareWhole]), QString());
        }
        // Processor time, which a loaded machine blurs less than wall time: the process's, which is the reading
        // thread's (the caller only waits on the worker).
        out << "  processor time per read, ms, median: ";
        for (int w = 0; w < Ways; ++w)
            out << (w ? "; " : "") << wayNames[w] << " " << QString::number(median(cpu[w]), 'f', 1);
        out << "; the counter's worker / " << wayNames[BareWhole] << " "
            << ratioText(median(cpu[Worker]), median(cpu[BareWhole]), QString());
        if (pg)
            out << "; the counter's worker / " << wayNames[BareCopy] << " "
                << ratioText(median(cpu[Worker]), median(cpu[BareCopy]), QStringLiteral("<= 1.3x"));
        out << " (load " << loadText() << ")\n";
        const double cells = double(std::max(1, rows)) * std::max(1, bare.columns());
        if (allocationCount) {
            out << "  allocations per cell (" << rows << " rows x " << bare.columns() << " columns), median:";
            for (int w = 0; w < Ways; ++w)
                out << (w ? "; " : " ") << wayNames[w] << " " << QString::number(median(allocations[w]) / cells, 'f', 3);
            out << "\n";
        }
        auto most = [](const std::vector<double>& v) { return v.empty() ? 0.0 : *std::max_element(v.begin(), v.end()); };
        out << "  page faults per read, median (most):";
        for (int w = 0; w < Ways; ++w)
            out << (w ? "; " : " ") << wayNames[w] << " " << median(faults[w]) << " (" << most(faults[w]) << ")";
        out << " (goal: the worker's no more than the direct read's)\n";
        if (rows != bareRows)
            out << "  (the engine read " << rows << " rows, the bare SELECT " << bareRows << ")\n";
        // The process's peak so far: a list read alone (--lists) gives its own.
        out << "  peak " << QString::number(peakKilobytes() / 1024.0, 'f', 0) << " MB\n";
    }
}

// The process's resident memory now, in kilobytes.
long residentKilobytes()
{
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (!statm.open(QIODevice::ReadOnly))
        return 0;
    const QList<QByteArray> fields = statm.readAll().split(' ');
    return fields.size() > 1 ? fields[1].toLong() * (sysconf(_SC_PAGESIZE) / 1024) : 0;
}

// What the program's blocks in use take, in kilobytes, over all of malloc's arenas.
long heldKilobytes()
{
    const struct mallinfo2 info = mallinfo2();
    return long((info.uordblks + info.hblkhd) / 1024);
}

// The counter's resident memory once it has read each of the five lists through its worker and idles with all of
// them shown (held), against what those lists hold (malloc's blocks in use since before the first read); then once
// more after a second read of each, which replaces the list it shows. Run first in its process, on one backend.
void memoryFigure(const QString& locator, const QString& backend, QTextStream& out)
{
    SilentPrompter silent;
    admin::modDataAccess data(silent);
    admin::ModGlobal::setDataBasePath(locator);
    admin::ModGlobal::setLoggedInSecurityLevel(0);
    const long residentBefore = residentKilobytes();
    const long heldBefore = heldKilobytes();
    std::vector<ResultTable> shown(4);
    QStringList shownPayments;
    auto readAll = [&] {
        data.dbGetAllAccounts(shown[0], {});
        data.dbGetUsers(shown[1]);
        data.dbGetComputerLog(shown[2], {});
        data.dbGetAllOrders(shown[3]);
        shownPayments = data.dbGetLastAccountPayments(payments);
        QCoreApplication::processEvents();
    };
    auto say = [&](const QString& when) {
        const double resident = double(residentKilobytes() - residentBefore) / 1024.0;
        const double held = double(heldKilobytes() - heldBefore) / 1024.0;
        printRatio(out, backend + QStringLiteral(" counter's resident memory, idle, ") + when + QStringLiteral(", MB"),
            resident, held, QStringLiteral("<= 1.5x"));
    };
    const long faultsBefore = minorFaults();
    readAll();
    out << "anchor: what the five lists it shows hold (malloc's blocks in use, all arenas, since before the first "
           "read), against the growth of the process's resident memory, both with the worker idle; load "
        << loadText() << "; page faults of the first reads " << (minorFaults() - faultsBefore) << "\n";
    say(QStringLiteral("after reading each list once"));
    const long faultsAgain = minorFaults();
    readAll();
    out << "  page faults of the second reads " << (minorFaults() - faultsAgain) << "\n";
    say(QStringLiteral("after reading each list again"));
    // The program at rest, a few seconds later, as a counter stands between its reads.
    std::this_thread::sleep_for(std::chrono::seconds(restSeconds));
    say(QStringLiteral("%1 s later").arg(restSeconds));
    if (readers <= 0)
        return;
    // Threads that read every list at once and free what they read, their blocks mixed in the one arena.
    std::vector<std::thread> threads;
    for (int t = 0; t < readers; ++t)
        threads.emplace_back([&] {
            auto engine = ObjectFactory::createDataAccess(QStringLiteral("KolmDataEngine.clsDataAccess"));
            std::vector<ResultTable> read(4);
            engine->getAccounts(locator, 0, read[0], 0, false);
            engine->getUsers(locator, 0, read[1]);
            engine->getComputerLog(locator, 0, read[2]);
            engine->getAllOrders(locator, 0, read[3]);
            const QStringList records = engine->getLastAccountPayments(locator, 0, payments);
        });
    for (std::thread& t : threads)
        t.join();
    say(QStringLiteral("%1 threads read every list and freed it").arg(readers));
    std::this_thread::sleep_for(std::chrono::seconds(restSeconds));
    say(QStringLiteral("%1 threads read every list and freed it, %2 s later").arg(readers).arg(restSeconds));
}

void bookingFigure(const QString& locator, const QString& backend, QTextStream& out)
{
    const bool pg = backend == QLatin1String("PostgreSQL");
    if (pg)
        out << "anchor: " << Bare::bookingAnchorText(pg) << "\n";
    else
        out << "anchor: the faster of " << Bare::bookingAnchorText(pg) << " and "
            << Bare::bookingAnchorText(pg, Bare::SqliteBooking::Immediate) << "\n";
    if (!pg)
        out << "anchor (the same statements): " << Bare::keyedBookingAnchorText << "\n";
    auto figure = [&](const QString& cafe, const QString& what) {
        const qint64 account = Database::open(cafe).scalar(QStringLiteral("SELECT MIN(ID) FROM Tbl_Accounts")).toLongLong();
        const BookingMedians m = bookingMedians(cafe, pg, account, QStringLiteral("KolmDataEngine.clsDataAccess"), reps);
        const QString name = backend + QStringLiteral(" booking") + what;
        out << name << ": the faster bare form is "
            << (m.bareForm == Bare::SqliteBooking::Autocommit || pg ? "the UPDATE in autocommit" : "BEGIN IMMEDIATE, UPDATE, COMMIT")
            << "\n";
        printRatio(out, name + QStringLiteral(", ms"), m.engineMs, m.bareMs, QStringLiteral("<= 1.3x"));
        if (!pg)
            printRatio(out, name + QStringLiteral(" / the same statements, ms"), m.engineMs, m.sameStatementsMs,
                QStringLiteral("<= 1.3x"));
    };
    figure(locator, QString());
    if (pg)
        return;
    // On disk fsync hides what the processor spends; in memory the engine's own cost shows.
    QTemporaryDir memory(QStringLiteral("/dev/shm/speedbench-XXXXXX"));
    if (!memory.isValid()) {
        out << "  (no tmpfs at /dev/shm: the booking in memory is left out)\n";
        return;
    }
    const QString inMemory = memory.filePath(QStringLiteral("Cafe.db"));
    engine::Schema::createCafeDatabase(inMemory, 1, QStringLiteral("Benchcafe"));
    fill(inMemory);
    figure(inMemory, QStringLiteral(" on tmpfs"));
}

// n programs started at once: each prints "ready", waits for a line, does its part and prints "ok <ms>" (its own
// time from the line to its end) or why it failed. The seconds from the start signal until the last is done; the
// failures, counted into `failures`; each program's own milliseconds into `eachMs`.
double programs(int n, const QString& mode, const QString& locator, int& failures, QString& firstError,
    std::vector<double>& eachMs)
{
    const QString helper = QCoreApplication::applicationDirPath() + QStringLiteral("/benchworkstation");
    std::vector<std::unique_ptr<QProcess>> running;
    for (int i = 0; i < n; ++i) {
        auto p = std::make_unique<QProcess>();
        p->setProcessChannelMode(QProcess::MergedChannels);
        p->start(helper, {mode, locator, QString::number(i)});
        running.push_back(std::move(p));
    }
    for (auto& p : running)
        while (!p->canReadLine() && p->state() != QProcess::NotRunning)
            p->waitForReadyRead(60000);
    QElapsedTimer t;
    t.start();
    // QProcess writes from its event loop, which only each program's own wait below would run: the line is pushed
    // out to every program here, so that all start at once rather than each when the one before has ended.
    for (auto& p : running) {
        p->readLine();
        p->write("go\n");
        p->waitForBytesWritten(60000);
        p->closeWriteChannel();
    }
    for (auto& p : running)
        p->waitForFinished(600000);
    const double seconds = double(t.elapsed()) / 1000.0;
    for (auto& p : running) {
        const QString said = QString::fromLocal8Bit(p->readAll()).trimmed();
        if (p->exitStatus() == QProcess::NormalExit && p->exitCode() == 0 && said.startsWith(QLatin1String("ok "))) {
            eachMs.push_back(said.mid(3).toDouble());
            continue;
        }
        ++failures;
        if (firstError.isEmpty())
            firstError = said.isEmpty() ? p->errorString() : said;
    }
    return seconds;
}

// n workstations (n computers and accounts of their own) on a new cafe database.
QString workstationCafe(const QString& locator, int n)
{
    engine::Schema::createCafeDatabase(locator, 1, QStringLiteral("Benchcafe"));
    // As the counter stores a password, so that each program checks it as hard as a cafe's login does (about 20 ms
    // here); libsodium's least parameters made the check free and left the login's own cost out of both sides.
    static const QString hash = PasswordHash::hash(QStringLiteral("pw"));
    Database db = Database::open(locator);
    Transaction tx(db);
    db.exec(QStringLiteral("INSERT INTO Tbl_Rate (MinRate, MaxRate, CurrentRate, WaitForRecalcAfterLogin, DynamicMode, "
                           "TouristMinimumAmount) VALUES (0.02, 0.05, 0.03, 1, 'LINEAR', 0)"));
    for (int i = 0; i < n; ++i) {
        db.exec(QStringLiteral("INSERT INTO Tbl_Computer (ComputerName, Enabled) VALUES (?, ?)"),
            {QStringLiteral("PC%1").arg(i), true});
        db.exec(QStringLiteral("INSERT INTO Tbl_Accounts (UserID, UserName, RootCafe, PassWord, AccountType, "
                               "AccountAmount, CurrentRate, Enabled) VALUES (0, ?, '1', ?, 'DYNAMIC', 1000, 0.03, ?)"),
            {QStringLiteral("user%1").arg(i), hash, true});
    }
    tx.commit();
    return locator;
}

// Engine programs against bare ones, each run on a new database: failures of each and the median seconds.
struct ProgramFigure {
    std::vector<double> engineSeconds;
    std::vector<double> bareSeconds;
    std::vector<double> engineEachMs; // every program's own time, over all runs
    std::vector<double> bareEachMs;
    std::vector<double> engineSlowestMs; // each run's slowest program
    std::vector<double> bareSlowestMs;
    int engineFailures = 0;
    int bareFailures = 0;
    int failedRuns = 0;
    QString firstError;
};

void workstationsFigure(QTemporaryDir& dir, QTextStream& out)
{
    const int n = workstationPrograms;
    ProgramFigure f;
    for (int run = 0; run < runs; ++run) {
        // Each goes first every other run, so that a load that grows or fades during a run favours neither.
        for (const bool engine : {run % 2 == 0, run % 2 != 0}) {
            const QString locator = workstationCafe(
                dir.filePath(QStringLiteral("workstations%1%2.db").arg(run).arg(engine ? "e" : "b")), n);
            // The long read: a read transaction held open on a connection of its own while the programs write.
            BareSqlite reader(locator);
            reader.exec({"BEGIN", {}});
            reader.select({"SELECT COUNT(*) FROM Tbl_Accounts", {}});
            int failures = 0;
            QString error;
            std::vector<double> eachMs;
            const double seconds = programs(n, engine ? QStringLiteral("engine-session") : QStringLiteral("bare-session"),
                locator, failures, error, eachMs);
            reader.exec({"COMMIT", {}});
            auto& all = engine ? f.engineEachMs : f.bareEachMs;
            all.insert(all.end(), eachMs.begin(), eachMs.end());
            (engine ? f.engineSlowestMs : f.bareSlowestMs)
                .push_back(eachMs.empty() ? 0.0 : *std::max_element(eachMs.begin(), eachMs.end()));
            out << QStringLiteral("  run %1, %2 programs: %3 s, %4 failures\n")
                       .arg(run + 1)
                       .arg(engine ? QStringLiteral("engine") : QStringLiteral("bare"))
                       .arg(seconds, 0, 'f', 2)
                       .arg(failures);
            out.flush();
            (engine ? f.engineSeconds : f.bareSeconds).push_back(seconds);
            (engine ? f.engineFailures : f.bareFailures) += failures;
            if (engine && failures > 0)
                ++f.failedRuns;
            if (f.firstError.isEmpty() && !error.isEmpty())
                f.firstError = (engine ? QStringLiteral("engine: ") : QStringLiteral("bare: ")) + error;
        }
    }
    out << QStringLiteral("SQLite, %1 workstation programs logging in and out beside a long read: %2 failed logins or "
                          "logouts in %3 of %4 runs (goal 0 in 10 runs); the bare programs: %5 failures%6\n")
               .arg(n)
               .arg(f.engineFailures)
               .arg(f.failedRuns)
               .arg(runs)
               .arg(f.bareFailures)
               .arg(f.firstError.isEmpty() ? QString() : QStringLiteral("; first: ") + f.firstError);
    out << "anchor: benchworkstation bare-session, the login's statements (its four reads, the password checked by "
           "crypto_pwhash_str_verify on the hash the counter stored, argon2id with the engine's parameters, as the "
           "engine checks it; its three writes: the "
           "account, the session's row, the account's marks of it) and the log-out as the workstation makes it "
           "(bookAndLogout: the last minute booked by difference under the account's key and the account logged out, "
           "the row ended at the account's last booked minute, the account's marks given up: three writes; on both "
           "sides a program whose minute did not land fails) through the "
           "sqlite3 API "
           "(BEGIN IMMEDIATE, WAL, synchronous FULL, the engine's busy timeout of "
        << dbdetail::lockWaitMs() / 1000
        << " s set before the first statement), one process per workstation; each program times itself from its "
           "start signal to its end\n";
    // A median over the programs that survived leaves out the slowest: such a figure is no anchor.
    if (f.bareFailures > 0)
        out << "  (the anchor failed " << f.bareFailures
            << " times: its medians count only the programs that ended, and the ratios below do not hold)\n";
    printRatio(out, QStringLiteral("SQLite %1 workstation programs, median program, ms").arg(n), median(f.engineEachMs),
        median(f.bareEachMs), QStringLiteral("<= 2x"));
    printRatio(out, QStringLiteral("SQLite %1 workstation programs, slowest program, ms").arg(n),
        median(f.engineSlowestMs), median(f.bareSlowestMs), QStringLiteral("<= 2x"));
    printRatio(out, QStringLiteral("SQLite %1 workstation programs, until the last, s").arg(n), median(f.engineSeconds),
        median(f.bareSeconds), QString());
}

void cafeRateFigure(QTextStream& out)
{
    constexpr int n = 200;
    ProgramFigure f;
    for (int run = 0; run < runs; ++run) {
        for (const bool engine : {true, false}) {
            const QString locator = test::PgTestCluster::durable().createDatabase();
            workstationCafe(locator, n);
            int failures = 0;
            QString error;
            std::vector<double> eachMs;
            const double seconds = programs(n, engine ? QStringLiteral("engine-rate") : QStringLiteral("bare-rate"),
                locator, failures, error, eachMs);
            (engine ? f.engineSeconds : f.bareSeconds).push_back(seconds);
            (engine ? f.engineFailures : f.bareFailures) += failures;
            if (f.firstError.isEmpty() && !error.isEmpty())
                f.firstError = (engine ? QStringLiteral("engine: ") : QStringLiteral("bare: ")) + error;
        }
    }
    out << QStringLiteral("PostgreSQL, %1 programs calling setCafeRate at once as their first call: %2 failures "
                          "(goal 0), slowest after %3 ms (goal <= 1000); the bare programs: %4 failures%5\n")
               .arg(n)
               .arg(f.engineFailures)
               .arg(median(f.engineSeconds) * 1000, 0, 'f', 0)
               .arg(f.bareFailures)
               .arg(f.firstError.isEmpty() ? QString() : QStringLiteral("; first: ") + f.firstError);
    printRatio(out, QStringLiteral("PostgreSQL %1 setCafeRate programs, s").arg(n), median(f.engineSeconds),
        median(f.bareSeconds), QString());
}

} // namespace

int main(int argc, char* argv[])
{
    // As the counter starts.
    cafe::freedmemory::allocateInOneArena();
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTextStream out(stdout);
    anchorOutput() = &out;
    KolmDataEngine::registerClasses();
    const QStringList args = app.arguments();
    reps = intOption(args, QStringLiteral("--reps"), reps);
    runs = intOption(args, QStringLiteral("--runs"), runs);
    workstationPrograms = intOption(args, QStringLiteral("--programs"), workstationPrograms);
    readers = args.contains(QStringLiteral("--readers")) ? intOption(args, QStringLiteral("--readers"), 4) : 0;
    restSeconds = intOption(args, QStringLiteral("--rest"), restSeconds);
    busyPerCore = args.contains(QStringLiteral("--busy")) ? intOption(args, QStringLiteral("--busy"), 4) : 0;
    if (const qsizetype at = args.indexOf(QStringLiteral("--lists")); at > 0 && at + 1 < args.size())
        readLists = args[at + 1].split(QLatin1Char(','));
    const bool withPg = !args.contains(QStringLiteral("--sqlite-only"));
    QStringList only{QStringLiteral("render"), QStringLiteral("read"), QStringLiteral("booking"),
        QStringLiteral("workstations"), QStringLiteral("rate")};
    if (const qsizetype at = args.indexOf(QStringLiteral("--only")); at > 0 && at + 1 < args.size())
        only = args[at + 1].split(QLatin1Char(','));
    const bool lists = only.contains(QStringLiteral("memory")) || only.contains(QStringLiteral("render"))
        || only.contains(QStringLiteral("read"))
        || only.contains(QStringLiteral("booking"));
    printRatioHead(out);
    QTemporaryDir dir;
    std::vector<std::pair<QString, QString>> cafes;
    if (!args.contains(QStringLiteral("--pg-only")))
        cafes.push_back({QStringLiteral("SQLite"), dir.filePath(QStringLiteral("Cafe.db"))});
    if (withPg)
        cafes.push_back({QStringLiteral("PostgreSQL"), test::PgTestCluster::durable().createDatabase()});
    for (const auto& [backend, locator] : lists ? cafes : decltype(cafes){}) {
        engine::Schema::createCafeDatabase(locator, 1, QStringLiteral("Benchcafe"));
        QElapsedTimer t;
        t.start();
        fill(locator);
        out << backend << ": filled in " << t.elapsed() << " ms\n";
        if (only.contains(QStringLiteral("memory")))
            memoryFigure(locator, backend, out);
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
