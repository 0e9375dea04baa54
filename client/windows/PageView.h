#pragma once

#include <QString>

#include <functional>
#include <memory>

class QWidget;

namespace cafe::client {

// The web-browser control of the blocker and the page window: opens an address and never opens a new window.
class PageView {
public:
    virtual ~PageView() = default;
    virtual QWidget* widget() = 0;
    virtual void open(const QString& address) = 0;
    virtual void stop() = 0;
};

using PageViewFactory = std::function<std::unique_ptr<PageView>(QWidget* parent)>;

// Qt WebEngine when the build has it, else a plain view of local HTML pages.
PageViewFactory defaultPageViewFactory();
// The plain view: local files and HTML text; other addresses are named on the page, not fetched.
std::unique_ptr<PageView> makeTextPageView(QWidget* parent);

} // namespace cafe::client
