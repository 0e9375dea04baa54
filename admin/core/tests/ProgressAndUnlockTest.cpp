/*
 * Drives the progress window through whole runs and the unlock dialog through right, wrong and
 * failing password checks. Time moves only when a test advances the ManualClock, and the status
 * bar is read back as panel 3. The unlock tests first disable the main window, because its enabled
 * state is the lock they watch, and then call cmdOK_Click with a password. In the fixture tests
 * the engine's reply is scripted under the method name comparePassWord; the last test lets the
 * real engine check passwords stored in a database file.
 */
#include "CounterMainSupport.h"
#include "RecordingEngine.h"

#include "admin/core/MainWindow.h"
#include "admin/core/ProgressWindow.h"
#include "admin/core/UnlockApplication.h"
#include "testsupport/ManualClock.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

using namespace std::chrono_literals;

namespace cafe::admin {
namespace {

using test::RecordingEngine;

// Keeps the texts by panel number. A panel that was not written yet reads as a null string, since
// QHash::value returns a default for an unknown key.
class ProgressPanels final : public StatusPanel {
public:
    void setPanelText(int panel, const QString& text) override { texts[panel] = text; }
    QString panelText(int panel) const override { return texts.value(panel); }
    QHash<int, QString> texts;
};

TEST(ProgressWindow, CountsWholeSecondsFromTheStartOfARun)
{
    cafe::test::ManualClock clock;
    ProgressPanels panels;
    ProgressWindow progress(clock, panels);
    // The run starts 400 ms into the window's life, so the tick at 1000 ms comes 600 ms into the
    // run and shows 0, and the one at 2000 ms comes 1600 ms into it and shows 1.
    clock.advance(400ms);
    ASSERT_TRUE(progress.begin());
    EXPECT_EQ(panels.panelText(3), QStringLiteral("Anzeige wird erstellt. Bitte warten..."));
    EXPECT_EQ(progress.lblMessage(), QStringLiteral("Anzeige wird erstellt. Bitte warten..."));
    // The ticks keep the rhythm of the window's life: the first comes less than a second after the start.
    clock.advance(600ms);
    EXPECT_EQ(progress.frameElapsedTime(), QStringLiteral("Dauer: 0 [sec.]"));
    clock.advance(1s);
    EXPECT_EQ(progress.frameElapsedTime(), QStringLiteral("Dauer: 1 [sec.]"));
    progress.end();
    // The second run starts with the count at 1. Its first tick must show 0 again, even though a
    // full second has passed since begin().
    ASSERT_TRUE(progress.begin());
    clock.advance(1s);
    EXPECT_EQ(progress.frameElapsedTime(), QStringLiteral("Dauer: 0 [sec.]"));
}

// A run that ended without a text of its own (nothing to show, a failed read) had left "Anzeige wird erstellt. Bitte
// warten..." in the status bar, after the read was long over.
TEST(ProgressWindow, ARunLeavesTheStatusBarWaitingNeverOnceItEnded)
{
    cafe::test::ManualClock clock;
    const QString before = QStringLiteral("Sie sehen jetzt Accounts ihres Cafes.");
    // A null "written" stands for a run that sets no text. The test below therefore asks isNull()
    // and not isEmpty(), which would also hold for an empty text written on purpose.
    const struct {
        const char* name;
        QString written;
        QString after;
    } cases[] = {
        {"nothing written", QString(), before},
        {"its own text", QStringLiteral("Sie sehen jetzt Users ihres Cafes."),
            QStringLiteral("Sie sehen jetzt Users ihres Cafes.")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ProgressPanels panels;
        panels.setPanelText(3, before);
        ProgressWindow progress(clock, panels);
        ASSERT_TRUE(progress.begin());
        if (!c.written.isNull())
            panels.setPanelText(3, c.written);
        // end() has to tell the two cases apart: the waiting text gives way to what stood there
        // before the run, while a text written during the run stays.
        progress.end();
        EXPECT_EQ(panels.panelText(3), c.after);
    }
}

TEST(ProgressWindow, ACancelHoldsUntilTheRunEndsAndASecondRunIsRefused)
{
    cafe::test::ManualClock clock;
    ProgressPanels panels;
    ProgressWindow progress(clock, panels);
    ASSERT_TRUE(progress.begin());
    progress.show();
    progress.cmdCancel_Click();
    // Showing the window again (re-activation) does not forget the request.
    progress.hide();
    progress.show();
    EXPECT_TRUE(progress.getCancel());

    // The refused begin() must leave the running run untouched: the cancel request is still set
    // and the window still busy, so the loop that polls getCancel() does not miss it.
    EXPECT_FALSE(progress.begin());
    EXPECT_TRUE(progress.getCancel());
    EXPECT_TRUE(progress.isBusy());

    // end() drops the request, hides the window and frees it, and only then is a new begin()
    // accepted.
    progress.end();
    EXPECT_FALSE(progress.getCancel());
    EXPECT_FALSE(progress.isVisible());
    EXPECT_FALSE(progress.isBusy());
    EXPECT_TRUE(progress.begin());
}

TEST(ProgressWindow, TheWaitAfterCollectingTakesNoCancelUntilTheNextRun)
{
    cafe::test::ManualClock clock;
    ProgressPanels panels;
    ProgressWindow progress(clock, panels);
    ASSERT_TRUE(progress.begin());
    progress.setBarVisible(false);
    // With the button disabled a click is ignored, not remembered: getCancel() stays false.
    progress.setCancelEnabled(false);
    progress.cmdCancel_Click();
    EXPECT_FALSE(progress.getCancel());
    progress.end();

    // begin() brings back both the bar and the button, so a caller that switched them off for the
    // wait need not restore them.
    ASSERT_TRUE(progress.begin());
    EXPECT_TRUE(progress.isBarVisible());
    EXPECT_TRUE(progress.isCancelEnabled());
    progress.cmdCancel_Click();
    EXPECT_TRUE(progress.getCancel());
}

// The members build on each other in declaration order: data takes the prompter, and main takes
// the clock, the prompter and data. Moving main up would hand it references to objects not yet
// constructed.
class UnlockTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        RecordingEngine::install();
    }
    test::CounterState state;
    cafe::test::ManualClock clock;
    test::AnsweringPrompter prompter;
    modDataAccess data{prompter};
    MainWindow main{clock, prompter, data};
};

TEST_F(UnlockTest, AWrongPasswordWarnsAndSelectsThePassword)
{
    main.setEnabled(false);
    UnlockApplication unlock(main, prompter);
    unlock.Form_Activate();
    EXPECT_EQ(main.panelText(3), UnlockApplication::lockedText());
    EXPECT_EQ(unlock.txtUserName(), QStringLiteral("Max.Muster"));

    // The spy must exist before the click, as it counts only signals emitted after it was
    // attached.
    QSignalSpy select(&unlock, &UnlockApplication::selectPassword);
    RecordingEngine::script().results.insert(QStringLiteral("comparePassWord"), false);
    EXPECT_FALSE(unlock.cmdOK_Click(QStringLiteral("falsch")));
    EXPECT_EQ(select.count(), 1);
    // ASSERT stops the test here if no box was shown, so the index below cannot run past the end.
    ASSERT_EQ(prompter.asked.size(), 1u);
    EXPECT_EQ(prompter.asked[0].text, QStringLiteral("Die Applikation konnte sie nicht anmelden. Bitte überprüfen Sie "
                                                     "ihre Angben und versuchen Sie es erneut."));
    EXPECT_EQ(prompter.asked[0].icon, Icon::Exclamation);
    EXPECT_FALSE(main.isEnabled());
    EXPECT_FALSE(unlock.isUnloaded());
    // The check always names the logged-in employee.
    const auto& call = RecordingEngine::script().calls.back();
    EXPECT_EQ(call.method, QStringLiteral("comparePassWord"));
    EXPECT_EQ(call.args.at(1).toString(), QStringLiteral("Max.Muster"));

    // The same key replaces the scripted false, and the same dialog object then unlocks: a wrong
    // attempt does not use it up.
    RecordingEngine::script().results.insert(QStringLiteral("comparePassWord"), true);
    EXPECT_TRUE(unlock.cmdOK_Click(QStringLiteral("richtig")));
    EXPECT_TRUE(main.isEnabled());
    EXPECT_TRUE(unlock.isUnloaded());
    EXPECT_EQ(main.panelText(3), QString());
}

TEST_F(UnlockTest, AnEngineFailureKeepsTheLock)
{
    main.setEnabled(false);
    UnlockApplication unlock(main, prompter);
    // A failed check shows the engine's own text as a critical box, unlike the exclamation for a
    // wrong password, and the main window stays disabled as well.
    RecordingEngine::script().failures.insert(QStringLiteral("comparePassWord"), {100, QStringLiteral("kein Netz")});
    EXPECT_FALSE(unlock.cmdOK_Click(QStringLiteral("x")));
    EXPECT_EQ(prompter.texts(), QStringList{QStringLiteral("kein Netz")});
    EXPECT_EQ(prompter.asked[0].icon, Icon::Critical);
    EXPECT_FALSE(main.isEnabled());
}

} // namespace
} // namespace cafe::admin

#include "engine/Registration.h"
#include "schema/Schema.h"

#include <QTemporaryDir>

namespace cafe::admin {
namespace {

TEST(UnlockOnACafeDatabase, OnlyTheLoggedInEmployeesPasswordUnlocks)
{
    test::CounterState state;
    // Declared before everything that uses the file, so the directory is removed last, when the
    // objects below are gone.
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Cafe.db"));
    engine::Schema::createCafeDatabase(path, 1, QStringLiteral("Cafe Central"));
    KolmDataEngine::registerClasses();
    {
        auto engine = ObjectFactory::createDataAccess(QStringLiteral("KolmDataEngine.clsDataAccess"));
        engine->createAdmin(path, QStringLiteral("Max"), QStringLiteral("Muster"), QStringLiteral("Geheim1"));
        engine->createEmployeeAs(0, path, QStringLiteral("Eva"), QStringLiteral("Anders"), QStringLiteral("Anders2"),
            {}, {}, {}, {}, {}, {}, {}, {}, {}, {}, 8);
    }
    // The dialog is given no path, so the database has to be set here before the first check.
    ModGlobal::setDataBasePath(path);
    cafe::test::ManualClock clock;
    test::AnsweringPrompter prompter;
    modDataAccess data(prompter);
    MainWindow main(clock, prompter, data);
    main.setEnabled(false);
    UnlockApplication unlock(main, prompter);

    // Eva's valid password, the right password with a small first letter, and an empty one. Each
    // must be refused with one box, which makes the three counted below.
    for (const char* wrong : {"Anders2", "geheim1", ""}) {
        EXPECT_FALSE(unlock.cmdOK_Click(QString::fromLatin1(wrong))) << wrong;
        EXPECT_FALSE(main.isEnabled());
    }
    EXPECT_EQ(prompter.asked.size(), 3u);
    EXPECT_TRUE(unlock.cmdOK_Click(QStringLiteral("Geheim1")));
    EXPECT_TRUE(main.isEnabled());
}

} // namespace
} // namespace cafe::admin
