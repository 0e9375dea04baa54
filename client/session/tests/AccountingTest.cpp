#include "client/session/tests/LostAnswerEngine.h"
#include "client/session/tests/SessionFixture.h"
#include "testsupport/LostAnswerProxy.h"
#include "testsupport/RaisedError.h"

namespace cafe::client::test {
namespace {

class AccountingTest : public ClientSessionTest {
protected:
    // Anna's session, a minute and a half in with 0,30 of calls, logs out while the database does not answer.
    qint64 keepALogOutOwingCalls(CostTelephone& phone)
    {
        makeSession(&phone);
        const qint64 account = addAccount(QStringLiteral("anna"), 2.00);
        startAndLogin(QStringLiteral("anna"));
        clock().advance(90s);
        phone.pending[TelephoneMode::Own] = 0.30;
        breakDatabase(true);
        EXPECT_TRUE(session().doLogout());
        return account;
    }
    // Her minute and her calls booked once, the row ended at that minute (the calls are no time of hers), and a next
    // start books nothing again.
    void expectBookedOnceAndNotAgain(CostTelephone& phone, qint64 account)
    {
        EXPECT_FALSE(loggedIn(account));
        EXPECT_NEAR(amountOf(account), 1.45, 1e-9);
        const ResultTable row = db().query(QStringLiteral("SELECT DateLoggedOut, DateLastBooked FROM Tbl_ComputerLog"));
        ASSERT_EQ(row.rowCount(), 1);
        EXPECT_EQ(row.value(0, 0).toDateTime(), startTime().addSecs(60));
        EXPECT_EQ(row.value(0, 1).toDateTime(), startTime().addSecs(60));
        setDataBaseNameSetting(locator());
        makeSession(&phone);
        session().Main();
        EXPECT_NEAR(amountOf(account), 1.45, 1e-9);
        EXPECT_FALSE(session().isOutOfOrder());
        EXPECT_TRUE(screens.loginWindowVisible);
    }
};
INSTANTIATE_TEST_SUITE_P(Local, AccountingTest, ::testing::Values(Database::Backend::SQLite), cafe::test::backendName);

TEST_P(AccountingTest, FlatAccountRunsOutOfMoneyAfterEightMinutes)
{
    const qint64 account = addAccount(QStringLiteral("anna"), 2.00);
    startAndLogin(QStringLiteral("anna"));
    ASSERT_TRUE(session().isSessionRunning());
    EXPECT_TRUE(loggedIn(account));
    EXPECT_EQ(state().getAccountType(), "FLAT");
    EXPECT_DOUBLE_EQ(state().getAccountRate(), 0.25);
    EXPECT_EQ(state().getLoginName(), "anna");
    EXPECT_EQ(print.applied.size(), 1);
    EXPECT_EQ(state().getComputerIP(), "192.0.2.10");

    // Nothing is booked before the first 60 seconds.
    clock().advance(59s);
    EXPECT_DOUBLE_EQ(amountOf(account), 2.00);

    const std::vector<double> after = {1.75, 1.50, 1.25, 1.00, 0.75, 0.50, 0.25};
    QStringList warnings;
    for (double expected : after) {
        screens.messages.clear();
        clock().advance(60s);
        EXPECT_NEAR(amountOf(account), expected, 1e-9);
        EXPECT_NEAR(state().getAccountBalance(), expected, 1e-9);
        warnings << screens.messages.join('+');
    }
    // Warnings at 5 and 4 remaining minutes and at 1, none at 2 or 3.
    EXPECT_EQ(warnings, (QStringList{"", "", "MSG_USER_LOGOUT_5_MINUTES", "MSG_USER_LOGOUT_5_MINUTES", "", "",
                            "MSG_USER_LOGOUT_1_MINUTES"}));
    EXPECT_TRUE(session().isSessionRunning());

    screens.messages.clear();
    clock().advance(60s); // the eighth tick books the whole rest and ends the session
    EXPECT_DOUBLE_EQ(amountOf(account), 0.0);
    EXPECT_FALSE(loggedIn(account));
    EXPECT_FALSE(session().isSessionRunning());
    EXPECT_EQ(screens.messages, QStringList{"MSG_USER_LOGOUT_NO_MORE_MONEY"});
    EXPECT_TRUE(screens.loginWindowVisible);
    EXPECT_FALSE(screens.userWindowVisible);
    EXPECT_FALSE(session().accountingTimerRunning());
    EXPECT_FALSE(session().secondsTimerRunning());
    // The computer-log row of the session is closed.
    EXPECT_FALSE(db().scalar(QStringLiteral("SELECT DateLoggedOut FROM Tbl_ComputerLog WHERE AccountID = ?"), {account})
                     .isNull());

    clock().advance(10min);
    EXPECT_DOUBLE_EQ(amountOf(account), 0.0);
}

TEST_P(AccountingTest, AClientHeldForMinutesBooksEveryWholeMinuteAtItsNextTick)
{
    const qint64 account = addAccount(QStringLiteral("anna"), 2.00);
    startAndLogin(QStringLiteral("anna"));
    clock().advance(70s); // one minute booked at 60 s
    EXPECT_DOUBLE_EQ(amountOf(account), 1.75);

    // Stopped from 70 s to 270 s: the late tick books the three whole minutes since the booking at 60 s, with the
    // warnings at five and four remaining minutes that the ticks at 180 s and 240 s would have shown.
    clock().stall(200s);
    clock().advance(0s);
    EXPECT_NEAR(amountOf(account), 1.00, 1e-9);
    EXPECT_NEAR(state().getAccountBalance(), 1.00, 1e-9);
    EXPECT_EQ(screens.messages, (QStringList{"MSG_USER_LOGOUT_5_MINUTES", "MSG_USER_LOGOUT_5_MINUTES"}));
    // The rest of a minute carries over: the next tick, at 330 s, is the fifth minute since the login.
    clock().advance(60s);
    EXPECT_NEAR(amountOf(account), 0.75, 1e-9);
    EXPECT_TRUE(session().isSessionRunning());

    // Held long enough for the money to run out: the session ends in the minute that books the rest.
    screens.messages.clear();
    clock().stall(10min);
    clock().advance(0s);
    EXPECT_DOUBLE_EQ(amountOf(account), 0.0);
    EXPECT_FALSE(loggedIn(account));
    EXPECT_FALSE(session().isSessionRunning());
    EXPECT_EQ(screens.messages, (QStringList{"MSG_USER_LOGOUT_1_MINUTES", "MSG_USER_LOGOUT_NO_MORE_MONEY"}));
}

TEST_P(AccountingTest, SessionEndedBeforeTheFirstTickHandsBackTheLoginBalance)
{
    const qint64 account = addAccount(QStringLiteral("anna"), 2.00);
    startAndLogin(QStringLiteral("anna"));
    clock().advance(50s);
    ASSERT_TRUE(session().doLogout());
    EXPECT_DOUBLE_EQ(amountOf(account), 2.00);
    EXPECT_FALSE(loggedIn(account));
    // One logout per session: a second one does nothing.
    EXPECT_FALSE(session().doLogout());
    // The session's values stay readable after the logout.
    EXPECT_EQ(state().getLoginName(), "anna");
    EXPECT_DOUBLE_EQ(state().getAccountBalance(), 2.00);
}

// The session's calls held until the test lets them run, one at a time in the order asked, as the one engine
// thread of the program runs them.
class HeldCalls : public EngineCalls {
public:
    void run(std::function<void()> work, std::function<void()> then) override
    {
        m_calls.push_back({std::move(work), std::move(then)});
    }
    bool runOne()
    {
        if (m_calls.empty())
            return false;
        auto call = std::move(m_calls.front());
        m_calls.pop_front();
        call.first();
        call.second();
        return true;
    }
    void runAll()
    {
        while (runOne()) {
        }
    }

private:
    std::deque<std::pair<std::function<void()>, std::function<void()>>> m_calls;
};

// Another call of the session fails while a minute's booking waits behind it (the print prices' read at the login,
// on a server that came back meanwhile): the booking went through, and its minute is not booked again.
TEST_P(AccountingTest, AnotherCallsFailureBeforeAMinutesAnswerBooksTheMinuteOnce)
{
    const qint64 account = addAccount(QStringLiteral("anna"), 2.00);
    HeldCalls held;
    engineCalls = &held;
    makeSession();
    session().Main();
    held.runAll();
    db().exec(QStringLiteral("ALTER TABLE Tbl_PrintManagement RENAME TO Tbl_PrintManagementAway"));
    session().doLogin(QStringLiteral("anna"), QStringLiteral("Geheim"));
    while (!session().isSessionRunning())
        ASSERT_TRUE(held.runOne());
    clock().advance(60s); // the minute's booking waits behind the login's own calls
    held.runAll();
    EXPECT_DOUBLE_EQ(amountOf(account), 1.75);
    for (int wait = 0; wait < 3; ++wait) {
        clock().advance(ClientSession::retryWait);
        held.runAll();
    }
    EXPECT_DOUBLE_EQ(amountOf(account), 1.75);
    EXPECT_TRUE(session().isSessionRunning());
    db().exec(QStringLiteral("ALTER TABLE Tbl_PrintManagementAway RENAME TO Tbl_PrintManagement"));
    session().doLogout();
    held.runAll();
    engineCalls = nullptr;
}

TEST_P(AccountingTest, TwoFailedBookingsThenASuccessBookTheMinuteOnce)
{
    const qint64 account = addAccount(QStringLiteral("anna"), 2.00);
    startAndLogin(QStringLiteral("anna"));
    clock().advance(59s);
    breakDatabase(true);
    clock().advance(1s); // first try fails
    clock().advance(3s); // second try fails
    EXPECT_DOUBLE_EQ(amountOf(account), 2.00);
    breakDatabase(false);
    clock().advance(3s); // third try books
    EXPECT_DOUBLE_EQ(amountOf(account), 1.75);
    EXPECT_TRUE(session().isSessionRunning());
    EXPECT_FALSE(state().getEngineError());
    clock().advance(54s); // the next tick books one more minute only
    EXPECT_DOUBLE_EQ(amountOf(account), 1.50);
    EXPECT_TRUE(screens.messages.isEmpty());
}

TEST_P(AccountingTest, ThreeFailedBookingsLogOutWithTheRetriesOfTheLogoutAndSayWhy)
{
    const qint64 account = addAccount(QStringLiteral("anna"), 2.00);
    startAndLogin(QStringLiteral("anna"));
    clock().advance(59s);
    breakDatabase(true);
    clock().advance(1s); // 0 s: fails
    clock().advance(3s); // 3 s: fails
    EXPECT_TRUE(session().isSessionRunning());
    clock().advance(3s); // 6 s: fails, the logout begins
    EXPECT_FALSE(session().isSessionRunning());
    // No login window while the log-out has not landed.
    EXPECT_FALSE(screens.loginWindowVisible);
    EXPECT_TRUE(loggedIn(account));
    clock().advance(3s); // 9 s: the logout's first engine calls fail
    EXPECT_TRUE(loggedIn(account));
    breakDatabase(false);
    clock().advance(2s);
    EXPECT_TRUE(loggedIn(account));
    clock().advance(1s); // 12 s: the second try records the logout
    EXPECT_FALSE(loggedIn(account));
    EXPECT_TRUE(screens.loginWindowVisible);
    EXPECT_DOUBLE_EQ(amountOf(account), 2.00);
    EXPECT_EQ(screens.messages, QStringList{serverNotAnsweringText()});
    // The lock-down is renewed only after the engine calls.
    EXPECT_EQ(platform.events.last(), "hideTaskBar");
}

// A log-out the database does not take is kept, also by a client started again meanwhile: the computer stays out
// of order until it lands, and then the session ends at its last booking with the call money booked once.
TEST_P(AccountingTest, ALogOutTheDatabaseDidNotTakeIsKeptAcrossARestartUntilItLands)
{
    CostTelephone phone;
    const qint64 account = keepALogOutOwingCalls(phone);
    EXPECT_TRUE(session().isOutOfOrder());
    EXPECT_FALSE(screens.loginWindowVisible);

    setDataBaseNameSetting(dataFolder() + QStringLiteral("/missing/Cafe.db"));
    makeSession(&phone);
    session().Main();
    EXPECT_TRUE(session().isOutOfOrder());
    EXPECT_FALSE(screens.loginWindowVisible);
    EXPECT_TRUE(loggedIn(account));

    breakDatabase(false);
    clock().advance(ClientSession::putBackRetryFirst);
    EXPECT_FALSE(session().isOutOfOrder());
    EXPECT_TRUE(screens.loginWindowVisible);
    EXPECT_DOUBLE_EQ(phone.pending[TelephoneMode::Own], 0.0);
    expectBookedOnceAndNotAgain(phone, account);
}

// The client that kept a log-out is killed; the runner (or a start without a display) closes what it left before
// the next client starts: the call money is booked once, whichever close lands.
TEST_P(AccountingTest, AKilledClientsKeptLogOutIsBookedOnceByTheCloseOfWhatItLeft)
{
    CostTelephone phone;
    const qint64 account = keepALogOutOwingCalls(phone);
    ASSERT_TRUE(session().isOutOfOrder());

    QString error;
    EXPECT_TRUE(ClientEngine::closeLeftSessions(QStringLiteral("PC1"), &error)) << qPrintable(error);
    expectBookedOnceAndNotAgain(phone, account);
}

// The call money a log-out owes is booked once under its key, and the session ends at its last booked minute,
// however the log-out lands: at once, later, after the counter closed the session (the calls were made all the same),
// or with the answer of its first landing lost.
class OwedCallMoneyTest : public AccountingTest {};
INSTANTIATE_TEST_SUITE_P(Backends, OwedCallMoneyTest,
    ::testing::Values(Database::Backend::SQLite, Database::Backend::PostgreSQL), cafe::test::backendName);

TEST_P(OwedCallMoneyTest, IsBookedOnceAndTheSessionEndsAtItsLastBookedMinute)
{
    struct Case {
        const char* name;
        bool kept;          // the database does not take the log-out; it lands at a later try
        bool counterFirst;  // the counter logs her out before the log-out lands
        int lostAnswers;    // answers of owed bookings lost after the booking was made
    };
    const Case cases[] = {
        {"landed at once", false, false, 0},
        {"landed at once, the counter's log-out came first", false, true, 0},
        {"kept, landed later", true, false, 0},
        {"kept, the counter's log-out came first", true, true, 0},
        {"kept, the counter's log-out came first, the first landing's answer lost", true, true, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        db().exec(QStringLiteral("DELETE FROM Tbl_ComputerLog"));
        db().exec(QStringLiteral("DELETE FROM Tbl_Accounts"));
        clock().set(startTime());
        CostTelephone phone;
        qint64 account = 0;
        if (c.kept) {
            account = keepALogOutOwingCalls(phone);
            ASSERT_TRUE(session().isOutOfOrder());
        } else {
            makeSession(&phone);
            account = addAccount(QStringLiteral("anna"), 2.00);
            startAndLogin(QStringLiteral("anna"));
            clock().advance(90s);
            phone.pending[TelephoneMode::Own] = 0.30;
        }
        if (c.counterFirst)
            engine().updateAccountLogOut(locator(), 0, int(account));
        LostAnswerEngine::Scope lost(std::make_shared<int>(c.lostAnswers));
        if (c.kept) {
            breakDatabase(false);
            clock().advance(ClientSession::putBackRetryLongest);
            EXPECT_FALSE(session().isOutOfOrder());
        } else {
            ASSERT_TRUE(session().doLogout());
        }
        EXPECT_DOUBLE_EQ(phone.pending[TelephoneMode::Own], 0.0);
        expectBookedOnceAndNotAgain(phone, account);
    }
}

// The network loses the answer to a booking after the server made it: a minute's booking with the call money it
// took, or the log-out with the call money still owed. The retries book nothing again, with either engine: the minute
// and the call are paid once, and the session ends at its last booked minute.
class WireLossTest : public AccountingTest {};
INSTANTIATE_TEST_SUITE_P(Server, WireLossTest, ::testing::Values(Database::Backend::PostgreSQL),
    cafe::test::backendName);

TEST_P(WireLossTest, ABookingWhoseAnswerWasLostIsPaidOnce)
{
    struct Case {
        const char* lost;
        const char* marker; // the booking's statement
        bool logOut;
    };
    const Case cases[] = {
        {"a minute's booking", "UPDATE Tbl_Accounts SET SessionLastBooked", false},
        {"the log-out", "UPDATE Tbl_Accounts SET SessionBookingKey", true},
    };
    cafe::test::LostAnswerProxy wire(locator());
    for (const int serverEngine : {0, 1}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.lost) + (serverEngine ? " (server engine)" : ""));
            db().exec(QStringLiteral("DELETE FROM Tbl_ComputerLog"));
            db().exec(QStringLiteral("DELETE FROM Tbl_Accounts"));
            clock().set(startTime());
            setUseSQLServerSetting(serverEngine);
            setDataBaseNameSetting(wire.locator());
            CostTelephone phone;
            makeSession(&phone);
            const qint64 account = addAccount(QStringLiteral("anna"), 2.00);
            startAndLogin(QStringLiteral("anna"));
            ASSERT_TRUE(session().isSessionRunning());
            if (c.logOut)
                clock().advance(90s); // the minute is booked
            else
                clock().advance(59s);
            phone.pending[TelephoneMode::Own] = 0.30;
            wire.loseAnswerOfCommit(QString::fromLatin1(c.marker));
            if (c.logOut) {
                ASSERT_TRUE(session().doLogout());
                ASSERT_TRUE(wire.lost());
                // Kept, it lands at its next try.
                clock().advance(ClientSession::putBackRetryLongest);
                EXPECT_FALSE(session().isOutOfOrder());
            } else {
                clock().advance(1s);
                ASSERT_TRUE(wire.lost());
                clock().advance(3s); // the retry
                EXPECT_TRUE(session().isSessionRunning());
                ASSERT_TRUE(session().doLogout());
            }
            EXPECT_DOUBLE_EQ(phone.pending[TelephoneMode::Own], 0.0);
            EXPECT_FALSE(loggedIn(account));
            EXPECT_NEAR(amountOf(account), 1.45, 1e-9);
            const ResultTable row =
                db().query(QStringLiteral("SELECT DateLoggedIn, DateLoggedOut, DateLastBooked FROM Tbl_ComputerLog"));
            ASSERT_EQ(row.rowCount(), 1);
            EXPECT_FALSE(row.value(0, 1).isNull());
            EXPECT_EQ(row.value(0, 1).toDateTime(), row.value(0, 2).toDateTime());
            // The server engine books at the server's own time, which the test's clock does not move.
            if (serverEngine == 0) {
                EXPECT_EQ(row.value(0, 0).toDateTime().addSecs(60), row.value(0, 2).toDateTime());
            }
        }
    }
    setUseSQLServerSetting(0);
    setDataBaseNameSetting(locator());
}

TEST_P(AccountingTest, ARunningCallsCostFollowsTheMinute)
{
    CostTelephone phone;
    makeSession(&phone);
    const qint64 account = addAccount(QStringLiteral("anna"), 2.00);
    startAndLogin(QStringLiteral("anna"));
    clock().advance(59s);

    // A failed booking keeps the call money it took; the retry books time and call together.
    phone.pending[TelephoneMode::Own] = 0.10;
    breakDatabase(true);
    clock().advance(1s);
    EXPECT_DOUBLE_EQ(phone.pending[TelephoneMode::Own], 0.0);
    breakDatabase(false);
    clock().advance(3s);
    EXPECT_NEAR(amountOf(account), 1.65, 1e-9);
    EXPECT_DOUBLE_EQ(phone.pending[TelephoneMode::Own], 0.0);

    // BookCallsOnly in either telephone part: the minute costs the call alone.
    phone.pending[TelephoneMode::Own] = 0.07;
    phone.callsOnly[TelephoneMode::External] = true;
    clock().advance(60s);
    EXPECT_NEAR(amountOf(account), 1.58, 1e-9);

    // The logout books the pending cost through the engine and hands UserLogout what it returns.
    phone.pending[TelephoneMode::Own] = 0.08;
    ASSERT_TRUE(session().doLogout());
    EXPECT_NEAR(amountOf(account), 1.50, 1e-9);
    EXPECT_FALSE(loggedIn(account));
}

// The database booked the minute, but its answer was lost (the connection dropped after the commit): the retries
// book neither the minute nor its call money again, and the money owed since is booked once, by the next minute or
// by the logout.
TEST_P(AccountingTest, ABookingMadeButNotAnsweredIsNotBookedAgain)
{
    struct Case {
        const char* name;
        int lostAnswers;
        bool sessionGoesOn;
        double afterRetries;
    };
    const Case cases[] = {
        {"the retry is answered", 1, true, 1.65},
        {"every try is lost: the logout books what is owed", 3, false, 1.61},
    };
    CostTelephone phone;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        makeSession(&phone);
        db().exec(QStringLiteral("DELETE FROM Tbl_Accounts"));
        const qint64 account = addAccount(QStringLiteral("anna"), 2.00);
        startAndLogin(QStringLiteral("anna"));
        clock().advance(59s);
        auto lose = std::make_shared<int>(c.lostAnswers);
        LostAnswerEngine::Scope lostAnswers(lose);
        phone.pending[TelephoneMode::Own] = 0.10;
        clock().advance(1s); // books 0.25 and the call's 0.10, but answers with a failure
        EXPECT_NEAR(amountOf(account), 1.65, 1e-9);
        phone.pending[TelephoneMode::Own] += 0.04; // the call goes on
        clock().advance(12s);                      // the retries, and the logout after the last
        EXPECT_EQ(*lose, 0);
        EXPECT_EQ(session().isSessionRunning(), c.sessionGoesOn);
        EXPECT_EQ(loggedIn(account), c.sessionGoesOn);
        EXPECT_NEAR(amountOf(account), c.afterRetries, 1e-9);
        if (c.sessionGoesOn) {
            EXPECT_DOUBLE_EQ(phone.pending[TelephoneMode::Own], 0.04);
            clock().advance(48s); // the next minute books the money owed since
            EXPECT_NEAR(amountOf(account), 1.36, 1e-9);
            session().doLogout();
        }
        EXPECT_DOUBLE_EQ(phone.pending[TelephoneMode::Own], 0.0);
    }
}

TEST_P(AccountingTest, LogoutKeepsATopUpMadeAtTheCounterMeanwhile)
{
    const qint64 account = addAccount(QStringLiteral("anna"), 2.00);
    startAndLogin(QStringLiteral("anna"));
    clock().advance(60s);
    EXPECT_DOUBLE_EQ(amountOf(account), 1.75);
    db().exec(QStringLiteral("UPDATE Tbl_Accounts SET AccountAmount = AccountAmount + 5 WHERE ID = ?"), {account});
    clock().advance(30s);
    ASSERT_TRUE(session().doLogout());
    EXPECT_DOUBLE_EQ(amountOf(account), 6.75);
    EXPECT_DOUBLE_EQ(state().getAccountBalance(), 6.75);
}

// The logout's booking is refused (the server is not reached) after the counter topped the account up: nothing
// the workstation knew of the balance is written, and the call money stays owed.
TEST_P(AccountingTest, ARefusedLogoutKeepsATopUpMadeMeanwhile)
{
    CostTelephone phone;
    makeSession(&phone);
    const qint64 account = addAccount(QStringLiteral("anna"), 2.00);
    startAndLogin(QStringLiteral("anna"));
    clock().advance(60s);
    db().exec(QStringLiteral("UPDATE Tbl_Accounts SET AccountAmount = AccountAmount + 5 WHERE ID = ?"), {account});
    phone.pending[TelephoneMode::Own] = 0.30;
    auto refuse = std::make_shared<int>(1);
    LostAnswerEngine::Scope refused(std::make_shared<int>(0), refuse);
    ASSERT_TRUE(session().doLogout());
    EXPECT_EQ(*refuse, 0);
    // The refused log-out is kept with its call money and lands at the next try, here at once.
    EXPECT_FALSE(loggedIn(account));
    EXPECT_NEAR(amountOf(account), 6.45, 1e-9);
    EXPECT_DOUBLE_EQ(phone.pending[TelephoneMode::Own], 0.0);
}

TEST_P(AccountingTest, LogoutWithTheBookingFailingFallsBackToTheCachedBalanceLessTheCallCost)
{
    CostTelephone phone;
    makeSession(&phone);
    const qint64 account = addAccount(QStringLiteral("anna"), 2.00);
    startAndLogin(QStringLiteral("anna"));
    clock().advance(60s);
    phone.pending[TelephoneMode::Own] = 0.30;
    // The booking fails, UserLogout is reached: both need the database, so break it for the first try only by
    // failing the booking alone is not possible here; a failed first try and a working second one show the fallback
    // is not used twice.
    breakDatabase(true);
    state().setEngineError(true);
    ASSERT_TRUE(session().doLogout());
    clock().advance(3s); // first try: booking and UserLogout fail, the cost stays owed
    EXPECT_TRUE(loggedIn(account));
    breakDatabase(false);
    clock().advance(3s); // second try: the booking takes the cost once
    EXPECT_FALSE(loggedIn(account));
    EXPECT_NEAR(amountOf(account), 1.45, 1e-9);
}

TEST_P(AccountingTest, CounterLogoutLocksWithinSecondsChargesNoFurtherMinuteAndShowsOneMessage)
{
    const qint64 account = addAccount(QStringLiteral("anna"), 2.00);
    startAndLogin(QStringLiteral("anna"));
    clock().advance(60s);
    counterLogout(account);
    clock().advance(ClientSession::sessionCheckInterval);
    EXPECT_FALSE(session().isSessionRunning());
    clock().advance(60s);
    EXPECT_DOUBLE_EQ(amountOf(account), 1.75);
    EXPECT_DOUBLE_EQ(state().getAccountBalance(), 1.75);
    EXPECT_EQ(screens.messages, QStringList{"MSG_ADMIN_LOGOUT"});
}

TEST_P(AccountingTest, CounterLogoutInTheMinuteTheMoneyRunsOutLogsOutOnce)
{
    const qint64 account = addAccount(QStringLiteral("anna"), 0.25);
    startAndLogin(QStringLiteral("anna"));
    counterLogout(account);
    const int logins = screens.events.count(QStringLiteral("showLogin"));
    clock().advance(60s);
    EXPECT_DOUBLE_EQ(amountOf(account), 0.25) << "the minute after the log-out is not charged";
    EXPECT_EQ(screens.messages, QStringList{"MSG_ADMIN_LOGOUT"});
    EXPECT_EQ(screens.events.count(QStringLiteral("showLogin")), logins + 1);
}

TEST_P(AccountingTest, EveryEndOfASessionEndsTheCustomersProgramsBeforeTheLoginWindowShows)
{
    const struct {
        const char* way;
        double amount;
        std::function<void(qint64)> end;
    } ways[] = {
        {"logout at the workstation", 2.00, [this](qint64) { ASSERT_TRUE(session().doLogout()); }},
        {"logout at the counter", 2.00,
            [this](qint64 account) {
                counterLogout(account);
                clock().advance(60s);
            }},
        {"money run out", 0.25, [this](qint64) { clock().advance(60s); }},
    };
    int n = 0;
    for (const auto& w : ways) {
        SCOPED_TRACE(w.way);
        const QString user = QStringLiteral("anna%1").arg(++n);
        const qint64 account = addAccount(user, w.amount);
        makeSession();
        const int begun = platform.sessionBegins;
        startAndLogin(user);
        ASSERT_TRUE(session().isSessionRunning());
        ASSERT_FALSE(screens.loginWindowVisible);
        // The login lets the customer's programs run: under the lock the seat helper ends them.
        EXPECT_EQ(platform.sessionBegins, begun + 1);
        const int before = platform.customerProgramEnds;
        platform.holdCustomerPrograms = true;
        w.end(account);
        EXPECT_FALSE(session().isSessionRunning());
        EXPECT_GT(platform.customerProgramEnds, before);
        // The login takes no key while a program of the customer may still run.
        EXPECT_FALSE(screens.loginWindowVisible);
        platform.holdCustomerPrograms = false;
        for (auto& done : std::exchange(platform.heldEnds, {}))
            if (done)
                done(true);
        EXPECT_TRUE(screens.loginWindowVisible);
    }
}

TEST_P(AccountingTest, AccountTypesAreBookedInAnyLettersAndOtherTypesNever)
{
    for (const auto& [type, booked] : {std::pair{"flat", true}, std::pair{"Dynamic", true}, std::pair{"", false},
             std::pair{"Prepaid", false}}) {
        SCOPED_TRACE(type);
        const qint64 account = addAccount(QStringLiteral("u") + type, 2.00, QString::fromLatin1(type), 0.05);
        startAndLogin(QStringLiteral("u") + QString::fromLatin1(type));
        ASSERT_TRUE(session().isSessionRunning());
        clock().advance(5min);
        if (booked)
            EXPECT_LT(amountOf(account), 2.00);
        else
            EXPECT_DOUBLE_EQ(amountOf(account), 2.00);
        session().doLogout();
    }
}

TEST_P(AccountingTest, DynamicSessionKeepsTheCafeRateOfItsLogin)
{
    const qint64 account = addAccount(QStringLiteral("dyn"), 1.00, QStringLiteral("DYNAMIC"), 0.5);
    startAndLogin(QStringLiteral("dyn"));
    const double loginRate = state().getCafeRate();
    ASSERT_GT(loginRate, 0);
    setRate(0.01, 0.01, 0.01);
    clock().advance(60s);
    EXPECT_NEAR(amountOf(account), 1.00 - loginRate, 1e-9);
    EXPECT_DOUBLE_EQ(state().getCafeRate(), loginRate);
    EXPECT_DOUBLE_EQ(state().getAccountRate(), 0.01); // the item a DYNAMIC session never reads
    clock().advance(60s);
    EXPECT_NEAR(amountOf(account), 1.00 - 2 * loginRate, 1e-9);
}

TEST_P(AccountingTest, RemainingTimeWithAPriceOfZero)
{
    addAccount(QStringLiteral("free"), 2.00, QStringLiteral("FLAT"), 0.0);
    startAndLogin(QStringLiteral("free"));
    EXPECT_EQ(session().getRemainingMinutes(), 0);
    EXPECT_EQ(session().getRemainingTimeText(), "00:00:00");
}

TEST_P(AccountingTest, RemainingTimeCountsDownBetweenTicksAndTheCaptionShowsItWhenMinimised)
{
    addAccount(QStringLiteral("anna"), 2.00);
    startAndLogin(QStringLiteral("anna"));
    clock().advance(60s);
    EXPECT_EQ(screens.labels.timeRemaining, "00:07:00");
    EXPECT_EQ(session().getRemainingMinutes(), 7);
    // The one-second tick of the same moment already counted one second.
    clock().advance(2s);
    EXPECT_EQ(screens.remainingLabel, "00:06:57");
    EXPECT_EQ(screens.caption, "PC1");
    screens.minimized = true;
    clock().advance(1s);
    EXPECT_EQ(screens.caption, "PC1  00:06:56");
}

// The countdown of a session starts from that session's own remaining time, not from where the one before it
// stopped (a customer after another saw the other's time until the first minute was booked).
TEST_P(AccountingTest, TheCountdownStartsFromTheRemainingTimeOfTheNewSession)
{
    addAccount(QStringLiteral("anna"), 2.00);
    addAccount(QStringLiteral("bernd"), 0.50);
    startAndLogin(QStringLiteral("anna"));
    clock().advance(1s);
    EXPECT_EQ(screens.remainingLabel, "00:07:59");
    clock().advance(89s);
    EXPECT_EQ(screens.remainingLabel, "00:06:29");
    session().doLogout();
    ASSERT_FALSE(session().isSessionRunning());

    session().doLogin(QStringLiteral("bernd"), QStringLiteral("Geheim"));
    ASSERT_TRUE(session().isSessionRunning());
    clock().advance(1s);
    EXPECT_EQ(screens.remainingLabel, "00:01:59");
}

TEST_P(AccountingTest, CallPricesInTheRemainingTime)
{
    CostTelephone phone;
    makeSession(&phone);
    addAccount(QStringLiteral("anna"), 2.00);
    startAndLogin(QStringLiteral("anna"));
    // Own-telephone mode: the warnings ignore the running call's price, the shown time includes it.
    phone.pricePerMinute[TelephoneMode::Own] = 0.25;
    EXPECT_EQ(session().getRemainingMinutes(), 8);
    EXPECT_EQ(session().getRemainingTimeText(), "00:04:00");
    phone.pending[TelephoneMode::Own] = 1.00;
    EXPECT_EQ(session().getRemainingTimeText(), "00:02:00");
    // External program with BookCallsOnly: the call price alone.
    setUseZorvaneAsTelClientSetting(false);
    phone.pending[TelephoneMode::Own] = 0;
    phone.pricePerMinute[TelephoneMode::External] = 0.5;
    phone.callsOnly[TelephoneMode::External] = true;
    EXPECT_EQ(session().getRemainingMinutes(), 4);
    EXPECT_EQ(session().getRemainingTimeText(), "00:04:00");
}

TEST_P(AccountingTest, SecondsTickDrivesTheTelephoneModes)
{
    CostTelephone phone;
    makeSession(&phone);
    addAccount(QStringLiteral("anna"), 2.00);
    startAndLogin(QStringLiteral("anna"));
    phone.events.clear();
    clock().advance(1s); // calls not enabled
    setIPCallEnableSetting(true);
    clock().advance(1s); // own telephone (the default)
    setUseZorvaneAsTelClientSetting(false);
    clock().advance(1s); // the external program
    EXPECT_EQ(phone.events, (QStringList{"close:1", "close:0", "ownStep", "callFile", "externalStep"}));
}

} // namespace
} // namespace cafe::client::test

namespace cafe::client::test {
namespace {

class PutBackTest : public ClientSessionTest {
protected:
    void staffSwitch(bool on) { db().exec(QStringLiteral("UPDATE Tbl_Computer SET Enabled = ?"), {on}); }
    void staffSwitchesOff() { staffSwitch(false); }
    // The staff's switch as the counter shows it.
    bool computerEnabled() { return pc1(QStringLiteral("Enabled")); }
    // The client's own word at the counter that the computer is out of order.
    bool clientSaysOutOfOrder() { return pc1(QStringLiteral("ClientOutOfOrder")); }
    // The computer is checked before the password: a wrong one is refused as the computer's (99) or not.
    bool refusesLogins()
    {
        return cafe::test::raisedBy([&] {
            engine().UserLogin(locator(), QStringLiteral("anna"), QStringLiteral("wrong"), QStringLiteral("PC1"));
        }) == 99;
    }
    bool pc1(const QString& column)
    {
        return db().scalar(QStringLiteral("SELECT %1 FROM Tbl_Computer WHERE ComputerName = ?").arg(column),
                       {QStringLiteral("PC1")})
            .toBool();
    }
    // The virtual seconds (from now) at which the customer's programs were asked to end, over `span`.
    QList<qint64> endsOver(std::chrono::seconds span)
    {
        QList<qint64> at;
        int seen = platform.customerProgramEnds;
        for (qint64 s = 1; s <= span.count(); ++s) {
            clock().advance(1s);
            if (platform.customerProgramEnds > seen)
                at.append(s);
            seen = platform.customerProgramEnds;
            EXPECT_FALSE(screens.loginWindowVisible) << s;
        }
        return at;
    }
};
INSTANTIATE_TEST_SUITE_P(Backends, PutBackTest,
    ::testing::Values(Database::Backend::SQLite, Database::Backend::PostgreSQL), cafe::test::backendName);

// The staff switched the computer off; then a desktop was not put back, at the start or after a session. Once it is
// put back, by this client or one started again, the computer stays off: the client's word is its own. Switched on
// during the spell, it takes no customer until the desktop is put back.
TEST_P(PutBackTest, AComputerTheStaffSwitchedOffStaysOffAfterAnOutOfOrderSpell)
{
    const qint64 account = addAccount(QStringLiteral("anna"), 5.0);
    struct Case {
        const char* when;
        std::function<void()> spell;
    };
    const Case cases[] = {
        {"at the start", [this] {
             staffSwitchesOff();
             platform.putBack = false;
             session().Main();
         }},
        {"at a logout", [this] {
             db().exec(QStringLiteral("UPDATE Tbl_Computer SET Enabled = ?"), {true});
             platform.putBack = true;
             session().Main();
             session().doLogin(QStringLiteral("anna"), QStringLiteral("Geheim"));
             ASSERT_TRUE(session().isSessionRunning());
             staffSwitchesOff();
             platform.putBack = false;
             ASSERT_TRUE(session().doLogout());
         }},
    };
    for (const Case& c : cases) {
        for (const bool switchedOnMeanwhile : {false, true}) {
            SCOPED_TRACE(std::string(c.when) + (switchedOnMeanwhile ? ", switched on meanwhile" : ""));
            makeSession();
            c.spell();
            ASSERT_TRUE(session().isOutOfOrder());
            EXPECT_TRUE(clientSaysOutOfOrder());
            EXPECT_FALSE(computerEnabled());
            if (switchedOnMeanwhile) {
                staffSwitch(true);
                EXPECT_TRUE(clientSaysOutOfOrder());
                EXPECT_TRUE(refusesLogins());
            }
            platform.putBack = true;
            clock().advance(5s);
            EXPECT_FALSE(session().isOutOfOrder());
            EXPECT_TRUE(screens.loginWindowVisible);
            EXPECT_FALSE(clientSaysOutOfOrder());
            EXPECT_EQ(computerEnabled(), switchedOnMeanwhile);
            makeSession();
            session().Main();
            EXPECT_EQ(computerEnabled(), switchedOnMeanwhile) << "a client started again";
        }
    }
    EXPECT_FALSE(loggedIn(account));
}

// The counter took the balance below nothing during the session. The minutes left book nothing from a debt and the
// session ends when the money is gone: the debt stays on the account.
class DebtTest : public ClientSessionTest {};
INSTANTIATE_TEST_SUITE_P(Backends, DebtTest,
    ::testing::Values(Database::Backend::SQLite, Database::Backend::PostgreSQL), cafe::test::backendName);

TEST_P(DebtTest, AWorkstationNeverPaysADebtOff)
{
    const qint64 account = addAccount(QStringLiteral("anna"), 1.00); // FLAT at 0.25 a minute
    startAndLogin(QStringLiteral("anna"));
    ASSERT_TRUE(session().isSessionRunning());
    clock().advance(60s);
    ASSERT_DOUBLE_EQ(amountOf(account), 0.75);
    db().exec(QStringLiteral("UPDATE Tbl_Accounts SET AccountAmount = -0.1 WHERE ID = ?"), {account});
    clock().advance(60s);
    EXPECT_DOUBLE_EQ(amountOf(account), -0.1);
    clock().advance(60s);
    EXPECT_FALSE(session().isSessionRunning());
    EXPECT_DOUBLE_EQ(amountOf(account), -0.1);
    EXPECT_TRUE(screens.messages.contains(QStringLiteral("MSG_USER_LOGOUT_NO_MORE_MONEY")));
    EXPECT_TRUE(screens.errors.isEmpty());
}

// A desktop that was not put back (the seat helper failed, or its answer did not come) keeps the workstation
// locked with a word on the lock screen, out of use at the counter, and is tried again until it is put back.
TEST_P(PutBackTest, ADesktopNotPutBackKeepsTheLockTellsTheCounterAndIsTriedAgainUntilItIs)
{
    // A computer the staff took out of use stays so: only the client's own word is taken back.
    db().exec(QStringLiteral("UPDATE Tbl_Computer SET Enabled = ?"), {false});
    session().Main();
    EXPECT_TRUE(screens.loginWindowVisible);
    EXPECT_FALSE(computerEnabled());
    db().exec(QStringLiteral("UPDATE Tbl_Computer SET Enabled = ?"), {true});

    struct Case {
        const char* way;
        std::function<void()> end;
    };
    const qint64 account = addAccount(QStringLiteral("anna"), 5.0);
    const Case cases[] = {
        {"at the start", [this] {
             platform.putBack = false;
             session().Main();
         }},
        {"at a logout", [this] {
             platform.putBack = true;
             session().Main();
             session().doLogin(QStringLiteral("anna"), QStringLiteral("Geheim"));
             ASSERT_TRUE(session().isSessionRunning());
             platform.putBack = false;
             ASSERT_TRUE(session().doLogout());
         }},
        // The desktop began, then a window step failed: what the customer started in that moment ends too.
        {"at a login that failed once it began", [this] {
             platform.putBack = true;
             session().Main();
             platform.putBack = false;
             screens.throwOn = QStringLiteral("frame:");
             const int begun = platform.sessionBegins;
             session().doLogin(QStringLiteral("anna"), QStringLiteral("Geheim"));
             screens.throwOn.clear();
             ASSERT_EQ(platform.sessionBegins, begun + 1);
         }},
        // The seat helper stopped answering as the customer logged in: his desktop did not start, so no session
        // begins and nothing is booked, and the ends that follow fail as well.
        {"at a login whose desktop did not start", [this] {
             platform.putBack = true;
             session().Main();
             platform.desktopStarts = false;
             platform.putBack = false;
             session().doLogin(QStringLiteral("anna"), QStringLiteral("Geheim"));
             platform.desktopStarts = true;
             EXPECT_FALSE(screens.userWindowVisible);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.way);
        makeSession();
        screens.loginWindowVisible = false;
        c.end();
        EXPECT_FALSE(session().isSessionRunning());
        EXPECT_FALSE(screens.loginWindowVisible);
        EXPECT_TRUE(screens.blockerVisible);
        EXPECT_EQ(screens.lockMessage, outOfOrderText());
        EXPECT_TRUE(session().isOutOfOrder());
        EXPECT_TRUE(clientSaysOutOfOrder());
        EXPECT_TRUE(computerEnabled());
        // Tried again after 5, 10, 20, 40 and then every 60 seconds.
        EXPECT_EQ(endsOver(300s), (QList<qint64> {5, 15, 35, 75, 135, 195, 255}));

        platform.putBack = true;
        EXPECT_TRUE(endsOver(14s).isEmpty()); // the next try comes at 315 seconds
        clock().advance(1s);
        EXPECT_TRUE(screens.loginWindowVisible);
        EXPECT_TRUE(screens.lockMessage.isEmpty());
        EXPECT_FALSE(session().isOutOfOrder());
        EXPECT_FALSE(clientSaysOutOfOrder());
        EXPECT_FALSE(refusesLogins());
    }
    EXPECT_FALSE(loggedIn(account));
    EXPECT_DOUBLE_EQ(amountOf(account), 5.0);
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT COUNT(*) FROM Tbl_ComputerLog WHERE DateLoggedOut IS NULL")).toInt(), 0);

    // A client that ends while the computer is out of use: the next one that puts the desktop back takes its word
    // back at the counter.
    makeSession();
    platform.putBack = false;
    session().Main();
    ASSERT_TRUE(clientSaysOutOfOrder());
    makeSession();
    platform.putBack = true;
    session().Main();
    EXPECT_TRUE(screens.loginWindowVisible);
    EXPECT_FALSE(clientSaysOutOfOrder());
}

} // namespace
} // namespace cafe::client::test
