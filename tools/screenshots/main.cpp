/*
 * Builds a list of window recipes and saves a PNG of each window into one folder. Each recipe
 * makes its window from the same demo cafe, which is set up once and outlives them all. Paths of
 * saved pictures go to stdout, complaints to stderr. The exit code is 0 when every picture was
 * saved, 1 on a failure and 2 on wrong arguments.
 */
#include "tools/screenshots/DemoCafe.h"
#include "tools/screenshots/Shot.h"

#include "common/QtTranslations.h"
#include "platform/Database.h"
#include "ui/ButtonRoom.h"
#include "ui/CafeIcons.h"

#include <QApplication>
#include <QDir>
#include <QTest>
#include <QTextStream>
#include <QWidget>

#include <exception>
#include <memory>

using namespace cafe::screenshots;

namespace {

QList<Shot> allShots()
{
    QList<Shot> shots;
    addSmokeShots(shots);
    addToolShots(shots);
    addZorvaneShots(shots);
    addCounterShots(shots);
    addOperationsShots(shots);
    addBalanceShots(shots);
    addCounterPeopleShots(shots);
    addWorkstationShots(shots);
    addClientShots(shots);
    addPhoneShots(shots);
    addCounterDialogShots(shots);
    addCounterSalesShots(shots); // it pins the German locale
    addSalesDialogShots(shots);
    addReportShots(shots);
    addStockShots(shots);
    addWorkstationDialogShots(shots);
    addStockListShots(shots);
    addOrderShots(shots);
    addCustomerShots(shots);
    addReportDialogShots(shots);
    addStaffShots(shots);
    return shots;
}

// Shows the window, waits until it is on the screen and painted, and saves it.
bool take(const Shot& shot, const DemoCafe& demo, const QDir& folder, QTextStream& err)
{
    // Owned here, so each window is gone before the next shot is made.
    std::unique_ptr<QWidget> widget(shot.make(demo));
    if (!widget) {
        err << shot.name << ": no window made\n";
        return false;
    }
    widget->setWindowTitle(shot.name);
    widget->show();
    // A timeout is only a warning: grab() renders the widget itself, so the shot can still
    // succeed.
    if (!QTest::qWaitForWindowExposed(widget.get(), 5000))
        err << shot.name << ": the window was not exposed; saving what it paints\n";
    // Handles events still queued after the exposure, such as layout and paint requests, before
    // the picture is taken.
    QApplication::processEvents();
    const QString path = folder.filePath(shot.name + QStringLiteral(".png"));
    if (!widget->grab().save(path)) {
        err << shot.name << ": cannot write " << path << "\n";
        return false;
    }
    QTextStream(stdout) << path << "\n";
    return true;
}

} // namespace

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    cafe::installQtTranslations(app);
    // The counter's icon: child windows inside its frame are the only ones whose title bar is in a picture.
    cafe::setProgramIcon(QStringLiteral("applications-internet"));
    cafe::giveButtonsRoom();
    QTextStream err(stderr);
    // QApplication has already taken out Qt's own options: "-platform offscreen out" leaves just
    // "out".
    const QStringList args = app.arguments().mid(1);
    if (args.size() > 1 || (args.size() == 1 && args.first().startsWith(QLatin1Char('-')))) {
        err << "Usage: screenshots [folder]\nSaves a PNG of every window on a demo cafe into the folder "
               "(default: screenshots).\n";
        return 2;
    }
    QDir folder(args.value(0, QStringLiteral("screenshots")));
    // Makes missing parent folders too, and succeeds when the folder exists.
    if (!folder.mkpath(QStringLiteral("."))) {
        err << "screenshots: cannot make the folder " << folder.path() << "\n";
        return 1;
    }
    try {
        const DemoCafe demo;
        bool all = true;
        // take() stands left of the &&, so a failed shot does not keep later ones from being
        // tried.
        for (const Shot& shot : allShots())
            all = take(shot, demo, folder, err) && all;
        return all ? 0 : 1;
    } catch (const cafe::DbError& e) {
        err << "screenshots: error " << e.number() << ": " << e.text() << "\n";
    } catch (const std::exception& e) {
        err << "screenshots: " << e.what() << "\n";
    }
    // Reached only after an exception, which also ends the remaining shots.
    return 1;
}
