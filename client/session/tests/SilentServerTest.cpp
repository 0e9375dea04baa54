#include "client/session/tests/SessionFixture.h"
#include "platform/StatementObserver.h"
#include "testsupport/PausedPgServer.h"
#include "testsupport/WaitFor.h"

#include <QElapsedTimer>
#include <QScopeGuard>

#include <optional>

namespace cafe::client::test {
namespace {

// The workstation on the throw-away PostgreSQL cluster, whose server the test stops.
class SilentServerTest : public ClientSessionTest {};
INSTANTIATE_TEST_SUITE_P(Server, SilentServerTest, ::testing::Values(Database::Backend::PostgreSQL),
    cafe::test::backendName);

// A server that stops answering in the middle of a session: each minute's booking and the logout's calls fail
// within the answer wait instead of holding the client, so after the third failed booking the customer sees the
// lock screen, out of order until the log-out lands; once the server runs again the client books and logs in as
// before.
TEST_P(SilentServerTest, BookingsFailInTimeTheSessionEndsAndTheClientWorksOnceTheServerRuns)
{
    if (!cafe::test::PgTestCluster::instance().ownCluster())
        GTEST_SKIP() << "needs a PostgreSQL server of the test's own to stop";
    const qint64 anna = addAccount(QStringLiteral("anna"), 2.00);
    const qint64 bert = addAccount(QStringLiteral("bert"), 2.00);
    startAndLogin(QStringLiteral("anna"));
    ASSERT_TRUE(session().isSessionRunning());
    clock().advance(60s);
    EXPECT_DOUBLE_EQ(state().getAccountBalance(), 1.75);

    {
        cafe::test::PausedPgServer paused(cafe::test::PgTestCluster::instance(), 2s, 120s);
        // The minute, its two retries 3 s apart, and the logout's two tries 3 s apart.
        for (const auto step : {60s, 3s, 3s, 3s, 3s}) {
            QElapsedTimer timer;
            timer.start();
            clock().advance(step);
            // Each step is a few round trips of the 2 s wait; generous for a loaded machine.
            EXPECT_LT(timer.elapsed(), 30000);
        }
        EXPECT_FALSE(session().isSessionRunning());
        EXPECT_TRUE(screens.blockerVisible);
        EXPECT_TRUE(session().isOutOfOrder());
    }

    ASSERT_TRUE(cafe::test::PausedPgServer::answersAgain(locator()));
    clock().advance(ClientSession::putBackRetryFirst);
    EXPECT_TRUE(screens.loginWindowVisible);
    EXPECT_FALSE(loggedIn(anna));
    EXPECT_NEAR(amountOf(anna), 1.75, 1e-9); // nothing was booked while the server stood still
    session().doLogin(QStringLiteral("bert"), QStringLiteral("Geheim"));
    ASSERT_TRUE(session().isSessionRunning());
    clock().advance(60s);
    EXPECT_NEAR(amountOf(bert), 1.75, 1e-9);
    EXPECT_NEAR(state().getAccountBalance(), 1.75, 1e-9);
}

// Stops the server as the next minute's booking is sent, so that the booking reaches the server but its answer
// never comes back.
std::optional<cafe::test::PausedPgServer> g_pausedAtBooking;
void pauseAtBooking(const QString& sql, const QVariantList&)
{
    if (!g_pausedAtBooking && sql.contains(QStringLiteral("UPDATE Tbl_Accounts SET SessionLastBooked")))
        g_pausedAtBooking.emplace(cafe::test::PgTestCluster::instance(), std::chrono::seconds(2), std::chrono::seconds(60));
}

// The minute's booking reaches the server, which stops before it answers: the client gives the connection up and
// counts the booking as failed, the server books it once it runs again, and the retry with the same key books
// nothing more, so the minute is charged once and the session goes on.
TEST_P(SilentServerTest, ABookingWhoseAnswerWasLostIsRetriedAndChargedOnce)
{
    if (!cafe::test::PgTestCluster::instance().ownCluster())
        GTEST_SKIP() << "needs a PostgreSQL server of the test's own to stop";
    const auto restore = qScopeGuard([] {
        StatementObserver::set(nullptr);
        g_pausedAtBooking.reset();
    });
    const qint64 anna = addAccount(QStringLiteral("anna"), 2.00);
    startAndLogin(QStringLiteral("anna"));
    ASSERT_TRUE(session().isSessionRunning());
    clock().advance(60s); // the first minute: the connection has the booking prepared from now on
    EXPECT_NEAR(amountOf(anna), 1.75, 1e-9);
    clock().advance(59s);

    StatementObserver::set(pauseAtBooking);
    QElapsedTimer timer;
    timer.start();
    clock().advance(1s);
    StatementObserver::set(nullptr);
    ASSERT_TRUE(g_pausedAtBooking.has_value());
    EXPECT_LT(timer.elapsed(), 22000); // the booking gave up within the wait, generous for a loaded machine
    EXPECT_NEAR(state().getAccountBalance(), 1.75, 1e-9); // no answer: the retry waits
    g_pausedAtBooking.reset();

    // The server runs again and makes the booking it had received.
    EXPECT_TRUE(cafe::test::waitFor([&] { return std::abs(amountOf(anna) - 1.50) < 1e-9; },
        cafe::test::ProgramWaitMs));
    clock().advance(ClientSession::retryWait);
    EXPECT_FALSE(state().getEngineError());
    EXPECT_TRUE(session().isSessionRunning());
    EXPECT_NEAR(amountOf(anna), 1.50, 1e-9);
    EXPECT_NEAR(state().getAccountBalance(), 1.50, 1e-9);

    clock().advance(60s);
    EXPECT_NEAR(amountOf(anna), 1.25, 1e-9);
}

} // namespace
} // namespace cafe::client::test
