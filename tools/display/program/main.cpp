#include "common/QtTranslations.h"
#include "engine/Registration.h"
#include "tools/display/window/StartWindow.h"
#include "ui/ButtonRoom.h"
#include "ui/CafeIcons.h"
#include "ui/WidgetPrompter.h"

#include "common/VersionRecord.h"

#include <QApplication>

CAFE_VERSION_RECORD(KolmDisplay, cafe::kReleaseMajor, cafe::kReleaseMinor, cafe::kReleaseBuild, cafe::kReleaseRevision)

int main(int argc, char* argv[])
{
    // Staying on top and minimising are promised under X11 only; a Wayland session runs it through XWayland.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "xcb");
    QApplication app(argc, argv);
    cafe::installQtTranslations(app);
    cafe::setProgramIcon(QStringLiteral("preferences-desktop-display"));
    cafe::giveButtonsRoom();
    cafe::KolmDataEngine::registerClasses();
    cafe::SystemClock clock;
    cafe::WidgetPrompter prompter;
    cafe::display::StartWindow window(prompter, clock);
    prompter.setParent(&window);
    window.show();
    return app.exec();
}
