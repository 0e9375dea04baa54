#include "platform/windows/XcbWindowRegistry.h"

#include "common/processwindow/ProcessWindowHelpers.h"
#include "platform/process/LinuxProcessControl.h"
#include "testsupport/ManualClock.h"
#include "testsupport/XvfbServer.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <xcb/xcb.h>
#include <xcb/xcb_ewmh.h>

#include <csignal>
#include <cstring>

using namespace cafe;

namespace {

// The test's own X client: makes windows with the properties a program would set.
class TestClient {
public:
    explicit TestClient(const QByteArray& display)
    {
        c = xcb_connect(display.constData(), nullptr);
        screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
        xcb_ewmh_init_atoms_replies(&ewmh, xcb_ewmh_init_atoms(c, &ewmh), nullptr);
    }
    ~TestClient()
    {
        xcb_ewmh_connection_wipe(&ewmh);
        xcb_disconnect(c);
    }

    xcb_atom_t atom(const char* name)
    {
        auto* reply = xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, std::strlen(name), name), nullptr);
        const xcb_atom_t a = reply->atom;
        free(reply);
        return a;
    }

    struct Options {
        QByteArray title;
        QByteArray instance = "app";
        QByteArray className = "App";
        uint32_t pid = 0;
        xcb_window_t owner = XCB_NONE;
        xcb_window_t parent = XCB_NONE;
        bool map = true;
        bool dock = false;
        bool wmState = false;
    };

    xcb_window_t window(const Options& o)
    {
        const xcb_window_t w = xcb_generate_id(c);
        xcb_create_window(c, XCB_COPY_FROM_PARENT, w, o.parent ? o.parent : screen->root, 10, 10, 100, 80, 0,
                          XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual, 0, nullptr);
        if (!o.title.isEmpty())
            xcb_change_property(c, XCB_PROP_MODE_REPLACE, w, XCB_ATOM_WM_NAME, XCB_ATOM_STRING, 8, o.title.size(),
                                o.title.constData());
        const QByteArray cls = o.instance + '\0' + o.className + '\0';
        xcb_change_property(c, XCB_PROP_MODE_REPLACE, w, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING, 8, cls.size(),
                            cls.constData());
        if (o.pid)
            xcb_ewmh_set_wm_pid(&ewmh, w, o.pid);
        if (o.owner)
            xcb_change_property(c, XCB_PROP_MODE_REPLACE, w, XCB_ATOM_WM_TRANSIENT_FOR, XCB_ATOM_WINDOW, 32, 1,
                                &o.owner);
        if (o.dock) {
            xcb_atom_t type = ewmh._NET_WM_WINDOW_TYPE_DOCK;
            xcb_ewmh_set_wm_window_type(&ewmh, w, 1, &type);
        }
        if (o.wmState) {
            const uint32_t state[2] = {1, 0};
            const xcb_atom_t wmState = atom("WM_STATE");
            xcb_change_property(c, XCB_PROP_MODE_REPLACE, w, wmState, wmState, 32, 2, state);
        }
        if (o.map)
            xcb_map_window(c, w);
        xcb_aux_sync();
        return w;
    }

    void xcb_aux_sync() { free(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr)); }

    bool mapped(xcb_window_t w)
    {
        auto* reply = xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, w), nullptr);
        const bool viewable = reply && reply->map_state != XCB_MAP_STATE_UNMAPPED;
        free(reply);
        return viewable;
    }

    QList<xcb_window_t> rootChildren()
    {
        QList<xcb_window_t> list;
        auto* tree = xcb_query_tree_reply(c, xcb_query_tree(c, screen->root), nullptr);
        const xcb_window_t* kids = xcb_query_tree_children(tree);
        for (int i = 0; i < xcb_query_tree_children_length(tree); ++i)
            list.append(kids[i]);
        free(tree);
        return list;
    }

    // Waits for a client message to the window and returns its type and first word.
    std::optional<std::pair<xcb_atom_t, uint32_t>> clientMessage(xcb_window_t w)
    {
        QElapsedTimer timer;
        timer.start();
        while (timer.elapsed() < 3000) {
            while (xcb_generic_event_t* event = xcb_poll_for_event(c)) {
                if ((event->response_type & 0x7f) == XCB_CLIENT_MESSAGE) {
                    auto* message = reinterpret_cast<xcb_client_message_event_t*>(event);
                    if (message->window == w) {
                        const auto result = std::make_pair(message->type, message->data.data32[0]);
                        free(event);
                        return result;
                    }
                }
                free(event);
            }
            QTest::qWait(10);
        }
        return std::nullopt;
    }

    xcb_connection_t* c;
    xcb_screen_t* screen;
    xcb_ewmh_connection_t ewmh {};
};

class XcbWindowRegistryTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        server = std::make_unique<test::XvfbServer>();
        ASSERT_FALSE(server->display().isEmpty()) << "Xvfb did not start";
        client = std::make_unique<TestClient>(server->display());
        registry = std::make_unique<XcbWindowRegistry>(server->display());
        ASSERT_TRUE(registry->isConnected());
    }
    void TearDown() override
    {
        registry.reset();
        client.reset();
        server.reset();
    }
    std::unique_ptr<test::XvfbServer> server;
    std::unique_ptr<TestClient> client;
    std::unique_ptr<XcbWindowRegistry> registry;
};

TEST_F(XcbWindowRegistryTest, FindsWindowsByTitleAndClassMappedOrNot)
{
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
    EXPECT_EQ(registry->windowPid(0x7ffffff), 0); // no window
}

TEST_F(XcbWindowRegistryTest, TopWindowOfAProcessSkipsOwnedWindowsInStackingOrder)
{
    const xcb_window_t first = client->window({"Browser", "b", "B", 500});
    const xcb_window_t second = client->window({"Browser 2", "b", "B", 500});
    client->window({"Other", "o", "O", 501});
    client->window({"Download", "b", "B", 500, second}); // owned, on top
    EXPECT_EQ(FindTopWindowOfProcess(*registry, 500), second);
    EXPECT_EQ(FindTopWindowOfProcess(*registry, 502), 0u);
    EXPECT_EQ(FindTopWindowOfProcess(*registry, 0), 0u);
    EXPECT_EQ(GetWindowProcessID(*registry, first), 500);

    ASSERT_TRUE(registry->raise(first));
    client->xcb_aux_sync();
    EXPECT_EQ(client->rootChildren().last(), first);
    EXPECT_EQ(FindTopWindowOfProcess(*registry, 500), first);
}

TEST_F(XcbWindowRegistryTest, ReadsTheClientInsideAWindowManagersFrame)
{
    const xcb_window_t frame = client->window({"", "frame", "Frame", 0});
    const xcb_window_t inner = client->window({"Framed", "f", "F", 321, 0, frame, true, false, true});
    const xcb_window_t plain = client->window({"Plain", "p", "P", 322});
    const auto list = registry->topLevelWindows();
    ASSERT_GE(list.size(), 2);
    EXPECT_EQ(list.at(0).handle, plain);
    EXPECT_EQ(list.at(1).handle, inner);
    EXPECT_EQ(list.at(1).pid, 321);
    EXPECT_EQ(list.at(1).title, QStringLiteral("Framed"));
    EXPECT_EQ(registry->findWindow(QStringLiteral("Framed"), std::nullopt), inner);

    ASSERT_TRUE(registry->raise(inner)); // raises the frame
    client->xcb_aux_sync();
    EXPECT_EQ(client->rootChildren().last(), frame);
}

TEST_F(XcbWindowRegistryTest, CloseAndUserRequestsReachTheWindow)
{
    const xcb_window_t w = client->window({"Editor", "e", "E", 77});
    ASSERT_TRUE(registry->requestClose(w));
    const auto close = client->clientMessage(w);
    ASSERT_TRUE(close.has_value());
    EXPECT_EQ(close->first, client->atom("WM_PROTOCOLS"));
    EXPECT_EQ(close->second, client->atom("WM_DELETE_WINDOW"));

    ASSERT_TRUE(registry->sendUserRequest(w));
    const auto user = client->clientMessage(w);
    ASSERT_TRUE(user.has_value());
    EXPECT_EQ(user->first, client->atom("WM_USER"));

    EXPECT_FALSE(registry->requestClose(0x7ffffff));
    EXPECT_FALSE(registry->raise(0x7ffffff));
}

TEST_F(XcbWindowRegistryTest, PanelsHideAndShow)
{
    const xcb_window_t panel = client->window({"Panel", "panel", "Panel", 90, 0, 0, true, true});
    const xcb_window_t normal = client->window({"Normal", "n", "N", 91});
    registry->setPanelsVisible(false);
    client->xcb_aux_sync();
    EXPECT_FALSE(client->mapped(panel));
    EXPECT_TRUE(client->mapped(normal));
    registry->setPanelsVisible(true);
    client->xcb_aux_sync();
    EXPECT_TRUE(client->mapped(panel));
}

TEST_F(XcbWindowRegistryTest, TerminateProcessOfWindowEndsTheProgramBehindIt)
{
    QTemporaryDir dir;
    const QString program = dir.filePath(QStringLiteral("browser"));
    ASSERT_TRUE(QFile::copy(QStringLiteral("/bin/sleep"), program));
    test::ManualClock clock;
    LinuxProcessControl processes(clock);
    const qint64 pid = processes.start(program, {QStringLiteral("30")});
    ASSERT_GT(pid, 0);
    const xcb_window_t w = client->window({"Browser", "b", "B", static_cast<uint32_t>(pid)});
    const xcb_window_t mine =
        client->window({"Mine", "m", "M", static_cast<uint32_t>(QCoreApplication::applicationPid())});

    EXPECT_EQ(FindProcessByName(processes, QStringLiteral("BROWSER")), pid);
    TerminateProcessOfWindow(*registry, processes, mine); // never this program
    TerminateProcessOfWindow(*registry, processes, FindTopWindowOfProcess(*registry, pid));
    bool gone = false;
    for (int i = 0; i < 100 && !gone; ++i) {
        gone = QFile::symLinkTarget(QStringLiteral("/proc/%1/exe").arg(pid)).isEmpty();
        if (!gone)
            QTest::qWait(20);
    }
    EXPECT_TRUE(gone);
    EXPECT_EQ(FindProcessByName(processes, QStringLiteral("browser")), 0);
    ::kill(static_cast<pid_t>(pid), SIGKILL);
    EXPECT_EQ(registry->windowPid(w), pid);
}

TEST(XcbWindowRegistryWithoutDisplay, AnswersNothing)
{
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
