/*
 * Shows a page in a QTextBrowser behind the PageView interface: an address that names an existing
 * local file is rendered from it, any other appears as its own text, large and centred.
 */
#include "client/windows/PageView.h"

#include <QFileInfo>
#include <QTextBrowser>
#include <QUrl>

namespace cafe::client {
namespace {

class TextPageView final : public PageView {
public:
    explicit TextPageView(QWidget* parent) : m_view(new QTextBrowser(parent))
    {
        m_view->setObjectName(QStringLiteral("WebBrowser"));
        // Links stay on the page: no other program and no window opens from it.
        m_view->setOpenLinks(false);
        m_view->setOpenExternalLinks(false);
        m_view->setContextMenuPolicy(Qt::NoContextMenu);
        m_view->setFrameShape(QFrame::NoFrame);
    }
    QWidget* widget() override { return m_view; }
    void open(const QString& address) override
    {
        const QUrl url = QUrl::fromUserInput(address);
        // A missing file or a directory fails isFile() and falls through to the text below, as a
        // web address does.
        if (url.isLocalFile() && QFileInfo(url.toLocalFile()).isFile()) {
            m_view->setSource(url);
            return;
        }
        // Escaped, so markup in the address shows as characters.
        m_view->setHtml(QStringLiteral("<p style='font-size:20pt;text-align:center'>%1</p>")
                            .arg(address.toHtmlEscaped()));
    }
    void stop() override {}

private:
    // Belongs to its Qt parent; this object doesn't delete it.
    QTextBrowser* m_view;
};

} // namespace

std::unique_ptr<PageView> makeTextPageView(QWidget* parent)
{
    return std::make_unique<TextPageView>(parent);
}

} // namespace cafe::client
