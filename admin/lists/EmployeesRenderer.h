#pragma once

#include "admin/core/ListModel.h"
#include "admin/lists/RenderFrame.h"

#include <QStringList>

#include <optional>

namespace cafe::admin {

// Grid widths of the two windows' designs, used until their widgets report the current ones.
constexpr int employeesDesignWidthTwips = 12000;
constexpr int employeeLogDesignWidthTwips = 9300;

// Fills frmEmployees' grid from EmployeeRecord strings (13 columns, the ID hidden) and shows it. The stored
// password and level are never shown.
void renderEmployees(const QStringList& employees, RenderServices& services);

// The hours of one work-time entry as the log shows them: "N/A" for an open entry, else the seconds between
// start and end over 3600 to two places, ties to even. Nothing when a date does not read.
std::optional<QString> employeeLogHours(const QString& dateStart, const QString& dateEnd);

// Fills frmEmployeeLog's grid from EmployeeLogRecord strings and shows it modally. Stops at the first entry
// whose dates do not read, with the render error; the rows before it stay and the window is not shown.
void renderEmployeeLog(const QStringList& entries, RenderServices& services);

} // namespace cafe::admin
