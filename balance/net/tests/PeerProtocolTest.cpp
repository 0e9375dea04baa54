/*
 * Drives one real PeerProtocol over loopback UDP against peers played by bare sockets, and checks
 * what it stores, answers, forwards and reports. Time comes from a manual clock, so timeouts of
 * many seconds pass quickly while the datagrams themselves are real. A test normally calls rebind
 * first, then connects the peers, sends text and pumps until the effect shows. The barrier tests
 * set a local status, call QueryStatus and wait for its callback. The last test needs no network
 * and covers only the text form of the received mark.
 */
#include "balance/core/BalanceError.h"
#include "balance/net/PeerProtocol.h"
#include "NetTestSupport.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

using namespace cafe::balance;
using namespace cafe::balance::test;
using namespace std::chrono_literals;

namespace {

class PeerProtocolTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        coreApplication();
        // The default of five ports covers base, where the protocol under test listens, and the
        // send ports base + 1 to base + 3 that the tests expect.
        base = freeUdpBase({"127.0.0.2", "127.0.0.3", "127.0.0.4"});
        ASSERT_NE(base, 0);
        a.setLocalCafe(makeCafe("A", "127.0.0.2", base, true));
        a.setLocalStatus(Msg::idle());
        a.setSettingsLines([] {
            return QStringList{"1.0.0", "14.03.2026 12:00:00", "to= 10 [s]", "tb= 15 [min.]"};
        });
        // The raw peers send their status replies to this listening port, not to the port the
        // query came from.
        b.peerPort = base;
        c.peerPort = base;
    }
    void connectB() { a.ConnectCafe(makeCafe("B", "127.0.0.3", base + 10)); }
    void connectBC()
    {
        connectB();
        a.ConnectCafe(makeCafe("C", "127.0.0.4", base + 20));
    }
    void fromB(const QString& text) { b.send(text, QHostAddress("127.0.0.2"), base); }

    cafe::test::ManualClock clock;
    int base = 0;
    // Built from clock, so clock has to stay declared above it.
    PeerProtocol a{clock};
    // Port 0 lets the system pick a port, since base is not known before SetUp; rebind moves the
    // socket to its real port later.
    RawPeer b{"B", "127.0.0.3", 0};
    RawPeer c{"C", "127.0.0.4", 0};

    // Closing drops the old binding and anything still queued on it, while the readyRead handler
    // stays connected to the same socket object. The ports must match those in connectB and
    // connectBC, or the peers hear nothing. The lists of received texts and ports are not cleared
    // here.
    void rebind()
    {
        b.socket.close();
        b.socket.bind(QHostAddress("127.0.0.3"), quint16(base + 10));
        c.socket.close();
        c.socket.bind(QHostAddress("127.0.0.4"), quint16(base + 20));
    }
};

TEST_F(PeerProtocolTest, APeersTextIsStoredAndShownOnlyFromItsOwnAddress)
{
    rebind();
    connectB();
    QSignalSpy shown(&a, &PeerProtocol::messageStored);
    fromB("<B>hello");
    ASSERT_TRUE(pumpUntil(clock, [&] { return shown.count() == 1; }, 2s));
    EXPECT_EQ(shown.at(0).at(0).toString(), "<B>hello");
    EXPECT_EQ(a.connection(0).Messages, QStringList{"hello"});

    fromB("<X>hello");                                                     // unknown prefix
    c.send("<B>hello", QHostAddress("127.0.0.2"), base);                   // B's prefix from C's address
    fromB("<b>hello");                                                     // case matters
    // A dropped message gives no event to wait for, so half a second of virtual time passes before
    // the counts are compared again.
    pump(clock, 500ms);
    EXPECT_EQ(shown.count(), 1);
    EXPECT_EQ(a.connection(0).Messages, QStringList{"hello"});
}

TEST_F(PeerProtocolTest, QueriesAreAnsweredFromTheSendPortAndNotStored)
{
    rebind();
    connectB();
    fromB("<B>:QUERY_STATUS:");
    ASSERT_TRUE(pumpUntil(clock, [&] { return !b.received.isEmpty(); }, 2s));
    EXPECT_EQ(b.received, QStringList{"<A>:IDLE:"});
    // The protocol listens on base but sends to its first connection from base + 1.
    EXPECT_EQ(b.ports, QList<quint16>{quint16(base + 1)});

    b.received.clear();
    fromB("<B>:QUERY_SETTINGS:");
    // Each settings line arrives as a datagram of its own with the sender's prefix, so four lines
    // make four entries.
    ASSERT_TRUE(pumpUntil(clock, [&] { return b.received.size() == 4; }, 2s));
    EXPECT_EQ(b.received, (QStringList{"<A>1.0.0", "<A>14.03.2026 12:00:00", "<A>to= 10 [s]", "<A>tb= 15 [min.]"}));
    EXPECT_TRUE(a.connection(0).Messages.isEmpty());
}

TEST_F(PeerProtocolTest, AResetIsTakenAndForwardedOnce)
{
    rebind();
    connectBC();
    fromB("<B>:COMAMND_RESET:");
    // The reset goes to every connected peer, including B, which sent it.
    ASSERT_TRUE(pumpUntil(clock, [&] { return !c.received.isEmpty() && !b.received.isEmpty(); }, 2s));
    EXPECT_EQ(a.localStatus(), Msg::reset());
    EXPECT_EQ(b.received, QStringList{"<A>:COMAMND_RESET:"});
    EXPECT_EQ(c.received, QStringList{"<A>:COMAMND_RESET:"});
    // A second reset must not be forwarded again; otherwise cafes that forward to one another
    // would pass a single reset round without end.
    fromB("<B>:COMAMND_RESET:");
    pump(clock, 500ms);
    EXPECT_EQ(c.received.size(), 1);
}

TEST_F(PeerProtocolTest, EachPeerGetsItsOwnSendPort)
{
    rebind();
    connectBC();
    RawPeer d{"D", "127.0.0.5", base + 30};
    a.ConnectCafe(makeCafe("D", "127.0.0.5", base + 30));
    a.BroadcastToCafes("hi");
    ASSERT_TRUE(pumpUntil(clock, [&] { return !b.received.isEmpty() && !c.received.isEmpty() && !d.received.isEmpty(); }, 2s));
    // Send ports follow the order of connecting: B gets base + 1, C base + 2 and D base + 3.
    EXPECT_EQ(b.ports.value(0), base + 1);
    EXPECT_EQ(c.ports.value(0), base + 2);
    EXPECT_EQ(d.ports.value(0), base + 3);
    EXPECT_EQ(d.received.value(0), "<A>hi");
}

TEST_F(PeerProtocolTest, ABadPortIsRefusedWithAClearError)
{
    try {
        a.ConnectCafe(makeCafe("B", "127.0.0.3", 0));
        FAIL() << "no error";
    } catch (const BalanceError& error) {
        EXPECT_TRUE(error.description().contains("Port")) << error.description().toStdString();
    }
    // The refused cafe must not stay behind as a half-made connection.
    EXPECT_EQ(a.connectionCount(), 0);
}

// One row of the barrier table. A peer without an answer stays silent when queried, so its state
// then rests on the messages it sent before.
struct BarrierCase {
    const char* name;
    std::optional<QString> answerB;
    std::optional<QString> answerC; // nullopt: C not connected
    QStringList beforeB;            // messages B sends first
    BarrierResult result;
    bool failedB;
};

TEST_F(PeerProtocolTest, BarrierOutcomes)
{
    // The local step is collectingDataOk in each case. A peer that still reports collectingData is
    // behind, so the barrier gives up and marks it failed. In the last two cases B reports the
    // right step and then an error, which makes it failed: alone, that leaves nobody to pass with,
    // but with C answering the barrier still passes.
    const std::vector<BarrierCase> cases = {
        {"peer at an older step", Msg::collectingData(), std::nullopt, {}, BarrierResult::GaveUp, true},
        {"peer answers", Msg::collectingDataOk(), std::nullopt, {}, BarrierResult::Passed, false},
        {"newest is a reset", Msg::reset(), std::nullopt, {}, BarrierResult::Reset, false},
        {"answered then error, alone", std::nullopt, std::nullopt,
         {Msg::collectingDataOk(), Msg::errorLine(), Msg::error(), "Src", "Desc", Msg::errorLine()},
         BarrierResult::GaveUp, true},
        {"answered then error, C answers", std::nullopt, Msg::collectingDataOk(),
         {Msg::collectingDataOk(), Msg::errorLine(), Msg::error(), "Src", "Desc", Msg::errorLine()},
         BarrierResult::Passed, true},
    };
    for (const BarrierCase& t : cases) {
        SCOPED_TRACE(t.name);
        // Dropping the connections makes B connection 0 again and clears its failed mark from the
        // previous case.
        a.ResetNetworkConnections();
        rebind();
        b.answer = t.answerB;
        c.answer = t.answerC;
        connectB();
        if (t.answerC)
            a.ConnectCafe(makeCafe("C", "127.0.0.4", base + 20));
        for (const QString& m : t.beforeB)
            fromB("<B>" + m);
        // The earlier messages must be stored before the barrier starts, as they decide the
        // outcome; with none to send, the condition holds at once.
        ASSERT_TRUE(pumpUntil(clock, [&] { return a.connection(0).Messages.size() == t.beforeB.size(); }, 2s));
        a.setLocalStatus(Msg::collectingDataOk());
        std::optional<BarrierResult> result;
        a.QueryStatus(10, [&](BarrierResult r) { result = r; });
        ASSERT_TRUE(pumpUntil(clock, [&] { return result.has_value(); }, 30s));
        EXPECT_EQ(*result, t.result);
        if (t.result != BarrierResult::Reset) {
            EXPECT_EQ(a.connection(0).Failed, t.failedB);
        }
    }
}

TEST_F(PeerProtocolTest, BarrierTimesOutOnlyAfterItsTimeAndAResetReleasesAnEndlessOne)
{
    rebind();
    connectB();
    a.setLocalStatus(Msg::ftpUploadOk());
    std::optional<BarrierResult> result;
    a.QueryStatus(10, [&](BarrierResult r) { result = r; });
    // Nine of the ten seconds pass, so the barrier must still be open. B has no answer set and
    // stays silent, so it is marked failed once the time is up.
    pump(clock, 9s);
    EXPECT_FALSE(result.has_value());
    ASSERT_TRUE(pumpUntil(clock, [&] { return result.has_value(); }, 5s));
    EXPECT_EQ(*result, BarrierResult::GaveUp);
    EXPECT_TRUE(a.connection(0).Failed);

    // A fresh connection, as at the next run (failed marks last for one run).
    a.ResetNetworkConnections();
    rebind();
    connectB();
    result.reset();
    // A timeout of 0 means no limit: after 120 virtual seconds there is still no result, and only
    // dropping the connections ends the wait.
    a.QueryStatus(0, [&](BarrierResult r) { result = r; });
    pump(clock, 120s, 500ms);
    EXPECT_FALSE(result.has_value());
    a.ResetNetworkConnections();
    ASSERT_TRUE(pumpUntil(clock, [&] { return result.has_value(); }, 3s));
    EXPECT_EQ(*result, BarrierResult::GaveUp);
}

TEST_F(PeerProtocolTest, BarrierWithoutConnectionsGivesUpAtOnce)
{
    std::optional<BarrierResult> result;
    a.QueryStatus(0, [&](BarrierResult r) { result = r; });
    // Nothing is pumped here, so the callback has to run before QueryStatus returns.
    ASSERT_TRUE(result.has_value());
    EXPECT_EQ(*result, BarrierResult::GaveUp);
}

TEST_F(PeerProtocolTest, APeersMergeOrDownloadErrorMarksItFailed)
{
    // No barrier is running, so the mark must come from storing the messages themselves.
    for (const QString& code : {Msg::errorMerge(), Msg::errorFtpDownload()}) {
        a.ResetNetworkConnections();
        rebind();
        connectB();
        fromB("<B>" + Msg::errorLine());
        fromB("<B>" + code);
        fromB("<B>" + Msg::errorLine());
        ASSERT_TRUE(pumpUntil(clock, [&] { return a.connection(0).Messages.size() == 3; }, 2s));
        EXPECT_TRUE(a.connection(0).Failed) << code.toStdString();
    }
}

} // namespace

// A mark names the file it was made on when that file has a generation; a mark of a peer of an earlier version names
// none and is still taken.
TEST(ReceivedMark, ReadsWithAndWithoutTheFilesGeneration)
{
    // A third field that is not a number makes the whole mark unreadable instead of counting as
    // generation 0, while a missing one reads as 0.
    const struct {
        QString line;
        std::optional<ReceivedRows> read;
    } cases[] = {
        {Msg::received({3, 4, 0}), ReceivedRows{3, 4, 0}},
        {Msg::received({3, 4, 77}), ReceivedRows{3, 4, 77}},
        {":RECEIVED: 3 4", ReceivedRows{3, 4, 0}},
        {":RECEIVED: 3 4 x", std::nullopt},
        {":RECEIVED: 3", std::nullopt},
    };
    for (const auto& c : cases) {
        const std::optional<ReceivedRows> read = Msg::receivedOf({c.line});
        ASSERT_EQ(read.has_value(), c.read.has_value()) << c.line.toStdString();
        if (read) {
            EXPECT_EQ(read->users, c.read->users) << c.line.toStdString();
            EXPECT_EQ(read->accounts, c.read->accounts) << c.line.toStdString();
            EXPECT_EQ(read->generation, c.read->generation) << c.line.toStdString();
        }
    }
    // Generation 0 is left out of the text, so such a mark looks the same as one without a
    // generation.
    EXPECT_EQ(Msg::received({3, 4, 0}), ":RECEIVED: 3 4");
}
