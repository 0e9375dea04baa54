#pragma once

#include <QList>
#include <QString>
#include <QStringList>

namespace cafe {

struct ProcessEntry {
    qint64 pid = 0;
    QString exeName; // file name of the executable, without a folder
    bool ownUser = false; // runs under the calling user
};

// Programs started by path with an argument list (never through a shell), the running processes, and their end.
class ProcessControl {
public:
    virtual ~ProcessControl() = default;
    // The new process's id, or 0 when it could not be started (error says why). Does not wait for it. It runs in
    // `workingFolder`, or in this program's own when that is empty.
    virtual qint64 start(const QString& program, const QStringList& arguments, QString* error = nullptr,
                         const QString& workingFolder = {}) = 0;
    // A copy of the process list in ascending process id.
    virtual QList<ProcessEntry> processes() = 0;
    // Asks the process to end and makes sure it does after a short grace. False when it could not be signalled.
    virtual bool terminate(qint64 pid) = 0;
    // This program's own process id.
    virtual qint64 ownPid() const = 0;
};

} // namespace cafe
