#pragma once

#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>

#include <unistd.h>

namespace cafe::test {

// A program of the customer, run as a test program started again with `--window NAME`, `--retained-window NAME` or
// `--temporary-window NAME` (its main calls this first): a full-screen window that bypasses the window manager,
// named NAME. Retained: the program sets its close-down mode to RetainPermanent and ends, and the window stays in
// the server. Temporary: it sets RetainTemporary, says "shown", and once it reads a line closes its connection,
// says "closed" and runs on, its window left in the server. Otherwise it says "shown" on its output and waits to be
// ended. Answers -1 for other arguments.
inline int runLeftWindow(int argc, char** argv)
{
    if (argc != 3
        || (std::strcmp(argv[1], "--window") != 0 && std::strcmp(argv[1], "--retained-window") != 0
            && std::strcmp(argv[1], "--temporary-window") != 0))
        return -1;
    const bool retained = std::strcmp(argv[1], "--retained-window") == 0;
    const bool temporary = std::strcmp(argv[1], "--temporary-window") == 0;
    const char* name = argv[2];
    xcb_connection_t* c = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(c))
        return 1;
    xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
    const xcb_window_t w = xcb_generate_id(c);
    const uint32_t values[] = {screen->black_pixel, 1};
    xcb_create_window(c, XCB_COPY_FROM_PARENT, w, screen->root, 0, 0, screen->width_in_pixels,
        screen->height_in_pixels, 0, XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual,
        XCB_CW_BACK_PIXEL | XCB_CW_OVERRIDE_REDIRECT, values);
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, w, XCB_ATOM_WM_NAME, XCB_ATOM_STRING, 8,
        uint32_t(std::strlen(name)), name);
    xcb_map_window(c, w);
    if (retained || temporary)
        xcb_set_close_down_mode(c, retained ? XCB_CLOSE_DOWN_RETAIN_PERMANENT : XCB_CLOSE_DOWN_RETAIN_TEMPORARY);
    std::free(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));
    if (retained) {
        xcb_disconnect(c);
        return 0;
    }
    [[maybe_unused]] auto said = ::write(STDOUT_FILENO, "shown\n", 6);
    if (temporary) {
        char line = 0;
        while (::read(STDIN_FILENO, &line, 1) == 1 && line != '\n') {
        }
        xcb_disconnect(c);
        said = ::write(STDOUT_FILENO, "closed\n", 7);
    }
    for (;;)
        ::pause();
}

// Whether a window named `name` is a child of the root window.
inline bool rootHasWindowNamed(xcb_connection_t* c, const char* name)
{
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
    xcb_query_tree_reply_t* tree = xcb_query_tree_reply(c, xcb_query_tree(c, root), nullptr);
    bool found = false;
    for (int i = 0; tree && i < xcb_query_tree_children_length(tree) && !found; ++i) {
        const xcb_window_t w = xcb_query_tree_children(tree)[i];
        xcb_get_property_reply_t* p = xcb_get_property_reply(c,
            xcb_get_property(c, 0, w, XCB_ATOM_WM_NAME, XCB_ATOM_STRING, 0, 64), nullptr);
        found = p && size_t(xcb_get_property_value_length(p)) == std::strlen(name)
            && std::memcmp(xcb_get_property_value(p), name, std::strlen(name)) == 0;
        std::free(p);
    }
    std::free(tree);
    return found;
}

} // namespace cafe::test
