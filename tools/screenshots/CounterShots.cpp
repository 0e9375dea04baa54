/*
 * Pictures the counter's main window in several states, and its progress and unlock windows.
 * Entries start a counter through counterOn, bring it into the wanted state and then go one of two
 * ways. Pictures of the main window are turned into pixels and returned as a label, with the real
 * windows hidden. The progress and unlock entries hide the main window and return a live window,
 * which becomes the parent of the counter it still reads from.
 */
#include "tools/screenshots/DemoCafe.h"
#include "tools/screenshots/Shot.h"
#include "tools/screenshots/ShotSupport.h"

#include "admin/core/MainWindow.h"
#include "admin/core/ProgressWindow.h"
#include "admin/core/UnlockApplication.h"
#include "admin/core/modGeneral.h"
#include "admin/windows/CounterMain.h"
#include "admin/windows/frmMain.h"
#include "admin/windows/frmNewOrder.h"
#include "admin/windows/frmProgress.h"
#include "admin/windows/frmUnlockApplication.h"
#include "platform/Database.h"

#include <QApplication>
#include <QEventLoop>
#include <QPainter>
#include <QScreen>
#include <QTest>

namespace cafe::screenshots {

namespace {

admin::CounterMain& counterOn(const DemoCafe& demo)
{
    return startCounter(demo);
}

// A still of the main window with its child windows and the notice where it floats.
QWidget* counterStill(admin::CounterMain& counter, bool withNotice)
{
    // Pending events are handled first, so that the grab shows the child windows as they finally
    // stand.
    QApplication::processEvents();
    QPixmap picture = counter.window().grab();
    if (withNotice) {
        // The grab of the main window does not contain the notice, a window of its own, so it is
        // painted in, 24 from the right edge and 40 from the bottom. In a picture of 1024 x 768 a
        // notice of 300 x 100 starts at 700, 628.
        QPainter painter(&picture);
        const QPixmap notice = counter.notice().grab();
        painter.drawPixmap(picture.width() - notice.width() - 24, picture.height() - notice.height() - 40, notice);
    }
    // Hidden once the pixels are taken, so that neither window stays on the screen for a later
    // picture, above all one that grabs the whole screen.
    counter.window().hide();
    counter.notice().hide();
    return pictureLabel(picture, &counter);
}

} // namespace

void addCounterShots(QList<Shot>& shots)
{
    shots.append({QStringLiteral("counter_main_new_order"), [](const DemoCafe& demo) -> QWidget* {
                      admin::CounterMain& counter = counterOn(demo);
                      pollOrders(counter);
                      // Called by hand after the poll, so the picture does not have to wait for
                      // the timer to fire.
                      counter.presenter().TimerBlink_Timer();
                      return counterStill(counter, true);
                  }});
    // The main window as the screen shows it: with the frame of the window manager (when one runs) and nothing of
    // what lies below the screen's edge, so a window taller than its work area shows.
    shots.append({QStringLiteral("counter_main_on_screen"), [](const DemoCafe& demo) -> QWidget* {
                      admin::CounterMain& counter = counterOn(demo);
                      QWidget& window = counter.window();
                      // Under a window manager: until it framed the window and the fit took the frame in; without
                      // one the window stands as it is.
                      if (QTest::qWaitForWindowExposed(&window, 5000))
                          (void)QTest::qWaitFor(
                              [&window] { return window.frameGeometry() != window.geometry(); }, 2000);
                      // Both waits above have a limit, 5 seconds for the exposure and 2 for the
                      // frame, and neither result stops the picture; without a window manager the
                      // code simply goes on.
                      QApplication::processEvents();
                      QScreen* screen = window.screen();
                      // Window 0 stands for the whole screen, so the frame and whatever else is
                      // visible come along. The window must therefore stay shown until this line
                      // is done. Without a screen only the window itself is grabbed, without its
                      // frame.
                      const QPixmap picture = screen ? screen->grabWindow(0) : window.grab();
                      window.hide();
                      counter.notice().hide();
                      return pictureLabel(picture, &counter);
                  }});
    shots.append({QStringLiteral("counter_accounts"), [](const DemoCafe& demo) -> QWidget* {
                      admin::CounterMain& counter = counterOn(demo);
                      counter.general().showAllAccounts();
                      return counterStill(counter, false);
                  }});
    // The accounts at the computers as the counter sees them in the afternoon; the demo's rows are left as they were.
    shots.append({QStringLiteral("counter_online_users"), [](const DemoCafe& demo) -> QWidget* {
                      Database db = Database::open(demo.locator());
                      const QDateTime login(QDate(2026, 3, 14), QTime(14, 7, 31));
                      // Logins are 21 minutes apart, from 14:28:31 for account 1 to 15:31:31 for
                      // account 4. Expiry moves on by 30 days each, from 13 April to 12 July, and
                      // accounts 1 and 3 may make calls, so the rows differ in each of these
                      // columns.
                      for (qint64 id = 1; id <= 4; ++id)
                          db.exec(QStringLiteral("UPDATE Tbl_Accounts SET LoggedIn = 1, LastComputer = ?, "
                                                 "LastLogin = ?, DateExpiring = ?, AllowPhoneCalls = ? WHERE ID = ?"),
                              {QStringLiteral("PC0%1").arg(id), login.addSecs(id * 1260), login.addDays(30 * id),
                                  id % 2 == 1, id});
                      admin::CounterMain& counter = counterOn(demo);
                      counter.general().showLoggedInUsers();
                      QWidget* still = counterStill(counter, false);
                      // Without a WHERE this resets every account, not just the four. The label
                      // already holds finished pixels, so the reset cannot change the picture.
                      db.exec(QStringLiteral("UPDATE Tbl_Accounts SET LoggedIn = 0, LastComputer = NULL, LastLogin = "
                                             "NULL, DateExpiring = NULL, AllowPhoneCalls = 0"));
                      return still;
                  }});
    shots.append({QStringLiteral("counter_progress"), [](const DemoCafe& demo) -> QWidget* {
                      admin::CounterMain& counter = counterOn(demo);
                      counter.progress().begin();
                      counter.progress().setMinimum(1);
                      // With the range from 1 to 5001 the value 1709 is 1708 of 5000 steps, a bar
                      // about 34 % full; the guest number in the text below matches that value.
                      counter.progress().setMaximum(5001);
                      counter.progress().setValue(1709);
                      counter.progress().setLblRender(QStringLiteral("Anzeige: guest1709"));
                      counter.window().hide();
                      auto* window = new admin::frmProgress(counter.progress());
                      // The window reads the counter's progress, so the counter has to outlive it.
                      // As a Qt child it is deleted with the window, after the window's own
                      // destructor has run.
                      counter.setParent(window);
                      return window;
                  }});
    shots.append({QStringLiteral("counter_unlock"), [](const DemoCafe& demo) -> QWidget* {
                      admin::CounterMain& counter = counterOn(demo);
                      counter.window().hide();
                      auto* unlock = new admin::UnlockApplication(counter.presenter(), shotPrompter());
                      auto* window = new admin::frmUnlockApplication(*unlock);
                      // Attached before the counter, whose presenter it uses: Qt deletes children
                      // in the order they were attached, so this object goes first.
                      unlock->setParent(window);
                      counter.setParent(window);
                      return window;
                  }});
}

} // namespace cafe::screenshots
