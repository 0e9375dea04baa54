/*
 * Checks the external call's window for its title, its price button and its refusal to close
 * early. Each test takes the host from the phone fixture and drives the window through Qt events,
 * clicks or the CallInfoView interface. The results are read from the widgets, found by object
 * name, and from the fixture's recorded screen events.
 */
#include "client/phonewindow/CallInfoWindow.h"

#include "client/phone/tests/PhoneFixture.h"
#include "client/windows/ClientTexts.h"

#include <QCoreApplication>
#include <QLabel>
#include <QToolButton>

namespace cafe::client::test {

using CallInfoWindowTest = PhoneTest;

INSTANTIATE_TEST_SUITE_P(Local, CallInfoWindowTest, ::testing::Values(Database::Backend::SQLite), cafe::test::backendName);

TEST_P(CallInfoWindowTest, ActivationRendersTheTitleThenSetsTheVersionCaption)
{
    CallInfoWindow window(phone->host());
    for (const char* name : {"lblCalltime", "lblCallCost", "lblNumberInfo", "Picture", "Container"})
        EXPECT_NE(window.findChild<QWidget*>(QString::fromLatin1(name)), nullptr) << name;
    EXPECT_TRUE(window.windowFlags().testFlag(Qt::WindowStaysOnTopHint));

    // The fields of a table entry are joined by character 2: a number, the window's name in
    // capitals, the text.
    const QChar s(2);
    const QStringList table{QStringLiteral("1") + s + QStringLiteral("FRMCALLINFO") + s + QStringLiteral("Anruf")};
    // Proves that the table does change the title, so the check after activation shows the caption
    // replacing it.
    renderCallInfoTexts(&window, table);
    EXPECT_EQ(window.windowTitle(), QStringLiteral("Anruf"));

    state().setLanguageTable(table);
    QEvent activate(QEvent::WindowActivate);
    // sendEvent() delivers before it returns, so no event loop is needed.
    QCoreApplication::sendEvent(&window, &activate);
    EXPECT_EQ(window.windowTitle(), phoneStandardCaption());
}

TEST_P(CallInfoWindowTest, ThePricePictureShowsThePriceListUnderTheHourglass)
{
    CallInfoWindow window(phone->host());
    auto* picture = window.findChild<QToolButton*>(QStringLiteral("picPriceInfo"));
    ASSERT_NE(picture, nullptr);
    // Drops what the setup recorded, as the whole list is compared.
    screens.events.clear();
    picture->click();
    EXPECT_EQ(screens.events, (QStringList{"busy", "prefixList:2", "normalPointer"}));
}

TEST_P(CallInfoWindowTest, OnlyTheCallsEndClosesTheWindow)
{
    auto view = CallInfoWindow::open(phone->host());
    auto* window = dynamic_cast<CallInfoWindow*>(view.get());
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(window->isVisible());
    view->setNumberInfo(QStringLiteral("00491234 0,60 €/min."));
    EXPECT_EQ(window->findChild<QLabel*>(QStringLiteral("lblNumberInfo"))->text(), QStringLiteral("00491234 0,60 €/min."));
    // The refused close leaves the window visible; after closeWindow() it is hidden but still
    // owned by view, so it can be asked.
    window->close();
    EXPECT_TRUE(window->isVisible());
    view->closeWindow();
    EXPECT_FALSE(window->isVisible());
}

} // namespace cafe::client::test
