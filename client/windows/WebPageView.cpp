/*
 * Supplies the default factory for page views: a web engine view where CAFE_HAVE_WEBENGINE is
 * defined, the text view otherwise. In the web build, open() records the address in the page's
 * ShownAddress and then loads it, and the page puts each navigation request to that same object.
 * The web views share one profile.
 */
#include "client/windows/PageView.h"

#ifdef CAFE_HAVE_WEBENGINE
#include "client/windows/ShownAddress.h"

#include <QUrl>
#include <QWebEngineDownloadRequest>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineView>
#endif

namespace cafe::client {

#ifdef CAFE_HAVE_WEBENGINE
namespace {

// The page views' own profile: nothing of a customer's visit is kept on disk, and no download starts.
QWebEngineProfile* showOnlyProfile()
{
    // Made once, on the first call, and not deleted, so it outlives the pages that use it, as the
    // engine requires.
    static QWebEngineProfile* profile = [] {
        auto* p = new QWebEngineProfile(); // off the record
        QObject::connect(p, &QWebEngineProfile::downloadRequested,
            [](QWebEngineDownloadRequest* download) { download->cancel(); });
        return p;
    }();
    return profile;
}

// Redirect must stay distinct: in the main frame it alone may leave the shown page, and only
// within its origin or from http to https.
ShownAddress::Navigation navigationOf(QWebEnginePage::NavigationType type)
{
    using N = ShownAddress::Navigation;
    switch (type) {
    case QWebEnginePage::NavigationTypeLinkClicked: return N::Link;
    case QWebEnginePage::NavigationTypeTyped: return N::Typed;
    case QWebEnginePage::NavigationTypeFormSubmitted: return N::Form;
    case QWebEnginePage::NavigationTypeBackForward: return N::BackForward;
    case QWebEnginePage::NavigationTypeReload: return N::Reload;
    case QWebEnginePage::NavigationTypeRedirect: return N::Redirect;
    default: return N::Other;
    }
}

// A page that only shows: it stays on its address, opens no window, no file chooser and no dialog.
class ShowOnlyPage final : public QWebEnginePage {
public:
    using QWebEnginePage::QWebEnginePage;
    ShownAddress shown;

protected:
    QWebEnginePage* createWindow(WebWindowType) override { return nullptr; }
    bool acceptNavigationRequest(const QUrl& url, NavigationType type, bool isMainFrame) override
    {
        // With a page shown, a clicked link to its own fragment passes, while one to another page
        // of the same site is refused.
        return shown.allows(url, navigationOf(type), isMainFrame);
    }
    QStringList chooseFiles(FileSelectionMode, const QStringList&, const QStringList&) override { return {}; }
    void javaScriptAlert(const QUrl&, const QString&) override {}
    bool javaScriptConfirm(const QUrl&, const QString&) override { return false; }
    bool javaScriptPrompt(const QUrl&, const QString&, const QString&, QString*) override { return false; }
};

class WebPageView final : public PageView {
public:
    explicit WebPageView(QWidget* parent) : m_view(new QWebEngineView(parent))
    {
        m_view->setObjectName(QStringLiteral("WebBrowser"));
        m_view->setContextMenuPolicy(Qt::NoContextMenu);
        // A child of the view, so it goes when the view does.
        m_page = new ShowOnlyPage(showOnlyProfile(), m_view);
        m_view->setPage(m_page);
    }
    QWidget* widget() override { return m_view; }
    void open(const QString& address) override
    {
        const QUrl url = QUrl::fromUserInput(address);
        // Set before the load: the request that setUrl raises is checked against this address, and
        // the former one would refuse it.
        m_page->shown.set(url);
        m_view->setUrl(url);
    }
    void stop() override { m_view->stop(); }

private:
    QWebEngineView* m_view;
    ShowOnlyPage* m_page;
};

} // namespace
#endif

// The factory captures nothing, so it can be copied freely; each call makes a new view.
PageViewFactory defaultPageViewFactory()
{
#ifdef CAFE_HAVE_WEBENGINE
    return [](QWidget* parent) -> std::unique_ptr<PageView> { return std::make_unique<WebPageView>(parent); };
#else
    return [](QWidget* parent) { return makeTextPageView(parent); };
#endif
}

} // namespace cafe::client
