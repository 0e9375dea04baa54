#pragma once

#include "platform/ResultTable.h"

#include <QStringList>

namespace cafe::admin {

// The by-ID reads give record strings; the list renderers take a table of their view's columns.
// An AccountRecord collection as a table of the accounts view's columns (one row per record).
ResultTable accountRecordsToTable(const QStringList& records);
// A UserRecord collection as a table of the users view's columns.
ResultTable userRecordsToTable(const QStringList& records);

} // namespace cafe::admin
