/*
 * Drives the main window with a hand-moved clock and a scripted engine, so that polling, blinking,
 * retries, start-up and closing can be checked to the millisecond without waiting or a database.
 * The script gives results and failures by method name plus one result table; the window's
 * getters, the counted hooks and the recorded questions show what it made of them. Tests write
 * their settings before initMainWindow, which starts the timers, and then advance the clock or
 * call the event handlers. Two further tests need no window: one for the waits between retries,
 * one for reading a colour setting.
 */
#include "CounterMainSupport.h"
#include "RecordingEngine.h"

#include "admin/core/AdminSettings.h"
#include "admin/core/MainWindow.h"
#include "testsupport/LocaleGuard.h"
#include "testsupport/ManualClock.h"

#include <gtest/gtest.h>

using namespace std::chrono_literals;

namespace cafe::admin {
namespace {

using test::AnsweringPrompter;
using test::RecordingEngine;

// Fixture with a working default script: ten computers, three users logged in and a current rate
// between minimum and maximum. A test overrides single results or adds failures, before
// initMainWindow to affect start-up, after it to affect later ticks.
class MainWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        RecordingEngine::install();
        auto& r = RecordingEngine::script().results;
        r.insert(QStringLiteral("countComputers"), 10);
        r.insert(QStringLiteral("countMinWarehouseQuantity"), 50);
        // Rates are scripted per minute, while the window shows them per hour and its gauge counts
        // in hundredths: 0.02 becomes 1.2 per hour and 120 on the gauge, 0.03 becomes 180.
        r.insert(QStringLiteral("getMinRate"), 0.02);
        r.insert(QStringLiteral("getMaxRate"), 0.05);
        r.insert(QStringLiteral("getCurrentRate"), 0.03);
        r.insert(QStringLiteral("countUsersLoggedIn"), 3);
        r.insert(QStringLiteral("createRateDisplay"), QStringLiteral("1,80 €/h"));
        // The hooks are replaced by counters, so a test can tell how often the window beeped,
        // opened the order list or asked to quit.
        main.hooks().beep = [this] { ++beeps; };
        main.hooks().showOpenOrders = [this] { ++openOrderLists; };
        main.hooks().quit = [this] { ++quits; };
    }

    // One row is one waiting order. The table stays in the script until replaced, so later polls
    // find the same order again.
    void oneOpenOrder()
    {
        RecordingEngine::script().table = ResultTable({QStringLiteral("ID")}, {{1}});
    }
    // Counts the engine calls of that name since the script began, those made by initMainWindow
    // included; compare with an earlier count to measure a single step.
    int calls(const QString& method) const { return int(RecordingEngine::script().methods().count(method)); }

    cafe::test::LocaleGuard locale{"de_DE"};
    test::CounterState state;
    // Time stands still unless a test advances it, so times written by the window can be compared
    // exactly.
    cafe::test::ManualClock clock{QDateTime(QDate(2004, 5, 13), QTime(9, 15))};
    AnsweringPrompter prompter;
    modDataAccess data{prompter};
    // Constructed before SetUp installs the recording engine and fills the script. The scripted
    // values take effect because they are read from initMainWindow on, so engine reads do not
    // belong in the constructor.
    MainWindow main{clock, prompter, data};
    int beeps = 0;
    int openOrderLists = 0;
    int quits = 0;
};

TEST_F(MainWindowTest, AnOpenOrderBlinksWithinOnePollAndBeepsOncePerSecond)
{
    AdminSettings::writeTimerInterval(15000);
    oneOpenOrder();
    main.initMainWindow();
    EXPECT_FALSE(main.picNewOrderVisible());

    // The waiting order does not blink right after the start, only from the first tick of the poll
    // on. The two steps pin the edge: still quiet at 14999 ms, blinking at 15000.
    clock.advance(14999ms);
    EXPECT_FALSE(main.TimerBlink().isEnabled());
    clock.advance(1ms);
    EXPECT_TRUE(main.TimerBlink().isEnabled());
    EXPECT_EQ(main.txtQueue(), QStringLiteral("Offen: 1"));

    std::vector<bool> shown;
    // Four half seconds give on, off, on, off. Two beeps in these two seconds make one per full
    // blink, not one per change. The order status picture is the opposite of the new-order picture
    // at each step.
    for (int i = 0; i < 4; ++i) {
        clock.advance(500ms);
        shown.push_back(main.picNewOrderVisible());
        EXPECT_EQ(main.newOrderNoticeVisible(), main.picNewOrderVisible());
        EXPECT_NE(main.picOrderStatusVisible(), main.picNewOrderVisible());
    }
    EXPECT_EQ(shown, (std::vector<bool>{true, false, true, false}));
    EXPECT_EQ(beeps, 2);
}

TEST_F(MainWindowTest, WithoutBeepOnNewOrderTheNoticeBlinksSilently)
{
    AdminSettings::writeTimerInterval(15000);
    AdminSettings::writeBeepOnNewOrder(false);
    oneOpenOrder();
    main.initMainWindow();
    // Fifteen seconds to the first poll and two of blinking, the span in which the test above
    // counts two beeps.
    clock.advance(17s);
    EXPECT_TRUE(main.TimerBlink().isEnabled());
    EXPECT_EQ(beeps, 0);
}

TEST_F(MainWindowTest, AClickStopsTheBlinkingAndTheNextPollStartsItAgain)
{
    AdminSettings::writeTimerInterval(15000);
    oneOpenOrder();
    main.initMainWindow();
    // The poll comes at 15 s and the first blink half a second later, so the picture is showing
    // when it is clicked.
    clock.advance(15500ms);
    ASSERT_TRUE(main.picNewOrderVisible());

    main.picNewOrder_Click();
    EXPECT_FALSE(main.TimerBlink().isEnabled());
    EXPECT_FALSE(main.picNewOrderVisible());
    EXPECT_TRUE(main.picOrderStatusVisible());
    EXPECT_FALSE(main.newOrderNoticeVisible());
    EXPECT_EQ(openOrderLists, 1);

    // The click leaves the poll's rhythm alone. The clock moves from 15.5 to 29.5 s, just short of
    // the tick at 30 s, and the next second passes it; the order is still in the table, so
    // blinking resumes.
    clock.advance(14s);
    EXPECT_FALSE(main.TimerBlink().isEnabled());
    clock.advance(1s);
    EXPECT_TRUE(main.TimerBlink().isEnabled());

    // The notice itself acknowledges the same way.
    clock.advance(500ms);
    main.newOrderNotice_Click();
    EXPECT_FALSE(main.newOrderNoticeVisible());
    EXPECT_EQ(openOrderLists, 2);
}

TEST_F(MainWindowTest, ThePollThatFindsNoOrderWaitingEndsTheBlinkingAndAFailedOneLeavesIt)
{
    AdminSettings::writeTimerInterval(15000);
    oneOpenOrder();
    main.initMainWindow();
    clock.advance(15500ms);
    ASSERT_TRUE(main.newOrderNoticeVisible());

    // The poll's read fails: the order may still wait.
    RecordingEngine::script().failures.insert(QStringLiteral("getOpenOrders"), {3, QStringLiteral("weg")});
    // Passes the tick at 30 s, which fails. A failed read says nothing about the orders, so the
    // blinking has to go on.
    clock.advance(15s);
    EXPECT_FALSE(prompter.asked.empty()) << "the failure is told";
    EXPECT_TRUE(main.TimerBlink().isEnabled());

    // Paid meanwhile, not acknowledged: no order waits any more.
    RecordingEngine::script().failures.clear();
    // A table with its column but no rows: a successful read that finds nothing, unlike the
    // failure before.
    RecordingEngine::script().table = ResultTable(QStringList{QStringLiteral("ID")});
    clock.advance(15s);
    EXPECT_FALSE(main.TimerBlink().isEnabled());
    EXPECT_FALSE(main.newOrderNoticeVisible());
    EXPECT_FALSE(main.picNewOrderVisible());
    EXPECT_EQ(main.txtQueue(), QStringLiteral("Offen: 0"));
    // The blinking has already beeped, so silence is measured against the count reached here, not
    // against zero.
    const int beepsThen = beeps;
    clock.advance(2s);
    EXPECT_EQ(beeps, beepsThen);
    // The blinking ended by itself, without a click, so the order list must not have been opened.
    EXPECT_EQ(openOrderLists, 0);
}

TEST_F(MainWindowTest, WithoutALoadIntervalThePanelsFollowAtTheOrderPollsInterval)
{
    main.initMainWindow();
    EXPECT_EQ(main.panelText(1), QStringLiteral("Eingeloggte User: 3"));
    EXPECT_EQ(main.panelText(2), QStringLiteral("Rate: 1,80 €/h"));
    const QString rateText = main.panelText(2);

    RecordingEngine::script().results.insert(QStringLiteral("countUsersLoggedIn"), 5);
    RecordingEngine::script().results.insert(QStringLiteral("getCurrentRate"), 0.04);
    // No interval is set in this test, and the panels follow after 60 s: nothing changes at 59 s,
    // both panels at the next second.
    clock.advance(59s);
    EXPECT_EQ(main.panelText(1), QStringLiteral("Eingeloggte User: 3"));
    EXPECT_EQ(main.panelText(2), rateText);
    clock.advance(1s);
    EXPECT_EQ(main.panelText(1), QStringLiteral("Eingeloggte User: 5"));
    // 0.04 per minute is 2,40 per hour. The scripted createRateDisplay still says 1,80, so the
    // refreshed text has to come from the current rate.
    EXPECT_TRUE(main.panelText(2).contains(QStringLiteral("2,40 €/h"))) << main.panelText(2).toStdString();
    EXPECT_EQ(main.ProgressCafeLoad().value(), 5);
}

TEST_F(MainWindowTest, ALoadIntervalRefreshesTheGaugesAndPanels)
{
    AdminSettings::writeUpdateLoadInterval(1000);
    main.initMainWindow();
    RecordingEngine::script().results.insert(QStringLiteral("countUsersLoggedIn"), 12);
    RecordingEngine::script().results.insert(QStringLiteral("getCurrentRate"), 0.04);
    clock.advance(1s);
    // More accounts than computers: the gauge stops at its maximum, the panel shows the count.
    EXPECT_EQ(main.ProgressCafeLoad().value(), 10);
    EXPECT_EQ(main.panelText(1), QStringLiteral("Eingeloggte User: 12"));
    // 0.04 times 60 minutes, in hundredths: 240, within the gauge's range of 120 to 300.
    EXPECT_EQ(main.ProgressCurrentRate().value(), 240);
}

TEST_F(MainWindowTest, ClosingAsksAndOnlyYesEndsTheWorkTimeEntry)
{
    main.initMainWindow();
    // With No the close is refused before the engine is called, so the work time entry stays open
    // and the program goes on.
    prompter.answers = {Answer::No};
    EXPECT_FALSE(main.MDIForm_QueryUnload());
    EXPECT_EQ(calls(QStringLiteral("setEmployeeLogDateEnd")), 0);
    EXPECT_EQ(quits, 0);
    EXPECT_EQ(prompter.asked.back().text, QStringLiteral("Wollen Sie das Administrationskit wirklich beenden?"));
    EXPECT_EQ(prompter.asked.back().buttons, Buttons::YesNo);
    EXPECT_EQ(prompter.asked.back().icon, Icon::Question);

    prompter.answers = {Answer::Yes};
    EXPECT_TRUE(main.MDIForm_QueryUnload());
    ASSERT_EQ(calls(QStringLiteral("setEmployeeLogDateEnd")), 1);
    // The last call recorded has to be the one that ends the work time. The assertion above makes
    // sure there is a call to look at. The clock was not moved, so the end time equals the
    // fixture's start time.
    const auto& call = RecordingEngine::script().calls.back();
    EXPECT_EQ(call.args.at(1).toInt(), 7);
    EXPECT_EQ(call.args.at(3).toString(), QStringLiteral("13.05.2004 09:15:00"));
    EXPECT_EQ(quits, 1);
}

TEST_F(MainWindowTest, AFailedWorkTimeEndKeepsTheWindowOpen)
{
    main.initMainWindow();
    // The user agrees to close, but the engine refuses. The end of the work time is written before
    // quitting, so a failure there can still keep the window open, and the engine's own message is
    // shown.
    RecordingEngine::script().failures.insert(QStringLiteral("setEmployeeLogDateEnd"), {100, QStringLiteral("kaputt")});
    prompter.answers = {Answer::Yes};
    EXPECT_FALSE(main.MDIForm_QueryUnload());
    EXPECT_EQ(quits, 0);
    EXPECT_EQ(prompter.asked.back().text, QStringLiteral("kaputt"));
    EXPECT_EQ(prompter.asked.back().icon, Icon::Critical);
}

TEST_F(MainWindowTest, AFailingPollDoesNotStackBoxesWhileOneIsOpen)
{
    AdminSettings::writeTimerInterval(1000);
    main.initMainWindow();
    RecordingEngine::script().failures.insert(QStringLiteral("getOpenOrders"), {100, QStringLiteral("weg")});
    int nested = 0;
    // Runs while a box is being answered and plays timer ticks arriving meanwhile. The counter
    // limits this to the first box; otherwise a box opened by one of these ticks would start five
    // more.
    prompter.whileOpen = [&](const Question&) {
        // Ticks that come while the box is open.
        if (++nested == 1)
            for (int i = 0; i < 5; ++i)
                main.TimerOrders_Timer();
    };
    clock.advance(1s);
    EXPECT_EQ(prompter.texts().count(QStringLiteral("weg")), 1);
    EXPECT_EQ(main.txtQueue(), QStringLiteral("Offen: ?"));
    // Closed: the next tick reports again.
    prompter.whileOpen = nullptr;
    // At an interval of one second no wait is short enough for a retry, so the second box comes
    // from the regular tick. The block on further boxes must therefore end when the first one
    // closes.
    clock.advance(1s);
    EXPECT_EQ(prompter.texts().count(QStringLiteral("weg")), 2);
}

// A failed poll is tried again soon, without a box of its own: "Offen" is known again within seconds of the database
// coming back, not at the next tick a minute later.
TEST_F(MainWindowTest, AFailedPollIsRetriedQuietlySoonAndTheCountFollowsTheDatabaseBack)
{
    AdminSettings::writeTimerInterval(60000);
    main.initMainWindow();
    RecordingEngine::script().failures.insert(QStringLiteral("getOpenOrders"), {3, QStringLiteral("weg")});
    clock.advance(60s);
    EXPECT_EQ(prompter.texts().count(QStringLiteral("weg")), 1);
    EXPECT_EQ(main.txtQueue(), QStringLiteral("Offen: ?"));
    // Includes the reads made at start-up and by the failed tick, so the next check sees just the
    // retry.
    const int reads = calls(QStringLiteral("getOpenOrders"));
    clock.advance(PollRetry::firstWait);
    EXPECT_EQ(calls(QStringLiteral("getOpenOrders")), reads + 1) << "retried";
    EXPECT_EQ(prompter.texts().count(QStringLiteral("weg")), 1) << "quietly";
    EXPECT_EQ(main.txtQueue(), QStringLiteral("Offen: ?"));

    RecordingEngine::script().failures.clear();
    oneOpenOrder();
    // The second wait is twice the first and counts from the failed retry: 5 s, then 10 s. That is
    // still far from the next regular tick, so the count can only come from the retry.
    clock.advance(2 * PollRetry::firstWait);
    EXPECT_EQ(main.txtQueue(), QStringLiteral("Offen: 1"));
    EXPECT_TRUE(main.TimerBlink().isEnabled());
    // A successful read has to stop the retry timer, or the window would go on polling beside its
    // regular rhythm.
    EXPECT_FALSE(main.TimerOrdersRetry().isEnabled());
    EXPECT_EQ(prompter.texts().count(QStringLiteral("weg")), 1);
}

// A count that the login could not read is tried again as soon.
TEST_F(MainWindowTest, ACountTheLoginCouldNotReadIsRetriedSoon)
{
    AdminSettings::writeTimerInterval(60000);
    // Set before the start, so the very first read fails. The check after one first wait shows
    // that start-up schedules a retry just as a failed tick does.
    RecordingEngine::script().failures.insert(QStringLiteral("getOpenOrders"), {3, QStringLiteral("weg")});
    main.initMainWindow();
    EXPECT_EQ(main.txtQueue(), QStringLiteral("Offen: ?"));
    RecordingEngine::script().failures.clear();
    oneOpenOrder();
    clock.advance(PollRetry::firstWait);
    EXPECT_EQ(main.txtQueue(), QStringLiteral("Offen: 1"));
}

// The retries' waits: from the first failure on, doubled each time and always shorter than the poll's interval;
// a read ends them.
TEST(PollRetryTest, WaitsDoubleBelowTheIntervalAndAReadEndsThem)
{
    using Waits = std::vector<std::optional<std::chrono::milliseconds>>;
    // At 60 s the waits run 5, 10, 20, 40; the next would be 80, past the interval, so there is
    // none and the regular poll takes over. At 8 s, 5 fits and 10 does not. At 5 s even the first
    // is out, because a wait has to be shorter than the interval, not equal. A read in between
    // starts again at 5.
    const struct {
        std::chrono::milliseconds interval;
        const char* events; // f: failed, r: read
        Waits waits;        // one per failure
    } cases[] = {
        {60s, "ffffff", {5s, 10s, 20s, 40s, std::nullopt, std::nullopt}},
        {60s, "ffrf", {5s, 10s, 5s}},
        {8s, "fff", {5s, std::nullopt, std::nullopt}},
        {5s, "ff", {std::nullopt, std::nullopt}},
        {1s, "f", {std::nullopt}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.events);
        PollRetry retry;
        Waits waits;
        // A failure adds one entry to the list, an empty one if there is no wait; a read adds
        // none. The phase stays Failing after the waits have run out and changes back only with a
        // read.
        for (const char* e = c.events; *e; ++e) {
            if (*e == 'f') {
                waits.push_back(retry.failed(c.interval));
                EXPECT_EQ(retry.phase(), PollRetry::Phase::Failing);
            } else {
                retry.read();
                EXPECT_EQ(retry.phase(), PollRetry::Phase::Reading);
            }
        }
        EXPECT_EQ(waits, c.waits);
    }
}

TEST_F(MainWindowTest, NothingReactsWhileLocked)
{
    main.initMainWindow();
    int unlockShown = 0;
    // This hook only counts and does not unlock, so the window stays locked for the rest of the
    // test.
    main.hooks().showUnlockDialog = [&] { ++unlockShown; };
    main.MnuLockApplication_Click();
    EXPECT_FALSE(main.isEnabled());
    EXPECT_EQ(unlockShown, 1);

    main.picNewOrder_Click();
    main.picOrderStatus_Click();
    main.newOrderNotice_Click();
    // Locking again while locked must not open a second unlock dialog. Closing is refused too, and
    // without the question, as the empty list of questions shows.
    main.MnuLockApplication_Click();
    EXPECT_FALSE(main.MDIForm_QueryUnload());
    EXPECT_EQ(openOrderLists, 0);
    EXPECT_EQ(unlockShown, 1);
    EXPECT_TRUE(prompter.asked.empty());
}

// ---- start-up initialisation -------------------------------------------------------------------------------

TEST_F(MainWindowTest, InitialisationExtendsTheCaptionAndStartsTheTimers)
{
    AdminSettings::writeTimerInterval(15000);
    main.initMainWindow();
    EXPECT_EQ(main.caption(), QStringLiteral("Zorvane Administrations Kit [Max.Muster @ Cafe Central]"));
    EXPECT_TRUE(prompter.asked.empty());
    EXPECT_TRUE(main.TimerOrders().isRunning());
    EXPECT_EQ(main.TimerOrders().interval(), 15000ms);
    // Its own interval unset (0): at the order poll's.
    EXPECT_TRUE(main.TimerCafeLoad().isRunning());
    // With both timers at the same interval, panels and order count are refreshed in step.
    EXPECT_EQ(main.TimerCafeLoad().interval(), 15000ms);
    // Start-up also fills the shared ModGlobal values. The rates there are per hour: 0.02 and 0.05
    // per minute become 1.2 and 3.0.
    EXPECT_EQ(ModGlobal::getOrderTimerInterval(), 15000);
    EXPECT_TRUE(ModGlobal::getBeepOnNewOrder());
    EXPECT_DOUBLE_EQ(ModGlobal::getMinimumRate(), 1.2);
    EXPECT_DOUBLE_EQ(ModGlobal::getMaximumRate(), 3.0);
    EXPECT_DOUBLE_EQ(ModGlobal::getMinimumTimeAmount(), 30);
    EXPECT_EQ(ModGlobal::getLastOrderPoll(), QStringLiteral("13.05.2004 09:15:00"));
    EXPECT_EQ(main.ProgressCafeLoad().maximum(), 10);
    // The same rates in hundredths: 120 and 300 as limits, 180 for the current 0.03.
    EXPECT_EQ(main.ProgressCurrentRate().minimum(), 120);
    EXPECT_EQ(main.ProgressCurrentRate().maximum(), 300);
    EXPECT_EQ(main.ProgressCurrentRate().value(), 180);
    EXPECT_EQ(main.backColor(), 0u);
}

// Only below a limit the cafe set: without one, goods below the default limit warn at no login.
TEST_F(MainWindowTest, LowStockWarnsOnlyBelowTheLimitTheCafeSet)
{
    struct Case {
        bool limitSet;
        int minimumStock;
        bool warns;
    };
    // The settings start empty: the case without a limit comes first.
    for (const Case& c : {Case{false, 9, false}, Case{true, 10, false}, Case{true, 9, true},
             Case{true, std::numeric_limits<int>::max(), false}}) {
        SCOPED_TRACE(testing::Message() << c.limitSet << " " << c.minimumStock);
        prompter.asked.clear();
        if (c.limitSet)
            AdminSettings::writeWarnForLowStockItem(10);
        RecordingEngine::script().results.insert(QStringLiteral("countMinWarehouseQuantity"), c.minimumStock);
        // A new window for each case, so that start-up runs from the beginning with the settings
        // as they are now.
        MainWindow fresh(clock, prompter, data);
        fresh.initMainWindow();
        ASSERT_EQ(prompter.asked.size(), c.warns ? 1u : 0u);
        if (c.warns) {
            EXPECT_EQ(prompter.asked[0].text,
                QStringLiteral("Warnung:\r\nDer Lagerbestand mindestens einer Ware ist unter der Warnungsgrenze."));
            EXPECT_EQ(prompter.asked[0].icon, Icon::Exclamation);
        }
        // The closing bracket belongs to the caption set by a completed start-up, so a warning
        // must not break off the steps after it.
        EXPECT_TRUE(fresh.caption().endsWith(QStringLiteral("]")));
    }
}

TEST_F(MainWindowTest, AnUnreadableBackColourStopsAtThatStep)
{
    // Shows the order of the steps: the order poll is already running when the colour is read,
    // while the load timer, the rates and the caption come later and are skipped. What was started
    // before is not undone, and the single box is the general one for start-up failures.
    AdminSettings::writeBACKCOLOR(QStringLiteral("abc"));
    main.initMainWindow();
    EXPECT_TRUE(main.TimerOrders().isRunning());
    EXPECT_FALSE(main.TimerCafeLoad().isEnabled());
    EXPECT_EQ(main.caption(), MainWindow::designCaption());
    EXPECT_EQ(calls(QStringLiteral("getMinRate")), 0);
    ASSERT_EQ(prompter.asked.size(), 1u);
    EXPECT_EQ(prompter.asked[0].text,
        QStringLiteral("Mindestens eine Funktion der Applikation konnte nicht konfiguriert werden.\n"
                       "Möglicherweise müssen Sie noch einige Einstellungen konfigurieren oder das Programm neu "
                       "Starten."));
    EXPECT_EQ(prompter.asked[0].icon, Icon::Critical);
}

TEST_F(MainWindowTest, RangesThatCannotHoldAreClampedWithoutFailing)
{
    // No computers and equal minimum and maximum rates would leave both gauges without a range, so
    // the window has to keep each maximum above its minimum. The current rate of 0.07 lies above
    // the range and is held at the maximum. None of this may raise a box or stop the start-up.
    RecordingEngine::script().results.insert(QStringLiteral("countComputers"), 0);
    RecordingEngine::script().results.insert(QStringLiteral("getMinRate"), 0.05);
    RecordingEngine::script().results.insert(QStringLiteral("getMaxRate"), 0.05);
    RecordingEngine::script().results.insert(QStringLiteral("getCurrentRate"), 0.07);
    main.initMainWindow();
    EXPECT_TRUE(prompter.asked.empty());
    EXPECT_GT(main.ProgressCafeLoad().maximum(), main.ProgressCafeLoad().minimum());
    EXPECT_GT(main.ProgressCurrentRate().maximum(), main.ProgressCurrentRate().minimum());
    EXPECT_EQ(main.ProgressCurrentRate().value(), main.ProgressCurrentRate().maximum());
    EXPECT_EQ(main.panelText(1), QStringLiteral("Eingeloggte User: 3"));
    EXPECT_TRUE(main.caption().endsWith(QStringLiteral("[Max.Muster @ Cafe Central]")));
}

TEST_F(MainWindowTest, AnEngineCountFailureEndsTheSequence)
{
    // This step comes after the load timer, which is already on, and before the caption, which
    // keeps its design text. The user sees the general start-up message, not the engine's "x".
    RecordingEngine::script().failures.insert(QStringLiteral("countComputers"), {100, QStringLiteral("x")});
    main.initMainWindow();
    EXPECT_EQ(main.caption(), MainWindow::designCaption());
    EXPECT_TRUE(main.TimerCafeLoad().isEnabled());
    EXPECT_EQ(prompter.texts(), QStringList{MainWindow::initFailureText()});
}

TEST(BackColourSetting, ReadsDecimalAndHexadecimalBgr)
{
    struct Case {
        const char* text;
        quint32 rgb;
    };
    // The number holds blue, green, red from high to low byte, the result red, green, blue. So
    // 255, with just the low byte set, gives 0xFF0000, and &H00FF0000& gives 0x0000FF. Anything
    // above 24 bits is dropped: &H8000000F& keeps 0F as red. The prefix may be in lower case.
    for (const Case& c : {Case{"&H00000000&", 0x000000}, Case{"255", 0xFF0000}, Case{"&H00FF0000&", 0x0000FF},
             Case{"&H8000000F&", 0x0F0000}, Case{"16777215", 0xFFFFFF}, Case{"&h0000ff00&", 0x00FF00}}) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(colorFromBackColorSetting(QString::fromLatin1(c.text)), c.rgb);
    }
    // Plain letters, an empty text, hexadecimal marks around other characters and a negative
    // number have to throw instead of yielding some colour; start-up relies on this to report an
    // unreadable setting.
    for (const char* bad : {"abc", "", "&Hxyz&", "-1"})
        EXPECT_ANY_THROW(colorFromBackColorSetting(QString::fromLatin1(bad))) << bad;
}

} // namespace
} // namespace cafe::admin
