/*
 * Runs the counter from the display check to the end of the event loop. The services live on the
 * stack and are declared before the flow that uses them, so they outlive it. The quit request is
 * connected before the flow starts, so one sent during the start is not missed.
 */
#include "admin/windows/RunZorvane.h"

#include "admin/reports/CounterReports.h"
#include "admin/windows/CounterMain.h"
#include "admin/windows/ZorvaneFlow.h"
#include "common/Clock.h"
#include "platform/report/ReportPreview.h"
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
    // Closing the last window does not end the event loop; quitRequested does.
    app.setQuitOnLastWindowClosed(false);

    WidgetPrompter prompter;
    SystemClock clock;

    report::PreviewReportViewer reportViewer([] { return QApplication::activeWindow(); });
    reports::CounterReports reports(reportViewer, prompter);
    ZorvaneFlow flow(prompter, clock, &reports);
    // A closed preview waits in the counter for the keys typed right behind its close.
    reportViewer.setKeepClosed([&flow](QWidget& closed) {
        if (CounterMain* counter = flow.counter())
            counter->closedWindows().keep(&closed);
        else
            closed.deleteLater();
    });
    endWhenRequested(flow);
    flow.start();
    return app.exec();
}

void endWhenRequested(ZorvaneFlow& flow)
{
    // Queued because exit() has no effect while no event loop runs: a request sent during start()
    // waits until app.exec() handles it.
    QObject::connect(&flow, &ZorvaneFlow::quitRequested, &flow, [] { QCoreApplication::exit(0); }, Qt::QueuedConnection);
}

} // namespace cafe::admin
