/*
 * Starts the diagnosis as a Qt program, handing its window the system's resolver and the ICMP
 * pinger.
 */
#include "common/QtTranslations.h"
#include "tools/diagnosis/window/DiagnosisWindow.h"
#include "ui/ButtonRoom.h"
#include "ui/CafeIcons.h"
#include "ui/WidgetPrompter.h"

#include "common/VersionRecord.h"

#include <QApplication>

CAFE_VERSION_RECORD(KolmDiagnosis, cafe::kReleaseMajor, cafe::kReleaseMinor, cafe::kReleaseBuild, cafe::kReleaseRevision)

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    cafe::installQtTranslations(app);
    cafe::setProgramIcon(QStringLiteral("network-wired"));
    cafe::giveButtonsRoom();
    cafe::WidgetPrompter prompter;
    // Declared ahead of the window, so that resolver and pinger outlive it: locals are destroyed
    // in reverse order.
    cafe::diagnosis::SystemHostResolver resolver;
    cafe::diagnosis::IcmpPinger pinger;
    cafe::diagnosis::DiagnosisWindow window(prompter, resolver, pinger);
    prompter.setParent(&window);
    window.show();
    return app.exec();
}
