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

// One workstation's process: logs in (engine) or checks the same password (bare), waits for the start, books until
// the stop.
inline int runBookingProcess(const QStringList& args, double minutePrice)
{
    if (args.size() < 4)
        return 2;
    const QString progId = args[3];
    const QString sideText = args[0];
    const QString locator = args[1];
    const int index = args[2].toInt();
    const QString user = QStringLiteral("user%1").arg(index);
    const QString pc = QStringLiteral("PC%1").arg(index);
    std::unique_ptr<BarePg> bare;
    int accountId = 0;
    int computerId = 0;
    int logId = 0;
    if (sideText == QLatin1String("engine")) {
        const QStringList login = RecordString::split(ObjectFactory::createWorkstationDataAccess(progId)->UserLogin(
            locator, user, QStringLiteral("pw"), pc));
        if (login.size() < 14)
            return 3;
        accountId = login[2].toInt();
        computerId = login[9].toInt();
        logId = login[13].toInt();
    } else {
        bare = std::make_unique<BarePg>(locator);
        QString hash;
        bare->select({"SELECT ID, PassWord FROM Tbl_Accounts WHERE UserName = ?", {user.toStdString()}},
            [&](PGresult* r, int row) {
                accountId = std::atoi(PQgetvalue(r, row, 0));
                hash = QString::fromUtf8(PQgetvalue(r, row, 1));
            });
        bare->select({"SELECT ID FROM Tbl_Computer WHERE ComputerName = ?", {pc.toStdString()}},
            [&](PGresult* r, int row) { computerId = std::atoi(PQgetvalue(r, row, 0)); });
        // The same check as the engine's login, so that each side's process has done the same before it books.
        if (!PasswordHash::verify(hash, QStringLiteral("pw")))
            return 3;
    }
    std::printf("ready\n");
    std::fflush(stdout);
    using std::chrono::steady_clock;
    int key = 0;
    // Each "go" a slice of bookings, until "end".
    for (std::string go; std::getline(std::cin, go) && go.rfind("go ", 0) == 0;) {
        const std::size_t gap = go.find(' ', 3);
        if (gap == std::string::npos)
            return 4;
        const auto startAt = steady_clock::time_point(std::chrono::nanoseconds(std::stoll(go.substr(3, gap - 3))));
        const auto stopAt = steady_clock::time_point(std::chrono::nanoseconds(std::stoll(go.substr(gap + 1))));
        std::this_thread::sleep_until(startAt);

        std::vector<std::pair<double, double>> times; // each booking's begin and end from the start
        times.reserve(4096);
        int booked = 0;
        int failures = 0;
        const auto fromStart = [&](steady_clock::time_point t) {
            return std::chrono::duration<double, std::milli>(t - startAt).count();
        };
        const double cpu0 = processCpuMs();
        for (auto t0 = steady_clock::now(); t0 < stopAt; t0 = steady_clock::now()) {
            ++key;
            const int bookedBefore = booked;
            try {
                if (sideText == QLatin1String("engine")) {
                    double left = 0;
                    if (ObjectFactory::createWorkstationDataAccess(progId)->updateAccountFromClient(
                            locator, accountId, minutePrice, left, computerId, key))
                        ++booked;
                    else
                        ++failures;
                } else if (sideText == QLatin1String("statement")) {
                    // The values made as the engine makes them: the minute's time from the clock, the key, the price.
                    const std::string now =
                        QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")).toStdString();
                    if (bare->select({kPgEngineBookingStatement, {now, (long long)key, minutePrice, minutePrice, now,
                                                                      std::string("true"), (long long)accountId,
                                                                      (long long)computerId, (long long)key}})
                        == 1)
                        ++booked;
                    else
                        ++failures;
                } else {
                    bare->exec({Bare::bookingStatement, {minutePrice, (long long)accountId}});
                    ++booked;
                }
            } catch (const std::exception&) {
                ++failures;
            }
            // A failed booking is counted apart, never as one made.
            if (booked > bookedBefore)
                times.emplace_back(fromStart(t0), fromStart(steady_clock::now()));
        }
        const double cpu = processCpuMs() - cpu0;
        std::string line = "booked " + std::to_string(booked) + " " + std::to_string(failures) + " "
            + std::to_string(cpu) + " ";
        for (std::size_t i = 0; i < times.size(); ++i) {
            if (i)
                line += ',';
            line += std::to_string(times[i].first) + ':' + std::to_string(times[i].second);
        }
        std::printf("%s\n", line.c_str());
        std::fflush(stdout);
    }
    // The log-out recomputes the cafe's rate over all accounts: only once every process has booked.
    if (sideText == QLatin1String("engine")) {
        try {
            ObjectFactory::createWorkstationDataAccess(progId)->bookAndLogout(
                locator, accountId, computerId, logId, minutePrice, key + 1);
        } catch (const std::exception&) {
        }
    }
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

// N processes of `program` on one side, started and logged in at once; they book together in slices, each from a
// start to a stop, and are kept between slices, so that the sides can take turns at short intervals: at load 110-160
// the same side's rate changed by a third between runs half a minute apart.
class ProcessSide {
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
    ~ProcessSide()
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

    // One slice of `seconds`: what was booked while every process booked. A warm-up slice (`counted` false) may
    // end before the last process has begun.
    ProcessFigure slice(double seconds, bool counted = true)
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
        ProcessFigure figure;
        double lastEnd = 0;
        double cpuMs = 0;
        std::vector<WorkstationBookings> bookings;
        for (auto& p : m_processes) {
            const QList<QByteArray> parts = readLine(*p, deadline).split(' ');
            if (parts.size() < 4 || parts[0] != "booked")
                throw std::runtime_error("a workstation process reported no bookings");
            figure.booked += parts[1].toInt();
            figure.failures += parts[2].toInt();
            cpuMs += parts[3].toDouble();
            WorkstationBookings b;
            if (parts.size() > 4)
                for (const QByteArray& booking : parts[4].split(',')) {
                    const QList<QByteArray> beginAndEnd = booking.split(':');
                    if (beginAndEnd.size() != 2)
                        continue;
                    b.begins.push_back(beginAndEnd[0].toDouble());
                    b.ends.push_back(beginAndEnd[1].toDouble());
                    lastEnd = std::max(lastEnd, b.ends.back());
                }
            bookings.push_back(std::move(b));
        }
        const BookingWindow window = whileAllBook(bookings, seconds * 1000.0);
        if (!counted)
            return figure;
        if (window.toMs <= window.fromMs)
            throw std::runtime_error(
                "no moment in which every workstation process booked: longer slices (--seconds) are needed");
        figure.wholeRunPerSecond = lastEnd > 0 ? figure.booked * 1000.0 / lastEnd : 0;
        figure.perSecond = window.perSecond();
        figure.windowFromMs = window.fromMs;
        figure.windowToMs = window.toMs;
        figure.ms = window.ms;
        figure.p50 = percentileOf(figure.ms, 0.5);
        figure.p99 = percentileOf(figure.ms, 0.99);
        figure.cpuUsPerBooking = figure.booked > 0 ? cpuMs * 1000.0 / figure.booked : 0;
        return figure;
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
