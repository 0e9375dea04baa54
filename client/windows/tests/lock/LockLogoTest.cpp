// The lock's moving logo beside the login window under openbox, on the screen size the program's desk has (CTest
// runs it on several): never behind the login window, where it starts or as it moves.
#include "client/windows/LoginWindow.h"
#include "client/windows/PageWindows.h"
#include "client/windows/WidgetScreens.h"
#include "client/windows/tests/lock/WindowedSessionTest.h"
#include "testsupport/WaitFor.h"

#include <QApplication>
#include <QLabel>
#include <QScreen>

#include <gtest/gtest.h>

#include <optional>

using namespace std::chrono_literals;

namespace cafe::client::test {
namespace {

class LockLogoTest : public WindowedSessionTest {
protected:
    // Both on the screen as the window manager placed them, in the screen's coordinates.
    static QRect onScreen(QWidget* w) { return QRect(w->mapToGlobal(QPoint(0, 0)), w->size()); }
};
INSTANTIATE_TEST_SUITE_P(Local, LockLogoTest, ::testing::Values(Database::Backend::SQLite), cafe::test::backendName);

TEST_P(LockLogoTest, TheLogoIsNeverBehindTheLoginWindow)
{
    windowed->Main();
    ScreenBlockerWindow* blocker = widgets->blocker();
    LoginWindow* login = widgets->loginWindow();
    ASSERT_TRUE(blocker && login);
    const QSize screen = QGuiApplication::primaryScreen()->size();
    ASSERT_TRUE(cafe::test::waitFor(
        [&] { return login->isVisible() && blocker->isVisible() && blocker->size() == screen; },
        cafe::test::ProgramWaitMs))
        << blocker->width() << "x" << blocker->height();
    QLabel* logo = blocker->logo();
    const QRect loginPlace = login->frameGeometry();
    // Room beside the login window for the whole logo, above, below or to a side.
    const bool room = loginPlace.top() >= logo->height() || screen.height() - loginPlace.bottom() > logo->height()
        || loginPlace.left() >= logo->width() || screen.width() - loginPlace.right() > logo->width();
    SCOPED_TRACE(QStringLiteral("%1x%2").arg(screen.width()).arg(screen.height()).toStdString());
    ASSERT_TRUE(room) << "a screen this test has no case for";
    ASSERT_TRUE(logo->isVisible());
    EXPECT_FALSE(onScreen(logo).intersects(loginPlace));
    for (int i = 0; i < 120; ++i) {
        clock().advance(400ms);
        ASSERT_TRUE(logo->isVisible()) << i;
        ASSERT_FALSE(onScreen(logo).intersects(loginPlace)) << i;
    }
}

} // namespace
} // namespace cafe::client::test
