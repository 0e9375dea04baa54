#pragma once

class QApplication;

namespace cafe::admin {

// Builds the real services once (engine classes, system clock, message boxes) and runs the program.
// Without a graphical display it says so on standard error and returns 1.
int runZorvane(QApplication& app);

} // namespace cafe::admin
