// ZorvaneClient: the workstation client.
#include "client/program/ClientProgram.h"
#include "common/QtTranslations.h"
#include "common/VersionRecord.h"
#include "ui/CafeIcons.h"

#include <QApplication>

#include <unistd.h>

CAFE_VERSION_RECORD(ZorvaneClient, 3, 0, 0, 1)

int main(int argc, char* argv[])
{
    // The page view's browser shares its GL contexts; it must be said before the application exists.
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    // The browser's sandbox cannot run as root.
    if (::geteuid() == 0 && qEnvironmentVariableIsEmpty("QTWEBENGINE_CHROMIUM_FLAGS"))
        qputenv("QTWEBENGINE_CHROMIUM_FLAGS", "--no-sandbox");
    QApplication app(argc, argv);
    cafe::installQtTranslations(app);
    cafe::setProgramIcon(QStringLiteral("computer"));
    QCoreApplication::setApplicationName(QStringLiteral("ZorvaneClient"));
    return cafe::client::runClient(app);
}
