/*
 * Links windows to processes through the ids both sides report, and limits which processes may be
 * found by name or ended. Lookups walk the registry's or the control's list and take the first
 * match, so the order of those lists decides the result. Both finding by name and ending go
 * through the same permission check.
 */
#include "platform/processwindow/ProcessWindowHelpers.h"

namespace cafe {

namespace {

bool isOwnProgram(const QString& exeName)
{
    return exeName.compare(QLatin1String("ZorvaneClient"), Qt::CaseInsensitive) == 0
        || exeName.compare(QLatin1String("ZorvaneRunner"), Qt::CaseInsensitive) == 0;
}

// Processes the helpers may act on: the calling user's, other than this program and the client and runner.
bool mayActOn(ProcessControl& processes, const ProcessEntry& entry)
{
    return entry.ownUser && entry.pid != processes.ownPid() && !isOwnProgram(entry.exeName);
}

} // namespace

qint64 GetWindowProcessID(WindowRegistry& windows, WindowHandle window)
{
    return window == 0 ? 0 : windows.windowPid(window);
}

WindowHandle FindTopWindowOfProcess(WindowRegistry& windows, qint64 processId)
{
    // A window without a known process reports 0 as well and would otherwise match.
    if (processId == 0)
        return 0;
    for (const TopLevelWindow& window : windows.topLevelWindows()) {
        if (!window.hasParent && GetWindowProcessID(windows, window.handle) == processId)
            return window.handle;
    }
    return 0;
}

void TerminateProcessOfWindow(WindowRegistry& windows, ProcessControl& processes, WindowHandle window)
{
    const qint64 pid = GetWindowProcessID(windows, window);
    if (pid <= 0)
        return;
    // The id alone does not tell the user or the name, so the entry is looked up for the check; a
    // process no longer listed is left alone.
    for (const ProcessEntry& entry : processes.processes()) {
        if (entry.pid == pid) {
            if (mayActOn(processes, entry))
                processes.terminate(pid);
            return;
        }
    }
}

qint64 FindProcessByName(ProcessControl& processes, const QString& exeName)
{
    if (exeName.isEmpty())
        return 0;
    for (const ProcessEntry& entry : processes.processes()) {
        // The check is part of the match, so another user's process of that name does not hide a
        // later one of the caller's.
        if (entry.exeName.compare(exeName, Qt::CaseInsensitive) == 0 && mayActOn(processes, entry))
            return entry.pid;
    }
    return 0;
}

} // namespace cafe
