// A client session with its widget windows on the test's X server under openbox.
#pragma once

#include "client/session/tests/SessionFixture.h"
#include "client/windows/WidgetScreens.h"
#include "testsupport/ScriptedPrompter.h"

#include <gtest/gtest.h>

#include <optional>

namespace cafe::client::test {

class WindowedSessionTest : public ClientSessionTest {
protected:
    void SetUp() override
    {
        if (qEnvironmentVariable("QT_QPA_PLATFORM") != QLatin1String("xcb"))
            GTEST_SKIP() << "needs Xvfb and openbox";
        ClientSessionTest::SetUp();
        beforeWindows();
        widgets.emplace(WidgetScreens::Parts{clock(), prompter, phone, {}, nullptr, {}, QStringLiteral("PC1")});
        windowed.emplace(ClientServices{clock(), *widgets, phone, print, platform}, dataFolder());
        widgets->attach(*windowed);
        windowed->state().setDataBaseName(locator());
    }
    void TearDown() override
    {
        windowed.reset();
        widgets.reset();
        ClientSessionTest::TearDown();
    }
    // What a test needs on the display before the windows exist.
    virtual void beforeWindows() {}

    cafe::test::ScriptedPrompter prompter;
    NoTelephone phone;
    std::optional<WidgetScreens> widgets;
    std::optional<ClientSession> windowed;
};

} // namespace cafe::client::test
