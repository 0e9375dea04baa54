#pragma once

#include "platform/process/ProcessControl.h"

#include <QString>

namespace cafe::balance {

inline QString companionName() { return QStringLiteral("QMX"); }

// Starts the companion from the program folder when it is there and not running.
void startCompanion(ProcessControl& processes, const QString& programFolder);
// Ends the companion at exit, also when another program started it.
void endCompanion(ProcessControl& processes);

} // namespace cafe::balance
