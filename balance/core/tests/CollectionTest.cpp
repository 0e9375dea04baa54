/*
 * Checks how marked users and accounts are copied from the production database into the balance
 * file and a transfer file, and how the balance file empties again as peers are served. The tests
 * build a cafe, run a collection and then reopen the databases to count rows. The BalanceNext
 * marks in production tie the tests together: a successful collection clears them and a failed one
 * leaves them, so it can be repeated. CleanUp works on the UpdateTargets lists that a collection
 * has written before it.
 */
#include "balance/core/tests/BalanceFixture.h"

#include "balance/core/BalanceError.h"

#include <QFile>

using namespace cafe;
using namespace cafe::balance;
using namespace cafe::balance::test;

namespace {

class Collection : public BalanceTest {
protected:
    // Users U1 (marked), U2; accounts a1 (U1, marked), a2 (U2, marked), a3 (no owner, marked), a4 (U1);
    // peers B and C active, D inactive.
    Cafe& scenario()
    {
        // D is inactive, so it must be missing from the target lists: collected rows read 'B;C'.
        Cafe& a = makeCafe("A", {{"B", true}, {"C", true}, {"D", false}});
        const qint64 u1 = addUser(a, "Max", "Muster", true);
        // U2 and a4 carry no mark themselves. They reach the files through a marked relative: U2
        // through its account a2, and a4 through its owner U1.
        const qint64 u2 = addUser(a, "Eva", "Klein", false);
        addAccount(a, u1, "a1", true);
        addAccount(a, u2, "a2", true);
        addAccount(a, 0, "a3", true);
        addAccount(a, u1, "a4", false);
        return a;
    }

    // Counts the marks in both tables over a connection of its own. Right after scenario() the
    // result is 1 + 3 = 4: the user U1 and the accounts a1, a2 and a3.
    static qint64 marks(Cafe& c)
    {
        Database db = c.db();
        return count(db, "SELECT COUNT(*) FROM Tbl_Users WHERE BalanceNext = ?", {true})
               + count(db, "SELECT COUNT(*) FROM Tbl_Accounts WHERE BalanceNext = ?", {true});
    }
};

TEST_P(Collection, CopiesMarkedRowsAddressedToActivePeers)
{
    Cafe& a = scenario();
    const QString transfer = a.data().CollectData(a.ctx->productionDatabase, a.ctx->paths.balanceDatabase(), false);
    EXPECT_EQ(transfer, a.ctx->paths.file("ABalance.mdb"));
    EXPECT_EQ(marks(a), 0);

    for (const QString& file : {a.ctx->paths.balanceDatabase(), transfer}) {
        Database db = openBalanceFile(file);
        // The totals fit the two kinds of mark. U1's own mark brings U1, a1 and a4; the account
        // marks bring a1 with U1, a2 with U2, and a3 with no user. Duplicates are therefore
        // expected here and are not an error.
        EXPECT_EQ(count(db, "SELECT COUNT(*) FROM Tbl_Users"), 3) << file.toStdString(); // U1 twice, U2 once
        EXPECT_EQ(count(db, "SELECT COUNT(*) FROM Tbl_Accounts"), 5) << file.toStdString(); // a1 twice, a2, a3, a4
        EXPECT_EQ(count(db, "SELECT COUNT(*) FROM Tbl_Users WHERE UpdateTargets = 'B;C'"), 3);
        EXPECT_EQ(count(db, "SELECT COUNT(*) FROM Tbl_Accounts WHERE UpdateTargets = 'B;C'"), 5);
        EXPECT_EQ(count(db, "SELECT COUNT(*) FROM Tbl_Accounts WHERE UserName = 'a3'"), 1);
        // In delete mode SQLite keeps no separate -wal file with recent commits, so the single
        // file is complete when it is copied or sent alone.
        EXPECT_EQ(db.scalar("PRAGMA journal_mode").toString(), "delete");
    }
    EXPECT_FALSE(QFile::exists(transfer + ".part"));
}

TEST_P(Collection, NoLocalRowNamesTheFileNoLocalCafe)
{
    Cafe& a = scenario();
    {
        Database db = a.db();
        // Without a local row there is no cafe id to build the file name from, yet the collection
        // must still succeed under a fixed name.
        db.exec("UPDATE Tbl_NetworkCafes SET IsLocal = ?", {false});
    }
    const QString transfer = a.data().CollectData(a.ctx->productionDatabase, a.ctx->paths.balanceDatabase(), false);
    EXPECT_EQ(transfer, a.ctx->paths.file("NoLocalCafe.mdb"));
    EXPECT_TRUE(QFile::exists(transfer));
}

TEST_P(Collection, FullBalanceCollectsEveryAccount)
{
    Cafe& a = scenario();
    a.data().CollectData(a.ctx->productionDatabase, a.ctx->paths.balanceDatabase(), true);
    Database db = openBalanceFile(a.ctx->paths.balanceDatabase());
    // At least one copy, not exactly one: the same account can be collected twice, as a1 is in the
    // collection by marks.
    for (const char* name : {"a1", "a2", "a3", "a4"})
        EXPECT_GE(count(db, "SELECT COUNT(*) FROM Tbl_Accounts WHERE UserName = ?", {QString(name)}), 1) << name;
    EXPECT_EQ(marks(a), 0);
}

TEST_P(Collection, DeletionsAreCopiedThenRemoved)
{
    Cafe& a = makeCafe("A", {{"B", true}});
    // The user has no mark, so the account is reached through its own mark alone. That is why
    // exactly one copy is expected in the balance file, while the user row stays in production.
    const qint64 u = addUser(a, "Max", "Muster", false);
    const qint64 acc = addAccount(a, u, "gone", true);
    {
        Database db = a.db();
        db.exec("UPDATE Tbl_Accounts SET DeleteNext = ? WHERE ID = ?", {true, acc});
    }
    a.data().CollectData(a.ctx->productionDatabase, a.ctx->paths.balanceDatabase(), false);
    Database db = a.db();
    EXPECT_EQ(count(db, "SELECT COUNT(*) FROM Tbl_Accounts"), 0);
    EXPECT_EQ(count(db, "SELECT COUNT(*) FROM Tbl_Users"), 1);
    Database balance = openBalanceFile(a.ctx->paths.balanceDatabase());
    EXPECT_EQ(count(balance, "SELECT COUNT(*) FROM Tbl_Accounts WHERE DeleteNext = ?", {true}), 1);
}

TEST_P(Collection, AMarkSetDuringTheCollectionSurvives)
{
    if (GetParam() == Backend::SQLite)
        GTEST_SKIP() << "an SQLite writer waits until the collection has committed";
    Cafe& a = scenario();
    clsData data = a.data();
    // The hook belongs to this clsData object, so the same object has to run CollectData. It
    // inserts a marked account over a second connection once the rows have been copied but before
    // the collection ends.
    data.setAfterCopyHook([&] {
        Database other = a.db();
        other.exec("INSERT INTO Tbl_Accounts (UserID, UserName, RootCafe, AccountAmount, DateLastModified, "
                   "BalanceNext) VALUES (?, ?, ?, ?, ?, ?)",
                   {0, "late", "A", 1.0, at(12, 0), true});
    });
    data.CollectData(a.ctx->productionDatabase, a.ctx->paths.balanceDatabase(), false);
    Database db = a.db();
    // The late row was not copied, so its mark has to stay. Clearing the marks of the whole table
    // instead of the copied rows would make the next collection miss it.
    EXPECT_EQ(count(db, "SELECT COUNT(*) FROM Tbl_Accounts WHERE BalanceNext = ?", {true}), 1);
    EXPECT_EQ(db.scalar("SELECT UserName FROM Tbl_Accounts WHERE BalanceNext = ?", {true}).toString(), "late");
}

// A failure inside the balance file and one inside the production database after the copy both leave every mark.
TEST_P(Collection, AForcedFailureLeavesEveryMark)
{
    for (const bool inProduction : {false, true}) {
        Cafe& a = makeCafe(inProduction ? "P" : "Q", {{"B", true}});
        const qint64 u = addUser(a, "Max", "Muster", true);
        addAccount(a, u, "ok", true);
        const qint64 doomed = addAccount(a, u, "boom", true);
        if (inProduction) {
            Database db = a.db();
            // DeleteNext makes the collection delete this row in production, and that DELETE is
            // the statement failOn is set up to break.
            db.exec("UPDATE Tbl_Accounts SET DeleteNext = ? WHERE ID = ?", {true, doomed});
            failOn(db, "Tbl_Accounts", "DELETE", "UserName", "boom");
        } else {
            Database balance = openBalanceFile(a.ctx->paths.balanceDatabase());
            failOn(balance, "Tbl_Accounts", "INSERT", "UserName", "boom");
        }
        EXPECT_ANY_THROW(a.data().CollectData(a.ctx->productionDatabase, a.ctx->paths.balanceDatabase(), true))
            << inProduction;
        EXPECT_EQ(marks(a), 3) << inProduction; // the user and its two accounts
        Database db = a.db();
        EXPECT_EQ(count(db, "SELECT COUNT(*) FROM Tbl_Accounts"), 2) << inProduction;
        EXPECT_FALSE(QFile::exists(a.ctx->paths.transferFile(a.id))) << inProduction;
        if (!inProduction) {
            Database balance = openBalanceFile(a.ctx->paths.balanceDatabase());
            // No partial result may remain: even the account "ok", which nothing blocks, has to be
            // absent.
            EXPECT_EQ(count(balance, "SELECT COUNT(*) FROM Tbl_Accounts"), 0);
        }
    }
}

TEST_P(Collection, AnUnusableLocalCafeIdWritesNoFile)
{
    Cafe& a = scenario();
    {
        Database db = a.db();
        // The id becomes the start of the transfer file name, as A does in ABalance.mdb, so "../x"
        // would lead out of the folder.
        db.exec("UPDATE Tbl_NetworkCafes SET CafeID = ? WHERE IsLocal = ?", {"../x", true});
    }
    try {
        a.data().CollectData(a.ctx->productionDatabase, a.ctx->paths.balanceDatabase(), false);
        FAIL() << "no error";
    } catch (const BalanceError& e) {
        EXPECT_EQ(e.number(), BalanceError::badCafeId);
    }
    EXPECT_EQ(marks(a), 4);
}

using CleanUp = Collection;

TEST_P(CleanUp, ServedCafesLeaveTheListsAndServedRowsGo)
{
    Cafe& a = scenario();
    clsData data = a.data();
    data.CollectData(a.ctx->productionDatabase, a.ctx->paths.balanceDatabase(), false);
    const QString file = a.ctx->paths.balanceDatabase();
    {
        Database db = openBalanceFile(file);
        // One row whose list contains 11 but not 1, and one whose list is already empty. The next
        // CleanUp removes the empty one, whichever cafe it is called for.
        db.exec("INSERT INTO Tbl_Accounts (UserName, UpdateTargets) VALUES ('other', '11;2')");
        db.exec("INSERT INTO Tbl_Accounts (UserName, UpdateTargets) VALUES ('served', '')");
    }
    data.CleanUp(file, "B");
    {
        Database db = openBalanceFile(file);
        EXPECT_EQ(count(db, "SELECT COUNT(*) FROM Tbl_Accounts WHERE UpdateTargets = 'C'"), 5);
        EXPECT_EQ(count(db, "SELECT COUNT(*) FROM Tbl_Users WHERE UpdateTargets = 'C'"), 3);
        EXPECT_EQ(count(db, "SELECT COUNT(*) FROM Tbl_Accounts WHERE UserName = 'served'"), 0);
    }
    // "1" is only a part of the item "11", so this call must leave the list '11;2' as it is.
    data.CleanUp(file, "1");
    // C is the last target of the collected rows. Their lists become empty and the rows go, which
    // leaves the "other" account alone.
    data.CleanUp(file, "C");
    Database db = openBalanceFile(file);
    EXPECT_EQ(count(db, "SELECT COUNT(*) FROM Tbl_Users"), 0);
    EXPECT_EQ(db.scalar("SELECT UpdateTargets FROM Tbl_Accounts").toString(), "11;2");
    EXPECT_EQ(count(db, "SELECT COUNT(*) FROM Tbl_Accounts"), 1);
}

TEST_P(CleanUp, CompactionReplacesAStaleTempFile)
{
    Cafe& a = scenario();
    clsData data = a.data();
    data.CollectData(a.ctx->productionDatabase, a.ctx->paths.balanceDatabase(), false);
    const QString temp = a.ctx->paths.file("Temp.mdb");
    {
        // The leftover is plain text and not a database, so compaction has to replace it rather
        // than open it.
        QFile stale(temp);
        ASSERT_TRUE(stale.open(QIODevice::WriteOnly));
        stale.write("left over from a crash");
    }
    data.compactBalanceDatabase(a.ctx->paths.balanceDatabase());
    EXPECT_FALSE(QFile::exists(temp));
    Database db = openBalanceFile(a.ctx->paths.balanceDatabase());
    EXPECT_EQ(count(db, "SELECT COUNT(*) FROM Tbl_Accounts"), 5);
}

TEST_P(CleanUp, ClearingFlagsAndBalanceData)
{
    Cafe& a = scenario();
    clsData data = a.data();
    data.CollectData(a.ctx->productionDatabase, a.ctx->paths.balanceDatabase(), false);
    data.deleteBalanceData(a.ctx->paths.balanceDatabase());
    {
        Database db = a.db();
        // CollectData has already cleared the marks; new ones are set so that the clearing has
        // something to do.
        db.exec("UPDATE Tbl_Users SET BalanceNext = ?", {true});
        data.ClearProductionBalanceFlags(a.ctx->productionDatabase);
    }
    EXPECT_EQ(marks(a), 0);
    Database db = openBalanceFile(a.ctx->paths.balanceDatabase());
    EXPECT_EQ(count(db, "SELECT COUNT(*) FROM Tbl_Accounts") + count(db, "SELECT COUNT(*) FROM Tbl_Users"), 0);
}

// CleanUp is an alias of the Collection fixture, but TEST_P registers tests under the name as
// written, so both names are listed.
BALANCE_TEST_SUITE(Collection);
BALANCE_TEST_SUITE(CleanUp);

} // namespace
