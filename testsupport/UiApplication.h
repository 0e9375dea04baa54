#pragma once

#include <QApplication>

namespace cafe::test {

// The one QApplication of a widget test program, made on first use (the tests run offscreen). It is never
// destroyed: a static one would go after Qt's own globals (Qt Sql's among them) and crash the program's exit.
inline QApplication& uiApplication()
{
    if (auto* app = qobject_cast<QApplication*>(QCoreApplication::instance()))
        return *app;
    static int argc = 1;
    static char name[] = "cafe_tests";
    static char* argv[] = {name, nullptr};
    static auto* app = new QApplication(argc, argv);
    return *app;
}

} // namespace cafe::test
