#pragma once

#include "testsupport/ManagedDesk.h"

#include <gtest/gtest.h>

#include <cstdio>

namespace cafe::test {

// The main of a test program whose windows run under openbox on a private X server of `screen`'s size: `display`
// is left empty, and the tests skip, when either did not start. `run` makes the program's application and runs
// the tests, with what gtest left of the arguments.
template <typename Run>
int runOnManagedDesk(int argc, char** argv, const char* screen, QByteArray& display, Run&& run)
{
    ::testing::InitGoogleTest(&argc, argv);
    // CTest lists the tests as it starts: that needs no desk.
    if (GTEST_FLAG_GET(list_tests))
        return RUN_ALL_TESTS();
    ManagedDesk managed(screen);
    display = managed.display();
    if (display.isEmpty()) {
        std::fprintf(stderr, "no Xvfb with openbox: the tests skip\n");
    } else {
        qputenv("DISPLAY", display);
        qputenv("QT_QPA_PLATFORM", "xcb");
    }
    return run(argc, argv);
}

} // namespace cafe::test
