/*
 * Answers the spooler interface from a list of entries instead of a scheduler. Tests fill it with
 * addJob and adjust a job through entry(), and the code under test then reads and commands it.
 * Only job() advances scripts and vanish counters, while jobs() returns entries as they stand.
 */
#pragma once

#include "platform/print/PrintSpooler.h"

#include <QMap>
#include <QPair>

#include <deque>
#include <functional>

namespace cafe {

// A queue in memory for the print control's tests. A pause sets the paused flag unless the job prints; a job may
// carry a script of statuses that successive reads after the pause go through (spooling, then paused), or vanish
// after a number of reads. Every command is recorded as "pause 7", "resume 7", "cancel 7".
class FakeSpooler final : public PrintSpooler {
public:
    struct Entry {
        PrintJob job;
        // job() takes one status per call, whether or not the job was paused; the last one then
        // stays.
        std::deque<int> statusScript;
        // With 2, two reads succeed and the third removes the job.
        int vanishAfterReads = -1; // -1: never
        int pages = 1;
        bool pauseFails = false;
    };

    // Ids count up from 1 and a removed one is not given out again, which keeps the list in id
    // order.
    int addJob(const QString& printer, const QString& machineName, int pages = 1, int status = PrintJobStatus::None)
    {
        Entry e;
        e.job.id = ++m_lastId;
        e.job.printer = printer;
        e.job.machineName = machineName;
        e.job.status = status;
        e.pages = pages;
        m_entries.append(e);
        if (!m_printers.contains(printer))
            m_printers.append(printer);
        return e.job.id;
    }
    // The pointer goes into the list, so adding or removing a job can invalidate it.
    Entry* entry(int id)
    {
        for (auto& e : m_entries)
            if (e.job.id == id)
                return &e;
        return nullptr;
    }
    void addPrinter(const QString& printer)
    {
        if (!m_printers.contains(printer))
            m_printers.append(printer);
    }
    void remove(int id)
    {
        m_entries.removeIf([id](const Entry& e) { return e.job.id == id; });
    }
    bool has(int id) const
    {
        for (const auto& e : m_entries)
            if (e.job.id == id)
                return true;
        return false;
    }

    QStringList commands;
    int jobsCalls = 0;
    QStringList own;

    QStringList printers() override { return m_printers; }
    QList<PrintJob> jobs(const QString& printer, int maxJobs, int afterId) override
    {
        ++jobsCalls;
        QList<PrintJob> result;
        // With ids 1 to 4 in one queue, afterId 1 and maxJobs 2 give jobs 2 and 3.
        for (const auto& e : m_entries)
            if (e.job.printer == printer && e.job.id > afterId && result.size() < maxJobs)
                result.append(e.job);
        return result;
    }
    std::optional<PrintJob> job(const QString&, int id) override
    {
        Entry* e = entry(id);
        if (!e)
            return std::nullopt;
        // Tested before the countdown, so 0 means gone at this very read. The entry pointer must
        // not be used after remove.
        if (e->vanishAfterReads == 0) {
            remove(id);
            return std::nullopt;
        }
        if (e->vanishAfterReads > 0)
            --e->vanishAfterReads;
        if (!e->statusScript.empty()) {
            e->job.status = e->statusScript.front();
            e->statusScript.pop_front();
        }
        return e->job;
    }
    int pageCount(const QString&, int id) override
    {
        Entry* e = entry(id);
        return e ? e->pages : 1;
    }
    bool pause(const QString&, int id) override
    {
        // Recorded before the checks, so refused commands appear too.
        commands.append(QStringLiteral("pause %1").arg(id));
        Entry* e = entry(id);
        if (!e || e->pauseFails || (e->job.status & PrintJobStatus::Printing))
            return false;
        e->job.status |= PrintJobStatus::Paused;
        return true;
    }
    bool resume(const QString&, int id) override
    {
        commands.append(QStringLiteral("resume %1").arg(id));
        Entry* e = entry(id);
        if (!e)
            return false;
        // Replaces all flags, Paused included; a later pause is then refused because the job
        // counts as printing.
        e->job.status = PrintJobStatus::Printing;
        return true;
    }
    bool cancel(const QString&, int id) override
    {
        commands.append(QStringLiteral("cancel %1").arg(id));
        if (!has(id))
            return false;
        remove(id);
        return true;
    }
    QStringList ownMachineNames() override { return own; }

private:
    QList<Entry> m_entries;
    // Queues stay listed when their last job is removed.
    QStringList m_printers;
    int m_lastId = 0;
};

} // namespace cafe
