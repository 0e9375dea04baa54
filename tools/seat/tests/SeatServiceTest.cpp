#include "platform/process/FakeProcessControl.h"
#include "tools/seat/SeatService.h"

#include <gtest/gtest.h>

#include <unistd.h>

namespace cafe {
namespace {

TEST(SeatService, AnswersItsUserOnlyAndActsOnTheDesktopUserAlone)
{
    FakeProcessControl processes;
    SeatConfig config;
    config.clientUid = 4711;
    config.desktopUid = 4712; // no process of this machine runs under it
    SeatService service(config, processes);
    EXPECT_TRUE(service.admits(4711));
    EXPECT_TRUE(service.admits(0));
    EXPECT_FALSE(service.admits(4712));
    EXPECT_FALSE(service.admits(::getuid() == 0 ? 1 : ::getuid()));

    const struct {
        const char* request;
        const char* answer;
    } cases[] = {
        {"USER", "OK\n"},
        {"LIST", "OK\n"},
        {"END 1", "NO not a process of the desktop user\n"},
        {"END self", "NO not a process of the desktop user\n"},
        {"KEY DisableTaskMgr 1", "NO no lock-down key for this value\n"}, // nothing on the desktop for it
        {"KEY NoLogoff x", "NO no lock-down key for this value\n"},
        {"KILL 1", "NO unknown request\n"},
        {"USER extra", "NO unknown request\n"},
        {"", "NO unknown request\n"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(service.answer(c.request), QByteArray(c.answer)) << c.request;
    const QByteArray own = "END " + QByteArray::number(qint64(::getpid()));
    EXPECT_EQ(service.answer(own), QByteArray("NO not a process of the desktop user\n"));
    EXPECT_TRUE(processes.terminated.isEmpty());
}

} // namespace
} // namespace cafe
