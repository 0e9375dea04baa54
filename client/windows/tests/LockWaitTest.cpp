#include "client/session/tests/SessionFixture.h"
#include "client/windows/OrderPresenter.h"
#include "common/RecordString.h"
#include "platform/EngineError.h"
#include "platform/ObjectFactory.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>

namespace cafe::client::test {
namespace {

using namespace std::chrono_literals;

// Screens that answer every question with OK at once.
class AnsweringScreens : public FakeScreens {
public:
    void showMessage(const MessageRequest& request, std::function<void(DialogAnswer)> answered) override
    {
        messages << request.messageKey;
        answered(DialogAnswer::Ok);
    }
};

// Another connection holds what the workstation's call must write, past the lock wait: the customer is told that
// the data is busy, in his language, and never that the server does not answer.
class LockWaitTest : public ClientSessionTest {
protected:
    void TearDown() override
    {
        Database::setLockWait(60s);
        ClientSessionTest::TearDown();
    }
    // The workstation's connections give a lock up after a second, where the server's own wait is longer.
    QString shortWaitLocator() const
    {
        return isPostgreSQL() ? locator() + QStringLiteral(" options='-c lock_timeout=1000'") : locator();
    }
    // Runs `call` while another connection holds the lock `pgHold` takes (SQLite: the file's write turn).
    std::exception_ptr failureWhileHeld(const QString& pgHold, const QVariantList& values,
        const std::function<void()>& call)
    {
        Database holder = Database::open(locator());
        Transaction held(holder);
        if (isPostgreSQL())
            holder.query(pgHold, pgHold.contains(QLatin1Char('?')) ? values : QVariantList());
        else
            holder.exec(QStringLiteral("UPDATE Tbl_Accounts SET Enabled = Enabled"));
        std::exception_ptr failure;
        try {
            call();
        } catch (...) {
            failure = std::current_exception();
        }
        held.rollback();
        return failure;
    }
};

INSTANTIATE_TEST_SUITE_P(Backends, LockWaitTest,
    ::testing::Values(Database::Backend::SQLite, Database::Backend::PostgreSQL), cafe::test::backendName);

TEST_P(LockWaitTest, TheCustomerIsToldTheDataIsBusy)
{
    Database::setLockWait(300ms);
    const qint64 anna = addAccount(QStringLiteral("anna"), 10.0);
    const QString at = shortWaitLocator();
    const QString accountRow = QStringLiteral("SELECT ID FROM Tbl_Accounts WHERE ID = ? FOR UPDATE");
    const QString ordersTable = QStringLiteral("LOCK TABLE Tbl_Orders IN SHARE ROW EXCLUSIVE MODE");
    for (const char* progId : {ClientEngine::DataEngineProgId, ClientEngine::SeatStoreProgId}) {
        // The server engine runs only on PostgreSQL.
        if (!isPostgreSQL() && progId == ClientEngine::SeatStoreProgId)
            continue;
        SCOPED_TRACE(progId);
        db().exec(QStringLiteral("UPDATE Tbl_ComputerLog SET DateLoggedOut = DateLoggedIn"));
        db().exec(QStringLiteral("UPDATE Tbl_Accounts SET LoggedIn = ?"), {false});
        const auto engine = ObjectFactory::createWorkstationDataAccess(QString::fromLatin1(progId));
        const auto login = [&] { engine->UserLogin(at, QStringLiteral("anna"), QStringLiteral("Geheim"),
                                     QStringLiteral("PC1")); };
        int computer = 0;
        int user = 0;
        bool loggedInOnce = false;
        const struct {
            const char* call;
            QString pgHold;
            std::function<void()> run;
        } cases[] = {
            {"the login", accountRow, login},
            {"the order", ordersTable,
                [&] { engine->createWorkstationOrderAs(0, at, user, computer, {OrderLine{4, 2, 3.0}},
                          QStringLiteral("key-%1").arg(QString::fromLatin1(progId))); }},
            {"the minute's booking",
                accountRow, [&] { double left = 0; engine->updateAccountFromClient(at, int(anna), 0.03, left, computer, 1); }},
            {"the password change", accountRow, [&] { engine->ChangePassword(at, int(anna), QStringLiteral("Neu")); }},
        };
        for (const auto& c : cases) {
            SCOPED_TRACE(c.call);
            const std::exception_ptr failure = failureWhileHeld(c.pgHold, {anna}, c.run);
            ASSERT_TRUE(failure);
            // The first call's failure stored nothing: the customer logs in for the calls after it.
            if (!loggedInOnce) {
                EXPECT_FALSE(loggedIn(anna));
                login();
                loggedInOnce = true;
                computer = db().scalar(QStringLiteral("SELECT ID FROM Tbl_Computer WHERE ComputerName = 'PC1'")).toInt();
                user = db().scalar(QStringLiteral("SELECT UserID FROM Tbl_Accounts WHERE ID = ?"), {anna}).toInt();
            }
            try {
                std::rethrow_exception(failure);
            } catch (const std::exception& e) {
                EXPECT_TRUE(ClientEngine::isLockWait(e)) << e.what();
                for (const QString& language : {QStringLiteral("Deutsch"), QStringLiteral("English")}) {
                    SessionState shownIn;
                    shownIn.setLanguageTable(engine->getLanguage(at, language));
                    const QString told = ClientEngine(shownIn).failureText(e);
                    EXPECT_EQ(told, engine::builtInText(QStringLiteral("MSG_DATA_BUSY"),
                                        language == QStringLiteral("Deutsch")));
                    for (const char* hidden : {"antwortet", "answer", "Tbl_", "55P03", "statement"})
                        EXPECT_FALSE(told.contains(QLatin1String(hidden))) << hidden << ": " << told.toStdString();
                }
            }
        }
        EXPECT_EQ(db().scalar(QStringLiteral("SELECT COUNT(*) FROM Tbl_Orders")).toLongLong(), 0);
        EXPECT_DOUBLE_EQ(amountOf(anna), 10.0);
    }
}

// The order window of a running session tells it as well.
TEST_P(LockWaitTest, TheOrderWindowTellsTheDataIsBusy)
{
    Database::setLockWait(300ms);
    addAccount(QStringLiteral("anna"), 10.0);
    setDataBaseNameSetting(shortWaitLocator());
    makeSession();
    startAndLogin(QStringLiteral("anna"));
    ASSERT_TRUE(session().isSessionRunning());
    session().loadLanguage(QStringLiteral("Deutsch"));

    AnsweringScreens ok;
    OrderPresenter order(session(), ok);
    order.loadItems({RecordString::join({QStringLiteral("4"), QStringLiteral("Cola"), QStringLiteral("1,5"), QString(),
        QStringLiteral("10"), QString()})});
    order.add(0, QStringLiteral("2"));
    bool done = false;
    QObject::connect(&order, &OrderPresenter::done, [&] { done = true; });
    failureWhileHeld(QStringLiteral("LOCK TABLE Tbl_Orders IN SHARE ROW EXCLUSIVE MODE"), {}, [&] { order.ok(); });
    EXPECT_FALSE(done);
    ASSERT_EQ(ok.errors.size(), 1);
    EXPECT_EQ(ok.errors.first().text, engine::builtInText(QStringLiteral("MSG_DATA_BUSY"), true));
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT COUNT(*) FROM Tbl_Orders")).toLongLong(), 0);
}

// The account's row is held in another connection through a minute's three tries: the session ends, and the
// customer is told the data was held, not that the server does not answer; the same when the log-out that follows
// meets the held row too, and that log-out lands once the row is free.
TEST_P(LockWaitTest, ASessionEndedOnHeldDataIsToldSo)
{
    Database::setLockWait(300ms);
    setDataBaseNameSetting(shortWaitLocator());
    const struct {
        const char* name;
        bool heldThroughTheLogOut;
    } cases[] = {{"free again for the log-out", false}, {"held through the log-out", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        db().exec(QStringLiteral("DELETE FROM Tbl_ComputerLog"));
        db().exec(QStringLiteral("DELETE FROM Tbl_Accounts"));
        const qint64 anna = addAccount(QStringLiteral("anna"), 10.0);
        screens.messages.clear();
        makeSession();
        startAndLogin(QStringLiteral("anna"));
        ASSERT_TRUE(session().isSessionRunning());
        clock().advance(59s);
        {
            Database holder = Database::open(locator());
            Transaction held(holder);
            if (isPostgreSQL())
                holder.query(QStringLiteral("SELECT ID FROM Tbl_Accounts WHERE ID = ? FOR UPDATE"), {anna});
            else
                holder.exec(QStringLiteral("UPDATE Tbl_Accounts SET Enabled = Enabled"));
            for (const auto step : {1s, 3s, 3s}) // the minute's three tries
                clock().advance(step);
            EXPECT_FALSE(session().isSessionRunning());
            if (c.heldThroughTheLogOut) {
                clock().advance(3s); // the log-out's two tries
                clock().advance(3s);
                EXPECT_TRUE(session().isOutOfOrder());
            }
            held.rollback();
        }
        clock().advance(c.heldThroughTheLogOut ? ClientSession::putBackRetryLongest : 6s);
        EXPECT_FALSE(loggedIn(anna));
        EXPECT_FALSE(session().isOutOfOrder());
        EXPECT_EQ(screens.messages, QStringList{engine::builtInText(QStringLiteral("MSG_SESSION_DATA_BUSY"), true)});
        EXPECT_DOUBLE_EQ(amountOf(anna), 10.0);
    }
}

// A login that meets the account's row held is told so, and the customer may try again at once.
TEST_P(LockWaitTest, ALoginOnHeldDataIsToldSo)
{
    Database::setLockWait(300ms);
    const qint64 anna = addAccount(QStringLiteral("anna"), 10.0);
    setDataBaseNameSetting(shortWaitLocator());
    makeSession();
    session().Main();
    failureWhileHeld(QStringLiteral("SELECT ID FROM Tbl_Accounts WHERE ID = ? FOR UPDATE"), {anna},
        [&] { session().doLogin(QStringLiteral("anna"), QStringLiteral("Geheim")); });
    ASSERT_EQ(screens.errors.size(), 1);
    EXPECT_EQ(screens.errors.first().text, engine::builtInText(QStringLiteral("MSG_DATA_BUSY"), true));
    screens.closeModal();
    EXPECT_TRUE(screens.messages.isEmpty());
    EXPECT_EQ(session().door().waitSeconds(), 0);
    session().doLogin(QStringLiteral("anna"), QStringLiteral("Geheim"));
    EXPECT_TRUE(session().isSessionRunning());
}

} // namespace
} // namespace cafe::client::test
