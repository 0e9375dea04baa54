/*
 * Drives CvbTAPILine against a simulated provider whose devices, results and messages the tests
 * control, and checks the getters, the signals and the provider's log. A test creates the line,
 * opens it, places a call, then lets the provider reply or change the call state. Those messages
 * reach the signals only when the event loop runs, so deliver stands between raising a message and
 * counting its signals. The last tests take their devices from a script file, and one of them runs
 * on a manual clock.
 */
#include "client/core/CvbTAPILine.h"

#include "platform/EngineError.h"
#include "platform/telephony/SimulatedLineProvider.h"
#include "testsupport/ManualClock.h"

#include <QCoreApplication>
#include <QImage>
#include <QPainter>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace cafe;
using namespace cafe::client;
using namespace cafe::tapi;

namespace {

// Two passes, so that events queued while the first one handles its messages are also delivered
// before a test looks at its spies.
void deliver()
{
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
}

SimulatedLineProvider::Device device(const char* name, quint32 low = 0x00010004, quint32 high = 0x00020002)
{
    SimulatedLineProvider::Device d;
    d.name = name;
    d.providerInfo = "Simulated";
    d.lowVersion = low;
    d.highVersion = high;
    return d;
}

TEST(LineErrorText, CodesInTheirRangeHaveTheirTexts)
{
    // The unknown rows cover gaps inside the range, such as 0x80000025, and the codes next to its
    // ends, 0x80000000 and 0x80000057. The cast turns codes with the top bit set into negative
    // numbers, the form LastError returns.
    const struct {
        quint32 code;
        const char* text;
    } cases[] = {
        {0x80000001u, "Allocated"},
        {0x80000005u, "Call UnAvail"},
        {0x80000024u, "Invalid Device Handle"},
        {0x80000026u, "Invalid Digit List"},
        {0x80000030u, "Invalid Message ID"},
        {0x80000032u, "Invalid Param"},
        {0x80000048u, "Operation Failed"},
        {0x80000056u, "No Multiple Instance"},
        {0x80000004u, "Unknown Error"},
        {0x80000025u, "Unknown Error"},
        {0x80000031u, "Unknown Error"},
        {0u, "Unknown Error"},
        {0x80000057u, "Unknown Error"},
        {0x80000000u, "Unknown Error"},
        {1u, "Unknown Error"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(lineErrorText(static_cast<qint32>(c.code)), QString::fromLatin1(c.text)) << std::hex << c.code;
}

class LineTest : public ::testing::Test {
protected:
    SimulatedLineProvider provider;
};

TEST_F(LineTest, NewObjectHasItsVersionBoundsAndNothingElse)
{
    CvbTAPILine line(provider);
    EXPECT_EQ(line.LowAPI(), 0x00010003u);
    EXPECT_EQ(line.HiAPI(), 0x00030000u);
    EXPECT_EQ(line.numLines(), 0);
    EXPECT_EQ(line.LastError(), 0);
}

TEST_F(LineTest, CreateWithoutDevicesAnswersFalseAndLeavesNoError)
{
    CvbTAPILine line(provider);
    EXPECT_FALSE(line.Create());
    // A caller tells "no devices" from a refused initialisation by this 0, since Create answers
    // False for both.
    EXPECT_EQ(line.LastError(), 0);
    EXPECT_EQ(line.numLines(), 0);
}

TEST_F(LineTest, RefusedInitialisationIsKeptInLastErrorReadOnce)
{
    provider.devices = {device("Line A")};
    CvbTAPILine line(provider);
    line.setHiAPI(0x00010003); // below what the provider serves
    EXPECT_FALSE(line.Create());
    EXPECT_EQ(line.LastError(), LINEERR_INCOMPATIBLEAPIVERSION);
    EXPECT_EQ(line.LastError(), 0);
}

TEST_F(LineTest, CreateNegotiatesEveryDeviceAndKeepsARefusingOne)
{
    provider.highestVersion = 0x00020002;
    // The middle device ends at 1.1 and so gets no version, but it must keep its place: without
    // it, ID 2 would no longer mean Line C.
    provider.devices = {device("Line A"), device("Old line", 0x00010000, 0x00010001), device("Line C")};
    provider.devices[2].extension = {{1, 2, 3, 4}};
    CvbTAPILine line(provider);
    ASSERT_TRUE(line.Create());
    // Create lowers the bound the object started with, here from 0x00030000.
    EXPECT_EQ(line.HiAPI(), 0x00020002u); // what the provider supports
    EXPECT_EQ(line.numLines(), 3);
    EXPECT_EQ(line.CurrentLineID(), 0);
    EXPECT_EQ(line.NegotiatedAPIVersion(), 0x00020002u);
    EXPECT_EQ(line.LineName(), QStringLiteral("Line A"));
    EXPECT_EQ(line.ProviderInfo(), QStringLiteral("Simulated"));
    EXPECT_EQ(line.SwitchInfo(), QString());

    // The switch itself succeeds and only reading the capabilities fails. The ID therefore already
    // names the new device while the texts are still those of the one before.
    line.setCurrentLineID(1);
    EXPECT_EQ(line.NegotiatedAPIVersion(), 0u);
    EXPECT_EQ(line.LastError(), LINEERR_INCOMPATIBLEAPIVERSION); // capabilities need a version
    EXPECT_EQ(line.LineName(), QStringLiteral("Line A")); // kept from before

    line.setCurrentLineID(2);
    EXPECT_EQ(line.LineName(), QStringLiteral("Line C"));
    EXPECT_EQ(line.ExtAPI_ID0(), 1u);
    EXPECT_EQ(line.ExtAPI_ID3(), 4u);
    EXPECT_TRUE(line.LineSupportsVoiceCalls());
}

TEST_F(LineTest, DeviceThatRefusesEveryVersionStillCounts)
{
    provider.devices = {device("Modem", 0x00010000, 0x00010001)};
    CvbTAPILine line(provider);
    // Create needs a device, not an agreed version; the lack of one shows when OpenLine is
    // refused.
    EXPECT_TRUE(line.Create());
    EXPECT_EQ(line.numLines(), 1);
    EXPECT_EQ(line.NegotiatedAPIVersion(), 0u);
    EXPECT_FALSE(line.OpenLine(LINECALLPRIVILEGE_NONE, LINEMEDIAMODE_INTERACTIVEVOICE));
    EXPECT_EQ(line.LastError(), LINEERR_INCOMPATIBLEAPIVERSION);
}

TEST_F(LineTest, OutOfRangeLineIdRaises380AndChangesNothing)
{
    provider.devices = {device("Line A"), device("Line B")};
    CvbTAPILine line(provider);
    ASSERT_TRUE(line.Create());
    // With two devices the valid IDs are 0 and 1, so 2 is the first past the end. The ID and the
    // name must be unchanged after each throw, so the range check has to come before any
    // assignment.
    for (const qint32 bad : {2, -1, 1000}) {
        try {
            line.setCurrentLineID(bad);
            // Reached only when nothing was thrown; it records the failure and lets the loop go
            // on.
            ADD_FAILURE() << "no error for " << bad;
        } catch (const EngineError& e) {
            EXPECT_EQ(e.number(), 380);
            EXPECT_EQ(e.text(), QStringLiteral("Invalid property value"));
        }
        EXPECT_EQ(line.CurrentLineID(), 0);
        EXPECT_EQ(line.LineName(), QStringLiteral("Line A"));
    }
    line.setCurrentLineID(1);
    EXPECT_EQ(line.LineName(), QStringLiteral("Line B"));

    CvbTAPILine empty(provider);
    // Before Create there are no lines, so even 0, the ID a new object already holds, is out of
    // range.
    EXPECT_THROW(empty.setCurrentLineID(0), EngineError);
}

TEST_F(LineTest, ANulThatTheSizeCountsStaysInTheName)
{
    provider.devices = {device("ISDN Line 01")};
    provider.devices[0].nameNulCounted = true;
    CvbTAPILine line(provider);
    ASSERT_TRUE(line.Create());
    // The visible name has 12 characters and the counted NUL is the thirteenth, so comparing for
    // equality with the plain text would fail.
    EXPECT_EQ(line.LineName().size(), 13);
    EXPECT_EQ(line.LineName().back(), QChar(0));
    EXPECT_TRUE(line.LineName().startsWith(QStringLiteral("ISDN Line 01")));
}

TEST_F(LineTest, CapabilityTextsReadExactBytesAndNothingOutsideTheBuffer)
{
    LineDevCaps caps;
    // The length of 11 is given because the text would otherwise end at the first NUL. Four zero
    // bytes come first, then abc at 4 to 6, a NUL at 7 and def at 8 to 10.
    caps.buffer = QByteArray("\0\0\0\0abc\0def", 11);
    EXPECT_EQ(CvbTAPILine::devCapsString(caps, 3, 4), QStringLiteral("abc"));
    EXPECT_EQ(CvbTAPILine::devCapsString(caps, 4, 4), QString::fromLatin1("abc\0", 4));
    EXPECT_EQ(CvbTAPILine::devCapsString(caps, 0, 4), QString());
    // Offset 0 means no text; reading the bytes there would give three NULs.
    EXPECT_EQ(CvbTAPILine::devCapsString(caps, 3, 0), QString());
    // From offset 8 only 11 - 8 = 3 bytes are left, so the size of 50 is cut to those.
    EXPECT_EQ(CvbTAPILine::devCapsString(caps, 50, 8), QStringLiteral("def"));
    EXPECT_EQ(CvbTAPILine::devCapsString(caps, 3, 500), QString());
}

// Each test starts with Line A open and no call placed.
class OpenLineTest : public LineTest {
protected:
    void SetUp() override
    {
        provider.devices = {device("Line A")};
        line = std::make_unique<CvbTAPILine>(provider);
        ASSERT_TRUE(line->Create());
        ASSERT_TRUE(line->OpenLine(LINECALLPRIVILEGE_NONE, LINEMEDIAMODE_INTERACTIVEVOICE));
    }
    // Destroyed before the provider, which belongs to the base class, so the line's destructor can
    // still call it.
    std::unique_ptr<CvbTAPILine> line;
};

TEST_F(OpenLineTest, GuardsAnswerFalseAndLeaveLastError)
{
    // The provider refuses the request at once, so the call fails without any reply message.
    provider.makeCallResult = LINEERR_CALLUNAVAIL;
    EXPECT_FALSE(line->MakeCallAsynch(QStringLiteral("0301234")));
    EXPECT_FALSE(line->OpenLine(LINECALLPRIVILEGE_NONE, 0)); // already open: LastError stays
    EXPECT_FALSE(line->DropCallAsynch()); // no call
    // Read only after two more refusals, so the code of the failed call must have outlived both.
    // This read clears it, which is why the final check expects 0.
    EXPECT_EQ(line->LastError(), LINEERR_CALLUNAVAIL);
    EXPECT_TRUE(line->CloseLine());
    EXPECT_FALSE(line->CloseLine());
    EXPECT_FALSE(line->MakeCallAsynch(QStringLiteral("0301234")));
    EXPECT_EQ(line->LastError(), 0);
}

TEST_F(OpenLineTest, EmptyNumberPassesNoDestination)
{
    EXPECT_TRUE(line->MakeCallAsynch(QString()));
    // An empty number reaches the provider as no destination at all, which is not the same as an
    // empty text.
    EXPECT_FALSE(provider.lastDestination.has_value());
    EXPECT_TRUE(line->CloseLine());
    ASSERT_TRUE(line->OpenLine(LINECALLPRIVILEGE_NONE, 0));
    EXPECT_TRUE(line->MakeCallAsynch(QStringLiteral("+49 30 1234")));
    // The number is handed over as given, with its plus sign and blanks.
    EXPECT_EQ(provider.lastDestination, QByteArray("+49 30 1234"));
}

TEST_F(OpenLineTest, ACallRunsThroughItsEventsOnTheEventLoop)
{
    QSignalSpy made(line.get(), &CvbTAPILine::MakeCallResult);
    QSignalSpy connected(line.get(), &CvbTAPILine::Connected);
    QSignalSpy disconnected(line.get(), &CvbTAPILine::Disconnected);
    QSignalSpy dropped(line.get(), &CvbTAPILine::DropCallResult);
    QSignalSpy idle(line.get(), &CvbTAPILine::Idle);

    ASSERT_TRUE(line->MakeCallAsynch(QStringLiteral("0301234")));
    // A reply is matched by its request number, so it must carry the one the provider gave out for
    // this call.
    provider.reply(provider.lastMakeCallRequest, 0);
    provider.callState(LINECALLSTATE_DIALING);
    provider.callState(LINECALLSTATE_BUSY); // changes nothing: the call goes on
    provider.callState(LINECALLSTATE_CONNECTED);
    EXPECT_EQ(made.count(), 0); // nothing before the event loop runs
    deliver();
    ASSERT_EQ(made.count(), 1);
    EXPECT_EQ(made.at(0).at(0).toInt(), 0);
    EXPECT_EQ(connected.count(), 1);
    EXPECT_EQ(provider.openLines(), 1);

    // A disconnect does not yet end the call: the line asks for the drop itself, and only the idle
    // state frees the call and closes the line. The provider stays initialised after that.
    provider.callState(LINECALLSTATE_DISCONNECTED);
    deliver();
    EXPECT_EQ(disconnected.count(), 1);
    ASSERT_NE(provider.lastDropRequest, 0u); // the disconnect started a drop
    provider.reply(provider.lastDropRequest, 0);
    provider.callState(LINECALLSTATE_IDLE);
    deliver();
    EXPECT_EQ(dropped.count(), 1);
    EXPECT_EQ(idle.count(), 1);
    EXPECT_TRUE(provider.log.contains(QStringLiteral("deallocateCall")));
    EXPECT_EQ(provider.openLines(), 0); // idle closed the line
    EXPECT_TRUE(provider.initialized());
}

TEST_F(OpenLineTest, FailedMakeCallReplyClosesTheLineBeforeTheEvent)
{
    // The start value of -1 is no possible count, so a slot that never ran cannot pass for a
    // closed line.
    int openWhenRaised = -1;
    // Samples the count while the signal is being raised. A look after deliver could not tell a
    // line closed before the event from one closed after it.
    QObject::connect(line.get(), &CvbTAPILine::MakeCallResult, line.get(),
            [&](qint32) { openWhenRaised = provider.openLines(); });
    QSignalSpy made(line.get(), &CvbTAPILine::MakeCallResult);
    ASSERT_TRUE(line->MakeCallAsynch(QStringLiteral("0301234")));
    provider.reply(provider.lastMakeCallRequest, LINEERR_CALLUNAVAIL);
    // A second reply with the same request is ignored: the pending request was cleared.
    provider.reply(provider.lastMakeCallRequest, LINEERR_CALLUNAVAIL);
    deliver();
    ASSERT_EQ(made.count(), 1);
    EXPECT_EQ(made.at(0).at(0).toInt(), LINEERR_CALLUNAVAIL);
    EXPECT_EQ(openWhenRaised, 0);
    EXPECT_EQ(line->LastError(), 0); // a reply is no failure of an operation
}

TEST_F(OpenLineTest, MessagesOfOtherLinesOrWithoutInstanceAreDropped)
{
    QSignalSpy connected(line.get(), &CvbTAPILine::Connected);
    Q_EMIT provider.lineMessage(0, 0, LINE_CALLSTATE, LINECALLSTATE_CONNECTED, 0, 0);
    Q_EMIT provider.lineMessage(987654, 0, LINE_CALLSTATE, LINECALLSTATE_CONNECTED, 0, 0);
    // Calls the callback directly; its third argument, the instance, is 0.
    LineCallback(0, LINE_CALLSTATE, 0, LINECALLSTATE_CONNECTED, 0, 0);
    EXPECT_EQ(connected.count(), 0);
}

TEST_F(OpenLineTest, ReleaseDeallocatesClosesAndShutsDown)
{
    ASSERT_TRUE(line->MakeCallAsynch(QStringLiteral("1")));
    // Emptied so that the comparison below covers the destructor alone.
    provider.log.clear();
    line.reset();
    // The order runs from the inside out: the call goes before its line, and the line before the
    // provider's initialisation.
    EXPECT_EQ(provider.log,
              (QStringList {QStringLiteral("deallocateCall"), QStringLiteral("close"), QStringLiteral("shutdown")}));
    EXPECT_FALSE(provider.initialized());
}

TEST_F(LineTest, SecondCreateStartsAfresh)
{
    CvbTAPILine line(provider);
    EXPECT_FALSE(line.Create());
    provider.devices = {device("Line A")};
    EXPECT_TRUE(line.Create());
    EXPECT_EQ(line.numLines(), 1);
    // Two initialisations and one shutdown: the first is given back although it found no device,
    // and the second is still in use.
    EXPECT_EQ(provider.log.count(QStringLiteral("shutdown")), 1);
}

TEST_F(LineTest, DialogsAndIconReportTheProvidersAnswer)
{
    provider.devices = {device("Line A")};
    provider.devices[0].hasIcon = false;
    CvbTAPILine line(provider);
    ASSERT_TRUE(line.Create());
    EXPECT_TRUE(line.ConfigDialog(0, QString()));
    EXPECT_TRUE(line.DialingPropertiesDialog(0, QStringLiteral("123")));
    provider.dialogResult = LINEERR_OPERATIONFAILED;
    EXPECT_FALSE(line.ConfigDialog(0, QStringLiteral("tapi/line")));
    // Passing LastError on also clears it, so the code can be turned into text only once this way.
    EXPECT_EQ(line.ErrorString(line.LastError()), QStringLiteral("Operation Failed"));

    // An image can be painted on without a window, so a QCoreApplication is enough here.
    QImage target(16, 16, QImage::Format_ARGB32);
    QPainter painter(&target);
    EXPECT_FALSE(line.PaintDevIcon(&painter, 0, 0, 16, 16));
    // The device is asked at each call, so the change takes effect without another Create.
    provider.devices[0].hasIcon = true;
    EXPECT_TRUE(line.PaintDevIcon(&painter, 0, 0, 16, 16));
}

TEST(SimulatedLineScript, AFileDescribesTheDevices)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("lines.ini"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("[Provider]\nHighestVersion=0x00020001\nAutoAnswer=true\n"
               "[Line1]\nName=VoIP Line\nNameNulCounted=true\n"
               "[Line2]\nName=Old Modem\nLowVersion=0x00010000\nHighVersion=0x00010001\n");
    // Closed first so that buffered bytes are in the file before the script is loaded.
    file.close();
    SimulatedLineProvider provider;
    QString error;
    ASSERT_TRUE(provider.loadScript(path, &error)) << error.toStdString();
    // A failed load must leave the devices of the first file in place; the two lines counted below
    // depend on it.
    EXPECT_FALSE(provider.loadScript(dir.filePath(QStringLiteral("missing.ini")), &error));
    CvbTAPILine line(provider);
    ASSERT_TRUE(line.Create());
    EXPECT_EQ(line.numLines(), 2);
    EXPECT_EQ(line.HiAPI(), 0x00020001u);
    // VoIP Line has nine characters, and the tenth is the NUL that the script says is counted.
    EXPECT_EQ(line.LineName(), QString::fromLatin1("VoIP Line\0", 10));
    line.setCurrentLineID(1);
    EXPECT_EQ(line.NegotiatedAPIVersion(), 0u);

    // Back to the first device, since the second has no agreed version and could not be opened.
    line.setCurrentLineID(0);
    QSignalSpy connected(&line, &CvbTAPILine::Connected);
    QSignalSpy idle(&line, &CvbTAPILine::Idle);
    ASSERT_TRUE(line.OpenLine(LINECALLPRIVILEGE_NONE, LINEMEDIAMODE_INTERACTIVEVOICE));
    ASSERT_TRUE(line.MakeCallAsynch(QStringLiteral("555")));
    // With AutoAnswer the provider connects the call by itself, so no reply or callState is needed
    // here.
    deliver();
    EXPECT_EQ(connected.count(), 1);
    ASSERT_TRUE(line.DropCallAsynch());
    deliver();
    EXPECT_EQ(idle.count(), 1);
}

// The client's default line: it rings on the clock, then connects; hung up while it rings, it never connects.
TEST(AnsweringLine, RingsForItsDelayThenConnectsUnlessDroppedBefore)
{
    using namespace std::chrono_literals;
    // dropAt counts from the placing of the call. The answer comes at 2000 ms, so 1500 falls in
    // the ringing and 2500 after the answer.
    struct Case {
        const char* name;
        std::optional<std::chrono::milliseconds> dropAt;
        int connected;
    } cases[] = {
        {"NotDropped", std::nullopt, 1},
        {"DroppedWhileRinging", 1500ms, 0},
        {"DroppedAfterTheAnswer", 2500ms, 1},
    };
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("lines.ini"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("[Provider]\nAutoAnswer=true\nAnswerAfterMs=2000\n[Line1]\nName=Zorvane\n");
    file.close();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The clock is made current before the provider and the line exist. Locals go in reverse
        // order, so both are destroyed before the clock they may have timers on.
        cafe::test::ManualClock clock;
        CurrentClockScope scope(clock);
        SimulatedLineProvider provider;
        ASSERT_TRUE(provider.loadScript(path));
        EXPECT_EQ(provider.answerAfterMs, 2000);
        CvbTAPILine line(provider);
        ASSERT_TRUE(line.Create());
        QSignalSpy made(&line, &CvbTAPILine::MakeCallResult);
        QSignalSpy connected(&line, &CvbTAPILine::Connected);
        QSignalSpy idle(&line, &CvbTAPILine::Idle);
        ASSERT_TRUE(line.OpenLine(LINECALLPRIVILEGE_NONE, LINEMEDIAMODE_INTERACTIVEVOICE));
        ASSERT_TRUE(line.MakeCallAsynch(QStringLiteral("555")));
        deliver();
        EXPECT_EQ(made.count(), 1); // the request is answered at once; the call rings
        clock.advance(1500ms);
        deliver();
        EXPECT_EQ(connected.count(), 0);
        if (c.dropAt) {
            // The clock already stands at 1500 ms: the first drop adds 0, the second adds 1000 and
            // so passes the answer.
            clock.advance(*c.dropAt - 1500ms);
            deliver();
            ASSERT_TRUE(line.DropCallAsynch());
            deliver();
            EXPECT_EQ(idle.count(), 1);
        }
        // Goes far past 2000 ms, so an answer still pending after the drop would show up as a
        // connect.
        clock.advance(10s);
        deliver();
        EXPECT_EQ(connected.count(), c.connected);
        EXPECT_EQ(idle.count(), c.dropAt ? 1 : 0);
    }
}

} // namespace

// The tests bring their own main because processEvents and queued signals need an application
// object, which must exist before the first test runs.
int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
