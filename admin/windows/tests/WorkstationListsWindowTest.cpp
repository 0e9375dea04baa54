/*
 * Works the lists of computers, programs, phone prefixes and advertising pages, and the client
 * settings dialog, the way the counter's menus do. The tests build a CounterMain, most of them
 * with a CounterOperations on top, open a list through general() and then send commands by name or
 * trigger menu actions. Message box answers and dialog handlers have to be in place before the
 * command that needs them, since it does not return until the box or dialog is done. Results are
 * read from the list, the bars and the database. The current computer and the login level are
 * global in ModGlobal, so a test sets them just before they matter.
 */
#include "CounterDatabase.h"

#include "admin/core/ListWindow.h"
#include "admin/core/modGeneral.h"
#include "admin/lists/WorkstationGrid.h"
#include "admin/windows/CounterMain.h"
#include "admin/windows/CounterOperations.h"
#include "admin/windows/SalesScreen.h"
#include "admin/windows/frmClientConfig.h"
#include "admin/windows/frmMain.h"
#include "admin/windows/frmNewApplication.h"
#include "platform/DataAccessInterface.h"
#include "platform/ObjectFactory.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <QToolBar>

#include "testsupport/ModalWatch.h"

#include <gtest/gtest.h>

namespace cafe::admin {
namespace {

// PC01 with one program, PC02 without, and three advertising pages, two of them switched off.
class WorkstationListsWindowTest : public test::CounterDatabaseTest {
protected:
    void SetUp() override
    {
        // The base set-up comes first; the rows below go into the database at its path.
        CounterDatabaseTest::SetUp();
        Database db = Database::open(path);
        db.exec(QStringLiteral("INSERT INTO Tbl_Computer (ComputerName, Processor, Clock, RAM, HD, Enabled) VALUES "
                               "('PC01', '', '', '', '', ?), ('PC02', '', '', '', '', ?)"),
            {true, true});
        // Both programs belong to computer 1, so computer 2 is the case of an empty program list.
        db.exec(QStringLiteral("INSERT INTO Tbl_Application (AppName, AppExeName, ComputerID) VALUES "
                               "('Browser', '/usr/bin/firefox', 1), ('Editor', '/usr/bin/gedit', 1)"));
        // Only the first page is on, which gives the starting pictures online, offline, offline.
        db.exec(QStringLiteral("INSERT INTO Tbl_ScreenSaverSites (URL, DisplayTime, UserTimeOut, Enable) VALUES "
                               "('http://a.de', 30, 30, ?), ('http://b.de', 30, 30, ?), ('http://c.de', 30, 30, ?)"),
            {true, false, false});
        db.exec(QStringLiteral("INSERT INTO Tbl_IPPhone (Prefix, PricePerMinute, ProviderPricePerMinute, Description) "
                               "VALUES ('030', 0.1, 0.05, 'Berlin')"));
    }
    // Commands are addressed as "form.control_Event" text and return nothing here, so a test
    // judges them by their effects.
    void call(CounterOperations& operations, const QString& method) { operations.dispatch().call(method); }
    QWidget* widget(CounterMain& counter, const char* formName)
    {
        // Yields null when no child has that object name; callers assert on it before use.
        return counter.window().findChild<QWidget*>(QString::fromLatin1(formName));
    }
    bool toolbarShown(CounterMain& counter, const char* name)
    {
        auto* bar = counter.window().findChild<QToolBar*>(QString::fromLatin1(name));
        // Looks at the bar's own hidden flag, so the result does not depend on the main window
        // being on screen. A bar that is not found counts as not shown.
        return bar && !bar->isHidden();
    }
    QStringList menuBar(CounterMain& counter)
    {
        QStringList shown;
        // actions() also returns hidden entries, so they are filtered out to get what the operator
        // sees.
        for (QAction* a : counter.window().menuBar()->actions())
            if (a->isVisible())
                shown << a->text();
        return shown;
    }
    // Counts in the database and not in the list, because a list can keep showing rows whose
    // records are gone.
    int programs(int computer)
    {
        return Database::open(path)
            .scalar(QStringLiteral("SELECT COUNT(*) FROM Tbl_Application WHERE ComputerID = ?"), {computer})
            .toInt();
    }
};

TEST_F(WorkstationListsWindowTest, AComputerWithoutProgramsGetsNoListAndItsFirstProgramIsAddedFromTheComputerList)
{
    CounterMain counter(prompter, data, clock);
    // The operations work on the counter, so they are declared after it and destroyed before it.
    CounterOperations operations(counter, prompter);
    counter.start();
    counter.general().showAllComputers();
    ListWindow& computers = counter.windows().window(QStringLiteral("frmComputers"));

    // Rows count from 0, so row 1 is PC02, the computer without programs.
    computers.list().setCurrentRow(1); // PC02
    // The answer is queued first, because the message box is answered while the command runs.
    prompter.answer(Answer::Ok);
    call(operations, QStringLiteral("frmComputers.mnuAppList_Click"));
    EXPECT_EQ(prompter.lastQuestion().text, QStringLiteral("Keine Applikationen zum anzeigen."));
    // Either outcome is accepted: the window was never created, or it exists but was not shown.
    ListWindow* listed = counter.windows().find(QStringLiteral("frmApplications"));
    EXPECT_TRUE(!listed || !listed->isShown());

    // Armed before the command, because the dialog blocks inside it; the handler fills in the name
    // and saves, which lets the command return.
    cafe::test::whenModal<frmNewApplication>([](frmNewApplication* dialog) {
        QTest::keyClicks(dialog->findChild<QLineEdit*>(QStringLiteral("txtAppName")), QStringLiteral("Browser"));
        dialog->findChild<QPushButton*>(QStringLiteral("CmdSave"))->click();
    });
    call(operations, QStringLiteral("frmComputers.mnuAddNewApp_Click"));
    EXPECT_EQ(programs(2), 1) << "the same name as on PC01 is accepted";

    // The same command that was refused above now opens the list, since PC02 has one program; the
    // caption's [1] is that count.
    call(operations, QStringLiteral("frmComputers.mnuAppList_Click"));
    ListWindow& apps = counter.windows().window(QStringLiteral("frmApplications"));
    EXPECT_EQ(apps.caption(), QStringLiteral("Alle Applikationen für ausgewählten Computer [1]"));
    EXPECT_TRUE(toolbarShown(counter, "ApplicationToolBar"));
    EXPECT_FALSE(toolbarShown(counter, "ComputerToolBar"));
    EXPECT_FALSE(toolbarShown(counter, "GeneralToolbar"));
    // Compares the first 47 characters, exactly the length of the expected text; whatever follows
    // is left open.
    EXPECT_EQ(counter.presenter().panelText(3).left(47), QStringLiteral("Sie sehen nun alle Applikationen für den selekt"));
    prompter.expectEmpty();
}

TEST_F(WorkstationListsWindowTest, ProgramsDeletedStayOnScreenAndRefreshListsTheComputerCurrentNow)
{
    CounterMain counter(prompter, data, clock);
    CounterOperations operations(counter, prompter);
    counter.start();
    // The program list takes its computer from this global, so it is set before the list opens.
    ModGlobal::setCurrentComputerID(1);
    counter.general().showApplications();
    ListWindow& apps = counter.windows().window(QStringLiteral("frmApplications"));
    ASSERT_EQ(apps.list().writtenRows(), 2);

    // An edit leaves the old texts until Refresh.
    cafe::test::whenModal<frmNewApplication>([](frmNewApplication* dialog) {
        EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Applikation bearbeiten"));
        auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("txtAppName"));
        // Selecting all makes the typed text replace the old name instead of being added to it.
        name->selectAll();
        QTest::keyClicks(name, QStringLiteral("Firefox"));
        dialog->findChild<QPushButton*>(QStringLiteral("CmdSave"))->click();
    });
    apps.list().setCurrentRow(0);
    call(operations, QStringLiteral("frmApplications.mnuEditSelected_Click"));
    EXPECT_EQ(apps.list().cell(0, ApplicationColumns::AppName).text, QStringLiteral("Browser"));
    call(operations, QStringLiteral("frmApplications.cmdRefresh_Click"));
    // The refreshed list is in name order: "Browser" in row 0 became "Firefox" and now stands
    // after "Editor", in row 1.
    EXPECT_EQ(apps.list().cell(0, ApplicationColumns::AppName).text, QStringLiteral("Editor"));
    EXPECT_EQ(apps.list().cell(1, ApplicationColumns::AppName).text, QStringLiteral("Firefox"));

    // The selection runs from row 1 back to row 0. Both programs must go, so the deletion has to
    // cope with a start that lies below the end.
    apps.list().setSelection(1, 0); // upward
    prompter.answer(Answer::Yes);
    call(operations, QStringLiteral("frmApplications.mnuDeleteSelected_Click"));
    EXPECT_EQ(programs(1), 0);
    EXPECT_EQ(apps.list().writtenRows(), 2) << "not read again";
    EXPECT_EQ(apps.list().cell(1, ApplicationColumns::AppName).text, QStringLiteral("Firefox"));

    Database::open(path).exec(QStringLiteral("INSERT INTO Tbl_Application (AppName, AppExeName, ComputerID) VALUES "
                                             "('Spiel', '/opt/spiel', 2)"));
    // The list was opened for computer 1. Refresh reads the global anew and so shows the single
    // program of computer 2, not the now empty set of computer 1.
    ModGlobal::setCurrentComputerID(2); // as the computer list makes another computer current
    call(operations, QStringLiteral("frmApplications.cmdRefresh_Click"));
    ASSERT_EQ(apps.list().writtenRows(), 1);
    EXPECT_EQ(apps.list().cell(0, ApplicationColumns::AppName).text, QStringLiteral("Spiel"));
    prompter.expectEmpty();
}

TEST_F(WorkstationListsWindowTest, SwitchingAllPagesOnTurnsEveryPictureOnlineAfterTheRefresh)
{
    CounterMain counter(prompter, data, clock);
    CounterOperations operations(counter, prompter);
    counter.start();
    counter.general().showScreenSaverSites();
    ListWindow& pages = counter.windows().window(QStringLiteral("frmScreenSaver"));
    // Reads row count and pictures from the list at each call, so the same lambda also covers the
    // fourth page added later.
    auto icons = [&] {
        QList<int> all;
        for (int row = 0; row < pages.list().writtenRows(); ++row)
            all << pages.list().cell(row, ScreenSaverColumns::Active).icon;
        return all;
    };
    EXPECT_EQ(icons(), QList<int>({picOnline, picOffline, picOffline}));
    QWidget* window = widget(counter, "frmScreenSaver");
    ASSERT_NE(window, nullptr);
    // The actions are found by object name in the list's own window and triggered directly, as a
    // click on the menu entry would.
    QAction* enable = window->findChild<QAction*>(QStringLiteral("mnuEnableScreenSaverFunction"));
    QAction* disable = window->findChild<QAction*>(QStringLiteral("mnuDisableFunction"));
    ASSERT_TRUE(enable && disable);
    enable->trigger();
    EXPECT_EQ(icons(), QList<int>({picOnline, picOnline, picOnline}));
    disable->trigger();
    EXPECT_EQ(icons(), QList<int>({picOffline, picOffline, picOffline}));

    // A new page reloads the list even when its editor was cancelled.
    Database::open(path).exec(QStringLiteral("INSERT INTO Tbl_ScreenSaverSites (URL, DisplayTime, UserTimeOut, Enable) "
                                             "VALUES ('http://d.de', 30, 30, ?)"),
        {true});
    // Any modal widget will do here, since the handler only needs its cancel button.
    cafe::test::whenModal<QWidget>([](QWidget* dialog) {
        dialog->findChild<QPushButton*>(QStringLiteral("cmdCancel"))->click();
    });
    call(operations, QStringLiteral("frmScreenSaver.mnuAddNew_Click"));
    // Three seeded pages and the one inserted directly into the database make 4; the list can know
    // of the last one only by reading again.
    EXPECT_EQ(pages.caption(), QStringLiteral("Alle Screensaver Seiten [4]"));
    // Turns all four off first, so that a refused switch-on (still offline) can be told from a
    // successful one (online).
    disable->trigger();

    // A level the engine refuses: its text, and the list as it was.
    ModGlobal::setLoggedInSecurityLevel(4);
    prompter.answer(Answer::Ok);
    enable->trigger();
    EXPECT_EQ(prompter.lastQuestion().icon, Icon::Critical);
    EXPECT_EQ(icons(), QList<int>({picOffline, picOffline, picOffline, picOffline}));
    prompter.expectEmpty();
}

TEST_F(WorkstationListsWindowTest, OnlyLevels0And2OpenTheAdvertisingPages)
{
    for (int level : {0, 2, 4, 8}) {
        CounterMain counter(prompter, data, clock);
        CounterOperations operations(counter, prompter);
        counter.start();
        // The level is global and outlasts each counter, so every pass sets it again.
        ModGlobal::setLoggedInSecurityLevel(level);
        // Only the refused levels, 4 and 8, bring up a message; an answer queued for 0 or 2 would
        // be left over.
        if (level > 2)
            prompter.answer(Answer::Ok);
        counter.general().showScreenSaverSites();
        ListWindow* pages = counter.windows().find(QStringLiteral("frmScreenSaver"));
        // The window may not exist at all after a refusal, so the pointer is tested before
        // isShown().
        EXPECT_EQ(pages && pages->isShown(), level <= 2) << level;
        if (level > 2) {
            EXPECT_EQ(prompter.lastQuestion().text, modGeneral::actionDeniedText());
        }
    }
    prompter.expectEmpty();
}

TEST_F(WorkstationListsWindowTest, ThePrefixListsMenuStandsInTheMenuBarWhileItIsActive)
{
    CounterMain counter(prompter, data, clock);
    CounterOperations operations(counter, prompter);
    counter.start();
    // The main window's menus are recorded before any list opens and serve as the yardstick for
    // their return.
    const QStringList own = menuBar(counter);
    ASSERT_FALSE(own.isEmpty());
    EXPECT_TRUE(toolbarShown(counter, "GeneralToolbar"));

    counter.general().showPhoneNumbers();
    QMdiArea* area = counter.window().mdiArea();
    // Kept to activate the list again later; it must not be used once frmPhoneNumbers is unloaded
    // below.
    QMdiSubWindow* phones = area->activeSubWindow();
    ASSERT_NE(phones, nullptr);
    EXPECT_EQ(menuBar(counter), QStringList({QStringLiteral("&Bearbeiten")}));
    EXPECT_TRUE(toolbarShown(counter, "PhoneToolbar"));
    EXPECT_FALSE(toolbarShown(counter, "GeneralToolbar"));

    // The computer list has its menu as a pop-up only: the main window's menus come back.
    counter.general().showAllComputers();
    // subWindowList() goes by creation order unless told otherwise, so the last entry is the
    // computer list just opened.
    area->setActiveSubWindow(area->subWindowList().constLast());
    EXPECT_EQ(menuBar(counter), own);
    EXPECT_TRUE(toolbarShown(counter, "ComputerToolBar"));
    EXPECT_TRUE(toolbarShown(counter, "PhoneToolbar")) << "the computer list keeps it";

    area->setActiveSubWindow(phones);
    EXPECT_EQ(menuBar(counter), QStringList({QStringLiteral("&Bearbeiten")}));
    // The bars do not behave alike: the computer list leaves the prefix list's bar standing, while
    // the prefix list hides the computer list's.
    EXPECT_FALSE(toolbarShown(counter, "ComputerToolBar"));

    // Two lists with their menus: the bar holds the active one's alone.
    counter.general().showScreenSaverSites();
    // Both lists title their menu "&Bearbeiten", so a one-entry bar shows that the two do not add
    // up.
    EXPECT_EQ(menuBar(counter), QStringList({QStringLiteral("&Bearbeiten")}));
    EXPECT_TRUE(toolbarShown(counter, "ScreenSaverToolBar"));
    area->setActiveSubWindow(phones);
    EXPECT_EQ(menuBar(counter), QStringList({QStringLiteral("&Bearbeiten")}));
    // The inactive list goes first; it is the unloading of the active prefix list that must bring
    // back the main menus and the general bar and empty the status panel.
    counter.windows().unload(QStringLiteral("frmScreenSaver"));

    counter.windows().unload(QStringLiteral("frmPhoneNumbers"));
    EXPECT_EQ(menuBar(counter), own);
    EXPECT_TRUE(toolbarShown(counter, "GeneralToolbar"));
    EXPECT_FALSE(toolbarShown(counter, "PhoneToolbar"));
    EXPECT_EQ(counter.presenter().panelText(3), QString());
}

TEST_F(WorkstationListsWindowTest, TheClientSettingsOpenWithTheStoredValuesOnTheirTabsAndSaveBothParts)
{
    CounterMain counter(prompter, data, clock);
    CounterOperations operations(counter, prompter);
    counter.start();
    // Stored before the dialog opens, so that it has something to load: "23:30" must reappear as
    // the chosen time, and option 2 as "Restart".
    ObjectFactory::createDataAccess(modDataAccess::progId())
        ->setClientConfig(path, 0, QString(), false, QString(), true, QStringLiteral("1"), QStringLiteral("23:30"),
            QString(), false, 2, false);
    // Proves that the handler ran; without it the checks inside would be skipped unnoticed.
    bool seen = false;
    counter.salesScreen().onModalShown = [&](QDialog& dialog) {
        seen = true;
        EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Client Konfiguration"));
        auto* tabs = dialog.findChild<QTabWidget*>(QStringLiteral("TabStrip"));
        // A failed ASSERT leaves only this lambda; the test function itself goes on after it.
        ASSERT_EQ(tabs->count(), 5);
        EXPECT_EQ(tabs->tabText(4), QStringLiteral("IP Telefonie"));
        auto* time = dialog.findChild<QComboBox*>(QStringLiteral("cboShutDownTime"));
        // A day in half-hour steps has 24 * 2 = 48 entries, from which "23:30" is chosen.
        EXPECT_EQ(time->count(), 48);
        EXPECT_EQ(time->currentText(), QStringLiteral("23:30"));
        EXPECT_EQ(dialog.findChild<QComboBox*>(QStringLiteral("cboShutDownOption"))->currentText(),
            QStringLiteral("Restart"));
        tabs->setCurrentIndex(3);
        auto* printer = dialog.findChild<QComboBox*>(QStringLiteral("cboColorPrinter"));
        // Free text is entered, which a combo box accepts only when it is editable; the name need
        // not be one of its entries.
        printer->setEditText(QStringLiteral("Farbe am Platz 3"));
        dialog.findChild<QPushButton*>(QStringLiteral("CmdSave"))->click();
    };
    counter.general().showClientConfiguration();
    EXPECT_TRUE(seen);
    // One save reaches two tables: the edited printer name goes to Tbl_PrintManagement, while the
    // untouched shutdown option in Tbl_ClientConfig must still be 2.
    EXPECT_EQ(Database::open(path).scalar(QStringLiteral("SELECT ColorPrinterName FROM Tbl_PrintManagement")).toString(),
        QStringLiteral("Farbe am Platz 3"));
    EXPECT_EQ(Database::open(path).scalar(QStringLiteral("SELECT ShutDownOption FROM Tbl_ClientConfig")).toInt(), 2);
    prompter.expectEmpty();
}

} // namespace
} // namespace cafe::admin
