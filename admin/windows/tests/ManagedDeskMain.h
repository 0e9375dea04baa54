#pragma once

#include "TestApp.h"

#include "testsupport/ManagedDesk.h"

#include <gtest/gtest.h>

#include <cstdio>

namespace cafe::admin::test {

// The main of a test program whose windows run under openbox on a private X server of the tester's size;
// `display` is left empty, and the tests skip, when either did not start.
inline int runOnManagedDesk(int argc, char** argv, QByteArray& display)
{
    ::testing::InitGoogleTest(&argc, argv);
    cafe::test::ManagedDesk managed("1280x1024x24");
    display = managed.display();
    if (display.isEmpty()) {
        std::fprintf(stderr, "no Xvfb with openbox: the tests skip\n");
    } else {
        qputenv("DISPLAY", display);
        qputenv("QT_QPA_PLATFORM", "xcb");
    }
    testApp();
    return RUN_ALL_TESTS();
}

} // namespace cafe::admin::test
