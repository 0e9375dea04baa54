#include "common/DoorDelay.h"
#include "testsupport/ManualClock.h"

#include <gtest/gtest.h>

namespace cafe {
namespace {

TEST(DoorDelay, EachFailureDoublesTheWaitUpToHalfAMinuteAndAnOpeningStartsOver)
{
    test::ManualClock clock{QDateTime(QDate(2025, 3, 1), QTime(10, 0))};
    DoorDelay door(clock);
    EXPECT_EQ(door.waitSeconds(), 0);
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
    EXPECT_EQ(door.waitSeconds(), 1);
}

} // namespace
} // namespace cafe
