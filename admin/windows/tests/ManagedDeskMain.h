#pragma once

#include "TestApp.h"

#include "testsupport/ManagedDeskMain.h"

namespace cafe::admin::test {

// The main of a test program whose windows run on a managed desk of the tester's size.
inline int runOnManagedDesk(int argc, char** argv, QByteArray& display)
{
    return cafe::test::runOnManagedDesk(argc, argv, "1280x1024x24", display, [](int&, char**) {
        testApp();
        return RUN_ALL_TESTS();
    });
}

} // namespace cafe::admin::test
