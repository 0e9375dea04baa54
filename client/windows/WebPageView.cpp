#include "client/windows/PageView.h"

#ifdef CAFE_HAVE_WEBENGINE
#include <QUrl>
#include <QWebEnginePage>
#include <QWebEngineView>
#endif

namespace cafe::client {

#ifdef CAFE_HAVE_WEBENGINE
namespace {

// A page whose new windows (pop-ups, target=_blank) are refused: createWindow answers nothing.
class NoPopupPage final : public QWebEnginePage {
public:
    using QWebEnginePage::QWebEnginePage;

protected:
    QWebEnginePage* createWindow(WebWindowType) override { return nullptr; }
};

class WebPageView final : public PageView {
public:
    explicit WebPageView(QWidget* parent) : m_view(new QWebEngineView(parent))
    {
        m_view->setObjectName(QStringLiteral("WebBrowser"));
        m_view->setPage(new NoPopupPage(m_view));
    }
    QWidget* widget() override { return m_view; }
    void open(const QString& address) override { m_view->setUrl(QUrl::fromUserInput(address)); }
    void stop() override { m_view->stop(); }

private:
    QWebEngineView* m_view;
};

} // namespace
#endif

PageViewFactory defaultPageViewFactory()
{
#ifdef CAFE_HAVE_WEBENGINE
    return [](QWidget* parent) -> std::unique_ptr<PageView> { return std::make_unique<WebPageView>(parent); };
#else
    return [](QWidget* parent) { return makeTextPageView(parent); };
#endif
}

} // namespace cafe::client
