#pragma once

#include <chrono>

class QApplication;

namespace cafe::client {

// ZorvaneClient: takes its name beside the watchdog, ends a session that a killed client of this computer left
// open, builds the real services, runs Main and the event loop. When Qt ends the program for a broken X
// connection, the program starts again in its own process, and that start ends the running session.
int runClient(QApplication& app);

// A grabbed X server leaves every new connection unanswered: a client that has not opened its display and shown
// its lock within the limit says so and ends, and its runner ends the customer's session before the next start.
inline constexpr std::chrono::seconds DisplayLimit {20};
void startDisplayLimit();
// The lock shows (or the display is given up): the limit no longer applies.
void displayLimitMet();

// The X display can be opened as Qt would open it (always true on another platform than xcb).
bool displayReachable();
// A client that cannot open the display: ends what this computer left open and fails, so the runner tries again.
int runWithoutDisplay();

} // namespace cafe::client
