// The private X server with openbox that the window tests run on.
#include "testsupport/ManagedDesk.h"

#include <gtest/gtest.h>

using namespace cafe::test;

// A window shown the moment the desk is there, as a test program's first window may be, is taken in by the window
// manager rather than left waiting for it.
TEST(ManagedDeskTest, TakesInAWindowShownAtOnce)
{
    ManagedDesk managed;
    if (managed.display().isEmpty())
        GTEST_SKIP() << "needs Xvfb and openbox";
    Desk desk(managed.display());
    const xcb_window_t w = desk.window({.title = "first"});
    EXPECT_TRUE(waitFor([&] { return desk.windowList("_NET_CLIENT_LIST").contains(w); }, ProgramWaitMs));
}
