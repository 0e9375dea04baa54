// The real page view under a private X server: a page stays on its address, reads no other file, opens no
// dialog, no file chooser, no download and no context menu, whatever the customer or the page's script does.
#include "client/windows/PageView.h"
#include "testsupport/WaitFor.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QMenu>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QTest>
#include <QTextStream>

#ifdef CAFE_HAVE_WEBENGINE
#include <QWebEngineDownloadRequest>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineView>
#endif

#include <gtest/gtest.h>

#include <optional>

namespace {

#ifdef CAFE_HAVE_WEBENGINE
// Port 9 on loopback: nothing answers there, so a followed link would show an error page at that address.
constexpr char pageText[] = R"(<html><head><title>Angebot</title></head><body style="margin:0">
<a id="mark" href="#mark" style="position:absolute;left:0;top:0;width:150px;height:30px">mark</a>
<a id="passwd" href="file:///etc/passwd" style="position:absolute;left:0;top:40px;width:150px;height:30px">passwd</a>
<a id="away" href="http://127.0.0.1:9/away.html" style="position:absolute;left:0;top:80px;width:150px;height:30px">away</a>
<a id="blank" href="http://127.0.0.1:9/new.html" target="_blank" style="position:absolute;left:0;top:120px;width:150px;height:30px">blank</a>
<a id="download" href="data:application/octet-stream,secret" download="secret.bin" style="position:absolute;left:0;top:160px;width:150px;height:30px">download</a>
<input id="file" type="file" style="position:absolute;left:0;top:200px;width:200px;height:40px">
<form id="form" action="http://127.0.0.1:9/post" method="post"><input name="a" value="b"></form>
<script>
window.fileClicks = 0; window.menus = 0;
document.getElementById('file').addEventListener('click', function () { window.fileClicks++; });
document.addEventListener('contextmenu', function () { window.menus++; });
alert('Hallo'); window.confirmed = confirm('Sicher?'); window.prompted = prompt('Name?', 'x'); window.dialogsDone = true;
</script></body></html>)";

// Each test starts with a freshly written page, loaded and marked. The mark is a script variable
// that lives only as long as the document, so expectStillShown() also notices a page that was
// replaced by itself.
class ShowOnlyView : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        file = dir.filePath(QStringLiteral("offer.html"));
        QFile page(file);
        ASSERT_TRUE(page.open(QIODevice::WriteOnly));
        QTextStream(&page) << pageText;
        // Closed by hand, since `page` lives until the end of SetUp and the view reads the file
        // before that.
        page.close();
        view = cafe::client::defaultPageViewFactory()(&window);
        web = qobject_cast<QWebEngineView*>(view->widget());
        ASSERT_TRUE(web);
        window.resize(400, 300);
        web->resize(400, 300);
        window.show();
        // Clicks are given at places in the window, so it has to be on the screen first.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window, cafe::test::ProgramWaitMs));
        bool loaded = false;
        // The lambda writes to a local of SetUp. It is disconnected before the check that may
        // return early, or a later load in the test would write to a variable that is gone.
        const auto finished = QObject::connect(web, &QWebEngineView::loadFinished, [&loaded](bool ok) { loaded = ok; });
        view->open(file);
        const bool shownInTime = QTest::qWaitFor([&] { return loaded; }, cafe::test::ProgramWaitMs);
        QObject::disconnect(finished);
        ASSERT_TRUE(shownInTime);
        // Taken from the view and not built from the path, so later comparisons use the view's own
        // spelling of the address.
        shown = web->url();
        // Gone with any new document, a reload of the same page included.
        js(QStringLiteral("window.sameDocument = 7"));
    }

    // Runs a script in the page and turns the event loop until its value is back. With no answer
    // in time the test fails and an invalid QVariant is returned, which reads as 0, false or an
    // empty string.
    QVariant js(const QString& script)
    {
        std::optional<QVariant> result;
        web->page()->runJavaScript(script, [&](const QVariant& v) { result = v; });
        EXPECT_TRUE(QTest::qWaitFor([&] { return result.has_value(); }, cafe::test::ProgramWaitMs)) << script.toStdString();
        return result.value_or(QVariant());
    }

    // A real click of the mouse on the element, as the customer makes it.
    void click(const QString& id, Qt::MouseButton button = Qt::LeftButton)
    {
        // The middle of the element, measured in the page and used as a place in the widget, which
        // fits a page that is neither zoomed nor scrolled. The link `passwd` at top 40, 150 wide
        // and 30 high, gives (75, 55).
        const QVariantList box = js(QStringLiteral("(function(){var r=document.getElementById('%1')"
                                                   ".getBoundingClientRect();return [r.left+r.width/2,r.top+r.height/2];})()")
                                        .arg(id))
                                     .toList();
        ASSERT_EQ(box.size(), 2);
        // WebEngine takes its input in a child widget, the view's focus proxy; a click sent to the
        // view itself would not reach the page.
        QWidget* target = web->focusProxy() ? web->focusProxy() : web;
        QTest::mouseClick(target, button, {}, QPoint(int(box[0].toDouble()), int(box[1].toDouble())));
    }

    // The page as it was, after giving a navigation that would have been followed time to land.
    void expectStillShown()
    {
        // That nothing happens cannot be waited for with a condition, so this is a fixed time.
        QTest::qWait(1500);
        // In a new document the variable is undefined and reads as 0.
        EXPECT_EQ(js(QStringLiteral("window.sameDocument")).toInt(), 7);
        // Without the fragment, since the click on `mark` rightly leaves #mark on the address.
        EXPECT_EQ(web->url().adjusted(QUrl::RemoveFragment), shown);
        EXPECT_EQ(js(QStringLiteral("document.title")).toString(), QStringLiteral("Angebot"));
    }

    static bool anyVisible(const char* className)
    {
        // inherits() goes by the class name and takes in derived classes too. Only top-level
        // windows are looked at, and hidden ones do not count.
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->isVisible() && w->inherits(className))
                return true;
        return false;
    }

    // Members go in reverse order: the view before the window, and both before the folder with the
    // page.
    QTemporaryDir dir;
    QString file;
    QWidget window;
    std::unique_ptr<cafe::client::PageView> view;
    // The view's own widget, not owned here.
    QWebEngineView* web = nullptr;
    QUrl shown;
};

TEST_F(ShowOnlyView, LinksFormsAndScriptsLeaveTheConfiguredPageShown)
{
    // A click reaches the page: a link to a place on the page itself is followed.
    click(QStringLiteral("mark"));
    // Shows that the clicks arrive; without it, the links below could seem refused because no
    // click ever reached them.
    ASSERT_TRUE(QTest::qWaitFor([&] { return web->url().fragment() == QLatin1String("mark"); }, cafe::test::ProgramWaitMs));

    // One attempt after the other with no wait between them: all are made on the same document,
    // and one look at the end covers them all.
    click(QStringLiteral("passwd"));
    click(QStringLiteral("away"));
    click(QStringLiteral("blank"));
    // A post sent by the script, without a click of the customer.
    js(QStringLiteral("document.getElementById('form').submit()"));
    js(QStringLiteral("window.location = 'http://127.0.0.1:9/script.html'"));
    js(QStringLiteral("window.location = 'file:///etc/passwd'"));
    expectStillShown();
    int views = 0;
    // Counts the views in all windows; a second one would be the window that `blank` asked for.
    for (QWidget* w : QApplication::topLevelWidgets())
        views += w->findChildren<QWebEngineView*>().size() + (qobject_cast<QWebEngineView*>(w) ? 1 : 0);
    EXPECT_EQ(views, 1);
}

TEST_F(ShowOnlyView, ScriptDialogsFileChoosersDownloadsAndTheContextMenuDoNothing)
{
    // The page's alert, confirm and prompt returned at once, with no box: confirm said no, prompt gave nothing.
    EXPECT_TRUE(js(QStringLiteral("window.dialogsDone")).toBool());
    // A value that was never set would read as false too; the check of dialogsDone, set last in
    // the page's script, rules that out.
    EXPECT_FALSE(js(QStringLiteral("window.confirmed")).toBool());
    // Compared in the page, where null can be told from undefined.
    EXPECT_TRUE(js(QStringLiteral("window.prompted === null")).toBool());

    QWebEngineDownloadRequest* download = nullptr;
    // Only notes the request and does not accept it. Its arrival shows that the click did start a
    // download, so the cancelled state below is an answer to a real request.
    QObject::connect(web->page()->profile(), &QWebEngineProfile::downloadRequested,
        [&](QWebEngineDownloadRequest* request) { download = request; });
    // Points to the test's own folder, so a file saved there would show in the listing at the end.
    web->page()->profile()->setDownloadPath(dir.path());
    click(QStringLiteral("download"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return download != nullptr; }, cafe::test::ProgramWaitMs));
    // A cancelled download counts as finished as well, so which of the two it was is checked next.
    EXPECT_TRUE(QTest::qWaitFor([&] { return download->isFinished(); }, cafe::test::ProgramWaitMs));
    EXPECT_EQ(download->state(), QWebEngineDownloadRequest::DownloadCancelled);

    click(QStringLiteral("file"));
    // The page counted the click, so the file input was really pressed and the missing chooser
    // means something. The count of context menus does the same for the right click.
    ASSERT_TRUE(QTest::qWaitFor([&] { return js(QStringLiteral("window.fileClicks")).toInt() == 1; }, cafe::test::ProgramWaitMs));
    click(QStringLiteral("mark"), Qt::RightButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return js(QStringLiteral("window.menus")).toInt() == 1; }, cafe::test::ProgramWaitMs));
    // Its fixed wait also gives a chooser, box or menu time to come up before the checks for
    // visible ones.
    expectStillShown();
    EXPECT_EQ(js(QStringLiteral("document.getElementById('file').files.length")).toInt(), 0);
    EXPECT_FALSE(anyVisible("QFileDialog"));
    EXPECT_FALSE(anyVisible("QMessageBox"));
    EXPECT_FALSE(anyVisible("QMenu"));
    // The whole listing is compared, so a download saved under another name would be noticed too.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("offer.html")});
}
#endif

} // namespace
