/*
 * Tests the balance program from the outside: how it computes its schedule, reads its settings,
 * asks the user and reaches the FTP server. The first tests call free functions with fixed inputs.
 * The others use the network fixture, where a cafe gets a folder, a database and an ini file, and
 * virtual time is pumped until a signal or callback reports a result. Tests that need special
 * settings add the cafe without starting it, replace the ini file and start the program
 * afterwards, because the settings are loaded at the start.
 */
#include "RunTestSupport.h"
#include "balance/core/BalanceError.h"
#include "testsupport/LocaleGuard.h"

using namespace cafe::balance;
using namespace cafe::balance::test;
using namespace std::chrono_literals;

namespace {

// The result is the next multiple of the interval after the current minute, with seconds ignored:
// 10:59:30 gives 11:00, but 11:00:05 gives 11:15 because 11:00 is already the current minute.
// 23:59 wraps to 00:00 of the next day, and an interval of 0 acts like 1.
TEST(NextBalanceTime, IsNeverTheCurrentMinute)
{
    const QDate day(2026, 3, 14);
    struct Case {
        QTime now;
        int every;
        const char* expected;
    };
    for (const Case& c : {Case{QTime(10, 59, 30), 15, "11:00"}, Case{QTime(11, 0, 5), 15, "11:15"},
                          Case{QTime(10, 15, 20), 15, "10:30"}, Case{QTime(23, 59, 0), 15, "00:00"},
                          Case{QTime(10, 14, 0), 1, "10:15"}, Case{QTime(10, 14, 0), 0, "10:15"}})
        EXPECT_EQ(shortTime(nextBalanceTime(QDateTime(day, c.now), c.every)), c.expected) << c.now.toString().toStdString();
}

TEST(PeerSettingsLines, CarryTheDateInTheShortDateAndTheTimeInTheLongTimeOfTheSystem)
{
    BalanceSettings settings;
    settings.operationTimeout = 30;
    settings.scheduleMinutes = 15;
    const QDateTime now(QDate(2026, 3, 5), QTime(10, 15, 0));
    for (const auto& [locale, expected] : {std::pair{"de_DE", "05.03.2026 10:15:00"},
                                           std::pair{"en_US", "3/5/2026 10:15:00 AM"}}) {
        // The guard lives for one pass of the loop, so each locale is set afresh for its own
        // expected text.
        cafe::test::LocaleGuard guard(locale);
        const QStringList lines = peerSettingsLines(settings, now);
        ASSERT_EQ(lines.size(), 4);
        EXPECT_EQ(lines[1], QString::fromUtf8(expected)) << locale;
        EXPECT_EQ(lines[2], "to= 30 [s]");
        EXPECT_EQ(lines[3], "tb= 15 [min.]");
    }
}

TEST(BalanceSettings, OptionsOfTheDataOperations)
{
    QTemporaryDir dir;
    const QString ini = dir.filePath("KolmBalance.ini");
    QFile file(ini);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // The spaces around keys and values must be trimmed, and true must count in lower case as well
    // as True.
    file.write("[Settings]\nLogQueries=True\n[BalanceLogic]\nApplyBalanceLogic= true \nAlertToPC = Counter \n"
               "AlertCommand=/usr/local/bin/notify\n");
    // Closing writes out the buffered text; the loader opens the file by itself and could
    // otherwise find it empty.
    file.close();
    BalanceSettings o;
    loadBalanceSettings(ini, o);
    EXPECT_TRUE(o.logQueries);
    EXPECT_TRUE(o.applyBalanceLogic);
    EXPECT_EQ(o.alertToPC, "Counter");
    EXPECT_EQ(o.alertCommand, "/usr/local/bin/notify");

    // A missing file is no error and leaves the options at their defaults.
    BalanceSettings none;
    loadBalanceSettings(dir.filePath("missing.ini"), none);
    EXPECT_FALSE(none.logQueries);
    EXPECT_FALSE(none.applyBalanceLogic);
    EXPECT_TRUE(none.alertToPC.isEmpty());
}

// The length is tested before appending. A text of 16000 characters is still kept and grows by the
// line break and the new message, here to 16006, while one of 16001 is dropped and only the new
// message remains. In the loop no message is longer than 30 characters, which gives the upper
// bound.
TEST(MessageWindowText, NeverHoldsMoreThanTheLimitPlusOneMessage)
{
    QString text;
    for (int i = 0; i < 2000; ++i) {
        text = appendReceivedMessage(text, QStringLiteral("<B>message number %1").arg(i));
        ASSERT_LE(text.size(), 16000 + 2 + 30);
    }
    EXPECT_EQ(appendReceivedMessage("", "<B>x"), "<B>x");
    EXPECT_EQ(appendReceivedMessage("<B>x", "<B>y"), "<B>x\r\n<B>y");
    EXPECT_EQ(appendReceivedMessage(QString(16001, 'a'), "<B>y"), "<B>y");
    EXPECT_EQ(appendReceivedMessage(QString(16000, 'a'), "<B>y").size(), 16000 + 2 + 4);
}

class ProgramTest : public NetworkFixture {
protected:
    // Replaces the whole ini file, so settings that the fixture wrote and the new text leaves out
    // are gone.
    void writeRawIni(NetCafe& cafe, const QByteArray& text)
    {
        QFile ini(cafe.folder + "/KolmBalance.ini");
        ASSERT_TRUE(ini.open(QIODevice::WriteOnly | QIODevice::Truncate));
        ini.write(text);
    }
};

TEST_F(ProgramTest, SettingsAreTrimmedDefaultedAndKeptWhenTheyDoNotConvert)
{
    NetCafe& a = addCafe(network()[0], false);
    writeRawIni(a, "[Settings]\r\nProductionDatabase=   " + a.locator.toUtf8()
                       + "   \r\nScheduleMinutes=0\r\nOperationTimeout=20\r\n");
    startProgram(a);
    const BalanceSettings& s = a.program->settings();
    EXPECT_EQ(s.productionDatabase, a.locator);
    // A schedule of 0 minutes is replaced by 15, while the timeout of 20 is taken as written.
    EXPECT_EQ(s.scheduleMinutes, 15);
    EXPECT_EQ(s.operationTimeout, 20);
    EXPECT_FALSE(s.applyBalanceLogic);
    EXPECT_TRUE(s.alertToPC.isEmpty());
    EXPECT_TRUE(s.logErrors);
    EXPECT_EQ(a.program->localCafe().CafeID, "A");
    EXPECT_EQ(a.program->localStatus(), Msg::idle());
    EXPECT_EQ(a.program->log().entries().value(0).severity, Severity::warning());

    writeRawIni(a, "[Settings]\r\nProductionDatabase=" + a.locator.toUtf8()
                       + "\r\nScheduleMinutes=ten\r\nOperationTimeout=x\r\nScheduleOnStart=True\r\n");
    // Neither ten nor x is a number, so both values from the first load stay. ScheduleOnStart
    // switches the scheduler on here.
    a.program->LoadSettings();
    EXPECT_EQ(s.scheduleMinutes, 15);
    EXPECT_EQ(s.operationTimeout, 20);
    EXPECT_TRUE(a.program->schedulerOn());
    a.program->LoadSettings(); // toggles, as the other cafes' programs do
    EXPECT_FALSE(a.program->schedulerOn());
}

TEST_F(ProgramTest, TheScheduleShowsTheNextSlotAndStartsOneRunThere)
{
    NetCafe& a = addCafe(network()[0], false);
    writeRawIni(a, "[Settings]\r\nProductionDatabase=" + a.locator.toUtf8() + "\r\nOperationTimeout=5\r\n[FTP]\r\n"
                       "FTPRemoteHost=127.0.0.1\r\nFTPRemotePort=" + QByteArray::number(server->port())
                       + "\r\nFTPUserName=cafe\r\nFTPPassword=secret\r\n");
    {
        // With the other cafes inactive the run has no peers to wait for. The block closes the
        // database before the program starts.
        cafe::Database db = a.db();
        db.exec("UPDATE Tbl_NetworkCafes SET Active = ? WHERE IsLocal = ?", {false, false});
    }
    startProgram(a);
    QStringList menu;
    QObject::connect(a.program.get(), &BalanceProgram::scheduleMenuChanged, [&](const QString& m) { menu << m; });
    a.program->StartScheduledBalance();
    EXPECT_EQ(menu, QStringList{"Stop Scheduled Balance"});
    // The clock starts at 10:14:00, so the next 15-minute slot is 10:15.
    pumpFor(1100ms);
    EXPECT_EQ(a.program->caption(), "Zorvane Network Balance [Next Balance: 10:15, Balancing every 15 Minute(s)] ");
    EXPECT_EQ(a.program->localStatus(), Msg::waitingSchedule());
    int runs = 0;
    QObject::connect(a.program.get(), &BalanceProgram::runningChanged, [&](bool running) {
        // The signal also reports the end of a run; only starts are counted.
        if (!running)
            return;
        ++runs;
        EXPECT_EQ(clock.now().time().minute(), 15);
        // During the run the schedule cannot be touched.
        a.program->StartScheduledBalance();
        EXPECT_TRUE(a.program->schedulerOn());
    });
    // About 59 virtual seconds remain until 10:15, so 70 seconds cover the start and the whole
    // run.
    ASSERT_TRUE(pumpUntil([&] { return a.finished.has_value(); }, 70s));
    EXPECT_EQ(runs, 1);
    EXPECT_TRUE(*a.finished) << logTexts(a).join("\n").toStdString();
    pumpFor(1100ms);
    // The run ends while it is still 10:15, yet the next slot is already 10:30 and no second run
    // starts in the same minute.
    EXPECT_TRUE(a.program->caption().startsWith("Zorvane Network Balance [Next Balance: 10:30")) << a.program->caption().toStdString();
    EXPECT_EQ(a.program->lastRunMinute(), 15);
}

TEST_F(ProgramTest, BalanceNowRefusesDuringARunAndAsksFirst)
{
    NetCafe& a = addCafe(network()[0]);
    // The local status alone counts as a running operation, so no real run is needed to be
    // refused.
    a.program->peers().setLocalStatus(Msg::collectingData());
    a.prompter.answer(cafe::Answer::Ok);
    a.program->BalanceNow(false);
    ASSERT_EQ(a.prompter.questions().size(), 1);
    EXPECT_EQ(a.prompter.lastQuestion().text,
              "A Balance operation is already running. Consider to reset the Network and to try again.");
    EXPECT_EQ(a.prompter.lastQuestion().icon, cafe::Icon::Critical);

    a.program->peers().setLocalStatus(Msg::idle());
    // The answer is set before the call because BalanceNow asks while it runs; No must leave
    // nothing started.
    a.prompter.answer(cafe::Answer::No);
    a.program->BalanceNow(false);
    EXPECT_EQ(a.prompter.lastQuestion().text, "This operation cannot be undone. Are you sure you want to execute?");
    EXPECT_FALSE(a.program->running());
}

TEST_F(ProgramTest, AnIniEditTakesEffectAtTheNextFtpOperation)
{
    NetCafe& a = addCafe(network()[0]);
    std::optional<cafe::ftp::FtpOutcome> outcome;
    cafe::ftp::FtpRequest test;
    a.program->ftp(test, [&](const cafe::ftp::FtpOutcome& o) { outcome = o; });
    ASSERT_TRUE(pumpUntil([&] { return outcome.has_value(); }, 10s));
    EXPECT_TRUE(outcome->ok());

    writeIni(a, QString());
    QFile ini(a.folder + "/KolmBalance.ini");
    ASSERT_TRUE(ini.open(QIODevice::ReadOnly));
    QByteArray text = ini.readAll();
    ini.close();
    // No server listens on the new port, so the next operation can fail only if the program has
    // read the changed file.
    text.replace("FTPRemotePort=" + QByteArray::number(server->port()),
                 "FTPRemotePort=" + QByteArray::number(cafe::test::freeTcpPort()));
    writeRawIni(a, text);
    // Without the reset, pumpUntil would return at once with the outcome of the first operation.
    outcome.reset();
    // LoadSettings is not called in between; the program has to pick up the edit by itself.
    a.program->ftp(test, [&](const cafe::ftp::FtpOutcome& o) { outcome = o; });
    ASSERT_TRUE(pumpUntil([&] { return outcome.has_value(); }, 10s));
    ASSERT_FALSE(outcome->ok());
    EXPECT_EQ(outcome->error->number(), 12029);
}

TEST_F(ProgramTest, AReadableIniIsWarnedAbout)
{
    NetCafe& a = addCafe(network()[0], false);
    // The permission is widened before the start, since the warning is logged while the program
    // starts up and loads its settings.
    QFile(a.folder + "/KolmBalance.ini")
        .setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadOther);
    startProgram(a);
    bool warned = false;
    for (const LogEntry& e : a.program->log().entries())
        warned = warned || (e.severity == Severity::warning() && e.description.contains("other users"));
    EXPECT_TRUE(warned);
    // The log must not repeat the FTP password in any entry.
    for (const LogEntry& e : a.program->log().entries())
        EXPECT_FALSE(e.description.contains(server->password()));
}

} // namespace
