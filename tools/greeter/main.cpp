// LightDM's greeter on a workstation, run as LightDM's greeter user when the display manager's session has ended:
// a black screen over every monitor and, at once, the automatic login again.
#include "tools/greeter/login/Relogin.h"
#include "tools/greeter/window/BlankScreens.h"

#include <QApplication>

#include <cstdio>

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("ZorvaneGreeter"));
    cafe::greeter::BlankScreens screens;
    // Whatever the daemon answers, the greeter stays black until the display manager ends it: a greeter that exits
    // is a failed one, and the display manager would show another.
    cafe::greeter::Relogin relogin([](const std::string& what) {
        std::fprintf(stderr, "ZorvaneGreeter: %s\n", what.c_str());
    });
    relogin.start();
    return app.exec();
}
