#include "client/session/tests/SessionFixture.h"

#include "platform/PasswordHash.h"

#include <QFile>

namespace cafe::client::test {
namespace {

class LoginTest : public ClientSessionTest {};
INSTANTIATE_TEST_SUITE_P(Local, LoginTest, ::testing::Values(Database::Backend::SQLite), cafe::test::backendName);

TEST_P(LoginTest, WrongPasswordShowsTheFailureUnlessAnEngineErrorIsStillSet)
{
    addAccount(QStringLiteral("anna"), 2.00);
    session().Main();
    screens.events.clear();
    session().doLogin(QStringLiteral("anna"), QStringLiteral("falsch"));
    EXPECT_EQ(screens.messages, QStringList{"MSG_LOGIN_FAILURE"});
    EXPECT_EQ(screens.events.last(), "clearPassword");
    EXPECT_FALSE(session().isSessionRunning());

    screens.messages.clear();
    state().setEngineError(true);
    session().doLogin(QStringLiteral("anna"), QStringLiteral("falsch"));
    EXPECT_TRUE(screens.messages.isEmpty());
    EXPECT_EQ(screens.events.last(), "clearPassword");
}

// A login that could not be checked leaves the failure flagged: a wrong password after it is still refused with a
// wait for the next try, else guessing would go unhindered once the server had failed once.
TEST_P(LoginTest, AWrongPasswordAfterALoginThatCouldNotBeCheckedMakesTheNextTryWait)
{
    addAccount(QStringLiteral("anna"), 2.00);
    session().Main();
    breakDatabase(true);
    session().doLogin(QStringLiteral("anna"), QStringLiteral("Geheim"));
    screens.closeModal();
    EXPECT_TRUE(state().getEngineError());
    EXPECT_EQ(session().door().waitSeconds(), 0);
    breakDatabase(false);
    session().doLogin(QStringLiteral("anna"), QStringLiteral("falsch"));
    EXPECT_FALSE(session().isSessionRunning());
    EXPECT_GT(session().door().waitSeconds(), 0);
}

TEST_P(LoginTest, EngineRefusalShowsItsTextInTheErrorWindowOnly)
{
    addAccount(QStringLiteral("old"), 2.00, QStringLiteral("FLAT"), 0.25, QDateTime(QDate(2026, 1, 31), QTime(12, 0)));
    session().Main();
    screens.errors.clear();
    session().doLogin(QStringLiteral("old"), QStringLiteral("Geheim"));
    ASSERT_EQ(screens.errors.size(), 1);
    EXPECT_TRUE(screens.errors[0].modal);
    EXPECT_TRUE(screens.errors[0].text.contains(QStringLiteral("abgelaufen"))) << screens.errors[0].text.toStdString();
    EXPECT_TRUE(screens.events.contains(QStringLiteral("normalPointer")));
    // The login waits for the error window to close.
    EXPECT_FALSE(screens.events.contains(QStringLiteral("clearPassword")));
    screens.closeModal();
    EXPECT_TRUE(state().getEngineError());
    EXPECT_TRUE(screens.messages.isEmpty());
    EXPECT_EQ(screens.events.last(), "clearPassword");
}

TEST_P(LoginTest, ParseTakesEachFieldAndSkipsOneThatDoesNotConvert)
{
    const QChar s = RecordString::separator();
    const QStringList fields{"Müller", "Anna", "17", "True", "4", "FLAT", "0,25", "12,5", "02.03.2026 17:30:00", "3",
        "0,02", "0,05", "0,03", "41"};
    session().parseLoginResult(fields.join(s));
    EXPECT_EQ(state().getLastName(), "Müller");
    EXPECT_EQ(state().getAccountID(), 17);
    EXPECT_TRUE(state().getAllowPhoneCalls());
    EXPECT_EQ(state().getUserID(), 4);
    EXPECT_DOUBLE_EQ(state().getAccountRate(), 0.25);
    EXPECT_DOUBLE_EQ(state().getAccountBalance(), 12.5);
    EXPECT_EQ(state().getLoginDate(), "02.03.2026 17:30:00");
    EXPECT_EQ(state().getComputerID(), 3);
    EXPECT_DOUBLE_EQ(state().getCafeRate(), 0.03);
    EXPECT_EQ(state().getSessionRow(), 41);

    QStringList bad = fields;
    bad[2] = "x";
    bad[7] = "";
    bad[12] = "y";
    session().parseLoginResult(bad.join(s));
    EXPECT_EQ(state().getAccountID(), 17);
    EXPECT_DOUBLE_EQ(state().getAccountBalance(), 12.5);
    EXPECT_DOUBLE_EQ(state().getCafeRate(), 0.03);
}

// Failures once the engine has accepted the login, on both backends: the account and its log row are closed again.
class AcceptedLoginFailureTest : public ClientSessionTest {};
CAFE_ENGINE_TEST_SUITE(AcceptedLoginFailureTest);

TEST_P(AcceptedLoginFailureTest, AFailingWindowStepLeavesNoAccountLoggedIn)
{
    const qint64 account = addAccount(QStringLiteral("anna"), 2.00);
    session().Main();
    // The user window that cannot be shown, the login window or the lock that cannot be hidden, and a frame caption
    // that cannot be set.
    for (const char* failing : {"showUser", "hideLogin", "hideBlocker", "frame:"}) {
        screens.throwOn = QString::fromLatin1(failing);
        session().doLogin(QStringLiteral("anna"), QStringLiteral("Geheim"));
        EXPECT_FALSE(session().isSessionRunning()) << failing;
        EXPECT_FALSE(loggedIn(account)) << failing;
        EXPECT_DOUBLE_EQ(amountOf(account), 2.00) << failing;
        const ResultTable open = db().query(
            QStringLiteral("SELECT ID FROM Tbl_ComputerLog WHERE AccountID = ? AND DateLoggedOut IS NULL"), {account});
        EXPECT_EQ(open.rowCount(), 0) << failing;
        EXPECT_TRUE(screens.loginWindowVisible) << failing;
        EXPECT_TRUE(screens.blockerVisible) << failing;
        EXPECT_FALSE(session().accountingTimerRunning()) << failing;
    }
    // The account can log in again at once.
    screens.throwOn.clear();
    session().doLogin(QStringLiteral("anna"), QStringLiteral("Geheim"));
    EXPECT_TRUE(session().isSessionRunning());
    EXPECT_TRUE(screens.errors.isEmpty());
    EXPECT_TRUE(loggedIn(account));
}

// Prices print control could not take at the login hold the customer's jobs as prices unread do, until a read
// later gives them.
TEST_P(LoginTest, PricesNotTakenAtTheLoginHoldTheJobsUntilTheyAreReadAgain)
{
    addAccount(QStringLiteral("anna"), 2.00);
    print.applyFails = true;
    startAndLogin(QStringLiteral("anna"));
    ASSERT_TRUE(session().isSessionRunning());
    ASSERT_EQ(print.applied.size(), 2);
    EXPECT_EQ(print.applied.at(1), QStringLiteral("(unread)"));
    clock().advance(ClientSession::printManagementRetry);
    ASSERT_EQ(print.applied.size(), 3);
    EXPECT_TRUE(print.applied.at(2).startsWith(QStringLiteral("(read late) ")));
    EXPECT_TRUE(session().isSessionRunning());
}

TEST_P(LoginTest, EngineChoiceFollowsTheSettingAtEveryCall)
{
    EXPECT_EQ(ClientEngine::progId(), "KolmDataEngine.ClsDataAccess");
    addAccount(QStringLiteral("anna"), 2.00);
    session().Main();
    EXPECT_FALSE(state().getEngineError());
    setUseSQLServerSetting(1);
    EXPECT_EQ(ClientEngine::progId(), "KolmSeatStore.ClsDataAccess");
    // The SQL Server engine cannot read an SQLite file: the start's read of the screen saver's sites fails and sets
    // the flag.
    state().setEngineError(false);
    session().Main();
    EXPECT_TRUE(state().getEngineError());
    // A failing current-rate read is silent and answers 0.
    state().setEngineError(false);
    EXPECT_DOUBLE_EQ(session().engine().engineGetCurrentRate(), 0.0);
    EXPECT_FALSE(state().getEngineError());
    setUseSQLServerSetting(2);
    EXPECT_EQ(ClientEngine::progId(), "KolmDataEngine.ClsDataAccess");
    EXPECT_DOUBLE_EQ(session().engine().engineGetCurrentRate(), 0.03);
}

// ---- Start-up and lock-down ----

class StartTest : public ClientSessionTest {};
INSTANTIATE_TEST_SUITE_P(Local, StartTest, ::testing::Values(Database::Backend::SQLite), cafe::test::backendName);

TEST_P(StartTest, StartCopiesTheSettingsSetsTheClockLocksAndShowsTheBlocker)
{
    session().Main();
    EXPECT_TRUE(QFileInfo::exists(dataFolder() + QStringLiteral("/Local.mdb")));
    EXPECT_EQ(session().getLocalDatabasePath(), dataFolder() + QStringLiteral("/Local.mdb"));
    EXPECT_EQ(state().getDataBaseName(), locator());
    EXPECT_TRUE(screens.errors.isEmpty());
    ASSERT_EQ(platform.clockSet.size(), 1);
    EXPECT_EQ(platform.clockSet[0], fixedNow()); // the engine's clock at the copy
    EXPECT_EQ(platform.events.first(), "startRunner");
    EXPECT_TRUE(platform.events.contains(QStringLiteral("hideTaskBar")));
    EXPECT_TRUE(screens.blockerVisible);
    EXPECT_TRUE(screens.loginWindowVisible);
    EXPECT_EQ(screens.blockerPages, std::optional<bool>(false));
}

TEST_P(StartTest, FailedCopyShowsTheFixedTextThatStaysOpenAndLeavesTheClockAlone)
{
    setDataBaseNameSetting(dataFolder() + QStringLiteral("/nowhere.db"));
    session().Main();
    ASSERT_EQ(screens.errors.size(), 1);
    // No language table could be read: the cafe's own language.
    EXPECT_EQ(screens.errors[0].text,
        QStringLiteral("Die Datenübertragung zwischen Client und Server ist fehlgeschlagen. Einige Funktionen stehen "
                       "auf diesem Computer nicht zur Verfügung. Bitte wenden Sie sich an den Administrator."));
    EXPECT_TRUE(screens.errors[0].dontClose);
    EXPECT_FALSE(screens.errors[0].modal);
    EXPECT_TRUE(screens.errors[0].atTopEdge);
    EXPECT_TRUE(platform.clockSet.isEmpty());
    // Start-up goes on.
    EXPECT_TRUE(screens.loginWindowVisible);
}

// A copy that fails while the server answers is told in the words the installation writes, not yet in the cafe's
// language: no table was read, and only a server that does not answer keeps it from being read.
TEST_P(StartTest, FailedCopyWhileTheServerAnswersIsToldInItsOwnWords)
{
    QDir().mkpath(dataFolder());
    QFile local(dataFolder() + QStringLiteral("/Local.mdb"));
    ASSERT_TRUE(local.open(QIODevice::WriteOnly));
    local.write(QByteArray(4096, 'x'));
    local.close();
    session().Main();
    ASSERT_EQ(screens.errors.size(), 1);
    EXPECT_EQ(screens.errors[0].text,
        QStringLiteral("The Data transfer between Client and Server failed. Some application features will not work on "
                       "this machine. Please contact the Administrator."));
    EXPECT_TRUE(platform.clockSet.isEmpty());
    EXPECT_TRUE(screens.loginWindowVisible);
}

// A settings file that cannot be read or names no database is named as the cause, not the transfer.
TEST_P(StartTest, SettingsWithoutADatabaseAreNamedAsTheCause)
{
    const QString file = SettingsStore::fileOf(QStringLiteral("ZorvaneClient"));
    const struct {
        const char* content; // none: no file at all
        const char* says;
    } cases[] = {
        {"\x01\xff garbage [[[ = \n\x7f", "names no database"},
        {nullptr, "cannot be read"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.says);
        QFile::remove(file);
        if (c.content) {
            QFile garbage(file);
            ASSERT_TRUE(garbage.open(QIODevice::WriteOnly));
            garbage.write(c.content);
        }
        screens.errors.clear();
        session().Main();
        ASSERT_EQ(screens.errors.size(), 1);
        EXPECT_TRUE(screens.errors[0].text.contains(QString::fromLatin1(c.says))) << screens.errors[0].text.toStdString();
        EXPECT_TRUE(screens.errors[0].text.contains(QDir::toNativeSeparators(file)));
        EXPECT_TRUE(screens.errors[0].dontClose);
    }
}

TEST_P(StartTest, LockDownWritesOnlyValuesOfExactlyOneInTheTablesOrderAndUnlockWritesFiveZeros)
{
    SettingsStore::saveSetting("ZorvaneClient", "Security", "NoLogoff", "1");
    SettingsStore::saveSetting("ZorvaneClient", "Security", "NoShutDown", "2");
    SettingsStore::saveSetting("ZorvaneClient", "Security", "NoLockComputer", "1");
    SettingsStore::saveSetting("ZorvaneClient", "Security", "NoTaskManager", "1");
    session().lockWorkstation();
    EXPECT_EQ(platform.policies, (QList<QPair<QString, int>>{
                                     {"NoLogoff", 1}, {"DisableTaskMgr", 1}, {"DisableLockWorkstation", 1}}));
    const QString explorer = QStringLiteral("Software\\Microsoft\\Windows\\CurrentVersion\\Policies\\Explorer");
    const QString system = QStringLiteral("Software\\Microsoft\\Windows\\CurrentVersion\\Policies\\System");
    EXPECT_EQ(RegistryStore::value(RegistryRoot::CurrentUser, explorer, "NoLogoff"), QVariant(qint32(1)));
    EXPECT_FALSE(RegistryStore::value(RegistryRoot::CurrentUser, explorer, "NoClose").isValid());
    EXPECT_EQ(platform.events, QStringList{"hideTaskBar"});

    platform.policies.clear();
    session().unlockWorkstation();
    EXPECT_EQ(platform.policies, (QList<QPair<QString, int>>{{"NoLogoff", 0}, {"DisableChangePassword", 0},
                                     {"DisableTaskMgr", 0}, {"NoClose", 0}, {"DisableLockWorkstation", 0}}));
    EXPECT_EQ(RegistryStore::value(RegistryRoot::CurrentUser, system, "DisableTaskMgr"), QVariant(qint32(0)));
    EXPECT_EQ(RegistryStore::value(RegistryRoot::CurrentUser, explorer, "NoClose"), QVariant(qint32(0)));
    EXPECT_EQ(platform.events.last(), "showTaskBar");
}

TEST_P(StartTest, ScreenSaverSitesDecideTheBlockersMode)
{
    const QChar s = RecordString::separator();
    auto site = [&](const QString& enable) { return QStringList{"1", "http://a", "10", "5", enable}.join(s); };
    struct Case {
        QStringList sites;
        bool expected;
    } cases[] = {
        {{}, false},
        {{site("False")}, false},
        {{site("False"), site("True")}, true},
        {{site("True"), site("kaputt")}, false},
        {{QStringLiteral("1") + s + "http://a"}, false},
    };
    for (const Case& c : cases) {
        state().setScreenSaverSites(c.sites);
        EXPECT_EQ(session().hasEnabledScreenSaverSites(), c.expected) << c.sites.join('|').toStdString();
    }
}

TEST_P(StartTest, TerminateAndShutDownAskTheSessionControlFirst)
{
    // Ending without shutting down: unlocked, runner closed, program ended.
    session().terminateClient(false, 0);
    EXPECT_EQ(platform.events, (QStringList{"showTaskBar", "closeRunner", "quit"}));

    struct Case {
        int mode;
        int expected; // SessionEnd, -1 for nothing
    } cases[] = {{0, int(SessionEnd::LogOff)}, {1, int(SessionEnd::PowerOff)}, {2, int(SessionEnd::Reboot)}, {5, -1}};
    for (const Case& c : cases) {
        platform.events.clear();
        session().shutdownWindows(c.mode);
        if (c.expected < 0)
            EXPECT_TRUE(platform.events.isEmpty());
        else
            EXPECT_EQ(platform.events, (QStringList{QStringLiteral("may:%1").arg(c.expected), "showTaskBar",
                                           QStringLiteral("end:%1").arg(c.expected)}));
    }

    // Refused beforehand: nothing happens, the lock-down stays.
    platform.mayEnd = false;
    platform.events.clear();
    platform.policies.clear();
    session().terminateClient(true, 1);
    EXPECT_EQ(platform.events, QStringList{"may:2"});
    EXPECT_TRUE(platform.policies.isEmpty());

    // Refused after all: locked again and watched again.
    platform.mayEnd = true;
    platform.endAccepted = false;
    platform.events.clear();
    session().terminateClient(true, 2);
    EXPECT_EQ(platform.events,
        (QStringList{"may:1", "showTaskBar", "closeRunner", "may:1", "showTaskBar", "end:1", "hideTaskBar", "startRunner"}));
}

TEST_P(StartTest, EndedBySignalLogsTheSessionOutAndLeavesTheWatchdogRunning)
{
    const qint64 account = addAccount(QStringLiteral("anna"), 2.00);
    startAndLogin(QStringLiteral("anna"));
    ASSERT_TRUE(loggedIn(account));
    platform.events.clear();
    session().endBySignal();
    EXPECT_FALSE(loggedIn(account));
    EXPECT_FALSE(session().isSessionRunning());
    EXPECT_FALSE(platform.events.contains(QStringLiteral("closeRunner")));
    EXPECT_EQ(platform.events.last(), QStringLiteral("quit"));
    EXPECT_EQ(platform.policies.last(), (QPair<QString, int>{"DisableLockWorkstation", 0}));
    // A second signal while it ends changes nothing.
    platform.events.clear();
    session().endBySignal();
    EXPECT_TRUE(platform.events.isEmpty());
}

TEST_P(StartTest, EndedBySignalWaitsForALogoutThatRetriesItsEngineCalls)
{
    const qint64 account = addAccount(QStringLiteral("anna"), 2.00);
    startAndLogin(QStringLiteral("anna"));
    state().setEngineError(true); // the last booking failed: the logout waits 3 seconds before it tries
    platform.events.clear();
    session().endBySignal();
    EXPECT_FALSE(platform.events.contains(QStringLiteral("quit")));
    EXPECT_TRUE(loggedIn(account));
    clock().advance(3s);
    EXPECT_FALSE(loggedIn(account));
    EXPECT_EQ(platform.events.last(), QStringLiteral("quit"));
    EXPECT_FALSE(platform.events.contains(QStringLiteral("closeRunner")));
}

TEST_P(StartTest, EndAllBrowserInstancesEndsByWindowOrByProcessAndGivesUpAfterAMinute)
{
    setBrowserWindowNameSetting(QStringLiteral("firefox"));
    platform.processes[10] = {QStringLiteral("Firefox"), 77};
    platform.processes[11] = {QStringLiteral("firefox"), 0};
    platform.processes[12] = {QStringLiteral("other"), 78};
    bool done = false;
    session().endAllBrowserInstances([&] { done = true; });
    clock().advance(1s);
    EXPECT_TRUE(done);
    EXPECT_EQ(platform.events, (QStringList{"killWindow:77", "killPid:11"}));
    EXPECT_EQ(platform.processes.size(), 1u);

    // No name set: one pass.
    setBrowserWindowNameSetting(QString());
    done = false;
    session().endAllBrowserInstances([&] { done = true; });
    EXPECT_TRUE(done);

    // A browser that comes back at once: about 60 seconds, a pass at a time.
    setBrowserWindowNameSetting(QStringLiteral("firefox"));
    platform.processes[20] = {QStringLiteral("firefox"), 90};
    platform.respawn = true;
    done = false;
    session().endAllBrowserInstances([&] { done = true; });
    EXPECT_FALSE(done);
    clock().advance(59s);
    EXPECT_FALSE(done);
    clock().advance(2s);
    EXPECT_TRUE(done);
}

TEST_P(StartTest, LanguageAndPrefixList)
{
    session().Main();
    session().loadLanguage(QStringLiteral("Deutsch"));
    const QStringList german = state().getLanguageTable();
    EXPECT_FALSE(german.isEmpty());
    session().showPrefixList();
    EXPECT_EQ(screens.events.last(), "prefixList:0");
    // A language the table does not have, typed into the login window's box, keeps the texts shown.
    session().loadLanguage(QStringLiteral("Klingonisch"));
    EXPECT_EQ(state().getLanguageTable(), german);
    EXPECT_FALSE(state().getEngineError());
    session().loadLanguage(QStringLiteral("English"));
    const QStringList english = state().getLanguageTable();
    EXPECT_FALSE(english.isEmpty());
    EXPECT_NE(english, german);
    // So does a language that cannot be read.
    breakDatabase(true);
    session().loadLanguage(QStringLiteral("Deutsch"));
    EXPECT_EQ(state().getLanguageTable(), english);
    EXPECT_TRUE(state().getEngineError());
}

} // namespace
} // namespace cafe::client::test
