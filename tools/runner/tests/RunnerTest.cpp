#include "tools/runner/Runner.h"

#include "platform/process/FakeProcessControl.h"
#include "testsupport/ManualClock.h"

#include <QCoreApplication>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>

using namespace cafe;
using namespace std::chrono_literals;

namespace {

const std::chrono::milliseconds unansweredLimit = Runner::defaultUnansweredLimit();

class RunnerTest : public ::testing::Test {
protected:
    std::unique_ptr<Runner> makeRunner()
    {
        ClientProbe probe {[this] { return clientPresent ? clientPid : 0; }, [this] { return clientAnswers; },
            [this](qint64 pid) { return started(pid); }};
        SessionEnd end = [this] {
            ++sessionEnds;
            return std::function<bool()>([this] { return sessionEndDone; });
        };
        return std::make_unique<Runner>(clock, processes, std::move(probe), std::move(end),
                                        QStringLiteral("/opt/cafe bin/ZorvaneClient"));
    }
    bool started(qint64 pid) const
    {
        return std::any_of(processes.list.begin(), processes.list.end(), [pid](const ProcessEntry& e) { return e.pid == pid; });
    }
    // Advances in steps of 10 ms and returns the virtual times (ms since the start) at which a start happened.
    QList<qint64> runFor(std::chrono::milliseconds span, const std::function<void(qint64)>& each = {})
    {
        QList<qint64> at;
        const qsizetype before = processes.starts.size();
        qsizetype seen = before;
        for (auto t = 0ms; t < span; t += 10ms) {
            clock.advance(10ms);
            if (each)
                each(clock.elapsedMs());
            if (processes.starts.size() > seen) {
                seen = processes.starts.size();
                at.append(clock.elapsedMs());
            }
        }
        return at;
    }

    test::ManualClock clock;
    FakeProcessControl processes;
    bool clientPresent = true;
    qint64 clientPid = 4242;
    bool clientAnswers = true;
    int sessionEnds = 0;
    bool sessionEndDone = true;
};

TEST_F(RunnerTest, WatchesWithoutStartingWhileTheClientIsThere)
{
    auto runner = makeRunner();
    EXPECT_TRUE(runFor(60s).isEmpty());
}

TEST_F(RunnerTest, StartsTheClientFromItsFolderWithAnArgumentList)
{
    clientPresent = false;
    auto runner = makeRunner();
    clock.advance(499ms);
    EXPECT_TRUE(processes.starts.isEmpty());
    clock.advance(1ms); // the first look comes 500 ms after the start
    ASSERT_EQ(processes.starts.size(), 1);
    EXPECT_EQ(processes.starts.at(0).program, QStringLiteral("/opt/cafe bin/ZorvaneClient"));
    EXPECT_TRUE(processes.starts.at(0).arguments.isEmpty());
}

TEST_F(RunnerTest, KilledClientIsBackWithinHalfASecondThenAQuietPeriod)
{
    auto runner = makeRunner();
    clock.advance(2000ms);
    clientPresent = false; // killed at 2000 ms
    const QList<qint64> at = runFor(12000ms, [this](qint64 ms) {
        // The new client is up 100 ms after its start, and killed again a second later.
        if (!processes.starts.isEmpty() && ms == 2600)
            clientPresent = true;
        if (ms == 3500) {
            clientPresent = false;
            processes.list.clear();
        }
    });
    ASSERT_GE(at.size(), 2);
    EXPECT_LE(at.at(0) - 2000, 500);
    // Nothing is looked at for 5 seconds after a start, whatever happens meanwhile.
    EXPECT_GE(at.at(1) - at.at(0), 5000);
    EXPECT_LE(at.at(1) - at.at(0), 5500);
}

TEST_F(RunnerTest, MissingClientProgramIsTriedAboutEveryFiveAndAHalfSeconds)
{
    clientPresent = false;
    processes.failStarts = true;
    auto runner = makeRunner();
    const QList<qint64> at = runFor(30000ms);
    ASSERT_EQ(at.size(), 6);
    EXPECT_EQ(at.at(0), 500);
    for (qsizetype i = 1; i < at.size(); ++i)
        EXPECT_EQ(at.at(i) - at.at(i - 1), 5500) << i;
    EXPECT_FALSE(runner->isClosed());
}

TEST_F(RunnerTest, CloseEndsItAtOnceAlsoDuringTheQuietPeriod)
{
    clientPresent = false;
    auto runner = makeRunner();
    QSignalSpy closed(runner.get(), &Runner::closed);
    clock.advance(1000ms); // started at 500 ms, quiet until 5500 ms
    ASSERT_EQ(processes.starts.size(), 1);
    runner->close();
    EXPECT_EQ(closed.count(), 1); // handled when it arrives, not when the quiet period ends
    EXPECT_TRUE(runFor(6000ms).isEmpty());
    EXPECT_EQ(clock.runningTimers(), 0);
    runner->close();
    EXPECT_EQ(closed.count(), 1);
}

TEST_F(RunnerTest, CloseWhileWatchingStartsNoClientAfterwards)
{
    auto runner = makeRunner();
    clock.advance(1200ms);
    runner->close();
    clientPresent = false; // the client ends itself after closing the runner
    EXPECT_TRUE(runFor(6000ms).isEmpty());
}

// A signal to the runner (its unit stopped) ends the client it watched, and the runner waits for that end, within a
// limit; a client that does not end holds the runner no longer than that.
TEST_F(RunnerTest, ASignalEndsTheWatchedClientAndTheRunnerEndsOnceItIsGone)
{
    struct Case {
        bool clientEnds;
        qint64 closedWithinMs;
    };
    for (const Case c : {Case {true, 1500}, Case {false, Runner::ClientEndLimit.count() + 10}}) {
        SCOPED_TRACE(c.clientEnds);
        clientPresent = true;
        processes.terminated.clear();
        auto runner = makeRunner();
        QSignalSpy closed(runner.get(), &Runner::closed);
        clock.advance(600ms);
        const qint64 signalled = clock.elapsedMs();
        runner->terminate();
        EXPECT_EQ(processes.terminated, QList<qint64> {clientPid});
        EXPECT_EQ(closed.count(), 0);
        qint64 closedAt = -1;
        runFor(1000ms);
        if (c.clientEnds)
            clientPresent = false;
        runFor(Runner::ClientEndLimit + 1000ms, [&](qint64 at) {
            if (closedAt < 0 && closed.count() > 0)
                closedAt = at;
        });
        EXPECT_EQ(closed.count(), 1);
        EXPECT_GE(closedAt - signalled, 1000);
        EXPECT_LE(closedAt - signalled, c.closedWithinMs);
        EXPECT_TRUE(processes.starts.isEmpty());
    }
    // No client lives: it ends at once.
    clientPresent = false;
    auto runner = makeRunner();
    QSignalSpy closed(runner.get(), &Runner::closed);
    runner->terminate();
    EXPECT_EQ(closed.count(), 1);
}

TEST_F(RunnerTest, AClientThatLivesButDoesNotAnswerIsNeverJoinedByASecond)
{
    auto runner = makeRunner();
    clock.advance(2000ms);
    clientAnswers = false; // stopped or hung: its process lives on
    clock.advance(unansweredLimit - 600ms);
    EXPECT_TRUE(processes.starts.isEmpty());
    EXPECT_TRUE(processes.terminated.isEmpty());

    // It answers again just in time: the count starts afresh.
    clientAnswers = true;
    clock.advance(1000ms);
    clientAnswers = false;
    clock.advance(unansweredLimit - 1000ms);
    EXPECT_TRUE(processes.terminated.isEmpty());
    EXPECT_TRUE(processes.starts.isEmpty());
}

// Its window thread may wait on one statement as long as the database lets it (33 s for a statement a PostgreSQL
// server works on, a minute for another SQLite program's lock): ended meanwhile, the client would lose the booking
// or log-out it holds.
TEST_F(RunnerTest, AClientWaitingOnOneStatementOfItsDatabaseIsNotEnded)
{
    for (const std::chrono::milliseconds statement : {33000ms, 60000ms}) {
        SCOPED_TRACE(statement.count());
        auto runner = makeRunner();
        clock.advance(1000ms);
        clientAnswers = false;
        clock.advance(statement + 2000ms);
        EXPECT_TRUE(processes.terminated.isEmpty());
        clientAnswers = true;
        clock.advance(1000ms);
    }
}

TEST_F(RunnerTest, AClientSilentForTheLimitIsEndedBeforeTheNewOneStarts)
{
    auto runner = makeRunner();
    clock.advance(1000ms);
    clientAnswers = false;
    // Its end takes the grace of the process control: the process lives for another 2 seconds.
    std::optional<qint64> endedAt;
    const QList<qint64> at = runFor(unansweredLimit + 10000ms, [&](qint64 ms) {
        if (!endedAt && !processes.terminated.isEmpty())
            endedAt = ms;
        if (endedAt && ms == *endedAt + 2000)
            clientPresent = false;
        if (!processes.starts.isEmpty() && !clientPresent) { // the new client is up at once
            clientPresent = true;
            clientPid = 5000;
            clientAnswers = true;
        }
    });
    ASSERT_EQ(processes.terminated, QList<qint64> {4242});
    ASSERT_TRUE(endedAt);
    EXPECT_LE(*endedAt - 1000, unansweredLimit.count() + Runner::CheckInterval.count());
    ASSERT_EQ(at.size(), 1);
    EXPECT_GT(at.at(0), *endedAt + 2000); // only once the old process is gone
}

TEST_F(RunnerTest, AClientThatSurvivesItsEndIsEndedAgainAndStillNotJoined)
{
    auto runner = makeRunner();
    clientAnswers = false;
    runFor(3 * unansweredLimit + 2000ms);
    EXPECT_EQ(processes.terminated.size(), 3);
    EXPECT_TRUE(processes.starts.isEmpty());
}

TEST_F(RunnerTest, AStartedClientThatHangsBeforeItsLockIsNeverJoinedAndTheSessionEndsBeforeTheNext)
{
    // Opening a grabbed display holds the new client before it takes its lock: it lives, but neither holds the
    // lock nor answers.
    clientPresent = false;
    clientAnswers = false;
    auto runner = makeRunner();
    qsizetype mostAlive = 0;
    int endsAtSecondStart = -1;
    const QList<qint64> at = runFor(unansweredLimit + 10000ms, [&](qint64) {
        mostAlive = std::max(mostAlive, processes.list.size());
        if (processes.starts.size() == 2 && endsAtSecondStart < 0)
            endsAtSecondStart = sessionEnds;
    });
    EXPECT_EQ(mostAlive, 1);
    ASSERT_EQ(processes.terminated, QList<qint64> {1000});
    ASSERT_EQ(at.size(), 2);
    EXPECT_GE(at.at(1) - at.at(0), unansweredLimit.count());
    EXPECT_EQ(endsAtSecondStart, 1);
}

TEST_F(RunnerTest, AClientThatEndsIsReplacedOnceTheSessionHasEndedOrItsEndTookTooLong)
{
    struct Case {
        bool doneAfterASecond;
        qint64 startsAfterMs; // since the client's end, give or take one look
    };
    for (const Case c : {Case {true, 1500}, Case {false, Runner::SessionEndLimit.count()}}) {
        SCOPED_TRACE(c.doneAfterASecond);
        processes.starts.clear();
        sessionEnds = 0;
        clientPresent = true;
        sessionEndDone = false;
        auto runner = makeRunner();
        clock.advance(1000ms);
        clientPresent = false; // a crash
        const qint64 endedAt = clock.elapsedMs();
        const QList<qint64> at = runFor(Runner::SessionEndLimit + 2000ms, [&](qint64 ms) {
            if (c.doneAfterASecond && ms >= endedAt + 1500)
                sessionEndDone = true;
        });
        EXPECT_EQ(sessionEnds, 1);
        ASSERT_EQ(at.size(), 1);
        EXPECT_GE(at.at(0) - endedAt, c.startsAfterMs);
        EXPECT_LE(at.at(0) - endedAt, c.startsAfterMs + 2 * Runner::CheckInterval.count());
    }
}

TEST_F(RunnerTest, TheFirstStartOfARunnerEndsNoSession)
{
    clientPresent = false;
    auto runner = makeRunner();
    clock.advance(1000ms);
    EXPECT_EQ(processes.starts.size(), 1);
    EXPECT_EQ(sessionEnds, 0);
}

} // namespace
