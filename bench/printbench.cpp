// The print control's survey against a private cupsd once every job has been held (the steady state). For 1, 4
// and 8 printers with 0, 20 and 127 jobs each, the median and 99th percentile of one survey in three forms:
//   full      - every printer, all its jobs (one Get-Jobs each), the ownership test of each job;
//   one req   - the jobs of all printers in one Get-Jobs, the ownership test;
//   control   - the print control's own survey: every printer, only the jobs that came since its last survey.
// Then the client's CPU share of the 125 ms timer with 4 printers of 127 jobs.
//
// printbench [--runs 200] [--seconds 60]

#include "client/print/PrintJobControl.h"
#include "client/print/tests/QuestionScreens.h"
#include "common/RecordString.h"
#include "platform/print/CupsSpooler.h"
#include "testsupport/CupsTestServer.h"
#include "testsupport/ManualClock.h"

#include <QCoreApplication>
#include <QStringList>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <thread>
#include <vector>

#include <sys/resource.h>

using namespace cafe;
using Steady = std::chrono::steady_clock;

namespace {

struct Figures {
    double median = 0;
    double p99 = 0;
};

template <typename F>
Figures timed(int runs, F survey)
{
    std::vector<double> ms;
    ms.reserve(runs);
    for (int i = 0; i < runs; ++i) {
        const auto start = Steady::now();
        survey();
        ms.push_back(std::chrono::duration<double, std::milli>(Steady::now() - start).count());
    }
    std::sort(ms.begin(), ms.end());
    return {ms[ms.size() / 2], ms[std::min(ms.size() - 1, size_t(double(ms.size()) * 0.99))]};
}

double cpuSeconds()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec)
        + double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

QString management()
{
    return QStringList{QStringLiteral("P1"), QStringLiteral("0.5"), QStringLiteral("P2"), QStringLiteral("0.1"),
        QStringLiteral("True")}
        .join(RecordString::separator());
}

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    int runs = 200;
    int seconds = 60;
    const QStringList args = app.arguments();
    for (int i = 1; i + 1 < args.size(); ++i) {
        if (args[i] == QLatin1String("--runs"))
            runs = std::max(1, args[i + 1].toInt());
        else if (args[i] == QLatin1String("--seconds"))
            seconds = std::max(1, args[i + 1].toInt());
    }

    std::printf("%-9s %-5s %-22s %-22s %-22s\n", "printers", "jobs", "full med/p99 ms", "one req med/p99 ms",
        "control med/p99 ms");
    for (int printers : {1, 4, 8}) {
        test::CupsTestServer server;
        const QString pdf = server.writeFile(QStringLiteral("one.pdf"), test::minimalPdf(1));
        for (int p = 1; p <= printers; ++p)
            server.addQueue(QStringLiteral("P%1").arg(p));
        CupsSpooler spooler(server.socketPath());
        test::ManualClock clock;
        client::test::QuestionScreens screens;
        client::PrintJobControl control(clock, screens, spooler,
            client::PrintContext{[] { return QStringLiteral("PC07"); }, [] { return QStringLiteral("10.0.0.7"); },
                [] { return QStringList(); }});
        control.applyPrintManagement(management());
        int have = 0;
        for (int jobs : {0, 20, 127}) {
            for (int p = 1; p <= printers; ++p)
                for (int j = have; j < jobs; ++j)
                    server.submit(QStringLiteral("P%1").arg(p), pdf);
            have = jobs;
            control.controlAllPrinters(); // holds the new jobs; the timed surveys find nothing new
            const Figures full = timed(runs, [&] {
                int own = 0;
                for (const QString& printer : spooler.printers())
                    for (const PrintJob& job : spooler.jobs(printer))
                        own += control.belongsToThisWorkstation(job.machineName) ? 1 : 0;
                (void)own;
            });
            const Figures survey = timed(runs, [&] { control.controlAllPrinters(); });
            const Figures oneRequest = timed(runs, [&] {
                int own = 0;
                for (const PrintJob& job : spooler.allJobs(PrintSpooler::maxJobsPerSurvey * printers))
                    own += control.belongsToThisWorkstation(job.machineName) ? 1 : 0;
                (void)own;
            });
            std::printf("%-9d %-5d %8.2f / %-11.2f %8.2f / %-11.2f %8.2f / %-11.2f\n", printers, jobs, full.median,
                full.p99, oneRequest.median, oneRequest.p99, survey.median, survey.p99);
            std::fflush(stdout);
        }
        if (printers == 4) {
            const double cpuBefore = cpuSeconds();
            const auto start = Steady::now();
            const auto end = start + std::chrono::seconds(seconds);
            auto next = start;
            while (Steady::now() < end) {
                control.controlAllPrinters();
                next += std::chrono::milliseconds(125);
                std::this_thread::sleep_until(next);
            }
            const double wall = std::chrono::duration<double>(Steady::now() - start).count();
            std::printf("CPU share of the 125 ms timer, 4 printers x 127 jobs, %d s: %.1f %%\n", seconds,
                100.0 * (cpuSeconds() - cpuBefore) / wall);
            std::fflush(stdout);
        }
    }
    return 0;
}
