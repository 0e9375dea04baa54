#pragma once

class QApplication;

namespace cafe::client {

// ZorvaneClient: takes its name beside the watchdog, builds the real services, runs Main and the event loop.
int runClient(QApplication& app);

} // namespace cafe::client
