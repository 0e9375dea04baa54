// The workstation's greeter on a private X server, with no display manager to speak to: black over the screen,
// no focus, no input, no grab, and it stays, as a greeter that ended would make LightDM show another.
#include "testsupport/WaitFor.h"
#include "testsupport/XTestDesk.h"
#include "testsupport/XvfbServer.h"

#include <QProcess>
#include <QProcessEnvironment>

#include <gtest/gtest.h>

#include <cstdlib>

using namespace cafe;

namespace {

class Greeter : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_FALSE(xvfb.display().isEmpty()) << "Xvfb did not start";
        desk = std::make_unique<test::Desk>(xvfb.display());
        ASSERT_TRUE(desk->connected());
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("DISPLAY"), QString::fromLatin1(xvfb.display()));
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        for (const char* name : {"LIGHTDM_TO_SERVER_FD", "LIGHTDM_FROM_SERVER_FD", "XAUTHORITY"})
            env.remove(QString::fromLatin1(name));
        greeter.setProcessEnvironment(env);
        greeter.start(QStringLiteral(CAFE_BIN_DIR "/ZorvaneGreeter"), {});
        ASSERT_TRUE(greeter.waitForStarted(test::ProgramWaitMs));
    }
    void TearDown() override
    {
        greeter.kill();
        greeter.waitForFinished(test::ProgramWaitMs);
    }

    // The screen's colour at a point, as it shows.
    uint32_t pixel(int x, int y)
    {
        auto* image = xcb_get_image_reply(desk->c,
            xcb_get_image(desk->c, XCB_IMAGE_FORMAT_Z_PIXMAP, desk->screen->root, int16_t(x), int16_t(y), 1, 1, ~0u),
            nullptr);
        uint32_t rgb = 0xffffffff;
        if (image && xcb_get_image_data_length(image) >= 4)
            rgb = *reinterpret_cast<const uint32_t*>(xcb_get_image_data(image)) & 0xffffff;
        std::free(image);
        return rgb;
    }
    bool blackEverywhere()
    {
        const int w = desk->screen->width_in_pixels;
        const int h = desk->screen->height_in_pixels;
        for (const QPoint p : {QPoint(0, 0), QPoint(w - 1, 0), QPoint(w / 2, h / 2), QPoint(0, h - 1), QPoint(w - 1, h - 1)})
            if (pixel(p.x(), p.y()) != 0)
                return false;
        return true;
    }
    bool said(const QByteArray& text)
    {
        // No event loop runs the process's pipes here.
        greeter.waitForReadyRead(25);
        log += greeter.readAllStandardError();
        return log.contains(text);
    }
    bool covered()
    {
        const QRect screen(0, 0, desk->screen->width_in_pixels, desk->screen->height_in_pixels);
        const auto windows = desk->windowsOf(greeter.processId());
        return std::any_of(windows.begin(), windows.end(),
            [&](const test::Window& w) { return w.viewable && w.geometry == screen; });
    }
    QList<xcb_window_t> ownWindows()
    {
        QList<xcb_window_t> ids;
        for (const test::Window& w : desk->windowsOf(greeter.processId()))
            ids.append(w.id);
        return ids;
    }

    test::XvfbServer xvfb;
    std::unique_ptr<test::Desk> desk;
    QProcess greeter;
    QByteArray log;
};

TEST_F(Greeter, CoversTheScreenInBlackAndStaysWithoutADisplayManager)
{
    ASSERT_TRUE(test::waitFor([&] { return covered() && blackEverywhere(); }, test::ProgramWaitMs))
        << "the root window shows through";
    ASSERT_TRUE(test::waitFor([&] { return said("no display manager to speak to"); }, test::ProgramWaitMs))
        << log.constData();
    // Keys and clicks a customer would try on a greeter go nowhere, and it stays.
    desk->key(test::XK_Escape);
    desk->key(test::XK_F4, {test::XK_Alt_L});
    desk->key(test::XK_Return);
    desk->click(desk->screen->width_in_pixels / 2, desk->screen->height_in_pixels / 2);
    EXPECT_EQ(greeter.state(), QProcess::Running) << log.constData();
    EXPECT_TRUE(covered() && blackEverywhere());
}

TEST_F(Greeter, TakesNoFocusNoInputAndGrabsNothingSoTheLockComesUpInFront)
{
    ASSERT_TRUE(test::waitFor([&] { return covered(); }, test::ProgramWaitMs));
    const QList<xcb_window_t> own = ownWindows();
    desk->fake(XCB_MOTION_NOTIFY, 0, 40, 40);
    desk->xcb_aux_sync();
    auto* focus = xcb_get_input_focus_reply(desk->c, xcb_get_input_focus(desk->c), nullptr);
    ASSERT_TRUE(focus);
    EXPECT_FALSE(own.contains(focus->focus));
    std::free(focus);
    // The pointer over the cover is over the root window: no window of the greeter takes a click or a key.
    auto* pointer = xcb_query_pointer_reply(desk->c, xcb_query_pointer(desk->c, desk->screen->root), nullptr);
    ASSERT_TRUE(pointer);
    EXPECT_EQ(pointer->child, xcb_window_t(XCB_NONE));
    std::free(pointer);

    // The lock's way in front: it grabs keyboard and pointer and raises its window.
    auto* keyboard = xcb_grab_keyboard_reply(desk->c, xcb_grab_keyboard(desk->c, 0, desk->screen->root,
        XCB_CURRENT_TIME, XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC), nullptr);
    auto* grab = xcb_grab_pointer_reply(desk->c, xcb_grab_pointer(desk->c, 0, desk->screen->root, 0,
        XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC, XCB_NONE, XCB_NONE, XCB_CURRENT_TIME), nullptr);
    ASSERT_TRUE(keyboard && grab);
    EXPECT_EQ(keyboard->status, XCB_GRAB_STATUS_SUCCESS);
    EXPECT_EQ(grab->status, XCB_GRAB_STATUS_SUCCESS);
    std::free(keyboard);
    std::free(grab);
    const xcb_window_t lock = desk->window({"Lock", "lock", "Lock", 1});
    const QList<xcb_window_t> stacking = desk->rootChildren();
    ASSERT_FALSE(stacking.isEmpty());
    EXPECT_EQ(stacking.last(), lock);
}

} // namespace
