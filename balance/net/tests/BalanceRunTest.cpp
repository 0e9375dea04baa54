/*
 * Plays whole balance runs between two or three cafes that each have their own program and
 * database, and checks what each ends up with. A test adds cafes and accounts, calls startAll(),
 * and waits in allFinished() until each running program has reported a result. It then compares
 * database rows, log texts, the local status and the messages a peer received. Failures are staged
 * by leaving a cafe's program out, stopping the FTP server, or making the FTP service delay an
 * upload or put an older file in its place.
 */
#include "RunTestSupport.h"
#include "balance/core/BalanceError.h"

using namespace cafe::balance;
using namespace cafe::balance::test;
using namespace std::chrono_literals;

namespace {

class BalanceRunTest : public NetworkFixture {
protected:
    void startAll()
    {
        for (auto& c : cafes)
            if (c->program) {
                // The result of an earlier run is cleared first, otherwise allFinished() would
                // take it for the result of this one.
                c->finished.reset();
                c->program->ScheduledBalance(false);
            }
    }
    // True means that every cafe with a program has a result, good or bad, so the tests check the
    // value of finished separately. Cafes without a program are not waited for.
    bool allFinished(std::chrono::seconds limit = 600s)
    {
        return pumpUntil(
            [this] {
                for (auto& c : cafes)
                    if (c->program && !c->finished)
                        return false;
                return true;
            },
            limit);
    }
};

// Only cafe A gets the account, so the rows found in B and C must have come through the run.
TEST_F(BalanceRunTest, ANewAccountReachesEveryCafeWithExactlyOneOwner)
{
    NetCafe& a = addCafe(network()[0]);
    NetCafe& b = addCafe(network()[1]);
    NetCafe& c = addCafe(network()[2]);
    addUserWithAccount(a, "anna");
    startAll();
    ASSERT_TRUE(allFinished());
    for (NetCafe* cafe : {&a, &b, &c}) {
        SCOPED_TRACE(cafe->spec.id.toStdString());
        EXPECT_EQ(*cafe->finished, true) << logTexts(*cafe).join("\n").toStdString();
        EXPECT_EQ(scalar(*cafe, "SELECT COUNT(*) FROM Tbl_Accounts WHERE UserName = ?", {"anna"}), 1);
        EXPECT_EQ(scalar(*cafe, "SELECT COUNT(*) FROM Tbl_Users WHERE LastName = ?", {"Last anna"}), 1);
        // The join shows that the account's UserID points to the right user within this cafe's own
        // database. A count of 0 would mean a lost owner, 2 a doubled one.
        EXPECT_EQ(scalar(*cafe, "SELECT COUNT(*) FROM Tbl_Accounts a JOIN Tbl_Users u ON u.ID = a.UserID "
                                "WHERE a.UserName = ? AND u.LastName = ?",
                         {"anna", "Last anna"}),
                  1);
        EXPECT_EQ(cafe->program->localStatus(), Msg::ok());
        EXPECT_EQ(cafe->program->caption(), applicationTitle());
        EXPECT_FALSE(cafe->program->background().isValid());
        EXPECT_TRUE(logTexts(*cafe).contains("Info   Balance Completed"));
        EXPECT_FALSE(cafe->program->running());
    }
    // Every peer served: nothing is left for anyone.
    EXPECT_EQ(cafe::balance::clsData(a.program->context()).getBalanceData(a.program->paths().balanceDatabase(), "Accounts").rowCount(), 0);
}

TEST_F(BalanceRunTest, APeerSwitchedOffKeepsItsRowsForTheNextRun)
{
    // A short time-out in seconds, so that A and B soon stop waiting for the cafe that is off.
    timeout = 5;
    NetCafe& a = addCafe(network()[0]);
    NetCafe& b = addCafe(network()[1]);
    // C exists with its database but without a program; startProgram() below switches it on for
    // the second run.
    NetCafe& c = addCafe(network()[2], false);
    addUserWithAccount(a, "bert");
    startAll();
    ASSERT_TRUE(allFinished());
    // A missing peer does not fail the run; it only leaves a warning in the log.
    EXPECT_TRUE(*a.finished);
    EXPECT_TRUE(logTexts(a).contains("Warning An error has occured on Networkconnection to: C"))
        << logTexts(a).join("\n").toStdString();
    EXPECT_EQ(scalar(b, "SELECT COUNT(*) FROM Tbl_Accounts WHERE UserName = ?", {"bert"}), 1);
    // The rows stay for C only (a marked account of a marked owner is collected twice).
    const cafe::ResultTable left = cafe::balance::clsData(a.program->context())
                                       .getBalanceData(a.program->paths().balanceDatabase(), "Accounts");
    // Without this check the loop below would pass on an empty table and prove nothing.
    ASSERT_GE(left.rowCount(), 1);
    for (int r = 0; r < left.rowCount(); ++r)
        EXPECT_EQ(left.value(r, "UpdateTargets").toString(), "C");

    startProgram(c);
    startAll();
    ASSERT_TRUE(allFinished());
    for (NetCafe* cafe : {&a, &b, &c})
        EXPECT_TRUE(*cafe->finished) << logTexts(*cafe).join("\n").toStdString();
    EXPECT_EQ(scalar(c, "SELECT COUNT(*) FROM Tbl_Accounts WHERE UserName = ?", {"bert"}), 1);
    EXPECT_EQ(scalar(c, "SELECT COUNT(*) FROM Tbl_Users WHERE LastName = ?", {"Last bert"}), 1);
}

TEST_F(BalanceRunTest, AStoppedFtpServerFailsTheRunAndTheNextRunWaitsUntilReset)
{
    timeout = 5;
    NetCafe& a = addCafe(network()[0]);
    NetCafe& b = addCafe(network()[1]);
    QStringList atB;
    // The server is stopped before the start, so the first FTP step of the run, deleting old data,
    // already meets the failure.
    server->stop();
    // B hears what A reports while it still listens.
    QObject::connect(&b.program->peers(), &PeerProtocol::messageStored, [&](const QString& d) {
        if (d.startsWith("<A>"))
            atB << d.mid(3);
    });
    startAll();
    // An error block opens and closes with the same line, so two of them mean that a whole block
    // has arrived.
    ASSERT_TRUE(allFinished());
    // A's last lines can still be on their way to B when both runs have ended.
    pumpUntil([&] { return atB.count(Msg::errorLine()) >= 2; }, 60s);
    EXPECT_FALSE(*a.finished);
    const QStringList log = logTexts(a);
    const qsizetype deleting = log.indexOf("Info   Deleting old Data from FTP Server");
    ASSERT_GE(deleting, 0);
    // The same failure shows up twice: as a warning while deleting, which does not end the run,
    // and as the error that does.
    EXPECT_EQ(log.value(deleting + 1), "Warning Attempt to connect to the server failed.");
    EXPECT_EQ(log.last(), "Error   WinInet: Attempt to connect to the server failed.");
    EXPECT_EQ(a.program->localStatus(), Msg::error());
    EXPECT_EQ(a.program->background(), QColor(255, 0, 0));
    QFile logFile(a.folder + "/KolmBalance.log");
    ASSERT_TRUE(logFile.open(QIODevice::ReadOnly));
    EXPECT_TRUE(logFile.readAll().contains("WinInet: Attempt to connect to the server failed."));
    const qsizetype block = atB.indexOf(Msg::error());
    // indexOf() gives -1 when the code never came and 0 when no line stands before it. From 1 on,
    // block - 1 is the opening line of the five expected messages.
    ASSERT_GE(block, 1) << atB.join("|").toStdString();
    EXPECT_EQ(atB.mid(block - 1, 5), (QStringList{Msg::errorLine(), Msg::error(), "WinInet",
                                                  "Attempt to connect to the server failed.", Msg::errorLine()}));

    // The next run of A waits at its first barrier well beyond the operation time-out, until reset by hand.
    server->start();
    // With B's program gone nobody answers A's status queries, although the FTP server is back.
    b.program.reset();
    a.prompter.answer(cafe::Answer::Yes);
    a.finished.reset();
    a.program->ScheduledBalance(false);
    // With timeout at 5 this pumps for 17 seconds, more than three times the time-out.
    pumpFor(std::chrono::seconds(3 * timeout + 2));
    EXPECT_FALSE(a.finished.has_value());
    EXPECT_TRUE(a.program->peers().barrierRunning());
    a.program->ResetConnectionsConfirmed();
    ASSERT_TRUE(pumpUntil([&] { return a.finished.has_value(); }, 300s));
}

// A row the peer refused (dated ahead of its clock) and rows it missed (its sender's upload left an older copy on
// the server) are offered again until the peer has taken them: both cafes end with the same accounts.
TEST_F(BalanceRunTest, ARefusedRowAndAnOldFileAreOfferedAgainUntilThePeerHasThem)
{
    timeout = 5;
    NetCafe& a = addCafe(network()[0]);
    NetCafe& b = addCafe(network()[1]);
    for (NetCafe* cafe : {&a, &b}) {
        cafe::Database db = cafe->db();
        // Each cafe keeps its own table of the network, so C is switched off in both databases.
        // LoadSettings() then makes the program take up the change.
        db.exec("UPDATE Tbl_NetworkCafes SET Active = ? WHERE CafeID = ?", {false, "C"});
        cafe->program->LoadSettings();
    }
    const auto names = [this](NetCafe& cafe) {
        cafe::Database db = cafe.db();
        QStringList all;
        for (const QList<QVariant>& row : db.query("SELECT UserName FROM Tbl_Accounts ORDER BY UserName").rowLists())
            all << row.value(0).toString();
        return all;
    };
    const auto runAll = [&] {
        startAll();
        // A failed ASSERT leaves only this lambda; the test itself goes on with the checks after
        // runAll().
        ASSERT_TRUE(allFinished());
        for (NetCafe* cafe : {&a, &b})
            ASSERT_TRUE(*cafe->finished) << logTexts(*cafe).join("\n").toStdString();
    };

    addUserWithAccount(a, "anna");
    addUserWithAccount(a, "late");
    {
        // Dated two days ahead of the clock, this account is refused by B in the first run, while
        // "anna" is taken.
        cafe::Database db = a.db();
        db.exec("UPDATE Tbl_Accounts SET DateLastModified = ? WHERE UserName = ?",
                {clock.now().addDays(2), "late"});
    }
    runAll();
    EXPECT_EQ(names(b), QStringList{"anna"});

    // The copy on the server stays the one of the first run; B's clock has reached the refused row meanwhile.
    QTemporaryDir older;
    // A's transfer file from the first run is set aside. It was written before "fresh" was added,
    // so it can bring B only "anna" and "late".
    ASSERT_TRUE(QFile::copy(a.program->paths().transferFile("A"), older.filePath("ABalance.mdb")));
    ftpService.uploadInstead = older.filePath("ABalance.mdb");
    addUserWithAccount(a, "fresh");
    // Two days on, the clock has reached the date of "late", so B no longer refuses it. "fresh" is
    // still missing at B because the old file was served.
    clock.set(clock.now().addDays(2));
    runAll();
    EXPECT_EQ(names(b), (QStringList{"anna", "late"}));

    // From here on A's real upload reaches the server again, and "fresh" can follow.
    ftpService.uploadInstead.clear();
    runAll();
    EXPECT_EQ(names(b), names(a));
    EXPECT_EQ(names(a), (QStringList{"anna", "fresh", "late"}));
    // Once B has taken every row, A has no account left to offer.
    EXPECT_EQ(cafe::balance::clsData(a.program->context()).getBalanceData(a.program->paths().balanceDatabase(), "Accounts").rowCount(), 0);
}

} // namespace

namespace {

// B's upload is confirmed only long after it landed, so A's barrier gives up on B before A fetches B's file.
TEST_F(BalanceRunTest, APeerThatDidNotConfirmItsUploadIsToldItsFileMayBeOld)
{
    timeout = 5;
    NetCafe& a = addCafe(network()[0]);
    NetCafe& b = addCafe(network()[1]);
    {
        cafe::Database db = a.db();
        db.exec("UPDATE Tbl_NetworkCafes SET Active = ? WHERE CafeID = ?", {false, "C"});
    }
    {
        cafe::Database db = b.db();
        db.exec("UPDATE Tbl_NetworkCafes SET Active = ? WHERE CafeID = ?", {false, "C"});
    }
    a.program->LoadSettings();
    b.program->LoadSettings();
    ftpService.delayUploadOf = "BBalance.mdb";
    ftpService.clock = &clock;
    QStringList atB;
    QObject::connect(&b.program->peers(), &PeerProtocol::messageStored, [&](const QString& d) {
        if (d.startsWith("<A>"))
            atB << d.mid(3);
    });
    startAll();
    ASSERT_TRUE(allFinished());
    // A's run still counts as good, although B did not confirm in time.
    EXPECT_TRUE(*a.finished) << logTexts(a).join("\n").toStdString();
    // On this message B marks its connection to A as failed and so keeps its rows for the next
    // run.
    EXPECT_TRUE(atB.contains(Msg::errorFtpDownload())) << atB.join("|").toStdString();
    EXPECT_TRUE(logTexts(a).contains("Warning An error has occured on Networkconnection to: B"));
}

} // namespace
