/*
 * Starts the counter's main window over a small cafe database and checks that its menus, toolbars
 * and dialogs reach the commands behind them. The tests build a CounterMain, most of them with a
 * CounterOperations on top, and then look up menus, actions and buttons by object name, so
 * renaming a control breaks them at run time and not at compile time. Prompts go to a scripted
 * prompter, and expectEmpty at the end of several tests checks its script. The later tests turn to
 * the form registry: which names it knows, how its dialogs are laid out and what an unknown name
 * does.
 */
#include "admin/core/ModGlobal.h"
#include "admin/core/modDataAccess.h"
#include "admin/windows/CounterMain.h"
#include "admin/windows/frmMain.h"
#include "common/SettingsStore.h"
#include "engine/Registration.h"
#include "schema/Schema.h"
#include "platform/Database.h"
#include "testsupport/LocaleGuard.h"
#include "testsupport/ManualClock.h"
#include "testsupport/ScriptedPrompter.h"
#include "CounterDatabase.h"

#include <QAction>
#include <QMap>
#include <QMenuBar>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <stdexcept>
#include "admin/windows/CounterOperations.h"
#include "admin/reports/CounterReports.h"
#include "platform/report/FakeReportViewer.h"

#include <QAction>
#include <QMenu>
#include <QToolBar>
#include <QToolButton>

namespace cafe::admin {
namespace {

// The main window with its operations on a small cafe database.
class MainMenuWindowTest : public test::CounterDatabaseTest {
protected:
    void SetUp() override
    {
        // The base set-up has to run first, because the inserts below open the database at its
        // path.
        CounterDatabaseTest::SetUp();
        ModGlobal::setCafeLongName(QStringLiteral("Cafe Central"));
        Database db = Database::open(path);
        db.exec(QStringLiteral("INSERT INTO Tbl_Users (LastName, FirstName) VALUES ('Muster', 'Max')"));
        // UserID 1 ties the account to the user inserted just above, so the order of the two
        // inserts matters.
        db.exec(QStringLiteral("INSERT INTO Tbl_Accounts (UserID, UserName, AccountType, AccountAmount, CurrentRate, "
                               "AllowPhoneCalls, LoggedIn) VALUES (1, 'max1', 'FLAT', 12.5, 0.05, 1, 0)"));
    }
};

TEST_F(MainMenuWindowTest, MenusToolbarsAndButtonsReachTheCommandsAndNothingWhileLocked)
{
    CounterMain counter(prompter, data, clock);
    CounterOperations operations(counter, prompter);
    counter.start();
    frmMain& window = counter.window();

    for (const char* name : {"mnuUsers", "mnuAccounts", "mnuOrders", "mnuEmployees", "mnuWareHouse", "mnuPrefixes",
             "mnuSearch", "mnuReports", "mnuCafe", "MnuDebug"})
        EXPECT_NE(window.findChild<QMenu*>(QString::fromLatin1(name)), nullptr) << name;
    // Searching for the name must give exactly one menu; a second mnuFile would make every lookup
    // by that name ambiguous.
    EXPECT_EQ(window.findChildren<QMenu*>(QStringLiteral("mnuFile")).size(), 1);
    EXPECT_FALSE(window.findChild<QMenu*>(QStringLiteral("MnuDebug"))->menuAction()->isVisible());
    EXPECT_NE(window.findChild<QAction*>(QStringLiteral("mnuRandomAccounts")), nullptr);
    EXPECT_FALSE(window.findChild<QAction*>(QStringLiteral("mnuViewAllOrders"))->isEnabled());
    EXPECT_EQ(window.findChild<QAction*>(QStringLiteral("mnuSetRate"))->shortcut(), QKeySequence("Ctrl+R"));
    auto* general = window.findChild<QToolBar*>(QStringLiteral("GeneralToolbar"));
    ASSERT_NE(general, nullptr);
    EXPECT_TRUE(general->isVisible());
    auto* accountBar = window.findChild<QToolBar*>(QStringLiteral("AccountToolbar"));
    ASSERT_NE(accountBar, nullptr);
    // The account toolbar exists from the start but stays hidden until the accounts list is
    // loaded, and it hides again when the list is unloaded.
    EXPECT_FALSE(accountBar->isVisible());

    window.findChild<QAction*>(QStringLiteral("mnuViewAllAccounts"))->trigger();
    EXPECT_TRUE(counter.windows().isLoaded(QStringLiteral("frmAccounts")));
    EXPECT_TRUE(accountBar->isVisible()) << "shown with its list window";
    counter.windows().unload(QStringLiteral("frmAccounts"));
    EXPECT_FALSE(accountBar->isVisible());

    auto* accounts = window.findChild<QToolButton*>(QStringLiteral("GeneralToolbar_Accounts"));
    ASSERT_NE(accounts, nullptr);
    EXPECT_EQ(accounts->toolTip(), QStringLiteral("Alle Accounts anzeigen"));
    QTest::mouseClick(accounts, Qt::LeftButton);
    EXPECT_TRUE(counter.windows().isLoaded(QStringLiteral("frmAccounts")));
    counter.windows().unload(QStringLiteral("frmAccounts"));

    // Locked: neither the menu nor the toolbar reacts.
    counter.presenter().setEnabled(false);
    // Both ways in are tried before the single check, so a list opened by either one fails it.
    window.findChild<QAction*>(QStringLiteral("mnuViewAllAccounts"))->trigger();
    accounts->click();
    EXPECT_FALSE(counter.windows().isLoaded(QStringLiteral("frmAccounts")));
    counter.presenter().setEnabled(true);
    prompter.expectEmpty();
}

// Within one menu no two entries share an access key, so each letter reaches its entry at the first press.
TEST_F(MainMenuWindowTest, NoTwoEntriesOfAMenuShareAnAccessKey)
{
    CounterMain counter(prompter, data, clock);
    counter.start();
    // The search goes down through all levels, so submenus are checked too, each with a map of its
    // own: the same letter may be used again in another menu.
    for (const QMenu* menu : counter.window().menuBar()->findChildren<QMenu*>()) {
        QMap<QKeySequence, QString> seen;
        for (const QAction* action : menu->actions()) {
            // The mnemonic comes from the ampersand in the text: "&Konten" gives Alt+K. Separators
            // and entries without an ampersand give an empty sequence, which must be skipped or
            // they would all collide with each other.
            const QKeySequence key = QKeySequence::mnemonic(action->text());
            if (key.isEmpty())
                continue;
            EXPECT_FALSE(seen.contains(key)) << menu->title().toStdString() << ": " << action->text().toStdString()
                                             << " and " << seen.value(key).toStdString();
            seen.insert(key, action->text());
        }
    }
}

TEST_F(MainMenuWindowTest, EveryWindowTheProgramOpensByFormNameIsRegistered)
{
    CounterMain counter(prompter, data, clock);
    CounterOperations operations(counter, prompter);
    // Every form name that the commands, editors and report dialogs open through the program's dialogs.
    for (const char* form : {"frmAbout", "frmAccountCreation", "frmCafeInformation", "frmIPPhone", "frmIpCallReport",
             "frmNewAccount", "frmNewApplication", "frmNewComputer", "frmNewEmployee", "frmNewPaymentForm",
             "frmNewScreenSaver", "frmNewStock", "frmNewUser", "frmPaymentMode", "frmReportingDate", "frmSearch",
             "frmSetRate", "frmTouristAccount"})
        EXPECT_TRUE(operations.dialogs().isRegistered(QString::fromLatin1(form))) << form;
}

// The editors' frames keep the layout's margins from the dialog's edges, as the buttons below them do.
TEST_F(MainMenuWindowTest, TheEditorsFramesStandClearOfTheDialogsEdges)
{
    CounterMain counter(prompter, data, clock);
    CounterOperations operations(counter, prompter);
    for (const auto& [form, frame] : {std::pair{"frmNewComputer", "Frame1"}, std::pair{"frmIPPhone", "framePhoneNumber"},
             std::pair{"frmNewScreenSaver", "Frame1"}, std::pair{"frmNewApplication", "Frame1"}}) {
        SCOPED_TRACE(form);
        // This call makes the registry create the dialog; the widget itself is then found among
        // the application's top-level widgets by its object name.
        operations.dialogs().dialog(QString::fromLatin1(form));
        QWidget* dialog = nullptr;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->objectName() == QLatin1String(form))
                dialog = w;
        ASSERT_NE(dialog, nullptr);
        // Showing the dialog applies its layout; before that the geometries read below would not
        // be the final ones.
        dialog->show();
        auto* box = dialog->findChild<QWidget*>(QString::fromLatin1(frame));
        ASSERT_NE(box, nullptr);
        const QRect shown = box->geometry();
        const QRect buttons = dialog->findChild<QWidget*>(QStringLiteral("cmdCancel"))->geometry();
        EXPECT_GT(shown.left(), 0);
        // QRect::right() is the last column inside the rectangle. In a dialog 400 wide the last
        // column is 399, so the frame must end at 398 or earlier.
        EXPECT_LT(shown.right(), dialog->width() - 1);
        EXPECT_GE(shown.right(), buttons.right());
        dialog->hide();
        operations.dialogs().unload(QString::fromLatin1(form));
    }
}

TEST_F(MainMenuWindowTest, AFormNameWithoutRegistrationSaysTheWindowCouldNotBeOpened)
{
    CounterMain counter(prompter, data, clock);
    CounterOperations operations(counter, prompter);
    // The failure must arrive as an exception carrying the German text. The name must not stay
    // behind as a loaded dialog, and the staff must not be prompted.
    try {
        operations.dialogs().dialog(QStringLiteral("frmKeinFenster"));
        ADD_FAILURE() << "a window the program does not have was opened";
    } catch (const std::runtime_error& error) {
        EXPECT_EQ(QString::fromUtf8(error.what()),
            QStringLiteral("Das Fenster \"frmKeinFenster\" konnte nicht geöffnet werden."));
    }
    EXPECT_EQ(operations.dialogs().find(QStringLiteral("frmKeinFenster")), nullptr);
    prompter.expectEmpty();
}

TEST_F(MainMenuWindowTest, TheStockReportEntriesOpenTheWarehouseReport)
{
    // The viewer and the reports are declared before the counter, which holds a pointer to the
    // reports; destruction runs in reverse, so they outlive it.
    report::FakeReportViewer viewer;
    reports::CounterReports reports(viewer, prompter);
    CounterMain counter(prompter, data, clock, &reports);
    CounterOperations operations(counter, prompter);
    for (const char* entry : {"mnuReportWareHouseInformation", "mnuRptWareHouseQuantities"})
        counter.window().findChild<QAction*>(QString::fromLatin1(entry))->trigger();
    // Two entries triggered, two reports shown: neither entry may be dead or open its report
    // twice.
    ASSERT_EQ(viewer.shown.size(), 2);
    EXPECT_EQ(viewer.shown.first().name, "RPT_WareHouse");
    prompter.expectEmpty();
}

} // namespace
} // namespace cafe::admin
