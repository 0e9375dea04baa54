// The real page view under a private X server: a page's pop-up never opens.
#include "client/windows/PageView.h"
#include "testsupport/WaitFor.h"
#include "testsupport/XvfbServer.h"

#include <QApplication>
#include <QTemporaryDir>
#include <QTest>
#include <QTextStream>

#ifdef CAFE_HAVE_WEBENGINE
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineSettings>
#include <QWebEngineView>
#endif

#include <gtest/gtest.h>

#include <unistd.h>

namespace {

#ifdef CAFE_HAVE_WEBENGINE
TEST(PageView, APagesPopupNeverOpens)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString file = dir.filePath(QStringLiteral("offer.html"));
    {
        // The block closes the file before the view loads it.
        QFile page(file);
        ASSERT_TRUE(page.open(QIODevice::WriteOnly));
        // The page keeps what window.open returned in window.popup, for the script below to ask
        // about. The stream is a temporary and writes its text out at the end of this statement.
        QTextStream(&page) << "<html><body><h1>Angebot</h1>"
                              "<script>window.popup = window.open('about:blank', '_blank');</script></body></html>";
    }
    // Allowed here, so that a page under the default profile's settings is not kept from its
    // pop-up by this switch alone.
    QWebEngineProfile::defaultProfile()->settings()->setAttribute(QWebEngineSettings::JavascriptCanOpenWindows, true);
    QWidget window;
    auto view = cafe::client::defaultPageViewFactory()(&window);
    auto* web = qobject_cast<QWebEngineView*>(view->widget());
    ASSERT_TRUE(web);
    window.resize(400, 300);
    view->widget()->resize(400, 300);
    window.show();
    // Stays false when the load fails, so a failed load ends in the timeout below.
    bool loaded = false;
    QObject::connect(web, &QWebEngineView::loadFinished, [&](bool ok) { loaded = ok; });
    view->open(file);
    ASSERT_TRUE(QTest::qWaitFor([&] { return loaded; }, cafe::test::ProgramWaitMs));
    // The answer comes later through the event loop; empty means that it has not come yet.
    std::optional<QString> state;
    web->page()->runJavaScript(
        QStringLiteral("window.popup === null ? 'null' : (window.popup.closed ? 'closed' : 'open')"),
        [&](const QVariant& v) { state = v.toString(); });
    ASSERT_TRUE(QTest::qWaitFor([&] { return state.has_value(); }, cafe::test::ProgramWaitMs));
    // A refused pop-up reads 'null' and one shut again reads 'closed': both pass.
    EXPECT_NE(*state, QStringLiteral("open"));
    int views = 0;
    // findChildren leaves out the widget it is called on, so a view that is itself a top-level
    // window is added separately. The test's window with its one view gives 1 + 0 = 1; a pop-up
    // with a view of its own would make it 2.
    for (QWidget* w : QApplication::topLevelWidgets())
        views += w->findChildren<QWebEngineView*>().size() + (qobject_cast<QWebEngineView*>(w) ? 1 : 0);
    EXPECT_EQ(views, 1);
}
#else
// The same name as in the other build, so the list of tests does not depend on WebEngine.
TEST(PageView, APagesPopupNeverOpens)
{
    GTEST_SKIP() << "built without Qt WebEngine";
}
#endif

} // namespace

int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    // CTest lists the tests as it starts: that needs no X server.
    if (GTEST_FLAG_GET(list_tests))
        return RUN_ALL_TESTS();
    // Made before the application and so destroyed after it: the display outlasts its client.
    cafe::test::XvfbServer xvfb;
    if (xvfb.display().isEmpty()) {
        std::fprintf(stderr, "no Xvfb: skipped\n");
        // Zero, so a machine without Xvfb does not count as a failure.
        return 0;
    }
    // The environment has to be complete before QApplication is made, which picks its platform and
    // display in its constructor.
    qputenv("DISPLAY", xvfb.display());
    qputenv("QT_QPA_PLATFORM", "xcb");
    // The browser's sandbox cannot run as root, and the virtual server has no GPU.
    if (::geteuid() == 0)
        qputenv("QTWEBENGINE_CHROMIUM_FLAGS", "--no-sandbox --disable-gpu");
    else
        qputenv("QTWEBENGINE_CHROMIUM_FLAGS", "--disable-gpu");
    // Takes effect only when set before the application is made; WebEngine needs the shared
    // contexts.
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    return RUN_ALL_TESTS();
}
