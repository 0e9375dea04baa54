#include "client/phone/tests/PhoneFixture.h"
#include "client/session/EngineCalls.h"
#include "testsupport/PausedPgServer.h"

#include <QTest>
#include <QTimer>

#include <functional>
#include <optional>

namespace cafe::client::test {
namespace {

// The telephone against a server whose every process is stopped beside the window: its price lookups and its call
// log wait there while the window's events go on, and what they answer comes once the server runs again.
class PausedServerPhoneTest : public PhoneTest {
protected:
    void SetUp() override
    {
        PhoneTest::SetUp();
        m_calls.emplace();
        engineCalls = &*m_calls;
        makeSessionWith();
    }
    void TearDown() override
    {
        controller.reset();
        engineCalls = nullptr;
        makeSessionWith();
        m_calls.reset();
        PhoneTest::TearDown();
    }

    bool ownCluster() const { return cafe::test::PgTestCluster::instance().ownCluster(); }

    void loggedIn()
    {
        addAccount(QStringLiteral("anna"), 20);
        session().Main();
        ASSERT_TRUE(QTest::qWaitFor([&] { return screens.loginWindowVisible; }, cafe::test::ProgramWaitMs));
        session().doLogin(QStringLiteral("anna"), QStringLiteral("Geheim"));
        ASSERT_TRUE(QTest::qWaitFor([&] { return session().isSessionRunning(); }, cafe::test::ProgramWaitMs));
    }

    QString callFile() const { return dataFolder() + QStringLiteral("/call.txt"); }

    // What the external program writes when a call starts or ends.
    void writeEvent(const QString& line, const QString& number)
    {
        QFile file(callFile());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write((line + QStringLiteral(";02.03.2026 17:30:00;") + number + QStringLiteral("\r\n")).toLatin1());
    }

    // The external program's call, begun and priced.
    void externalCall()
    {
        setUseZorvaneAsTelClientSetting(false);
        writeEvent(QStringLiteral("1"), QStringLiteral("00491234"));
        clock().advance(1s);
        ASSERT_TRUE(QTest::qWaitFor([&] { return !phone->external().entries().empty(); }, cafe::test::ProgramWaitMs));
    }

    std::optional<ThreadedEngineCalls> m_calls;
};
INSTANTIATE_TEST_SUITE_P(Server, PausedServerPhoneTest, ::testing::Values(Database::Backend::PostgreSQL),
    cafe::test::backendName);

// The own phone's dial: the line is opened and the number dialled once the price is known.
TEST_P(PausedServerPhoneTest, TheOwnPhoneDialsOnceThePriceAnswers)
{
    if (!ownCluster())
        GTEST_SKIP() << "needs a PostgreSQL server of the test's own to stop";
    loggedIn();
    openPhone();
    controller->setNumber(QStringLiteral("00491234"));
    cafe::test::expectNotHeldWhileStopped([&] { controller->cmdDial_Click(); }, [&] { return view.status == QStringLiteral("Ringing"); });
    EXPECT_EQ(view.caption, QStringLiteral("Deutschland"));
    EXPECT_FALSE(view.dial);
    EXPECT_TRUE(view.hangUp);
    EXPECT_EQ(sound.plays(), 1);
    EXPECT_TRUE(screens.messages.isEmpty());
}

// The external program's call: its window and its charge begin once the price is known.
TEST_P(PausedServerPhoneTest, TheExternalCallBeginsOnceThePriceAnswers)
{
    if (!ownCluster())
        GTEST_SKIP() << "needs a PostgreSQL server of the test's own to stop";
    loggedIn();
    setUseZorvaneAsTelClientSetting(false);
    cafe::test::expectNotHeldWhileStopped(
        [&] {
            writeEvent(QStringLiteral("1"), QStringLiteral("00491234"));
            clock().advance(1s);
        },
        [&] { return phone->external().entries().size() == 1 && callWindows.contains(QStringLiteral("open")); });
    EXPECT_DOUBLE_EQ(phone->callPricePerMinute(TelephoneMode::External), 0.60);
    EXPECT_TRUE(screens.messages.isEmpty());
}

// A finished call's row waits on the stopped server while the window goes on, and a row the server did not take
// or whose answer was lost is written again until it lands, once.
TEST_P(PausedServerPhoneTest, ACallsRowLandsOnceAfterTheServerIsBack)
{
    if (!ownCluster())
        GTEST_SKIP() << "needs a PostgreSQL server of the test's own to stop";
    loggedIn();
    CallLogRows& rows = phone->host().callLog;

    // Held on the stopped server.
    externalCall();
    cafe::test::expectNotHeldWhileStopped(
        [&] {
            writeEvent(QStringLiteral("1"), QStringLiteral("00491234"));
            clock().advance(1s);
        },
        [&] { return rows.kept() == 0; });
    EXPECT_EQ(engineRows().rowCount(), 1);

    struct Case {
        const char* name;
        bool answerLost; // the write reached the server, which stopped at its COMMIT; else it never got there
    };
    for (const Case c : {Case{"the server stopped", false}, Case{"the answer lost at the commit", true}}) {
        SCOPED_TRACE(c.name);
        db().exec(QStringLiteral("DELETE FROM Tbl_IpCallLog"));
        externalCall();
        {
            std::optional<cafe::test::PausedPgServer> paused;
            std::optional<cafe::test::PauseAtCommit> atCommit;
            if (c.answerLost)
                atCommit.emplace(cafe::test::PgTestCluster::instance(), QStringLiteral("INSERT INTO Tbl_IpCallLog"), 2s);
            else
                paused.emplace(cafe::test::PgTestCluster::instance(), 2s, 120s);
            writeEvent(QStringLiteral("1"), QStringLiteral("00491234"));
            clock().advance(1s);
            // The try fails within the answer wait; the row stays kept.
            ASSERT_TRUE(QTest::qWaitFor([&] { return rows.retryDue(); }, cafe::test::ProgramWaitMs));
            if (c.answerLost) {
                EXPECT_TRUE(atCommit->paused());
            }
        }
        ASSERT_TRUE(cafe::test::PausedPgServer::answersAgain(locator()));
        EXPECT_EQ(rows.kept(), 1u);
        clock().advance(CallLogRows::retryFirst);
        ASSERT_TRUE(QTest::qWaitFor([&] { return rows.kept() == 0; }, cafe::test::ProgramWaitMs));
        EXPECT_EQ(engineRows().rowCount(), 1);
    }
}

} // namespace
} // namespace cafe::client::test
