#include "platform/session/FakeSessionControl.h"
#include "platform/session/LogindSessionControl.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

using namespace cafe;

namespace {

// Without a system bus or logind (as here) every request is a failure the caller sees, never a quiet success.
TEST(LogindSessionControl, RefusalIsAFailureWithAText)
{
    // A bus address where nothing listens stands for a missing or refusing logind.
    qputenv("DBUS_SYSTEM_BUS_ADDRESS", "unix:path=/nonexistent/system_bus_socket");
    LogindSessionControl session;
    TimedatedTimeSetter clock;
    QString error;
    EXPECT_FALSE(session.logOff(&error));
    EXPECT_FALSE(error.isEmpty());
    error.clear();
    EXPECT_FALSE(session.reboot(&error));
    EXPECT_FALSE(error.isEmpty());
    error.clear();
    EXPECT_FALSE(session.powerOff(&error));
    EXPECT_FALSE(error.isEmpty());
    error.clear();
    EXPECT_FALSE(clock.setTime(QDateTime(QDate(2026, 3, 14), QTime(12, 0)), &error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_FALSE(clock.setTime(QDateTime(), &error));
    // Nobody to ask: the client must not count on ending the session.
    EXPECT_FALSE(session.mayReboot());
    EXPECT_FALSE(session.mayPowerOff());
}

TEST(FakeSessionControl, RecordsAndRefusesOnRequest)
{
    FakeSessionControl session;
    EXPECT_TRUE(session.logOff());
    session.refuse = QStringLiteral("Access denied");
    QString error;
    EXPECT_FALSE(session.powerOff(&error));
    EXPECT_EQ(error, QStringLiteral("Access denied"));
    EXPECT_EQ(session.calls, (QStringList {QStringLiteral("logOff"), QStringLiteral("powerOff")}));
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
