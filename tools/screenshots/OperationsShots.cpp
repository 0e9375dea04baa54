/*
 * Registers pictures of the counter's main window with all accounts, its opened accounts menu, and
 * the tourist account dialog. Each lambda gets the counter's operations object from operationsOn
 * and reaches the counter as that object's parent. From there it drives the same operations,
 * dialogs and fillers the counter holds. The menu picture is put together from separate grabs, the
 * others are taken from one window.
 */
#include "tools/screenshots/DemoCafe.h"
#include "tools/screenshots/Shot.h"
#include "tools/screenshots/ShotSupport.h"

#include "admin/core/AdminSettings.h"
#include "admin/core/ModGlobal.h"
#include "admin/core/TouristAccount.h"
#include "admin/core/modDataAccess.h"
#include "admin/core/modGeneral.h"
#include "admin/core/modOperations.h"
#include "admin/windows/CounterMain.h"
#include "admin/windows/CounterOperations.h"
#include "admin/windows/frmMain.h"
#include "admin/windows/frmTouristAccount.h"

#include <QApplication>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>

namespace cafe::screenshots {

namespace {

// The counter with its operations, as after a login on the demo cafe.
admin::CounterOperations& operationsOn(const DemoCafe& demo)
{
    // The login and the cafe ID are global state and are in place before the counter starts.
    logInToCounter(demo);
    admin::ModGlobal::setCafeID(QStringLiteral("CC"));
    admin::CounterMain& counter = startLoggedInCounter();
    // The search is by type among the counter's direct children, and the result is dereferenced at
    // once. The counter must therefore own its CounterOperations directly; the casts of parent()
    // below rest on the same fact.
    return *counter.findChild<admin::CounterOperations*>(QString(), Qt::FindDirectChildrenOnly);
}

} // namespace

void addOperationsShots(QList<Shot>& shots)
{
    shots.append({QStringLiteral("counter_menus_toolbars"), [](const DemoCafe& demo) -> QWidget* {
                      admin::CounterOperations& operations = operationsOn(demo);
                      auto& counter = static_cast<admin::CounterMain&>(*operations.parent());
                      counter.general().showAllAccounts();
                      return still(counter.window(), &counter);
                  }});
    shots.append({QStringLiteral("counter_menu_accounts"), [](const DemoCafe& demo) -> QWidget* {
                      admin::CounterOperations& operations = operationsOn(demo);
                      auto& counter = static_cast<admin::CounterMain&>(*operations.parent());
                      auto* menu = counter.window().findChild<QMenu*>(QStringLiteral("mnuAccounts"));
                      auto* group = counter.window().findChild<QMenu*>(QStringLiteral("mnuViewAccountsGroup"));
                      QApplication::processEvents();
                      // The window is grabbed before the menus open, because they are windows of
                      // their own and are painted on afterwards.
                      QPixmap picture = counter.window().grab();
                      menu->popup(counter.window().mapToGlobal(QPoint(120, 24)));
                      // The group's place depends on where the first menu really landed, so that
                      // menu must be open already. A menu at (220, 74) that is 200 wide has its
                      // top right corner at (419, 74), and the group opens at (419, 94).
                      group->popup(menu->geometry().topRight() + QPoint(0, 20));
                      QApplication::processEvents();
                      {
                          // The block ends the painter before the picture is passed on.
                          QPainter painter(&picture);
                          // Menu positions are screen coordinates and the picture starts at the
                          // window's corner. With the window at (100, 50), a menu at (220, 74) is
                          // drawn at (120, 24).
                          const QPoint origin = counter.window().mapToGlobal(QPoint(0, 0));
                          painter.drawPixmap(menu->geometry().topLeft() - origin, menu->grab());
                          painter.drawPixmap(group->geometry().topLeft() - origin, group->grab());
                      }
                      // The menus are grabbed while still open, then closed from the inner one
                      // outwards.
                      group->hide();
                      menu->hide();
                      counter.window().hide();
                      return pictureLabel(picture, &counter);
                  }});
    shots.append({QStringLiteral("counter_tourist_account"), [](const DemoCafe& demo) -> QWidget* {
                      admin::CounterOperations& operations = operationsOn(demo);
                      auto& counter = static_cast<admin::CounterMain&>(*operations.parent());
                      admin::AdminSettings::writeTouristInfoHeader(QStringLiteral("Willkommen im Cafe Central"));
                      // Must come before the filler, which loads the account that ModGlobal names
                      // as the current one.
                      operations.operations().createTouristAccount(0, false);
                      auto& dialog = operations.dialogs().dialog(admin::TouristAccountDialog::formNameText());
                      operations.fillers().fillTouristAccount(shotData().dbGetTouristAccountByID(admin::ModGlobal::getCurrentAccountID()), dialog);
                      // Replaces the password field after filling, since the filler could
                      // overwrite a text set earlier. The picture thus shows the same password in
                      // each run.
                      dialog.setField(QStringLiteral("txtPassword"), QStringLiteral("K7P2XB"));
                      // The cast holds because the dialog was looked up under
                      // TouristAccountDialog's own form name.
                      static_cast<admin::TouristAccountDialog&>(dialog).Form_Activate();
                      // The widget is not made here but found under the main window, so the dialog
                      // lookup has to come first.
                      auto* widget = counter.window().findChild<admin::frmTouristAccount*>();
                      widget->show();
                      return still(*widget, &counter);
                  }});
}

} // namespace cafe::screenshots
