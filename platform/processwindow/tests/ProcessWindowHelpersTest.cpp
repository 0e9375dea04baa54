/*
 * Checks the helpers against a fixed set of processes and windows held in fakes, so no real
 * process is touched. The two lists refer to each other by process id, and their order matters,
 * since the helpers take the first match. Each test gets its own fakes from the fixture, and those
 * for ending read the ids that the fake control recorded.
 */
#include "platform/processwindow/ProcessWindowHelpers.h"

#include "platform/process/FakeProcessControl.h"
#include "platform/windows/FakeWindowRegistry.h"

#include <gtest/gtest.h>

using namespace cafe;

namespace {

class HelpersTest : public ::testing::Test {
protected:
    // Process 80 has three windows, one of them an owned dialog on top, and shares its name with
    // 90 apart from case. Process 10 belongs to another user, and 50 is this program.
    void SetUp() override
    {
        processes.self = 50;
        processes.list = {
            {10, QStringLiteral("other-users-browser"), false},
            {50, QStringLiteral("ZorvaneClient"), true}, // this program
            {60, QStringLiteral("ZorvaneRunner"), true},
            {70, QStringLiteral("firefox.bin"), true},
            {80, QStringLiteral("Firefox"), true},
            {90, QStringLiteral("firefox"), true},
            {95, QStringLiteral("zorvaneclient"), true}, // a second client, e.g. started by hand
        };
        // Top of the stacking order first.
        windows.windows = {
            {1001, 80, true, QStringLiteral("Save as"), QStringLiteral("Firefox")}, // owned dialog
            {1002, 0, false, QStringLiteral("no pid"), QString()},
            {1003, 80, false, QStringLiteral("Mozilla Firefox"), QStringLiteral("Firefox")},
            {1004, 80, false, QStringLiteral("Second window"), QStringLiteral("Firefox")},
            {1005, 50, false, QStringLiteral("ZorvaneClient"), QStringLiteral("ZorvaneClient")},
            {1006, 10, false, QStringLiteral("Other user"), QString()},
        };
    }
    FakeProcessControl processes;
    FakeWindowRegistry windows;
};

TEST_F(HelpersTest, FindProcessByNameComparesWholeNamesWithoutCase)
{
    // For "firefox" the list holds 70, 80 and 90: 70 is passed over because its whole name
    // differs, and 80 comes before 90.
    const struct {
        const char* name;
        qint64 pid;
    } cases[] = {
        {"firefox", 80}, // first in the list, another letter case
        {"FIREFOX.BIN", 70},
        {"firefox.exe", 0}, // an extension that no name has
        {"fire", 0},
        {"", 0},
        {"ZorvaneClient", 0}, // never the client or the runner
        {"zorvanerunner", 0},
        {"other-users-browser", 0}, // only the calling user's processes
    };
    for (const auto& c : cases)
        EXPECT_EQ(FindProcessByName(processes, QString::fromLatin1(c.name)), c.pid) << c.name;
}

TEST_F(HelpersTest, FindTopWindowOfProcessSkipsOwnedWindows)
{
    // Window 1001 of process 80 lies higher but has a parent; 1003 is the next without one and
    // comes before 1004.
    EXPECT_EQ(FindTopWindowOfProcess(windows, 80), 1003u);
    EXPECT_EQ(FindTopWindowOfProcess(windows, 50), 1005u);
    EXPECT_EQ(FindTopWindowOfProcess(windows, 0), 0u); // not the window without a pid
    EXPECT_EQ(FindTopWindowOfProcess(windows, 12345), 0u);
}

TEST_F(HelpersTest, GetWindowProcessIDGivesZeroForNoWindow)
{
    // An owned dialog still names its process; ownership matters just for the search for a top
    // window.
    EXPECT_EQ(GetWindowProcessID(windows, 1001), 80);
    EXPECT_EQ(GetWindowProcessID(windows, 0), 0);
    EXPECT_EQ(GetWindowProcessID(windows, 4242), 0);
}

TEST_F(HelpersTest, TerminateEndsOnlyAnotherProgramOfTheCallingUser)
{
    TerminateProcessOfWindow(windows, processes, 1005); // this program's own window
    TerminateProcessOfWindow(windows, processes, 1006); // another user's
    TerminateProcessOfWindow(windows, processes, 1002); // a window without a process
    TerminateProcessOfWindow(windows, processes, 0);
    TerminateProcessOfWindow(windows, processes, 4242); // gone
    // Checked before the permitted call below, so a wrongly ended process cannot be mistaken for
    // its result.
    EXPECT_TRUE(processes.terminated.isEmpty());
    // The owned dialog serves as well as a main window, since its process id is what counts.
    TerminateProcessOfWindow(windows, processes, 1001);
    EXPECT_EQ(processes.terminated, QList<qint64> {80});
}

TEST_F(HelpersTest, BrowserEndsThroughItsTopWindow)
{
    // The helpers chained: the name gives 80, process 80 gives window 1003, and that window leads
    // back to 80.
    const qint64 pid = FindProcessByName(processes, QStringLiteral("firefox"));
    TerminateProcessOfWindow(windows, processes, FindTopWindowOfProcess(windows, pid));
    EXPECT_EQ(processes.terminated, QList<qint64> {80});
    // With 80 ended, the same search is expected to move on to 90, the next process of that name.
    EXPECT_EQ(FindProcessByName(processes, QStringLiteral("firefox")), 90);
}

} // namespace
