/*
 * Runs the first run, the login and the start of the main window against a test database through
 * the registered data engine. The first run stores the connection settings and, where asked, the
 * first administrator; LoginPresenter then decides between login and first run, and a successful
 * login fills ModGlobal, from which the data wrappers take path and security level. Settings go to
 * a temporary folder, while ModGlobal is shared by the whole program and is therefore cleared
 * around each test. ScriptedPrompter answers the messages, so an Ok has to be queued before the
 * call that shows one. Login waits are passed by advancing the fixture's clock.
 */
#include "admin/core/AdminSettings.h"
#include "admin/core/FirstRunPresenter.h"
#include "admin/core/LoginPresenter.h"
#include "admin/core/MainPresenter.h"
#include "admin/core/MainWindow.h"
#include "admin/core/ModGlobal.h"
#include "admin/core/modDataAccess.h"
#include "common/SettingsStore.h"
#include "engine/Registration.h"
#include "platform/EngineError.h"
#include "testsupport/engine/EngineFixture.h"
#include "testsupport/LostAnswerProxy.h"
#include "testsupport/ScriptedPrompter.h"

#include <QFile>
#include <QSignalSpy>
#include <QSysInfo>
#include <QTemporaryDir>

#include <memory>

namespace cafe::admin {
namespace {

using cafe::test::ScriptedPrompter;

// The login and the first run on a real cafe database, through the registered data engine.
class LoginTest : public cafe::test::EngineTest {
protected:
    // The settings root is moved to the temporary folder before a test reads or writes settings,
    // so that those of the computer stay untouched. ModGlobal is cleared because a login made
    // earlier in the same process could still be in it.
    void SetUp() override
    {
        EngineTest::SetUp();
        SettingsStore::setRootFolder(m_settings.path());
        KolmDataEngine::registerClasses();
        ModGlobal::clear();
    }
    // expectEmpty covers the whole test: an answer left over means that an expected message did
    // not come. The settings root is given up here because the folder of m_settings is removed
    // with the fixture right after.
    void TearDown() override
    {
        prompter.expectEmpty();
        SettingsStore::setRootFolder(QString());
        ModGlobal::clear();
        EngineTest::TearDown();
    }

    // A complete input that a first run accepts; the tests change single fields of it to get the
    // ones to be refused.
    FirstRunInput input(bool createAdmin = true) const
    {
        FirstRunInput in;
        in.dataBaseName = locator();
        in.serverName = QSysInfo::machineHostName();
        in.createAdmin = createAdmin;
        in.firstName = QStringLiteral("Anna");
        in.lastName = QStringLiteral("Berg");
        in.password = QStringLiteral("Geheim-42");
        in.passwordConfirm = QStringLiteral("Geheim-42");
        return in;
    }
    // A first run that succeeds: it shows the closing message.
    void configure(const FirstRunInput& in)
    {
        FirstRunPresenter firstRun(prompter);
        QSignalSpy finished(&firstRun, &FirstRunPresenter::finished);
        // The Ok is for the closing message and has to be there before save shows it. A failing
        // ASSERT leaves just this helper, so the calling test goes on.
        prompter.answer(Answer::Ok);
        ASSERT_TRUE(firstRun.save(in));
        // With an administrator the message names his login name, first and last name joined by a
        // point, here Anna.Berg.
        EXPECT_EQ(prompter.lastQuestion().text,
            in.createAdmin ? FirstRunPresenter::configuredText(in.firstName + QLatin1Char('.') + in.lastName)
                           : FirstRunPresenter::configuredText());
        EXPECT_EQ(prompter.lastQuestion().icon, Icon::Information);
        EXPECT_EQ(finished.count(), 1);
    }
    // The first administrator has level 0, so employees of other levels are not counted.
    qint64 admins() { return db().scalar(QStringLiteral("SELECT COUNT(*) FROM Tbl_Employees WHERE SecurityLevel = 0")).toLongLong(); }

    QTemporaryDir m_settings;
    ScriptedPrompter prompter;
    modDataAccess data{prompter};
};

TEST_P(LoginTest, WithoutConnectionSettingsTheFirstRunOpensInsteadOfTheLogin)
{
    LoginPresenter login(prompter, data);
    QSignalSpy firstRun(&login, &LoginPresenter::firstRunRequested);
    // load answers false, and asks for the first run by signal, where a login would be impossible.
    EXPECT_FALSE(login.load());
    ASSERT_EQ(firstRun.count(), 1);
    // false: no failure led to the first run. An engine error at login sends true instead.
    EXPECT_FALSE(firstRun.at(0).at(0).toBool());

    // An empty path saved by a first run counts as missing at the next start.
    FirstRunInput in = input(false);
    in.dataBaseName.clear();
    configure(in);
    // A new presenter stands for the next start of the program; it has to find its state in the
    // stored settings.
    LoginPresenter again(prompter, data);
    QSignalSpy firstRunAgain(&again, &LoginPresenter::firstRunRequested);
    EXPECT_FALSE(again.load());
    EXPECT_EQ(firstRunAgain.count(), 1);
}

TEST_P(LoginTest, ADatabaseWithoutAnAdministratorOpensTheFirstRunWithItFilledInUntilOneIsCreated)
{
    // Configured, with an employee of another level only: nobody could log in.
    configure(input(false));
    // Level 1 is not the administrator's 0, so load must look for that level and not just for a
    // filled table.
    db().exec(QStringLiteral("INSERT INTO Tbl_Employees (FirstName, LastName, LoginNameKey, SecurityLevel) "
                             "VALUES ('Ben', 'Kurz', 'ben.kurz', 1)"));
    LoginPresenter login(prompter, data);
    QSignalSpy firstRunRequested(&login, &LoginPresenter::firstRunRequested);
    EXPECT_FALSE(login.load());
    ASSERT_EQ(firstRunRequested.count(), 1);
    EXPECT_FALSE(firstRunRequested.at(0).at(0).toBool());
    FirstRunPresenter firstRun(prompter);
    // load takes over the stored settings, so the database chosen before is proposed and need not
    // be typed again.
    firstRun.load();
    EXPECT_EQ(firstRun.proposedDataBaseName(), locator());

    // A second first run on the same database is accepted here, because none of its employees has
    // level 0 yet.
    configure(input(true));
    LoginPresenter again(prompter, data);
    QSignalSpy loggedIn(&again, &LoginPresenter::loggedIn);
    ASSERT_TRUE(again.load());
    again.submit(QStringLiteral("Anna.Berg"), QStringLiteral("Geheim-42"));
    EXPECT_EQ(loggedIn.count(), 1);
    LoginPresenter third(prompter, data);
    EXPECT_TRUE(third.load());
}

// The first administrator stored though the answer was lost: the lost answer is told as such, and OK again is told
// that he was stored and ends the first run, instead of being refused as a second administrator.
TEST_P(LoginTest, OkAgainAfterALostAnswerCreatesTheFirstAdministratorOnce)
{
    if (!isPostgreSQL())
        GTEST_SKIP() << "the answer is lost between a PostgreSQL server and the counter";
    // The first run talks to the server through the proxy, while admins() asks through the
    // fixture's db() and so sees what was really stored.
    cafe::test::LostAnswerProxy wire(locator());
    FirstRunInput in = input(true);
    in.dataBaseName = wire.locator();
    FirstRunPresenter firstRun(prompter);
    QSignalSpy finished(&firstRun, &FirstRunPresenter::finished);
    // The server carries out the commit and just its answer is lost, so save fails although the
    // employee exists.
    wire.loseAnswerOfCommit(QStringLiteral("INSERT INTO Tbl_Employees"));
    prompter.answer(Answer::Ok);
    EXPECT_FALSE(firstRun.save(in));
    ASSERT_TRUE(wire.lost());
    EXPECT_EQ(admins(), 1) << "the server stored him";
    // Whether he was stored is not known here: that is what the staff are told, not that he was not created.
    EXPECT_FALSE(prompter.lastQuestion().text.contains(QStringLiteral("konnte nicht angelegt werden")))
        << prompter.lastQuestion().text.toStdString();
    // The first Ok is for the notice that the earlier try was stored, the second for the closing
    // message.
    prompter.answer(Answer::Ok);
    prompter.answer(Answer::Ok);
    ASSERT_TRUE(firstRun.save(in)) << prompter.lastQuestion().text.toStdString();
    // The notice is the last question but one; the size is asserted first because size() - 2 is
    // used as an index.
    const auto& asked = prompter.questions();
    ASSERT_GE(asked.size(), 2);
    EXPECT_EQ(asked.at(asked.size() - 2).text, KeyedWrite::firstTryStoredText());
    EXPECT_EQ(prompter.lastQuestion().text, FirstRunPresenter::configuredText(QStringLiteral("Anna.Berg")));
    // One signal over both tries: the failed first save must not have reported the end of the
    // first run.
    EXPECT_EQ(finished.count(), 1);
    EXPECT_EQ(admins(), 1);
}

TEST_P(LoginTest, AFirstRunWithoutTheBoxSavesBothSettingsAndCreatesNobody)
{
    configure(input(false));
    EXPECT_EQ(AdminSettings::readDataBaseName(), locator());
    EXPECT_EQ(AdminSettings::readServerName(), QSysInfo::machineHostName());
    EXPECT_EQ(admins(), 0);
}

TEST_P(LoginTest, TheFirstAdministratorLogsInAndOpensTheWorkTimeEntry)
{
    configure(input(true));
    EXPECT_EQ(admins(), 1);
    // The password is kept as a hash only.
    EXPECT_NE(db().scalar(QStringLiteral("SELECT Password FROM Tbl_Employees")).toString(), QStringLiteral("Geheim-42"));

    LoginPresenter login(prompter, data);
    QSignalSpy loggedIn(&login, &LoginPresenter::loggedIn);
    QSignalSpy focus(&login, &LoginPresenter::focusUserName);
    QSignalSpy firstRun(&login, &LoginPresenter::firstRunRequested);
    ASSERT_TRUE(login.load());
    EXPECT_EQ(ModGlobal::getDataBasePath(), locator());

    // Wrong password, wrong case, names swapped, no point: refused each time, the window stays.
    const QList<std::pair<QString, QString>> wrong = {{"Anna.Berg", "falsch"}, {"Anna.Berg", "geheim-42"},
        {"Berg.Anna", "Geheim-42"}, {"AnnaBerg", "Geheim-42"}};
    // Each pair differs from the right login in one respect, so a check that overlooked that
    // respect would let it in.
    for (const auto& [user, password] : wrong) {
        prompter.answer(Answer::Ok);
        login.submit(user, password);
        EXPECT_EQ(prompter.lastQuestion().text, LoginPresenter::refusedText());
        EXPECT_EQ(prompter.lastQuestion().icon, Icon::Exclamation);
        clock().advance(std::chrono::seconds(30)); // past the door's wait
    }
    // Each refusal puts the focus back on the user name once, so four wrong tries give four
    // signals.
    EXPECT_EQ(focus.count(), wrong.size());
    EXPECT_EQ(loggedIn.count(), 0);
    // A refused login must not lead to the first run, which is kept for missing settings, a
    // missing administrator or an engine failure.
    EXPECT_EQ(firstRun.count(), 0);
    EXPECT_EQ(ModGlobal::getLoggedInEmployeeID(), 0);

    login.submit(QStringLiteral("Anna.Berg"), QStringLiteral("Geheim-42"));
    ASSERT_EQ(loggedIn.count(), 1);
    // The table holds a single employee, so the query without a condition gives the
    // administrator's ID.
    const int id = db().scalar(QStringLiteral("SELECT ID FROM Tbl_Employees")).toInt();
    EXPECT_EQ(ModGlobal::getLoggedInEmployeeID(), id);
    EXPECT_EQ(ModGlobal::getLoggedInSecurityLevel(), 0);
    EXPECT_EQ(ModGlobal::getLoggedInUserName(), QStringLiteral("Anna.Berg"));
    EXPECT_EQ(ModGlobal::getCafeID(), QString::number(cafeId));
    EXPECT_EQ(ModGlobal::getCafeLongName(), cafeLongName());
    EXPECT_FALSE(ModGlobal::getLoginTime().isEmpty());
    // An entry without DateEnd is still running; the login has to write exactly one.
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT COUNT(*) FROM Tbl_EmployeeLog WHERE EmployeeID = ? AND DateEnd IS NULL"),
                  {id}).toInt(), 1);

    // Ending the program closes that entry.
    MainPresenter main(prompter, data);
    // The query below asks for ended entries, and its 1 shows that close gave the running one its
    // DateEnd.
    main.close();
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT COUNT(*) FROM Tbl_EmployeeLog WHERE EmployeeID = ? AND DateEnd IS NOT NULL"),
                  {id}).toInt(), 1);
}

// A connection test that fails says its cause in German.
TEST_P(LoginTest, AFailedConnectionTestSaysItsCauseInGerman)
{
    // The folder exists but is no database file, and fehlt.db in it was never created, so the
    // three locators lead to three different causes.
    QTemporaryDir folder;
    const struct {
        QString locator;
        const char* cause;
    } cases[] = {
        {QString(), "Es ist keine Datenbank angegeben."},
        {folder.path(), "ist ein Ordner, keine Datenbankdatei"},
        {folder.filePath(QStringLiteral("fehlt.db")), "gibt es nicht"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.locator.toStdString());
        FirstRunPresenter firstRun(prompter);
        // A failed test returns false and shows its message as well, so each case needs an Ok.
        prompter.answer(Answer::Ok);
        EXPECT_FALSE(firstRun.testConnection(c.locator));
        const QString shown = prompter.lastQuestion().text;
        EXPECT_TRUE(shown.contains(QString::fromUtf8(c.cause))) << shown.toStdString();
    }
}

// An administrator with one name only logs in by that name, which the first run's closing message names.
TEST_P(LoginTest, AnAdministratorWithOneNameLogsInByThatName)
{
    // One case has an empty first name, the other a last name of a single blank; both have to give
    // the login name Chef, without a point.
    struct Case {
        const char* first;
        const char* last;
    };
    for (const Case c : {Case{"", "Chef"}, Case{"Chef", " "}}) {
        SCOPED_TRACE(c.first);
        // The administrator of the pass before has to go, otherwise save would refuse to create a
        // second one.
        db().exec(QStringLiteral("DELETE FROM Tbl_Employees"));
        FirstRunInput in = input(true);
        in.firstName = QString::fromUtf8(c.first);
        in.lastName = QString::fromUtf8(c.last);
        FirstRunPresenter firstRun(prompter);
        prompter.answer(Answer::Ok);
        ASSERT_TRUE(firstRun.save(in));
        EXPECT_EQ(prompter.lastQuestion().text, FirstRunPresenter::configuredText(QStringLiteral("Chef")));

        LoginPresenter login(prompter, data);
        QSignalSpy loggedIn(&login, &LoginPresenter::loggedIn);
        ASSERT_TRUE(login.load());
        login.submit(QStringLiteral("Chef"), QStringLiteral("Geheim-42"));
        EXPECT_EQ(loggedIn.count(), 1);
        // Ends the work time entry as the end of the program does; the clear after it forgets the
        // login, so that the next pass starts like a new program.
        MainPresenter(prompter, data).close();
        ModGlobal::clear();
    }
}

TEST_P(LoginTest, ASecondFirstRunCannotMakeAnotherAdministrator)
{
    configure(input(true));
    FirstRunInput second = input(true);
    // Another first name, so that the refusal cannot come from a login name that is already taken.
    second.firstName = QStringLiteral("Mallory");
    FirstRunPresenter firstRun(prompter);
    QSignalSpy finished(&firstRun, &FirstRunPresenter::finished);
    prompter.answer(Answer::Ok);
    EXPECT_FALSE(firstRun.save(second));
    EXPECT_EQ(prompter.lastQuestion().icon, Icon::Critical);
    EXPECT_FALSE(prompter.lastQuestion().text.isEmpty());
    // A refused save must not report the end of the first run.
    EXPECT_EQ(finished.count(), 0);
    EXPECT_EQ(admins(), 1);
}

TEST_P(LoginTest, ANamelessAdminOrAnEmptyOrUnconfirmedPasswordIsRefusedBeforeAnythingIsSaved)
{
    // Password and confirmation are both empty and so equal to each other; what has to be reported
    // is the missing password, not a mismatch.
    FirstRunInput empty = input(true);
    empty.password.clear();
    empty.passwordConfirm.clear();
    FirstRunInput mismatch = input(true);
    mismatch.passwordConfirm = QStringLiteral("Geheim-43");
    FirstRunInput nameless = input(true);
    // A blank and an empty text both count as no name; with one real name the input would be
    // accepted.
    nameless.firstName = QStringLiteral(" ");
    nameless.lastName.clear();
    for (const auto& [in, text] : {std::pair{empty, FirstRunPresenter::passwordMissingText()},
             std::pair{mismatch, FirstRunPresenter::passwordMismatchText()},
             std::pair{nameless, FirstRunPresenter::nameMissingText()}}) {
        FirstRunPresenter firstRun(prompter);
        prompter.answer(Answer::Ok);
        EXPECT_FALSE(firstRun.save(in));
        EXPECT_EQ(prompter.lastQuestion().text, text);
    }
    // That the file is absent, and not just without a value, shows that save stopped before it
    // wrote any setting.
    EXPECT_FALSE(QFile::exists(SettingsStore::fileOf(QStringLiteral("Zorvane"))));
    EXPECT_EQ(admins(), 0);
}

// Each refused login makes the next try wait longer; a try during the wait is not checked.
TEST_P(LoginTest, EachRefusedLoginMakesTheNextTryWaitLongerAndTheRightPasswordOpensAfterIt)
{
    configure(input(true));
    // The fixture's clock is passed in, so that the waits pass by advance() and not in real time.
    LoginPresenter login(prompter, data, clock());
    QSignalSpy loggedIn(&login, &LoginPresenter::loggedIn);
    ASSERT_TRUE(login.load());
    // The wait doubles with each refusal, 1, 2, 4, 8, 16, and is capped at 30 where doubling would
    // give 32; the seventh refusal stays at 30.
    for (int wait : {1, 2, 4, 8, 16, 30, 30}) {
        SCOPED_TRACE(wait);
        prompter.answer(Answer::Ok);
        login.submit(QStringLiteral("Anna.Berg"), QStringLiteral("falsch"));
        EXPECT_EQ(prompter.lastQuestion().text, LoginPresenter::refusedText());
        // One second before the end the right password is still turned away, with the remaining
        // second named. That try must not count as a refusal, or the next wait would be ahead of
        // the list. For a wait of 1 the clock does not move here.
        clock().advance(std::chrono::seconds(wait - 1));
        prompter.answer(Answer::Ok);
        login.submit(QStringLiteral("Anna.Berg"), QStringLiteral("Geheim-42"));
        EXPECT_EQ(prompter.lastQuestion().text, LoginPresenter::waitText(1));
        EXPECT_EQ(loggedIn.count(), 0);
        // Now exactly the whole wait has passed, so the next try is checked again.
        clock().advance(std::chrono::seconds(1));
    }
    // The loop compares with waitText(1) alone; this fixes the wording for more than one second.
    EXPECT_EQ(LoginPresenter::waitText(4), QStringLiteral("Der nächste Anmeldeversuch ist erst in 4 Sekunden möglich."));
    login.submit(QStringLiteral("Anna.Berg"), QStringLiteral("Geheim-42"));
    EXPECT_EQ(loggedIn.count(), 1);
}

// A counter started again keeps the wait its last refusal set.
TEST_P(LoginTest, ACounterStartedAgainStillWaitsAfterARefusal)
{
    configure(input(true));
    // Each pass makes a new presenter, so the number of refusals has to be kept outside it. 1 << i
    // gives 1, 2, 4, 8 and 16 seconds, just the wait that the refusal of that pass sets, so no try
    // falls into a wait.
    for (int i = 0; i < 5; ++i) {
        LoginPresenter login(prompter, data, clock());
        ASSERT_TRUE(login.load());
        prompter.answer(Answer::Ok);
        login.submit(QStringLiteral("Anna.Berg"), QStringLiteral("falsch"));
        clock().advance(std::chrono::seconds(1 << i));
    }
    LoginPresenter refused(prompter, data, clock());
    ASSERT_TRUE(refused.load());
    prompter.answer(Answer::Ok);
    refused.submit(QStringLiteral("Anna.Berg"), QStringLiteral("falsch")); // the sixth: 30 seconds

    // The clock has not moved since the sixth refusal, so all 30 seconds are left. The password
    // tried is right, which shows that the wait is looked at before the login is checked.
    LoginPresenter again(prompter, data, clock());
    QSignalSpy loggedIn(&again, &LoginPresenter::loggedIn);
    ASSERT_TRUE(again.load());
    prompter.answer(Answer::Ok);
    again.submit(QStringLiteral("Anna.Berg"), QStringLiteral("Geheim-42"));
    EXPECT_EQ(prompter.lastQuestion().text, LoginPresenter::waitText(30));
    EXPECT_EQ(loggedIn.count(), 0);
}

TEST_P(LoginTest, AnEngineFailureAtLoginShowsItsTextAndOpensTheFirstRun)
{
    configure(input(true));
    // The database is gone since the settings were saved.
    AdminSettings::writeDataBaseName(m_settings.filePath(QStringLiteral("missing/none.db")));
    LoginPresenter login(prompter, data);
    QSignalSpy firstRun(&login, &LoginPresenter::firstRunRequested);
    QSignalSpy loggedIn(&login, &LoginPresenter::loggedIn);
    // load still succeeds although the database cannot be opened: the folder "missing" does not
    // exist. The failure shows at submit, and from there leads to the first run.
    ASSERT_TRUE(login.load());
    prompter.answer(Answer::Ok);
    login.submit(QStringLiteral("Anna.Berg"), QStringLiteral("Geheim-42"));
    EXPECT_EQ(prompter.lastQuestion().icon, Icon::Critical);
    // The message may say what went wrong, but must not repeat the password that was typed.
    EXPECT_FALSE(prompter.lastQuestion().text.contains(QStringLiteral("Geheim-42")));
    ASSERT_EQ(firstRun.count(), 1);
    // true tells that a failure led here, unlike the false sent for missing settings or a missing
    // administrator.
    EXPECT_TRUE(firstRun.at(0).at(0).toBool());
    EXPECT_EQ(loggedIn.count(), 0);
}

TEST_P(LoginTest, TheConnectionTestReportsSuccessOrTheEnginesText)
{
    FirstRunPresenter firstRun(prompter);
    firstRun.load();
    // Success shows a message too, so both calls need an Ok.
    prompter.answer(Answer::Ok);
    EXPECT_TRUE(firstRun.testConnection(locator()));
    EXPECT_EQ(prompter.lastQuestion().text, FirstRunPresenter::testedText());
    prompter.answer(Answer::Ok);
    EXPECT_FALSE(firstRun.testConnection(m_settings.filePath(QStringLiteral("missing/none.db"))));
    EXPECT_EQ(prompter.lastQuestion().icon, Icon::Critical);
}

// The wrappers end to end, as the logged-in administrator.
TEST_P(LoginTest, WrappersReachTheRealEngine)
{
    configure(input(true));
    LoginPresenter login(prompter, data);
    ASSERT_TRUE(login.load());
    login.submit(QStringLiteral("Anna.Berg"), QStringLiteral("Geheim-42"));
    ASSERT_EQ(ModGlobal::getLoggedInSecurityLevel(), 0);

    // The engine gives rates per minute and the wrappers per hour, hence the factor 60.
    EXPECT_DOUBLE_EQ(data.dbGetMinRate(), engine().getMinRate(locator()) * 60);
    EXPECT_DOUBLE_EQ(data.dbGetCurrentRate(), engine().getCurrentRate(locator()) * 60);
    QString queue;
    // The return value tells whether orders are open, not whether the count worked: with none open
    // it is false although the text is filled.
    EXPECT_FALSE(data.checkOpenOrders(queue));
    EXPECT_EQ(queue, QStringLiteral("Offen: 0"));
    EXPECT_EQ(data.dbGetEmployees().size(), 1);
    EXPECT_EQ(data.dbCountUsersLoggedIn(), 0);
    ResultTable accounts;
    data.dbGetAllAccounts(accounts, {});
    // An empty result still brings its columns, so no rows does not mean no table.
    EXPECT_EQ(accounts.rowCount(), 0);
    EXPECT_GT(accounts.columnCount(), 0);

    // A level without the right is refused by the engine and reported in the wrapper's style.
    ModGlobal::setLoggedInSecurityLevel(32);
    // dbGetEmployees passes the engine's error on to its caller, who has to expect the exception,
    // while dbGetUsers below shows it as a message and returns.
    EXPECT_THROW(data.dbGetEmployees(), EngineError);
    prompter.answer(Answer::Ok);
    data.dbGetUsers(accounts);
    EXPECT_EQ(prompter.lastQuestion().icon, Icon::Critical);
}

// The open orders cannot be counted (on SQLite a file that is no database, on PostgreSQL a server that takes no
// connection): "Offen" shows the count as unknown, never the 0 of the start or the count before, and the failure is
// told with its cause; once the database answers the count is back.
TEST_P(LoginTest, AnOpenOrderCountThatCannotBeReadShowsAsUnknown)
{
    configure(input(true));
    LoginPresenter login(prompter, data);
    ASSERT_TRUE(login.load());
    login.submit(QStringLiteral("Anna.Berg"), QStringLiteral("Geheim-42"));
    ASSERT_EQ(ModGlobal::getLoggedInSecurityLevel(), 0);
    // The order refers to a user and a computer, so these rows are made first for their IDs.
    const qint64 user = insertRow(QStringLiteral("Tbl_Users"),
        {{"FirstName", QStringLiteral("Anna")}, {"LastName", QStringLiteral("Muster")}});
    const qint64 computer = insertRow(QStringLiteral("Tbl_Computer"),
        {{"ComputerName", QStringLiteral("PC01")}, {"Enabled", true}});
    // Neither done nor payed, so it counts as open.
    insertRow(QStringLiteral("Tbl_Orders"), {{"UserID", user}, {"ComputerID", computer}, {"EmployeeID", 1},
        {"PaymentFormID", 0}, {"TotalPrice", 2.5}, {"Done", false}, {"Payed", false}});
    QString queue = QStringLiteral("Offen: 0");
    EXPECT_TRUE(data.checkOpenOrders(queue));
    EXPECT_EQ(queue, QStringLiteral("Offen: 1"));

    prompter.answer(Answer::Ok);
    // The wrapper takes the path from ModGlobal at the call, so changing it there is enough to
    // send one count to a database that cannot be read. The path is put back before the results
    // are checked.
    ModGlobal::setDataBasePath(unreadableLocator());
    EXPECT_FALSE(data.checkOpenOrders(queue));
    ModGlobal::setDataBasePath(locator());
    // queue still held "Offen: 1" from the call before. The failed count has to overwrite it,
    // since the answer false alone would look like no open orders.
    EXPECT_EQ(queue, modDataAccess::unknownOpenOrdersText());
    EXPECT_EQ(prompter.lastQuestion().icon, Icon::Critical);
    // The general text would mean that the cause had been lost on the way.
    EXPECT_NE(prompter.lastQuestion().text, modDataAccess::unknownErrorText());

    // Same data object and same queue: the failure must leave nothing behind that hinders the next
    // count.
    EXPECT_TRUE(data.checkOpenOrders(queue));
    EXPECT_EQ(queue, QStringLiteral("Offen: 1"));
}

// The status bar's two panels from the real engine: the start-up values, then each load tick's.
TEST_P(LoginTest, TheStatusBarFollowsLoggedInAccountsAndTheCafeRate)
{
    configure(input(true));
    LoginPresenter login(prompter, data);
    ASSERT_TRUE(login.load());
    login.submit(QStringLiteral("Anna.Berg"), QStringLiteral("Geheim-42"));
    // The interval is in milliseconds, so the one second the clock advances below makes one tick.
    // It is written before the main window is made.
    AdminSettings::writeUpdateLoadInterval(1000);
    insertRow(QStringLiteral("Tbl_Computer"), {{"ComputerName", QStringLiteral("PC1")}, {"Enabled", true}});
    // Removes the rate rows already there, so that the one added next is the one in force.
    db().exec(QStringLiteral("DELETE FROM Tbl_Rate"));
    addRow(QStringLiteral("Tbl_Rate"), {{"MinRate", 0.02}, {"MaxRate", 0.06}, {"CurrentRate", 0.05},
                                           {"WaitForRecalcAfterLogin", 1}, {"DynamicMode", QStringLiteral("LINEAR")}});

    MainWindow main(clock(), prompter, data);
    // Fills both panels at once, before the clock has moved. The rate is shown per hour: 0.05 * 60
    // = 3,00.
    main.initMainWindow();
    EXPECT_EQ(main.panelText(1), QStringLiteral("Eingeloggte User: 0"));
    EXPECT_EQ(main.panelText(2), QStringLiteral("Rate: 3,00 €/h"));

    insertRow(QStringLiteral("Tbl_Accounts"), {{"UserName", QStringLiteral("anna")}, {"AccountAmount", 5.0}, {"UserID", 0},
                                                  {"AccountType", QStringLiteral("FLAT")}, {"LoggedIn", true}});
    // Changed in the database without telling the window: the panels follow at the next tick,
    // which the clock sets off, and 0.04 * 60 gives 2,40.
    db().exec(QStringLiteral("UPDATE Tbl_Rate SET CurrentRate = ?"), {0.04});
    clock().advance(std::chrono::seconds(1));
    EXPECT_EQ(main.panelText(1), QStringLiteral("Eingeloggte User: 1"));
    EXPECT_EQ(main.ProgressCafeLoad().value(), 1);
    EXPECT_EQ(main.panelText(2), QStringLiteral("Rate: 2,40 €/h"));
}

// Tests written with TEST_P run only for the parameters their suite is instantiated with, so this
// line has to stay with them.
CAFE_ENGINE_TEST_SUITE(LoginTest);

} // namespace
} // namespace cafe::admin
