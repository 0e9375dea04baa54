/*
 * Lets a test act as a separate X client over its own xcb connection: it creates windows carrying
 * chosen properties, asks the server about windows and picks up the client messages sent to them.
 * Requests are only queued by xcb, so methods whose effect must be in place on return end with the
 * round trip of xcb_aux_sync(). The event readers drain one shared connection queue and throw away
 * what they do not look for, so serverTime() also discards client messages that a later
 * receivedClientMessages() would have returned.
 */
#pragma once

#include "testsupport/WaitFor.h"

#include <QElapsedTimer>
#include <QList>
#include <QTest>

#include <xcb/xcb.h>
#include <xcb/xcb_ewmh.h>

#include <cstdlib>
#include <cstring>
#include <optional>
#include <utility>

namespace cafe::test {

// A test's own X client: makes windows with the properties a program would set and reads what they are sent.
class XTestClient {
public:
    // An empty name makes libxcb take the DISPLAY variable, so check a private server's display
    // before passing it. On a refused connection screen stays null and the atoms stay unset.
    explicit XTestClient(const QByteArray& display)
    {
        c = xcb_connect(display.constData(), nullptr);
        if (!connected())
            return;
        screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
        xcb_ewmh_init_atoms_replies(&ewmh, xcb_ewmh_init_atoms(c, &ewmh), nullptr);
    }
    ~XTestClient()
    {
        if (connected())
            xcb_ewmh_connection_wipe(&ewmh);
        // xcb_connect() never returns null, and a failed connection has to be handed back here
        // too.
        xcb_disconnect(c);
    }
    // False when the server refused the connection; then nothing else may be used.
    bool connected() const { return xcb_connection_has_error(c) == 0; }

    xcb_atom_t atom(const char* name)
    {
        auto* reply = xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, std::strlen(name), name), nullptr);
        const xcb_atom_t a = reply->atom;
        free(reply);
        return a;
    }

    // An empty title, a pid of 0 and an owner of XCB_NONE leave that property off the window; a
    // parent of XCB_NONE means the root. WM_CLASS is written in any case.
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
        // No event mask is selected: the server delivers a client message sent with an empty mask
        // to the window's creator anyway.
        xcb_create_window(c, XCB_COPY_FROM_PARENT, w, o.parent ? o.parent : screen->root, 10, 10, 100, 80, 0,
                          XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual, 0, nullptr);
        if (!o.title.isEmpty())
            xcb_change_property(c, XCB_PROP_MODE_REPLACE, w, XCB_ATOM_WM_NAME, XCB_ATOM_STRING, 8, o.title.size(),
                                o.title.constData());
        // WM_CLASS is two strings, each with its own end byte: the defaults give "app\0App\0", 8
        // bytes.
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
            // Normal state (1) and no icon window, a property that is usually the window manager's
            // to write.
            const uint32_t state[2] = {1, 0};
            const xcb_atom_t wmState = atom("WM_STATE");
            xcb_change_property(c, XCB_PROP_MODE_REPLACE, w, wmState, wmState, 32, 2, state);
        }
        // Mapped last, so whoever reacts to the new window finds its properties in place.
        if (o.map)
            xcb_map_window(c, w);
        xcb_aux_sync();
        return w;
    }

    // The server works through one connection's requests in order, so the answer to this cheap
    // query shows that the earlier ones are done and the events they caused here have arrived.
    void xcb_aux_sync() { free(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr)); }

    // Also true for a mapped window under an unmapped parent; false when the window is gone and no
    // reply comes.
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
        while (timer.elapsed() < ProgramWaitMs) {
            while (xcb_generic_event_t* event = xcb_poll_for_event(c)) {
                // The top bit marks events made by SendEvent, as client messages are: 0xa1 & 0x7f
                // gives 0x21, XCB_CLIENT_MESSAGE.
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
            // Keeps this program's Qt event loop going, so a sender in the same process can get
            // its message out.
            QTest::qWait(10);
        }
        return std::nullopt;
    }

    // Every client message to the window that has arrived by now, as type and first word. A sender that waits
    // for the server (as the window registry does) has its messages here without any wait.
    QList<std::pair<xcb_atom_t, uint32_t>> receivedClientMessages(xcb_window_t w)
    {
        xcb_aux_sync();
        QList<std::pair<xcb_atom_t, uint32_t>> list;
        while (xcb_generic_event_t* event = xcb_poll_for_event(c)) {
            if ((event->response_type & 0x7f) == XCB_CLIENT_MESSAGE) {
                auto* message = reinterpret_cast<xcb_client_message_event_t*>(event);
                if (message->window == w)
                    list.append({message->type, message->data.data32[0]});
            }
            free(event);
        }
        return list;
    }

    // The X server's time now, the clock of the keys' event times: a property change reports it. The report has
    // come by the time the sync's answer has.
    uint32_t serverTime()
    {
        if (!timeWindow) {
            timeWindow = xcb_generate_id(c);
            const uint32_t mask = XCB_EVENT_MASK_PROPERTY_CHANGE;
            xcb_create_window(c, XCB_COPY_FROM_PARENT, timeWindow, screen->root, 0, 0, 1, 1, 0,
                              XCB_WINDOW_CLASS_INPUT_ONLY, screen->root_visual, XCB_CW_EVENT_MASK, &mask);
        }
        // Appending zero bytes leaves the property's value alone yet still makes the server send a
        // PropertyNotify with its time.
        xcb_change_property(c, XCB_PROP_MODE_APPEND, timeWindow, XCB_ATOM_WM_NAME, XCB_ATOM_STRING, 8, 0, nullptr);
        xcb_aux_sync();
        uint32_t time = 0;
        while (xcb_generic_event_t* event = xcb_poll_for_event(c)) {
            if ((event->response_type & 0x7f) == XCB_PROPERTY_NOTIFY) {
                auto* notify = reinterpret_cast<xcb_property_notify_event_t*>(event);
                if (notify->window == timeWindow)
                    time = notify->time;
            }
            free(event);
        }
        return time;
    }

    xcb_connection_t* c;
    xcb_window_t timeWindow = XCB_NONE;
    xcb_screen_t* screen = nullptr;
    xcb_ewmh_connection_t ewmh {};
};

} // namespace cafe::test
