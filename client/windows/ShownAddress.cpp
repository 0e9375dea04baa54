#include "client/windows/ShownAddress.h"

namespace cafe::client {

namespace {

QUrl withoutFragment(const QUrl& url)
{
    return url.adjusted(QUrl::RemoveFragment | QUrl::NormalizePathSegments | QUrl::StripTrailingSlash);
}

bool sameOrigin(const QUrl& a, const QUrl& b)
{
    return a.scheme() == b.scheme() && a.host().compare(b.host(), Qt::CaseInsensitive) == 0
        && a.port(-1) == b.port(-1);
}

// A site that answers its plain address with its secure one stays the same site.
bool secureUpgrade(const QUrl& from, const QUrl& to)
{
    return from.scheme() == QLatin1String("http") && to.scheme() == QLatin1String("https")
        && from.host().compare(to.host(), Qt::CaseInsensitive) == 0 && from.port(80) == 80 && to.port(443) == 443;
}

} // namespace

void ShownAddress::set(const QUrl& address)
{
    m_address = address;
}

bool ShownAddress::isShownPage(const QUrl& url) const
{
    return m_address.isValid() && withoutFragment(url) == withoutFragment(m_address);
}

bool ShownAddress::fileAllowed(const QUrl& url) const
{
    return m_address.isLocalFile() && url.isLocalFile() && url.toLocalFile() == m_address.toLocalFile();
}

bool ShownAddress::allows(const QUrl& url, Navigation how, bool mainFrame) const
{
    if (url.isLocalFile() && !fileAllowed(url))
        return false;
    if (mainFrame) {
        if (isShownPage(url))
            return true;
        return how == Navigation::Redirect && (sameOrigin(url, m_address) || secureUpgrade(m_address, url));
    }
    // A frame of the page loads what the page asks for, but the customer does not steer it.
    switch (how) {
    case Navigation::Link:
    case Navigation::Form:
    case Navigation::BackForward:
    case Navigation::Typed:
        return false;
    default:
        return true;
    }
}

} // namespace cafe::client
