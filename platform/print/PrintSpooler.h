#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace cafe {

// A job's status as the print control reads it: one bit per state, so that a job can be paused and in error at once.
namespace PrintJobStatus {
constexpr int None = 0;
constexpr int Paused = 0x1;
constexpr int Error = 0x2;
constexpr int Deleting = 0x4;
constexpr int Spooling = 0x8;
constexpr int Printing = 0x10;
} // namespace PrintJobStatus

struct PrintJob {
    int id = 0;
    QString printer;
    QString machineName; // the originating host; empty when the spooler does not show it to us
    QString userName;
    QString document;
    int status = PrintJobStatus::None;
    int totalPages = 0; // 0 when the spooler does not know it yet
    bool gone = false;  // cancelled, aborted or completed: no longer in the queue
};

// The print queues of this workstation: the installed printers, their jobs, and the three job commands.
// Nothing throws: a queue that cannot be read has no jobs, a failed command returns false.
class PrintSpooler {
public:
    static constexpr int maxJobsPerSurvey = 127;

    virtual ~PrintSpooler() = default;

    // The installed printers by name.
    virtual QStringList printers() = 0;
    // The jobs still in one queue, in the queue's order, at most `maxJobs`; with `afterId`, only the jobs whose
    // identifier is greater (identifiers grow: the jobs that came since a job). A survey fills the identifier,
    // the printer, the machine name and the status; job() fills the rest.
    virtual QList<PrintJob> jobs(const QString& printer, int maxJobs = maxJobsPerSurvey, int afterId = 0) = 0;
    // One job read again; nothing when the spooler does not know it (any more).
    virtual std::optional<PrintJob> job(const QString& printer, int id) = 0;
    // The job's pages as far as they can be told: the spooler's count, else the document's; at least 1.
    virtual int pageCount(const QString& printer, int id) = 0;

    virtual bool pause(const QString& printer, int id) = 0;
    virtual bool resume(const QString& printer, int id) = 0;
    // Deletes the job.
    virtual bool cancel(const QString& printer, int id) = 0;

    // The machine names under which this computer's own jobs appear when the spooler runs on this computer
    // (such as "localhost"); empty for a spooler elsewhere.
    virtual QStringList ownMachineNames() = 0;
};

} // namespace cafe
