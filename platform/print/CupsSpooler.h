#pragma once

#include "platform/print/PrintSpooler.h"

#include <memory>

namespace cafe {

// The print queues of a CUPS scheduler through IPP. The client talks to the cupsd of its own computer through
// its Unix socket: only there may a job's owner fetch the document to count its pages.
class CupsSpooler final : public PrintSpooler {
public:
    // `server`: a socket path, or a host name with `port`; empty for the client library's default server.
    // `userName`: sent as requesting-user-name; empty for the user running the program.
    explicit CupsSpooler(const QString& server = QString(), int port = 0, const QString& userName = QString());
    ~CupsSpooler() override;
    CupsSpooler(const CupsSpooler&) = delete;
    CupsSpooler& operator=(const CupsSpooler&) = delete;

    QStringList printers() override;
    QList<PrintJob> jobs(const QString& printer, int maxJobs = maxJobsPerSurvey, int afterId = 0) override;
    std::optional<PrintJob> job(const QString& printer, int id) override;
    int pageCount(const QString& printer, int id) override;
    bool pause(const QString& printer, int id) override;
    bool resume(const QString& printer, int id) override;
    bool cancel(const QString& printer, int id) override;
    QStringList ownMachineNames() override;

    // The jobs of every queue in one request, in the scheduler's order, at most `maxJobs`.
    QList<PrintJob> allJobs(int maxJobs, int afterId = 0);
    // The last failure's text from the scheduler; empty after a success.
    QString lastError() const;

    struct Impl;

private:
    std::unique_ptr<Impl> d;
};

} // namespace cafe
