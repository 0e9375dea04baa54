/*
 * Runs the client session on the server engine against PostgreSQL, chosen by the setting
 * UseSQLServer before the client starts. One test follows an account's money from login through a
 * booked minute to log-out, comparing its row with the client's own state. The other lets a login
 * fail on an unreachable server and searches the error texts for the locator and the password.
 */
#include "client/session/tests/SessionFixture.h"

namespace cafe::client::test {
namespace {

// The workstation with UseSQLServer 1: KolmSeatStore on the throw-away PostgreSQL cluster.
class SeatStoreSessionTest : public ClientSessionTest {};
INSTANTIATE_TEST_SUITE_P(Server, SeatStoreSessionTest, ::testing::Values(Database::Backend::PostgreSQL),
    cafe::test::backendName);

TEST_P(SeatStoreSessionTest, LoginBookingAndLogoutThroughTheServerEngine)
{
    setUseSQLServerSetting(1);
    EXPECT_EQ(ClientEngine::progId(), "KolmSeatStore.ClsDataAccess");
    const qint64 account = addAccount(QStringLiteral("anna"), 2.00);
    startAndLogin(QStringLiteral("anna"));
    EXPECT_TRUE(screens.errors.isEmpty()); // the copy into Local.mdb worked
    ASSERT_TRUE(session().isSessionRunning());
    EXPECT_TRUE(loggedIn(account));
    // One full minute at addAccount's default rate of 0.25 turns 2.00 into 1.75; the 30 s after it
    // complete no second minute, so the log-out leaves the amount there.
    clock().advance(60s);
    EXPECT_DOUBLE_EQ(amountOf(account), 1.75);
    EXPECT_DOUBLE_EQ(state().getAccountBalance(), 1.75);
    clock().advance(30s);
    ASSERT_TRUE(session().doLogout());
    EXPECT_FALSE(loggedIn(account));
    EXPECT_DOUBLE_EQ(amountOf(account), 1.75);
    EXPECT_FALSE(state().getEngineError());
}

TEST_P(SeatStoreSessionTest, TheConnectionStringNeverReachesTheScreen)
{
    setUseSQLServerSetting(1);
    const QString unreachable = cafe::test::PgTestCluster::instance().unreachableLocator()
        + QStringLiteral(" password=Sehr-Geheim");
    setDataBaseNameSetting(unreachable);
    session().Main();
    // Main already works with the unreachable name and may report errors itself, so the login's
    // own share is measured from here.
    const qsizetype before = screens.errors.size();
    session().doLogin(QStringLiteral("anna"), QStringLiteral("Geheim"));
    ASSERT_FALSE(screens.errors.isEmpty());
    for (const ErrorRequest& e : screens.errors) {
        EXPECT_FALSE(e.text.contains(unreachable)) << e.text.toStdString();
        EXPECT_FALSE(e.text.contains(QStringLiteral("Sehr-Geheim"))) << e.text.toStdString();
    }
    // Nor where the server is: the customer at the lock gets a plain text.
    ASSERT_EQ(screens.errors.size(), before + 1);
    EXPECT_EQ(screens.errors.last().text,
        engine::builtInText(QStringLiteral("MSG_LOGIN_NOT_CHECKED"), true));
}

} // namespace
} // namespace cafe::client::test
