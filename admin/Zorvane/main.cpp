/*
 * Starts the program: it sets up memory and checks for a display before Qt exists, then prepares
 * the application's look and language, registers the engine's classes and returns the exit code of
 * the main run.
 */
#include "admin/windows/RunZorvane.h"
#include "common/FreedMemory.h"
#include "common/QtTranslations.h"
#include "engine/Registration.h"
#include "ui/ButtonRoom.h"
#include "ui/CafeIcons.h"

#include <QApplication>
#include <QGuiApplication>
#include <QTextStream>

#include <cstdlib>

int main(int argc, char* argv[])
{
    cafe::freedmemory::allocateInOneArena();
    // Without any display Qt would abort; say so plainly instead.
    if (qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY")
        && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        QTextStream(stderr) << "Zorvane needs a graphical display: neither DISPLAY nor WAYLAND_DISPLAY is set.\n";
        return 1;
    }
    // The display check has to precede this line, because constructing QApplication already
    // connects to the display.
    QApplication app(argc, argv);
    cafe::installQtTranslations(app);
    cafe::setProgramIcon(QStringLiteral("applications-internet"));
    cafe::giveButtonsRoom();
    cafe::KolmDataEngine::registerClasses();
    return cafe::admin::runZorvane(app);
}
