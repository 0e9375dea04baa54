/*
 * Imitates process control in memory: start() adds an entry to the list that processes() returns,
 * and terminate() takes it out again. Both record the call before deciding its outcome, so failed
 * starts and unknown pids are recorded too.
 */
#pragma once

#include "platform/process/ProcessControl.h"

namespace cafe {

// Records every start and end; a test sets the process list and makes the next starts fail.
class FakeProcessControl final : public ProcessControl {
public:
    struct Start {
        QString program;
        QStringList arguments;
        QString workingFolder;
    };

    qint64 start(const QString& program, const QStringList& arguments, QString* error = nullptr,
                 const QString& workingFolder = {}) override
    {
        starts.append({program, arguments, workingFolder});
        // Stays in force until the test resets it; a failed start uses up no pid and adds no
        // process.
        if (failStarts) {
            if (error)
                *error = QStringLiteral("%1: no such program").arg(program);
            return 0;
        }
        const qint64 pid = nextPid++;
        // Keeps the part after the last slash: "/usr/bin/lp" is listed as "lp".
        list.append({pid, program.section(QLatin1Char('/'), -1), true});
        return pid;
    }
    QList<ProcessEntry> processes() override { return list; }
    bool terminate(qint64 pid) override
    {
        terminated.append(pid);
        for (qsizetype i = 0; i < list.size(); ++i) {
            if (list.at(i).pid == pid) {
                list.removeAt(i);
                return true;
            }
        }
        return false;
    }
    qint64 ownPid() const override { return self; }

    QList<ProcessEntry> list;
    QList<Start> starts;
    QList<qint64> terminated;
    bool failStarts = false;
    qint64 nextPid = 1000;
    qint64 self = 1;
};

} // namespace cafe
