/*
 * Tests the splash, about, main window and first-run presenters without opening a window. Time
 * comes from a clock that is moved by hand, engine calls go to a recording engine, and file
 * choices are scripted. The main and first-run tests work on state shared by the whole program,
 * such as ModGlobal, the settings folder and the CAFE_DATA variable, so they clear or restore it
 * at the end.
 */
#include "admin/core/AboutPresenter.h"
#include "admin/core/AdminSettings.h"
#include "admin/core/FirstRunPresenter.h"
#include "admin/core/MainPresenter.h"
#include "admin/core/ModGlobal.h"
#include "admin/core/SplashPresenter.h"
#include "admin/core/modDataAccess.h"
#include "admin/core/tests/RecordingEngine.h"
#include "common/SettingsStore.h"
#include "testsupport/ManualClock.h"
#include "testsupport/ScriptedPrompter.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QSysInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace cafe::admin {
namespace {

using namespace std::chrono_literals;
using test::RecordingEngine;

TEST(SplashPresenterTest, HandsOverAfterFiveSecondsOnce)
{
    cafe::test::ManualClock clock;
    SplashPresenter splash(clock);
    QSignalSpy finished(&splash, &SplashPresenter::finished);
    splash.start();
    // One millisecond short of the five seconds nothing may happen; the next one completes them.
    clock.advance(4999ms);
    EXPECT_EQ(finished.count(), 0);
    clock.advance(1ms);
    EXPECT_EQ(finished.count(), 1);
    // Neither a late click nor more time may hand over a second time.
    splash.trigger();
    clock.advance(10s);
    EXPECT_EQ(finished.count(), 1);
    EXPECT_EQ(clock.runningTimers(), 0);
}

TEST(SplashPresenterTest, AClickOrKeyHandsOverAtOnceAndTheTimerGoes)
{
    cafe::test::ManualClock clock;
    SplashPresenter splash(clock);
    QSignalSpy finished(&splash, &SplashPresenter::finished);
    splash.start();
    clock.advance(1s);
    splash.trigger();
    EXPECT_EQ(finished.count(), 1);
    // The click has to stop the timer as well, or it would still fire four seconds later.
    EXPECT_EQ(clock.runningTimers(), 0);
    splash.trigger();
    clock.advance(10s);
    EXPECT_EQ(finished.count(), 1);
}

TEST(AboutPresenterTest, VersionLinesOfProgramAndEngine)
{
    EXPECT_EQ(AboutPresenter::versionText(2, 1, 5, QStringLiteral("KolmDataEngine 1.0 build 12")),
        QStringLiteral("Zorvane 2.1 build 5\r\n\r\nKolmDataEngine 1.0 build 12"));

    RecordingEngine::install();
    RecordingEngine::script().results.insert(QStringLiteral("getVersion"), QStringLiteral("KolmDataEngine 1.0 build 12"));
    AboutPresenter about({});
    // Zorvane 3.0, as the workstation names it; the engine's version is its own.
    EXPECT_EQ(about.loadVersionText(),
        QStringLiteral("Zorvane 3.0 build %1\r\n\r\nKolmDataEngine 1.0 build 12").arg(AboutPresenter::versionRevision()));
    // The engine object made for the question must be released by the time the text is returned.
    EXPECT_EQ(RecordingEngine::script().liveObjects, 0);

    RecordingEngine::script().failures.insert(QStringLiteral("getVersion"), {5, QStringLiteral("kaputt")});
    // A failing call and a missing engine both give no text at all, not the program's line alone.
    EXPECT_EQ(about.loadVersionText(), std::nullopt);
    RecordingEngine::installMissing();
    EXPECT_EQ(about.loadVersionText(), std::nullopt);
}

TEST(AboutPresenterTest, SendMailOpensAMailtoAddress)
{
    QList<QUrl> opened;
    AboutPresenter about([&](const QUrl& url) {
        opened << url;
        return false; // no mail program: nothing is shown
    });
    about.sendMail();
    ASSERT_EQ(opened.size(), 1);
    EXPECT_EQ(opened.first().scheme(), QStringLiteral("mailto"));
    EXPECT_EQ(opened.first().path(), AboutPresenter::supportAddress());
}

TEST(MainPresenterTest, ClosingWritesTheEndOfTheWorkTimeEntryOnce)
{
    RecordingEngine::install();
    // The scope makes this the current clock, so the end of the work time is 18:30 and can be
    // checked below.
    cafe::test::ManualClock clock(QDateTime(QDate(2026, 3, 14), QTime(18, 30)));
    CurrentClockScope scope(clock);
    ModGlobal::clear();
    ModGlobal::setDataBasePath(QStringLiteral("/srv/Cafe.db"));
    ModGlobal::setLoggedInEmployeeID(3);
    ModGlobal::setLoginTime(QStringLiteral("start"));
    cafe::test::ScriptedPrompter prompter;
    modDataAccess data(prompter);
    MainPresenter main(prompter, data);
    EXPECT_EQ(MainPresenter::caption(), QStringLiteral("Zorvane Administrations Kit"));
    main.close();
    // The second close must not write the end again, which the single recorded call proves.
    main.close();
    ASSERT_EQ(RecordingEngine::script().calls.size(), 1u);
    const test::RecordedCall& call = RecordingEngine::script().calls.front();
    EXPECT_EQ(call.method, QStringLiteral("setEmployeeLogDateEnd"));
    // Database path, employee and login time are passed on just as ModGlobal holds them; the end
    // time follows as the fourth argument.
    EXPECT_EQ(call.args.mid(0, 3), (QVariantList{QStringLiteral("/srv/Cafe.db"), 3, QStringLiteral("start")}));
    EXPECT_TRUE(call.args.at(3).toString().contains(QStringLiteral("18:30:00")));
    ModGlobal::clear();
}

TEST(FirstRunPresenterTest, ProposesTheDefaultCafeDatabaseOnlyWhenItExistsAndNoPathIsSet)
{
    QTemporaryDir dir;
    // Keeps the test away from the settings of the user who runs it.
    SettingsStore::setRootFolder(dir.filePath(QStringLiteral("settings")));
    const QByteArray oldData = qgetenv("CAFE_DATA");
    qputenv("CAFE_DATA", dir.path().toUtf8());
    cafe::test::ScriptedPrompter prompter;

    FirstRunPresenter firstRun(prompter);
    firstRun.load();
    EXPECT_EQ(firstRun.serverName(), QSysInfo::machineHostName());
    // The folder holds no Cafe.db yet, so nothing is proposed.
    EXPECT_EQ(firstRun.proposedDataBaseName(), QString());

    const QString cafeDb = QDir(dir.path()).filePath(QStringLiteral("Cafe.db"));
    EXPECT_EQ(FirstRunPresenter::defaultDataBaseName(), cafeDb);
    // An empty file is enough: the proposal asks whether the file exists, not what is in it.
    QFile(cafeDb).open(QIODevice::WriteOnly);
    firstRun.load();
    EXPECT_EQ(firstRun.proposedDataBaseName(), cafeDb);

    // A path that is set wins, although Cafe.db still exists in the default folder.
    AdminSettings::writeDataBaseName(QStringLiteral("/srv/other.db"));
    firstRun.load();
    EXPECT_EQ(firstRun.proposedDataBaseName(), QStringLiteral("/srv/other.db"));

    // Browsing: a chosen file is taken, a cancel changes nothing.
    prompter.answerFile(QStringLiteral("/srv/chosen.db")).cancel();
    EXPECT_EQ(firstRun.browse(QString()), QStringLiteral("/srv/chosen.db"));
    EXPECT_EQ(firstRun.browse(QString()), std::nullopt);

    // A variable that was not set before is removed again, not left behind with an empty value.
    if (oldData.isNull())
        qunsetenv("CAFE_DATA");
    else
        qputenv("CAFE_DATA", oldData);
    SettingsStore::setRootFolder(QString());
}

} // namespace
} // namespace cafe::admin
