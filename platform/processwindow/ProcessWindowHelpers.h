#pragma once

#include "platform/process/ProcessControl.h"
#include "platform/windows/WindowRegistry.h"

namespace cafe {

// The process and window helpers that the workstation client and the balance program share. They report
// nothing: a window or process that is gone gives 0, and one that cannot be ended stays.

// The process that made the window; 0 when the handle is no window.
qint64 GetWindowProcessID(WindowRegistry& windows, WindowHandle window);

// The first top-level window of the process, from the top of the stacking order, that has no owner; 0 when
// there is none (also for process 0).
WindowHandle FindTopWindowOfProcess(WindowRegistry& windows, qint64 processId);

// Ends the process that made the window. Never this program, the client or the runner, and only a process of
// the calling user.
void TerminateProcessOfWindow(WindowRegistry& windows, ProcessControl& processes, WindowHandle window);

// The first of the calling user's processes, in ascending id, whose executable name equals the name without
// regard to case (whole names: "firefox" does not find "firefox.bin"); 0 when none runs. This program, the
// client and the runner are never found.
qint64 FindProcessByName(ProcessControl& processes, const QString& exeName);

} // namespace cafe
