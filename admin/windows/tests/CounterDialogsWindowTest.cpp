#include "admin/core/AdminSettings.h"
#include "admin/core/BackgroundCall.h"
#include "admin/core/ModGlobal.h"
#include "admin/core/modDataAccess.h"
#include "admin/windows/CounterDialogs.h"
#include "admin/windows/CounterMain.h"
#include "admin/windows/CounterOperations.h"
#include "admin/windows/frmMain.h"
#include "common/RecordString.h"
#include "common/Regional.h"
#include "common/SettingsStore.h"
#include "engine/Registration.h"
#include "schema/Schema.h"
#include "platform/Database.h"
#include "testsupport/LocaleGuard.h"
#include "testsupport/ManualClock.h"
#include "testsupport/ScriptedPrompter.h"
#include "CounterDatabase.h"
#include "testsupport/WaitFor.h"

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QFontMetrics>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QSlider>
#include <QTabBar>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>

namespace cafe::admin {
namespace {

class CounterDialogsWindowTest : public test::CounterDatabaseTest {
protected:
    void SetUp() override
    {
        CounterDatabaseTest::SetUp();
        ModGlobal::setServerName(QStringLiteral("localhost"));
        ModGlobal::setOrderTimerInterval(45000);
    }
    // Runs `check` on the modal dialog once it is open (inside its own event loop).
    // At the first turn of the event loop that no read of the command holds (its reads run beside the window).
    static void whenModal(std::function<void(QWidget*)> check)
    {
        QMetaObject::invokeMethod(
            qApp,
            [check] {
                if (BackgroundCall::isRunning())
                    whenModal(check);
                else
                    check(QApplication::activeModalWidget());
            },
            Qt::QueuedConnection);
    }
    QString stored(const char* section, const char* key)
    {
        return SettingsStore::readSetting(QStringLiteral("Zorvane"), QLatin1String(section), QLatin1String(key),
            QStringLiteral("<absent>"));
    }
};

TEST_F(CounterDialogsWindowTest, TheSettingsCommandOpensTheFilledDialogAndCancelWritesNothing)
{
    CounterMain counter(prompter, data, clock);
    CounterOperations operations(counter, prompter);
    bool seen = false;
    whenModal([&](QWidget* w) {
        ASSERT_NE(w, nullptr);
        EXPECT_EQ(w->objectName(), QStringLiteral("frmAppConfig"));
        EXPECT_EQ(w->windowTitle(), QStringLiteral("Zorvane Konfiguration"));
        EXPECT_EQ(w->findChild<QLineEdit*>(QStringLiteral("txtDataBaseName"))->text(), path);
        auto* server = w->findChild<QLineEdit*>(QStringLiteral("txtServerName"));
        EXPECT_EQ(server->text(), QStringLiteral("localhost"));
        EXPECT_FALSE(server->isEnabled());
        EXPECT_EQ(w->findChild<QLineEdit*>(QStringLiteral("txtDefaultPassword"))->echoMode(), QLineEdit::Password);
        EXPECT_EQ(w->findChild<QTabWidget*>(QStringLiteral("TabStrip"))->currentIndex(), 0);
        EXPECT_EQ(counter.presenter().panelText(3), AppConfig::activeText());
        w->findChild<QLineEdit*>(QStringLiteral("txtSeparator"))->setText(QStringLiteral("-"));
        w->findChild<QPushButton*>(QStringLiteral("cmdCancel"))->click();
        seen = true;
    });
    counter.window().findChild<QAction*>(QStringLiteral("mnuApplication"))->trigger();
    EXPECT_TRUE(seen);
    EXPECT_EQ(counter.presenter().panelText(3), QString());
    EXPECT_EQ(stored("Accounts", "AccountSeparator"), QStringLiteral("<absent>"));
    prompter.expectEmpty();
}

TEST_F(CounterDialogsWindowTest, OkSavesAndTellsOfTheRestartAndLevelThreeIsRefused)
{
    CounterMain counter(prompter, data, clock);
    CounterOperations operations(counter, prompter);
    whenModal([&](QWidget* w) {
        ASSERT_NE(w, nullptr);
        w->findChild<QLineEdit*>(QStringLiteral("txtSeparator"))->setText(QStringLiteral("-"));
        w->findChild<QPushButton*>(QStringLiteral("cmdOK"))->click();
    });
    prompter.answer(Answer::Ok);
    counter.window().findChild<QAction*>(QStringLiteral("mnuApplication"))->trigger();
    EXPECT_EQ(prompter.lastQuestion().text, AppConfig::restartText());
    EXPECT_EQ(stored("Accounts", "AccountSeparator"), QStringLiteral("-"));
    EXPECT_EQ(stored("Orders", "TimerInterval"), QStringLiteral("45000"));

    ModGlobal::setLoggedInSecurityLevel(3);
    prompter.answer(Answer::Ok);
    counter.window().findChild<QAction*>(QStringLiteral("mnuApplication"))->trigger();
    EXPECT_EQ(prompter.lastQuestion().icon, Icon::Critical);
    EXPECT_TRUE(prompter.lastQuestion().text.startsWith(QStringLiteral("Zugriff verweigert!")));
    prompter.expectEmpty();
}

TEST_F(CounterDialogsWindowTest, TheSettingsShowTheDatabasePasswordMaskedAndAnUntouchedBoxKeepsIt)
{
    CounterMain counter(prompter, data, clock);
    CounterOperations operations(counter, prompter);
    const QString locator = QStringLiteral("postgresql://cafe:cafepw@db1/cafe");
    for (const bool typed : {false, true}) {
        ModGlobal::setDataBasePath(locator);
        QString shown;
        whenModal([&](QWidget* w) {
            ASSERT_NE(w, nullptr);
            auto* box = w->findChild<QLineEdit*>(QStringLiteral("txtDataBaseName"));
            shown = box->text();
            if (typed)
                box->setText(QStringLiteral("postgresql://kasse:***@db2/cafe"));
            w->findChild<QPushButton*>(QStringLiteral("cmdOK"))->click();
        });
        prompter.answer(Answer::Ok);
        counter.window().findChild<QAction*>(QStringLiteral("mnuApplication"))->trigger();
        EXPECT_EQ(shown, QStringLiteral("postgresql://cafe:***@db1/cafe"));
        EXPECT_EQ(AdminSettings::readDataBaseName(),
            typed ? QStringLiteral("postgresql://kasse:***@db2/cafe") : locator)
            << "another server never receives the stored password";
    }
    ModGlobal::setDataBasePath(path);
    prompter.expectEmpty();
}

TEST_F(CounterDialogsWindowTest, ASettingThatDoesNotConvertIsReportedAndTheDialogNotShown)
{
    SettingsStore::saveSetting(QStringLiteral("Zorvane"), QStringLiteral("Accounts"), QStringLiteral("MinimumTimeAmount"),
        QStringLiteral("viel"));
    CounterMain counter(prompter, data, clock);
    CounterOperations operations(counter, prompter);
    bool opened = false;
    whenModal([&](QWidget* w) {
        if (auto* dialog = qobject_cast<QDialog*>(w)) {
            opened = true;
            dialog->reject();
        }
    });
    prompter.answer(Answer::Ok);
    counter.window().findChild<QAction*>(QStringLiteral("mnuApplication"))->trigger();
    test::settle();
    EXPECT_FALSE(opened);
    EXPECT_EQ(prompter.lastQuestion().text, AdminSettings::notSetText());
    EXPECT_EQ(prompter.lastQuestion().icon, Icon::Critical);
    prompter.expectEmpty();
}

TEST_F(CounterDialogsWindowTest, SlidersCopyWhenMovedAndTheColourBoxAsksThePrompter)
{
    AdminSettings::writeUpdateLoadInterval(0);
    MainWindow status(clock, prompter, data);
    frmAppConfig dialog({prompter, data, status, [] { return 0xFFFFFFu; }, [] { return QStringList{"Kasse"}; }, {}});
    dialog.presenter().fillAppConfig();
    EXPECT_EQ(dialog.findChild<QLineEdit*>(QStringLiteral("txtUpdateLoadInterval"))->text(), QStringLiteral("0"));
    auto* slider = dialog.findChild<QSlider*>(QStringLiteral("SlideLowStock"));
    slider->setValue(500);
    EXPECT_EQ(dialog.findChild<QLineEdit*>(QStringLiteral("txtLowStock"))->text(), QStringLiteral("500"));
    dialog.show();
    dialog.findChild<QTabWidget*>(QStringLiteral("TabStrip"))->setCurrentIndex(2);
    prompter.cancel();
    QTest::mouseClick(dialog.findChild<QWidget*>(QStringLiteral("picAppBackColor")), Qt::LeftButton);
    EXPECT_EQ(dialog.field(QStringLiteral("picAppBackColor")).toUInt(), 0xFFFFFFu);
    prompter.answerColor(0xFF0000u);
    QTest::mouseClick(dialog.findChild<QWidget*>(QStringLiteral("picAppBackColor")), Qt::LeftButton);
    EXPECT_EQ(dialog.field(QStringLiteral("picAppBackColor")).toUInt(), 0xFF0000u);
    prompter.answer(Answer::Ok);
    QTest::mouseClick(dialog.findChild<QPushButton*>(QStringLiteral("cmdOK")), Qt::LeftButton);
    EXPECT_EQ(stored("Appearence", "BACKCOLOR"), QStringLiteral("255"));
    EXPECT_EQ(stored("Utilities", "UpdateLoadInterval"), QStringLiteral("0"));
    EXPECT_EQ(stored("General", "TicketPrinter"), QString());
    prompter.expectEmpty();
}

TEST_F(CounterDialogsWindowTest, TheColourBoxIsReachedByTabAndChosenWithSpace)
{
    MainWindow status(clock, prompter, data);
    frmAppConfig dialog({prompter, data, status, [] { return 0xFFFFFFu; }, [] { return QStringList{"Kasse"}; }, {}});
    dialog.presenter().fillAppConfig();
    dialog.show();
    QApplication::setActiveWindow(&dialog); // the offscreen platform activates nothing itself
    auto* tabs = dialog.findChild<QTabWidget*>(QStringLiteral("TabStrip"));
    tabs->setCurrentIndex(2);
    tabs->tabBar()->setFocus();
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    ASSERT_EQ(QApplication::focusWidget(), dialog.findChild<QWidget*>(QStringLiteral("picAppBackColor")));
    prompter.answerColor(0x00FF00u);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
    EXPECT_EQ(dialog.field(QStringLiteral("picAppBackColor")).toUInt(), 0x00FF00u);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget()->objectName().toStdString(), "SliderUpdateLoad") << "then on in reading order";
    prompter.expectEmpty();
}

TEST_F(CounterDialogsWindowTest, CafeInformationFromTheMenuOpensOnTabOneAndSaves)
{
    CounterMain counter(prompter, data, clock);
    CounterOperations operations(counter, prompter);
    counter.window().show();
    whenModal([&](QWidget* w) {
        ASSERT_NE(w, nullptr);
        EXPECT_EQ(w->objectName(), QStringLiteral("frmCafeInformation"));
        EXPECT_EQ(w->windowTitle(), QStringLiteral("Cafe Information"));
        EXPECT_EQ(w->findChild<QTabWidget*>(QStringLiteral("TabStrip"))->currentIndex(), 0);
        EXPECT_EQ(w->focusWidget(), w->findChild<QLineEdit*>(QStringLiteral("txtCafeName")));
        EXPECT_EQ(counter.presenter().panelText(3), CafeInformation::activeText());
        w->findChild<QLineEdit*>(QStringLiteral("txtCafeName"))->setText(QStringLiteral("Cafe Neu"));
        w->findChild<QLineEdit*>(QStringLiteral("txtCountry"))->setText(QStringLiteral("Österreich"));
        w->findChild<QPushButton*>(QStringLiteral("cmdOK"))->click();
    });
    counter.window().findChild<QAction*>(QStringLiteral("mnuGeneralCafeInformation"))->trigger();
    test::settle();
    EXPECT_EQ(counter.presenter().panelText(3), QString());
    Database db = Database::open(path);
    const ResultTable rows = db.query(QStringLiteral("SELECT CafeName, Country FROM Tbl_CafeInformation"));
    ASSERT_EQ(rows.rowCount(), 1);
    EXPECT_EQ(rows.value(0, 0).toString(), QStringLiteral("Cafe Neu"));
    EXPECT_EQ(rows.value(0, 1).toString(), QStringLiteral("Österreich"));
    prompter.expectEmpty();
}

TEST_F(CounterDialogsWindowTest, AFailedReadOpensNoDialogToSaveBlanksOverTheStoredRow)
{
    CounterMain counter(prompter, data, clock);
    CounterOperations operations(counter, prompter);
    ModGlobal::setDataBasePath(m_dir.filePath(QStringLiteral("missing.db")));
    bool opened = false;
    whenModal([&](QWidget* w) {
        if (auto* dialog = qobject_cast<QDialog*>(w)) {
            opened = true;
            dialog->reject();
        }
    });
    prompter.answer(Answer::Ok).answer(Answer::Ok);
    counter.window().findChild<QAction*>(QStringLiteral("mnuGeneralCafeInformation"))->trigger();
    test::settle();
    EXPECT_FALSE(opened);
    ASSERT_EQ(prompter.questions().size(), 2);
    EXPECT_EQ(prompter.questions().at(0).icon, Icon::Critical); // the engine's failure
    EXPECT_EQ(prompter.lastQuestion().text, CafeInformation::renderErrorText());
    prompter.expectEmpty();
}

TEST_F(CounterDialogsWindowTest, TheAddressTabsOrderAndEscSavesNothing)
{
    MainWindow status(clock, prompter, data);
    frmCafeInformation dialog(status, prompter);
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog, cafe::test::ProgramWaitMs));
    dialog.findChild<QTabWidget*>(QStringLiteral("TabStrip"))->setCurrentIndex(2);
    QStringList visited;
    for (int i = 0; i < 6; ++i) {
        visited << QApplication::focusWidget()->objectName();
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    }
    EXPECT_EQ(visited, (QStringList{"txtStreet", "txtZip", "txtCity", "txtCountry", "cmdOK", "cmdCancel"}));
    dialog.findChild<QLineEdit*>(QStringLiteral("txtStreet"))->setText(QStringLiteral("Hauptstrasse 1"));
    QTest::keyClick(&dialog, Qt::Key_Escape);
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(status.panelText(3), QString());
    Database db = Database::open(path);
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT COUNT(*) FROM Tbl_CafeInformation WHERE Street = 'Hauptstrasse 1'")).toInt(), 0);
}

TEST_F(CounterDialogsWindowTest, SavedRatesEndTheProgramWithoutTheClosingQuestion)
{
    ModGlobal::setLoggedInEmployeeID(1);
    ModGlobal::setLoginTime(Regional::dateText(clock.now()));
    data.dbSetEmployeeLogDateStart(1, ModGlobal::getLoginTime());
    CounterMain counter(prompter, data, clock);
    CounterOperations operations(counter, prompter);
    QSignalSpy quit(&counter, &CounterMain::quitRequested);
    counter.window().show();
    whenModal([&](QWidget* w) {
        ASSERT_NE(w, nullptr);
        EXPECT_EQ(w->objectName(), QStringLiteral("frmSetRate"));
        // Typed over the whole text, as a box that gets the focus selects it.
        for (const char* box : {"txtMinRate", "txtMaxRate", "txtCurrentRate"}) {
            auto* edit = w->findChild<QLineEdit*>(QLatin1String(box));
            edit->selectAll();
            QTest::keyClicks(edit, QStringLiteral("3"));
        }
        prompter.answer(Answer::Yes); // "Sie müssen jetzt die Applikation neu Starten. Sind Sie sicher?"
        w->findChild<QPushButton*>(QStringLiteral("cmdOK"))->click();
    });
    counter.window().findChild<QAction*>(QStringLiteral("mnuSetRate"))->trigger();
    test::settle();
    EXPECT_EQ(quit.count(), 1);
    EXPECT_EQ(prompter.questions().size(), 1);
    // The end of the program closes the main window, which asks nothing more: a No there would keep the old rates.
    EXPECT_TRUE(counter.window().close());
    EXPECT_EQ(prompter.questions().size(), 1);
    EXPECT_EQ(quit.count(), 1);
    Database db = Database::open(path);
    EXPECT_DOUBLE_EQ(db.scalar(QStringLiteral("SELECT MaxRate FROM Tbl_Rate")).toDouble(), 0.05);
}

TEST_F(CounterDialogsWindowTest, TheCafeInformationLabelsShowTheirCapitalUmlauts)
{
    MainWindow status(clock, prompter, data);
    frmCafeInformation dialog(status, prompter);
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog, cafe::test::ProgramWaitMs));
    ASSERT_NE(dialog.findChild<QLabel*>(QStringLiteral("lblOpeningTimeStart")), nullptr);
    for (QLabel* l : dialog.findChildren<QLabel*>()) {
        if (!l->isVisible() || l->wordWrap() || l->text().isEmpty())
            continue;
        // The label centres its line; the dots of "Ö" rise above the font's ascent and must stay inside.
        const QFontMetrics metrics(l->font());
        const int baseline = (l->height() - metrics.height()) / 2 + metrics.ascent();
        EXPECT_GE(baseline + metrics.boundingRect(l->text()).top(), 0) << l->text().toStdString();
    }
}

TEST_F(CounterDialogsWindowTest, TheDebugMenuShowsTheCodeGenerator)
{
    SettingsStore::saveSetting(QStringLiteral("Zorvane"), QStringLiteral("DataBase"), QStringLiteral("DataBaseName"), path);
    CounterMain counter(prompter, data, clock);
    CounterOperations operations(counter, prompter);
    counter.window().findChild<QAction*>(QStringLiteral("mnuCodeBuilder"))->trigger();
    auto* builder = counter.window().findChild<frmCodeBuilder*>(QStringLiteral("frmCodeBuilder"));
    ASSERT_NE(builder, nullptr);
    EXPECT_TRUE(builder->isVisible());
    EXPECT_EQ(builder->windowTitle(), QStringLiteral("Code Builder"));
    for (const CodeBuilder::Entry& e : CodeBuilder::entries())
        EXPECT_NE(builder->findChild<QAction*>(QLatin1String(e.control)), nullptr) << e.control;
    builder->findChild<QLineEdit*>(QStringLiteral("txtObjectName"))->setText(QStringLiteral("Tbl_PaymentForms"));
    builder->findChild<QAction*>(QStringLiteral("mnuToolsUIFieldNames"))->trigger();
    const QString code = builder->findChild<QPlainTextEdit*>(QStringLiteral("txtCode"))->toPlainText();
    EXPECT_TRUE(code.startsWith(QStringLiteral("\ntxtID\n"))) << code.toStdString();
    prompter.expectEmpty();
}

} // namespace
} // namespace cafe::admin
