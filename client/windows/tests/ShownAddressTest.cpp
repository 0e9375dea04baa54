/*
 * Checks which navigations ShownAddress::allows lets through once set has given it a page. One
 * table runs against two objects, one holding a web address and one a local file, and each row
 * pairs a target with its navigation kind, its frame and the expected answer. A last check asks an
 * object with no page set, which must refuse.
 */
#include "client/windows/ShownAddress.h"

#include <gtest/gtest.h>

namespace cafe::client {
namespace {

using N = ShownAddress::Navigation;

TEST(ShownAddress, OnlyTheConfiguredPageAndWhatItLoadsItself)
{
    ShownAddress web;
    web.set(QUrl(QStringLiteral("http://cafe.example/ads/offer.html")));
    ShownAddress local;
    local.set(QUrl::fromLocalFile(QStringLiteral("/srv/ads/offer.html")));
    const struct {
        const ShownAddress& shown;
        const char* url;
        // In the main frame a Redirect to another page of cafe.example passes, even over https,
        // but a Link to one fails; port 8080 fails as a Redirect too.
        N how;
        // False means a frame inside the page: there video.example passes as Other, while
        // elsewhere.example fails as Link or Form.
        bool mainFrame;
        bool allowed;
    } cases[] = {
        {web, "http://cafe.example/ads/offer.html", N::Typed, true, true},
        {web, "http://cafe.example/ads/offer.html#top", N::Link, true, true},
        {web, "http://cafe.example/ads/offer.html", N::Reload, true, true},
        {web, "http://cafe.example/ads/other.html", N::Link, true, false},
        {web, "http://elsewhere.example/", N::Link, true, false},
        {web, "http://elsewhere.example/", N::Form, true, false},
        {web, "http://elsewhere.example/", N::Other, true, false}, // window.location from the page's script
        {web, "http://elsewhere.example/", N::BackForward, true, false},
        {web, "http://cafe.example/ads/new.html", N::Redirect, true, true},
        {web, "https://cafe.example/ads/offer.html", N::Redirect, true, true},
        {web, "http://elsewhere.example/", N::Redirect, true, false},
        {web, "http://cafe.example:8080/", N::Redirect, true, false},
        {web, "file:///etc/passwd", N::Link, true, false},
        {web, "file:///etc/passwd", N::Redirect, true, false},
        {web, "file:///etc/passwd", N::Other, false, false},
        {web, "http://video.example/embed", N::Other, false, true}, // a frame the page loads
        {web, "http://elsewhere.example/", N::Link, false, false}, // the customer steering a frame
        {web, "http://elsewhere.example/", N::Form, false, false},
        {local, "file:///srv/ads/offer.html", N::Typed, true, true},
        {local, "file:///srv/ads/offer.html#a", N::Link, true, true},
        {local, "file:///srv/ads/other.html", N::Link, true, false},
        {local, "file:///etc/passwd", N::Other, false, false},
        {local, "file:///srv/ads/offer.html", N::Other, false, true},
    };
    // Rows have no names, so the message prints address, kind and frame; EXPECT lets the remaining
    // rows run after a failure.
    for (const auto& c : cases)
        EXPECT_EQ(c.shown.allows(QUrl(QString::fromLatin1(c.url)), c.how, c.mainFrame), c.allowed)
            << c.url << " how " << int(c.how) << " main " << c.mainFrame;

    // Nothing configured yet: nothing is followed.
    EXPECT_FALSE(ShownAddress().allows(QUrl(QStringLiteral("http://cafe.example/")), N::Link, true));
}

} // namespace
} // namespace cafe::client
