#pragma once

#include <QApplication>

namespace cafe::test {

// One application object for the tests of a program that need one (widgets, processes).
inline QApplication& testApp()
{
    static int argc = 1;
    static char name[] = "tooltest";
    static char* argv[] = {name, nullptr};
    // Never destroyed: tearing it down among the other statics at exit crashes.
    static QApplication* app = new QApplication(argc, argv);
    return *app;
}

} // namespace cafe::test
