#pragma once

#include <QApplication>

#include <gtest/gtest.h>

namespace cafe::test {

// The application object of a tool's test program, made before the first test and never destroyed: with
// Qt Sql in the program, a QApplication torn down among the statics at exit crashes in Sql's clean-up.
class ToolTestApplication : public ::testing::Environment {
public:
    void SetUp() override
    {
        if (!QCoreApplication::instance()) {
            static int argc = 1;
            static char name[] = "tooltest";
            static char* argv[] = {name, nullptr};
            new QApplication(argc, argv);
        }
    }
};

} // namespace cafe::test

// One per test program.
#define CAFE_TOOL_TEST_APPLICATION()                                                                        \
    [[maybe_unused]] static ::testing::Environment* const cafeToolTestApplication =                        \
        ::testing::AddGlobalTestEnvironment(new ::cafe::test::ToolTestApplication)
