#include "tools/screenshots/DemoCafe.h"
#include "tools/screenshots/Shot.h"
#include "tools/screenshots/ShotSupport.h"

#include "admin/core/AboutPresenter.h"
#include "admin/core/AdminSettings.h"
#include "admin/core/FirstRunPresenter.h"
#include "admin/core/LoginPresenter.h"
#include "admin/core/SplashPresenter.h"
#include "admin/windows/frmAbout.h"
#include "admin/windows/frmFirstRun.h"
#include "admin/windows/frmLogin.h"
#include "admin/windows/frmSplash.h"
#include "common/Clock.h"
#include "common/SettingsStore.h"
#include "engine/Registration.h"

#include <QMessageBox>

namespace cafe::screenshots {

namespace {

// The presenter lives as long as its window.
template <class Window, class Presenter>
QWidget* windowWith(Presenter* presenter)
{
    auto* window = new Window(*presenter);
    presenter->setParent(window);
    return window;
}

// The first-run window proposing `locator`, from the demo's settings rather than those of whoever takes the shots.
QWidget* firstRun(const DemoCafe& demo, const QString& locator)
{
    SettingsStore::setRootFolder(demo.folder());
    admin::AdminSettings::writeDataBaseName(locator);
    QWidget* window = windowWith<admin::frmFirstRun>(new admin::FirstRunPresenter(shotPrompter()));
    admin::AdminSettings::writeDataBaseName(demo.locator());
    return window;
}

} // namespace

// The counter program's start windows: splash, login, first run and about box (the main window: CounterShots).
void addZorvaneShots(QList<Shot>& shots)
{
    KolmDataEngine::registerClasses();
    shots.append({QStringLiteral("zorvane_splash"), [](const DemoCafe&) -> QWidget* {
                      return windowWith<admin::frmSplash>(new admin::SplashPresenter(shotClock()));
                  }});
    shots.append({QStringLiteral("zorvane_login"), [](const DemoCafe&) -> QWidget* {
                      return windowWith<admin::frmLogin>(new admin::LoginPresenter(shotPrompter(), shotData()));
                  }});
    shots.append({QStringLiteral("zorvane_firstrun"), [](const DemoCafe& demo) -> QWidget* {
                      return firstRun(demo, demo.locator());
                  }});
    shots.append({QStringLiteral("zorvane_firstrun_postgresql"), [](const DemoCafe& demo) -> QWidget* {
                      return firstRun(demo, postgresKeyValueLocator());
                  }});
    shots.append({QStringLiteral("zorvane_about"), [](const DemoCafe&) -> QWidget* {
                      static admin::AboutPresenter about({});
                      return new admin::frmAbout(about);
                  }});
    // A question box as the closing question shows it, with Qt's own buttons in the cafe's language.
    shots.append({QStringLiteral("zorvane_question_box"), [](const DemoCafe&) -> QWidget* {
                      return new QMessageBox(QMessageBox::Question, QStringLiteral("Zorvane"),
                          QStringLiteral("Wollen Sie das Administrationskit wirklich beenden?"),
                          QMessageBox::Yes | QMessageBox::No);
                  }});
}

} // namespace cafe::screenshots
