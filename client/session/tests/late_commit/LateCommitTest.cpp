#include "client/session/tests/SessionFixture.h"

namespace cafe::client::test {
namespace {

class LateCommitTest : public ClientSessionTest {};
INSTANTIATE_TEST_SUITE_P(Server, LateCommitTest, ::testing::Values(Database::Backend::PostgreSQL),
    cafe::test::backendName);

// A login of this computer whose COMMIT is still on its way (its client killed since) holds the computer's row past
// the lock wait: the starting client's close of what was left gives up, and then the COMMIT lands. The close runs
// again, by itself a few seconds later or before the next login at once, and the customer is let in.
TEST_P(LateCommitTest, ALoginThatLandsAfterTheStartsCloseGaveUpLocksNobodyOut)
{
    const struct {
        const char* name;
        std::chrono::milliseconds waitBeforeLogin;
    } cases[] = {
        {"the close tried again after the first wait", ClientSession::putBackRetryFirst},
        {"a login at once", 0ms},
    };
    int number = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString user = QStringLiteral("kunde%1").arg(++number);
        const qint64 account = addAccount(user, 5.00);
        makeSession();
        screens = FakeScreens();
        {
            // What a login writes, in its transaction, whose COMMIT comes only after the client's start.
            Database killedClient = Database::open(locator());
            Transaction login(killedClient);
            const QVariant computer = killedClient.scalar(
                QStringLiteral("SELECT ID FROM Tbl_Computer WHERE ComputerName = 'PC1' FOR UPDATE"));
            killedClient.exec(
                QStringLiteral("UPDATE Tbl_Accounts SET LoggedIn = TRUE, LastComputer = 'PC1' WHERE ID = ?"), {account});
            killedClient.exec(QStringLiteral("INSERT INTO Tbl_ComputerLog (ComputerID, AccountID, DateLoggedIn) "
                                             "VALUES (?, ?, ?)"),
                {computer, account, clock().now()});
            session().Main(); // its close waits for the computer's row past the lock wait and gives up
            EXPECT_TRUE(screens.loginWindowVisible);
            login.commit();
        }
        ASSERT_TRUE(loggedIn(account));

        clock().advance(c.waitBeforeLogin);
        if (c.waitBeforeLogin > 0ms) {
            EXPECT_FALSE(loggedIn(account)) << "closed by the close tried again";
        }
        session().doLogin(user, QStringLiteral("Geheim"));
        ASSERT_TRUE(session().isSessionRunning());
        EXPECT_TRUE(screens.errors.isEmpty());
        // The late login's row ended at its start: nothing was booked in it.
        const ResultTable rows = db().query(QStringLiteral("SELECT DateLoggedIn, DateLoggedOut FROM Tbl_ComputerLog "
                                                           "WHERE AccountID = ? ORDER BY ID"),
            {account});
        ASSERT_EQ(rows.rowCount(), 2);
        EXPECT_EQ(rows.value(0, 1).toDateTime(), rows.value(0, 0).toDateTime());
        EXPECT_TRUE(rows.value(1, 1).isNull());
        ASSERT_TRUE(session().doLogout());
        EXPECT_DOUBLE_EQ(amountOf(account), 5.00);
    }
}

} // namespace
} // namespace cafe::client::test
