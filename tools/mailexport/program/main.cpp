/*
 * Starts the application with its translations and icon, builds one prompter and one window, and
 * runs the event loop.
 */
#include "common/QtTranslations.h"
#include "tools/mailexport/window/MailWindow.h"
#include "ui/ButtonRoom.h"
#include "ui/CafeIcons.h"
#include "ui/WidgetPrompter.h"

#include "common/VersionRecord.h"

#include <QApplication>

CAFE_VERSION_RECORD(KolmMail, cafe::kReleaseMajor, cafe::kReleaseMinor, cafe::kReleaseBuild, cafe::kReleaseRevision)

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    cafe::installQtTranslations(app);
    cafe::setProgramIcon(QStringLiteral("mail-send"));
    cafe::giveButtonsRoom();
    cafe::WidgetPrompter prompter;
    cafe::mailexport::MailWindow window(prompter);
    // The window takes the prompter in its constructor, so the prompter can learn of the window
    // only afterwards.
    prompter.setParent(&window);
    window.show();
    return app.exec();
}
