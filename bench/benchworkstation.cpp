// One workstation program of speedbench's many-process figures: started once per workstation, it sets itself up,
// prints "ready", waits for a line on its standard input, does its part and prints "ok <ms>" (its own milliseconds
// from the line to the end of its part) or "failed: <why>".
//   benchworkstation engine-session|bare-session LOCATOR N   log user<N> in on PC<N> and out again, the last
//                                                            minute booked with the log-out as the workstation does
//   benchworkstation engine-rate|bare-rate LOCATOR N         recompute the cafe rate once
// "engine-" goes through the workstation's engine; "bare-" does the same writes with the bare sqlite3 API / libpq
// on a connection of its own, opened after the start as the engine opens its own.
// With CAFE_BENCH_PHASES naming a file, each program appends where its time went, a line per step:
// "<mode> <N> <step> <ms>"; an engine step is a statement as the engine sends it, until the next one is sent.

#include "bench/BareClient.h"

#include "common/RecordString.h"
#include "engine/Registration.h"
#include "platform/EngineError.h"
#include "platform/ObjectFactory.h"
#include "platform/StatementObserver.h"
#include "platform/WorkstationDataAccess.h"

#include <QCoreApplication>
#include <QDateTime>

#include <sodium.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <string>
#include <utility>
#include <vector>

#include <time.h>
#include <unistd.h>

using namespace cafe;
using namespace cafe::bench;

namespace {

// The steps of one program and their milliseconds, when CAFE_BENCH_PHASES asks for them.
class Phases {
public:
    static Phases& of()
    {
        static Phases phases;
        return phases;
    }
    bool on() const { return m_on; }
    // The time since the last mark goes to the step that ran until now; `next` runs from here.
    void mark(std::string next)
    {
        if (!m_on)
            return;
        const auto t = std::chrono::steady_clock::now();
        m_steps.emplace_back(m_running, std::chrono::duration<double, std::milli>(t - m_at).count());
        m_at = t;
        m_running = std::move(next);
    }
    void start(std::string step)
    {
        m_at = std::chrono::steady_clock::now();
        m_running = std::move(step);
    }
    void write(const std::string& mode, int n) const
    {
        if (!m_on)
            return;
        std::ofstream out(m_file, std::ios::app);
        std::string lines;
        for (const auto& [step, ms] : m_steps)
            lines += mode + ' ' + std::to_string(n) + ' ' + step + '\t' + std::to_string(ms) + '\n';
        out << lines << std::flush; // one write, so that programs ending at once do not interleave
    }

private:
    Phases()
    {
        const char* file = std::getenv("CAFE_BENCH_PHASES");
        m_on = file && *file;
        if (m_on)
            m_file = file;
    }
    bool m_on = false;
    std::string m_file;
    std::chrono::steady_clock::time_point m_at;
    std::string m_running;
    std::vector<std::pair<std::string, double>> m_steps;
};

// Milliseconds since the kernel started this process (to 1/CLK_TCK s).
double sinceProcessStart()
{
    std::ifstream stat("/proc/self/stat");
    std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
    std::size_t at = text.rfind(')');
    // Field 22, starttime, is the 20th after the command's name.
    for (int field = 0; field < 20 && at != std::string::npos; ++field)
        at = text.find(' ', at + 1);
    if (at == std::string::npos)
        return 0;
    const double startedS = std::atof(text.c_str() + at + 1) / double(sysconf(_SC_CLK_TCK));
    timespec now{};
    clock_gettime(CLOCK_BOOTTIME, &now);
    return (double(now.tv_sec) + double(now.tv_nsec) / 1e9 - startedS) * 1000.0;
}

void observeStatement(const QString& sql, const QVariantList&)
{
    Phases::of().mark(sql.left(48).simplified().toStdString());
}

// What the last minute costs at the log-out, and what each account holds before it (speedbench's cafe).
constexpr double lastMinute = 0.05;
constexpr double startingBalance = 1000;

std::string now()
{
    return QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")).toStdString();
}

void engineSession(const QString& locator, int n)
{
    auto engine = [] { return ObjectFactory::createWorkstationDataAccess(QStringLiteral("KolmDataEngine.clsDataAccess")); };
    const QStringList s = RecordString::split(engine()->UserLogin(
        locator, QStringLiteral("user%1").arg(n), QStringLiteral("pw"), QStringLiteral("PC%1").arg(n)));
    Phases::of().mark("between login and log-out");
    if (s.size() < 14)
        throw std::runtime_error("login refused");
    // As the workstation logs out: the last minute booked under its key on the session's row, with its end. The
    // account starts with 1000 (speedbench's cafe); a program whose minute did not land is a failure on either side.
    const double balance =
        engine()->bookAndLogout(locator, s.value(2).toInt(), s.value(9).toInt(), s.value(13).toInt(), lastMinute, 1);
    if (!(balance < startingBalance))
        throw std::runtime_error("nothing booked");
}

// The login's reads and writes and the log-out's writes, as a person writes them with sqlite3 alone: the same
// statements as the workstation's engine, with the names' folded keys (the bench's names are ASCII).
void bareSession(const QString& locator, int n)
{
    Phases& phases = Phases::of();
    BareSqlite db(locator);
    phases.mark("login: reads");
    const std::string user = "user" + std::to_string(n);
    const std::string computer = "PC" + std::to_string(n);
    const auto folded = [](std::string name) {
        std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) { return char(std::tolower(c)); });
        return name;
    };
    long long computerId = 0;
    long long accountId = 0;
    long long userId = 0;
    double cafeRate = 0;
    bool loggedIn = true;
    std::string hash;
    db.select({"SELECT ID FROM Tbl_Computer WHERE (ComputerNameKey = ? OR (ComputerNameKey IS NULL AND ComputerName = "
               "?)) AND Enabled = ? AND ClientOutOfOrder = ? AND SeatOutOfOrder = ? ORDER BY ID",
                  {folded(computer), computer, 1LL, 0LL, 0LL}},
        [&](sqlite3_stmt* row) {
            if (computerId == 0)
                computerId = sqlite3_column_int64(row, 0);
        });
    db.select({"SELECT MinRate, MaxRate, CurrentRate FROM Tbl_Rate", {}},
        [&](sqlite3_stmt* row) { cafeRate = sqlite3_column_double(row, 2); });
    db.select({"SELECT ID, UserID, PassWord, AllowPhoneCalls, AccountType, CurrentRate, AccountAmount, LoggedIn, "
               "DateExpiring, Enabled FROM Tbl_Accounts WHERE (UserNameKey = ? OR (UserNameKey IS NULL AND UserName = "
               "?)) ORDER BY ID",
                  {folded(user), user}},
        [&](sqlite3_stmt* row) {
            if (accountId != 0)
                return;
            accountId = sqlite3_column_int64(row, 0);
            userId = sqlite3_column_int64(row, 1);
            if (const unsigned char* text = sqlite3_column_text(row, 2))
                hash = reinterpret_cast<const char*>(text);
            loggedIn = sqlite3_column_int64(row, 7) != 0;
        });
    if (computerId == 0 || accountId == 0 || loggedIn || crypto_pwhash_str_verify(hash.c_str(), "pw", 2) != 0)
        throw std::runtime_error("login refused");
    db.select({"SELECT LastName, FirstName FROM Tbl_Users WHERE ID = ?", {userId}});
    const std::string loginTime = now();
    phases.mark("login: BEGIN IMMEDIATE");
    db.begin();
    phases.mark("login: writes");
    if (db.exec({"UPDATE Tbl_Accounts SET LastLogin = ?, LoggedIn = ?, LastComputer = ?, DateLastModified = ?, "
                 "BalanceNext = ?, CurrentRate = ? WHERE ID = ? AND LoggedIn = ?",
            {loginTime, 1LL, computer, loginTime, 1LL, cafeRate, accountId, 0LL}})
        != 1) {
        db.rollback();
        throw std::runtime_error("logged in already");
    }
    db.exec({"INSERT INTO Tbl_ComputerLog (ComputerID, AccountID, DateLoggedIn) VALUES (?, ?, ?)",
        {computerId, accountId, loginTime}});
    const long long sessionRow = db.lastInsertRowId();
    db.exec({"UPDATE Tbl_Accounts SET SessionLogID = ?, SessionComputerID = ?, SessionLastBooked = NULL, "
             "SessionBookingKey = NULL WHERE ID = ?",
        {sessionRow, computerId, accountId}});
    phases.mark("login: COMMIT");
    db.commit();
    phases.mark("between");
    // The log-out as the workstation makes it, in one transaction: the last minute booked by difference under its
    // key while the key is newer than the session's last one, which the account holds while the session is open, and
    // the account logged out; then the row takes the account's last booked minute and key and its end, and the
    // account gives its session's marks up.
    const std::string loggedOut = now();
    const long long key = 1;
    phases.mark("log-out: BEGIN IMMEDIATE");
    db.begin();
    phases.mark("log-out: writes");
    double balance = -1;
    db.select({"UPDATE Tbl_Accounts SET SessionBookingKey = ?, AccountAmount = CASE WHEN AccountAmount - ? >= 0 THEN "
               "ROUND(CAST(AccountAmount - ? AS NUMERIC), 4) WHEN AccountAmount < 0 THEN AccountAmount ELSE 0 END, "
               "LoggedIn = ?, DateLastModified = ?, BalanceNext = ? WHERE ID = ? AND SessionLogID = ? AND "
               "SessionComputerID = ? AND (SessionBookingKey IS NULL OR SessionBookingKey < ?) RETURNING AccountAmount",
                  {key, lastMinute, lastMinute, 0LL, loggedOut, 1LL, accountId, sessionRow, computerId, key}},
        [&](sqlite3_stmt* r) { balance = sqlite3_column_double(r, 0); });
    db.exec({"UPDATE Tbl_ComputerLog SET DateLastBooked = COALESCE(a.SessionLastBooked, DateLastBooked), "
             "LastBookingKey = COALESCE(a.SessionBookingKey, LastBookingKey), DateLoggedOut = "
             "COALESCE(a.SessionLastBooked, DateLastBooked, DateLoggedIn) FROM (SELECT SessionLastBooked, "
             "SessionBookingKey FROM Tbl_Accounts WHERE ID = ? AND SessionLogID = ?) AS a WHERE ID = ? AND "
             "DateLoggedOut IS NULL",
        {accountId, sessionRow, sessionRow}});
    db.exec({"UPDATE Tbl_Accounts SET SessionLogID = NULL, SessionComputerID = NULL, SessionLastBooked = NULL, "
             "SessionBookingKey = NULL WHERE ID = ? AND SessionLogID = ?",
        {accountId, sessionRow}});
    phases.mark("log-out: COMMIT");
    db.commit();
    phases.mark("close");
    if (balance < 0 || !(balance < startingBalance))
        throw std::runtime_error("nothing booked");
}

void engineRate(const QString& locator)
{
    ObjectFactory::createWorkstationDataAccess(QStringLiteral("KolmDataEngine.clsDataAccess"))->setCafeRate(locator);
}

// The share of computers in use moves the rate between its bounds; written only when it changed.
void bareRate(const QString& locator)
{
    BarePg db(locator);
    double minRate = 0;
    double maxRate = 0;
    double computers = 0;
    double inUse = 0;
    db.select({"SELECT MinRate, MaxRate, (SELECT COUNT(*) FROM Tbl_Computer WHERE Enabled AND NOT ClientOutOfOrder "
               "AND NOT SeatOutOfOrder), "
               "(SELECT COUNT(*) FROM Tbl_Accounts WHERE LoggedIn) FROM Tbl_Rate",
                  {}},
        [&](PGresult* r, int row) {
            minRate = std::atof(PQgetvalue(r, row, 0));
            maxRate = std::atof(PQgetvalue(r, row, 1));
            computers = std::atof(PQgetvalue(r, row, 2));
            inUse = std::atof(PQgetvalue(r, row, 3));
        });
    const double rate = (maxRate - minRate) * (computers > 0 ? inUse / computers : 0.0) + minRate;
    db.exec({"UPDATE Tbl_Rate SET CurrentRate = ? WHERE CurrentRate IS NULL OR CurrentRate <> ?", {rate, rate}});
}

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    if (argc != 4) {
        std::fprintf(stderr, "usage: benchworkstation engine-session|bare-session|engine-rate|bare-rate LOCATOR N\n");
        return 2;
    }
    const std::string mode = argv[1];
    const QString locator = QString::fromLocal8Bit(argv[2]);
    const int n = std::atoi(argv[3]);
    Phases& phases = Phases::of();
    const double startedMs = phases.on() ? sinceProcessStart() : 0.0;
    phases.start("set-up");
    KolmDataEngine::registerClasses();
    if (sodium_init() < 0)
        return 1;
    std::cout << "ready" << std::endl;
    phases.mark("waiting for the start signal");
    std::string go;
    std::getline(std::cin, go);
    const auto start = std::chrono::steady_clock::now();
    phases.mark(mode.rfind("engine", 0) == 0 ? "open" : "bare open");
    if (phases.on() && mode.rfind("engine", 0) == 0)
        StatementObserver::set(observeStatement);
    try {
        if (mode == "engine-session")
            engineSession(locator, n);
        else if (mode == "bare-session")
            bareSession(locator, n);
        else if (mode == "engine-rate")
            engineRate(locator);
        else if (mode == "bare-rate")
            bareRate(locator);
        else
            throw std::runtime_error("unknown mode " + mode);
    } catch (const EngineError& e) {
        std::cout << "failed: " << e.number() << ' ' << e.text().toStdString() << std::endl;
        return 1;
    } catch (const std::exception& e) {
        std::cout << "failed: " << e.what() << std::endl;
        return 1;
    }
    const std::chrono::duration<double, std::milli> took = std::chrono::steady_clock::now() - start;
    phases.mark(std::string());
    if (phases.on()) {
        StatementObserver::set(nullptr);
        Phases::of().write(mode, n);
        std::ofstream(std::getenv("CAFE_BENCH_PHASES"), std::ios::app)
            << mode + ' ' + std::to_string(n) + " process start until main\t" + std::to_string(startedMs) + '\n'
            << std::flush;
    }
    std::cout << "ok " << took.count() << std::endl;
    return 0;
}
