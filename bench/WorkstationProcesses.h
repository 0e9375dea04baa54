#pragma once

// Bookings from workstations as a cafe has them: each workstation a process of its own with one engine (and so one
// pool of one connection), started from the benchmark's own program. Each side runs in the same shape: N processes
// of this same program, each checking its customer's password with the same hash check before its bookings, each
// making the booking's time and values anew for every booking; they start their bookings together at a time the
// benchmark names and report what each booking took.
//
// A side's process: `<program> --booking-process <side> <locator> <index> <bookings> <engine>`; it prints "ready" once
// logged in, reads "go <steady ns>" and starts its bookings then, prints one line, and logs out once it reads "end":
// "booked <count> <failures> <cpu ms> <end steady ns> <end ms>:<ms>,...", each booking's end from the start and its time.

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

// One workstation's process: logs in (engine) or checks the same password (bare), waits for the start, books.
inline int runBookingProcess(const QStringList& args, double minutePrice)
{
    if (args.size() < 5)
        return 2;
    const QString progId = args[4];
    const QString sideText = args[0];
    const QString locator = args[1];
    const int index = args[2].toInt();
    const int bookings = args[3].toInt();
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
    std::string go;
    if (!std::getline(std::cin, go) || go.rfind("go ", 0) != 0)
        return 4;
    const auto startAt = std::chrono::steady_clock::time_point(
        std::chrono::nanoseconds(std::stoll(go.substr(3))));
    std::this_thread::sleep_until(startAt);

    std::vector<double> ms;  // each booking's time
    std::vector<double> ends; // when each ended, from the start
    ms.reserve(std::size_t(bookings));
    ends.reserve(std::size_t(bookings));
    int booked = 0;
    int failures = 0;
    const double cpu0 = processCpuMs();
    for (int b = 0; b < bookings; ++b) {
        const auto t0 = std::chrono::steady_clock::now();
        try {
            if (sideText == QLatin1String("engine")) {
                double left = 0;
                if (ObjectFactory::createWorkstationDataAccess(progId)->updateAccountFromClient(
                        locator, accountId, minutePrice, left, computerId, b + 1))
                    ++booked;
                else
                    ++failures;
            } else if (sideText == QLatin1String("statement")) {
                // The values made as the engine makes them: the minute's time from the clock, the key, the price.
                const std::string now =
                    QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")).toStdString();
                const long long key = b + 1;
                if (bare->select({kPgEngineBookingStatement, {now, key, minutePrice, minutePrice, now,
                                                                  std::string("true"), (long long)accountId,
                                                                  (long long)computerId, key}})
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
        const auto t1 = std::chrono::steady_clock::now();
        ms.push_back(std::chrono::duration<double, std::milli>(t1 - t0).count());
        ends.push_back(std::chrono::duration<double, std::milli>(t1 - startAt).count());
    }
    const double cpu = processCpuMs() - cpu0;
    const double end = steadyNs();
    std::string line = "booked " + std::to_string(booked) + " " + std::to_string(failures) + " "
        + std::to_string(cpu) + " " + std::to_string((long long)end) + " ";
    for (std::size_t i = 0; i < ms.size(); ++i) {
        if (i)
            line += ',';
        line += std::to_string(ends[i]) + ':' + std::to_string(ms[i]);
    }
    std::printf("%s\n", line.c_str());
    std::fflush(stdout);
    // The log-out recomputes the cafe's rate over all accounts: only once every process has booked.
    std::string last;
    std::getline(std::cin, last);
    if (sideText == QLatin1String("engine")) {
        try {
            ObjectFactory::createWorkstationDataAccess(progId)->bookAndLogout(
                locator, accountId, computerId, logId, minutePrice, bookings + 1);
        } catch (const std::exception&) {
        }
    }
    return 0;
}

// Bookings per second while every workstation still booked, from the common start until the first had made its
// last: a workstation the loaded machine starts late or runs slowly at the end would otherwise make the rate of the
// whole run. Each list holds one workstation's booking ends in ms from the start; one without bookings is left out.
inline double rateWhileAllBook(const std::vector<std::vector<double>>& endsMs)
{
    double firstDone = std::numeric_limits<double>::max();
    for (const auto& ends : endsMs)
        if (!ends.empty())
            firstDone = std::min(firstDone, *std::max_element(ends.begin(), ends.end()));
    if (firstDone <= 0 || firstDone == std::numeric_limits<double>::max())
        return 0;
    std::size_t made = 0;
    for (const auto& ends : endsMs)
        made += std::size_t(std::count_if(ends.begin(), ends.end(), [&](double end) { return end <= firstDone; }));
    return double(made) * 1000.0 / firstDone;
}

struct ProcessFigure {
    double perSecond = 0;         // while every process booked
    double wholeRunPerSecond = 0; // from the start until the last process ended
    double p50 = 0;
    double p99 = 0;
    double cpuUsPerBooking = 0; // the processes' processor time over their bookings
    int booked = 0;
    int failures = 0;
};

inline double percentileOf(std::vector<double> v, double p)
{
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    return v[std::min(v.size() - 1, std::size_t(p * double(v.size() - 1) + 0.5))];
}

// N processes of `program` on one side book together; what they booked, from the common start to the last one's end.
inline ProcessFigure bookFromProcesses(const QString& program, const QString& progId, const QString& locator, int n,
    BookingSide side, int bookings)
{
    using namespace std::chrono;
    // Every wait on the processes is bounded: a login's password check on a loaded machine, the bookings themselves.
    const auto deadline = steady_clock::now() + minutes(5);
    const auto left = [&] { return int(std::max<long long>(1, duration_cast<milliseconds>(deadline - steady_clock::now()).count())); };
    std::vector<std::unique_ptr<QProcess>> processes;
    struct KillLeft {
        std::vector<std::unique_ptr<QProcess>>& all;
        ~KillLeft()
        {
            for (auto& p : all)
                if (p->state() != QProcess::NotRunning) {
                    p->kill();
                    p->waitForFinished(5000);
                }
        }
    } killLeft{processes};
    for (int i = 0; i < n; ++i) {
        auto p = std::make_unique<QProcess>();
        p->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        p->start(program, {QStringLiteral("--booking-process"), QString::fromLatin1(sideName(side)), locator,
                              QString::number(i), QString::number(bookings), progId});
        processes.push_back(std::move(p));
    }
    for (auto& p : processes) {
        while (!p->canReadLine()) {
            if (steady_clock::now() >= deadline || p->state() == QProcess::NotRunning)
                throw std::runtime_error("a workstation process did not get ready");
            p->waitForReadyRead(std::min(left(), 1000));
        }
        if (p->readLine().trimmed() != "ready")
            throw std::runtime_error("a workstation process did not log in");
    }
    // All start together a moment after the last has heard of it.
    const double startNs = steadyNs() + 50e6 + 0.2e6 * n;
    const QByteArray go = "go " + QByteArray::number((long long)startNs) + "\n";
    for (auto& p : processes)
        p->write(go);
    for (auto& p : processes)
        p->waitForBytesWritten(left());
    ProcessFigure figure;
    std::vector<double> all;
    double lastEnd = startNs;
    double cpuMs = 0;
    std::vector<std::vector<double>> endsMs;
    for (auto& p : processes) {
        while (!p->canReadLine()) {
            if (steady_clock::now() >= deadline || (p->state() == QProcess::NotRunning && p->bytesAvailable() == 0))
                throw std::runtime_error("a workstation process did not finish its bookings");
            p->waitForReadyRead(std::min(left(), 1000));
        }
        const QList<QByteArray> parts = p->readLine().trimmed().split(' ');
        if (parts.size() < 5 || parts[0] != "booked")
            throw std::runtime_error("a workstation process reported no bookings");
        figure.booked += parts[1].toInt();
        figure.failures += parts[2].toInt();
        cpuMs += parts[3].toDouble();
        lastEnd = std::max(lastEnd, parts[4].toDouble());
        std::vector<double> ends;
        if (parts.size() > 5)
            for (const QByteArray& booking : parts[5].split(',')) {
                const QList<QByteArray> endAndMs = booking.split(':');
                if (endAndMs.size() != 2)
                    continue;
                ends.push_back(endAndMs[0].toDouble());
                all.push_back(endAndMs[1].toDouble());
            }
        endsMs.push_back(std::move(ends));
    }
    for (auto& p : processes)
        p->write("end\n");
    for (auto& p : processes)
        p->waitForFinished(left());
    const double seconds = (lastEnd - startNs) / 1e9;
    figure.wholeRunPerSecond = seconds > 0 ? figure.booked / seconds : 0;
    figure.perSecond = rateWhileAllBook(endsMs);
    figure.p50 = percentileOf(all, 0.5);
    figure.p99 = percentileOf(all, 0.99);
    figure.cpuUsPerBooking = figure.booked > 0 ? cpuMs * 1000.0 / figure.booked : 0;
    return figure;
}

} // namespace cafe::bench
