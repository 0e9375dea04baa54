#pragma once

#include <QString>

namespace cafe::admin {

// The rate text of the status bar: the workstations' rate text, with the hourly rate in brackets when the
// text does not show it already. Every failure is skipped.
QString getRateDisplayText();
// The same from what was read: the engine's rate display and the cafe rate per hour.
QString rateDisplayText(QString display, double ratePerHour);

} // namespace cafe::admin
