/*
 * Starts and ends a companion process known only by its name: a start is skipped when a process of
 * that name is found, and the end terminates the one found.
 */
#include "balance/net/Companion.h"

#include "platform/processwindow/ProcessWindowHelpers.h"

#include <QDir>
#include <QFileInfo>

namespace cafe::balance {

void startCompanion(ProcessControl& processes, const QString& programFolder)
{
    const QString path = QDir(programFolder).filePath(companionName());
    if (QFileInfo(path).isExecutable() && FindProcessByName(processes, companionName()) == 0)
        processes.start(path, {});
}

void endCompanion(ProcessControl& processes)
{
    if (const qint64 pid = FindProcessByName(processes, companionName()))
        processes.terminate(pid);
}

} // namespace cafe::balance
