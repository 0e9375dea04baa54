/*
 * Runs the registry against a real X server. For each fixture test an Xvfb is started, a test
 * client creates windows with chosen titles, classes, pids and owners, and the registry looks at
 * them over its own connection. Effects such as stacking, mapping and delivered messages are then
 * checked from the client's side. No window manager is started, so the frame case builds its frame
 * by hand. The last test does without a server and covers a failed connect.
 */
#include "platform/windows/XcbWindowRegistry.h"
#include "testsupport/WaitFor.h"

#include "platform/process/LinuxProcessControl.h"
#include "platform/processwindow/ProcessWindowHelpers.h"
#include "testsupport/ManualClock.h"
#include "testsupport/XTestClient.h"
#include "testsupport/XvfbServer.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <xcb/xcb.h>

#include <csignal>

using namespace cafe;

namespace {

class XcbWindowRegistryTest : public ::testing::Test {
protected:
    // The server has to be up first, because client and registry connect to its display while
    // being constructed.
    void SetUp() override
    {
        server = std::make_unique<test::XvfbServer>();
        ASSERT_FALSE(server->display().isEmpty()) << "Xvfb did not start";
        client = std::make_unique<test::XTestClient>(server->display());
        registry = std::make_unique<XcbWindowRegistry>(server->display());
        ASSERT_TRUE(registry->isConnected());
    }
    // Reverse order of creation: both connections are closed before the server they lead to is
    // stopped.
    void TearDown() override
    {
        registry.reset();
        client.reset();
        server.reset();
    }
    std::unique_ptr<test::XvfbServer> server;
    std::unique_ptr<test::XTestClient> client;
    std::unique_ptr<XcbWindowRegistry> registry;
};

TEST_F(XcbWindowRegistryTest, FindsWindowsByTitleAndClassMappedOrNot)
{
    // The trailing false leaves this window unmapped; the search has to find it all the same.
    const xcb_window_t hidden = client->window({"ZorvaneClient", "zc", "ZorvaneClient", 4711, 0, 0, false});
    const xcb_window_t shown = client->window({"Notes", "notes", "Gedit", 4712});
    using S = std::optional<QString>;
    EXPECT_EQ(registry->findWindow(S(QStringLiteral("ZorvaneClient")), std::nullopt), hidden);
    EXPECT_EQ(registry->findWindow(std::nullopt, S(QStringLiteral("gedit"))), shown); // class without case
    EXPECT_EQ(registry->findWindow(S(QStringLiteral("Notes")), S(QStringLiteral("Gedit"))), shown);
    EXPECT_EQ(registry->findWindow(S(QStringLiteral("notes")), std::nullopt), 0u); // titles match exactly
    EXPECT_EQ(registry->findWindow(S(QStringLiteral("Notes")), S(QStringLiteral("Other"))), 0u);
    EXPECT_EQ(registry->windowPid(hidden), 4711);
    EXPECT_EQ(registry->windowPid(0), 0);
    // A nonzero id that names no window gets past the check for 0, so here the failed pid request
    // has to produce the 0.
    EXPECT_EQ(registry->windowPid(0x7ffffff), 0); // no window
}

// New windows are placed on top, so from the top down the stack reads Download, Other, Browser 2,
// Browser. For process 500 the owned Download is passed over and Browser 2 is the answer.
TEST_F(XcbWindowRegistryTest, TopWindowOfAProcessSkipsOwnedWindowsInStackingOrder)
{
    const xcb_window_t first = client->window({"Browser", "b", "B", 500});
    const xcb_window_t second = client->window({"Browser 2", "b", "B", 500});
    client->window({"Other", "o", "O", 501});
    client->window({"Download", "b", "B", 500, second}); // owned, on top
    EXPECT_EQ(FindTopWindowOfProcess(*registry, 500), second);
    EXPECT_EQ(FindTopWindowOfProcess(*registry, 502), 0u);
    // Pid 0 stands for a window that does not tell its process, so it must not match any.
    EXPECT_EQ(FindTopWindowOfProcess(*registry, 0), 0u);
    EXPECT_EQ(GetWindowProcessID(*registry, first), 500);

    ASSERT_TRUE(registry->raise(first));
    client->xcb_aux_sync();
    // rootChildren() is expected to list from the bottom up, which makes the last entry the
    // topmost window.
    EXPECT_EQ(client->rootChildren().last(), first);
    EXPECT_EQ(FindTopWindowOfProcess(*registry, 500), first);
}

TEST_F(XcbWindowRegistryTest, ReadsTheClientInsideAWindowManagersFrame)
{
    // Stands in for a window manager's frame: it is a child of the root without WM_STATE, while
    // inner is created below it and carries the mark.
    const xcb_window_t frame = client->window({"", "frame", "Frame", 0});
    const xcb_window_t inner = client->window({"Framed", "f", "F", 321, 0, frame, true, false, true});
    const xcb_window_t plain = client->window({"Plain", "p", "P", 322});
    const auto list = registry->topLevelWindows();
    // Guards the at() calls below, which require valid indexes.
    ASSERT_GE(list.size(), 2);
    EXPECT_EQ(list.at(0).handle, plain);
    // The frame's place in the order is kept, but its handle is replaced by that of the client
    // inside.
    EXPECT_EQ(list.at(1).handle, inner);
    EXPECT_EQ(list.at(1).pid, 321);
    EXPECT_EQ(list.at(1).title, QStringLiteral("Framed"));
    EXPECT_EQ(registry->findWindow(QStringLiteral("Framed"), std::nullopt), inner);

    ASSERT_TRUE(registry->raise(inner)); // raises the frame
    client->xcb_aux_sync();
    // The client is not a child of the root, so the raise shows in the position of its frame.
    EXPECT_EQ(client->rootChildren().last(), frame);
}

TEST_F(XcbWindowRegistryTest, CloseAndUserRequestsReachTheWindow)
{
    const xcb_window_t w = client->window({"Editor", "e", "E", 77});
    ASSERT_TRUE(registry->requestClose(w));
    const auto close = client->clientMessage(w);
    ASSERT_TRUE(close.has_value());
    // The pair holds the message type and its first data word, which names the protocol asked for.
    EXPECT_EQ(close->first, client->atom("WM_PROTOCOLS"));
    EXPECT_EQ(close->second, client->atom("WM_DELETE_WINDOW"));

    ASSERT_TRUE(registry->sendUserRequest(w));
    const auto user = client->clientMessage(w);
    ASSERT_TRUE(user.has_value());
    EXPECT_EQ(user->first, client->atom("WM_USER"));

    // Nothing may be reported as sent or raised for an id without a window.
    EXPECT_FALSE(registry->requestClose(0x7ffffff));
    EXPECT_FALSE(registry->raise(0x7ffffff));
}

TEST_F(XcbWindowRegistryTest, PanelsHideAndShow)
{
    // The last flag makes this window a dock; the normal window beside it shows that the others
    // stay mapped.
    const xcb_window_t panel = client->window({"Panel", "panel", "Panel", 90, 0, 0, true, true});
    const xcb_window_t normal = client->window({"Normal", "n", "N", 91});
    registry->setPanelsVisible(false);
    client->xcb_aux_sync();
    EXPECT_FALSE(client->mapped(panel));
    EXPECT_TRUE(client->mapped(normal));
    // The panel is unmapped at this point, so this also proves that hidden docks are still found.
    registry->setPanelsVisible(true);
    client->xcb_aux_sync();
    EXPECT_TRUE(client->mapped(panel));
}

TEST_F(XcbWindowRegistryTest, TerminateProcessOfWindowEndsTheProgramBehindIt)
{
    QTemporaryDir dir;
    const QString program = dir.filePath(QStringLiteral("browser"));
    // A copy under its own file name lets the search by process name find this program rather than
    // some other sleep.
    ASSERT_TRUE(QFile::copy(QStringLiteral("/bin/sleep"), program));
    test::ManualClock clock;
    LinuxProcessControl processes(clock);
    const qint64 pid = processes.start(program, {QStringLiteral("30")});
    ASSERT_GT(pid, 0);
    // The test client owns this window and merely labels it with the pid of the started program.
    // Hence the window outlives that program, and its pid can still be read at the end.
    const xcb_window_t w = client->window({"Browser", "b", "B", static_cast<uint32_t>(pid)});
    const xcb_window_t mine =
        client->window({"Mine", "m", "M", static_cast<uint32_t>(QCoreApplication::applicationPid())});

    EXPECT_EQ(FindProcessByName(processes, QStringLiteral("BROWSER")), pid);
    // This window carries the pid of the test itself; if the call ended that process, the run
    // would stop here.
    TerminateProcessOfWindow(*registry, processes, mine); // never this program
    TerminateProcessOfWindow(*registry, processes, FindTopWindowOfProcess(*registry, pid));
    // The end of a process is not immediate, so the test polls for it up to a limit.
    EXPECT_TRUE(cafe::test::waitFor([&] { return !cafe::test::processLives(pid); }, cafe::test::ProgramWaitMs));
    EXPECT_EQ(FindProcessByName(processes, QStringLiteral("browser")), 0);
    ::kill(static_cast<pid_t>(pid), SIGKILL);
    EXPECT_EQ(registry->windowPid(w), pid);
}

TEST(XcbWindowRegistryWithoutDisplay, AnswersNothing)
{
    // Assumes that no server listens on this display number. The registry must still be
    // constructible, and its methods have to return empty answers instead of using the missing
    // connection.
    XcbWindowRegistry registry(QByteArrayLiteral(":987"));
    EXPECT_FALSE(registry.isConnected());
    EXPECT_TRUE(registry.topLevelWindows().isEmpty());
    EXPECT_EQ(registry.findWindow(QStringLiteral("x"), std::nullopt), 0u);
    EXPECT_FALSE(registry.requestClose(1));
    registry.setPanelsVisible(false);
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
