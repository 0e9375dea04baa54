// The lock's watch on a real X server (Xvfb, no window manager): what becomes of the lock when that connection is
// lost.
#include "client/windows/InputLock.h"
#include "testsupport/ManualClock.h"
#include "testsupport/WaitFor.h"
#include "testsupport/XvfbServer.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QSet>

#include <gtest/gtest.h>

#include <xcb/xcb.h>

#include <sys/socket.h>
#include <sys/stat.h>

namespace cafe::client {
namespace {

test::XvfbServer* xvfb = nullptr;

QSet<int> openSockets()
{
    QSet<int> fds;
    for (const QString& name : QDir(QStringLiteral("/proc/self/fd")).entryList(QDir::Files | QDir::System)) {
        struct stat st {};
        if (::fstat(name.toInt(), &st) == 0 && S_ISSOCK(st.st_mode))
            fds.insert(name.toInt());
    }
    return fds;
}

// The connection cut under the lock (as a broken X connection would): the lock notices, opens a new one, and what
// another program did to its windows meanwhile is put back; no look says Shown while it cannot know.
TEST(InputLockWatch, ALostWatchIsOpenedAgainAndTheLockStillPutsItselfBack)
{
    if (!xvfb || xvfb->display().isEmpty())
        GTEST_SKIP() << "needs Xvfb";
    test::ManualClock clock;
    InputLock lock(clock);
    QWidget pointer(nullptr, Qt::Window | Qt::FramelessWindowHint);
    pointer.setGeometry(InputLock::area());
    QWidget keyboard(nullptr, Qt::Window | Qt::FramelessWindowHint);
    keyboard.setGeometry(300, 250, 200, 100);
    int restores = 0;
    lock.setRestore([&](bool) {
        ++restores;
        pointer.hide();
        pointer.show();
        keyboard.hide();
        keyboard.show();
    });
    pointer.show();
    keyboard.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&pointer, cafe::test::ProgramWaitMs));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&keyboard, cafe::test::ProgramWaitMs));

    const QSet<int> before = openSockets();
    lock.hold(&keyboard, &pointer, {});
    const QSet<int> watch = openSockets() - before;
    ASSERT_FALSE(watch.isEmpty());
    ASSERT_TRUE(test::waitFor([&] { return lock.look() == InputLock::Sight::Shown; }, test::ProgramWaitMs));

    for (const int fd : watch)
        ::shutdown(fd, SHUT_RDWR);
    QCoreApplication::processEvents();
    // Another program unmaps the lock screen meanwhile.
    xcb_connection_t* other = xcb_connect(xvfb->display().constData(), nullptr);
    ASSERT_EQ(xcb_connection_has_error(other), 0);
    xcb_unmap_window(other, static_cast<xcb_window_t>(pointer.winId()));
    std::free(xcb_get_input_focus_reply(other, xcb_get_input_focus(other), nullptr));
    xcb_disconnect(other);

    EXPECT_TRUE(test::waitFor(
        [&] {
            clock.advance(InputLock::RetakeInterval);
            return restores > 0;
        },
        test::ProgramWaitMs));
    EXPECT_TRUE(test::waitFor(
        [&] {
            clock.advance(InputLock::RetakeInterval);
            return lock.look() == InputLock::Sight::Shown;
        },
        test::ProgramWaitMs));
    lock.release();
}

} // namespace
} // namespace cafe::client

int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    // CTest lists the tests as it starts: that needs no X server.
    if (GTEST_FLAG_GET(list_tests))
        return RUN_ALL_TESTS();
    cafe::test::XvfbServer server;
    cafe::client::xvfb = &server;
    if (!server.display().isEmpty()) {
        qputenv("DISPLAY", server.display());
        qputenv("QT_QPA_PLATFORM", "xcb");
    }
    QApplication app(argc, argv);
    return RUN_ALL_TESTS();
}
