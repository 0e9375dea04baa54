// What the workstation shows, and who has its keys, in each phase of its life: the real windows behind the session.
#include "client/session/tests/SessionFixture.h"
#include "client/windows/InputLock.h"
#include "client/windows/LoginWindow.h"
#include "client/windows/PageWindows.h"
#include "client/windows/SessionWindows.h"
#include "client/windows/WidgetScreens.h"
#include "testsupport/ScriptedPrompter.h"

#include <QApplication>
#include <QLabel>

#include <gtest/gtest.h>

namespace cafe::client::test {
namespace {

// Built on the first call and the same one on every later call: Qt allows one QApplication per
// process, while SetUp runs for each test.
QApplication& testApp()
{
    // QApplication keeps a reference to argc and uses argv for as long as it lives, so these are
    // static and not locals of the first call.
    static int argc = 1;
    static char arg0[] = "client_windows_tests_phases";
    static char* argv[] = {arg0, nullptr};
    // On the heap and never deleted, so no destructor of it runs among those of the statics at
    // exit.
    static auto* app = new QApplication(argc, argv);
    return *app;
}

// Calls that answer at once until `hold` is set; then they wait until the test lets them go.
class HeldCalls : public EngineCalls {
public:
    bool hold = false;
    // The work and what follows it, in the order the calls came in.
    std::vector<std::pair<std::function<void()>, std::function<void()>>> waiting;
    // Not held, both parts run before run() returns, so a test can look at the outcome on its next
    // line. Held, neither has run yet, and the session stays in the phase that waits for them.
    void run(std::function<void()> work, std::function<void()> then) override
    {
        if (hold) {
            waiting.emplace_back(std::move(work), std::move(then));
            return;
        }
        work();
        then();
    }
    void letGo()
    {
        // Cleared first, so that a call made by one of the continuations runs at once and is not
        // held again. The list is taken out whole before the loop, which therefore walks a list
        // that no callback can change.
        hold = false;
        for (auto& [work, then] : std::exchange(waiting, {})) {
            work();
            then();
        }
    }
};

class PhaseScreensTest : public ClientSessionTest {
protected:
    void SetUp() override
    {
        // No widget can be made before the application exists.
        testApp();
        ClientSessionTest::SetUp();
        addAccount(QStringLiteral("anna"), 5.00);
    }
    void TearDown() override
    {
        // The session was given a reference to the widgets, so it goes before them.
        m_session.reset();
        m_widgets.reset();
        ClientSessionTest::TearDown();
    }
    // A session and its windows, made anew by each call. The two need each other: the session
    // takes the widgets when it is made, and attach() then gives the widgets the session. Passing
    // `calls` is what lets a test stop the session halfway through a phase.
    ClientSession& windowed()
    {
        m_widgets.emplace(WidgetScreens::Parts{clock(), prompter, phone, {}, nullptr, {}, QStringLiteral("PC1")});
        m_session.emplace(ClientServices{clock(), *m_widgets, phone, print, platform, &calls}, clientDataFolder());
        m_widgets->attach(*m_session);
        return *m_session;
    }
    WidgetScreens& widgets() { return *m_widgets; }

    HeldCalls calls;
    cafe::test::ScriptedPrompter prompter;
    NoTelephone phone;

private:
    std::optional<WidgetScreens> m_widgets;
    std::optional<ClientSession> m_session;
};
INSTANTIATE_TEST_SUITE_P(Local, PhaseScreensTest, ::testing::Values(Database::Backend::SQLite), cafe::test::backendName);

// Who is to have the keys: with Customer the input lock holds nothing; with the other two it
// holds, and its top window is the login window or the lock screen.
enum class Keys { Customer, LoginWindow, LockScreen };

TEST_P(PhaseScreensTest, EachPhaseShowsItsWindowsAndGivesTheKeysToOne)
{
    using Phase = WorkstationPhase::Phase;
    const auto login = [this](ClientSession& s) { s.doLogin(QStringLiteral("anna"), QStringLiteral("Geheim")); };
    // One row for each phase: how a new session gets there, then what is to be seen. Where `hold`
    // is set matters: for LoggingIn it comes after Main(), so the start runs through and only the
    // login waits. Set before Main(), it would leave the session in Starting.
    const struct {
        Phase phase;
        std::function<void(ClientSession&)> reach;
        bool lock;
        bool loginWindow;
        bool userWindow;
        bool outOfOrderLine;
        Keys keys;
    } phases[] = {
        // The start's reads wait on the database.
        {Phase::Starting, [this](ClientSession& s) { calls.hold = true; s.Main(); }, true, false, false, false,
            Keys::LockScreen},
        // The customer's programs are being ended.
        {Phase::Clearing, [this](ClientSession& s) { platform.holdCustomerPrograms = true; s.Main(); }, true, false,
            false, false, Keys::LockScreen},
        {Phase::Locked, [](ClientSession& s) { s.Main(); }, true, true, false, false, Keys::LoginWindow},
        {Phase::LoggingIn, [&, this](ClientSession& s) { s.Main(); calls.hold = true; login(s); }, true, true, false,
            false, Keys::LoginWindow},
        {Phase::CustomerSession, [&](ClientSession& s) { s.Main(); login(s); }, false, false, true, false,
            Keys::Customer},
        // The log-out waits on the database.
        {Phase::LoggingOut, [&, this](ClientSession& s) { s.Main(); login(s); calls.hold = true; s.doLogout(); }, true,
            false, false, false, Keys::LockScreen},
        // The desktop was not put back.
        {Phase::OutOfOrder, [this](ClientSession& s) { platform.putBack = false; s.Main(); }, true, false, false, true,
            Keys::LockScreen},
    };
    for (const auto& p : phases) {
        SCOPED_TRACE(qPrintable(WorkstationPhase::nameOf(p.phase)));
        // The rows share one fixture, and a row's `reach` may leave these switched; put back
        // before the next session is made, they cannot leak into its start.
        calls.hold = false;
        platform.holdCustomerPrograms = false;
        platform.putBack = true;
        ClientSession& s = windowed();
        p.reach(s);
        ASSERT_EQ(s.phase(), p.phase);
        EXPECT_EQ(s.faults(), 0);
        ScreenBlockerWindow* blocker = widgets().blocker();
        // A window that does not exist counts as one not shown, here and in the two checks below.
        EXPECT_EQ(blocker && blocker->isVisible(), p.lock);
        EXPECT_EQ(widgets().loginWindow() && widgets().loginWindow()->isVisible(), p.loginWindow);
        EXPECT_EQ(widgets().userWindow() && widgets().userWindow()->isVisible(), p.userWindow);
        // The label has to be both unhidden and filled to count as the line; an empty label passes
        // as no line.
        const auto* line = blocker ? blocker->findChild<QLabel*>(QStringLiteral("lblLockMessage")) : nullptr;
        EXPECT_EQ(line && !line->isHidden() && !line->text().isEmpty(), p.outOfOrderLine);
        InputLock& input = widgets().inputLock();
        switch (p.keys) {
        case Keys::Customer:
            EXPECT_FALSE(input.isHolding());
            break;
        case Keys::LoginWindow:
            EXPECT_TRUE(input.isHolding());
            EXPECT_EQ(input.top(), widgets().loginWindow());
            break;
        case Keys::LockScreen:
            EXPECT_TRUE(input.isHolding());
            EXPECT_EQ(input.top(), blocker);
            break;
        }
        // What was held lands; the ends held come back.
        calls.letGo();
        // Cleared before the callbacks run, so that an end asked for by one of them is not held in
        // turn.
        platform.holdCustomerPrograms = false;
        // The list is emptied before it is walked, and an end that was asked for without a
        // callback is skipped.
        for (auto& done : std::exchange(platform.heldEnds, {}))
            if (done)
                done(true);
    }
}

} // namespace
} // namespace cafe::client::test
