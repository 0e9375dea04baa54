/*
 * Plays balance runs between cafes that have databases of their own and checks what the receiving
 * production database holds afterwards. In the usual path users and accounts are made and marked
 * at one cafe, exchange carries them to the other and applies them, and CleanUp then takes the
 * peer off the sender's rows so that the next file starts without them. Tests that must step in
 * between call exchange with false and run RebuildNetworkDatabase, MergeNetworkData and
 * BalanceProduction themselves, in that order. Later parts cover the multiple-login rule and the
 * menu's commands.
 */
#include "balance/core/tests/BalanceFixture.h"

#include "balance/core/BalanceError.h"
#include "balance/core/BalanceFiles.h"
#include "balance/core/DataCommands.h"
#include "testsupport/PgLockWaits.h"
#include "testsupport/WaitFor.h"

#include <QFile>
#include <QProcess>
#include <QTest>

#include <exception>
#include <thread>

using namespace cafe;
using namespace cafe::balance;
using namespace cafe::balance::test;

namespace {

// Reads and changes accounts directly in a cafe's production database, past the balance, so that a
// test's setup and its checks do not depend on the code being tested.
class Application : public BalanceTest {
protected:
    static QVariant accountValue(Cafe& c, const QString& name, const QString& column)
    {
        Database db = c.db();
        // The column name goes into the statement text because a placeholder can stand for a value
        // but not for a name.
        return db.scalar(QStringLiteral("SELECT %1 FROM Tbl_Accounts WHERE UserName = ?").arg(column), {name});
    }
    // Makes a row look edited at a chosen moment: one column, the change time and the mark for the
    // next balance change together. Passing the time in lets a test build older rows and exact
    // ties.
    static void touch(Cafe& c, const QString& name, const QDateTime& when, const QString& column, const QVariant& v)
    {
        Database db = c.db();
        db.exec(QStringLiteral("UPDATE Tbl_Accounts SET %1 = ?, DateLastModified = ?, BalanceNext = ? "
                               "WHERE UserName = ?")
                    .arg(column),
                {v, when, true, name});
    }
};

TEST_P(Application, ANewAccountReachesThePeerOnceWithItsOwner)
{
    Cafe& a = makeCafe("A", {{"B", true}});
    Cafe& b = makeCafe("B", {{"A", true}});
    const qint64 max = addUser(a, "Max", "Muster", true);
    addAccount(a, max, "u1", true);
    {
        // u1 is logged in at A while its row is collected. The login belongs to A, so the flag has
        // to arrive as false at B.
        Database db = a.db();
        db.exec("UPDATE Tbl_Accounts SET LoggedIn = ? WHERE UserName = 'u1'", {true});
    }
    exchange(a, b);
    exchange(a, b); // the same rows come again until A cleans up for B
    Database db = b.db();
    EXPECT_EQ(count(db, "SELECT COUNT(*) FROM Tbl_Users"), 1);
    EXPECT_EQ(count(db, "SELECT COUNT(*) FROM Tbl_Accounts"), 1);
    // B gives the customer an ID of its own, so the account's link is checked against the ID found
    // at B and not against the one from A.
    const qint64 owner = db.scalar("SELECT ID FROM Tbl_Users WHERE FirstName = 'Max'").toLongLong();
    EXPECT_EQ(accountValue(b, "u1", "UserID").toLongLong(), owner);
    EXPECT_FALSE(accountValue(b, "u1", "LoggedIn").toBool());
    // An account taken from a peer arrives unmarked, so B does not pass it on as a change of its
    // own.
    EXPECT_FALSE(accountValue(b, "u1", "BalanceNext").toBool());
    EXPECT_EQ(accountValue(b, "u1", "RootCafe").toString(), "A");
    EXPECT_EQ(accountValue(b, "u1", "PassWord").toString(), "$argon2id$v=19$m=65536,t=2,p=1$fake$hash");
    EXPECT_EQ(accountValue(b, "u1", "DateLastModified").toDateTime(), at(11, 0)) << "the origin's change time stays";
    // The creation time is the clock's 12:00 at the insert, unlike the change time of 11:00, which
    // travelled with the row.
    EXPECT_EQ(accountValue(b, "u1", "DateCreated").toDateTime(), at(12, 0));
}

// Sends one account through three exchanges. Before each of them B holds 7.0 and A 50.0, so the
// amount at B afterwards tells whose row survived.
TEST_P(Application, TheNewerRowWins)
{
    Cafe& a = makeCafe("A", {{"B", true}});
    Cafe& b = makeCafe("B", {{"A", true}});
    addAccount(a, addUser(a, "Max", "Muster", true), "u1", true);
    exchange(a, b);
    // Without the clean-up the rows of the first exchange would still be addressed to B and travel
    // again in the next file.
    a.data().CleanUp(a.ctx->paths.balanceDatabase(), "B");

    struct Case {
        const char* what;
        QDateTime atA;   // change time of the incoming row
        QDateTime atB;   // change time of the local row
        double expected; // amount at B afterwards
    };
    const Case cases[] = {
        {"newer by 5 s wins", at(11, 30, 5), at(11, 30, 0), 50.0},
        {"equal seconds: the cafe sorting first wins", at(11, 40, 0), at(11, 40, 0), 50.0},
        {"older changes nothing", at(11, 50, 0), at(11, 50, 9), 7.0},
    };
    for (const Case& c : cases) {
        // In the tie case B's row counts as B's own change: the origin recorded in the first case
        // belongs to 11:30:05 and not to 11:40:00, so originOf falls back to B. A sorts before B
        // and wins.
        touch(b, "u1", c.atB, "AccountAmount", 7.0);
        touch(a, "u1", c.atA, "AccountAmount", 50.0);
        exchange(a, b);
        a.data().CleanUp(a.ctx->paths.balanceDatabase(), "B");
        EXPECT_DOUBLE_EQ(accountValue(b, "u1", "AccountAmount").toDouble(), c.expected) << c.what;
        EXPECT_DOUBLE_EQ(accountValue(a, "u1", "AccountAmount").toDouble(), 50.0) << c.what;
    }
}

// An account's marks of its open session name a log row and a computer of its own cafe: the balance copies the
// account's newer balance and leaves each cafe's marks as they are, also on an account that arrives new.
TEST_P(Application, AnOpenSessionsMarksStayInTheirCafe)
{
    Cafe& a = makeCafe("A", {{"B", true}});
    Cafe& b = makeCafe("B", {{"A", true}});
    addAccount(a, addUser(a, "Max", "Muster", true), "u1", true);
    // Sets the four marks but leaves DateLastModified and BalanceNext alone, so an open session by
    // itself is no change for the balance to carry.
    const auto mark = [](Cafe& c, int row, int computer, const QDateTime& booked, int key) {
        Database db = c.db();
        db.exec(QStringLiteral("UPDATE Tbl_Accounts SET SessionLogID = ?, SessionComputerID = ?, SessionLastBooked = "
                               "?, SessionBookingKey = ? WHERE UserName = 'u1'"),
            {row, computer, booked, key});
    };
    // Done while u1 is still marked from its creation, so the first file is made from a row that
    // has a session open.
    mark(a, 7, 3, at(11, 20), 5);
    exchange(a, b);
    a.data().CleanUp(a.ctx->paths.balanceDatabase(), "B");
    {
        Database db = b.db();
        ASSERT_EQ(count(db, "SELECT COUNT(*) FROM Tbl_Accounts"), 1);
    }
    // The new account at B must have NULL here, not row 7 and computer 3, which mean something at
    // A alone.
    for (const char* column : {"SessionLogID", "SessionComputerID", "SessionLastBooked", "SessionBookingKey"})
        EXPECT_TRUE(accountValue(b, "u1", QLatin1String(column)).isNull()) << column;

    // B's marks differ from A's in all four values, so a copied one would show below. The change
    // at 11:30 then forces an update of the existing row, the second way by which marks could slip
    // through.
    mark(b, 2, 1, at(11, 25), 9);
    touch(a, "u1", at(11, 30), "AccountAmount", 50.0);
    exchange(a, b);
    EXPECT_DOUBLE_EQ(accountValue(b, "u1", "AccountAmount").toDouble(), 50.0);
    EXPECT_EQ(accountValue(b, "u1", "SessionLogID").toInt(), 2);
    EXPECT_EQ(accountValue(b, "u1", "SessionComputerID").toInt(), 1);
    EXPECT_EQ(accountValue(b, "u1", "SessionLastBooked").toDateTime(), at(11, 25));
    EXPECT_EQ(accountValue(b, "u1", "SessionBookingKey").toInt(), 9);
    EXPECT_EQ(accountValue(a, "u1", "SessionLogID").toInt(), 7);
}

// One run of three cafes: each collects, every file reaches both peers, each merges and applies.
TEST_P(Application, ChangesOfTheSameSecondInTwoCafesEndAlikeInAllThree)
{
    Cafe& a = makeCafe("A", {{"B", true}, {"C", true}});
    Cafe& b = makeCafe("B", {{"A", true}, {"C", true}});
    Cafe& c = makeCafe("C", {{"A", true}, {"B", true}});
    addAccount(a, addUser(a, "Max", "Muster", true), "u1", true, at(11, 0), 30.0);
    const auto run = [&] {
        std::vector<Cafe*> cafes{&a, &b, &c};
        // The three collect before the first of them applies, so no file contains a change that a
        // peer brought in the same run.
        for (Cafe* from : cafes) {
            const QString transfer = from->data().CollectData(from->ctx->productionDatabase,
                                                              from->ctx->paths.balanceDatabase(), false);
            for (Cafe* to : cafes) {
                if (to == from)
                    continue;
                const QString target = to->ctx->paths.transferFile(from->id);
                // QFile::copy does not overwrite, so the file of the previous run has to go first.
                QFile::remove(target);
                ASSERT_TRUE(QFile::copy(transfer, target));
            }
        }
        // The merge order differs per cafe, as their lists of peers do.
        for (Cafe* to : {&c, &b, &a}) {
            clsData data = to->data();
            data.RebuildNetworkDatabase();
            for (Cafe* from : {&c, &b, &a}) {
                if (from != to)
                    data.MergeNetworkData(from->id);
            }
            data.BalanceProduction(to->ctx->productionDatabase, to->ctx->paths.networkDatabase());
            // Cafes that merge later in this loop work from the copies made above, so clearing
            // this cafe's balance file now takes nothing away from them.
            for (Cafe* peer : cafes) {
                if (peer != to)
                    to->data().CleanUp(to->ctx->paths.balanceDatabase(), peer->id);
            }
        }
    };
    run();
    // The first run has to bring 30.0 as far as C, so that the edits below start from the same
    // account.
    ASSERT_DOUBLE_EQ(accountValue(c, "u1", "AccountAmount").toDouble(), 30.0);

    // +1 in A and -1 in C, and a new city for the owner in both, within the same second.
    const QDateTime second = at(11, 30, 7);
    touch(a, "u1", second, "AccountAmount", 31.0);
    touch(c, "u1", second, "AccountAmount", 29.0);
    for (const auto& [cafe, city] : {std::pair{&a, "Aachen"}, std::pair{&c, "Celle"}}) {
        Database db = cafe->db();
        db.exec("UPDATE Tbl_Users SET City = ?, DateLastModified = ?, BalanceNext = ?", {QString::fromUtf8(city),
                                                                                          second, true});
    }
    run();
    for (Cafe* cafe : {&a, &b, &c}) {
        // A sorts before C, so 31.0 and Aachen win everywhere. C must give up its own change, and
        // B, which made neither, must arrive at the same result although it merges C's file before
        // A's.
        EXPECT_DOUBLE_EQ(accountValue(*cafe, "u1", "AccountAmount").toDouble(), 31.0) << cafe->id.toStdString();
        Database db = cafe->db();
        EXPECT_EQ(db.scalar("SELECT City FROM Tbl_Users").toString(), "Aachen") << cafe->id.toStdString();
    }
    // Later runs leave them so.
    run();
    EXPECT_DOUBLE_EQ(accountValue(c, "u1", "AccountAmount").toDouble(), 31.0);
}

// A peer's row of the same second that arrives runs later still meets the rule: B takes D's change, then C's
// and finally A's of that second, each in a run of its own.
TEST_P(Application, TheFirstSortingCafeWinsAlsoWhenItsRowArrivesLater)
{
    Cafe& a = makeCafe("A", {{"B", true}});
    Cafe& b = makeCafe("B", {{"A", true}, {"C", true}, {"D", true}});
    Cafe& c = makeCafe("C", {{"B", true}});
    Cafe& d = makeCafe("D", {{"B", true}});
    const QDateTime second = at(11, 30, 7);
    for (const auto& [cafe, amount] : {std::pair{&d, 4.0}, std::pair{&c, 3.0}, std::pair{&a, 1.0}}) {
        // Three cafes make the account separately, with the same change time and no customer
        // (owner 0). The amount tells whose change B holds.
        addAccount(*cafe, 0, "shared", true, second, amount);
        {
            Database db = cafe->db();
            // Gives the three rows the same root cafe, as copies of one account would have.
            db.exec("UPDATE Tbl_Accounts SET RootCafe = ?", {QStringLiteral("A")});
        }
        // D's row comes first and sets 4.0. C then wins against D with 3.0, and A against C with
        // 1.0. B has to remember the origin between the runs: if it took D's change for its own,
        // C's row would lose, because C sorts after B.
        exchange(*cafe, b);
        EXPECT_DOUBLE_EQ(accountValue(b, "shared", "AccountAmount").toDouble(), amount) << cafe->id.toStdString();
    }
}

// The balance file is removed and made again between a peer's taking of the rows and the clean-up that its late
// confirmation brings: the rows of the new file, which the peer never got, stay addressed to it, also when the new
// file, made seconds later, handed out more IDs than the seconds between them, and when the mark names no file. The
// peer's mark of the new file clears them.
TEST_P(Application, APeersMarkOfAnEarlierBalanceFileLeavesTheRowsOfOneMadeAgain)
{
    Cafe& a = makeCafe("A", {{"B", true}});
    Cafe& b = makeCafe("B", {{"A", true}});
    // Makes n customers with one account each. Prefix and number form both the last name and the
    // user name, so the accounts of the two files can be told apart.
    const auto addAccounts = [&](const QString& prefix, int n) {
        for (int i = 0; i < n; ++i) {
            const QString name = prefix + QString::number(i);
            addAccount(a, addUser(a, "Max", name, true), name, true);
        }
    };
    // Counts in A's balance file, not in the production database. The condition and the counted
    // expression are inserted as SQL text.
    const auto rows = [&](const char* table, const char* which, const char* counted = "*") {
        Database file = openBalanceFile(a.ctx->paths.balanceDatabase());
        return count(file, QStringLiteral("SELECT COUNT(%1) FROM %2 WHERE %3").arg(counted, table, which));
    };
    // Matching a part of the text is enough here, since B is the only peer A has.
    const char* forB = "UpdateTargets LIKE '%B%'";
    addAccounts("old", 10);
    // The file is delivered but not applied, so that the test can do the merge itself and keep the
    // mark it returns.
    exchange(a, b, false);
    clsData peer = b.data();
    peer.RebuildNetworkDatabase();
    // The mark that B would send back to A: how far it took users and accounts, and the generation
    // of the file they came from.
    const ReceivedRows taken = peer.MergeNetworkData("A");
    ASSERT_GT(taken.accounts, 0);

    // Five seconds against twenty new accounts gives the case named above, where the IDs handed
    // out outnumber the seconds between the two files.
    clock.advance(std::chrono::seconds(5));
    removeDatabaseFile(a.ctx->paths.balanceDatabase());
    ensureBalanceDatabase(a.ctx->paths);
    addAccounts("new", 20);
    exchange(a, b, false);
    const qint64 accounts = rows("Tbl_Accounts", forB);
    const qint64 users = rows("Tbl_Users", forB);
    // An account can be in the file twice, once for its own mark and once through its marked
    // owner, so distinct names are counted to get 20.
    EXPECT_EQ(rows("Tbl_Accounts", forB, "DISTINCT UserName"), 20);
    // The earlier file's mark with its generation, and as a peer of an earlier version sends it: without one.
    for (const ReceivedRows& mark : {taken, ReceivedRows{taken.users, taken.accounts, 0}}) {
        SCOPED_TRACE(mark.generation == 0 ? "without the generation" : "with the generation");
        // Neither mark may take rows away. The IDs in them were handed out by the removed file and
        // say nothing about the rows of the new one.
        a.data().CleanUp(a.ctx->paths.balanceDatabase(), "B", mark);
        EXPECT_EQ(rows("Tbl_Accounts", forB), accounts);
        EXPECT_EQ(rows("Tbl_Users", forB), users);
    }

    peer.RebuildNetworkDatabase();
    const ReceivedRows takenAgain = peer.MergeNetworkData("A");
    // The file made again must have another generation, since this is what tells the two marks
    // apart. With the matching one the clean-up empties the list for B.
    EXPECT_NE(takenAgain.generation, taken.generation);
    a.data().CleanUp(a.ctx->paths.balanceDatabase(), "B", takenAgain);
    EXPECT_EQ(rows("Tbl_Accounts", forB), 0);
    EXPECT_EQ(rows("Tbl_Users", forB), 0);
}

// NULL has to travel as a value of its own, and apostrophes have to survive in the names as well
// as in the data.
TEST_P(Application, AnIncomingNullSetsNullAndQuotesPass)
{
    Cafe& a = makeCafe("A", {{"B", true}});
    Cafe& b = makeCafe("B", {{"A", true}});
    addAccount(a, addUser(a, "Seán", "O'Neill", true), "o'neill", true);
    touch(a, "o'neill", at(11, 0), "LastComputer", QStringLiteral("PC'7"));
    exchange(a, b);
    a.data().CleanUp(a.ctx->paths.balanceDatabase(), "B");
    Database db = b.db();
    EXPECT_EQ(db.scalar("SELECT LastName FROM Tbl_Users").toString(), "O'Neill");
    EXPECT_EQ(accountValue(b, "o'neill", "LastComputer").toString(), "PC'7");

    // The first exchange left PC'7 at B, so the NULL found below comes from the incoming row and
    // not from a column that was never filled.
    touch(a, "o'neill", at(11, 10), "LastComputer", QVariant());
    exchange(a, b);
    EXPECT_TRUE(accountValue(b, "o'neill", "LastComputer").isNull());
}

TEST_P(Application, DeletionsPassOnAlsoForAccountsWithoutOwner)
{
    Cafe& a = makeCafe("A", {{"B", true}});
    Cafe& b = makeCafe("B", {{"A", true}});
    addAccount(a, addUser(a, "Max", "Muster", true), "owned", true);
    addAccount(a, 0, "free", true);
    exchange(a, b);
    a.data().CleanUp(a.ctx->paths.balanceDatabase(), "B");
    {
        Database db = b.db();
        // Both accounts must have arrived, or the zero counts at the end would prove nothing.
        ASSERT_EQ(count(db, "SELECT COUNT(*) FROM Tbl_Accounts"), 2);
    }
    {
        Database db = a.db();
        // A deletion travels like another change: DeleteNext says what is to happen, and
        // BalanceNext marks the row for the next file.
        db.exec("UPDATE Tbl_Accounts SET DeleteNext = ?, BalanceNext = ?", {true, true});
        db.exec("UPDATE Tbl_Users SET DeleteNext = ?, BalanceNext = ?", {true, true});
    }
    exchange(a, b);
    Database db = b.db();
    EXPECT_EQ(count(db, "SELECT COUNT(*) FROM Tbl_Accounts"), 0);
    EXPECT_EQ(count(db, "SELECT COUNT(*) FROM Tbl_Users"), 0);
    Database network = openBalanceFile(b.ctx->paths.networkDatabase());
    // The deleted accounts may not stay behind in B's network database either.
    EXPECT_EQ(count(network, "SELECT COUNT(*) FROM Tbl_Accounts"), 0);
}

TEST_P(Application, EachAccountIsLinkedToTheOwnerOfItsOwnCafe)
{
    Cafe& a = makeCafe("A", {{"C", true}});
    Cafe& b = makeCafe("B", {{"C", true}});
    Cafe& c = makeCafe("C", {{"A", true}, {"B", true}});
    // Both cafes hand out the ID 1, and this is the point of the test: a link made by the number
    // alone could give Bert's account to Anna. The ASSERTs make sure that the IDs really collide.
    ASSERT_EQ(addUser(a, "Anna", "Aus-A", true), 1);
    ASSERT_EQ(addUser(b, "Bert", "Aus-B", true), 1);
    addAccount(a, 1, "fromA", true);
    addAccount(b, 1, "fromB", true, at(11, 1));
    for (Cafe* peer : {&a, &b}) {
        const QString transfer =
            peer->data().CollectData(peer->ctx->productionDatabase, peer->ctx->paths.balanceDatabase(), false);
        ASSERT_TRUE(QFile::copy(transfer, c.ctx->paths.transferFile(peer->id)));
    }
    clsData data = c.data();
    // One rebuild before both merges, so the rows of A and B lie side by side when they are
    // applied, each with an owner numbered 1.
    data.RebuildNetworkDatabase();
    data.MergeNetworkData("A");
    data.MergeNetworkData("B");
    data.BalanceProduction(c.ctx->productionDatabase, c.ctx->paths.networkDatabase());
    Database db = c.db();
    EXPECT_EQ(db.scalar("SELECT u.FirstName FROM Tbl_Users u JOIN Tbl_Accounts a ON a.UserID = u.ID "
                        "WHERE a.UserName = 'fromA'")
                  .toString(),
              "Anna");
    EXPECT_EQ(db.scalar("SELECT u.FirstName FROM Tbl_Users u JOIN Tbl_Accounts a ON a.UserID = u.ID "
                        "WHERE a.UserName = 'fromB'")
                  .toString(),
              "Bert");
}

TEST_P(Application, AMissingLocalOwnerIsInsertedAndLinked)
{
    Cafe& a = makeCafe("A", {{"B", true}});
    Cafe& b = makeCafe("B", {{"A", true}});
    addAccount(a, addUser(a, "Max", "Muster", true), "u1", true);
    exchange(a, b);
    a.data().CleanUp(a.ctx->paths.balanceDatabase(), "B");
    {
        Database db = b.db();
        // The customer goes missing at B without the balance knowing. Marking him at A sends him
        // once more.
        db.exec("DELETE FROM Tbl_Users");
        Database origin = a.db();
        origin.exec("UPDATE Tbl_Users SET BalanceNext = ?", {true});
    }
    exchange(a, b);
    // There is no clean-up between the two exchanges, so the same rows arrive again and must not
    // create a second customer.
    exchange(a, b);
    Database db = b.db();
    EXPECT_EQ(count(db, "SELECT COUNT(*) FROM Tbl_Users"), 1) << "inserted once, then found through the link";
    EXPECT_EQ(accountValue(b, "u1", "UserID").toLongLong(), db.scalar("SELECT ID FROM Tbl_Users").toLongLong());
}

// The counter changes the customer while the run applies an older change of him from a peer: the run waits for the
// counter and then finds its own row the older one.
TEST_P(Application, ACustomerChangedHereWhileThePeersOlderChangeIsAppliedKeepsTheChange)
{
    if (GetParam() == Backend::SQLite)
        GTEST_SKIP() << "an SQLite writer waits until the whole batch has committed";
    Cafe& a = makeCafe("A", {{"B", true}});
    Cafe& b = makeCafe("B", {{"A", true}});
    const qint64 max = addUser(a, "Max", "Muster", true);
    addAccount(a, max, "u1", true);
    exchange(a, b);
    a.data().CleanUp(a.ctx->paths.balanceDatabase(), "B");
    {
        Database db = a.db();
        db.exec("UPDATE Tbl_Users SET City = ?, DateLastModified = ?, BalanceNext = ?", {"Hamburg", at(11, 30), true});
    }
    // Delivery and merge are finished before the counter takes its lock, which leaves
    // BalanceProduction as the one step on the thread.
    exchange(a, b, false);
    clsData data = b.data();
    data.RebuildNetworkDatabase();
    data.MergeNetworkData("A");

    Database db = b.db();
    // The counter needs a connection of its own, because the edit must stay open while db looks
    // for sessions that wait for a lock.
    Database counter = b.db();
    Transaction edit(counter);
    // Not committed yet: the row is locked with a change of 11:45, later than the peer's 11:30.
    counter.exec("UPDATE Tbl_Users SET City = ?, DateLastModified = ?", {"Bremen", at(11, 45)});
    // An exception that leaves a thread's function ends the whole program, so it is carried over
    // and checked after the join.
    std::exception_ptr failure;
    std::thread run([&] {
        try {
            data.BalanceProduction(b.ctx->productionDatabase, b.ctx->paths.networkDatabase());
        } catch (...) {
            failure = std::current_exception();
        }
    });
    // An EXPECT, because an ASSERT would return from here and destroy a thread that is not joined,
    // which ends the program. The wait proves that the run has come to a lock before the counter
    // commits.
    EXPECT_TRUE(cafe::test::waitFor([&] { return cafe::test::pgLockWaiters(db) >= 1; }, cafe::test::ProgramWaitMs));
    edit.commit();
    run.join();
    ASSERT_FALSE(failure);
    // The run must judge by the row as the counter committed it. Judging by what stood there
    // before the wait would put Hamburg over the newer Bremen.
    EXPECT_EQ(db.scalar("SELECT City FROM Tbl_Users").toString(), "Bremen");
    EXPECT_EQ(db.scalar("SELECT DateLastModified FROM Tbl_Users").toDateTime(), at(11, 45));
}

TEST_P(Application, AFailedBatchLeavesTheProductionDatabaseAsBefore)
{
    Cafe& a = makeCafe("A", {{"B", true}});
    Cafe& b = makeCafe("B", {{"A", true}});
    const qint64 u = addUser(a, "Max", "Muster", true);
    addAccount(a, u, "first", true, at(11, 0));
    addAccount(a, u, "boom", true, at(11, 5));
    {
        Database db = b.db();
        // The database itself refuses the account "boom", so the error strikes while the batch is
        // being written.
        failOn(db, "Tbl_Accounts", "INSERT", "UserName", "boom");
    }
    EXPECT_ANY_THROW(exchange(a, b));
    Database db = b.db();
    // Neither the other account nor the customer may remain: the batch goes in as a whole or
    // leaves no trace.
    EXPECT_EQ(count(db, "SELECT COUNT(*) FROM Tbl_Accounts"), 0);
    EXPECT_EQ(count(db, "SELECT COUNT(*) FROM Tbl_Users"), 0);
}

TEST_P(Application, AFailedDeletionStepLeavesTheProductionDatabaseAsBefore)
{
    Cafe& a = makeCafe("A", {{"B", true}});
    Cafe& b = makeCafe("B", {{"A", true}});
    addAccount(a, 0, "one", true);
    addAccount(a, 0, "boom", true);
    exchange(a, b);
    a.data().CleanUp(a.ctx->paths.balanceDatabase(), "B");
    {
        Database db = a.db();
        db.exec("UPDATE Tbl_Accounts SET DeleteNext = ?, BalanceNext = ?", {true, true});
        Database local = b.db();
        // Set up after the first exchange, which had to insert both accounts. The DELETE of "boom"
        // is what fails now.
        failOn(local, "Tbl_Accounts", "DELETE", "UserName", "boom");
    }
    EXPECT_ANY_THROW(exchange(a, b));
    Database db = b.db();
    // "one" must still be there too, although nothing stood in the way of its own deletion.
    EXPECT_EQ(count(db, "SELECT COUNT(*) FROM Tbl_Accounts"), 2);
}

TEST_P(Application, MalformedRowsOfAPeerAreRefusedAndLoggedWhileTheOtherRowsApply)
{
    Cafe& a = makeCafe("A", {{"B", true}});
    Cafe& b = makeCafe("B", {{"A", true}});
    const qint64 max = addUser(a, "Max", "Muster", true);
    addAccount(a, max, "u1", true);
    addAccount(a, max, "u2", true);
    exchange(a, b);
    a.data().CleanUp(a.ctx->paths.balanceDatabase(), "B");

    struct Case {
        const char* what;
        const char* column;
        QVariant sent;      // what the peer's file holds for u1
        const char* reason; // the refusal; null where the row applies
        // The account type that B holds afterwards, looked at when the row applies.
        const char* storedType;
    };
    // The clock stands at 14 March 2026, 12:00; a row applied with a later change time stays last.
    const Case cases[] = {
        {"a text for the amount", "AccountAmount", "abc", "the amount 'abc' is no finite number of 0 or more", nullptr},
        {"a negative amount", "AccountAmount", -50.0, "the amount -50 is no finite number of 0 or more", nullptr},
        {"an endless amount", "AccountAmount", "inf", "the amount 'inf' is no finite number of 0 or more", nullptr},
        {"an amount above the counter's maximum", "AccountAmount", 1e308, "the amount 1E+308 is above 1000000", nullptr},
        {"a negative rate", "CurrentRate", -1.0, "the rate -1 is no finite number of 0 or more", nullptr},
        {"a rate above the counter's maximum", "CurrentRate", 1e308, "the rate 1E+308 is above 1000000", nullptr},
        {"a text longer than its column", "LastComputer", QString(20000, QLatin1Char('u')),
         "the LastComputer of 20000 characters is longer than the 255 its column holds", nullptr},
        {"an unreadable change time", "DateLastModified", "garbage",
         "the change time 'garbage' does not read as a date", nullptr},
        {"a change time in the year 9999", "DateLastModified", "9999-12-31 23:59:59",
         "the change time '9999-12-31 23:59:59' lies more than a day ahead of this cafe's clock", nullptr},
        {"a change time a second more than a day ahead", "DateLastModified", "2026-03-15 12:00:01",
         "the change time '2026-03-15 12:00:01' lies more than a day ahead of this cafe's clock", nullptr},
        {"an unknown account type", "AccountType", "Prepaid", "the account type 'Prepaid' is none of FLAT, DYNAMIC",
         nullptr},
        {"a known type in other letters", "AccountType", "dynamic", nullptr, "DYNAMIC"},
        {"a change time a day ahead", "DateLastModified", "2026-03-15 12:00:00", nullptr, "FLAT"},
    };
    int minute = 10;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Raised before use, so the first case runs at 11:11. The rising time makes A's row newer
        // than what the case before left at B; with an equal one the tie rule would decide.
        ++minute;
        // The amounts follow the minute, 61 for u1 and 41 for u2 in the first case, so an amount
        // left from an earlier case cannot pass for the new one.
        touch(a, "u1", at(11, minute), "AccountAmount", 50.0 + minute);
        touch(a, "u2", at(11, minute), "AccountAmount", 30.0 + minute);
        // Delivered but not applied: the statement below then alters B's copy of the file, while
        // the rows at A stay well formed.
        exchange(a, b, false);
        {
            Database peer = openBalanceFile(b.ctx->paths.transferFile("A"));
            peer.exec(QStringLiteral("UPDATE Tbl_Accounts SET %1 = ? WHERE UserName = ?").arg(c.column),
                      {c.sent, QStringLiteral("u1")});
        }
        // Read before and after the run. Comparing the three columns shows that a refused row
        // changes none of them, not even those whose values were in order.
        const auto row = [&] {
            Database db = b.db();
            return db.query("SELECT AccountAmount, AccountType, DateLastModified FROM Tbl_Accounts "
                            "WHERE UserName = 'u1'").rowLists();
        };
        const auto before = row();
        // The log grows from case to case, so the check starts at the entries added from here on.
        const qsizetype logged = b.log->entries().size();
        clsData data = b.data();
        data.RebuildNetworkDatabase();
        data.MergeNetworkData("A");
        data.BalanceProduction(b.ctx->productionDatabase, b.ctx->paths.networkDatabase());
        a.data().CleanUp(a.ctx->paths.balanceDatabase(), "B");

        EXPECT_DOUBLE_EQ(accountValue(b, "u2", "AccountAmount").toDouble(), 30.0 + minute) << "the run goes on";
        QStringList errors;
        for (qsizetype i = logged; i < b.log->entries().size(); ++i) {
            if (b.log->entries().at(i).severity == Severity::error())
                errors << b.log->entries().at(i).description;
        }
        if (c.reason) {
            EXPECT_EQ(row(), before) << "the local row stays";
            // The whole list is compared: one refused row gives one error, and no other row causes
            // any.
            EXPECT_EQ(errors, QStringList{QStringLiteral("Cafe A sent a row of account 'u1' that was not applied: ")
                                          + QLatin1String(c.reason)});
        } else {
            EXPECT_TRUE(errors.isEmpty()) << errors.join('\n').toStdString();
            EXPECT_DOUBLE_EQ(accountValue(b, "u1", "AccountAmount").toDouble(), 50.0 + minute);
            // For "dynamic" this expects DYNAMIC: a known type in other letters is accepted but
            // stored in the usual spelling.
            EXPECT_EQ(accountValue(b, "u1", "AccountType").toString(), c.storedType);
        }
    }
}

TEST_P(Application, ABadPeerFileMergesNothing)
{
    Cafe& a = makeCafe("A", {{"B", true}});
    Cafe& b = makeCafe("B", {{"A", true}});
    addAccount(a, 0, "u1", true);
    exchange(a, b, false);
    const QString peerFile = b.ctx->paths.transferFile("A");

    // Spoils B's copy of the file. Kind 0 overwrites it with bytes that are no database, 1 puts a
    // view in the place of a table, 2 removes it and 3 makes it too large.
    const auto makeBad = [&](int kind) {
        if (kind == 0) {
            QFile f(peerFile);
            f.open(QIODevice::WriteOnly);
            f.write(QByteArray(4096, 'x'));
        } else if (kind == 1) {
            Database db = openBalanceFile(peerFile);
            db.exec("ALTER TABLE Tbl_Accounts RENAME TO Real_Accounts");
            db.exec("CREATE VIEW Tbl_Accounts AS SELECT * FROM Real_Accounts");
        } else if (kind == 2) {
            QFile::remove(peerFile);
        } else if (kind == 3) {
            // A sound file, but past the size a cafe's file may have.
            exchange(a, b, false);
            QFile f(peerFile);
            // One byte above the limit is enough for a refusal. In the message the size then still
            // rounds to 16.0 MB.
            f.resize(PeerFile::maximumBytes + 1);
        }
    };
    // The order matters: kind 1 needs a readable database to alter, so it runs before 0 destroys
    // the file, and kind 3 has a new file delivered after 2 removed the old one.
    for (int kind : {1, 0, 2, 3}) {
        makeBad(kind);
        clsData data = b.data();
        data.RebuildNetworkDatabase();
        try {
            data.MergeNetworkData("A");
            ADD_FAILURE() << "merged a bad file, kind " << kind;
        } catch (const BalanceError& e) {
            EXPECT_EQ(e.number(), BalanceError::badPeerFile) << kind;
            if (kind == 3) {
                EXPECT_EQ(e.description(), "The file ABalance.mdb cannot be merged: it holds 16.0 MB, more than the "
                                           "16 MB a cafe's file may hold");
            }
        }
        Database network = openBalanceFile(b.ctx->paths.networkDatabase());
        // The network database was just rebuilt, so a row found here could come from the refused
        // file alone.
        EXPECT_EQ(count(network, "SELECT COUNT(*) FROM Tbl_Accounts"), 0) << kind;
    }
    // "../A" holds a slash and is no usable CafeID; a path made from it would lead out of the
    // program folder.
    EXPECT_ANY_THROW(b.data().MergeNetworkData("../A"));
}

TEST_P(Application, RowsAddressedToOtherCafesAreNotMerged)
{
    Cafe& a = makeCafe("A", {{"B", true}, {"11", true}});
    // The receiving cafe has the CafeID "1", which A does not list. It is a part of "11", which A
    // does list, so comparing parts of the text would hand it rows meant for another cafe.
    Cafe& b = makeCafe("1", {{"A", true}});
    addAccount(a, 0, "u1", true);
    a.data().CleanUp(a.ctx->paths.balanceDatabase(), "B");
    exchange(a, b);
    Database db = b.db();
    EXPECT_EQ(count(db, "SELECT COUNT(*) FROM Tbl_Accounts"), 0) << "\"1\" never selects rows for \"11\"";
}

TEST_P(Application, NoLocalCafeIsError3000)
{
    Cafe& b = makeCafe("B", {{"A", true}});
    {
        Database db = b.db();
        // Without a condition this switches off B's own row as well, so the run finds no active
        // cafe to work with.
        db.exec("UPDATE Tbl_NetworkCafes SET Active = ?", {false});
    }
    clsData data = b.data();
    data.RebuildNetworkDatabase();
    try {
        data.BalanceProduction(b.ctx->productionDatabase, b.ctx->paths.networkDatabase());
        FAIL();
    } catch (const BalanceError& e) {
        EXPECT_EQ(e.number(), 3000);
        EXPECT_EQ(e.description(), "No Network Cafe(s) found in Database");
        EXPECT_EQ(e.source(), "Zorvane Network Balance");
    }
}

TEST_P(Application, LoggedQueriesHideThePassword)
{
    Cafe& a = makeCafe("A", {{"B", true}});
    Cafe& b = makeCafe("B", {{"A", true}});
    // Switched on at B, because that is where the incoming rows are written to the production
    // database.
    b.ctx->options.logQueries = true;
    addAccount(a, addUser(a, "Max", "Muster", true), "u1", true);
    exchange(a, b);
    bool sawInsert = false;
    for (const LogEntry& e : b.log->entries()) {
        // The password hash of the test accounts contains this word, so finding it in an entry
        // means that the value was logged.
        EXPECT_FALSE(e.description.contains("argon2id")) << e.description.toStdString();
        if (e.description.startsWith("INSERT INTO Tbl_Accounts")) {
            // Without this flag the test would also pass if no query had been logged.
            sawInsert = true;
            EXPECT_TRUE(e.description.contains("PassWord=***"));
            EXPECT_TRUE(e.description.contains("UserName='u1'"));
        }
    }
    EXPECT_TRUE(sawInsert);
}

// ---- multiple-login rule ----

class MultipleLogin : public Application {
protected:
    // Starts the tests with u1 known and enabled at both cafes. The rule is switched on after the
    // first exchange, and at B, the cafe that applies A's rows.
    void SetUp() override
    {
        Application::SetUp();
        a = &makeCafe("A", {{"B", true}});
        b = &makeCafe("B", {{"A", true}});
        addAccount(*a, addUser(*a, "Max", "Muster", true), "u1", true);
        exchange(*a, *b);
        a->data().CleanUp(a->ctx->paths.balanceDatabase(), "B");
        b->ctx->options.applyBalanceLogic = true;
    }

    // Logs u1 in at both cafes (or one), A's login `earlier` before B's, A's row changed `changeAtA`.
    void login(bool atA, bool atB, int earlierSeconds, double amountAtA = 20.0, double amountAtB = 8.0)
    {
        // A's row changes at 11:00 and B's at 11:10, so by the newer-row comparison B keeps its
        // own. What these tests see changing at B is therefore the work of the rule.
        Database dbA = a->db();
        // B's login is at 11:00 and A's lies the given seconds before it: 1800 gives 10:30, while
        // -1800 gives 11:30 and makes A's the later one.
        dbA.exec("UPDATE Tbl_Accounts SET LoggedIn = ?, LastLogin = ?, AccountAmount = ?, DateLastModified = ?, "
                 "BalanceNext = ?",
                 {atA, at(11, 0).addSecs(-earlierSeconds), amountAtA, at(11, 0), true});
        // The customer marked too: the account travels twice in A's file, and its second copy must not fire again.
        dbA.exec("UPDATE Tbl_Users SET BalanceNext = ?", {true});
        Database dbB = b->db();
        dbB.exec("UPDATE Tbl_Accounts SET LoggedIn = ?, LastLogin = ?, AccountAmount = ?, DateLastModified = ?",
                 {atB, at(11, 0), amountAtB, at(11, 10)});
    }

    Cafe* a = nullptr;
    Cafe* b = nullptr;
};

TEST_P(MultipleLogin, TheLaterLoginIsLoggedOutAndDisabled)
{
    // A's login is at 10:30 and B's at 11:00, so B has the later login and is the cafe that must
    // log the user out.
    login(true, true, 30 * 60);
    exchange(*a, *b);
    EXPECT_FALSE(accountValue(*b, "u1", "LoggedIn").toBool());
    EXPECT_FALSE(accountValue(*b, "u1", "Enabled").toBool());
    // B's row is the newer one, yet A's 20.0 replaces its 8.0. The rule takes the amount over
    // regardless of the change times.
    EXPECT_DOUBLE_EQ(accountValue(*b, "u1", "AccountAmount").toDouble(), 20.0) << "the older amount is copied";
    QStringList warnings;
    for (const LogEntry& e : b->log->entries()) {
        if (e.severity == Severity::warning())
            warnings << e.description;
    }
    // Exactly one warning, although the account is in A's file twice: after the first copy u1 is
    // no longer logged in at B.
    EXPECT_EQ(warnings,
              QStringList{"User 'u1' has been logged out and disabled due to a multiple login in different cafes"});

    // One alert, delivered to a real command that writes its arguments into a file.
    QTemporaryDir dir;
    const QString out = dir.filePath("alert.txt");
    const QString script = dir.filePath("alert.sh");
    {
        QFile f(script);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // The script writes under another name and then renames, so the wait for the file cannot
        // end on a half-written one.
        f.write("#!/bin/sh\nprintf '%s\\n---\\n%s' \"$1\" \"$2\" > \"$0.tmp\" && mv \"$0.tmp\" \"" + out.toUtf8()
                + "\"\n");
        f.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    ASSERT_EQ(b->alerts.texts().size(), 1);
    ProcessAlertLauncher launcher;
    b->alerts.sendAlerts("B", "Counter", script, *b->log, launcher);
    // The command runs as a process of its own, so its result may appear after sendAlerts has
    // returned.
    ASSERT_TRUE(QTest::qWaitFor([&] { return QFile::exists(out); }, cafe::test::ProgramWaitMs));
    QFile f(out);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // The script puts its first argument, the receiver, above the dashes and the second, the
    // message, below them.
    EXPECT_EQ(QString::fromUtf8(f.readAll()),
              "Counter\n---\nZorvane Network Balance @ B\r\n\r\n"
              "Der Benutzer 'u1' ist in mehreren Cafes gleichzeitig angemeldet.\r\n"
              "Der Benutzer wurde in diesem Cafe abgemeldet und sein Account gesperrt.\r\n"
              "Diese Massnahme wurde aus Sicherheitstechnischen gründen ergriffen.");
    EXPECT_EQ(b->log->entries().last().description, "Alert sent to Counter");
}

TEST_P(MultipleLogin, DoesNotFireOutsideItsCase)
{
    struct Case {
        const char* what;
        bool atA, atB;
        int earlier;
        bool rule;
    };
    // Each case takes away one condition of the rule and keeps the others, so an unwanted reaction
    // points to the condition that was not checked.
    const Case cases[] = {
        {"same second", true, true, 0, true},
        {"logged in only here", false, true, 1800, true},
        {"logged in only there", true, false, 1800, true},
        {"incoming login later", true, true, -1800, true},
        {"rule switched off", true, true, 1800, false},
    };
    for (const Case& c : cases) {
        b->ctx->options.applyBalanceLogic = c.rule;
        // Sets login state, times and amounts of both rows anew for the case. Enabled is not
        // reset, so if the rule fired once, the later cases would report it too.
        login(c.atA, c.atB, c.earlier);
        exchange(*a, *b);
        a->data().CleanUp(a->ctx->paths.balanceDatabase(), "B");
        EXPECT_TRUE(accountValue(*b, "u1", "Enabled").toBool()) << c.what;
        // B's flag stays as B set it, also where A sends the opposite.
        EXPECT_EQ(accountValue(*b, "u1", "LoggedIn").toBool(), c.atB) << c.what;
        EXPECT_DOUBLE_EQ(accountValue(*b, "u1", "AccountAmount").toDouble(), 8.0) << c.what << ": local row newer";
        EXPECT_TRUE(b->alerts.texts().isEmpty()) << c.what;
    }
}

// ---- the menu's data commands ----

struct RecordingRecordsetView final : RecordsetView {
    // Holds what the last call delivered, for the tests to compare.
    QString target, object;
    ResultTable rows;
    void renderRecordset(const QString& t, const ResultTable& r, const QString& o) override
    {
        target = t;
        rows = r;
        object = o;
    }
};

using Commands = Application;

TEST_P(Commands, ConfirmSucceedOrShowTheError)
{
    // Besides A itself there is one usable peer, one inactive one and one whose CafeID contains
    // the separator of target lists.
    Cafe& a = makeCafe("A", {{"B", true}, {"C", false}, {"bad;id", true}});
    addAccount(a, addUser(a, "Max", "Muster", true), "u1", true);
    ScriptedPrompter prompter;
    DataCommands commands(*a.ctx, prompter);

    prompter.answers = {Answer::No};
    EXPECT_FALSE(commands.RunCollectData(false));
    // One box means that after the No neither success nor an error was shown.
    ASSERT_EQ(prompter.asked.size(), 1);
    EXPECT_EQ(prompter.asked.last().text, "This operation cannot be undone. Are you sure you want to execute?");
    EXPECT_EQ(prompter.asked.last().title, "Zorvane Network Balance");

    RecordingRecordsetView view;
    EXPECT_TRUE(commands.ShowProductionData(view, "Users"));
    EXPECT_EQ(view.rows.rowCount(), 1) << "declined: nothing collected";

    prompter.answers = {Answer::Yes};
    EXPECT_TRUE(commands.RunCollectData(false));
    EXPECT_EQ(prompter.asked.last().text, "The operation has been successfully completed");
    EXPECT_TRUE(commands.ShowBalanceData(view, "Accounts"));
    EXPECT_EQ(view.target, "Balance DB");
    EXPECT_EQ(view.rows.rowCount(), 2) << "marked and owned by a marked user: copied twice";

    prompter.answers = {Answer::Yes};
    // No file from Z was delivered, so the merge throws, and source and description appear
    // together in one box.
    EXPECT_FALSE(commands.RunMergeNetworkData("Z"));
    EXPECT_EQ(prompter.asked.last().icon, Icon::Critical);
    EXPECT_TRUE(prompter.asked.last().text.startsWith("Zorvane Network Balance\r\nThe file ZBalance.mdb cannot be merged"));

    const int before = int(prompter.asked.size());
    const QList<NetworkCafe> cafes = commands.ReadNetworkCafes();
    // The list holds the local cafe A and the peer B. C is left out without a word because it is
    // inactive.
    ASSERT_EQ(cafes.size(), 2);
    EXPECT_EQ(cafes.at(0).CafeID, "A");
    EXPECT_TRUE(cafes.at(0).IsLocal);
    EXPECT_EQ(cafes.at(0).Port, "8200");
    EXPECT_EQ(cafes.at(1).CafeID, "B");
    ASSERT_EQ(prompter.asked.size(), before + 1) << "the unusable CafeID is reported";
    EXPECT_TRUE(prompter.asked.last().text.contains("bad;id"));

    {
        Database db = a.db();
        db.exec("DELETE FROM Tbl_NetworkCafes");
    }
    // The error goes to the prompter; the caller just sees an empty list.
    EXPECT_TRUE(commands.ReadNetworkCafes().isEmpty());
    EXPECT_EQ(prompter.asked.last().text, "Zorvane Network Balance\r\nNo Network Cafe(s) on Production Database");
}

TEST_P(Commands, SetDateLastmodifiedMakesRowsNewer)
{
    Cafe& a = makeCafe("A", {{"B", true}});
    const qint64 id = addAccount(a, 0, "u1", false, at(9, 0));
    ScriptedPrompter prompter;
    // One Yes for each command, so the false of the second comes from its failure and not from a
    // refusal.
    prompter.answers = {Answer::Yes, Answer::Yes};
    DataCommands commands(*a.ctx, prompter);
    EXPECT_TRUE(commands.RunSetDateLastmodified({QString::number(id)}, "Production DB", "Accounts"));
    // The new time is the clock's 12:00 in place of 9:00, which makes the row win against older
    // copies.
    EXPECT_EQ(accountValue(a, "u1", "DateLastModified").toDateTime(), at(12, 0));
    // An ID that is no number has to fail; as part of a condition this text would match the whole
    // table.
    EXPECT_FALSE(commands.RunSetDateLastmodified({"1 OR 1=1"}, "Production DB", "Accounts"));
}

// Commands is an alias of Application but needs a line of its own, since GoogleTest registers
// parameterized tests under the name written in TEST_P.
BALANCE_TEST_SUITE(Application);
BALANCE_TEST_SUITE(MultipleLogin);
BALANCE_TEST_SUITE(Commands);

} // namespace
