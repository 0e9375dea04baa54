#pragma once

#include <QApplication>

namespace cafe::test {

// The one QApplication of a widget test program, made on first use (the tests run offscreen).
inline QApplication& uiApplication()
{
    if (auto* app = qobject_cast<QApplication*>(QCoreApplication::instance()))
        return *app;
    static int argc = 1;
    static char name[] = "cafe_tests";
    static char* argv[] = {name, nullptr};
    static QApplication app(argc, argv);
    return app;
}

} // namespace cafe::test
