/*
 * Registers pictures of single counter dialogs without starting a counter: an entry is a name and
 * a lambda that builds its window when called. The lambdas first put the process-wide state in
 * ModGlobal and SettingsStore on the demo cafe through onDemo, then create a window on the heap,
 * fill it and return it unshown to the caller. Because that state is shared between pictures, a
 * new entry has to go through onDemo as well before it builds its window.
 */
#include "tools/screenshots/DemoCafe.h"
#include "tools/screenshots/Shot.h"
#include "tools/screenshots/ShotSupport.h"

#include "admin/core/ModGlobal.h"
#include "admin/core/StatusPanel.h"
#include "admin/core/modDataAccess.h"
#include "admin/windows/CounterDialogs.h"
#include "common/SettingsStore.h"
#include "engine/Registration.h"

#include <QHash>
#include <QTabWidget>

namespace cafe::screenshots {

namespace {

admin::StatusPanel& panel()
{
    return shotPanel();
}

// Clears ModGlobal before setting it, so that values from an earlier picture do not carry over; in
// the other order the demo's own values would be lost.
void onDemo(const DemoCafe& demo)
{
    KolmDataEngine::registerClasses();
    SettingsStore::setRootFolder(demo.folder());
    admin::ModGlobal::clear();
    admin::ModGlobal::setDataBasePath(demo.locator());
    admin::ModGlobal::setServerName(QStringLiteral("localhost"));
    admin::ModGlobal::setOrderTimerInterval(30000);
    admin::ModGlobal::setBeepOnNewOrder(true);
    admin::ModGlobal::setLoggedInSecurityLevel(0);
}

QWidget* appConfig(const DemoCafe& demo, int tab, const QString& locator = {})
{
    onDemo(demo);
    // The tab pictures pass no locator and keep the demo's path; the PostgreSQL one replaces it
    // before the window is built and filled.
    if (!locator.isEmpty())
        admin::ModGlobal::setDataBasePath(locator);
    auto* w = new admin::frmAppConfig({shotPrompter(), shotData(), panel(), [] { return 0xC0C0C0u; },
        [] { return QStringList{"Kasse", "Buero"}; }, [] { return false; }});
    w->presenter().fillAppConfig();
    // The tabs are counted from 1 here and in the picture names, but from 0 in QTabWidget: tab 5
    // is index 4.
    w->findChild<QTabWidget*>(QStringLiteral("TabStrip"))->setCurrentIndex(tab - 1);
    admin::ModGlobal::setDataBasePath(demo.locator());
    return w;
}

} // namespace

void addCounterDialogShots(QList<Shot>& shots)
{
    // The lambda copies `tab`, since it runs after the loop has ended.
    for (int tab = 1; tab <= 5; ++tab)
        shots.append({QStringLiteral("zorvane-appconfig-tab%1").arg(tab),
            [tab](const DemoCafe& demo) { return appConfig(demo, tab); }});
    shots.append({QStringLiteral("zorvane-appconfig-postgresql"),
        [](const DemoCafe& demo) { return appConfig(demo, 1, postgresUrlLocator()); }});
    shots.append({QStringLiteral("zorvane-cafeinformation"), [](const DemoCafe& demo) -> QWidget* {
                      onDemo(demo);
                      auto* w = new admin::frmCafeInformation(panel(), shotPrompter());
                      admin::CafeInformation::fillCafeInformation(
                          shotData().dbGetCafeInformation(), *w, shotPrompter());
                      // These come after the fill, so they replace whatever the database gave for
                      // the four fields.
                      w->setField(QStringLiteral("txtCafeName"), QStringLiteral("Cafe Central"));
                      w->setField(QStringLiteral("txtOwnerName"), QStringLiteral("Central GmbH"));
                      w->setField(QStringLiteral("txtOpeningTimeStart"), QStringLiteral("09:00"));
                      w->setField(QStringLiteral("txtOPeningTimeEnd"), QStringLiteral("23:00"));
                      return w;
                  }});
    shots.append({QStringLiteral("zorvane-codebuilder"), [](const DemoCafe& demo) -> QWidget* {
                      onDemo(demo);
                      SettingsStore::saveSetting(QStringLiteral("Zorvane"), QStringLiteral("DataBase"),
                          QStringLiteral("DataBaseName"), demo.locator());
                      auto* w = new admin::frmCodeBuilder();
                      w->setField(QStringLiteral("txtObjectName"), QStringLiteral("Tbl_Stocks"));
                      w->presenter().run(QStringLiteral("mnuToolsBuildInsertQuery"));
                      w->presenter().run(QStringLiteral("mnuToolsBuildUpdateQuery"));
                      return w;
                  }});
}

} // namespace cafe::screenshots
