#pragma once

#include <QApplication>
#include <QCoreApplication>

namespace cafe::admin::test {

// One application for the whole test program, never destroyed: its end would race the static state of Qt.
inline QApplication& testApp()
{
    static int argc = 1;
    static char arg0[] = "zorvane_windows_tests";
    static char* argv[] = {arg0, nullptr};
    static auto* app = new QApplication(argc, argv);
    return *app;
}

// Runs what the windows left for later: deferred deletions and posted events.
inline void settle()
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
}

} // namespace cafe::admin::test
