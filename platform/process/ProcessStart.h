#pragma once

#include <QByteArray>

namespace cafe {

// The kernel's start time of a process (field 22 of its stat line), so a reused id is not taken for it; empty
// when it does not run.
QByteArray startTimeOf(qint64 pid);

} // namespace cafe
