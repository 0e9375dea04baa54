#pragma once

#include <QUrl>

namespace cafe::client {

// What a page view may load: the address it was told to show and what that page loads itself. A customer at a
// locked workstation must not browse elsewhere or read the workstation's files through it.
class ShownAddress {
public:
    enum class Navigation { Link, Typed, Form, BackForward, Reload, Redirect, Other };

    // The address the view opens next; every navigation is measured against it.
    void set(const QUrl& address);
    const QUrl& address() const { return m_address; }

    // Whether the view may follow a navigation to `url` in its page (mainFrame) or in one of the page's frames.
    bool allows(const QUrl& url, Navigation how, bool mainFrame) const;

private:
    bool isShownPage(const QUrl& url) const;
    bool fileAllowed(const QUrl& url) const;

    QUrl m_address;
};

} // namespace cafe::client
