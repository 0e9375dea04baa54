/*
 * Moves a manual clock forward by hand and checks when its timers call back, then runs the system
 * clock's timers under a real Qt event loop. A manual clock runs callbacks only inside advance(),
 * which stops at each due moment on its way, so the tests compare exact milliseconds. Callbacks
 * capture local variables by reference and record what happened; the checks read these after
 * advance() or exec() has returned. The timer objects are held in variables because destroying one
 * ends its firing. One test swaps the current clock of the whole program and checks that it comes
 * back.
 */
#include "common/Clock.h"
#include "testsupport/ManualClock.h"

#include <QCoreApplication>
#include <QEventLoop>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

using namespace std::chrono_literals;
using cafe::Timer;
using cafe::test::ManualClock;

namespace {

// Has no milliseconds, so now(), which drops them, can be compared directly with start plus whole
// seconds.
const QDateTime start(QDate(2026, 3, 14), QTime(12, 0));

TEST(ManualClockTest, RepeatingTimerFiresOncePerIntervalAtItsOwnMoment)
{
    ManualClock clock(start);
    std::vector<qint64> firedAt;
    std::vector<QDateTime> nowAt;
    auto timer = clock.every(1s, [&] {
        firedAt.push_back(clock.elapsedMs());
        nowAt.push_back(clock.now());
    });
    // One long step must act like many short ones: the third callback has to see 3000 ms elapsed
    // and start plus 3 s, not the 10 s the step ends at.
    clock.advance(10s);
    ASSERT_EQ(firedAt.size(), 10u);
    for (int i = 0; i < 10; ++i) {
        EXPECT_EQ(firedAt[i], (i + 1) * 1000);
        EXPECT_EQ(nowAt[i], start.addSecs(i + 1));
    }
    EXPECT_EQ(clock.now(), start.addSecs(10));
}

TEST(ManualClockTest, SmallStepsAddUpToTheDueMoment)
{
    ManualClock clock(start);
    int fired = 0;
    auto timer = clock.every(1s, [&] { ++fired; });
    clock.advance(999ms);
    EXPECT_EQ(fired, 0);
    clock.advance(1ms);
    EXPECT_EQ(fired, 1);
    clock.advance(999ms);
    // The four steps add up to 2998 ms. The firing due at 2000 has happened, late in a step that
    // began at 1999, and the one due at 3000 has not.
    clock.advance(999ms);
    EXPECT_EQ(fired, 2);
}

TEST(ManualClockTest, SeveralTimersFireInTimeOrderTiesInArmingOrder)
{
    ManualClock clock(start);
    std::vector<std::pair<char, qint64>> fired;
    auto a = clock.every(300ms, [&] { fired.emplace_back('A', clock.elapsedMs()); });
    auto b = clock.every(500ms, [&] { fired.emplace_back('B', clock.elapsedMs()); });
    // The end of the step counts as reached: 1500 is both 5 times 300 and 3 times 500, so both
    // timers fire once more at the very last moment.
    clock.advance(1500ms);
    // At 1500 both are due: B was re-armed at 1000, before A at 1200.
    const std::vector<std::pair<char, qint64>> expected{{'A', 300},  {'B', 500},  {'A', 600},  {'A', 900},
                                                        {'B', 1000}, {'A', 1200}, {'B', 1500}, {'A', 1500}};
    EXPECT_EQ(fired, expected);
}

TEST(ManualClockTest, StoppedAndNonPositiveTimersNeverFire)
{
    struct Case {
        const char* name;
        std::chrono::milliseconds interval;
        bool stop;
    };
    for (const Case& c : {Case{"stopped", 1s, true}, Case{"zero", 0ms, false}, Case{"negative", -5s, false}}) {
        SCOPED_TRACE(c.name);
        ManualClock clock(start);
        int fired = 0;
        auto timer = clock.every(c.interval, [&] { ++fired; });
        if (c.stop)
            timer->stop();
        EXPECT_FALSE(timer->isRunning());
        EXPECT_EQ(clock.runningTimers(), 0);
        // Longer than any interval in the table, so a timer that was still armed would show up in
        // the count.
        clock.advance(1h);
        EXPECT_EQ(fired, 0);
    }
}

TEST(ManualClockTest, IntervalSetToZeroStopsARunningTimerAndAPositiveOneRestartsIt)
{
    ManualClock clock(start);
    int fired = 0;
    auto timer = clock.every(1s, [&] { ++fired; });
    clock.advance(2500ms);
    EXPECT_EQ(fired, 2);
    // The timer is 500 ms into its third second here. That half second is forgotten, not kept for
    // a later restart.
    timer->setInterval(0ms);
    clock.advance(10s);
    EXPECT_EQ(fired, 2);
    timer->setInterval(2s); // counts afresh from now
    // The restart happened at 12500 ms, so the firing is due at 14500; this step ends one
    // millisecond short of it.
    clock.advance(1999ms);
    EXPECT_EQ(fired, 2);
    clock.advance(1ms);
    EXPECT_EQ(fired, 3);
}

TEST(ManualClockTest, OnceFiresOnceAndCanBeArmedAgain)
{
    ManualClock clock(start);
    int fired = 0;
    auto timer = clock.once(1s, [&] { ++fired; });
    clock.advance(10s);
    EXPECT_EQ(fired, 1);
    EXPECT_FALSE(timer->isEnabled());
    // A one-shot timer is switched off by firing but keeps its interval and callback, so start()
    // alone arms it for another second.
    timer->start();
    clock.advance(10s);
    EXPECT_EQ(fired, 2);
}

TEST(ManualClockTest, CallbackMayDestroyItsOwnTimer)
{
    ManualClock clock(start);
    int fired = 0;
    // Declared ahead of the assignment so that the callback can capture it by reference; by the
    // time advance() runs the callback, it holds the timer.
    std::unique_ptr<Timer> timer;
    timer = clock.every(1s, [&] {
        ++fired;
        timer.reset();
    });
    clock.advance(5s);
    EXPECT_EQ(fired, 1);
    EXPECT_EQ(clock.runningTimers(), 0);
}

TEST(ManualClockTest, CallbackMayMakeNewTimersThatFireLaterInTheSameAdvance)
{
    ManualClock clock(start);
    // Keeps the inner timers alive after the callback that made them returns.
    std::vector<std::unique_ptr<Timer>> made;
    std::vector<qint64> innerFiredAt;
    auto outer = clock.every(1s, [&] {
        made.push_back(clock.every(1s, [&] { innerFiredAt.push_back(clock.elapsedMs()); }));
    });
    clock.advance(3s);
    EXPECT_EQ(made.size(), 3u);
    // Made at 1000 and 2000: the first fires at 2000 and 3000, the second at 3000.
    EXPECT_EQ(innerFiredAt, (std::vector<qint64>{2000, 3000, 3000}));
}

TEST(ManualClockTest, NowShowsWholeSeconds)
{
    ManualClock clock(QDateTime(QDate(2026, 3, 14), QTime(12, 0, 0, 750)));
    EXPECT_EQ(clock.now(), start);
    // The 750 ms of the starting time do not count: 12:00:00 plus 1.999 s shows as 12:00:01,
    // whereas 12:00:00.750 plus 1.999 s would show as 12:00:02.
    clock.advance(1999ms);
    EXPECT_EQ(clock.now(), start.addSecs(1));
    EXPECT_EQ(clock.now().time().msec(), 0);
    clock.set(QDateTime(QDate(2027, 1, 1), QTime(8, 30, 15, 400)));
    EXPECT_EQ(clock.now(), QDateTime(QDate(2027, 1, 1), QTime(8, 30, 15)));
}

TEST(ManualClockTest, CurrentClockScopeInstallsAndRestores)
{
    ManualClock clock(start);
    cafe::Clock* before = &cafe::Clock::current();
    {
        cafe::CurrentClockScope scope(clock);
        EXPECT_EQ(&cafe::Clock::current(), &clock);
        EXPECT_EQ(cafe::Clock::current().now(), start);
    }
    EXPECT_EQ(&cafe::Clock::current(), before);
}

// Qt allows one application object per process, so an existing one is used before a new one is
// made.
QCoreApplication& application()
{
    // Static, because QCoreApplication keeps referring to argc and argv for as long as it lives.
    static int argc = 1;
    static char name[] = "common_tests";
    static char* argv[] = {name, nullptr};
    if (auto* existing = QCoreApplication::instance())
        return *existing;
    static QCoreApplication app(argc, argv);
    return app;
}

TEST(SystemClockTest, TimersFireUnderTheEventLoop)
{
    application();
    cafe::SystemClock clock;
    EXPECT_EQ(clock.now().time().msec(), 0);

    QEventLoop loop;
    int repeats = 0;
    int singles = 0;
    auto single = clock.once(5ms, [&] { ++singles; });
    auto repeating = clock.every(5ms, [&] {
        if (++repeats == 3)
            loop.quit();
    });
    // Only a guard against a hang; the test asserts no timing.
    auto guard = clock.once(30s, [&] { loop.quit(); });
    loop.exec();
    EXPECT_EQ(repeats, 3);
    EXPECT_EQ(singles, 1);
    EXPECT_FALSE(single->isEnabled());
}

TEST(SystemClockTest, StoppedAndZeroIntervalTimersStayQuiet)
{
    application();
    cafe::SystemClock clock;
    QEventLoop loop;
    int quiet = 0;
    // A plain QTimer with interval 0 fires on every turn of the event loop; for these clocks zero
    // means off.
    auto zero = clock.every(0ms, [&] { ++quiet; });
    auto stopped = clock.every(1ms, [&] { ++quiet; });
    stopped->stop();
    // Leaves the loop running long enough for a 1 ms timer to fire many times if stop() had not
    // held.
    auto end = clock.once(50ms, [&] { loop.quit(); });
    loop.exec();
    EXPECT_EQ(quiet, 0);
}

} // namespace
