// The customer's window manager ends with his programs at the log-out. It kept the client's windows it framed in
// its save-set, and the X server maps each of them again when that connection closes: the session's windows stood
// mapped under the lock, where a look at the screen took one for the login window.
#include "client/windows/LoginWindow.h"
#include "client/windows/PageWindows.h"
#include "client/windows/SessionWindows.h"
#include "client/windows/WidgetScreens.h"
#include "client/windows/tests/lock/WindowedSessionTest.h"
#include "testsupport/WaitFor.h"

#include <QApplication>

#include <gtest/gtest.h>

#include <xcb/xcb.h>

#include <algorithm>
#include <memory>
#include <set>

namespace cafe::client::test {
namespace {

// An X connection of the test's own; none when the display cannot be reached.
using Connection = std::unique_ptr<xcb_connection_t, decltype(&xcb_disconnect)>;

Connection connectToDisplay()
{
    Connection c(xcb_connect(qgetenv("DISPLAY").constData(), nullptr), &xcb_disconnect);
    if (xcb_connection_has_error(c.get()))
        c.reset();
    return c;
}

void sync(xcb_connection_t* c) { free(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr)); }

bool viewable(xcb_connection_t* c, xcb_window_t w)
{
    auto* attributes = xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, w), nullptr);
    const bool shown = attributes && attributes->map_state == XCB_MAP_STATE_VIEWABLE;
    free(attributes);
    return shown;
}

class WindowManagerEndTest : public WindowedSessionTest {};
INSTANTIATE_TEST_SUITE_P(Local, WindowManagerEndTest, ::testing::Values(Database::Backend::SQLite), cafe::test::backendName);

TEST_P(WindowManagerEndTest, TheSessionsWindowsStayHiddenWhenTheCustomersWindowManagerEnds)
{
    addAccount(QStringLiteral("anna"), 10.0);
    windowed->Main();
    windowed->doLogin(QStringLiteral("anna"), QStringLiteral("Geheim"));
    ASSERT_TRUE(windowed->isSessionRunning());
    // The session's own window and one it opens (the prefixes of the phone's numbers), both framed by the
    // customer's window manager.
    widgets->showPrefixList(ResultTable());
    const Connection look = connectToDisplay();
    ASSERT_TRUE(look);
    const QList<QWidget*> session{widgets->userWindow(), widgets->phoneInfoWindow()};
    std::set<xcb_window_t> ids;
    for (QWidget* w : session) {
        ASSERT_TRUE(w);
        ids.insert(xcb_window_t(w->winId()));
    }
    ASSERT_TRUE(cafe::test::waitFor([&] {
        return std::all_of(ids.begin(), ids.end(), [&](xcb_window_t w) { return viewable(look.get(), w); });
    }, cafe::test::ProgramWaitMs));
    Connection manager = connectToDisplay();
    ASSERT_TRUE(manager);
    for (const xcb_window_t w : ids) {
        xcb_change_save_set(manager.get(), XCB_SET_MODE_INSERT, w);
        // Told of the window's map and its end.
        const uint32_t events = XCB_EVENT_MASK_STRUCTURE_NOTIFY;
        xcb_change_window_attributes(look.get(), w, XCB_CW_EVENT_MASK, &events);
    }
    sync(manager.get());
    sync(look.get());

    ASSERT_TRUE(windowed->doLogout());
    ASSERT_EQ(windowed->phase(), WorkstationPhase::Phase::Locked);
    ASSERT_TRUE(cafe::test::waitFor([&] {
        return std::none_of(ids.begin(), ids.end(), [&](xcb_window_t w) { return viewable(look.get(), w); });
    }, cafe::test::ProgramWaitMs));
    // What came before the window manager's end is past.
    while (xcb_generic_event_t* event = xcb_poll_for_event(look.get()))
        free(event);

    // Killed with the customer's programs. Each window is mapped again or was gone before.
    manager.reset();
    std::set<xcb_window_t> waiting = ids;
    ASSERT_TRUE(cafe::test::waitFor([&] {
        while (xcb_generic_event_t* event = xcb_poll_for_event(look.get())) {
            const uint8_t kind = event->response_type & 0x7f;
            if (kind == XCB_MAP_NOTIFY)
                waiting.erase(reinterpret_cast<xcb_map_notify_event_t*>(event)->window);
            else if (kind == XCB_DESTROY_NOTIFY)
                waiting.erase(reinterpret_cast<xcb_destroy_notify_event_t*>(event)->window);
            free(event);
        }
        for (auto it = waiting.begin(); it != waiting.end();) {
            auto* attributes = xcb_get_window_attributes_reply(look.get(), xcb_get_window_attributes(look.get(), *it),
                nullptr);
            it = attributes ? std::next(it) : waiting.erase(it);
            free(attributes);
        }
        return waiting.empty();
    }, cafe::test::ProgramWaitMs));
    // The lock shows alone with its login window, which has the keys.
    for (const xcb_window_t w : ids)
        EXPECT_TRUE(cafe::test::waitFor([&] { return !viewable(look.get(), w); }, cafe::test::ProgramWaitMs)) << w;
    EXPECT_TRUE(widgets->loginWindow() && viewable(look.get(), xcb_window_t(widgets->loginWindow()->winId())));
}

} // namespace
} // namespace cafe::client::test
