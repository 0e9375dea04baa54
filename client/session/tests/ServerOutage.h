#pragma once

#include "client/session/tests/SessionFixture.h"
#include "testsupport/SessionLog.h"
#include "testsupport/PausedPgServer.h"

#include <algorithm>
#include <iterator>
#include <optional>
#include <vector>

namespace cafe::client::test {

// How a test takes the PostgreSQL server away from the workstation.
enum class ServerStop {
    Paused,  // every process of the server stopped (SIGSTOP): nothing answers
    Crashed, // stopped at once ("pg_ctl stop -m immediate") and started again afterwards
};

// The server away from construction until back(); back at the end of the scope at the latest.
class ServerOutage {
public:
    ServerOutage(ServerStop how, const QString& locator) : m_how(how), m_locator(locator)
    {
        auto& cluster = cafe::test::PgTestCluster::instance();
        if (how == ServerStop::Paused) {
            // A short answer wait keeps the test quick; the watchdog lets the server go on should a test hang.
            m_paused.emplace(cluster, std::chrono::seconds(2), std::chrono::seconds(300));
        } else {
            // The test cluster commits without waiting for the disk: what was committed is written out first.
            Database::open(locator).exec(QStringLiteral("CHECKPOINT"));
            cluster.stopImmediately();
        }
    }
    ~ServerOutage() { back(); }
    ServerOutage(const ServerOutage&) = delete;
    ServerOutage& operator=(const ServerOutage&) = delete;

    // The server runs again and answers a new connection.
    bool back()
    {
        if (std::exchange(m_back, true))
            return true;
        if (m_how == ServerStop::Paused)
            m_paused->resume();
        else
            cafe::test::PgTestCluster::instance().start();
        return cafe::test::PausedPgServer::answersAgain(m_locator);
    }

private:
    ServerStop m_how;
    QString m_locator;
    std::optional<cafe::test::PausedPgServer> m_paused;
    bool m_back = false;
};

// The workstation against a server that goes away during a session, and the rows it leaves once the server is
// back: nobody is locked out, every minute used is booked once, no session ends at a time nobody booked.
class ServerOutageTest : public ClientSessionTest {
protected:
    struct Case {
        const char* name;
        bool acrossLogout;            // the customer logs off while the server is away; else a minute's booking fails
        std::chrono::seconds length;  // client time from the first failing call until the server is back
        bool restart;                 // the client is started again while the server is away
        double callMoney;             // money of a call not yet booked when the customer logs off
    };

    // The rows of the session, read on a connection of its own: the fixture's may have died with the server.
    struct Booked {
        bool loggedIn = false;
        double amount = 0;
        QDateTime loggedInAt;
        QDateTime loggedOutAt;
        QDateTime lastBookedAt;
        bool computerInUse = false; // switched on, and no word of its own that it is out of order
    };
    Booked booked(qint64 account)
    {
        Database fresh = Database::open(locator());
        const ResultTable a = fresh.query(
            QStringLiteral("SELECT LoggedIn, AccountAmount FROM Tbl_Accounts WHERE ID = ?"), {account});
        const ResultTable l = fresh.query(QStringLiteral("SELECT DateLoggedIn, DateLoggedOut, DateLastBooked FROM ")
                + cafe::test::sessionLog() + QStringLiteral(" WHERE AccountID = ? ORDER BY ID"),
            {account});
        Booked b;
        b.loggedIn = a.value(0, 0).toBool();
        b.amount = a.value(0, 1).toDouble();
        if (l.rowCount() > 0) {
            b.loggedInAt = l.value(0, 0).toDateTime();
            b.loggedOutAt = l.value(0, 1).toDateTime();
            b.lastBookedAt = l.value(0, 2).toDateTime();
        }
        b.computerInUse = fresh.scalar(QStringLiteral("SELECT count(*) FROM Tbl_Computer WHERE Enabled = ? AND "
                                                      "ClientOutOfOrder = ? AND SeatOutOfOrder = ?"),
                                  {true, false, false})
                              .toInt()
            > 0;
        return b;
    }

    void expectLockedOutOfOrder()
    {
        EXPECT_FALSE(session().isSessionRunning());
        EXPECT_TRUE(session().isOutOfOrder());
        EXPECT_TRUE(screens.blockerVisible);
        EXPECT_FALSE(screens.loginWindowVisible);
        // Below it, once the log-out's tries failed, why the session ended.
        EXPECT_TRUE(screens.lockMessage.startsWith(outOfOrderText())) << screens.lockMessage.toStdString();
    }

    // `account` holds 5,00 and pays 0,25 a minute.
    void run(ServerStop how, const Case& c, const QString& user, qint64 account)
    {
        SCOPED_TRACE(c.name);
        screens = FakeScreens();
        CostTelephone phone;
        makeSession(&phone);
        session().Main();
        session().doLogin(user, QStringLiteral("Geheim"));
        ASSERT_TRUE(session().isSessionRunning());
        clock().advance(60s);
        ASSERT_NEAR(booked(account).amount, 4.75, 1e-9);
        clock().advance(59s);

        std::chrono::seconds away{0};
        {
            ServerOutage outage(how, locator());
            if (c.acrossLogout) {
                phone.pending[TelephoneMode::Own] = c.callMoney;
                ASSERT_TRUE(session().doLogout());
            } else {
                // The minute's three tries 3 s apart; a server back before the last one is ridden out.
                for (const auto step : {1s, 3s, 3s}) {
                    if (away >= c.length) {
                        ASSERT_TRUE(outage.back());
                    }
                    clock().advance(step);
                    away += step;
                }
                if (away <= c.length) {
                    // Then the log-out's two tries, 3 s apart.
                    clock().advance(3s);
                    clock().advance(3s);
                    away += 6s;
                }
            }
            if (session().isSessionRunning()) {
                EXPECT_TRUE(screens.messages.isEmpty());
                EXPECT_FALSE(session().isOutOfOrder());
                clock().advance(60s);
                EXPECT_NEAR(booked(account).amount, 4.25, 1e-9); // both minutes, each once
                return;
            }
            expectLockedOutOfOrder();
            if (c.restart) {
                makeSession(&phone);
                session().Main();
                expectLockedOutOfOrder();
            }
            if (c.length > away)
                clock().advance(c.length - away);
            expectLockedOutOfOrder();
            ASSERT_TRUE(outage.back());
        }
        // Within a minute of the server's return the log-out lands and the computer is in order again.
        clock().advance(ClientSession::putBackRetryLongest);
        EXPECT_FALSE(session().isOutOfOrder());
        EXPECT_TRUE(screens.loginWindowVisible);
        // The customer learns why, also when he logged off himself and the log-out did not land; the lock keeps it
        // for the next customer's login (a client started anew knows nothing of it).
        EXPECT_EQ(screens.messages, QStringList{serverNotAnsweringText()});
        EXPECT_EQ(screens.lockMessage, c.restart ? QString() : serverNotAnsweringText());

        const Booked b = booked(account);
        EXPECT_FALSE(b.loggedIn);
        EXPECT_TRUE(b.computerInUse);
        EXPECT_EQ(b.loggedOutAt, b.lastBookedAt);
        // Closed at the last booked minute: the first, or the second when its first try reached the stopped server,
        // which made it once it ran again; the call money booked when the server was back is no minute. Each booked
        // minute and the call are paid once.
        const qint64 minutes = b.loggedInAt.secsTo(b.lastBookedAt) / 60;
        EXPECT_EQ(b.loggedInAt.addSecs(minutes * 60), b.lastBookedAt);
        EXPECT_TRUE(minutes == 1 || (minutes == 2 && how == ServerStop::Paused)) << minutes;
        EXPECT_NEAR(b.amount, 5.00 - 0.25 * double(minutes) - c.callMoney, 1e-9);

        // The customer logs in here again at once, and is booked as before.
        session().doLogin(user, QStringLiteral("Geheim"));
        ASSERT_TRUE(session().isSessionRunning());
        clock().advance(60s);
        EXPECT_NEAR(booked(account).amount, b.amount - 0.25, 1e-9);
        ASSERT_TRUE(session().doLogout());
        EXPECT_FALSE(booked(account).loggedIn);
    }

    // The cases across a minute's booking, or across a log-out.
    void runAll(ServerStop how, bool acrossLogout)
    {
        const Case all[] = {
            {"a booking, back before the last of its tries", false, 4s, false, 0},
            {"a booking, a minute", false, 61s, false, 0},
            {"a booking, several minutes, the client started again", false, 300s, true, 0},
            {"a log-out, a minute", true, 61s, false, 0},
            {"a log-out owing a call, several minutes, the client started again", true, 300s, true, 0.30},
        };
        std::vector<Case> cases;
        std::copy_if(std::begin(all), std::end(all), std::back_inserter(cases),
            [acrossLogout](const Case& c) { return c.acrossLogout == acrossLogout; });
        if (!cafe::test::PgTestCluster::instance().ownCluster())
            GTEST_SKIP() << "needs a PostgreSQL server of the test's own to stop";
        // Made before any outage: the fixture's own connection does not outlive a crashed server.
        std::vector<std::pair<QString, qint64>> customers;
        for (std::size_t i = 0; i < cases.size(); ++i) {
            const QString user = QStringLiteral("kunde%1").arg(i + 1);
            customers.emplace_back(user, addAccount(user, 5.00));
        }
        for (std::size_t i = 0; i < cases.size(); ++i)
            run(how, cases[i], customers[i].first, customers[i].second);
    }
};

} // namespace cafe::client::test
