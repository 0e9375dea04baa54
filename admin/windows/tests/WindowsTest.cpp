#include "admin/core/AboutPresenter.h"
#include "admin/core/AdminSettings.h"
#include "admin/core/FirstRunPresenter.h"
#include "admin/core/LoginPresenter.h"
#include "admin/core/MainPresenter.h"
#include "admin/core/ModGlobal.h"
#include "admin/core/modDataAccess.h"
#include "admin/core/tests/RecordingEngine.h"
#include "admin/windows/ZorvaneFlow.h"
#include "admin/windows/frmAbout.h"
#include "admin/windows/frmFirstRun.h"
#include "admin/windows/frmLogin.h"
#include "admin/windows/frmMain.h"
#include "admin/windows/frmSplash.h"
#include "admin/windows/tests/TestApp.h"
#include "common/SettingsStore.h"
#include "testsupport/ManualClock.h"
#include "testsupport/ScriptedPrompter.h"

#include <QApplication>
#include <QCheckBox>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QSignalSpy>
#include <QSysInfo>
#include <QTemporaryDir>
#include <QTest>
#include <QTextEdit>

#include <gtest/gtest.h>

#include <memory>

namespace cafe::admin {
namespace {

using namespace std::chrono_literals;
using test::RecordingEngine;
using test::settle;

// Finds a descendant by object name and type. A miss is recorded but does not stop the test, so
// the result can still be null when a caller uses it. Calls that drop the result serve as a check
// that the control exists.
template <class T>
T* child(QWidget* window, const char* name)
{
    T* found = window->findChild<T*>(QLatin1String(name));
    EXPECT_NE(found, nullptr) << name;
    return found;
}

class WindowsTest : public ::testing::Test {
protected:
    // The application object comes first because no widget can exist without it. The settings root
    // moves to the temporary folder before a test reads or writes a setting, so the settings of
    // the machine stay untouched.
    void SetUp() override
    {
        test::testApp();
        SettingsStore::setRootFolder(m_settings.path());
        RecordingEngine::install();
        ModGlobal::clear();
    }
    void TearDown() override
    {
        // Settled before the script is checked, so that a question still on its way counts too.
        settle();
        prompter.expectEmpty();
        // Taken off the temporary folder here, because QTemporaryDir deletes that folder when the
        // fixture is destroyed, which comes after TearDown.
        SettingsStore::setRootFolder(QString());
        ModGlobal::clear();
    }
    // Makes the program look set up: a database, this machine as the server and an engine that
    // reports an administrator. Call it before the flow starts; a test that leaves it out ends up
    // in the first run instead of the login.
    void configure()
    {
        AdminSettings::writeDataBaseName(QStringLiteral("/srv/cafe/Cafe.db"));
        AdminSettings::writeServerName(QSysInfo::machineHostName());
        RecordingEngine::script().results.insert(QStringLiteral("hasAdministrator"), true);
    }

    QTemporaryDir m_settings;
    cafe::test::ScriptedPrompter prompter;
    cafe::test::ManualClock clock;
};

TEST_F(WindowsTest, TheSplashGivesWayToTheFirstRunWhenNothingIsConfigured)
{
    ZorvaneFlow flow(prompter, clock);
    flow.start();
    ASSERT_NE(flow.splash(), nullptr);
    EXPECT_TRUE(flow.splash()->isVisible());
    // Only the manual clock moves, so the splash's time runs out without a real wait.
    clock.advance(5s);
    settle();
    EXPECT_EQ(flow.splash(), nullptr);
    EXPECT_EQ(flow.login(), nullptr);
    ASSERT_NE(flow.firstRun(), nullptr);
    EXPECT_TRUE(flow.firstRun()->isVisible());
    EXPECT_EQ(flow.firstRun()->windowTitle(), QStringLiteral("Applikations Start Konfiguration"));
}

TEST_F(WindowsTest, AKeyOnTheSplashOpensTheLoginAtOnce)
{
    configure();
    ZorvaneFlow flow(prompter, clock);
    flow.start();
    // The press alone: the login it opens reads beside the window, which lets the splash go before a release.
    QTest::keyPress(flow.splash()->findChild<QLabel*>(QStringLiteral("picSplash")), Qt::Key_Space);
    settle();
    ASSERT_NE(flow.login(), nullptr);
    EXPECT_TRUE(flow.login()->isVisible());
    // The key must also end the splash's own timer, or it would still be due after the login has
    // opened.
    EXPECT_EQ(clock.runningTimers(), 0);
    // In the middle of the screen at the size it shows with.
    const QPoint offCentre = flow.login()->frameGeometry().center()
        - QGuiApplication::primaryScreen()->availableGeometry().center();
    // The sum of both distances counts: an offset of (2, -1) gives 3 and passes, (3, 2) gives 5
    // and fails. The small allowance covers the rounding of centres to whole pixels.
    EXPECT_LE(offCentre.manhattanLength(), 4) << offCentre.x() << "," << offCentre.y();
}

TEST_F(WindowsTest, TheLoginWindowRefusesAWrongPasswordAndOpensTheMainWindowOnARightOne)
{
    configure();
    ZorvaneFlow flow(prompter, clock);
    QSignalSpy quit(&flow, &ZorvaneFlow::quitRequested);
    flow.start();
    QTest::mousePress(flow.splash()->findChild<QLabel*>(QStringLiteral("picSplash")), Qt::LeftButton);
    settle();
    QWidget* login = flow.login();
    ASSERT_NE(login, nullptr);
    EXPECT_EQ(login->windowTitle(), QStringLiteral("Zorvane Administrations Kit Login"));
    for (const char* name : {"lblMessage", "Frame1"})
        child<QWidget>(login, name);
    auto* user = child<QLineEdit>(login, "txtUserName");
    auto* password = child<QLineEdit>(login, "txtPassword");
    EXPECT_EQ(user->text(), QStringLiteral("Vorname.Nachname"));
    EXPECT_EQ(password->echoMode(), QLineEdit::Password);
    child<QPushButton>(login, "cmdCancel");

    user->setText(QStringLiteral("Anna.Berg"));
    password->setText(QStringLiteral("falsch"));
    // Queued before the click, because the refusal is asked and answered while the click is being
    // handled.
    prompter.answer(Answer::Ok);
    QTest::mouseClick(child<QPushButton>(login, "cmdOK"), Qt::LeftButton);
    EXPECT_EQ(prompter.lastQuestion().text, LoginPresenter::refusedText());
    EXPECT_EQ(prompter.lastQuestion().title, QStringLiteral("Zorvane"));
    settle();
    EXPECT_EQ(flow.login(), login);
    EXPECT_EQ(flow.mainWindow(), nullptr);
    clock.advance(std::chrono::seconds(1)); // the door's wait after a refusal

    // Nothing new is typed for the second try. The engine's scripted reply alone turns the refusal
    // into a login, and the 7 below must come back as the logged-in employee.
    RecordingEngine::script().results.insert(QStringLiteral("comparePassWord"), true);
    RecordingEngine::script().results.insert(QStringLiteral("getEmployeeID"), 7);
    // Stock at its warning limit: the main window's start-up has nothing to warn about.
    RecordingEngine::script().results.insert(QStringLiteral("countMinWarehouseQuantity"), 10);
    QTest::mouseClick(child<QPushButton>(login, "cmdOK"), Qt::LeftButton);
    settle();
    EXPECT_EQ(flow.login(), nullptr);
    ASSERT_NE(flow.mainWindow(), nullptr);
    EXPECT_TRUE(flow.mainWindow()->isVisible());
    EXPECT_TRUE(flow.mainWindow()->windowTitle().startsWith(QStringLiteral("Zorvane Administrations Kit [Anna.Berg @ ")));
    EXPECT_EQ(ModGlobal::getLoggedInEmployeeID(), 7);

    // Emptied so that the exact comparison below sees only what closing the window calls, not the
    // calls of the login.
    RecordingEngine::script().calls.clear();
    prompter.answer(Answer::Yes); // "Wollen Sie das Administrationskit wirklich beenden?"
    flow.mainWindow()->close();
    EXPECT_EQ(RecordingEngine::script().methods(), QStringList{QStringLiteral("setEmployeeLogDateEnd")});
    EXPECT_EQ(quit.count(), 1);
}

TEST_F(WindowsTest, TheFirstRunWindowOpensInItsDatabaseBoxAndTabsInReadingOrder)
{
    FirstRunPresenter presenter(prompter);
    frmFirstRun window(presenter);
    window.show();
    QApplication::setActiveWindow(&window); // the offscreen platform activates nothing itself
    QStringList walk;
    // The walk ends when the focus is back in the database box. The limit of 12 keeps a tab order
    // that never returns there from looping for good, and still leaves room for two stops beyond
    // the ten expected, so that extra ones show up in the comparison.
    for (QWidget* w = QApplication::focusWidget(); w && walk.size() < 12; w = QApplication::focusWidget()) {
        walk << w->objectName();
        QTest::keyClick(w, Qt::Key_Tab);
        if (QApplication::focusWidget() == child<QWidget>(&window, "txtDataBaseName"))
            break;
    }
    EXPECT_EQ(walk.join(QLatin1Char(' ')).toStdString(),
        "txtDataBaseName cmdBrowse cmdTestConnection chkCreateAdmin txtFirstName txtLastName txtPassword "
        "txtPasswordConfirm cmdOK cmdCancel");
}

TEST_F(WindowsTest, TheFirstRunWindowCarriesItsControlsAndEndsTheProgramWhenSaved)
{
    FirstRunPresenter presenter(prompter);
    frmFirstRun window(presenter);
    for (const char* name : {"lblMessage", "Frame1", "Frame2", "cmdBrowse", "cmdTestConnection"})
        child<QWidget>(&window, name);
    auto* server = child<QLineEdit>(&window, "txtServerName");
    EXPECT_EQ(server->text(), QSysInfo::machineHostName());
    EXPECT_FALSE(server->isEnabled());
    EXPECT_EQ(child<QLineEdit>(&window, "txtPassword")->echoMode(), QLineEdit::Password);
    EXPECT_EQ(child<QLineEdit>(&window, "txtPasswordConfirm")->echoMode(), QLineEdit::Password);
    window.show();
    QApplication::processEvents();
    // Both frames' boxes start in one column.
    EXPECT_EQ(server->mapTo(&window, QPoint()).x(), child<QLineEdit>(&window, "txtFirstName")->mapTo(&window, QPoint()).x());

    prompter.answerFile(QStringLiteral("/srv/cafe/Cafe.db"));
    QTest::mouseClick(child<QPushButton>(&window, "cmdBrowse"), Qt::LeftButton);
    EXPECT_EQ(child<QLineEdit>(&window, "txtDataBaseName")->text(), QStringLiteral("/srv/cafe/Cafe.db"));

    child<QCheckBox>(&window, "chkCreateAdmin")->setChecked(true);
    child<QLineEdit>(&window, "txtFirstName")->setText(QStringLiteral("Anna"));
    child<QLineEdit>(&window, "txtLastName")->setText(QStringLiteral("Berg"));
    child<QLineEdit>(&window, "txtPassword")->setText(QStringLiteral("Geheim-42"));
    child<QLineEdit>(&window, "txtPasswordConfirm")->setText(QStringLiteral("Geheim-42"));
    // A spy counts only what is emitted after it is made, so it has to stand before the click on
    // OK.
    QSignalSpy finished(&presenter, &FirstRunPresenter::finished);
    prompter.answer(Answer::Ok);
    QTest::mouseClick(child<QPushButton>(&window, "cmdOK"), Qt::LeftButton);
    EXPECT_EQ(finished.count(), 1);
    EXPECT_EQ(RecordingEngine::script().methods(), QStringList{QStringLiteral("createAdmin")});
    // The arguments are the database, first name, last name and password, in that order. The extra
    // parentheses keep the macro from splitting the braced list at its commas.
    EXPECT_EQ(RecordingEngine::script().calls.front().args,
        (QVariantList{QStringLiteral("/srv/cafe/Cafe.db"), QStringLiteral("Anna"), QStringLiteral("Berg"),
            QStringLiteral("Geheim-42")}));
    EXPECT_EQ(AdminSettings::readDataBaseName(), QStringLiteral("/srv/cafe/Cafe.db"));
}

TEST_F(WindowsTest, TheFirstRunShowsTheDatabasePasswordMaskedAndSavesWhatWasTyped)
{
    const QString stored = QStringLiteral("host=db1 dbname=cafe user=cafe password=cafepw");
    struct Case {
        const char* typed; // none: the box is left as shown
        QString saved;
    };
    // Untouched, the masked text saves the stored locator unchanged. With the same host, user and
    // database in another order, the typed order is kept and the stars give way to the stored
    // password, now in quotes. With host db2 the stars are saved as typed. A plain path replaces
    // the locator altogether.
    for (const Case& c : {Case{nullptr, stored}, Case{"host=db1 user=cafe dbname=cafe password=***",
                                                     QStringLiteral("host=db1 user=cafe dbname=cafe password='cafepw'")},
             // another server never receives the stored password
             Case{"host=db2 dbname=cafe user=cafe password=***",
                 QStringLiteral("host=db2 dbname=cafe user=cafe password=***")},
             Case{"/srv/cafe/Cafe.db", QStringLiteral("/srv/cafe/Cafe.db")}}) {
        SCOPED_TRACE(c.typed ? c.typed : "untouched");
        // Written again for each case, since the click on OK in the case before may have saved
        // something else. The presenter and window are made after it, so they start from this
        // value.
        AdminSettings::writeDataBaseName(stored);
        FirstRunPresenter presenter(prompter);
        frmFirstRun window(presenter);
        auto* box = child<QLineEdit>(&window, "txtDataBaseName");
        EXPECT_EQ(box->text(), QStringLiteral("host=db1 dbname=cafe user=cafe password=***"));
        EXPECT_EQ(box->cursorPosition(), 0); // a locator longer than the box shows its host first
        if (c.typed) {
            // Selected first, so that the typing replaces the masked text instead of adding to it.
            box->selectAll();
            QTest::keyClicks(box, QString::fromUtf8(c.typed));
        }
        prompter.answer(Answer::Ok);
        QTest::mouseClick(child<QPushButton>(&window, "cmdOK"), Qt::LeftButton);
        EXPECT_EQ(AdminSettings::readDataBaseName(), c.saved);
    }
}

TEST_F(WindowsTest, TheAboutBoxShowsTheVersionsAndEscSendsMail)
{
    RecordingEngine::script().results.insert(QStringLiteral("getVersion"), QStringLiteral("KolmDataEngine 1.0 build 12"));
    int mails = 0;
    // Stands in for opening the mail address: it counts the requests and reports success, so no
    // mail program starts.
    AboutPresenter presenter([&](const QUrl&) { ++mails; return true; });
    frmAbout window(presenter);
    window.show();
    EXPECT_EQ(window.windowTitle(), QStringLiteral("Zorvane Internet Cafe Management"));
    for (const char* name : {"Picture1", "picIcon", "txtInfo"})
        child<QWidget>(&window, name);
    EXPECT_TRUE(child<QTextEdit>(&window, "txtVersionInfo")->toPlainText().endsWith(
        QStringLiteral("\n\nKolmDataEngine 1.0 build 12")));
    EXPECT_EQ(child<QPushButton>(&window, "cmdOK")->text(), QStringLiteral("&Schliessen"));
    // Escape closes an ordinary QDialog, but here it must send mail and leave the window open. The
    // count runs on, so the click on the mail button brings it to 2.
    QTest::keyClick(&window, Qt::Key_Escape);
    EXPECT_EQ(mails, 1);
    EXPECT_TRUE(window.isVisible());
    QTest::mouseClick(child<QPushButton>(&window, "cmdSendMail"), Qt::LeftButton);
    EXPECT_EQ(mails, 2);
    QTest::mouseClick(child<QPushButton>(&window, "cmdOK"), Qt::LeftButton);
    EXPECT_FALSE(window.isVisible());
}

} // namespace
} // namespace cafe::admin
