/*
 * Plays the external telephone program against the client: a test writes an event to the call
 * file, lets the session's seconds pass, and then checks what became of it. The first event for a
 * line and number starts a call, the next one for the same pair ends it. Results are read from the
 * recorded call windows, the call table, the log file, the database rows and the account's
 * balance. Nearly all tests share one fixture, and a login has to come before the events, because
 * the session's seconds drive the calls.
 */
#include "client/phone/tests/PhoneFixture.h"

#include "common/Regional.h"

#include <QFile>
#include <QFileInfo>

#include <memory>

namespace cafe::client::test {

namespace {

// One call window as the calls write it.
struct CallWindowRecord {
    // Holds the last text written to each label; `closed` is not reset once it is set.
    QString numberInfo, callTime, callCost;
    bool closed = false;
};

// Writes into a record it shares with the test, so the texts can still be checked after the calls
// have destroyed the window.
class RecordingCallWindow : public CallInfoView {
public:
    explicit RecordingCallWindow(std::shared_ptr<CallWindowRecord> record) : m_record(std::move(record)) {}
    void setNumberInfo(const QString& t) override { m_record->numberInfo = t; }
    void setCallTime(const QString& t) override { m_record->callTime = t; }
    void setCallCost(const QString& t) override { m_record->callCost = t; }
    void closeWindow() override { m_record->closed = true; }

private:
    std::shared_ptr<CallWindowRecord> m_record;
};

// The handle by which the tests tell requests to the program's window from requests to other
// handles.
constexpr WindowHandle HelloWorld = 0x4242;

} // namespace

// The client in the external program's mode: calls come from the call file, the program's window is "HelloWorld".
class ExternalPhoneTest : public PhoneTest {
protected:
    void SetUp() override
    {
        PhoneTest::SetUp();
        setUseZorvaneAsTelClientSetting(false);
        setIPCallLogSetting(true);
        // Runs once for each call window opened. The records are kept in that order, so at(0)
        // belongs to the first call that got a window.
        phone.emplace(screens, windows, [this] {
            auto record = std::make_shared<CallWindowRecord>();
            callWindowRecords.push_back(record);
            return std::make_unique<RecordingCallWindow>(record);
        });
        makeSessionWith();
        showProgram(true);
    }

    void showProgram(bool shown)
    {
        // Clearing first means that showProgram(false) leaves no top-level window at all, and that
        // repeated calls do not add a second one.
        windows.windows.clear();
        if (shown)
            windows.windows.append(TopLevelWindow{HelloWorld, 99, false, QStringLiteral("HelloWorld"),
                QStringLiteral("HelloWorld")});
    }

    QString callFile() const { return dataFolder() + QStringLiteral("/call.txt"); }

    // What the external program writes when a call starts or ends.
    void writeEvent(const QString& line, const QString& number)
    {
        // Truncate replaces an event that was not read yet. The file closes when the function
        // ends, so the next second finds it complete.
        QFile file(callFile());
        // A failed ASSERT leaves only this helper; the calling test goes on.
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write((line + QStringLiteral(";02.03.2026 17:30:00;") + number + QStringLiteral("\r\n")).toLatin1());
    }

    // The event, then the session's next second.
    void event(const QString& line, const QString& number)
    {
        writeEvent(line, number);
        // This second both reads the event and counts as the call's first, which is why a new call
        // already shows 00:00:01.
        seconds(1);
    }

    const ExternalPhoneCalls& calls() { return phone->external(); }
    // Counts the requests posted to the program's own window; a hang-up posts several.
    int userRequests() const { return int(windows.userRequests.count(HelloWorld)); }
    // Close requests sent to another handle, such as 0, are not counted here.
    int closeRequests() const { return int(windows.closed.count(HelloWorld)); }

    // The expected first label of a call window: the number, a blank and the price per minute.
    static QString numberInfo(const QString& number, double price)
    {
        return number + QLatin1Char(' ') + Regional::currencyText(price) + QStringLiteral("/min.");
    }

    void checkMinuteBookings(bool callsOnly);

    std::vector<std::shared_ptr<CallWindowRecord>> callWindowRecords;
};

// Runs the TEST_P tests on SQLite. ExternalCallFile is a plain TEST without the fixture and runs
// once by itself.
INSTANTIATE_TEST_SUITE_P(Local, ExternalPhoneTest, ::testing::Values(Database::Backend::SQLite), cafe::test::backendName);

TEST_P(ExternalPhoneTest, AStartAndItsEndEventASecondLaterMakeAOneSecondCall)
{
    const qint64 account = addAccount(QStringLiteral("anna"), 20);
    startAndLogin(QStringLiteral("anna"));
    ASSERT_TRUE(session().isSessionRunning());
    // The event is read one second after it is written, so the call's start lies a second ahead of
    // the present clock.
    const QDateTime start = clock().now().addSecs(1);

    event(QStringLiteral("1"), QStringLiteral("00491234"));
    EXPECT_FALSE(QFileInfo::exists(callFile()));
    ASSERT_EQ(callWindowRecords.size(), 1u);
    const CallWindowRecord& window = *callWindowRecords.at(0);
    EXPECT_EQ(window.numberInfo, numberInfo(QStringLiteral("00491234"), 0.60));
    EXPECT_EQ(window.callTime, QStringLiteral("Elapsed Time: 00:00:01"));
    // 0.60 a minute is 0.01 a second; the server's 5 seconds and the first second of the call make
    // 6 × 0.01 = 0.06.
    EXPECT_EQ(window.callCost, QStringLiteral("Call Cost: ") + Regional::currencyText(0.06));
    EXPECT_FALSE(window.closed);
    // The label already takes off the running call's cost, before anything is booked on the
    // account.
    EXPECT_EQ(amountLabel, Regional::currencyText(20 - 0.06));
    EXPECT_DOUBLE_EQ(phone->callPricePerMinute(TelephoneMode::External), 0.60);

    // The same line and number again end the call. The second that reads this event is not
    // counted, so the length stays 1.
    event(QStringLiteral("1"), QStringLiteral("00491234"));
    EXPECT_TRUE(window.closed);
    ASSERT_EQ(calls().entries().size(), 1u);
    const ExternalPhoneCalls::Entry& entry = *calls().entries().at(0);
    EXPECT_FALSE(entry.active);
    EXPECT_EQ(entry.elapsedSeconds, 1);
    // An ended entry stays in the table with its length and cost, while its number and price are
    // cleared. The cost must remain until it is booked.
    EXPECT_TRUE(entry.calledNumber.isEmpty());
    EXPECT_EQ(entry.pricePerMinute, 0);
    EXPECT_NEAR(entry.callCost, 0.60 / 60 * (5 + 1), 1e-12);
    EXPECT_EQ(phone->callPricePerMinute(TelephoneMode::External), 0);
    EXPECT_TRUE(screens.messages.isEmpty());

    const QStringList file = logLines();
    ASSERT_EQ(file.size(), 2);
    EXPECT_EQ(file.at(0), QString::fromLatin1(ExternalCallLogHeader));
    const QStringList f = file.at(1).split(QLatin1Char(';'));
    // Splitting at the semicolon works although the amounts are written with a decimal comma.
    ASSERT_EQ(f.size(), 14);
    EXPECT_EQ(f.mid(0, 3), (QStringList{"PC1", "192.0.2.10", "anna"}));
    EXPECT_EQ(f.at(5), QStringLiteral("1"));
    EXPECT_EQ(f.at(6), QStringLiteral("00491234"));
    EXPECT_EQ(f.at(7), Regional::dateText(start));
    EXPECT_EQ(f.at(8), Regional::dateText(start.addSecs(1)));
    // From the tenth field on: one second of call, 5 seconds of server delay, then the amounts,
    // the last of them 6 × 0.01 = 0.06.
    EXPECT_EQ(f.mid(9), (QStringList{"1", "5", "0,01", "0,01", "0,06"}));

    const ResultTable rows = engineRows();
    ASSERT_EQ(rows.rowCount(), 1);
    EXPECT_EQ(rows.value(0, QStringLiteral("PhoneLine")).toString(), QStringLiteral("1"));
    EXPECT_EQ(rows.value(0, QStringLiteral("CalledNumber")).toString(), QStringLiteral("00491234"));
    EXPECT_EQ(rows.value(0, QStringLiteral("CallLength")).toInt(), 1);
    EXPECT_EQ(rows.value(0, QStringLiteral("ServerDelay")).toInt(), 5);
    EXPECT_NEAR(rows.value(0, QStringLiteral("AccountAmountBooked")).toDouble(), 0.06, 1e-9);
    // This cost covers the one second of the call without the delay, 1 × 0.01, while the booked
    // amount and the provider's cost both count 6 seconds.
    EXPECT_NEAR(rows.value(0, QStringLiteral("CostOfcall")).toDouble(), 0.01, 1e-9);
    EXPECT_NEAR(rows.value(0, QStringLiteral("ProviderCallCost")).toDouble(), 0.30 / 60 * 6, 1e-9);

    // The logout books the call's cost; nothing is logged twice.
    ASSERT_TRUE(session().doLogout());
    deliver();
    // Only the 0.06 is missing from the account: the cost kept in the ended entry is booked once.
    EXPECT_NEAR(amountOf(account), 20 - 0.06, 1e-9);
    EXPECT_EQ(engineRows().rowCount(), 1);
}

TEST_P(ExternalPhoneTest, TheSameNumberOnTwoLinesMakesTwoCallsWhoseCostsAddUp)
{
    addAccount(QStringLiteral("anna"), 20);
    startAndLogin(QStringLiteral("anna"));
    event(QStringLiteral("1"), QStringLiteral("00331234"));
    event(QStringLiteral("2"), QStringLiteral("00331234"));
    ASSERT_EQ(callWindowRecords.size(), 2u);
    ASSERT_EQ(calls().entries().size(), 2u);
    // 0.12 a minute: 0.01 for the server's 5 seconds, 0.002 a second.
    const double first = 0.01 + 2 * 0.002, second = 0.01 + 0.002;
    EXPECT_NEAR(phone->peekPendingCost(TelephoneMode::External), first + second, 1e-12);
    EXPECT_EQ(amountLabel, Regional::currencyText(20 - first - second));
    // The price is the sum over the running calls: 2 × 0.12.
    EXPECT_DOUBLE_EQ(phone->callPricePerMinute(TelephoneMode::External), 0.24);

    // Line 2's end leaves line 1's call running.
    event(QStringLiteral("2"), QStringLiteral("00331234"));
    EXPECT_FALSE(callWindowRecords.at(0)->closed);
    EXPECT_TRUE(callWindowRecords.at(1)->closed);
    EXPECT_TRUE(calls().entries().at(0)->active);
    EXPECT_EQ(calls().entries().at(1)->elapsedSeconds, 1);
    EXPECT_EQ(engineRows().rowCount(), 1);
    EXPECT_EQ(engineRows().value(0, QStringLiteral("PhoneLine")).toString(), QStringLiteral("2"));
}

TEST_P(ExternalPhoneTest, ANumberWithoutPriceHangsUpAndAddsNoEntry)
{
    addAccount(QStringLiteral("anna"), 20);
    startAndLogin(QStringLiteral("anna"));
    event(QStringLiteral("1"), QStringLiteral("00491234"));
    ASSERT_EQ(calls().entries().size(), 1u);

    event(QStringLiteral("2"), QStringLiteral("0999"));
    EXPECT_EQ(userRequests(), 2); // one entry, plus one
    EXPECT_EQ(closeRequests(), 0);
    EXPECT_EQ(calls().entries().size(), 1u);
    EXPECT_FALSE(calls().entries().at(0)->active);
    EXPECT_TRUE(callWindowRecords.at(0)->closed);
    EXPECT_EQ(callWindowRecords.size(), 1u);
    EXPECT_EQ(screens.messages, QStringList{QStringLiteral("CALL_NUMBER_NOT_DEFINED")});
    EXPECT_FALSE(QFileInfo::exists(callFile()));
    EXPECT_EQ(engineRows().rowCount(), 1);

    // Without the program's window the post fails, and the program is closed.
    showProgram(false);
    event(QStringLiteral("2"), QStringLiteral("0999"));
    // With no window to be found, the close request goes to handle 0. Comparing the whole list
    // also proves that no close request was made earlier.
    EXPECT_EQ(windows.closed, QList<WindowHandle>{0});
}

// A price that cannot be read (the cafe file is no database any more) hangs up as well, but is told as a failed
// read, never as a number that cannot be called from here.
TEST_P(ExternalPhoneTest, APriceThatCannotBeReadHangsUpAndIsToldAsAFailedRead)
{
    addAccount(QStringLiteral("anna"), 20);
    startAndLogin(QStringLiteral("anna"));
    const QString whatFailed = session().builtInText(QStringLiteral("MSG_PRICE_UNREAD"));
    // The database name is exchanged after the login and only for the second that looks up the
    // price, then put back for what follows.
    state().setDataBaseName(unreadableLocator());
    event(QStringLiteral("1"), QStringLiteral("00491234"));
    state().setDataBaseName(locator());
    EXPECT_TRUE(calls().entries().empty());
    // There are no entries, so the hang-up posts just the one extra request.
    EXPECT_EQ(userRequests(), 1);
    EXPECT_FALSE(screens.messages.contains(QStringLiteral("CALL_NUMBER_NOT_DEFINED")));
    ASSERT_EQ(screens.errors.size(), 1);
    // The error begins with the general text, followed by an empty line and the cause.
    EXPECT_TRUE(screens.errors.first().text.startsWith(whatFailed + QStringLiteral("\r\n\r\n")))
        << screens.errors.first().text.toStdString();
}

TEST_P(ExternalPhoneTest, AHangUpPostsOneUserRequestMoreThanThereAreEntries)
{
    addAccount(QStringLiteral("anna"), 20);
    startAndLogin(QStringLiteral("anna"));
    event(QStringLiteral("1"), QStringLiteral("00491234"));
    event(QStringLiteral("2"), QStringLiteral("00331234"));
    event(QStringLiteral("3"), QStringLiteral("00491234"));
    event(QStringLiteral("1"), QStringLiteral("00491234"));
    event(QStringLiteral("2"), QStringLiteral("00331234"));
    ASSERT_EQ(calls().entries().size(), 3u);
    ASSERT_EQ(engineRows().rowCount(), 2);
    // A call ended by its own event posts nothing to the program; only a hang-up from the client
    // does.
    EXPECT_EQ(userRequests(), 0);

    ASSERT_TRUE(session().doLogout());
    deliver();
    // Three entries and one more make 4, although just one call was still running.
    EXPECT_EQ(userRequests(), 4);
    // The running call is logged by the logout.
    EXPECT_EQ(engineRows().rowCount(), 3);
    // The header and one line for each of the three calls.
    EXPECT_EQ(logLines().size(), 4);
    for (const auto& w : callWindowRecords)
        EXPECT_TRUE(w->closed);

    // The next login starts an empty call table.
    session().doLogin(QStringLiteral("anna"), QStringLiteral("Geheim"));
    EXPECT_TRUE(calls().entries().empty());
}

// One combination of settings, with the close requests and messages expected from it.
struct TickCase {
    const char* name;
    bool callFileSet;
    bool ipCallEnable;
    bool accountMayPhone;
    bool ownPhone;
    bool programShown;
    int closes; // in three seconds
    int messages;
};

TEST_P(ExternalPhoneTest, EverySecondTheProgramIsClosedWhereNoExternalCallMayRun)
{
    // An empty call file path and the client's own telephone close the program silently; calls
    // switched off or an account without the right also give a message each second. With no
    // program window there is nothing to close and no message either.
    const TickCase cases[] = {
        {"EmptyCallFileSetting", false, true, true, false, true, 3, 0},
        {"CallsNotAllowed", true, false, true, false, true, 3, 3},
        {"AccountMayNotPhone", true, true, false, false, true, 3, 3},
        {"CallsNotAllowedWithoutTheProgram", true, false, true, false, false, 0, 0},
        {"OwnPhoneMode", true, true, true, true, true, 3, 0},
        {"ExternalCallsAllowed", true, true, true, false, true, 0, 0},
    };
    int user = 0;
    for (const TickCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets an account of its own, so the balance and the right of an earlier one
        // play no part.
        const QString name = QStringLiteral("u%1").arg(user++);
        addAccount(name, 20);
        db().exec(QStringLiteral("UPDATE Tbl_Accounts SET AllowPhoneCalls = ? WHERE UserName = ?"),
            {c.accountMayPhone, name});
        setIPCallFileSetting(c.callFileSet ? callFile() : QString());
        setIPCallEnableSetting(c.ipCallEnable);
        setUseZorvaneAsTelClientSetting(c.ownPhone);
        showProgram(c.programShown);
        startAndLogin(name);
        ASSERT_TRUE(session().isSessionRunning()) << screens.events.join(QLatin1Char(' ')).toStdString();
        // Cleared after the login, so that only the three seconds below are counted.
        windows.closed.clear();
        windows.userRequests.clear();
        screens.messages.clear();
        seconds(3);
        EXPECT_EQ(closeRequests(), c.closes);
        EXPECT_EQ(screens.messages.count(QStringLiteral("MSG_IPCALLS_NOT_ALLOWED")), c.messages);
        // The total equals the count of the expected message, so no other message was shown.
        EXPECT_EQ(screens.messages.size(), c.messages);
        // The program is closed here without a hang-up being posted first.
        EXPECT_TRUE(windows.userRequests.isEmpty());
        ASSERT_TRUE(session().doLogout());
        deliver();
    }
}

TEST_P(ExternalPhoneTest, NotAllowedAnyMoreEndsTheRunningCall)
{
    addAccount(QStringLiteral("anna"), 20);
    startAndLogin(QStringLiteral("anna"));
    event(QStringLiteral("1"), QStringLiteral("00491234"));
    // The setting changes while the call runs; the next second must notice it without a new login.
    setIPCallEnableSetting(false);
    seconds(1);
    EXPECT_EQ(closeRequests(), 1);
    EXPECT_TRUE(screens.messages.contains(QStringLiteral("MSG_IPCALLS_NOT_ALLOWED")));
    EXPECT_FALSE(calls().entries().at(0)->active);
    EXPECT_TRUE(callWindowRecords.at(0)->closed);
    // The call ended this way is logged like one ended by its event.
    EXPECT_EQ(engineRows().rowCount(), 1);
}

TEST_P(ExternalPhoneTest, ABalanceReachingExactlyZeroLogsOut)
{
    // 0.60 a minute without server delay: 0.01 a second, so the tenth second uses up 0.10.
    setTelephonyServerDelaySetting(0);
    const qint64 account = addAccount(QStringLiteral("anna"), 0.10, QStringLiteral("FLAT"), 0);
    startAndLogin(QStringLiteral("anna"));
    ASSERT_TRUE(session().isSessionRunning());
    // writeEvent lets no time pass, so the nine seconds below include the one that reads the
    // start.
    writeEvent(QStringLiteral("1"), QStringLiteral("00491234"));
    seconds(9);
    EXPECT_TRUE(session().isSessionRunning()) << screens.events.join(QLatin1Char(' ')).toStdString();
    // After nine seconds 9 × 0.01 = 0.09 is used and 0.01 remains, so the session must still run.
    EXPECT_FALSE(calls().noMoreMoney());
    seconds(1);
    EXPECT_FALSE(session().isSessionRunning());
    EXPECT_TRUE(calls().noMoreMoney());
    EXPECT_TRUE(screens.messages.contains(QStringLiteral("MSG_USER_LOGOUT_NO_MORE_MONEY")));
    // One entry and one more: the logout hangs up the program.
    EXPECT_EQ(userRequests(), 2);
    EXPECT_EQ(engineRows().rowCount(), 1);
    // The tenth second, which used up the balance, belongs to the logged length.
    EXPECT_EQ(engineRows().value(0, QStringLiteral("CallLength")).toInt(), 10);
    EXPECT_NEAR(amountOf(account), 0, 1e-9);

    // The tick does nothing more until the next login.
    amountLabel.clear();
    phone->external().tickIpCalls();
    EXPECT_TRUE(amountLabel.isEmpty());
    // The account needs money again before the next login can start a session.
    db().exec(QStringLiteral("UPDATE Tbl_Accounts SET AccountAmount = 5 WHERE ID = ?"), {account});
    session().doLogin(QStringLiteral("anna"), QStringLiteral("Geheim"));
    ASSERT_TRUE(session().isSessionRunning());
    // The login resets the flag; otherwise the ticks would stay idle for the new session.
    EXPECT_FALSE(calls().noMoreMoney());
    seconds(1);
    // The full 5 is shown, so nothing of the earlier call's cost is carried into this session.
    EXPECT_EQ(amountLabel, Regional::currencyText(5));
}

TEST_P(ExternalPhoneTest, CallTextsFromTheLanguageTable)
{
    addAccount(QStringLiteral("anna"), 20);
    startAndLogin(QStringLiteral("anna"));
    const QChar s(2);
    // Builds one table entry: a fixed ID, the key and the text, joined by character 2.
    auto row = [s](const char* key, const char* text) {
        return QStringLiteral("1") + s + QString::fromLatin1(key) + s + QString::fromUtf8(text);
    };
    // Each case looks at a call in its first second: 0.01 for the delay and 0.002 for that second.
    const QString cost = Regional::currencyText(0.01 + 0.002);
    // The order of the cases matters, because texts read for one call stay for the next. The last
    // case expects the "B $" set by the case before it.
    struct Case {
        const char* name;
        QStringList table;
        QString time, cost;
    } cases[] = {
        {"NoTexts", {}, "Elapsed Time: 00:00:01", "Call Cost: " + cost},
        {"WithDollar", {row("CALL_TIME", "Dauer $ ($)"), row("CALL_COST", "Kosten: $")}, "Dauer 00:00:01 (00:00:01)",
            "Kosten: " + cost},
        {"WithoutDollar", {row("CALL_TIME", "Dauer"), row("CALL_COST", "")}, "Elapsed Time: 00:00:01",
            "Call Cost: " + cost},
        {"LaterRowWinsKeyExact", {row("CALL_TIME", "A $"), row("CALL_TIME", "B $"), row("call_cost", "c $")},
            "B 00:00:01", "Call Cost: " + cost},
        // A table without them keeps the texts read before.
        {"MissingKeepsThem", {row("OTHER", "x")}, "B 00:00:01", "Call Cost: " + cost},
    };
    int line = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        state().setLanguageTable(c.table);
        // A new line for each case makes the event start a call; the same line and number would
        // end the previous one.
        event(QString::number(++line), QStringLiteral("00331234"));
        ASSERT_EQ(callWindowRecords.size(), std::size_t(line));
        EXPECT_EQ(callWindowRecords.back()->callTime, c.time);
        // An empty CALL_COST replaces the earlier "Kosten: $" and so leads to the default text.
        // The lower-case key after it is ignored, and the default remains.
        EXPECT_EQ(callWindowRecords.back()->callCost, c.cost);
    }
}

TEST(ExternalCallFile, TheFirstValueSplitsIntoLineAndNumber)
{
    // The text counts up to the first comma and is then split at semicolons: the first field is
    // the line, the third the number, both trimmed outside but not inside. In the third case the
    // comma cuts off everything after the date, so no number is left.
    struct Case {
        QString text, line, number;
    } cases[] = {
        {"1;02.03.2026 17:30:00;00491234", "1", "00491234"},
        {"  Line 1 ;x;  0049 1234  ", "Line 1", "0049 1234"},
        {"1;2026-03-02, 17:30:00;0049", "1", ""}, // a comma ends the value
        {"1;x;0049,77", "1", "0049"},
        {"1;x;0049;more;still more", "1", "0049"},
        {"1", "1", ""},
        {";;", "", ""},
        {"", "", ""},
    };
    for (const Case& c : cases) {
        const auto e = ExternalPhoneCalls::parseCallFileText(c.text);
        EXPECT_EQ(e.line, c.line) << c.text.toStdString();
        EXPECT_EQ(e.number, c.number) << c.text.toStdString();
    }
}

TEST_P(ExternalPhoneTest, OnlyTheFirstLineOfTheFileCounts)
{
    addAccount(QStringLiteral("anna"), 20);
    startAndLogin(QStringLiteral("anna"));
    {
        QFile file(callFile());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("7 ; 02.03.2026 17:30:00 ; 00491234 \n8;x;00331234\n");
    }
    seconds(1);
    ASSERT_EQ(calls().entries().size(), 1u);
    EXPECT_EQ(calls().entries().at(0)->phoneLine, QStringLiteral("7"));
    EXPECT_EQ(calls().entries().at(0)->calledNumber, QStringLiteral("00491234"));
    EXPECT_FALSE(QFileInfo::exists(callFile()));
}

TEST_P(ExternalPhoneTest, TheTestEntryWritesAnEventTheNextSecondReads)
{
    addAccount(QStringLiteral("anna"), 20);
    startAndLogin(QStringLiteral("anna"));
    // The number comes first here and the line second, the reverse of their order in the file.
    phone->external().writeTestCallFile(QStringLiteral("00331234"), QStringLiteral("Line 2"));
    seconds(1);
    ASSERT_EQ(calls().entries().size(), 1u);
    EXPECT_EQ(calls().entries().at(0)->phoneLine, QStringLiteral("Line 2"));
    EXPECT_EQ(calls().entries().at(0)->calledNumber, QStringLiteral("00331234"));
}

TEST_P(ExternalPhoneTest, OnlyARegularCallFileIsDeleted)
{
    addAccount(QStringLiteral("anna"), 20);
    startAndLogin(QStringLiteral("anna"));
    const QString target = dataFolder() + QStringLiteral("/target.txt");
    {
        // The target holds a valid event, so a client that followed the link would start a call
        // and be noticed.
        QFile file(target);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("1;x;00491234\r\n");
    }

    // A folder at the path: left alone, read as a failure.
    ASSERT_TRUE(QDir().mkpath(callFile()));
    // A folder gives no number, which is handled like a number without a price: the message and a
    // hang-up, which posts one request as there are no entries.
    seconds(1);
    EXPECT_TRUE(QFileInfo(callFile()).isDir());
    EXPECT_EQ(screens.messages, QStringList{QStringLiteral("CALL_NUMBER_NOT_DEFINED")});
    EXPECT_EQ(userRequests(), 1);
    EXPECT_TRUE(calls().entries().empty());
    // This succeeds only if the folder is still there, and it clears the path for the next part.
    ASSERT_TRUE(QDir().rmdir(callFile()));

    // A link to a file: neither the link nor what it points to goes, and no call starts.
    screens.messages.clear();
    ASSERT_TRUE(QFile::link(target, callFile()));
    seconds(1);
    EXPECT_TRUE(QFileInfo(callFile()).isSymLink());
    EXPECT_TRUE(QFileInfo::exists(target));
    EXPECT_EQ(screens.messages, QStringList{QStringLiteral("CALL_NUMBER_NOT_DEFINED")});
    EXPECT_TRUE(calls().entries().empty());
    // Removes the link itself; the target is needed until the last check.
    ASSERT_TRUE(QFile::remove(callFile()));

    // A link to nothing is no file.
    screens.messages.clear();
    ASSERT_TRUE(QFile::link(dataFolder() + QStringLiteral("/missing.txt"), callFile()));
    seconds(1);
    // Where no file is found there is no event, so neither a message nor a hang-up follows.
    EXPECT_TRUE(screens.messages.isEmpty());
    ASSERT_TRUE(QFile::remove(callFile()));

    // The hang-up at logout deletes a file it finds, but not a folder.
    ASSERT_TRUE(QDir().mkpath(callFile()));
    ASSERT_TRUE(session().doLogout());
    deliver();
    EXPECT_TRUE(QFileInfo(callFile()).isDir());
    EXPECT_TRUE(QFileInfo::exists(target));
}

// Minute bookings while a call runs and after it, each booking read off the account as it happens: every one is
// a minute of time (0.25), a part of the call, or (without BookCallsOnly) both; the call's parts make its cost.
void ExternalPhoneTest::checkMinuteBookings(bool callsOnly)
{
    const qint64 account = addAccount(QStringLiteral("anna"), 20);
    // The workstation's copy is made from this table, so its rows give way to a single one with
    // the wanted BookCallsOnly.
    db().exec(QStringLiteral("DELETE FROM Tbl_ClientConfig"));
    addRow(QStringLiteral("Tbl_ClientConfig"),
        {{"DisclaimerPageActivate", false}, {"RateDisplayBase", 1}, {"RateDisplayOptionStandard", true},
            {"ShutDownAt", QTime(22, 0)}, {"ShutDownActivate", false}, {"ShutDownOption", 1},
            {"BookCallsOnly", callsOnly}});
    session().Main(); // copies the configuration to the workstation
    ASSERT_EQ(session().getBookCallsOnly(), callsOnly);
    session().doLogin(QStringLiteral("anna"), QStringLiteral("Geheim"));
    ASSERT_TRUE(session().isSessionRunning());

    QList<double> bookings;
    double last = amountOf(account);
    // Lets the seconds pass one by one and notes each fall of the balance. Bookings that fall into
    // the same second appear as one amount.
    auto step = [&](int n) {
        for (int i = 0; i < n; ++i) {
            seconds(1);
            const double now = amountOf(account);
            if (std::abs(now - last) > 1e-12)
                bookings << last - now;
            last = now;
        }
    };
    // Some time passes before the call, so that its start does not coincide with the login.
    step(20);
    writeEvent(QStringLiteral("1"), QStringLiteral("00491234"));
    step(125); // the call's 125 seconds, from the second that reads its start
    // Read in the first second of the next step, which no longer counts, so the call keeps its 125
    // seconds.
    writeEvent(QStringLiteral("1"), QStringLiteral("00491234"));
    step(200);
    ASSERT_TRUE(session().doLogout());
    deliver();
    const double after = amountOf(account);
    // What the logout still books is taken in too, otherwise the sums below would lack the last
    // part.
    if (std::abs(after - last) > 1e-12)
        bookings << last - after;
    EXPECT_EQ(phone->external().getIpBookCallsOnly(), callsOnly);

    ASSERT_EQ(engineRows().rowCount(), 1);
    // 125 seconds and the server's 5 at 0.01 each make 1.30.
    const double callCost = 0.60 / 60 * (125 + 5);
    EXPECT_NEAR(engineRows().value(0, QStringLiteral("AccountAmountBooked")).toDouble(), callCost, 1e-9);
    double callPart = 0;
    int minutes = 0, callBookings = 0;
    QStringList shown;
    for (double b : bookings) {
        shown << QString::number(b);
        // A fall of exactly 0.25 is a minute of time without any call cost.
        if (std::abs(b - 0.25) < 1e-9) {
            ++minutes;
            continue;
        }
        // Other amounts hold a part of the call. With calls only, the amount is that part alone;
        // otherwise the minute's 0.25 is taken off first, and the minute is counted below.
        callPart += callsOnly ? b : b - 0.25;
        ++callBookings;
        if (!callsOnly)
            ++minutes;
    }
    EXPECT_NEAR(callPart, callCost, 1e-9) << shown.join(QLatin1Char(' ')).toStdString();
    // Call parts and minutes together explain the whole fall of the balance, so nothing else was
    // charged.
    EXPECT_NEAR(20 - after, callPart + 0.25 * minutes, 1e-9);
    EXPECT_GE(callBookings, 3); // the call spans three bookings
    // 20 + 125 + 200 = 345 seconds hold five full minutes. With calls only, the minutes that carry
    // call cost charge no time, which leaves fewer.
    EXPECT_GE(minutes, callsOnly ? 2 : 5);
}

// Time is charged for every minute here, and the call's parts come on top of it.
TEST_P(ExternalPhoneTest, MinuteBookingsAddUpToTheCallCost)
{
    checkMinuteBookings(false);
}

// The call's cost takes the place of the 0.25 in the minutes it falls into; the minutes without
// call cost are charged as time.
TEST_P(ExternalPhoneTest, WithBookCallsOnlyAMinuteWithCallCostIsChargedTheCallAlone)
{
    checkMinuteBookings(true);
}

} // namespace cafe::client::test
