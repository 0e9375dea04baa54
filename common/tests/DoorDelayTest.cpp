/*
 * Checks how long a door stays shut after failed attempts, using a manual clock so that no test
 * really waits. Failures lengthen the wait, an opening clears it, and time has to pass by
 * advance(); moving the wall clock with set() must not change what is left. A door given a memory
 * stores its state in the settings, and a later door with the same memory carries on from there.
 * That test points the settings store at a temporary folder first and edits the stored values to
 * act out restarts and reboots.
 */
#include "common/DoorDelay.h"
#include "common/SettingsStore.h"
#include "testsupport/ManualClock.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace cafe {
namespace {

TEST(DoorDelay, EachFailureDoublesTheWaitUpToHalfAMinuteAndAnOpeningStartsOver)
{
    test::ManualClock clock{QDateTime(QDate(2025, 3, 1), QTime(10, 0))};
    DoorDelay door(clock);
    EXPECT_EQ(door.waitSeconds(), 0);
    // The fifth wait is 16 s; doubling it would give 32, which is cut to 30 and stays there.
    // Waiting a delay out does not reset the count, as the next failure still doubles.
    for (int expected : {1, 2, 4, 8, 16, 30, 30}) {
        door.failed();
        EXPECT_EQ(door.waitSeconds(), expected);
        clock.advance(std::chrono::seconds(expected - 1));
        EXPECT_EQ(door.waitSeconds(), 1) << expected;
        clock.advance(std::chrono::seconds(1));
        EXPECT_EQ(door.waitSeconds(), 0) << expected;
    }
    door.opened();
    door.failed();
    // Back to 1 s although the failure before the opening cost 30 s.
    EXPECT_EQ(door.waitSeconds(), 1);
}

TEST(DoorDelay, SettingTheClockNeitherLengthensNorEndsTheWait)
{
    for (const int hours : {-1, 1}) {
        SCOPED_TRACE(hours);
        test::ManualClock clock{QDateTime(QDate(2025, 3, 1), QTime(10, 0))};
        DoorDelay door(clock);
        door.failed();
        door.failed();
        // Moves only the wall time. The 2 s earned by two failures are measured on the steady
        // time, which set() leaves alone.
        clock.set(clock.now().addSecs(hours * 3600));
        EXPECT_EQ(door.waitSeconds(), 2);
        clock.advance(std::chrono::seconds(2));
        EXPECT_EQ(door.waitSeconds(), 0);
    }
}

// A door with a memory, made anew, is the program started again.
TEST(DoorDelay, ARestartWaitsOutWhatIsLeftAndNeverMoreThanTheLongestWait)
{
    QTemporaryDir settings;
    SettingsStore::setRootFolder(settings.path());
    const DoorDelay::Memory memory {QStringLiteral("Door Test"), QStringLiteral("Door")};
    test::ManualClock clock{QDateTime(QDate(2025, 3, 1), QTime(10, 0))};
    {
        DoorDelay door(clock, memory);
        for (int i = 0; i < 3; ++i)
            door.failed();
        EXPECT_EQ(door.waitSeconds(), 4);
    }
    clock.advance(std::chrono::seconds(1));
    // A temporary door reads the stored failures: 4 s were due and 1 s has passed, so 3 s are
    // left.
    EXPECT_EQ(DoorDelay(clock, memory).waitSeconds(), 3);

    // The wall clock set either way while the program was down changes nothing; another boot waits the whole wait.
    struct Case {
        qint64 clockMovedBySeconds;
        QString boot;
        int wait;
    };
    const QString thisBoot = SettingsStore::readSetting(memory.application, memory.section, QStringLiteral("Boot"));
    ASSERT_FALSE(thisBoot.isEmpty());
    const QDateTime wallTime = clock.now();
    for (const Case& c : {Case {-3600, thisBoot, 3}, Case {3600, thisBoot, 3}, Case {86400 * 365, thisBoot, 3},
             Case {0, QStringLiteral("another boot"), 4}}) {
        SettingsStore::saveSetting(memory.application, memory.section, QStringLiteral("Boot"), c.boot);
        clock.set(wallTime.addSecs(c.clockMovedBySeconds));
        EXPECT_EQ(DoorDelay(clock, memory).waitSeconds(), c.wait) << c.clockMovedBySeconds << ' ' << c.boot.toStdString();
    }
    SettingsStore::saveSetting(memory.application, memory.section, QStringLiteral("Boot"), thisBoot);
    clock.set(wallTime);

    {
        DoorDelay door(clock, memory);
        // These add to the three failures already remembered, which takes the wait to its limit;
        // five failures on their own would give only 16 s.
        for (int i = 0; i < 5; ++i)
            door.failed();
    }
    // A failure's time ahead of this boot's steady time cannot be: the whole wait, never more.
    SettingsStore::saveSetting(memory.application, memory.section, QStringLiteral("LastFailure"),
        QString::number(clock.steady().count() + 3600 * 1000));
    EXPECT_EQ(DoorDelay(clock, memory).waitSeconds(), DoorDelay::longestWait);

    // The opening must reach the stored memory too, since the door that is asked next is a new
    // object.
    DoorDelay(clock, memory).opened();
    EXPECT_EQ(DoorDelay(clock, memory).waitSeconds(), 0);
    SettingsStore::setRootFolder(QString());
}

} // namespace
} // namespace cafe
