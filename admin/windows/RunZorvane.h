#pragma once

class QApplication;

namespace cafe::admin {

class ZorvaneFlow;

// Builds the real services once (engine classes, system clock, message boxes) and runs the program.
// Without a graphical display it says so on standard error and returns 1.
int runZorvane(QApplication& app);

// Ends the program when the flow asks: every event loop ends, a modal dialog's included, and none starts after,
// whatever a window's close box says. A dialog that keeps its close box shut (the unlock dialog)
// made a quit wait on the staff.
void endWhenRequested(ZorvaneFlow& flow);

} // namespace cafe::admin
