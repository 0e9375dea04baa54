#pragma once

#include "testsupport/WaitFor.h"
#include "testsupport/XTestClient.h"

#include <QImage>
#include <QRect>
#include <QString>
#include <QTest>

#include <xcb/xtest.h>

#include <algorithm>
#include <functional>
#include <optional>

namespace cafe::test {

constexpr uint32_t XK_Alt_L = 0xffe9;
constexpr uint32_t XK_Super_L = 0xffeb;
constexpr uint32_t XK_Tab = 0xff09;
constexpr uint32_t XK_Return = 0xff0d;
constexpr uint32_t XK_Escape = 0xff1b;
constexpr uint32_t XK_F4 = 0xffc1;

struct Window {
    xcb_window_t id = 0;
    QRect geometry;
    bool viewable = false;
};

// The lock screen and the login window of a program, with their places in the stacking order.
struct Lock {
    Window blocker;
    Window login;
    int blockerLevel = -1;
    int loginLevel = -1;
};

// What the test sees of the X server: the window manager's lists, geometry, grabs and XTest input.
class Desk : public XTestClient {
public:
    using XTestClient::XTestClient;

    // A list of windows (or of atoms, for an atom-typed property) on the root or on `of`.
    QList<xcb_window_t> windowList(const char* property, xcb_window_t of = XCB_NONE)
    {
        QList<xcb_window_t> list;
        auto* reply = xcb_get_property_reply(c, xcb_get_property(c, 0, of ? of : screen->root, atom(property), XCB_ATOM_ANY, 0, 1024), nullptr);
        if (reply) {
            const auto* ids = static_cast<const xcb_window_t*>(xcb_get_property_value(reply));
            for (int i = 0; i < xcb_get_property_value_length(reply) / 4; ++i)
                list.append(ids[i]);
        }
        free(reply);
        return list;
    }
    xcb_window_t activeWindow()
    {
        const auto list = windowList("_NET_ACTIVE_WINDOW");
        return list.isEmpty() ? 0 : list.at(0);
    }
    // The window the X server sends the keys to. A program's own active window can differ from it: a grab makes
    // the grab window active in the program, and the window manager may yet carry out an older focus request.
    xcb_window_t inputFocus()
    {
        auto* reply = xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr);
        const xcb_window_t focus = reply ? reply->focus : XCB_NONE;
        free(reply);
        return focus;
    }
    qint64 pidOf(xcb_window_t w)
    {
        uint32_t pid = 0;
        return xcb_ewmh_get_wm_pid_reply(&ewmh, xcb_ewmh_get_wm_pid(&ewmh, w), &pid, nullptr) ? pid : 0;
    }
    // The client's managed windows, bottom to top.
    QList<Window> windowsOf(qint64 pid)
    {
        QList<Window> list;
        // Without a window manager the root's children in their stacking order.
        QList<xcb_window_t> stacking = windowList("_NET_CLIENT_LIST_STACKING");
        if (stacking.isEmpty())
            stacking = rootChildren();
        for (xcb_window_t w : stacking) {
            if (pidOf(w) != pid)
                continue;
            Window window;
            window.id = w;
            window.viewable = mapped(w);
            auto* geometry = xcb_get_geometry_reply(c, xcb_get_geometry(c, w), nullptr);
            auto* at = xcb_translate_coordinates_reply(c, xcb_translate_coordinates(c, w, screen->root, 0, 0), nullptr);
            if (geometry && at)
                window.geometry = QRect(at->dst_x, at->dst_y, geometry->width, geometry->height);
            free(geometry);
            free(at);
            list.append(window);
        }
        return list;
    }
    // The window with the window manager's frame around it (_NET_FRAME_EXTENTS), as the screen shows it.
    QRect framed(const Window& w)
    {
        uint32_t left = 0, right = 0, top = 0, bottom = 0;
        auto* reply = xcb_get_property_reply(c,
            xcb_get_property(c, 0, w.id, atom("_NET_FRAME_EXTENTS"), XCB_ATOM_CARDINAL, 0, 4), nullptr);
        if (reply && xcb_get_property_value_length(reply) == 16) {
            const auto* extents = static_cast<const uint32_t*>(xcb_get_property_value(reply));
            left = extents[0];
            right = extents[1];
            top = extents[2];
            bottom = extents[3];
        }
        free(reply);
        return w.geometry.adjusted(-int(left), -int(top), int(right), int(bottom));
    }
    // True when another client holds the keyboard and the pointer (the test's own grab is refused).
    bool inputHeldElsewhere()
    {
        auto* keyboard = xcb_grab_keyboard_reply(c, xcb_grab_keyboard(c, 0, screen->root, XCB_CURRENT_TIME,
            XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC), nullptr);
        auto* pointer = xcb_grab_pointer_reply(c, xcb_grab_pointer(c, 0, screen->root, 0, XCB_GRAB_MODE_ASYNC,
            XCB_GRAB_MODE_ASYNC, XCB_NONE, XCB_NONE, XCB_CURRENT_TIME), nullptr);
        const bool held = keyboard && keyboard->status == XCB_GRAB_STATUS_ALREADY_GRABBED && pointer
            && pointer->status == XCB_GRAB_STATUS_ALREADY_GRABBED;
        free(keyboard);
        free(pointer);
        xcb_ungrab_keyboard(c, XCB_CURRENT_TIME);
        xcb_ungrab_pointer(c, XCB_CURRENT_TIME);
        xcb_aux_sync();
        return held;
    }

    xcb_keycode_t keycode(uint32_t keysym)
    {
        const xcb_setup_t* setup = xcb_get_setup(c);
        const int count = setup->max_keycode - setup->min_keycode + 1;
        auto* map = xcb_get_keyboard_mapping_reply(c, xcb_get_keyboard_mapping(c, setup->min_keycode, count), nullptr);
        xcb_keycode_t found = 0;
        if (map) {
            const xcb_keysym_t* syms = xcb_get_keyboard_mapping_keysyms(map);
            for (int k = 0; k < count && !found; ++k)
                for (int i = 0; i < map->keysyms_per_keycode; ++i)
                    if (syms[k * map->keysyms_per_keycode + i] == keysym) {
                        found = static_cast<xcb_keycode_t>(setup->min_keycode + k);
                        break;
                    }
        }
        free(map);
        return found;
    }
    void fake(uint8_t type, uint8_t detail, int16_t x = 0, int16_t y = 0)
    {
        xcb_test_fake_input(c, type, detail, XCB_CURRENT_TIME, type == XCB_MOTION_NOTIFY ? screen->root : XCB_NONE, x, y, 0);
    }
    // A key event the X server makes `delayMs` after the ones asked for before it, as a typist's pace: the server
    // keeps the pause, the program's event loop runs on meanwhile (nothing waits for the server's answer, so
    // the key codes are looked up before).
    void fakeKeyAfter(uint32_t delayMs, uint8_t type, xcb_keycode_t key)
    {
        xcb_test_fake_input(c, type, key, delayMs, XCB_NONE, 0, 0, 0);
        xcb_flush(c);
    }
    // A chord: the modifiers held while the key is pressed.
    void key(uint32_t keysym, QList<uint32_t> modifiers = {})
    {
        for (uint32_t m : modifiers)
            fake(XCB_KEY_PRESS, keycode(m));
        fake(XCB_KEY_PRESS, keycode(keysym));
        fake(XCB_KEY_RELEASE, keycode(keysym));
        for (uint32_t m : modifiers)
            fake(XCB_KEY_RELEASE, keycode(m));
        xcb_aux_sync();
        QTest::qWait(60);
    }
    // Lower-case letters, digits and blanks map to their own keysyms.
    void type(const QString& text)
    {
        for (const QChar ch : text)
            key(ch.unicode());
    }
    void click(int x, int y)
    {
        fake(XCB_MOTION_NOTIFY, 0, static_cast<int16_t>(x), static_cast<int16_t>(y));
        fake(XCB_BUTTON_PRESS, 1);
        fake(XCB_BUTTON_RELEASE, 1);
        xcb_aux_sync();
        QTest::qWait(60);
    }
    // A WM_PROTOCOLS message to the window, as the window manager sends them.
    void sendProtocol(xcb_window_t w, const char* protocol, uint32_t time, uint32_t extra = 0)
    {
        xcb_client_message_event_t message {};
        message.response_type = XCB_CLIENT_MESSAGE;
        message.format = 32;
        message.window = w;
        message.type = atom("WM_PROTOCOLS");
        message.data.data32[0] = atom(protocol);
        message.data.data32[1] = time;
        message.data.data32[2] = extra;
        xcb_send_event(c, 0, w, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char*>(&message));
        xcb_aux_sync();
    }
    // Asks the window manager to make the window active, as a task bar does when the user picks it there (from a
    // pager: the window manager follows it whatever it last focused).
    void activate(xcb_window_t w) { askWindowManager(w, "_NET_ACTIVE_WINDOW", 2, XCB_CURRENT_TIME); }
    // What another program of the desktop's user may do to a window: X11 lets any client do it.
    void unmap(xcb_window_t w)
    {
        xcb_unmap_window(c, w);
        xcb_aux_sync();
    }
    void destroy(xcb_window_t w)
    {
        xcb_destroy_window(c, w);
        xcb_aux_sync();
    }
    void moveTo(xcb_window_t w, int x, int y)
    {
        const uint32_t place[2] = {uint32_t(x), uint32_t(y)};
        xcb_configure_window(c, w, XCB_CONFIG_WINDOW_X | XCB_CONFIG_WINDOW_Y, place);
        xcb_aux_sync();
    }
    void lower(xcb_window_t w)
    {
        const uint32_t below = XCB_STACK_MODE_BELOW;
        xcb_configure_window(c, w, XCB_CONFIG_WINDOW_STACK_MODE, &below);
        xcb_aux_sync();
    }
    // Asks the window manager to keep the window above others and raises it, as a program may for itself.
    void keepAbove(xcb_window_t w)
    {
        xcb_ewmh_request_change_wm_state(&ewmh, 0, w, XCB_EWMH_WM_STATE_ADD, ewmh._NET_WM_STATE_ABOVE, 0,
            XCB_EWMH_CLIENT_SOURCE_TYPE_NORMAL);
        const uint32_t above = XCB_STACK_MODE_ABOVE;
        xcb_configure_window(c, w, XCB_CONFIG_WINDOW_STACK_MODE, &above);
        xcb_aux_sync();
    }
    // Told of every change of these windows (the window manager's too), until the next follow().
    void follow(const QList<xcb_window_t>& windows)
    {
        drop();
        const uint32_t events = XCB_EVENT_MASK_STRUCTURE_NOTIFY;
        for (xcb_window_t w : windows)
            xcb_change_window_attributes(c, w, XCB_CW_EVENT_MASK, &events);
        xcb_aux_sync();
        m_followed = windows;
    }
    // A followed window was unmapped, moved, restacked or destroyed since follow().
    bool changed()
    {
        while (xcb_generic_event_t* event = xcb_poll_for_event(c)) {
            const uint8_t type = event->response_type & 0x7f;
            // The window is the first field after the event's own in all three.
            const xcb_window_t w = reinterpret_cast<xcb_unmap_notify_event_t*>(event)->window;
            if ((type == XCB_UNMAP_NOTIFY || type == XCB_DESTROY_NOTIFY || type == XCB_CONFIGURE_NOTIFY)
                && m_followed.contains(w))
                m_changed = true;
            free(event);
        }
        return m_changed;
    }
    void drop()
    {
        while (xcb_generic_event_t* event = xcb_poll_for_event(c))
            free(event);
        m_changed = false;
    }
    // Asks the window manager to iconify the window (WM_CHANGE_STATE), as xdotool windowminimize does.
    void iconify(xcb_window_t w) { askWindowManager(w, "WM_CHANGE_STATE", 3 /* IconicState */); }
    // A client message about the window to the root, where the window manager takes such requests.
    void askWindowManager(xcb_window_t w, const char* type, uint32_t first, uint32_t second = 0)
    {
        xcb_client_message_event_t message {};
        message.response_type = XCB_CLIENT_MESSAGE;
        message.format = 32;
        message.window = w;
        message.type = atom(type);
        message.data.data32[0] = first;
        message.data.data32[1] = second;
        xcb_send_event(c, 0, screen->root,
            XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
            reinterpret_cast<const char*>(&message));
        xcb_aux_sync();
    }
    // Writes an iconic WM_STATE and _NET_WM_STATE_HIDDEN onto the window itself, past the window manager.
    void markIconic(xcb_window_t w)
    {
        const uint32_t state[2] = {3, 0};
        const xcb_atom_t wmState = atom("WM_STATE");
        xcb_change_property(c, XCB_PROP_MODE_REPLACE, w, wmState, wmState, 32, 2, state);
        const xcb_atom_t hidden = ewmh._NET_WM_STATE_HIDDEN;
        xcb_change_property(c, XCB_PROP_MODE_REPLACE, w, ewmh._NET_WM_STATE, XCB_ATOM_ATOM, 32, 1, &hidden);
        xcb_aux_sync();
    }
    // The window's WM_STATE is iconic or its _NET_WM_STATE holds hidden.
    bool iconic(xcb_window_t w)
    {
        const xcb_atom_t wmState = atom("WM_STATE");
        auto* state = xcb_get_property_reply(c, xcb_get_property(c, 0, w, wmState, wmState, 0, 1), nullptr);
        bool found = state && xcb_get_property_value_length(state) == 4
            && *static_cast<const uint32_t*>(xcb_get_property_value(state)) == 3;
        free(state);
        auto* states = xcb_get_property_reply(c,
            xcb_get_property(c, 0, w, ewmh._NET_WM_STATE, XCB_ATOM_ATOM, 0, 64), nullptr);
        if (states) {
            const auto* atoms = static_cast<const xcb_atom_t*>(xcb_get_property_value(states));
            for (int i = 0; i < xcb_get_property_value_length(states) / 4; ++i)
                found = found || atoms[i] == ewmh._NET_WM_STATE_HIDDEN;
        }
        free(states);
        return found;
    }
    // Ends the connection of the window's client, as xdotool windowkill and xkill do.
    void killClientOf(xcb_window_t w)
    {
        xcb_kill_client(c, w);
        xcb_aux_sync();
    }
    // What the window manager sends for its close button and Alt+F4.
    void askToClose(xcb_window_t w) { sendProtocol(w, "WM_DELETE_WINDOW", XCB_CURRENT_TIME); }
    QImage picture()
    {
        auto* image = xcb_get_image_reply(c, xcb_get_image(c, XCB_IMAGE_FORMAT_Z_PIXMAP, screen->root, 0, 0,
            screen->width_in_pixels, screen->height_in_pixels, ~0u), nullptr);
        QImage result;
        if (image && image->depth == 24)
            result = QImage(xcb_get_image_data(image), screen->width_in_pixels, screen->height_in_pixels,
                QImage::Format_RGB32).copy();
        free(image);
        return result;
    }

    // The program's shown windows.
    int shown(qint64 pid)
    {
        const QList<Window> windows = windowsOf(pid);
        return static_cast<int>(std::count_if(windows.begin(), windows.end(), [](const Window& w) { return w.viewable; }));
    }
    // The program's lock screen (the whole screen) and its login window above it, both shown.
    std::optional<Lock> lockOf(qint64 pid)
    {
        const QList<Window> windows = windowsOf(pid);
        const QRect whole(0, 0, screen->width_in_pixels, screen->height_in_pixels);
        Lock lock;
        for (int i = 0; i < windows.size(); ++i) {
            const Window& w = windows.at(i);
            if (!w.viewable)
                continue;
            if (w.geometry == whole) {
                lock.blocker = w;
                lock.blockerLevel = i;
            } else if (lock.login.id == 0) {
                lock.login = w;
                lock.loginLevel = i;
            }
        }
        if (lock.blocker.id == 0 || lock.login.id == 0)
            return std::nullopt;
        return lock;
    }
    // Waits for the program's lock with the keyboard and pointer held.
    std::optional<Lock> waitForLock(qint64 pid)
    {
        std::optional<Lock> lock;
        waitFor([&] { return (lock = lockOf(pid)) && inputHeldElsewhere(); }, ProgramWaitMs);
        return lock;
    }
    // Keys go to the window that has the focus, which a new window gets a moment after it shows: the key is
    // pressed again until the window it is meant for has reacted.
    bool pressUntil(uint32_t keysym, QList<uint32_t> modifiers, const std::function<bool()>& reacted)
    {
        return waitFor([&] {
            if (reacted())
                return true;
            key(keysym, modifiers);
            return waitFor(reacted, 2000);
        }, ProgramWaitMs);
    }
    // Typed at the login window: the user name, Return, the password, Return.
    void logIn(const QString& user, const QString& password)
    {
        type(user);
        key(XK_Return);
        type(password);
        key(XK_Return);
    }

private:
    QList<xcb_window_t> m_followed;
    bool m_changed = false;
};

} // namespace cafe::test
