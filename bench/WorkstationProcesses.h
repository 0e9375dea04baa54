#pragma once

// Bookings from workstations as a cafe has them: each workstation a process of its own with one engine (and so one
// pool of one connection), started from the benchmark's own program. Each side runs in the same shape: N processes
// of this same program, each checking its customer's password with the same hash check before its bookings, each
// making the booking's time and values anew for every booking; they book together from a start to a stop the
// benchmark names and report what each booking took.
// Only the bookings that end while every process books count: from when the last process's first booking has ended
// to the stop. A loaded machine wakes processes late at the start (at load 150 the last of 50 began 0.3-0.5 s after
// the others, a third of a run of 60 bookings each), and a figure that counted from the start or to the first
// process's end measured how many were booking, not how fast they booked.
//
// A side's process: `<program> --booking-process <side> <locator> <index> <engine>`; it prints "ready" once logged in;
// for each "go <start steady ns> <stop steady ns>" it reads it books from the start until the stop and prints one line,
// "booked <count> <failures> <cpu ms> <begin ms>:<end ms>,...", each booking made, its begin and end from the start;
// at "end" it logs out.

#include "bench/BareClient.h"
#include "common/RecordString.h"
#include "platform/ObjectFactory.h"
#include "platform/PasswordHash.h"
#include "platform/WorkstationDataAccess.h"

#include <QDateTime>
#include <QProcess>
#include <QStringList>

#include <time.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <iostream>
#include <limits>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace cafe::bench {

enum class BookingSide { Engine, BareUpdate, BareEngineStatement };

inline const char* sideName(BookingSide side)
{
    switch (side) {
    case BookingSide::Engine:
        return "engine";
    case BookingSide::BareUpdate:
        return "update";
    case BookingSide::BareEngineStatement:
        return "statement";
    }
    return "?";
}

// The booking statement of the workstation's engine on PostgreSQL, typed here: the account's row alone, tested for
// its open session on the computer and the booking's key, booked by difference and marked with the minute and key.
inline constexpr const char* kPgEngineBookingStatement =
    "UPDATE Tbl_Accounts SET SessionLastBooked = ?, SessionBookingKey = ?, AccountAmount = CASE WHEN AccountAmount "
    "- ? >= 0 THEN ROUND(CAST(AccountAmount - ? AS NUMERIC), 4) WHEN AccountAmount < 0 THEN AccountAmount ELSE 0 "
    "END, DateLastModified = ?, BalanceNext = ? WHERE ID = ? AND COALESCE(LoggedIn, FALSE) AND SessionComputerID = "
    "? AND (SessionBookingKey IS NULL OR SessionBookingKey < ?) AND AccountAmount IS NOT NULL RETURNING LoggedIn, "
    "AccountAmount";

// The side a name of sideName() names; false for any other text.
inline bool sideNamed(const QString& name, BookingSide& side)
{
    for (const BookingSide each : {BookingSide::Engine, BookingSide::BareUpdate, BookingSide::BareEngineStatement})
        if (name == QLatin1String(sideName(each))) {
            side = each;
            return true;
        }
    return false;
}

inline double steadyNs()
{
    return double(std::chrono::duration_cast<std::chrono::nanoseconds>(
        std::chrono::steady_clock::now().time_since_epoch()).count());
}

inline double processCpuMs()
{
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

// One workstation's part on one side: logs in (engine) or checks the same password (bare) on construction, then
// books a minute per book(). The same in a process of its own and in a thread of the counter's one process.
class WorkstationBooker {
public:
    WorkstationBooker(BookingSide side, const QString& locator, int index, const QString& progId, double minutePrice)
        : m_side(side), m_locator(locator), m_progId(progId), m_minutePrice(minutePrice)
    {
        const QString user = QStringLiteral("user%1").arg(index);
        const QString pc = QStringLiteral("PC%1").arg(index);
        if (side == BookingSide::Engine) {
            const QStringList login = RecordString::split(
                ObjectFactory::createWorkstationDataAccess(progId)->UserLogin(locator, user, QStringLiteral("pw"), pc));
            if (login.size() < 14)
                throw std::runtime_error("the login was refused");
            m_accountId = login[2].toInt();
            m_computerId = login[9].toInt();
            m_logId = login[13].toInt();
            return;
        }
        m_bare = std::make_unique<BarePg>(locator);
        QString hash;
        m_bare->select({"SELECT ID, PassWord FROM Tbl_Accounts WHERE UserName = ?", {user.toStdString()}},
            [&](PGresult* r, int row) {
                m_accountId = std::atoi(PQgetvalue(r, row, 0));
                hash = QString::fromUtf8(PQgetvalue(r, row, 1));
            });
        m_bare->select({"SELECT ID FROM Tbl_Computer WHERE ComputerName = ?", {pc.toStdString()}},
            [&](PGresult* r, int row) { m_computerId = std::atoi(PQgetvalue(r, row, 0)); });
        // The same check as the engine's login, so that each side has done the same before it books.
        if (!PasswordHash::verify(hash, QStringLiteral("pw")))
            throw std::runtime_error("the password did not verify");
    }
    WorkstationBooker(const WorkstationBooker&) = delete;
    WorkstationBooker& operator=(const WorkstationBooker&) = delete;

    // One minute under `key`; whether it landed. Throws where the call failed.
    bool book(int key)
    {
        switch (m_side) {
        case BookingSide::Engine: {
            double left = 0;
            return ObjectFactory::createWorkstationDataAccess(m_progId)->updateAccountFromClient(
                m_locator, m_accountId, m_minutePrice, left, m_computerId, key);
        }
        case BookingSide::BareEngineStatement: {
            // The values made as the engine makes them: the minute's time from the clock, the key, the price.
            const std::string now =
                QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")).toStdString();
            return m_bare->select({kPgEngineBookingStatement,
                       {now, (long long)key, m_minutePrice, m_minutePrice, now, std::string("true"),
                           (long long)m_accountId, (long long)m_computerId, (long long)key}})
                == 1;
        }
        case BookingSide::BareUpdate:
            return m_bare->exec({Bare::bookingStatement, {m_minutePrice, (long long)m_accountId}}) == 1;
        }
        return false;
    }

    // The log-out recomputes the cafe's rate over all accounts: only once every workstation has booked.
    void logOut(int key)
    {
        if (m_side != BookingSide::Engine)
            return;
        try {
            ObjectFactory::createWorkstationDataAccess(m_progId)->bookAndLogout(
                m_locator, m_accountId, m_computerId, m_logId, m_minutePrice, key);
        } catch (const std::exception&) {
        }
    }

private:
    BookingSide m_side;
    QString m_locator;
    QString m_progId;
    double m_minutePrice;
    std::unique_ptr<BarePg> m_bare;
    int m_accountId = 0;
    int m_computerId = 0;
    int m_logId = 0;
};

// What one workstation booked in one slice: each booking's begin and end in ms from the start.
struct SliceBookings {
    int booked = 0;
    int failures = 0;
    std::vector<std::pair<double, double>> times;
};

// Books from `startAt` until `stopAt`; a failed booking is counted apart, never as one made.
inline SliceBookings bookSlice(WorkstationBooker& booker, int& key, std::chrono::steady_clock::time_point startAt,
    std::chrono::steady_clock::time_point stopAt)
{
    using std::chrono::steady_clock;
    std::this_thread::sleep_until(startAt);
    SliceBookings slice;
    slice.times.reserve(4096);
    const auto fromStart = [&](steady_clock::time_point t) {
        return std::chrono::duration<double, std::milli>(t - startAt).count();
    };
    for (auto t0 = steady_clock::now(); t0 < stopAt; t0 = steady_clock::now()) {
        bool landed = false;
        try {
            landed = booker.book(++key);
        } catch (const std::exception&) {
        }
        if (!landed) {
            ++slice.failures;
            continue;
        }
        ++slice.booked;
        slice.times.emplace_back(fromStart(t0), fromStart(steady_clock::now()));
    }
    return slice;
}

// One workstation's process: logs in, prints "ready", books one slice per "go" line until "end", then logs out.
inline int runBookingProcess(const QStringList& args, double minutePrice)
{
    BookingSide side = BookingSide::Engine;
    if (args.size() < 4 || !sideNamed(args[0], side))
        return 2;
    std::unique_ptr<WorkstationBooker> booker;
    try {
        booker = std::make_unique<WorkstationBooker>(side, args[1], args[2].toInt(), args[3], minutePrice);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "sessionbench workstation %s: %s\n", qPrintable(args[2]), e.what());
        return 3;
    }
    std::printf("ready\n");
    std::fflush(stdout);
    using std::chrono::steady_clock;
    int key = 0;
    for (std::string go; std::getline(std::cin, go) && go.rfind("go ", 0) == 0;) {
        const std::size_t gap = go.find(' ', 3);
        if (gap == std::string::npos)
            return 4;
        const auto startAt = steady_clock::time_point(std::chrono::nanoseconds(std::stoll(go.substr(3, gap - 3))));
        const auto stopAt = steady_clock::time_point(std::chrono::nanoseconds(std::stoll(go.substr(gap + 1))));
        const double cpu0 = processCpuMs();
        const SliceBookings slice = bookSlice(*booker, key, startAt, stopAt);
        const double cpu = processCpuMs() - cpu0;
        std::string line = "booked " + std::to_string(slice.booked) + " " + std::to_string(slice.failures) + " "
            + std::to_string(cpu) + " ";
        for (std::size_t i = 0; i < slice.times.size(); ++i) {
            if (i)
                line += ',';
            line += std::to_string(slice.times[i].first) + ':' + std::to_string(slice.times[i].second);
        }
        std::printf("%s\n", line.c_str());
        std::fflush(stdout);
    }
    booker->logOut(key + 1);
    return 0;
}

// One workstation's bookings: when each began and ended, in ms from the common start.
struct WorkstationBookings {
    std::vector<double> begins;
    std::vector<double> ends;
};

// The bookings that ended while every workstation booked: from when the last one's first booking had ended (each
// has then connected, prepared its statement and been scheduled once) to `toMs`, or to when the first one made its
// last booking if that came sooner. A workstation without bookings is left out.
struct BookingWindow {
    double fromMs = 0;
    double toMs = 0;
    std::vector<double> ms; // the time of each booking counted
    double perSecond() const { return toMs > fromMs ? double(ms.size()) * 1000.0 / (toMs - fromMs) : 0.0; }
};

inline BookingWindow whileAllBook(const std::vector<WorkstationBookings>& all, double toMs)
{
    BookingWindow w;
    w.toMs = toMs;
    for (const WorkstationBookings& b : all)
        if (!b.ends.empty()) {
            w.fromMs = std::max(w.fromMs, b.ends.front());
            w.toMs = std::min(w.toMs, b.ends.back());
        }
    for (const WorkstationBookings& b : all)
        for (std::size_t i = 0; i < b.ends.size(); ++i)
            if (b.ends[i] > w.fromMs && b.ends[i] <= w.toMs)
                w.ms.push_back(b.ends[i] - b.begins[i]);
    return w;
}

struct ProcessFigure {
    double perSecond = 0;         // while every process booked
    double wholeRunPerSecond = 0; // all bookings, from the start until the last one ended
    double p50 = 0;               // of the bookings counted
    double p99 = 0;
    double cpuUsPerBooking = 0; // the processes' processor time over all their bookings
    int booked = 0;
    int failures = 0;
    double windowFromMs = 0; // the counted window, from the common start
    double windowToMs = 0;
    std::vector<double> ms; // each counted booking's time
    double windowSeconds() const { return (windowToMs - windowFromMs) / 1000.0; }
};

inline double percentileOf(std::vector<double> v, double p)
{
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    return v[std::min(v.size() - 1, std::size_t(p * double(v.size() - 1) + 0.5))];
}

// Several runs of one side as one figure: their counted bookings over their windows together.
inline ProcessFigure pooled(const std::vector<ProcessFigure>& runs)
{
    ProcessFigure all;
    double seconds = 0;
    double wholeSeconds = 0;
    double cpuMs = 0;
    for (const ProcessFigure& f : runs) {
        seconds += f.windowSeconds();
        all.ms.insert(all.ms.end(), f.ms.begin(), f.ms.end());
        all.booked += f.booked;
        all.failures += f.failures;
        if (f.wholeRunPerSecond > 0)
            wholeSeconds += f.booked / f.wholeRunPerSecond;
        cpuMs += f.cpuUsPerBooking * f.booked / 1000.0;
    }
    all.perSecond = seconds > 0 ? double(all.ms.size()) / seconds : 0;
    all.wholeRunPerSecond = wholeSeconds > 0 ? all.booked / wholeSeconds : 0;
    all.p50 = percentileOf(all.ms, 0.5);
    all.p99 = percentileOf(all.ms, 0.99);
    all.cpuUsPerBooking = all.booked > 0 ? cpuMs * 1000.0 / all.booked : 0;
    all.windowToMs = seconds * 1000.0;
    return all;
}

// How far one side's rate against another's moved from turn to turn (each side books two counted slices a turn):
// the least and most of the turns' ratios, and the standard error of their mean, which tells a ratio from 1.00.
struct TurnSpread {
    double least = 0;
    double most = 0;
    double standardError = 0; // 0 with fewer than two turns, which give none
    int turns = 0;
};

inline TurnSpread turnSpread(const std::vector<ProcessFigure>& side, const std::vector<ProcessFigure>& anchor, int turns)
{
    std::vector<double> ratios;
    for (int t = 0; t < turns && std::size_t(2 * t + 1) < std::min(side.size(), anchor.size()); ++t) {
        const double a = pooled({anchor[std::size_t(2 * t)], anchor[std::size_t(2 * t + 1)]}).perSecond;
        if (a > 0)
            ratios.push_back(pooled({side[std::size_t(2 * t)], side[std::size_t(2 * t + 1)]}).perSecond / a);
    }
    TurnSpread spread;
    spread.turns = int(ratios.size());
    if (ratios.empty())
        return spread;
    spread.least = *std::min_element(ratios.begin(), ratios.end());
    spread.most = *std::max_element(ratios.begin(), ratios.end());
    if (ratios.size() < 2)
        return spread;
    double mean = 0;
    for (double r : ratios)
        mean += r / double(ratios.size());
    double squares = 0;
    for (double r : ratios)
        squares += (r - mean) * (r - mean);
    spread.standardError = std::sqrt(squares / double(ratios.size() - 1) / double(ratios.size()));
    return spread;
}

// A slice in which the last workstation's first booking ended after another's last one.
struct NoCommonWindow : std::runtime_error {
    NoCommonWindow()
        : std::runtime_error("no moment in which every workstation booked: longer slices (--seconds) are needed")
    {
    }
};

// The figure of one slice from each workstation's bookings in it; `counted` false leaves a warm-up slice's figure
// at its counts, since it may end before the last workstation has begun.
inline ProcessFigure sliceFigure(const std::vector<WorkstationBookings>& bookings, double seconds, bool counted,
    int booked, int failures, double cpuMs)
{
    ProcessFigure figure;
    figure.booked = booked;
    figure.failures = failures;
    if (!counted)
        return figure;
    double lastEnd = 0;
    for (const WorkstationBookings& b : bookings)
        if (!b.ends.empty())
            lastEnd = std::max(lastEnd, b.ends.back());
    const BookingWindow window = whileAllBook(bookings, seconds * 1000.0);
    if (window.toMs <= window.fromMs)
        throw NoCommonWindow();
    figure.wholeRunPerSecond = lastEnd > 0 ? booked * 1000.0 / lastEnd : 0;
    figure.perSecond = window.perSecond();
    figure.windowFromMs = window.fromMs;
    figure.windowToMs = window.toMs;
    figure.ms = window.ms;
    figure.p50 = percentileOf(figure.ms, 0.5);
    figure.p99 = percentileOf(figure.ms, 0.99);
    figure.cpuUsPerBooking = booked > 0 ? cpuMs * 1000.0 / booked : 0;
    return figure;
}

// N workstations of one side that book together in slices, each from a start to a stop, kept between slices.
class SliceSide {
public:
    virtual ~SliceSide() = default;
    // One slice of `seconds`: what was booked while every workstation booked. A warm-up slice (`counted` false) may
    // end before the last workstation has begun.
    virtual ProcessFigure slice(double seconds, bool counted = true) = 0;
};

// N processes of `program` on one side, started and logged in at once; they book together in slices, each from a
// start to a stop, and are kept between slices, so that the sides can take turns at short intervals: at load 110-160
// the same side's rate changed by a third between runs half a minute apart.
class ProcessSide : public SliceSide {
public:
    ProcessSide(const QString& program, const QString& progId, const QString& locator, int n, BookingSide side)
    {
        for (int i = 0; i < n; ++i) {
            auto p = std::make_unique<QProcess>();
            p->setProcessChannelMode(QProcess::ForwardedErrorChannel);
            p->start(program, {QStringLiteral("--booking-process"), QString::fromLatin1(sideName(side)), locator,
                                  QString::number(i), progId});
            m_processes.push_back(std::move(p));
        }
        // A login's password check on a loaded machine is slow on purpose; the wait is bounded all the same.
        const Deadline deadline(std::chrono::minutes(5));
        for (auto& p : m_processes)
            if (readLine(*p, deadline) != "ready")
                throw std::runtime_error("a workstation process did not log in");
    }
    ~ProcessSide() override
    {
        for (auto& p : m_processes) {
            p->write("end\n");
            p->waitForBytesWritten(5000);
        }
        for (auto& p : m_processes)
            if (!p->waitForFinished(60000)) {
                p->kill();
                p->waitForFinished(5000);
            }
    }
    ProcessSide(const ProcessSide&) = delete;
    ProcessSide& operator=(const ProcessSide&) = delete;

    ProcessFigure slice(double seconds, bool counted = true) override
    {
        const int n = int(m_processes.size());
        // All start together a moment after the last has heard of it.
        const double startNs = steadyNs() + 50e6 + 0.2e6 * n;
        const double stopNs = startNs + seconds * 1e9;
        const QByteArray go =
            "go " + QByteArray::number((long long)startNs) + " " + QByteArray::number((long long)stopNs) + "\n";
        const Deadline deadline(std::chrono::milliseconds((long long)(seconds * 1000)) + std::chrono::minutes(2));
        // QProcess sends what is written only from a wait on that process: each is waited for at once.
        for (auto& p : m_processes) {
            p->write(go);
            while (p->bytesToWrite() > 0 && !deadline.passed())
                p->waitForBytesWritten(deadline.leftMs());
        }
        int booked = 0;
        int failures = 0;
        double cpuMs = 0;
        std::vector<WorkstationBookings> bookings;
        for (auto& p : m_processes) {
            const QList<QByteArray> parts = readLine(*p, deadline).split(' ');
            if (parts.size() < 4 || parts[0] != "booked")
                throw std::runtime_error("a workstation process reported no bookings");
            booked += parts[1].toInt();
            failures += parts[2].toInt();
            cpuMs += parts[3].toDouble();
            WorkstationBookings b;
            if (parts.size() > 4)
                for (const QByteArray& booking : parts[4].split(',')) {
                    const QList<QByteArray> beginAndEnd = booking.split(':');
                    if (beginAndEnd.size() != 2)
                        continue;
                    b.begins.push_back(beginAndEnd[0].toDouble());
                    b.ends.push_back(beginAndEnd[1].toDouble());
                }
            bookings.push_back(std::move(b));
        }
        return sliceFigure(bookings, seconds, counted, booked, failures, cpuMs);
    }

private:
    struct Deadline {
        explicit Deadline(std::chrono::steady_clock::duration d) : at(std::chrono::steady_clock::now() + d) {}
        bool passed() const { return std::chrono::steady_clock::now() >= at; }
        int leftMs() const
        {
            return int(std::clamp<long long>(
                std::chrono::duration_cast<std::chrono::milliseconds>(at - std::chrono::steady_clock::now()).count(), 1,
                1000));
        }
        std::chrono::steady_clock::time_point at;
    };

    static QByteArray readLine(QProcess& p, const Deadline& deadline)
    {
        while (!p.canReadLine()) {
            if (deadline.passed() || (p.state() == QProcess::NotRunning && p.bytesAvailable() == 0))
                throw std::runtime_error("a workstation process did not answer");
            p.waitForReadyRead(deadline.leftMs());
        }
        return p.readLine().trimmed();
    }

    std::vector<std::unique_ptr<QProcess>> m_processes;
};

} // namespace cafe::bench
