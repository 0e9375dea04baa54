// The counter's main window under a real window manager (openbox on a private X server of the tester's size),
// which frames the window only after it is shown.
#include "../CounterDatabase.h"
#include "../ManagedDeskMain.h"

#include "admin/windows/CounterMain.h"
#include "admin/windows/frmMain.h"
#include "testsupport/WaitFor.h"

#include <QApplication>
#include <QScreen>
#include <QStatusBar>

#include <gtest/gtest.h>


namespace cafe::admin {
namespace {

QByteArray g_display;

class MainWindowFrameTest : public test::CounterDatabaseTest {
protected:
    void SetUp() override
    {
        if (g_display.isEmpty())
            GTEST_SKIP() << "needs Xvfb and openbox";
        CounterDatabaseTest::SetUp();
    }
};

TEST_F(MainWindowFrameTest, TheMainWindowWithItsFrameAndStatusBarFitsTheWorkArea)
{
    CounterMain counter(prompter, data, clock);
    counter.start();
    frmMain& window = counter.window();
    const QRect area = window.screen()->availableGeometry();
    ASSERT_EQ(area.size(), QSize(1280, 1024));
    const auto statusBarShown = [&] {
        const QStatusBar* bar = window.statusBar();
        return area.contains(QRect(bar->mapToGlobal(QPoint(0, 0)), bar->size()));
    };
    // The frame comes from the window manager, then the fit that takes it in: the work area's size, not a fixed one.
    const auto fitsWhole = [&] {
        const QRect frame = window.frameGeometry();
        return frame != window.geometry() && area.contains(frame) && frame.height() > area.height() - 40
            && frame.width() > area.width() - 40 && statusBarShown();
    };
    EXPECT_TRUE(cafe::test::waitFor(
        [&] {
            QCoreApplication::processEvents();
            return fitsWhole();
        },
        cafe::test::ProgramWaitMs))
        << "frame " << window.frameGeometry().top() << ".." << window.frameGeometry().bottom() << " client "
        << window.geometry().top() << ".." << window.geometry().bottom() << " width " << window.frameGeometry().width();
}

} // namespace
} // namespace cafe::admin

int main(int argc, char** argv)
{
    return cafe::admin::test::runOnManagedDesk(argc, argv, cafe::admin::g_display);
}
