/*
 * Tests the telephone that works through another program's window, with real X client messages on
 * a private Xvfb display. A test writes a line to the call file, lets a simulated second pass and
 * then counts what the program's window has received. Server, X client, registry and phone build
 * on one another, so they are created in that order and taken down in reverse. The session comes
 * last because it is bound to the phone.
 */
#include "client/phone/tests/PhoneFixture.h"

#include "platform/windows/XcbWindowRegistry.h"
#include "testsupport/XTestClient.h"
#include "testsupport/XvfbServer.h"

namespace cafe::client::test {

// The external program's window on a private X server: a window of the test's own, class and title "HelloWorld",
// reached through the real window registry.
class ExternalPhoneXTest : public PhoneTest {
protected:
    // A failed ASSERT here leaves SetUp and GoogleTest then skips the test body, so no test runs
    // without a display.
    void SetUp() override
    {
        PhoneTest::SetUp();
        server = std::make_unique<cafe::test::XvfbServer>();
        ASSERT_FALSE(server->display().isEmpty()) << "Xvfb did not start";
        client = std::make_unique<cafe::test::XTestClient>(server->display());
        registry = std::make_unique<XcbWindowRegistry>(server->display());
        ASSERT_TRUE(registry->isConnected());
        setUseZorvaneAsTelClientSetting(false);
        // emplace destroys the ClientPhone that the base fixture built on the fake registry. The
        // session therefore has to be made and attached again afterwards. The factory returns
        // null, so there is no call window to look at here.
        phone.emplace(screens, *registry, [] { return std::unique_ptr<CallInfoView>(); });
        makeSessionWith();
    }

    void TearDown() override
    {
        // The base goes first: it destroys the phone, which was built on a reference to *registry.
        PhoneTest::TearDown();
        registry.reset();
        client.reset();
        server.reset();
    }

    xcb_window_t program(const char* title)
    {
        return client->window({title, "HelloWorld", "HelloWorld", 4321});
    }

    // The client messages the window has got: WM_USER and WM_DELETE_WINDOW counted apart.
    std::pair<int, int> received(xcb_window_t w)
    {
        int user = 0, close = 0;
        const xcb_atom_t wmUser = client->atom("WM_USER");
        const xcb_atom_t protocols = client->atom("WM_PROTOCOLS");
        const xcb_atom_t deleteWindow = client->atom("WM_DELETE_WINDOW");
        // WM_DELETE_WINDOW is not a message type of its own. It arrives as the data word of a
        // WM_PROTOCOLS message, so both values have to match.
        for (const auto& [type, word] : client->receivedClientMessages(w)) {
            if (type == wmUser)
                ++user;
            else if (type == protocols && word == deleteWindow)
                ++close;
        }
        return {user, close};
    }

    void event(const QString& line, const QString& number)
    {
        // The same path as the call file setting of PhoneTest::SetUp. Truncating leaves one line
        // in the file, such as "1;x;00491234" with CR LF.
        QFile file(dataFolder() + QStringLiteral("/call.txt"));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write((line + QStringLiteral(";x;") + number + QStringLiteral("\r\n")).toLatin1());
        file.close();
        seconds(1);
    }

    std::unique_ptr<cafe::test::XvfbServer> server;
    std::unique_ptr<cafe::test::XTestClient> client;
    std::unique_ptr<XcbWindowRegistry> registry;
};

INSTANTIATE_TEST_SUITE_P(Local, ExternalPhoneXTest, ::testing::Values(Database::Backend::SQLite), cafe::test::backendName);

TEST_P(ExternalPhoneXTest, AHangUpWithThreeEntriesSendsFourUserRequests)
{
    const xcb_window_t w = program("HelloWorld");
    addAccount(QStringLiteral("anna"), 20);
    startAndLogin(QStringLiteral("anna"));
    event(QStringLiteral("1"), QStringLiteral("00491234"));
    event(QStringLiteral("2"), QStringLiteral("00491234"));
    event(QStringLiteral("3"), QStringLiteral("00331234"));
    event(QStringLiteral("1"), QStringLiteral("00491234"));
    event(QStringLiteral("2"), QStringLiteral("00491234"));
    ASSERT_EQ(phone->external().entries().size(), 3u);
    EXPECT_EQ(received(w), std::make_pair(0, 0));
    // Nothing is sent while the calls run; the logout alone brings the four requests, one more
    // than there are entries.
    ASSERT_TRUE(session().doLogout());
    deliver();
    EXPECT_EQ(received(w), std::make_pair(4, 0));
}

TEST_P(ExternalPhoneXTest, CallsNotAllowedCloseTheProgramWithAMessage)
{
    const xcb_window_t w = program("HelloWorld");
    addAccount(QStringLiteral("anna"), 20);
    setIPCallEnableSetting(false);
    startAndLogin(QStringLiteral("anna"));
    // Two simulated seconds give two close requests and two messages.
    seconds(2);
    EXPECT_EQ(received(w), std::make_pair(0, 2));
    EXPECT_EQ(screens.messages.count(QStringLiteral("MSG_IPCALLS_NOT_ALLOWED")), 2);
}

TEST_P(ExternalPhoneXTest, WithoutTheProgramsWindowNothingIsSent)
{
    const xcb_window_t other = program("Hello World"); // the class alone is not the program
    addAccount(QStringLiteral("anna"), 20);
    setIPCallEnableSetting(false);
    startAndLogin(QStringLiteral("anna"));
    seconds(2);
    setIPCallEnableSetting(true);
    event(QStringLiteral("1"), QStringLiteral("0999")); // no price: a hang-up
    ASSERT_TRUE(session().doLogout());
    deliver();
    EXPECT_EQ(received(other), std::make_pair(0, 0));
    // Comparing the whole list also proves that calls not allowed gave no message while the window
    // was missing.
    EXPECT_EQ(screens.messages, QStringList{QStringLiteral("CALL_NUMBER_NOT_DEFINED")});
}

} // namespace cafe::client::test
