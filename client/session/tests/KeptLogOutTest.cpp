#include "client/session/tests/LostAnswerEngine.h"
#include "client/session/tests/SessionFixture.h"
#include "testsupport/SessionLog.h"

namespace cafe::client::test {
namespace {

// The client's settings, which refuse every save while `refuse` is set, as a folder the client cannot write.
class RefusingSettings : public SettingsWriter {
public:
    bool refuse = false;
    bool write(const QString& file, const QString& section, const QString& key, const QString& text) override
    {
        return !refuse && ProfileFile::write(file, section, key, text);
    }
};

// Calls that go through at once until `hang` is set; then each waits on the server for good, as on a server that
// stopped without closing its connections.
class HangingCalls : public EngineCalls {
public:
    bool hang = false;
    int waiting = 0;
    std::vector<std::pair<std::function<void()>, std::function<void()>>> held;
    void run(std::function<void()> work, std::function<void()> then) override
    {
        if (hang) {
            ++waiting;
            held.emplace_back(std::move(work), std::move(then));
            return;
        }
        work();
        then();
    }
    // The server answers again: what waited goes through, in order, and what its answers ask goes after it.
    void answer()
    {
        while (!held.empty()) {
            auto [work, then] = std::move(held.front());
            held.erase(held.begin());
            work();
            then();
        }
        hang = false;
    }
};

// A log-out the database did not take, kept in the client's settings until it lands, on both backends; on
// PostgreSQL also through the seat store, whose rows take the server's time.
class KeptLogOutTest : public ClientSessionTest {
protected:
    void SetUp() override
    {
        ClientSessionTest::SetUp();
        m_settingsScope.emplace(settings);
    }
    void TearDown() override
    {
        m_settingsScope.reset();
        ClientSessionTest::TearDown();
    }

    std::vector<bool> engines() const
    {
        return GetParam() == Database::Backend::PostgreSQL ? std::vector<bool>{false, true} : std::vector<bool>{false};
    }
    void useEngine(bool seatStore)
    {
        db().exec(QStringLiteral("DELETE FROM Tbl_ComputerLog"));
        db().exec(QStringLiteral("DELETE FROM Tbl_Accounts"));
        SettingsStore::saveSetting(QString::fromLatin1(ClientApplication), QStringLiteral("Workstation"),
            QStringLiteral("OwedBookings"), QString());
        setUseSQLServerSetting(seatStore ? 1 : 0);
        clock().set(startTime());
    }

    static QString notes()
    {
        return SettingsStore::readSetting(QString::fromLatin1(ClientApplication), QStringLiteral("Workstation"),
            QStringLiteral("OwedBookings"));
    }

    // Anna's session, a minute and a half in with 0,30 of calls, logs out while the database does not answer;
    // `refuseNote`: the settings do not take its note.
    qint64 keepALogOutOwingCalls(CostTelephone& phone, bool refuseNote = false)
    {
        makeSession(&phone);
        const qint64 account = addAccount(QStringLiteral("anna"), 2.00);
        startAndLogin(QStringLiteral("anna"));
        EXPECT_TRUE(session().isSessionRunning());
        clock().advance(90s);
        phone.pending[TelephoneMode::Own] = 0.30;
        breakDatabase(true);
        settings.refuse = refuseNote;
        EXPECT_TRUE(session().doLogout());
        EXPECT_TRUE(session().isOutOfOrder());
        return account;
    }

    ResultTable rows(qint64 account)
    {
        return db().query(QStringLiteral("SELECT ID, DateLoggedOut, DateLastBooked, LastBookingKey FROM ")
                + cafe::test::sessionLog() + QStringLiteral(" WHERE AccountID = ? ORDER BY ID"),
            {account});
    }

    RefusingSettings settings;

private:
    std::optional<SettingsWriterScope> m_settingsScope;
};
CAFE_ENGINE_TEST_SUITE(KeptLogOutTest);

// The log-out lands but the settings do not let go of its note; Anna logs in again and a minute is booked; the client
// starts anew and lands the note again: it books on its own session only, under its key, so the new session keeps its
// balance and its key, and ends at its last booked minute. Meanwhile the note stood in memory as cleared and was
// written again once the settings took it.
TEST_P(KeptLogOutTest, ANoteTheSettingsDidNotRemoveTouchesNoLaterSession)
{
    for (const bool seatStore : engines()) {
        SCOPED_TRACE(seatStore ? "seat store" : "data engine");
        useEngine(seatStore);
        CostTelephone phone;
        const qint64 account = keepALogOutOwingCalls(phone);
        ASSERT_FALSE(notes().isEmpty());

        settings.refuse = true;
        breakDatabase(false);
        clock().advance(ClientSession::putBackRetryFirst);
        EXPECT_FALSE(session().isOutOfOrder());
        EXPECT_TRUE(screens.loginWindowVisible);
        EXPECT_NEAR(amountOf(account), 1.45, 1e-9);
        EXPECT_FALSE(notes().isEmpty());

        session().doLogin(QStringLiteral("anna"), QStringLiteral("Geheim"));
        ASSERT_TRUE(session().isSessionRunning());
        clock().advance(60s);
        EXPECT_NEAR(amountOf(account), 1.20, 1e-9);
        const ResultTable before = rows(account);
        ASSERT_EQ(before.rowCount(), 2);
        EXPECT_EQ(before.value(1, 3).toInt(), 1);
        EXPECT_FALSE(notes().isEmpty());

        // The client is killed and starts anew.
        settings.refuse = false;
        makeSession(&phone);
        session().Main();
        EXPECT_NEAR(amountOf(account), 1.20, 1e-9);
        const ResultTable after = rows(account);
        ASSERT_EQ(after.rowCount(), 2);
        EXPECT_EQ(after.value(0, 3), before.value(0, 3));
        EXPECT_EQ(after.value(1, 3).toInt(), 1);
        EXPECT_EQ(after.value(1, 1).toDateTime(), before.value(1, 2).toDateTime());
        EXPECT_FALSE(loggedIn(account));
        EXPECT_TRUE(notes().isEmpty());
        EXPECT_TRUE(screens.loginWindowVisible);
    }
}

// The client is killed while its log-out hangs on the server: what the log-out owes (the call money with it) is on
// record, and the next start books it once under the log-out's key and ends the session at its last booked minute.
TEST_P(KeptLogOutTest, AKillDuringAHungLogOutLeavesItsNote)
{
    for (const bool seatStore : engines()) {
        SCOPED_TRACE(seatStore ? "seat store" : "data engine");
        useEngine(seatStore);
        HangingCalls calls;
        engineCalls = &calls;
        CostTelephone phone;
        makeSession(&phone);
        const qint64 account = addAccount(QStringLiteral("anna"), 2.00);
        startAndLogin(QStringLiteral("anna"));
        ASSERT_TRUE(session().isSessionRunning());
        clock().advance(90s);
        EXPECT_NEAR(amountOf(account), 1.75, 1e-9);
        phone.pending[TelephoneMode::Own] = 0.30;

        calls.hang = true;
        EXPECT_TRUE(session().doLogout());
        ASSERT_EQ(calls.waiting, 1);
        EXPECT_FALSE(notes().isEmpty());

        // Killed: the call on its way never answers. The next start lands the note.
        engineCalls = nullptr;
        makeSession(&phone);
        session().Main();
        EXPECT_NEAR(amountOf(account), 1.45, 1e-9);
        EXPECT_FALSE(loggedIn(account));
        const ResultTable row = rows(account);
        ASSERT_EQ(row.rowCount(), 1);
        EXPECT_EQ(row.value(0, 1).toDateTime(), row.value(0, 2).toDateTime());
        EXPECT_TRUE(notes().isEmpty());
        EXPECT_TRUE(screens.loginWindowVisible);

    }
}

// The same for a minute's booking that carries call money: killed while the booking hangs, the client leaves the
// money on record, and the next start books it once under the booking's key; the minute stays unbooked, as after any
// booking that did not land, and the session ends at its last booked minute.
TEST_P(KeptLogOutTest, AKillDuringAHungBookingLeavesItsCallMoneyOnRecord)
{
    for (const bool seatStore : engines()) {
        SCOPED_TRACE(seatStore ? "seat store" : "data engine");
        useEngine(seatStore);
        HangingCalls calls;
        engineCalls = &calls;
        CostTelephone phone;
        makeSession(&phone);
        const qint64 account = addAccount(QStringLiteral("anna"), 2.00);
        startAndLogin(QStringLiteral("anna"));
        ASSERT_TRUE(session().isSessionRunning());
        clock().advance(90s);
        EXPECT_NEAR(amountOf(account), 1.75, 1e-9);
        phone.pending[TelephoneMode::Own] = 0.30;

        // The session's check hangs first, then the minute's booking.
        calls.hang = true;
        clock().advance(30s);
        ASSERT_EQ(calls.waiting, 2);
        EXPECT_FALSE(notes().isEmpty());

        engineCalls = nullptr;
        makeSession(&phone);
        session().Main();
        EXPECT_NEAR(amountOf(account), 1.45, 1e-9);
        EXPECT_FALSE(loggedIn(account));
        const ResultTable row = rows(account);
        ASSERT_EQ(row.rowCount(), 1);
        EXPECT_EQ(row.value(0, 1).toDateTime(), row.value(0, 2).toDateTime());
        EXPECT_TRUE(notes().isEmpty());
    }
}

// The customer logs off while the server stalls: the lock does not stand blank while the log-out waits, it says the
// computer is out of order; once the server answers and the log-out lands, the login window comes back and the word
// at the counter is taken back.
TEST_P(KeptLogOutTest, ALogOutWaitingOnAStalledServerSaysOutOfOrderUntilItLands)
{
    for (const bool seatStore : engines()) {
        SCOPED_TRACE(seatStore ? "seat store" : "data engine");
        useEngine(seatStore);
        HangingCalls calls;
        engineCalls = &calls;
        makeSession();
        const qint64 account = addAccount(QStringLiteral("anna"), 2.00);
        startAndLogin(QStringLiteral("anna"));
        ASSERT_TRUE(session().isSessionRunning());
        clock().advance(90s);

        calls.hang = true;
        EXPECT_TRUE(session().doLogout());
        EXPECT_FALSE(screens.loginWindowVisible);
        clock().advance(ClientSession::retryWait);
        EXPECT_TRUE(session().isOutOfOrder());
        EXPECT_TRUE(screens.blockerVisible);
        EXPECT_EQ(screens.lockMessage, outOfOrderText());
        EXPECT_FALSE(screens.loginWindowVisible);

        calls.answer();
        clock().advance(ClientSession::putBackRetryFirst);
        EXPECT_FALSE(session().isOutOfOrder());
        EXPECT_TRUE(screens.lockMessage.isEmpty());
        EXPECT_TRUE(screens.loginWindowVisible);
        EXPECT_FALSE(loggedIn(account));
        EXPECT_NEAR(amountOf(account), 1.75, 1e-9);
        EXPECT_TRUE(notes().isEmpty());
        EXPECT_FALSE(db().scalar(QStringLiteral("SELECT ClientOutOfOrder FROM Tbl_Computer")).toBool());
        engineCalls = nullptr;
    }
}

// The settings take no note: the log-out's note stands in memory, keeps the computer out of order and lands once
// the database answers, its money booked once; the settings are written as they should stand once they take it.
TEST_P(KeptLogOutTest, ANoteTheSettingsDidNotTakeIsNotForgotten)
{
    for (const bool seatStore : engines()) {
        SCOPED_TRACE(seatStore ? "seat store" : "data engine");
        useEngine(seatStore);
        CostTelephone phone;
        const qint64 account = keepALogOutOwingCalls(phone, true);
        EXPECT_TRUE(notes().isEmpty());
        clock().advance(ClientSession::putBackRetryLongest);
        EXPECT_TRUE(session().isOutOfOrder());
        EXPECT_TRUE(loggedIn(account));

        breakDatabase(false);
        clock().advance(ClientSession::putBackRetryLongest);
        EXPECT_FALSE(session().isOutOfOrder());
        EXPECT_FALSE(loggedIn(account));
        EXPECT_NEAR(amountOf(account), 1.45, 1e-9);

        // A note written by a close before, as the settings should not hold it any more.
        settings.refuse = false;
        SettingsStore::saveSetting(QString::fromLatin1(ClientApplication), QStringLiteral("Workstation"),
            QStringLiteral("OwedBookings"), QStringLiteral("9 9 9 1 9"));
        settings.refuse = true;
        clock().advance(ClientSession::putBackRetryLongest);
        EXPECT_FALSE(notes().isEmpty());
        settings.refuse = false;
        clock().advance(ClientSession::putBackRetryLongest);
        EXPECT_TRUE(notes().isEmpty());
        EXPECT_NEAR(amountOf(account), 1.45, 1e-9);
    }
}

// A note kept before notes named their session ("account computer key amount") cannot tell its session from a later
// one: it books nothing and is left to the staff; the close of what the computer left open still ends the session.
TEST_P(KeptLogOutTest, ANoteWithoutItsSessionBooksNothing)
{
    for (const bool seatStore : engines()) {
        SCOPED_TRACE(seatStore ? "seat store" : "data engine");
        useEngine(seatStore);
        const qint64 account = addAccount(QStringLiteral("anna"), 2.00);
        startAndLogin(QStringLiteral("anna"));
        ASSERT_TRUE(session().isSessionRunning());
        clock().advance(60s);
        EXPECT_NEAR(amountOf(account), 1.75, 1e-9);
        const int computer = state().getComputerID();

        // The client is killed; the note of an earlier session's log-out waits in the settings.
        SettingsStore::saveSetting(QString::fromLatin1(ClientApplication), QStringLiteral("Workstation"),
            QStringLiteral("OwedBookings"), QStringLiteral("%1 %2 5 0.3").arg(account).arg(computer));
        makeSession();
        session().Main();
        EXPECT_NEAR(amountOf(account), 1.75, 1e-9);
        const ResultTable row = rows(account);
        ASSERT_EQ(row.rowCount(), 1);
        EXPECT_EQ(row.value(0, 3).toInt(), 1);
        EXPECT_EQ(row.value(0, 1).toDateTime(), row.value(0, 2).toDateTime());
        EXPECT_FALSE(loggedIn(account));
        EXPECT_TRUE(notes().isEmpty());
        EXPECT_TRUE(screens.loginWindowVisible);
    }
}

// The counter logs Anna out, and she is logged in at PC1 again (as by a client of this computer started anew) before
// this client learns of it: its next minute books nothing on that later session and ends its own, which the later
// one outlives unbilled by it.
TEST_P(KeptLogOutTest, AMinuteOfASessionEndedAtTheCounterBooksNothingOnALaterSessionHere)
{
    for (const bool seatStore : engines()) {
        SCOPED_TRACE(seatStore ? "seat store" : "data engine");
        useEngine(seatStore);
        screens = FakeScreens();
        makeSession();
        const qint64 account = addAccount(QStringLiteral("anna"), 2.00);
        startAndLogin(QStringLiteral("anna"));
        ASSERT_TRUE(session().isSessionRunning());
        clock().advance(60s);
        ASSERT_NEAR(amountOf(account), 1.75, 1e-9);
        engine().updateAccountLogOut(locator(), 0, int(account));
        ASSERT_FALSE(
            engine().UserLogin(locator(), QStringLiteral("anna"), QStringLiteral("Geheim"), QStringLiteral("PC1"))
                .isEmpty());

        clock().advance(60s);
        EXPECT_FALSE(session().isSessionRunning());
        EXPECT_EQ(screens.messages, QStringList{QStringLiteral("MSG_ADMIN_LOGOUT")});
        EXPECT_NEAR(amountOf(account), 1.75, 1e-9);
        EXPECT_TRUE(loggedIn(account));
        const ResultTable row = rows(account);
        ASSERT_EQ(row.rowCount(), 2);
        EXPECT_FALSE(row.value(0, 1).isNull());
        EXPECT_TRUE(row.value(1, 1).isNull()) << "the later session stays open";
        EXPECT_TRUE(row.value(1, 3).isNull()) << "and nothing was booked on it";
    }
}

// Why a session ended on the server's silence stays on the lock after the message closed, also where the customer's
// own log-out did not land, until the next customer logs in or for ten minutes.
TEST_P(KeptLogOutTest, WhyASessionEndedStaysOnTheLockUntilTheNextLogin)
{
    useEngine(false);
    const struct {
        const char* name;
        int refusals; // of the engine's calls; else the database is away until the log-out's retry
        bool ownLogOut;
        bool byTime; // no customer comes: the line goes after its time
    } cases[] = {
        {"three tries of a minute refused, the log-out landing", 3, false, true},
        {"a minute and its log-out not taken", 0, false, false},
        {"his own log-out not taken", 0, true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        db().exec(QStringLiteral("DELETE FROM Tbl_ComputerLog"));
        db().exec(QStringLiteral("DELETE FROM Tbl_Accounts"));
        screens = FakeScreens();
        makeSession();
        addAccount(QStringLiteral("anna"), 2.00);
        addAccount(QStringLiteral("bernd"), 2.00);
        startAndLogin(QStringLiteral("anna"));
        ASSERT_TRUE(session().isSessionRunning());
        clock().advance(59s);
        {
            LostAnswerEngine::Scope refused(std::make_shared<int>(0), std::make_shared<int>(c.refusals));
            if (c.refusals == 0)
                breakDatabase(true);
            if (c.ownLogOut)
                ASSERT_TRUE(session().doLogout());
            else
                clock().advance(1s);
            // The minute's tries, then the log-out's.
            clock().advance(4 * ClientSession::retryWait);
            ASSERT_FALSE(session().isSessionRunning());
            EXPECT_EQ(screens.messages, QStringList{serverNotAnsweringText()});
            if (c.refusals == 0) {
                EXPECT_EQ(screens.lockMessage, outOfOrderText() + QStringLiteral("\n\n") + serverNotAnsweringText());
                breakDatabase(false);
                clock().advance(ClientSession::putBackRetryLongest);
            }
        }
        ASSERT_TRUE(screens.loginWindowVisible);
        EXPECT_FALSE(session().isOutOfOrder());
        EXPECT_EQ(screens.lockMessage, serverNotAnsweringText());
        if (c.byTime) {
            clock().advance(ClientSession::sessionEndedShown);
            EXPECT_TRUE(screens.lockMessage.isEmpty());
        } else {
            session().doLogin(QStringLiteral("bernd"), QStringLiteral("Geheim"));
            EXPECT_TRUE(screens.lockMessage.isEmpty());
            EXPECT_TRUE(session().isSessionRunning());
            ASSERT_TRUE(session().doLogout());
            EXPECT_TRUE(screens.lockMessage.isEmpty());
        }
    }
}

} // namespace
} // namespace cafe::client::test
