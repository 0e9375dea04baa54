// Workstation sessions against one cafe database: N workstations log in, book 60 minutes and log out,
// each call on a new engine object as the client makes it. Prints throughput, booking latency and failures,
// each held against the same number of kept connections doing bare bookings through the sqlite3 API / libpq (SQLite:
// BEGIN IMMEDIATE, UPDATE, COMMIT; PostgreSQL: one UPDATE in autocommit, one round trip as the engine's booking, and
// once more the engine's own booking statement sent bare), and the disk's fdatasync rate as the physical limit of a durable commit. SQLite's booking figure runs once more with
// its files in /dev/shm, a memory file system, beside the run on the disk.
// Each pace runs both sides: 0 books as fast as it can; a pace books once per that many milliseconds on each
// workstation, the workstations spread over the interval, as a cafe's minute compressed.
//
// sessionbench [--backend sqlite|postgresql|both] [--n 1,50,200] [--pace 0,500]
//              [--engine kolmdataengine|kolmseatstore] [--accounts 100000] [--bookings 60] [--rounds 1]
//              [--history 100] [--arenas own|shared] [--shape threads|processes|both]
//              [--sides engine,update,statement] [--seconds 1.5] [--slices 6] [--extras on|off]
// --shape: PostgreSQL's bookings without pause from N workstation processes, one engine each, each side (the
// engine, a bare one-row UPDATE, the engine's statement sent bare) in processes of this same program that check
// the same password first (`processes`), and from N threads of this one process, as the counter serves its
// workstations, each thread checking the same password first (`threads`). Both shapes take turns in slices of
// --seconds, mirrored, --slices turns, each opened by the next side (each side 2 x --slices slices); only the
// bookings made while every workstation of the side books count.
// --sides: the sliced figures' three sides, the first held against the other two; `statement,update,statement`
// is the control, whose first ratio must come out 1.00 but for the machine's noise.
// --extras off: the booking figures alone (no single booking's ratio, history, login scale or simultaneous rates).
// --bookings: each workstation thread's bookings where the threads are not sliced (SQLite, a pace, one
// workstation); --rounds: each count that many times, the bare side first every other round.
// --history: a regular's closed sessions at his computer in the figure of his booking against a newcomer's (0: none).
// --arenas: `own` (the default) gives every thread a malloc arena of its own, as every workstation is a process of its
// own with its own heap; `shared` leaves glibc's limit of 8 per core, where 200 threads in one process take turns at
// their arenas' locks (the engine's calls at 200 took 2.0-2.3x the client processor time of its statement sent bare,
// 1.0-1.1x at 50, where each thread still had an arena of its own).
// KolmSeatStore serves a server database only, so it runs on PostgreSQL.
// PostgreSQL runs on a throw-away cluster with fsync, synchronous_commit and full_page_writes on, or on the server
// that CAFE_TEST_PG names.

#include "bench/BareClient.h"
#include "bench/BookingFigure.h"
#include "bench/WorkstationProcesses.h"
#include "bench/WorkstationThreads.h"
#include "common/RecordString.h"
#include "engine/Registration.h"
#include "schema/Schema.h"
#include "seatstore/Registration.h"
#include "platform/Database.h"
#include "platform/EngineError.h"
#include "platform/ObjectFactory.h"
#include "platform/PasswordHash.h"
#include "platform/WorkstationDataAccess.h"
#include "testsupport/PgTestCluster.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>
#include <QTemporaryDir>

#include <fcntl.h>
#include <malloc.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <functional>
#include <latch>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>

using namespace cafe;
using cafe::bench::Bare;
using cafe::bench::BareQuery;
using Clock = std::chrono::steady_clock;

namespace {

int bookingsPerSession = 60;
// How long each workstation process books in one slice, and how many mirrored turns of the three sides run.
double processSeconds = 1.5;
int processRounds = 6;
// What the process figure holds against what: the first side against each of the other two. With the engine's
// statement sent bare in the engine's place the figure is a control, whose ratio must come out 1.00 but for noise.
std::array<cafe::bench::BookingSide, 3> processSides = {cafe::bench::BookingSide::Engine,
    cafe::bench::BookingSide::BareUpdate, cafe::bench::BookingSide::BareEngineStatement};
constexpr double minutePrice = 0.05;
QString progId = QStringLiteral("KolmDataEngine.clsDataAccess");

// The load averages of 1, 5 and 15 minutes.
QString loadNow()
{
    QFile load(QStringLiteral("/proc/loadavg"));
    if (!load.open(QIODevice::ReadOnly))
        return QStringLiteral("?");
    return QString::fromLatin1(load.readLine()).section(QLatin1Char(' '), 0, 2);
}

// The processor time the calling thread has taken so far: a booking's own work on the client, apart from its wait.
double threadCpuMs()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

double millis(Clock::duration d)
{
    return std::chrono::duration<double, std::milli>(d).count();
}

double percentile(std::vector<double> v, double p)
{
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    const size_t i = std::min(v.size() - 1, size_t(p * double(v.size() - 1) + 0.5));
    return v[i];
}

// Each workstation's bookings (begin and end) in ms from `start`.
using Spans = std::vector<std::vector<std::pair<Clock::time_point, Clock::time_point>>>;
std::vector<cafe::bench::WorkstationBookings> msFrom(Clock::time_point start, const Spans& spans)
{
    std::vector<cafe::bench::WorkstationBookings> ms(spans.size());
    for (std::size_t i = 0; i < spans.size(); ++i)
        for (const auto& [begin, end] : spans[i]) {
            ms[i].begins.push_back(millis(begin - start));
            ms[i].ends.push_back(millis(end - start));
        }
    return ms;
}

// Bookings per second while every workstation booked: from the end of the last one's first booking to the first
// one's last (the threads start at a latch, but a loaded machine runs some of them late).
double rateWhileAllBook(Clock::time_point start, const Spans& spans)
{
    return cafe::bench::whileAllBook(msFrom(start, spans), std::numeric_limits<double>::max()).perSecond();
}

// Workstation `i` of `n` books once per `paceMs` from its own offset in the interval; at 0 it does not wait.
class Pace {
public:
    Pace(int paceMs, int i, int n)
        : m_interval(std::chrono::milliseconds(paceMs))
        , m_next(Clock::now() + m_interval * i / std::max(n, 1))
    {
    }
    void waitForTurn()
    {
        if (m_interval.count() == 0)
            return;
        std::this_thread::sleep_until(m_next);
        m_next += m_interval;
    }

private:
    Clock::duration m_interval;
    Clock::time_point m_next;
};

std::unique_ptr<WorkstationDataAccess> engineObject()
{
    return ObjectFactory::createWorkstationDataAccess(progId);
}

// The server processes that serve a database's clients, counted every 20 ms on a connection of its own while a
// phase runs: the most at once and how many were busy on average. The engine's connections and the bare ones must
// meet the server in the same numbers for their rates to compare.
class ServerConnections {
public:
    ServerConnections(const QString& locator, bool pg)
    {
        if (!pg)
            return;
        m_thread = std::thread([this, locator] {
            Bare watch(locator, true);
            const BareQuery count{"SELECT count(*), count(*) FILTER (WHERE state = 'active') FROM pg_stat_activity "
                                  "WHERE datname = current_database() AND pid <> pg_backend_pid()",
                {}};
            std::unique_lock lock(m_mutex);
            while (!m_stop) {
                lock.unlock();
                long long open = 0;
                long long active = 0;
                watch.select(count, [&](auto&&... row) {
                    if constexpr (sizeof...(row) == 2) {
                        const auto cells = std::forward_as_tuple(row...);
                        open = std::atoll(PQgetvalue(std::get<0>(cells), std::get<1>(cells), 0));
                        active = std::atoll(PQgetvalue(std::get<0>(cells), std::get<1>(cells), 1));
                    }
                });
                lock.lock();
                m_most = std::max(m_most, open);
                m_activeSum += active;
                ++m_samples;
                m_woken.wait_for(lock, std::chrono::milliseconds(20), [&] { return m_stop; });
            }
        });
    }
    ~ServerConnections() { stop(); }
    void stop()
    {
        {
            std::lock_guard lock(m_mutex);
            m_stop = true;
        }
        m_woken.notify_all();
        if (m_thread.joinable())
            m_thread.join();
    }
    QString text()
    {
        stop();
        if (m_samples == 0)
            return {};
        return QStringLiteral("server connections: at most %1, busy %2 on average")
            .arg(m_most)
            .arg(double(m_activeSum) / double(m_samples), 0, 'f', 1);
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_woken;
    bool m_stop = false;
    long long m_most = 0;
    long long m_activeSum = 0;
    long long m_samples = 0;
    std::thread m_thread;
};

struct Backend {
    QString name;
    bool postgres;
};

class Bench {
public:
    explicit Bench(const Backend& backend) : m_backend(backend) {}
    // SQLite files in `folder` rather than the temporary folder.
    Bench(const Backend& backend, const QString& folder)
        : m_backend(backend), m_dir(folder + QStringLiteral("/sessionbench-XXXXXX"))
    {
    }

    QString freshDatabase()
    {
        QString locator;
        if (m_backend.postgres)
            locator = test::PgTestCluster::durable().createDatabase();
        else
            locator = m_dir.filePath(QStringLiteral("cafe%1.db").arg(++m_files));
        engine::Schema::createCafeDatabase(locator, 1, QStringLiteral("Benchcafe"));
        return locator;
    }

    // N computers and N accounts with money for the whole run.
    void prepare(const QString& locator, int n)
    {
        static const QString hash = PasswordHash::hash(QStringLiteral("pw"));
        Database db = Database::open(locator);
        Transaction tx(db);
        db.exec(QStringLiteral("INSERT INTO Tbl_Rate (MinRate, MaxRate, CurrentRate, WaitForRecalcAfterLogin, "
                               "DynamicMode, TouristMinimumAmount) VALUES (?, ?, ?, ?, ?, ?)"),
            {0.02, 0.05, 0.03, 1, QStringLiteral("LINEAR"), 0.0});
        for (int i = 0; i < n; ++i) {
            db.exec(QStringLiteral("INSERT INTO Tbl_Computer (ComputerName, Enabled) VALUES (?, ?)"),
                {QStringLiteral("PC%1").arg(i), true});
            db.exec(QStringLiteral("INSERT INTO Tbl_Accounts (UserID, UserName, RootCafe, PassWord, AccountType, "
                                   "AccountAmount, CurrentRate, Enabled) VALUES (?, ?, ?, ?, ?, ?, ?, ?)"),
                {0, QStringLiteral("user%1").arg(i), QStringLiteral("1"), hash, QStringLiteral("DYNAMIC"), 1000.0,
                    0.03, true});
        }
        tx.commit();
        setNameKeys(db);
    }

    // The keys the engine would have written (the names here are ASCII); a database without them is left so.
    static void setNameKeys(Database& db)
    {
        try {
            Transaction tx(db);
            db.exec(QStringLiteral("UPDATE Tbl_Accounts SET UserNameKey = lower(UserName)"));
            db.exec(QStringLiteral("UPDATE Tbl_Computer SET ComputerNameKey = lower(ComputerName)"));
            tx.commit();
        } catch (const DbError&) {
        }
    }

    // The first column of a row handed over by the bare client of either backend.
    static long long accountId(sqlite3_stmt* row) { return sqlite3_column_int64(row, 0); }
    static long long accountId(PGresult* r, int row) { return std::atoll(PQgetvalue(r, row, 0)); }

    struct Throughput {
        double perSecond = 0;
        double p99 = 0;
        // The client's processor time per booking, in the booking threads.
        double cpuUs = 0;
    };

    // The booking threads' processor time over the bookings, in microseconds.
    static double cpuPerBooking(const std::vector<double>& cpuMs, int bookings)
    {
        double sum = 0;
        for (double ms : cpuMs)
            sum += ms;
        return bookings > 0 ? sum * 1000.0 / bookings : 0.0;
    }

    Throughput sessions(int n, int paceMs)
    {
        const QString locator = freshDatabase();
        prepare(locator, n);

        std::vector<std::vector<double>> latencies(n);
        Spans ends(n);
        std::vector<double> cpuMs(n, 0.0);
        std::atomic<int> failures{0};
        std::atomic<int> bookings{0};
        std::mutex firstErrorMutex;
        QString firstError;
        // By the call that failed: a login's, a booking's or a logout's.
        std::atomic<int> failuresIn[3] = {0, 0, 0};
        auto fail = [&](const EngineError& e, int call) {
            ++failures;
            ++failuresIn[call];
            std::lock_guard lock(firstErrorMutex);
            if (firstError.isEmpty())
                firstError = QStringLiteral("%1: %2 %3")
                                 .arg(QStringList{QStringLiteral("login"), QStringLiteral("booking"),
                                     QStringLiteral("logout")}[call])
                                 .arg(e.number())
                                 .arg(e.text().section(QLatin1Char('\r'), 0, 0));
        };

        std::latch start(n + 1);
        // Bookings per second count the booking phase alone: a login's password check is slow on purpose.
        std::latch loggedIn(n + 1);
        std::latch booked(n + 1);
        std::vector<std::thread> threads;
        for (int i = 0; i < n; ++i) {
            threads.emplace_back([&, i] {
                start.arrive_and_wait();
                bool counted = false;
                auto arrive = [&] {
                    if (!counted) {
                        loggedIn.arrive_and_wait();
                        booked.count_down();
                        counted = true;
                    }
                };
                struct Leave {
                    std::function<void()> f;
                    ~Leave() { f(); }
                } leave{arrive};
                QStringList login;
                try {
                    login = RecordString::split(engineObject()->UserLogin(
                        locator, QStringLiteral("user%1").arg(i), QStringLiteral("pw"), QStringLiteral("PC%1").arg(i)));
                } catch (const EngineError& e) {
                    fail(e, 0);
                    return;
                }
                if (login.size() < 14) {
                    fail(EngineError(0, QStringLiteral("login refused")), 0);
                    return;
                }
                const int accountId = login[2].toInt();
                const int computerId = login[9].toInt();
                double amount = 0;
                loggedIn.arrive_and_wait();
                Pace pace(paceMs, i, n);
                const double cpu0 = threadCpuMs();
                for (int b = 0; b < bookingsPerSession; ++b) {
                    pace.waitForTurn();
                    const auto t0 = Clock::now();
                    try {
                        engineObject()->updateAccountFromClient(
                            locator, accountId, minutePrice, amount, computerId, b + 1);
                        ++bookings;
                        ends[i].emplace_back(t0, Clock::now());
                    } catch (const EngineError& e) {
                        fail(e, 1);
                    }
                    latencies[i].push_back(millis(Clock::now() - t0));
                }
                cpuMs[i] = threadCpuMs() - cpu0;
                booked.count_down();
                counted = true;
                try {
                    // As the workstation logs out: its last minute under its key on the session's own row.
                    engineObject()->bookAndLogout(
                        locator, accountId, computerId, login[13].toInt(), minutePrice, bookingsPerSession + 1);
                } catch (const EngineError& e) {
                    fail(e, 2);
                }
            });
        }
        start.arrive_and_wait();
        loggedIn.arrive_and_wait();
        ServerConnections server(locator, m_backend.postgres);
        const auto t0 = Clock::now();
        booked.arrive_and_wait();
        const double seconds = millis(Clock::now() - t0) / 1000.0;
        const QString connections = server.text();
        for (std::thread& t : threads)
            t.join();

        std::vector<double> all;
        for (const auto& v : latencies)
            all.insert(all.end(), v.begin(), v.end());
        const double cpuUs = cpuPerBooking(cpuMs, bookings.load());
        const double rate = rateWhileAllBook(t0, ends);
        std::printf("%-10s N=%-4d pace %d ms  bookings/s %8.1f (whole run %8.1f)   booking median %7.2f ms  p99 %7.2f ms   "
                    "failures %d (logins %d, bookings %d, logouts %d)   (booking phase %.1f s)   client CPU %.1f us/booking\n",
            qPrintable(m_backend.name), n, paceMs, rate, bookings.load() / seconds, percentile(all, 0.5), percentile(all, 0.99),
            failures.load(), failuresIn[0].load(), failuresIn[1].load(), failuresIn[2].load(), seconds, cpuUs);
        if (!firstError.isEmpty())
            std::printf("           first failure: %s\n", qPrintable(firstError));
        if (!connections.isEmpty())
            std::printf("           %s\n", qPrintable(connections));
        std::fflush(stdout);
        return {rate, percentile(all, 0.99), cpuUs};
    }

    // Writers served in the order they came, each turn handed to the first waiter alone. A plain mutex lets the
    // thread that has just written take it again before the woken one runs: a few threads wrote many times in a row,
    // which the engine's queue does not allow, and the anchor ran two to three times the engine's rate at 200.
    class TurnQueue {
    public:
        void acquire()
        {
            std::unique_lock lock(m_mutex);
            if (!m_held && m_waiting.empty()) {
                m_held = true;
                return;
            }
            Waiter self;
            m_waiting.push_back(&self);
            self.cv.wait(lock, [&] { return self.granted; });
        }
        void release()
        {
            std::lock_guard lock(m_mutex);
            if (m_waiting.empty()) {
                m_held = false;
                return;
            }
            Waiter* next = m_waiting.front();
            m_waiting.pop_front();
            next->granted = true;
            next->cv.notify_one();
        }

    private:
        struct Waiter {
            std::condition_variable cv;
            bool granted = false;
        };
        std::mutex m_mutex;
        bool m_held = false;
        std::deque<Waiter*> m_waiting;
    };

    // What a bare booking sends: one UPDATE of the balance, or (PostgreSQL) the engine's own booking statement, typed
    // here, with the session's row it marks.
    enum class BareBooking { Update, EngineStatement };

    // The booking statement of the workstation's engine on PostgreSQL: the account's row alone, tested for its open
    // session on the computer and the booking's key, booked by difference and marked with the minute and the key.
    static constexpr const char* engineBookingStatement =
        "UPDATE Tbl_Accounts SET SessionLastBooked = ?, SessionBookingKey = ?, AccountAmount = CASE WHEN AccountAmount "
        "- ? >= 0 THEN ROUND(CAST(AccountAmount - ? AS NUMERIC), 4) WHEN AccountAmount < 0 THEN AccountAmount ELSE 0 "
        "END, DateLastModified = ?, BalanceNext = ? WHERE ID = ? AND COALESCE(LoggedIn, FALSE) AND SessionComputerID = "
        "? AND (SessionBookingKey IS NULL OR SessionBookingKey < ?) AND AccountAmount IS NOT NULL RETURNING LoggedIn, "
        "AccountAmount";

    // Each account logged in on its computer, as after the engine's login.
    static void openSessions(const QString& locator, int n)
    {
        Database db = Database::open(locator);
        Transaction tx(db);
        for (int i = 0; i < n; ++i) {
            db.exec(QStringLiteral("UPDATE Tbl_Accounts SET LoggedIn = ?, LastComputer = ? WHERE UserName = ?"),
                {true, QStringLiteral("PC%1").arg(i), QStringLiteral("user%1").arg(i)});
            const qint64 row = db.insert(
                QStringLiteral("INSERT INTO Tbl_ComputerLog (ComputerID, AccountID, DateLoggedIn) VALUES ((SELECT ID "
                               "FROM Tbl_Computer WHERE ComputerName = ?), (SELECT ID FROM Tbl_Accounts WHERE UserName "
                               "= ?), ?)"),
                {QStringLiteral("PC%1").arg(i), QStringLiteral("user%1").arg(i), QDateTime::currentDateTime()});
            db.exec(QStringLiteral("UPDATE Tbl_Accounts SET SessionLogID = ?, SessionComputerID = (SELECT ComputerID "
                                   "FROM Tbl_ComputerLog WHERE ID = ?) WHERE UserName = ?"),
                {row, row, QStringLiteral("user%1").arg(i)});
        }
        tx.commit();
    }

    // N threads, each on its own kept connection, book their own row at the engine's pace: what the engine's bookings
    // are held against. PostgreSQL sends one statement in autocommit, one round trip as the engine's booking; SQLite
    // runs BEGIN IMMEDIATE, UPDATE, COMMIT, the threads taking turns in the order they came, as the engine queues its
    // writes, rather than fighting through SQLite's busy handler.
    Throughput bareKept(int n, int paceMs, BareBooking kind = BareBooking::Update)
    {
        const bool engineStatement = kind == BareBooking::EngineStatement && m_backend.postgres;
        const QString locator = freshDatabase();
        prepare(locator, n);
        if (engineStatement)
            openSessions(locator, n);
        const std::string update = "UPDATE Tbl_Accounts SET AccountAmount = AccountAmount - ? WHERE ID = ?";
        std::vector<std::vector<double>> latencies(n);
        Spans ends(n);
        std::vector<double> cpuMs(n, 0.0);
        std::latch start(n + 1);
        std::atomic<int> done{0};
        TurnQueue writer;
        std::vector<std::thread> threads;
        for (int i = 0; i < n; ++i) {
            threads.emplace_back([&, i] {
                Bare db(locator, m_backend.postgres);
                long long id = 0;
                long long computer = 0;
                db.select({"SELECT ID FROM Tbl_Accounts WHERE UserName = ?", {"user" + std::to_string(i)}},
                    [&](auto&&... row) { id = accountId(row...); });
                db.select({"SELECT ID FROM Tbl_Computer WHERE ComputerName = ?", {"PC" + std::to_string(i)}},
                    [&](auto&&... row) { computer = accountId(row...); });
                start.arrive_and_wait();
                Pace pace(paceMs, i, n);
                const double cpu0 = threadCpuMs();
                for (int b = 0; b < bookingsPerSession; ++b) {
                    pace.waitForTurn();
                    const auto t0 = Clock::now();
                    if (!m_backend.postgres)
                        writer.acquire();
                    bool booked = false;
                    try {
                        if (engineStatement) {
                            const std::string now =
                                QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")).toStdString();
                            const long long key = b + 1;
                            if (db.select({engineBookingStatement, {now, key, minutePrice, minutePrice, now,
                                                                     std::string("true"), id, computer, key}})
                                == 1) {
                                ++done;
                                booked = true;
                            }
                        } else if (m_backend.postgres) {
                            db.exec({update, {minutePrice, id}});
                            ++done;
                            booked = true;
                        } else {
                            db.begin();
                            db.exec({update, {minutePrice, id}});
                            db.commit();
                            ++done;
                            booked = true;
                        }
                    } catch (const std::runtime_error&) {
                        if (!m_backend.postgres)
                            db.rollback();
                    }
                    if (!m_backend.postgres)
                        writer.release();
                    if (booked)
                        ends[i].emplace_back(t0, Clock::now());
                    latencies[i].push_back(millis(Clock::now() - t0));
                }
                cpuMs[i] = threadCpuMs() - cpu0;
            });
        }
        start.arrive_and_wait();
        ServerConnections server(locator, m_backend.postgres);
        const auto t0 = Clock::now();
        for (std::thread& t : threads)
            t.join();
        const double seconds = millis(Clock::now() - t0) / 1000.0;
        const QString connections = server.text();
        std::vector<double> all;
        for (const auto& v : latencies)
            all.insert(all.end(), v.begin(), v.end());
        const Throughput result{
            rateWhileAllBook(t0, ends), percentile(all, 0.99), cpuPerBooking(cpuMs, done.load())};
        std::printf("%-10s N=%-4d pace %d ms  bare %s on kept connections: %8.1f/s (whole run %8.1f)   median %7.2f ms  "
                    "p99 %7.2f ms   client CPU %.1f us/booking\n",
            qPrintable(m_backend.name), n, paceMs, engineStatement ? "engine statement" : "UPDATE", result.perSecond,
            done.load() / seconds, percentile(all, 0.5), result.p99, result.cpuUs);
        std::printf("           anchor: %s\n",
            engineStatement ? "UPDATE Tbl_Accounts SET SessionLastBooked = ?, SessionBookingKey = ?, AccountAmount = "
                              "<by difference> ... WHERE ID = ? AND <logged in> AND SessionComputerID = ? AND <an older "
                              "key> RETURNING LoggedIn, AccountAmount (the engine's booking statement typed for libpq, "
                              "prepared once, autocommit, one kept connection per thread)"
            : m_backend.postgres ? "UPDATE Tbl_Accounts SET AccountAmount = AccountAmount - $1 WHERE ID = $2 (libpq, "
                                   "prepared once, autocommit, one kept connection per thread)"
                                 : "BEGIN IMMEDIATE; UPDATE Tbl_Accounts SET AccountAmount = AccountAmount - ? WHERE ID = ?; "
                                   "COMMIT (sqlite3 API, prepared once, one kept connection per thread, the threads "
                                   "served in the order they came at one lock)");
        if (!connections.isEmpty())
            std::printf("           %s\n", qPrintable(connections));
        std::fflush(stdout);
        return result;
    }

    // N workstation processes book, each side in turn on a database of its own: the engine (one per process, as
    // every workstation has), a bare one-row UPDATE and the engine's own statement sent bare, each side's processes
    // having checked the same password first. The sides take turns in slices, the order mirrored (first, second,
    // third, third, second, first) and that `processRounds` times, each turn opened by the next side, so that a load
    // that grows or fades favours none; `first` names the side that opens the first turn. At loads of 80-110 a
    // side's rate moved by 20-30% from turn to turn, so each ratio comes with its turns' spread. Where the server
    // takes all three sides' connections at once, each side's processes are kept from slice to slice; else each
    // slice starts its side anew on a new database. Before a side starts the server writes out what setting up its
    // database dirtied, so that no slice meets that.
    // `threads`: the workstations are threads of this one process instead, as the counter serves them, in the same
    // slices and counted over the same window.
    void slicedBookings(int n, int first, bool threads)
    {
        using cafe::bench::BookingSide;
        using cafe::bench::ProcessFigure;
        using cafe::bench::SliceSide;
        const auto& sides = processSides;
        const QString program = QCoreApplication::applicationFilePath();
        const char* const shape = threads ? "threads  " : "processes";
        QString locators[3];
        const auto ready = [&](int s) {
            const BookingSide side = sides[s];
            const QString locator = locators[s] = freshDatabase();
            prepare(locator, n);
            // The server's own vacuum of the accounts comes when its schedule says, which fell into one side's
            // slices more than another's: the bench vacuums each side's accounts itself before each of its slices.
            Bare(locator, true).exec({"ALTER TABLE Tbl_Accounts SET (autovacuum_enabled = off)", {}});
            if (side == BookingSide::BareEngineStatement)
                openSessions(locator, n);
            Bare admin(locator, true);
            try {
                admin.exec({"CHECKPOINT", {}});
            } catch (const std::runtime_error&) {
                // A server the bench may not checkpoint: the slices then meet its writes as they come.
            }
            std::unique_ptr<SliceSide> started;
            if (threads)
                started = std::make_unique<cafe::bench::ThreadSide>(progId, locator, n, side, minutePrice);
            else
                started = std::make_unique<cafe::bench::ProcessSide>(program, progId, locator, n, side);
            // A first slice not counted: new processes' first bookings prepare their statements and meet a server
            // whose new processes have not yet read the tables; the first counted slices began 0.6-1.2 s late and
            // ran slower than the later ones.
            const double warmSeconds = std::max(1.0, processSeconds);
            if (!threads) {
                started->slice(warmSeconds, false);
                return started;
            }
            // Threads: the engine's workstations share the process's connections, which grow to one a workstation
            // a few starts at a time (8, each 0.1-1.6 s against the loaded server), while each bare thread connected
            // before its first slice. At 200 that took 5-13 s, into the counted slice, whose window opened 0.8-1.3 s
            // late. Warm slices go on until every workstation books within the first fifth of one, four at most.
            for (int warm = 1;; ++warm) {
                double opened = warmSeconds * 1000.0;
                try {
                    opened = started->slice(warmSeconds).windowFromMs;
                } catch (const cafe::bench::NoCommonWindow&) {
                }
                if (opened <= warmSeconds * 200.0 || warm == 4)
                    break;
                std::printf("%-10s N=%-4d %s  %-9s warmed for another slice: every workstation booked only from %.0f "
                            "ms\n",
                    qPrintable(m_backend.name), n, shape, cafe::bench::sideName(side), opened);
            }
            return started;
        };
        long long connections = 0;
        // Kept for the server's place in its log (WAL) before and after each counted slice.
        cafe::bench::BarePg server(freshDatabase());
        server.select({"SELECT current_setting('max_connections')::int - count(*) FROM pg_stat_activity", {}},
            [&](PGresult* r, int row) { connections = std::atoll(PQgetvalue(r, row, 0)); });
        const auto walAt = [&] {
            long long at = 0;
            server.select({"SELECT (pg_current_wal_insert_lsn() - '0/0')::bigint", {}},
                [&](PGresult* r, int row) { at = std::atoll(PQgetvalue(r, row, 0)); });
            return at;
        };
        const bool kept = connections > 3LL * n + 5;
        std::printf("%-10s N=%-4d %s  %s (the server takes %lld more connections)\n", qPrintable(m_backend.name),
            n, shape,
            kept ? "each side's workstations kept from slice to slice"
                 : "each slice a side's workstations started anew on a new database",
            connections);
        std::unique_ptr<SliceSide> alive[3];
        if (kept) {
            for (int s = 0; s < 3; ++s)
                alive[s] = ready(s);
            // A turn not counted, so that no side's counted slice is the first after the set-up: that one always
            // fell to the first-listed side.
            for (int s = 0; s < 3; ++s)
                alive[(first + s) % 3]->slice(processSeconds, false);
        }
        std::vector<ProcessFigure> runs[3];
        for (int k = 0; k < 6 * processRounds; ++k) {
            // Each turn opens with the next side: over three turns every side has stood once in every place of a turn.
            const int step = k % 6;
            const int s = (first + k / 6 + (step < 3 ? step : 5 - step)) % 3;
            std::unique_ptr<SliceSide> started = kept ? nullptr : ready(s);
            SliceSide& side = kept ? *alive[s] : *started;
            Bare(locators[s], true).exec({"VACUUM Tbl_Accounts", {}});
            // Every counted slice comes right after a short one of its own side: in the mirrored order the middle
            // side never followed itself, and two bare UPDATE sides, one in the middle, differed by 3-11%.
            if (kept)
                side.slice(0.5, false);
            const QString load = loadNow();
            const long long walBefore = walAt();
            // A slice in which the workstations never all booked at once (200 new processes at load 80 began up
            // to seconds apart) is booked again, twice at most, whichever side it fell to.
            for (int tries = 1;; ++tries) {
                try {
                    runs[s].push_back(side.slice(processSeconds));
                    break;
                } catch (const cafe::bench::NoCommonWindow&) {
                    if (tries == 3)
                        throw;
                    std::printf("%-10s N=%-4d %s  %-9s slice booked again: no moment in which every workstation "
                                "booked\n",
                        qPrintable(m_backend.name), n, shape, cafe::bench::sideName(sides[s]));
                }
            }
            const long long walAfter = walAt();
            started.reset();
            const ProcessFigure& f = runs[s].back();
            constexpr long long walSegment = 16LL << 20;
            std::printf("%-10s N=%-4d %s  %-9s bookings/s %8.1f (whole slice %8.1f)   median %7.2f ms  p99 %7.2f "
                        "ms   failures %d   CPU %.1f us/booking   counted %.0f-%.0f ms of the start   WAL %lld kB%s   "
                        "load %s\n",
                qPrintable(m_backend.name), n, shape, cafe::bench::sideName(sides[s]), f.perSecond, f.wholeRunPerSecond, f.p50,
                f.p99, f.failures, f.cpuUsPerBooking, f.windowFromMs, f.windowToMs, (walAfter - walBefore) / 1024,
                walAfter / walSegment != walBefore / walSegment ? " (into a new segment)" : "", qPrintable(load));
            std::fflush(stdout);
        }
        for (auto& side : alive)
            side.reset();
        // The server's own work on each side's accounts while the side booked: a vacuum that came in one side's
        // slices and not the other's shows here.
        if (kept)
            for (int s = 0; s < 3; ++s) {
                cafe::bench::BarePg db(locators[s]);
                db.select({"SELECT n_tup_upd, n_tup_hot_upd, n_dead_tup, autovacuum_count, autoanalyze_count, "
                           "pg_relation_size(relid) / 8192 FROM pg_stat_user_tables WHERE relname = 'tbl_accounts'",
                              {}},
                    [&](PGresult* r, int row) {
                        std::printf("%-10s N=%-4d %s  %-9s the accounts' table: %s updates (%s in place), %s dead rows "
                                    "left, %s autovacuums, %s autoanalyses, %s pages\n",
                            qPrintable(m_backend.name), n, shape, cafe::bench::sideName(sides[s]), PQgetvalue(r, row, 0),
                            PQgetvalue(r, row, 1), PQgetvalue(r, row, 2), PQgetvalue(r, row, 3), PQgetvalue(r, row, 4),
                            PQgetvalue(r, row, 5));
                    });
            }
        ProcessFigure figures[3];
        for (int s = 0; s < 3; ++s) {
            figures[s] = cafe::bench::pooled(runs[s]);
            std::printf("%-10s N=%-4d %s  %-9s all slices: bookings/s %8.1f   median %7.2f ms  p99 %7.2f ms   "
                        "failures %d\n",
                qPrintable(m_backend.name), n, shape, cafe::bench::sideName(sides[s]), figures[s].perSecond, figures[s].p50,
                figures[s].p99, figures[s].failures);
        }
        const auto& engine = figures[0];
        for (const int anchor : {1, 2}) {
            const auto& bare = figures[anchor];
            const cafe::bench::TurnSpread spread = cafe::bench::turnSpread(runs[0], runs[anchor], processRounds);
            const QString error = spread.turns < 2
                ? QStringLiteral("no standard error from one turn")
                : QStringLiteral("standard error %1").arg(spread.standardError, 0, 'f', 2);
            std::printf("%-10s N=%-4d %s  %s against the %s: bookings/s %.2f of it (goal >= 0.8; turn by turn "
                        "%.2f-%.2f, %s), p50 %.2f ms against %.2f ms, p99 %.2f ms against %.2f ms, "
                        "%.2fx (goal <= 1.3x), CPU %.2fx, load %s\n",
                qPrintable(m_backend.name), n, shape, cafe::bench::sideName(sides[0]),
                cafe::bench::sideName(sides[anchor]), bare.perSecond > 0 ? engine.perSecond / bare.perSecond : 0.0,
                spread.least, spread.most, qPrintable(error), engine.p50, bare.p50, engine.p99, bare.p99,
                bare.p99 > 0 ? engine.p99 / bare.p99 : 0.0,
                bare.cpuUsPerBooking > 0 ? engine.cpuUsPerBooking / bare.cpuUsPerBooking : 0.0, qPrintable(loadNow()));
        }
        std::fflush(stdout);
    }

    // A login among many accounts against one among few: the look-up must not scan the accounts.
    void loginScale(int accounts)
    {
        static const QString hash = PasswordHash::hash(QStringLiteral("pw"));
        double median[2] = {0, 0};
        const int sizes[2] = {10, accounts};
        QString locators[2];
        for (int k = 0; k < 2; ++k) {
            const QString locator = locators[k] = freshDatabase();
            {
                Database db = Database::open(locator);
                Transaction tx(db);
                db.exec(QStringLiteral("INSERT INTO Tbl_Rate (MinRate, MaxRate, CurrentRate, WaitForRecalcAfterLogin, "
                                       "DynamicMode) VALUES (0.02, 0.05, 0.03, 1, 'LINEAR')"));
                db.exec(QStringLiteral("INSERT INTO Tbl_Computer (ComputerName, Enabled) VALUES ('PC0', ?)"), {true});
                for (int i = 0; i < sizes[k]; ++i)
                    db.exec(QStringLiteral("INSERT INTO Tbl_Accounts (UserID, UserName, RootCafe, PassWord, "
                                           "AccountType, AccountAmount, CurrentRate, Enabled) "
                                           "VALUES (0, ?, '1', ?, 'DYNAMIC', 1000, 0.03, ?)"),
                        {QStringLiteral("User%1").arg(i), i == 0 ? hash : QStringLiteral("x"), true});
                tx.commit();
                setNameKeys(db);
                // As a running cafe has the table once its autovacuum has been by: the key filling leaves a dead
                // row version without a key behind for every account, and the look-up's branch for accounts
                // without a key would walk all of them on PostgreSQL until then.
                db.exec(m_backend.postgres ? QStringLiteral("VACUUM ANALYZE") : QStringLiteral("ANALYZE"));
            }
        }
        // The two take turns, each going first every other round: the password's check, slow on purpose, is most
        // of a refusal, and a load that grows or fades between two separate series made their ratio.
        std::vector<double> times[2];
        const QString loadBefore = loadNow();
        for (int r = 0; r < 30; ++r) {
            for (int i = 0; i < 2; ++i) {
                const int k = (r + i) % 2;
                // A wrong password: the name look-up and the refusal, nothing written.
                const auto t0 = Clock::now();
                engineObject()->UserLogin(locators[k], QStringLiteral("USER0"), QStringLiteral("nope"),
                                          QStringLiteral("PC0"));
                times[k].push_back(millis(Clock::now() - t0));
            }
        }
        for (int k = 0; k < 2; ++k)
            median[k] = percentile(times[k], 0.5);
        std::printf("%-10s refused logins taking turns, load %s -> %s\n", qPrintable(m_backend.name),
            qPrintable(loadBefore), qPrintable(loadNow()));
        std::printf("%-10s refused login among %d accounts %.3f ms, among %d accounts %.3f ms: %s\n",
            qPrintable(m_backend.name), sizes[0], median[0], sizes[1], median[1],
            qPrintable(cafe::bench::ratioText(median[1], median[0], QStringLiteral("<= 1.15x, as now"))));
        std::fflush(stdout);
    }

    // Durable commits cannot outrun the disk: 4 KiB writes each followed by fdatasync, beside the databases.
    void fdatasyncRate()
    {
        const QString path = m_dir.filePath(QStringLiteral("fdatasync.probe"));
        const int fd = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        if (fd < 0)
            return;
        char block[4096] = {};
        int count = 0;
        const auto t0 = Clock::now();
        while (count < 2000 && Clock::now() - t0 < std::chrono::seconds(2)) {
            if (::pwrite(fd, block, sizeof block, off_t(count % 16) * off_t(sizeof block)) < 0 || ::fdatasync(fd) != 0)
                break;
            ++count;
        }
        const double seconds = millis(Clock::now() - t0) / 1000.0;
        ::close(fd);
        QFile::remove(path);
        std::printf("disk       %.0f fdatasync/s (4 KiB writes in %s)\n", count / seconds,
            qPrintable(QDir::toNativeSeparators(m_dir.path())));
        std::fflush(stdout);
    }

    // One engine booking (a new engine object, as the client makes it) against one bare UPDATE of the same row
    // committed on a connection kept open (sqlite3 API / libpq), measured as speedbench does; then, on its own, the
    // bare UPDATE on a connection opened for it alone.
    void ratio()
    {
        const QString locator = freshDatabase();
        prepare(locator, 1);
        long long accountId = 0;
        Bare(locator, m_backend.postgres).select({"SELECT ID FROM Tbl_Accounts", {}}, [&](auto&&... row) {
            accountId = Bench::accountId(row...);
        });
        const cafe::bench::BookingMedians m = cafe::bench::bookingMedians(locator, m_backend.postgres, accountId, progId);
        const BareQuery update{"UPDATE Tbl_Accounts SET AccountAmount = AccountAmount - ? WHERE ID = ?", {0.01, accountId}};
        std::vector<double> freshTimes;
        for (int r = 0; r < 100; ++r) {
            const auto t0 = Clock::now();
            Bare(locator, m_backend.postgres).exec(update);
            freshTimes.push_back(millis(Clock::now() - t0));
        }
        std::printf("%-10s engine booking median %.3f ms; bare UPDATE of the same row on a kept connection %.3f ms: "
                    "%s, load %s; bare UPDATE on a new connection %.3f ms\n",
            qPrintable(m_backend.name), m.engineMs, m.bareMs,
            qPrintable(cafe::bench::ratioText(m.engineMs, m.bareMs, QStringLiteral("<= 1.3x"))), qPrintable(loadNow()),
            percentile(freshTimes, 0.5));
        std::printf("           anchor (the faster bare form): %s\n",
            cafe::bench::Bare::bookingAnchorText(m_backend.postgres, m.bareForm));
        if (!m_backend.postgres)
            std::printf("           bare forms: UPDATE in autocommit %.3f ms, BEGIN IMMEDIATE; UPDATE; COMMIT %.3f ms\n",
                m.autocommitMs, m.immediateMs);
        if (!m_backend.postgres) {
            std::printf("           the same statement on a kept connection %.3f ms: %s\n", m.sameStatementsMs,
                qPrintable(cafe::bench::ratioText(m.engineMs, m.sameStatementsMs, QStringLiteral("<= 1.3x"))));
            std::printf("           anchor: %s\n", cafe::bench::Bare::keyedBookingAnchorText);
        }
        sessionCheck(locator, accountId);
        std::fflush(stdout);
    }

    // Two sides called in turns, each first in turn, `rounds` times each, three times over: the median of the three
    // medians of each side, in milliseconds.
    static std::array<double, 2> inTurns(int rounds, const std::function<void(int side)>& call)
    {
        std::vector<double> medians[2];
        for (int r = 0; r < 3; ++r) {
            std::vector<double> ms[2];
            for (int i = 0; i < rounds; ++i) {
                for (int k = 0; k < 2; ++k) {
                    const int side = (i + k) % 2;
                    const auto t0 = Clock::now();
                    call(side);
                    ms[side].push_back(millis(Clock::now() - t0));
                }
            }
            for (int side = 0; side < 2; ++side)
                medians[side].push_back(percentile(ms[side], 0.5));
        }
        return {percentile(medians[0], 0.5), percentile(medians[1], 0.5)};
    }

    // The workstation's check every few seconds that its session is still open (a new engine object, as the client
    // makes it) against the same statement on a kept connection, prepared once; they take turns, each first in turn.
    // The account's session is open from the booking figure.
    void sessionCheck(const QString& locator, long long account)
    {
        const std::string statement = std::string("SELECT COUNT(*) FROM Tbl_Accounts WHERE ID = ? AND ")
            + (m_backend.postgres ? "COALESCE(LoggedIn, FALSE)" : "LoggedIn = TRUE") + " AND SessionComputerID = ?";
        Bare bare(locator, m_backend.postgres);
        long long computer = 0;
        bare.select({"SELECT MIN(ID) FROM Tbl_Computer", {}}, [&](auto&&... row) { computer = Bench::accountId(row...); });
        const auto [engineMs, bareMs] = inTurns(200, [&](int side) {
            bool open = false;
            if (side == 0) {
                open = engineObject()->isSessionOpen(locator, int(account), int(computer));
            } else {
                bare.select({statement, {account, computer}},
                    [&](auto&&... row) { open = Bench::accountId(row...) > 0; });
            }
            if (!open)
                throw std::runtime_error("the session check found no open session");
        });
        std::printf("%-10s engine session check median %.3f ms; bare same statement on a kept connection %.3f ms: %s, "
                    "load %s\n",
            qPrintable(m_backend.name), engineMs, bareMs,
            qPrintable(cafe::bench::ratioText(engineMs, bareMs, QString())), qPrintable(loadNow()));
        std::printf("           anchor: %s (%s, prepared once)\n", statement.c_str(),
            m_backend.postgres ? "libpq" : "sqlite3 API");
    }

    // A regular's booking and session check against a newcomer's, both through the engine (a new engine object
    // each, as the client makes it) and in turns, each first in turn: the regular has `closed` closed sessions at his computer, the
    // newcomer none at his. First on the new database, whose log has no statistics yet, then once the database has
    // taken them. Then the log's inserts as a login makes them, against the indexes the log holds.
    void historyRatio(int closed)
    {
        const QString locator = freshDatabase();
        prepare(locator, 2);
        openSessions(locator, 2);
        long long account[2] = {0, 0};
        long long computer[2] = {0, 0};
        Bare bare(locator, m_backend.postgres);
        for (int i = 0; i < 2; ++i) {
            bare.select({"SELECT ID FROM Tbl_Accounts WHERE UserName = ?", {"user" + std::to_string(i)}},
                [&](auto&&... row) { account[i] = accountId(row...); });
            bare.select({"SELECT ID FROM Tbl_Computer WHERE ComputerName = ?", {"PC" + std::to_string(i)}},
                [&](auto&&... row) { computer[i] = accountId(row...); });
        }
        const std::string day = "2026-03-02 17:00:00";
        // Each of the regular's sessions on a page of its own, among other customers' sessions at other computers,
        // as his visits over months lie in the log.
        const std::string others = std::string("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i "
                                               "< 150) INSERT INTO Tbl_ComputerLog (ComputerID, AccountID, "
                                               "DateLoggedIn, DateLoggedOut) SELECT 0, 0, d, d FROM (SELECT ")
            + (m_backend.postgres ? "TIMESTAMP " : "") + "'" + day + "' AS d) t, n";
        bare.begin();
        for (int r = 0; r < closed; ++r) {
            bare.exec({others, {}});
            bare.exec({"INSERT INTO Tbl_ComputerLog (ComputerID, AccountID, DateLoggedIn, DateLoggedOut) VALUES (?, ?, "
                       "?, ?)",
                {computer[1], account[1], day, day}});
        }
        bare.commit();
        int key = 0;
        const auto booking = [&](int side) {
            double left = 0;
            if (!engineObject()->updateAccountFromClient(
                    locator, int(account[side]), 0.01, left, int(computer[side]), ++key))
                throw std::runtime_error("the history figure's booking found no open session");
        };
        const auto sessionCheck = [&](int side) {
            if (!engineObject()->isSessionOpen(locator, int(account[side]), int(computer[side])))
                throw std::runtime_error("the history figure's session check found no open session");
        };
        const struct {
            const char* name;
            std::function<void(int)> call;
        } calls[] = {{"booking", booking}, {"session check", sessionCheck}};
        for (const bool analysed : {false, true}) {
            if (analysed)
                bare.exec({"ANALYZE", {}});
            for (const auto& call : calls) {
                const QString loadBefore = loadNow();
                const auto [none, regular] = inTurns(100, call.call);
                std::printf("%-10s %s with %d closed sessions at the computer %.3f ms, with none %.3f ms: %s (%s), "
                            "load %s -> %s\n",
                    qPrintable(m_backend.name), call.name, closed, regular, none,
                    qPrintable(cafe::bench::ratioText(regular, none, QStringLiteral("<= 1.3x"))),
                    analysed ? "after ANALYZE" : "no statistics of the log yet", qPrintable(loadBefore),
                    qPrintable(loadNow()));
            }
        }
        // In one transaction, so that the commit's flush does not hide what each index adds.
        std::vector<double> inserts;
        for (int r = 0; r < 5; ++r) {
            bare.begin();
            const auto t0 = Clock::now();
            for (int i = 0; i < 1000; ++i)
                bare.exec({"INSERT INTO Tbl_ComputerLog (ComputerID, AccountID, DateLoggedIn) VALUES (?, ?, ?)",
                    {computer[0], account[0] + 10 + i, day}});
            inserts.push_back(millis(Clock::now() - t0));
            bare.commit();
        }
        const std::string indexes = m_backend.postgres
            ? "SELECT count(*) FROM pg_indexes WHERE tablename = 'tbl_computerlog'"
            : "SELECT count(*) FROM sqlite_master WHERE type = 'index' AND tbl_name = 'Tbl_ComputerLog'";
        long long held = 0;
        bare.select({indexes, {}}, [&](auto&&... row) { held = accountId(row...); });
        std::printf("%-10s 1000 log rows inserted as a login inserts them, in one transaction on a kept connection: "
                    "median %.3f ms (5 runs) with %lld indexes on the log, load %s\n",
            qPrintable(m_backend.name), percentile(inserts, 0.5), held, qPrintable(loadNow()));
        std::fflush(stdout);
    }

    // All workstations recompute the cafe rate at once: first as their first call (a new connection each),
    // then again once each holds its connection.
    void simultaneousRates(int n)
    {
        const QString locator = freshDatabase();
        prepare(locator, n);
        std::atomic<int> failures{0};
        std::latch go1(n + 1);
        std::latch done1(n + 1);
        std::latch go2(n + 1);
        auto call = [&] {
            try {
                engineObject()->setCafeRate(locator);
            } catch (const EngineError&) {
                ++failures;
            }
        };
        std::vector<std::thread> threads;
        for (int i = 0; i < n; ++i)
            threads.emplace_back([&] {
                go1.arrive_and_wait();
                call();
                done1.count_down();
                go2.arrive_and_wait();
                call();
            });
        go1.arrive_and_wait();
        auto t0 = Clock::now();
        done1.arrive_and_wait();
        const double first = millis(Clock::now() - t0);
        go2.arrive_and_wait();
        t0 = Clock::now();
        for (std::thread& t : threads)
            t.join();
        const double again = millis(Clock::now() - t0);
        std::printf("%-10s %d simultaneous setCafeRate: %.1f ms as first call, %.1f ms again, failures %d\n",
            qPrintable(m_backend.name), n, first, again, failures.load());
        std::fflush(stdout);
    }

private:
    Backend m_backend;
    QTemporaryDir m_dir;
    int m_files = 0;
};

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    KolmDataEngine::registerClasses();
    KolmSeatStore::registerClasses();
    if (argc > 1 && QByteArray(argv[1]) == "--booking-process")
        return cafe::bench::runBookingProcess(app.arguments().mid(2), minutePrice);

    QString which = QStringLiteral("both");
    QList<int> counts{1, 50, 200};
    QList<int> paces{0, 500};
    int accounts = 100000;
    int rounds = 1;
    int history = 100;
    bool ownArenas = true;
    QString shape = QStringLiteral("both");
    bool extras = true;
    const QStringList args = app.arguments();
    // A list of whole numbers from `least` up, or an error naming the option.
    const auto numbers = [](const QString& option, const QString& text, int least, QList<int>& into) {
        into.clear();
        for (const QString& part : text.split(QLatin1Char(','))) {
            bool number = false;
            const int value = part.toInt(&number);
            if (!number || value < least) {
                std::fprintf(stderr, "sessionbench: %s takes whole numbers of %d or more, separated by commas, not "
                                     "\"%s\"\n",
                    qPrintable(option), least, qPrintable(text));
                return false;
            }
            into << value;
        }
        return true;
    };
    const auto oneOf = [](const QString& option, const QString& text, const QStringList& known) {
        if (known.contains(text))
            return true;
        std::fprintf(stderr, "sessionbench: %s takes one of %s, not \"%s\"\n", qPrintable(option),
            qPrintable(known.join(QLatin1Char('|'))), qPrintable(text));
        return false;
    };
    if (args.size() % 2 == 0) {
        std::fprintf(stderr, "sessionbench: %s needs a value\n", qPrintable(args.last()));
        return 2;
    }
    for (int i = 1; i + 1 < args.size(); i += 2) {
        if (args[i] == QLatin1String("--backend")) {
            which = args[i + 1];
            if (!oneOf(args[i], which, {QStringLiteral("sqlite"), QStringLiteral("postgresql"), QStringLiteral("both")}))
                return 2;
        } else if (args[i] == QLatin1String("--engine")
            && args[i + 1].compare(QLatin1String("kolmseatstore"), Qt::CaseInsensitive) == 0) {
            progId = QStringLiteral("KolmSeatStore.clsDataAccess");
            which = QStringLiteral("postgresql");
        } else if (args[i] == QLatin1String("--engine")
            && args[i + 1].compare(QLatin1String("kolmdataengine"), Qt::CaseInsensitive) == 0) {
        } else if (args[i] == QLatin1String("--pace")) {
            if (!numbers(args[i], args[i + 1], 0, paces))
                return 2;
        } else if (args[i] == QLatin1String("--pool")) {
            Database::setConnectionPooling(args[i + 1] != QLatin1String("off"));
        } else if (args[i] == QLatin1String("--bookings")) {
            bookingsPerSession = std::max(1, args[i + 1].toInt());
        } else if (args[i] == QLatin1String("--arenas")) {
            ownArenas = args[i + 1] != QLatin1String("shared");
        } else if (args[i] == QLatin1String("--shape")) {
            shape = args[i + 1];
            if (!oneOf(args[i], shape,
                    {QStringLiteral("threads"), QStringLiteral("processes"), QStringLiteral("both")}))
                return 2;
        } else if (args[i] == QLatin1String("--seconds")) {
            bool number = false;
            processSeconds = args[i + 1].toDouble(&number);
            if (!number || processSeconds < 0.5 || processSeconds > 120) {
                std::fprintf(stderr, "sessionbench: --seconds takes the seconds of one slice of bookings, 0.5 "
                                     "to 120, not \"%s\"\n",
                    qPrintable(args[i + 1]));
                return 2;
            }
        } else if (args[i] == QLatin1String("--slices")) {
            processRounds = args[i + 1].toInt();
            if (processRounds < 1 || processRounds > 50) {
                std::fprintf(stderr, "sessionbench: --slices takes the mirrored turns of the three sides, 1 to 50, "
                                     "not \"%s\"\n",
                    qPrintable(args[i + 1]));
                return 2;
            }
        } else if (args[i] == QLatin1String("--sides")) {
            const QStringList names = args[i + 1].split(QLatin1Char(','));
            bool known = names.size() == 3;
            for (int k = 0; known && k < 3; ++k)
                known = cafe::bench::sideNamed(names[k], processSides[std::size_t(k)]);
            if (!known) {
                std::fprintf(stderr, "sessionbench: --sides takes three of engine, update, statement, the first held "
                                     "against the other two (e.g. statement,update,statement), not \"%s\"\n",
                    qPrintable(args[i + 1]));
                return 2;
            }
        } else if (args[i] == QLatin1String("--extras")) {
            extras = args[i + 1] != QLatin1String("off");
        } else if (args[i] == QLatin1String("--rounds")) {
            rounds = std::max(1, args[i + 1].toInt());
        } else if (args[i] == QLatin1String("--history")) {
            history = std::max(0, args[i + 1].toInt());
        } else if (args[i] == QLatin1String("--accounts")) {
            accounts = args[i + 1].toInt();
        } else if (args[i] == QLatin1String("--n")) {
            if (!numbers(args[i], args[i + 1], 1, counts))
                return 2;
        } else {
            std::fprintf(stderr, "usage: sessionbench [--backend sqlite|postgresql|both] [--n 1,50,200] "
                                 "[--engine kolmdataengine|kolmseatstore] [--pace 0,500] [--pool on|off] [--accounts N] "
                                 "[--bookings 60] [--rounds 1] [--history 100] [--arenas own|shared] "
                                 "[--shape threads|processes|both] [--sides engine,update,statement] [--seconds 1.5] [--slices 6] [--extras on|off]\n");
            return 2;
        }
    }

    // Before any booking thread starts: glibc gives a thread its arena at its first allocation.
    if (ownArenas)
        mallopt(M_ARENA_MAX, 4096);
    std::printf("malloc arenas: %s\n",
        ownArenas ? "one per thread, as each workstation is a process of its own"
                  : "glibc's limit (8 per core), shared by the threads of the one process");

    std::vector<Backend> backends;
    if (which != QLatin1String("postgresql"))
        backends.push_back({QStringLiteral("SQLite"), false});
    if (which != QLatin1String("sqlite"))
        backends.push_back({QStringLiteral("PostgreSQL"), true});

    try {
        for (const Backend& backend : backends) {
            Bench bench(backend);
            bench.fdatasyncRate();
            for (int paceMs : paces) {
                for (int round = 0; round < rounds * int(counts.size()); ++round) {
                    const int n = counts[round % counts.size()];
                    // Each workstation a process with its engine, as in a cafe; PostgreSQL serves more than one.
                    const bool sliced = backend.postgres && n > 1 && paceMs == 0;
                    if (sliced && shape != QLatin1String("threads"))
                        bench.slicedBookings(n, int(round / counts.size()) % 3, false);
                    if (shape == QLatin1String("processes"))
                        continue;
                    // As threads of one process, in the same slices.
                    if (sliced) {
                        bench.slicedBookings(n, int(round / counts.size()) % 3, true);
                        continue;
                    }
                    // Over several rounds the bare bookings go first every other round, so that a load that grows or
                    // fades favours neither.
                    Bench::Throughput engine;
                    Bench::Throughput bare;
                    if ((round / counts.size()) % 2 == 1)
                        bare = bench.bareKept(n, paceMs);
                    engine = bench.sessions(n, paceMs);
                    if ((round / counts.size()) % 2 == 0)
                        bare = bench.bareKept(n, paceMs);
                    // With no pause n bookings are always on their way: by Little's law the mean wait is n over the
                    // bookings per second, so a p99 under 100 ms needs more than 10 n of them a second, bare or not.
                    std::printf("%-10s N=%-4d pace %d ms  engine bookings/s are %.2f of the bare ones (goal >= 0.8), "
                                "p99 %.2f ms (goal < 100; the bare p99 %.2f ms, %.2fx, goal <= 1.3x), load %s\n",
                        qPrintable(backend.name), n, paceMs,
                        bare.perSecond > 0 ? engine.perSecond / bare.perSecond : 0.0, engine.p99, bare.p99,
                        bare.p99 > 0 ? engine.p99 / bare.p99 : 0.0, qPrintable(loadNow()));
                    if (backend.postgres) {
                        const Bench::Throughput own = bench.bareKept(n, paceMs, Bench::BareBooking::EngineStatement);
                        std::printf("%-10s N=%-4d pace %d ms  engine bookings/s are %.2f of its own statement's sent "
                                    "bare, p99 %.2f ms against its bare p99 %.2f ms, client CPU per booking %.2fx its "
                                    "bare one's, load %s\n",
                            qPrintable(backend.name), n, paceMs,
                            own.perSecond > 0 ? engine.perSecond / own.perSecond : 0.0, engine.p99, own.p99,
                            own.cpuUs > 0 ? engine.cpuUs / own.cpuUs : 0.0, qPrintable(loadNow()));
                    }
                }
            }
            if (!extras)
                continue;
            bench.ratio();
            if (history > 0)
                bench.historyRatio(history);
            // The same on a memory file system, where the commit's flush costs next to nothing and what the engine
            // adds to the bare statement shows.
            if (!backend.postgres && QFileInfo(QStringLiteral("/dev/shm")).isWritable())
                Bench({backend.name + QStringLiteral(" tmpfs"), false}, QStringLiteral("/dev/shm")).ratio();
            if (accounts > 0)
                bench.loginScale(accounts);
            if (!counts.isEmpty())
                bench.simultaneousRates(200);
        }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "sessionbench: %s\n", e.what());
        return 1;
    }
    return 0;
}
