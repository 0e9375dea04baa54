/*
 * Tests the client's own telephone from the dial button to the account, the call log file and the
 * database. The phone window's controller dials on a simulated line, the test plays the line's
 * replies and call states, and simulated seconds drive charging, sounds and bookings. A cost first
 * grows as pending money and leaves the account later with a booking, so tests compare both. Most
 * expected amounts follow from the fixture's price of 0.60 a minute, which is 0.01 a second, and
 * its server delay of 5 seconds. The last part checks that a price which cannot be read is
 * reported differently from a number without one.
 */
#include "client/phone/tests/PhoneFixture.h"

#include "common/Regional.h"

#include <cmath>
#include <functional>
#include <vector>

namespace cafe::client::test {

// A fixture derived from PhoneTest is a suite of its own and needs its own instantiation.
INSTANTIATE_TEST_SUITE_P(Local, PhoneTest, ::testing::Values(Database::Backend::SQLite), cafe::test::backendName);

TEST_P(PhoneTest, AConnectedCallIsChargedPerSecondAndShown)
{
    const qint64 account = addAccount(QStringLiteral("anna"), 20);
    startAndLogin(QStringLiteral("anna"));
    ASSERT_TRUE(session().isSessionRunning());
    openPhone();
    EXPECT_TRUE(view.dial);
    EXPECT_EQ(view.status, QStringLiteral("Ready"));
    EXPECT_EQ(view.colour, QColor(0, 175, 0));

    // Costs are checked as a difference from this value, so money already pending before the call
    // does not matter.
    const double before = phone->peekPendingCost(TelephoneMode::Own);
    controller->setNumber(QStringLiteral("00491234"));
    controller->cmdDial_Click();
    EXPECT_EQ(view.caption, QStringLiteral("Deutschland"));
    EXPECT_EQ(view.status, QStringLiteral("Ringing"));
    EXPECT_FALSE(view.dial);
    EXPECT_TRUE(view.hangUp);
    EXPECT_EQ(sound.plays(), 1);
    deliver();
    // A result of 0 reports success for the request. The call counts as connected only with the
    // call state that follows.
    lines.reply(lines.lastMakeCallRequest, 0);
    lines.callState(tapi::LINECALLSTATE_CONNECTED);
    deliver();
    // The server delay is charged at the connection: 5 seconds at 0.01 make 0.05 before the first
    // second has passed.
    EXPECT_NEAR(phone->peekPendingCost(TelephoneMode::Own) - before, 0.05, 1e-9);
    EXPECT_EQ(view.status, QStringLiteral("Connected ") + Regional::currencyText(0.60) + QStringLiteral("/Min."));
    EXPECT_DOUBLE_EQ(phone->callPricePerMinute(TelephoneMode::Own), 0.60);

    seconds(10);
    EXPECT_NEAR(phone->peekPendingCost(TelephoneMode::Own) - before, 0.15, 1e-9);
    // The window shows the cost without the server delay, 10 x 0.01 = 0.10, while 0.15 is pending
    // for the account.
    EXPECT_EQ(view.callCost, QStringLiteral("Call Cost: ") + Regional::currencyText(0.10));
    EXPECT_EQ(view.callTime, QStringLiteral("Elapsed Time: 00:00:10"));
    // The amount shown already has the pending cost taken off, although no booking is needed for
    // that.
    EXPECT_EQ(amountLabel, Regional::currencyText(20 - 0.15));
    (void)account;
}

// Every dollar sign in a text is replaced by the value. A text without one, or an empty text,
// gives way to the built-in label, as the second and third cases show. 3725 seconds are 1 x 3600 +
// 2 x 60 + 5, hence 01:02:05.
TEST_P(PhoneTest, CallTextsWithADollarSignTakeTheValues)
{
    struct Case {
        QString text;
        qint32 seconds;
        QString expected;
    } cases[] = {
        {QStringLiteral("Dauer: $ ($)"), 10, QStringLiteral("Dauer: 00:00:10 (00:00:10)")},
        {QStringLiteral("Dauer"), 10, QStringLiteral("Elapsed Time: 00:00:10")},
        {QString(), 3725, QStringLiteral("Elapsed Time: 01:02:05")},
    };
    for (const Case& c : cases)
        EXPECT_EQ(PhoneHost::callTimeLabel(c.text, c.seconds), c.expected) << c.text.toStdString();
    EXPECT_EQ(PhoneHost::callCostLabel(QStringLiteral("Kosten $"), 0.1), QStringLiteral("Kosten ") + Regional::currencyText(0.1));

    QString time = QStringLiteral("old"), cost = QStringLiteral("keep");
    // Character 2 separates the fields of a record: a number, the text's name and the text.
    const QChar s(2);
    PhoneHost::readCallTexts({QStringLiteral("1") + s + QStringLiteral("CALL_TIME") + s + QStringLiteral("A $"),
                                 QStringLiteral("2") + s + QStringLiteral("CALL_TIME") + s + QStringLiteral("B $")},
        time, cost);
    // Of two records with the same name the later one wins. A text without a record keeps what the
    // caller passed in, here "keep".
    EXPECT_EQ(time, QStringLiteral("B $"));
    EXPECT_EQ(cost, QStringLiteral("keep"));
}

TEST_P(PhoneTest, A125SecondCallIsLoggedInTheFileAndTheDatabase)
{
    addAccount(QStringLiteral("anna"), 20);
    startAndLogin(QStringLiteral("anna"));
    openPhone();
    callAndConnect(QStringLiteral("00491234"));
    // callAndConnect moves the clock by nothing, so this is also the moment of the connection.
    const QDateTime start = clock().now();
    seconds(125);
    controller->cmdHangUP_Click();
    deliver();
    // The line reports the end in two steps, disconnected and then idle, and the log is read after
    // both.
    lines.callState(tapi::LINECALLSTATE_DISCONNECTED);
    deliver();
    lines.callState(tapi::LINECALLSTATE_IDLE);
    deliver();

    const QStringList file = logLines();
    // The header and one call.
    ASSERT_EQ(file.size(), 2);
    EXPECT_EQ(file.at(0), QString::fromLatin1(OwnCallLogHeader));
    const QStringList f = file.at(1).split(QLatin1Char(';'));
    ASSERT_EQ(f.size(), 14);
    EXPECT_EQ(f.at(0), QStringLiteral("PC1"));
    EXPECT_EQ(f.at(2), QStringLiteral("anna"));
    EXPECT_EQ(f.at(5), QStringLiteral("Zorvane"));
    EXPECT_EQ(f.at(6), QStringLiteral("00491234"));
    EXPECT_EQ(f.at(7), Regional::dateText(start));
    EXPECT_EQ(f.at(8), Regional::dateText(start.addSecs(125)));
    // Length, server delay, price per second, cost and amount booked. The cost is 125 x 0.01 =
    // 1.25, the booked amount includes the delay: 130 x 0.01 = 1.3. The commas come from the
    // fixture's German locale.
    EXPECT_EQ(f.mid(9), (QStringList{"125", "5", "0,01", "1,25", "1,3"}));

    const ResultTable rows = engineRows();
    ASSERT_EQ(rows.rowCount(), 1);
    EXPECT_EQ(rows.value(0, QStringLiteral("PhoneLine")).toString(), QStringLiteral("Zorvane"));
    EXPECT_EQ(rows.value(0, QStringLiteral("CallLength")).toInt(), 125);
    EXPECT_EQ(rows.value(0, QStringLiteral("ServerDelay")).toInt(), 5);
    EXPECT_NEAR(rows.value(0, QStringLiteral("PricePerSecond")).toDouble(), 0.01, 1e-9);
    EXPECT_NEAR(rows.value(0, QStringLiteral("CostOfcall")).toDouble(), 1.25, 1e-9);
    EXPECT_NEAR(rows.value(0, QStringLiteral("AccountAmountBooked")).toDouble(), 1.3, 1e-9);
    EXPECT_NEAR(rows.value(0, QStringLiteral("ProviderPricePerSecond")).toDouble(), 0.005, 1e-4);
    // The provider's price is 0.30 a minute, or 0.005 a second, and it also counts the delay: 130
    // x 0.005 = 0.65.
    EXPECT_NEAR(rows.value(0, QStringLiteral("ProviderCallCost")).toDouble(), 0.005 * 130, 1e-4);
    EXPECT_EQ(view.status, QStringLiteral("Ready"));
    EXPECT_EQ(view.callTime, QString());
}

// Every booking of the session as the account sees it, with the part of it that was call money: what the phone's
// pending cost gave up meanwhile.
struct Booking {
    // Positive when money left the account.
    double amount;
    double callPart;
    bool atLogout;
};

// Runs the same call of 125 seconds in four ways: with time and calls booked or calls only, and
// with the call's rest booked by a later minute or by the logout. Each booking is split into time
// money and call money, and the call money must add up to 130 x 0.01 = 1.30.
TEST_P(PhoneTest, MinuteBookingsAddUpToTheCallCost)
{
    const double rate = 0.25; // the account's price per minute
    const struct Case {
        const char* name;
        bool callsOnly;
        bool logoutAfterCall; // at once, so the logout books the call's rest
    } cases[] = {
        {"TimeAndCalls", false, false},
        {"CallsOnly", true, false},
        {"TimeAndCallsRestAtLogout", false, true},
        {"CallsOnlyRestAtLogout", true, true},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The configuration row is replaced before Main() and the login, so the session of this
        // round starts with its own BookCallsOnly.
        db().exec(QStringLiteral("DELETE FROM Tbl_ClientConfig"));
        addRow(QStringLiteral("Tbl_ClientConfig"),
            {{"DisclaimerPage", QString()}, {"DisclaimerPageActivate", false}, {"RateDisplayString", QString()},
                {"RateDisplayBase", 1}, {"RateDisplayOptionStandard", true}, {"ShutDownAt", QTime(3, 0)},
                {"ShutDownWarning", QString()}, {"ShutDownActivate", false}, {"ShutDownOption", 1},
                {"BookCallsOnly", c.callsOnly}});
        const QString user = QStringLiteral("user%1").arg(++n);
        const qint64 account = addAccount(user, 20, QStringLiteral("FLAT"), rate);
        ASSERT_NO_THROW(session().Main());
        session().doLogin(user, QStringLiteral("Geheim"));
        ASSERT_TRUE(session().isSessionRunning());
        // Read after the login, so whatever the login itself did to the account stays out of the
        // sums.
        const double start = amountOf(account);

        std::vector<Booking> bookings;
        // Runs one step of the session and notes the booking it made, if any.
        auto observe = [&](const std::function<void()>& step, bool atLogout = false) {
            const double amount = amountOf(account);
            const double pending = phone->peekPendingCost(TelephoneMode::Own);
            const double charged = phone->own().callCost();
            step();
            const double booked = amount - amountOf(account);
            // Call money that left the pending cost: what was pending, plus what the call added
            // during the step, less what is pending now. With 0.40 pending, 0.01 added and 0 left,
            // the step booked 0.41 of call money.
            const double callPart = pending + (phone->own().callCost() - charged)
                - phone->peekPendingCost(TelephoneMode::Own);
            if (std::abs(booked) > 1e-9 || std::abs(callPart) > 1e-9)
                bookings.push_back({booked, callPart, atLogout});
        };
        // Hides the fixture's seconds() on purpose of the measurement: each second is a step of
        // its own, so two minute bookings cannot fall together into one entry.
        auto seconds = [&](int count) {
            for (int i = 0; i < count; ++i)
                observe([&] {
                    clock().advance(1000ms);
                    deliver();
                });
        };

        openPhone();
        // These seconds before the call shift it against the booking minute, so the first minute
        // with call money holds time without a call too.
        seconds(20);
        observe([&] { callAndConnect(QStringLiteral("00491234")); });
        ASSERT_TRUE(phone->own().callConnected());
        seconds(125);
        observe([&] {
            controller->cmdHangUP_Click();
            deliver();
        });
        const double callCost = phone->own().callCost();
        // The hang-up fixes the cost: 130 seconds at 0.01, delay included. Later seconds must not
        // add to it.
        EXPECT_NEAR(callCost, 0.60 / 60 * (125 + 5), 1e-9);
        // 130 seconds hold at least two full minutes: one booking can take the call's rest and
        // another is left without call money.
        if (!c.logoutAfterCall)
            seconds(130);
        bool done = false;
        // The logout reports its end through the callback. The flag is checked after deliver(),
        // once queued work has run.
        observe([&] {
            session().doLogout([&] { done = true; });
            deliver();
        }, true);
        ASSERT_TRUE(done);

        double callMoney = 0, total = 0;
        int timeMinutes = 0, callMinutes = 0;
        for (const Booking& b : bookings) {
            total += b.amount;
            callMoney += b.callPart;
            if (b.atLogout) {
                // The logout books the call's rest alone, never a minute.
                EXPECT_NEAR(b.amount, b.callPart, 1e-9);
                continue;
            }
            const bool withCall = std::abs(b.callPart) > 1e-9;
            (withCall ? callMinutes : timeMinutes)++;
            // With calls only, a minute with call money books that money without the time price,
            // and a minute without it books 0.25. Otherwise the time price is in each minute: call
            // money of 0.41 gives a booking of 0.66.
            const double expected = c.callsOnly ? (withCall ? b.callPart : rate) : rate + b.callPart;
            EXPECT_NEAR(b.amount, expected, 1e-9) << "call part " << b.callPart;
        }
        // The call crosses minute bookings: its money is spread over several and adds up to its cost to the cent.
        EXPECT_GE(callMinutes, 2);
        EXPECT_NEAR(callMoney, callCost, 0.005);
        // Both sides are rounded to whole cents, so a tolerance of 0.5 admits no difference of a
        // cent.
        EXPECT_NEAR(std::round(callMoney * 100), std::round(callCost * 100), 0.5);
        if (!c.logoutAfterCall) {
            EXPECT_GE(timeMinutes, 1); // a minute after the call without call money
        }
        // The number of minutes that cost the time price. With calls only, the minutes with call
        // money are left out.
        const int minutes = c.callsOnly ? timeMinutes : timeMinutes + callMinutes;
        EXPECT_NEAR(start - amountOf(account), minutes * rate + callCost, 0.005);
        // The noted bookings must explain the whole change of the account; a booking missed by
        // observe() would show here.
        EXPECT_NEAR(total, start - amountOf(account), 1e-9);
        EXPECT_EQ(phone->peekPendingCost(TelephoneMode::Own), 0);
        // Ends this round's window before the next round logs in another user.
        controller.reset();
    }
}

// The line never answers the request, so the call stays at ringing until the hang-up.
TEST_P(PhoneTest, ACallNeverConnectedChargesAndLogsNothing)
{
    addAccount(QStringLiteral("anna"), 20);
    startAndLogin(QStringLiteral("anna"));
    openPhone();
    controller->setNumber(QStringLiteral("00491234"));
    controller->cmdDial_Click();
    deliver();
    // The first sound comes with the dialling, the next after 3 and 6 seconds, which makes three
    // within 7.
    seconds(7);
    EXPECT_GE(sound.plays(), 3); // every three seconds while it rings
    controller->cmdHangUP_Click();
    deliver();
    EXPECT_TRUE(sound.commands.endsWith(QStringLiteral("Close")));
    EXPECT_EQ(phone->peekPendingCost(TelephoneMode::Own), 0);
    EXPECT_TRUE(logLines().isEmpty());
    EXPECT_EQ(engineRows().rowCount(), 0);
}

TEST_P(PhoneTest, HangUpAndTheDisconnectedReportLogOnce)
{
    addAccount(QStringLiteral("anna"), 20);
    startAndLogin(QStringLiteral("anna"));
    openPhone();
    callAndConnect(QStringLiteral("00331234"));
    seconds(3);
    controller->cmdHangUP_Click();
    // Taken after the hang-up, so the difference below holds only the sound started by the
    // disconnected report.
    const int before = sound.plays();
    lines.callState(tapi::LINECALLSTATE_DISCONNECTED);
    deliver();
    EXPECT_EQ(view.status, QStringLiteral("Ready"));
    EXPECT_EQ(sound.plays() - before, 1);
    // The busy sound five times, 750 ms apart, then every second from the fifth on, with "Disconnecting", until
    // the line is idle.
    QList<int> playedAt;
    // Steps of 250 ms divide both intervals, 750 and 1000 ms, so each sound is noted at its exact
    // time. One step of a second would blur them.
    for (int ms = 250; ms <= 5000; ms += 250) {
        const int played = sound.plays();
        clock().advance(250ms);
        for (int n = played; n < sound.plays(); ++n)
            playedAt << ms;
    }
    // The sound at the report itself is the first of the five and was counted above, so four more
    // follow at 750 ms before the change to a second.
    EXPECT_EQ(playedAt, (QList<int>{750, 1500, 2250, 3000, 4000, 5000}));
    EXPECT_EQ(view.status, QStringLiteral("Disconnecting"));
    lines.callState(tapi::LINECALLSTATE_IDLE);
    deliver();
    EXPECT_EQ(view.status, QStringLiteral("Ready"));
    const int stopped = sound.plays();
    clock().advance(5000ms);
    EXPECT_EQ(sound.plays(), stopped);
    // The hang-up and the disconnected report both end the same call, yet there is one row, and
    // one line below the header.
    EXPECT_EQ(engineRows().rowCount(), 1);
    EXPECT_EQ(logLines().size(), 2);
}

TEST_P(PhoneTest, RefusedNumbersAndCallsNotAllowed)
{
    addAccount(QStringLiteral("anna"), 20);
    startAndLogin(QStringLiteral("anna"));
    openPhone();
    controller->setNumber(QStringLiteral("0999"));
    controller->cmdDial_Click();
    EXPECT_TRUE(screens.messages.contains(QStringLiteral("CALL_NUMBER_NOT_DEFINED")));
    EXPECT_TRUE(view.dial);
    EXPECT_FALSE(view.hangUp);
    // The price is looked up before a line is opened, so a refused number leaves no trace in the
    // line's log.
    EXPECT_FALSE(lines.log.contains(QStringLiteral("open")));
    EXPECT_EQ(lines.openLines(), 0);

    // An empty number does nothing at all.
    screens.events.clear();
    // The events were cleared first, so an empty list shows that not even a message came.
    controller->setNumber(QString());
    controller->cmdDial_Click();
    EXPECT_TRUE(screens.events.isEmpty());

    // Only while the tick charges calls may the window dial.
    setIPCallEnableSetting(false);
    controller->setNumber(QStringLiteral("00491234"));
    controller->cmdDial_Click();
    EXPECT_EQ(lines.openLines(), 0);
    EXPECT_TRUE(view.dial);
}

TEST_P(PhoneTest, TheMoneyRunningOutLogsOutHangsUpAndLogsTheCall)
{
    // The connection costs 0.05 and each second 0.01, so the call money alone uses up 0.20 after
    // 15 seconds. The 20 seconds below run past that point.
    const qint64 account = addAccount(QStringLiteral("anna"), 0.20);
    startAndLogin(QStringLiteral("anna"));
    openPhone();
    callAndConnect(QStringLiteral("00491234"));
    seconds(20);
    EXPECT_FALSE(session().isSessionRunning());
    EXPECT_TRUE(view.closed);
    EXPECT_TRUE(screens.messages.contains(QStringLiteral("MSG_USER_LOGOUT_NO_MORE_MONEY")));
    EXPECT_EQ(engineRows().rowCount(), 1);
    // Either trace will do: a drop in the log or no line left open.
    EXPECT_TRUE(lines.log.contains(QStringLiteral("drop")) || lines.openLines() == 0);
    EXPECT_NEAR(amountOf(account), 0, 1e-9);
    // The mark outlives the logout; the login below has to clear it.
    EXPECT_TRUE(phone->own().outOfMoney());

    // The next login starts its balance check again.
    db().exec(QStringLiteral("UPDATE Tbl_Accounts SET AccountAmount = 5 WHERE ID = ?"), {account});
    session().doLogin(QStringLiteral("anna"), QStringLiteral("Geheim"));
    ASSERT_TRUE(session().isSessionRunning());
    EXPECT_FALSE(phone->own().outOfMoney());
    // Emptied so that any text after the next second proves that the amount is being shown again.
    amountLabel.clear();
    seconds(1);
    EXPECT_FALSE(amountLabel.isEmpty());
}

struct LineCase {
    const char* name;
    // A name's position is its line number, counted from 0.
    QList<QByteArray> names;
    // The length of the device name includes the closing NUL.
    bool nulCounted;
    bool oldRangeOnly; // the provider refuses 1.3 to 3.0
    QString setting;
    bool dial;
    // The line expected to match, -1 for none.
    qint32 line;
};

TEST_P(PhoneTest, OnlyAMatchingLineEnablesDialling)
{
    const LineCase cases[] = {
        {"EmptySettingMatchesAny", {"Modem", "ISDN"}, false, false, "", true, 0},
        {"FirstOfSeveral", {"Other", "Zorvane A", "Zorvane B", "Modem"}, false, false, "Zorvane", true, 1},
        {"NoneMatches", {"Modem"}, false, false, "Zorvane", false, -1},
        {"OldRangeWholeNameOnly", {"Zorvane Line", "Zorvane"}, false, true, "Zorvane", true, 1},
        {"OldRangeNulCounted", {"Zorvane"}, true, true, "Zorvane", false, -1},
    };
    for (const LineCase& c : cases) {
        SCOPED_TRACE(c.name);
        setTelephonyProviderSetting(c.setting);
        lines.devices.clear();
        for (const QByteArray& n : c.names) {
            SimulatedLineProvider::Device d;
            d.name = n;
            d.nameNulCounted = c.nulCounted;
            // A version has its major part in the high word and its minor part in the low one:
            // 0x00010003 is 1.3 and 0x00020002 is 2.2.
            d.lowVersion = 0x00010003;
            d.highVersion = c.oldRangeOnly ? 0x00010004 : 0x00020002;
            lines.devices << d;
        }
        // The old range caps the accepted version at 1.4; the other value sets no cap.
        lines.highestAccepted = c.oldRangeOnly ? 0x00010004 : 0xffffffff;
        openPhone();
        EXPECT_EQ(view.dial, c.dial);
        EXPECT_EQ(controller->matchedLine(), c.line);
        if (c.line >= 0) {
            EXPECT_EQ(controller->line()->CurrentLineID(), c.line);
        }
        // The controller works on the device list, so it goes before the next case replaces the
        // devices.
        controller.reset();
    }
}

TEST_P(PhoneTest, WithoutALineFileTheWorkstationHasNoLineAndChargesNothing)
{
    addAccount(QStringLiteral("anna"), 20);
    startAndLogin(QStringLiteral("anna"));
    // Loading succeeds although no such file was written. It then replaces the fixture's line with
    // an empty list, and opening the window fails at the version.
    ASSERT_TRUE(lines.loadLineFile(dataFolder() + QStringLiteral("/TelephonyLines.ini")));
    EXPECT_TRUE(lines.devices.isEmpty());
    openPhone();
    EXPECT_TRUE(screens.messages.contains(QStringLiteral("Failed to negotiate TAPI version! Critical Error!")));
    EXPECT_TRUE(view.closed);
    EXPECT_FALSE(lines.log.contains(QStringLiteral("makeCall")));
    seconds(5);
    EXPECT_EQ(phone->peekPendingCost(TelephoneMode::Own), 0);
    EXPECT_EQ(engineRows().rowCount(), 0);
}

TEST_P(PhoneTest, ALineFileConfiguresTheLinesAndWhetherTheyAnswer)
{
    const QString file = dataFolder() + QStringLiteral("/TelephonyLines.ini");
    {
        // The inner block closes the file, and so writes it out, before loadLineFile() reads it.
        QFile ini(file);
        ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
        ini.write("[Provider]\nAutoAnswer=true\nAnswerAfterMs=2000\n[Line1]\nName=Zorvane\n");
    }
    ASSERT_TRUE(lines.loadLineFile(file));
    ASSERT_EQ(lines.devices.size(), 1);
    EXPECT_EQ(lines.devices.first().name, "Zorvane");
    EXPECT_TRUE(lines.autoAnswer);
    EXPECT_EQ(lines.answerAfterMs, 2000);
}

TEST_P(PhoneTest, NoVersionRangeClosesTheWindow)
{
    // 3.1 lies above the highest version of the simulated provider, 2.2, so no version suits both
    // sides.
    lines.lowestVersion = 0x00030001;
    openPhone();
    EXPECT_TRUE(screens.messages.contains(QStringLiteral("Failed to negotiate TAPI version! Critical Error!")));
    EXPECT_TRUE(view.closed);
}

} // namespace cafe::client::test

namespace cafe::client::test {

// A number's price that cannot be read (on SQLite a file that is no database, on PostgreSQL a server that takes no
// connection) is told as a failure of the read, by either telephone, never as a number that cannot be called here.
class PhonePriceUnreadTest : public PhoneTest {};
// A suite of its own, because these tests also run on PostgreSQL while PhoneTest runs on SQLite
// alone.
INSTANTIATE_TEST_SUITE_P(Backends, PhonePriceUnreadTest,
    ::testing::Values(Database::Backend::SQLite, Database::Backend::PostgreSQL), cafe::test::backendName);

TEST_P(PhonePriceUnreadTest, APriceThatCannotBeReadIsToldAsAFailedRead)
{
    addAccount(QStringLiteral("anna"), 20);
    startAndLogin(QStringLiteral("anna"));
    ASSERT_TRUE(session().isSessionRunning());
    // The start of the expected message. Details may follow after an empty line, so the check is
    // for a prefix.
    const QString whatFailed = session().builtInText(QStringLiteral("MSG_PRICE_UNREAD"));
    const QString unreadable = unreadableLocator();
    openPhone();

    struct Case {
        const char* telephone;
        std::function<void()> dial;
    };
    const Case cases[] = {
        {"the phone window",
            [&] {
                controller->setNumber(QStringLiteral("00491234"));
                controller->cmdDial_Click();
            }},
        {"the host's lookup",
            [&] {
                // A failed lookup comes back as a price of 0 with a failure text. A caller that
                // looked at the price alone would take the number for one without a price.
                phone->host().lookUpPrice(QStringLiteral("00491234"), [&](const PhonePrice& price) {
                    EXPECT_EQ(price.perMinute, 0);
                    if (!price.failure.isEmpty())
                        phone->host().tellFailure(price.failure);
                });
            }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.telephone);
        screens.messages.clear();
        screens.errors.clear();
        // The unreadable name is in place for the dialling alone and is then put back, so the next
        // case starts from a readable database.
        state().setDataBaseName(unreadable);
        c.dial();
        state().setDataBaseName(locator());
        EXPECT_FALSE(screens.messages.contains(QStringLiteral("CALL_NUMBER_NOT_DEFINED")));
        ASSERT_EQ(screens.errors.size(), 1);
        EXPECT_TRUE(screens.errors.first().text.startsWith(whatFailed + QStringLiteral("\r\n\r\n")))
            << screens.errors.first().text.toStdString();
        // Without a known price no line may be opened, whatever the reason.
        EXPECT_EQ(lines.openLines(), 0);
    }

    // The price list: a failed read is told, never shown as an empty list.
    screens.events.clear();
    screens.errors.clear();
    // The price list is pointed at the unreadable database through the setting, the single price
    // above through the state.
    setDataBaseNameSetting(unreadable);
    controller->cmdInfo_Click();
    setDataBaseNameSetting(locator());
    // Joined into one string because contains() on the list compares whole entries, and here any
    // number after the colon would be wrong.
    EXPECT_FALSE(screens.events.join(QLatin1Char(' ')).contains(QStringLiteral("prefixList:")));
    ASSERT_EQ(screens.errors.size(), 1);
    EXPECT_TRUE(screens.errors.first().text.startsWith(session().builtInText(QStringLiteral("MSG_PRICE_LIST_UNREAD"))));
    controller->cmdInfo_Click();
    // The two prefixes of the fixture. The list is read afresh on each click, so it recovers once
    // the setting is back.
    EXPECT_TRUE(screens.events.contains(QStringLiteral("prefixList:2")));
    EXPECT_EQ(screens.errors.size(), 1);
    // A cafe without prefixes has an empty list, which is no failure.
    db().exec(QStringLiteral("DELETE FROM Tbl_IPPhone"));
    controller->cmdInfo_Click();
    EXPECT_TRUE(screens.events.contains(QStringLiteral("prefixList:0")));
    EXPECT_EQ(screens.errors.size(), 1);
    // Puts one prefix back, so the number below is refused against a price list that is not empty.
    prefix(QStringLiteral("0049"), 0.60, 0.30, QStringLiteral("Deutschland"));

    // A number without a price is still told as one.
    screens.messages.clear();
    controller->setNumber(QStringLiteral("0999"));
    controller->cmdDial_Click();
    EXPECT_TRUE(screens.messages.contains(QStringLiteral("CALL_NUMBER_NOT_DEFINED")));
}

} // namespace cafe::client::test
