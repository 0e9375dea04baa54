#include "admin/windows/RunZorvane.h"

#include "admin/core/modDataAccess.h"
#include "admin/windows/UnavailableReports.h"
#include "admin/windows/ZorvaneFlow.h"
#include "common/Clock.h"
#include "ui/WidgetPrompter.h"

#include <QApplication>
#include <QGuiApplication>
#include <QTextStream>

namespace cafe::admin {

int runZorvane(QApplication& app)
{
    const QString platform = QGuiApplication::platformName();
    if (platform == QLatin1String("offscreen") || platform == QLatin1String("minimal")) {
        QTextStream(stderr) << "Zorvane needs a graphical display (platform \"" << platform << "\").\n";
        return 1;
    }
    app.setApplicationName(QStringLiteral("Zorvane"));
    app.setQuitOnLastWindowClosed(false);

    WidgetPrompter prompter;
    SystemClock clock;
    UnavailableReports reports(prompter);
    modDataAccess::setPrompter(&prompter);
    modDataAccess::setHourglass([](bool on) {
        if (on)
            QGuiApplication::setOverrideCursor(Qt::WaitCursor);
        else
            QGuiApplication::restoreOverrideCursor();
    });

    ZorvaneFlow flow(prompter, clock);
    QObject::connect(&flow, &ZorvaneFlow::quitRequested, &app, &QCoreApplication::quit, Qt::QueuedConnection);
    flow.start();
    const int rc = app.exec();
    modDataAccess::setPrompter(nullptr);
    modDataAccess::setHourglass({});
    return rc;
}

} // namespace cafe::admin
