/*
 * Registers the pictures of the counter's customer windows: the user editor on three tabs, account
 * creation, the users list with its context menu, and the list of free accounts. Each entry pairs
 * a name with a lambda, and the work happens when that lambda is called with a DemoCafe. The
 * lambdas all begin in customerCounter, which sets the language and logs in before the counter
 * starts. Dialog shots build a presenter and a widget around it, while list shots drive the main
 * window itself.
 */
#include "tools/screenshots/DemoCafe.h"
#include "tools/screenshots/Shot.h"
#include "tools/screenshots/ShotSupport.h"

#include "admin/core/ListWindow.h"
#include "admin/core/ModGlobal.h"
#include "admin/core/modGeneral.h"
#include "admin/windows/CounterMain.h"
#include "admin/windows/CounterOperations.h"
#include "admin/windows/frmAccountCreation.h"
#include "admin/windows/frmMain.h"
#include "admin/windows/frmNewUser.h"
#include "platform/Database.h"

#include <QApplication>
#include <QLocale>
#include <QMenu>
#include <QPainter>
#include <QTableView>

namespace cafe::screenshots {

namespace {

admin::CounterMain& customerCounter(const DemoCafe& demo)
{
    // The default locale is process-wide and reaches only QLocale objects made by default
    // afterwards, so it is set before the counter exists. It stays German for whatever runs later.
    QLocale::setDefault(QLocale(QStringLiteral("de_DE")));
    logInToCounter(demo);
    admin::CounterMain* counter = &startLoggedInCounter();
    return *counter;
}

// Fills a presenter field by field, activates it and pictures the widget that shows it. tab counts
// from 1, as the caller's loop passes 1 to 3.
QWidget* customerEditorShot(const DemoCafe& demo, int tab)
{
    admin::CounterMain& counter = customerCounter(demo);
    // The editor is the subject here, so the main window goes out of sight. It still serves as the
    // editor's parent.
    counter.window().hide();
    auto* presenter = new admin::NewUser({shotPrompter(), counter.presenter(), nullptr}, operationsOf(counter));
    auto* widget = new admin::frmNewUser(*presenter, &counter.window());
    // The widget holds a reference to the presenter, so the presenter must live as long. As a
    // child it is deleted with the widget, after the widget's own destructor body has run.
    presenter->setParent(widget);
    presenter->setAction(QStringLiteral("CreateUser"));
    presenter->setCaption(QStringLiteral("Neuen User erstellen"));
    const QList<QPair<const char*, const char*>> fields{{"txtFirstName", "Anna"}, {"txtLastName", "Muster"},
        {"txtAge", "12.03.1985"}, {"txtPhoneNumber", "089 123456"}, {"txtMobileNumber", "0171 9876543"},
        {"txtEmailAddress", "anna@muster.de"}, {"txtHomePage", "www.muster.de"}, {"txtStreet", "Hauptstr. 5"},
        {"txtZip", "80331"}, {"txtCity", "München"}, {"txtCountry", "Deutschland"}};
    // Field names are plain ASCII, but a value such as München is UTF-8 in the source and would
    // come out garbled through Latin-1.
    for (const auto& [name, value] : fields)
        presenter->setField(QLatin1String(name), QString::fromUtf8(value));
    // The tab and all fields are set before Form_Activate, and the widget is shown last, so it
    // first appears with its content in place.
    presenter->setField(QStringLiteral("TabStrip"), tab);
    presenter->Form_Activate();
    widget->show();
    return still(*widget, &counter);
}

} // namespace

void addCustomerShots(QList<Shot>& shots)
{
    // tab is captured by value because the loop variable is gone by the time a shot runs. The
    // names run from counter_new_user_1 to counter_new_user_3.
    for (int tab = 1; tab <= 3; ++tab)
        shots.append({QStringLiteral("counter_new_user_%1").arg(tab),
            [tab](const DemoCafe& demo) { return customerEditorShot(demo, tab); }});
    shots.append({QStringLiteral("counter_account_creation"), [](const DemoCafe& demo) -> QWidget* {
                      admin::CounterMain& counter = customerCounter(demo);
                      counter.window().hide();
                      // Follows the same order as customerEditorShot: presenter, widget, parent,
                      // activate, show. No fields are set here, so the picture has the dialog's
                      // own starting values.
                      auto* presenter = new admin::AccountCreation(
                          {shotPrompter(), counter.presenter(), nullptr}, operationsOf(counter), counter.general());
                      auto* widget = new admin::frmAccountCreation(*presenter, &counter.window());
                      presenter->setParent(widget);
                      presenter->Form_Activate();
                      widget->show();
                      return still(*widget, &counter);
                  }});
    shots.append({QStringLiteral("counter_users_context_menu"), [](const DemoCafe& demo) -> QWidget* {
                      admin::CounterMain& counter = customerCounter(demo);
                      counter.general().showAllUsers();
                      if (admin::ListWindow* w = counter.windows().find(QStringLiteral("frmUsers")))
                          w->list().setCurrentRow(1);
                      // The second pass picks up events that handlers of the first one may have
                      // posted, so the list has settled before the window is grabbed.
                      QApplication::processEvents();
                      QApplication::processEvents();
                      // grab() renders the window and its child widgets. An open menu is a window
                      // of its own and would be missing, so it is painted on below.
                      QPixmap picture = counter.window().grab();
                      auto* users = counter.window().findChild<QWidget*>(QStringLiteral("frmUsers"));
                      // The search starts at the users list and not at the main window, which has
                      // a menu of the same name. If the list, menu or table is not found, the
                      // picture stays the plain window.
                      auto* menu = users ? users->findChild<QMenu*>(QStringLiteral("mnuAccounts")) : nullptr;
                      auto* list = users ? users->findChild<QTableView*>(QStringLiteral("List")) : nullptr;
                      if (menu && list) {
                          // popup() wants screen coordinates, so the point inside the table is
                          // mapped to the screen first.
                          menu->popup(list->viewport()->mapToGlobal(QPoint(160, 40)));
                          QApplication::processEvents();
                          QPainter painter(&picture);
                          // Turns the menu's screen position into a position in the picture. With
                          // the window at (100, 50) and the menu at (300, 200), it is drawn at
                          // (200, 150).
                          painter.drawPixmap(menu->geometry().topLeft() - counter.window().mapToGlobal(QPoint(0, 0)),
                              menu->grab());
                          menu->hide();
                      }
                      counter.window().hide();
                      return pictureLabel(picture, &counter);
                  }});
    shots.append({QStringLiteral("counter_accounts_assign"), [](const DemoCafe& demo) -> QWidget* {
                      admin::CounterMain& counter = customerCounter(demo);
                      Database db = Database::open(demo.locator());
                      // Takes the two accounts with the highest IDs from their customers; straight
                      // after DemoCafe::fill these are lhofmann and tschulz. It must run before
                      // the list of free accounts is opened, and the change stays in the demo cafe
                      // for later shots that use it.
                      db.exec(QStringLiteral("UPDATE Tbl_Accounts SET UserID = 0 WHERE ID IN (SELECT ID FROM "
                                             "Tbl_Accounts ORDER BY ID DESC LIMIT 2)"));
                      counter.general().showFreeAccounts(QStringLiteral("AssignAccount"));
                      if (admin::ListWindow* w = counter.windows().find(QStringLiteral("frmAccounts")))
                          w->list().setCurrentRow(0);
                      return still(counter.window(), &counter);
                  }});
}

} // namespace cafe::screenshots
