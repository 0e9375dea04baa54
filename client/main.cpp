// ZorvaneClient: the workstation client.
#include "client/program/ClientProgram.h"
#include "client/program/StaffPassword.h"
#include "common/QtTranslations.h"
#include "common/VersionRecord.h"
#include "ui/ButtonRoom.h"
#include "ui/CafeIcons.h"

#include <QApplication>
#include <QTextStream>

#include <cstdio>
#include <cstring>

#include <unistd.h>

CAFE_VERSION_RECORD(ZorvaneClient, 3, 0, 0, 1)

int main(int argc, char* argv[])
{
    if (argc == 2 && std::strcmp(argv[1], "--set-staff-password") == 0) {
        // Set-up from a terminal or a script: no display needed.
        QCoreApplication app(argc, argv);
        QTextStream input(stdin);
        QTextStream errors(stderr);
        return cafe::client::storeStaffPassword(input, errors);
    }
    cafe::client::startDisplayLimit();
    if (!cafe::client::displayReachable()) {
        QCoreApplication app(argc, argv);
        QCoreApplication::setApplicationName(QStringLiteral("ZorvaneClient"));
        return cafe::client::runWithoutDisplay();
    }
    // The page view's browser shares its GL contexts; it must be said before the application exists.
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    // The browser's sandbox cannot run as root.
    if (::geteuid() == 0 && qEnvironmentVariableIsEmpty("QTWEBENGINE_CHROMIUM_FLAGS"))
        qputenv("QTWEBENGINE_CHROMIUM_FLAGS", "--no-sandbox");
    QApplication app(argc, argv);
    cafe::installQtTranslations(app);
    cafe::setProgramIcon(QStringLiteral("computer"));
    cafe::giveButtonsRoom();
    QCoreApplication::setApplicationName(QStringLiteral("ZorvaneClient"));
    return cafe::client::runClient(app);
}
