/*
 * Checks the phone call log and the computer session log: writing a call, listing newest first,
 * deleting chosen rows, clearing a log, and refusing deletions to a user without the right. Rows
 * are mostly seeded straight into the tables and then read or removed through the engine, with
 * plain SQL counts to confirm what is left; the writing tests go through WriteIpCallLog instead.
 * Times are minutes from one fixed moment, so the expected order can be read off the numbers.
 * Calls given unreachable() show what happens when the database cannot be opened.
 */
#include "WorkstationsFixture.h"

#include "common/Regional.h"
#include "enginecore/SessionSupport.h"

#include <QHash>
#include <QSet>

#include <algorithm>
#include <cmath>
#include <limits>
#include <numeric>
#include <random>
#include <vector>

namespace cafe::test {
namespace {

class Logs : public WorkstationsTest {
protected:
    // Equal minutes give equal timestamps, which is how the tests create ties on purpose.
    QDateTime at(int minute) const { return fixedNow().addSecs(60 * minute); }

    // The amounts fit together for the default price: 300 seconds at 0.0025 cost 0.75, and at the
    // provider's 0.001 they cost 0.3. Another pricePerSecond leaves the other amounts as they are,
    // so it is the only odd value in the call. The start is passed as text so that a test can hand
    // over one that is no date. Without a key a failure is only reported; with one it is raised.
    void writeCall(const QString& path, const QString& number, const QString& start, double pricePerSecond = 0.0025,
        const QString& key = {})
    {
        engine().WriteIpCallLog(path, "PC01", "127.0.0.1", "gast1", "Maier", "Bob's", "Line 1", number, start,
            Regional::dateText(at(5)), 300, 2, pricePerSecond, 0.75, 0.75, 0.001, 0.3, key);
    }

    // Goes past the engine and fills two columns only; the called number is the minute as text.
    qint64 callAt(int minute)
    {
        return insertRow("Tbl_IpCallLog", {{"CalledNumber", QString::number(minute)}, {"StartOfcall", at(minute)}});
    }

    // Without loggedOut the session has no logout time, as if still running. The IDs need not
    // belong to seeded rows: the deletion tests pass 1 and 1 without creating a computer or an
    // account.
    qint64 session(qint64 computerId, qint64 accountId, int minute, const QVariant& loggedOut = QVariant())
    {
        return insertRow("Tbl_ComputerLog", {{"ComputerID", computerId}, {"AccountID", accountId},
            {"DateLoggedIn", at(minute)}, {"DateLoggedOut", loggedOut}});
    }

    // The table name is pasted into the statement, so pass fixed names only. Sorting by ID makes
    // the result comparable with a literal list.
    QList<qint64> ids(const QString& table)
    {
        QList<qint64> out;
        const ResultTable t = db().query("SELECT ID FROM " + table + " ORDER BY ID");
        for (int row = 0; row < t.rowCount(); ++row)
            out << t.value(row, 0).toLongLong();
        return out;
    }
};

TEST_P(Logs, WritesACallWithItsValues)
{
    writeCall(locator(), "4930123", Regional::dateText(fixedNow()));
    ResultTable log;
    engine().getIPCallLog(locator(), 32, log);
    ASSERT_EQ(log.rowCount(), 1);
    EXPECT_EQ(log.columnNames(),
        (QStringList{"ID", "ComputerName", "ComputerIP", "UserName", "Lastname", "Firstname", "PhoneLine",
            "CalledNumber", "StartOfcall", "EndOfcall", "CallLength", "ServerDelay", "PricePerSecond", "CostOfcall",
            "AccountAmountBooked", "ProviderPricePerSecond", "ProviderCallCost"}));
    // The apostrophe would end an SQL literal early if the name were pasted into the statement; it
    // has to come back unchanged.
    EXPECT_EQ(log.value(0, "Firstname").toString(), "Bob's");
    EXPECT_EQ(log.value(0, "StartOfcall").toDateTime(), fixedNow());
    EXPECT_EQ(log.value(0, "EndOfcall").toDateTime(), at(5));
    EXPECT_EQ(log.value(0, "CallLength").toLongLong(), 300);
    EXPECT_DOUBLE_EQ(log.value(0, "PricePerSecond").toDouble(), 0.0025);
    EXPECT_DOUBLE_EQ(log.value(0, "ProviderCallCost").toDouble(), 0.3);
}

TEST_P(Logs, ACallThatCannotBeWrittenRaisesNothingButIsReported)
{
    // Two ways to fail: a database that cannot be opened, and a start that is no date in a
    // database that can. The call has no key, so the report on stderr is the only trace, and it
    // must carry the number and the start as they were passed.
    for (const auto& [path, start] : {std::pair{unreachable(), Regional::dateText(fixedNow())},
             std::pair{locator(), QString("gestern")}}) {
        // Reading the captured text also ends the capture, so each round has to start a new one.
        testing::internal::CaptureStderr();
        EXPECT_EQ(raisedBy([&] { writeCall(path, "0049301234", start); }), 0);
        const std::string report = testing::internal::GetCapturedStderr();
        EXPECT_NE(report.find("0049301234"), std::string::npos) << report;
        EXPECT_NE(report.find(start.toStdString()), std::string::npos) << report;
    }
    EXPECT_EQ(count("Tbl_IpCallLog"), 0);
}

// A call's money that is no amount (past the limit of every money call either way, or no number) is refused before
// anything is written; under a key the refusal is raised, and the workstation drops the row rather than keep it.
TEST_P(Logs, ACallWhoseMoneyIsNoAmountIsRefused)
{
    int n = 0;
    for (const double price : {1e300, -2000000.0, std::nan("")}) {
        SCOPED_TRACE(price);
        // Each price gets its own key, so that no refusal can be mistaken for the repeat of an
        // earlier call.
        const QString key = QStringLiteral("call-%1").arg(++n);
        EXPECT_EQ(raisedBy([&] { writeCall(locator(), "0049301234", Regional::dateText(fixedNow()), price, key); }),
            engine::session::ERR_INVALID_ARGUMENT);
    }
    EXPECT_EQ(count("Tbl_IpCallLog"), 0);
}

// The workstation keeps a row the database did not take and writes it again under the key made when the call
// ended: the row is there once, and a failure reaches it, so that it keeps the row.
TEST_P(Logs, AKeyedCallIsWrittenOnceAndItsFailureRaised)
{
    const QString start = Regional::dateText(fixedNow());
    // Three writes with the same values make two rows: the second "call-1" adds nothing, while
    // "call-2" does. The key alone tells calls apart, not the number or the start.
    for (int attempt = 0; attempt < 2; ++attempt)
        writeCall(locator(), "0049301234", start, 0.0025, QStringLiteral("call-1"));
    writeCall(locator(), "0049301234", start, 0.0025, QStringLiteral("call-2"));
    EXPECT_EQ(count("Tbl_IpCallLog"), 2);

    // Keeps what the expected failure prints out of the test output; the text itself is not
    // checked.
    testing::internal::CaptureStderr();
    EXPECT_NE(raisedBy([&] { writeCall(unreachable(), "0049301234", start, 0.0025, QStringLiteral("call-3")); }), 0);
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(count("Tbl_IpCallLog"), 2);
}

TEST_P(Logs, CallLogComesNewestFirstAndReplacesTheCallersTable)
{
    // Calls of one start by their IDs, as the computer log lists its sessions.
    const qint64 first = callAt(1);
    const qint64 late = callAt(3);
    const qint64 second = callAt(1);
    callAt(2);
    // PostgreSQL stores an updated row as a new version, usually behind the others, so reading in
    // storage order could put second before first. Only a sort by ID within one start keeps them
    // in order.
    db().exec("UPDATE Tbl_IpCallLog SET CallLength = 1 WHERE ID = ?", {first});
    // The old table has as many rows as the result, so the row count alone would not show that it
    // was replaced; the columns and values read below do.
    ResultTable log(QStringList{"Old"}, {{1}, {2}, {3}, {4}});
    engine().getIPCallLog(locator(), 0, log);
    ASSERT_EQ(log.rowCount(), 4);
    // Rows 0 to 2 must start at minutes 3, 2 and 1. Row 3 shares minute 1 with row 2 and is told
    // apart by its ID below.
    for (int row = 0; row < 3; ++row)
        EXPECT_EQ(log.value(row, "StartOfcall").toDateTime(), at(3 - row));
    EXPECT_EQ(log.value(0, "ID").toLongLong(), late);
    EXPECT_EQ((QList<qint64>{log.value(2, "ID").toLongLong(), log.value(3, "ID").toLongLong()}),
        (QList<qint64>{first, second}));

    // A database that cannot be opened leaves the caller's table as it was.
    ResultTable kept(QStringList{"Old"}, {{1}});
    // Both logs get the same table, so the one check of its columns covers both calls.
    EXPECT_NE(raisedBy([&] { engine().getIPCallLog(unreachable(), 0, kept); }), 0);
    EXPECT_NE(raisedBy([&] { engine().getComputerLog(unreachable(), 0, kept); }), 0);
    EXPECT_EQ(kept.columnNames(), QStringList{"Old"});
}

TEST_P(Logs, ComputerLogListsOnlySessionsWithComputerAccountAndOwner)
{
    const qint64 pc = computer("PC01");
    const qint64 gone = computer("PC02");
    const qint64 owner = insertRow("Tbl_Users", {{"FirstName", "Anna"}, {"LastName", "Maier"}});
    const qint64 owned = insertRow("Tbl_Accounts", {{"UserID", owner}, {"UserName", "anna"}});
    // No user has been created for this account, so its session has no owner to show.
    const qint64 free = insertRow("Tbl_Accounts", {{"UserID", 0}, {"UserName", "frei"}});
    const qint64 first = session(pc, owned, 1, at(2));
    session(pc, free, 3);
    session(gone, owned, 4);
    const qint64 running = session(pc, owned, 5);
    engine().deleteComputerAs(0, locator(), int(gone));

    ResultTable log;
    engine().getComputerLog(locator(), 32, log);
    EXPECT_EQ(log.columnNames(), (QStringList{"ID", "ComputerName", "UserName", "LastName", "FirstName",
                                     "DateLoggedIn", "DateLoggedOut"}));
    // Of four sessions two remain: the one of "frei" lacks an owner, the one on PC02 lost its
    // computer. The session of minute 5 comes before that of minute 1.
    ASSERT_EQ(log.rowCount(), 2);
    EXPECT_EQ(log.value(0, "ID").toLongLong(), running);
    EXPECT_TRUE(log.value(0, "DateLoggedOut").isNull());
    EXPECT_EQ(log.value(1, "ID").toLongLong(), first);
    EXPECT_EQ(QStringList({log.value(1, 1).toString(), log.value(1, 2).toString(), log.value(1, 3).toString(),
                  log.value(1, 4).toString()}),
        (QStringList{"PC01", "anna", "Maier", "Anna"}));
    EXPECT_EQ(log.value(1, "DateLoggedOut").toDateTime(), at(2));
    // Deleting the computer left its session in the table; the listing leaves such rows out, it
    // does not remove them.
    EXPECT_EQ(count("Tbl_ComputerLog"), 4);
}

// A log in any order of writing comes newest first, sessions without a login time last, the sessions of one time
// by their IDs, each row whole: the same order on both backends, short and long. Rows rewritten after they were
// written lie elsewhere in the table than their IDs say.
TEST_P(Logs, TheComputerLogComesNewestFirstTiesByIDWithItsRowsWhole)
{
    const qint64 pc = computer("PC01");
    QList<qint64> accounts;
    for (int a = 0; a < 40; ++a) {
        // One owner and one user name per account, so that a row put together from two sessions
        // shows up as a wrong name.
        const qint64 owner = insertRow("Tbl_Users", {{"FirstName", QString("Jürgen %1").arg(a)}, {"LastName", "Maß"}});
        accounts << insertRow("Tbl_Accounts", {{"UserID", owner}, {"UserName", QString("konto%1").arg(a)}});
    }
    for (const int sessions : {60, 700}) {
        SCOPED_TRACE(sessions);
        db().exec("DELETE FROM Tbl_ComputerLog");
        QHash<qint64, QString> userOf;
        // A fixed seed with a plain remainder gives the same minutes on each run and platform; the
        // standard's distributions may differ between libraries.
        std::mt19937 random(7);
        for (int s = 0; s < sessions; ++s) {
            // Every tenth without a login time, many on one minute, a few on the days the clock changes.
            const int minute = int(random() % (sessions / 3));
            QVariant loggedIn = at(minute);
            // The order of the two tests matters: s = 0 is a multiple of 37 too, but ends up
            // without a login time. Among 60 sessions only s = 37 gets a clock-change day, the
            // October one.
            if (s % 10 == 0)
                loggedIn = QVariant();
            else if (s % 37 == 0)
                loggedIn = s % 2 ? QDateTime(QDate(2024, 10, 27), QTime(2, 30)) : QDateTime(QDate(2024, 3, 31), QTime(3, 30));
            const int account = s % 40;
            const qint64 id = insertRow("Tbl_ComputerLog", {{"ComputerID", pc}, {"AccountID", accounts[account]},
                {"DateLoggedIn", loggedIn}, {"DateLoggedOut", at(minute + 5)}});
            userOf.insert(id, QString("konto%1").arg(account));
        }
        if (isPostgreSQL()) {
            // The endless times, and an hour the clock skips, which no local time holds.
            for (const char* odd : {"infinity", "-infinity", "2024-03-31 02:30:00", "2024-03-31 02:30:00"}) {
                // Written as text because a QDateTime cannot hold an endless time. The skipped
                // hour is in the list twice to make a tie.
                const qint64 id = db().scalar(QString("INSERT INTO Tbl_ComputerLog (ComputerID, AccountID, DateLoggedIn) "
                                                      "VALUES (?, ?, '%1') RETURNING ID").arg(odd),
                                          {pc, accounts[0]}).toLongLong();
                userOf.insert(id, "konto0");
            }
        }
        db().exec("UPDATE Tbl_ComputerLog SET DateLastBooked = DateLoggedOut WHERE ID % 3 = 0");

        ResultTable log;
        engine().getComputerLog(locator(), 32, log);
        // The database's own sort is the measure. NULLS LAST is spelled out because PostgreSQL
        // puts nulls first when descending.
        const ResultTable byDatabase =
            db().query("SELECT ID, DateLoggedIn FROM Tbl_ComputerLog ORDER BY DateLoggedIn DESC NULLS LAST, ID");
        ASSERT_EQ(log.rowCount(), byDatabase.rowCount());
        QSet<qint64> seen;
        for (int row = 0; row < log.rowCount(); ++row) {
            const qint64 id = log.value(row, "ID").toLongLong();
            // Stops at the first misplaced row, since those after it would mostly differ as well.
            ASSERT_EQ(id, byDatabase.value(row, 0).toLongLong()) << row;
            EXPECT_EQ(log.value(row, "DateLoggedIn"), byDatabase.value(row, 1)) << row;
            EXPECT_EQ(log.value(row, "UserName").toString(), userOf.value(id)) << row;
            EXPECT_EQ(log.value(row, "LastName").toString(), "Maß") << row;
            EXPECT_EQ(log.value(row, "ComputerName").toString(), "PC01") << row;
            seen.insert(id);
        }
        // With the equal row counts above, this shows that no session is listed twice and none is
        // missing.
        EXPECT_EQ(seen.size(), userOf.size());
    }
}

TEST_P(Logs, BatchDeletionTakesWholeNumbersOnly)
{
    QList<qint64> calls;
    for (int i = 0; i < 10; ++i)
        calls << callAt(i);
    // A number, its text and text with a leading blank are each taken as an ID; 99999 matches no
    // row and is passed over. Ten calls less three leave seven.
    engine().deleteIpCallLogBatchAs(2, locator(), {calls[3], QString::number(calls[7]), QString(" %1").arg(calls[9]), 99999});
    EXPECT_EQ(ids("Tbl_IpCallLog").size(), 7);
    EXPECT_FALSE(ids("Tbl_IpCallLog").contains(calls[7]));

    // Each bad value travels with a valid ID, and the count stays at seven: one bad entry refuses
    // the whole batch instead of being skipped. Qt would convert true to 1, so it has to be
    // refused by its type.
    for (const QVariant& bad : {QVariant("1) OR (1=1"), QVariant("2.5"), QVariant(""), QVariant(true)}) {
        EXPECT_NE(raisedBy([&] { engine().deleteIpCallLogBatchAs(0, locator(), {calls[0], bad}); }), 0)
            << bad.toString().toStdString();
    }
    EXPECT_EQ(ids("Tbl_IpCallLog").size(), 7);
    // An empty list must mean no rows, neither an error nor the whole table.
    EXPECT_EQ(raisedBy([&] { engine().deleteIpCallLogBatchAs(0, locator(), {}); }), 0);
    EXPECT_EQ(ids("Tbl_IpCallLog").size(), 7);

    const qint64 a = session(1, 1, 1);
    const qint64 b = session(1, 1, 2);
    engine().deleteComputerLogBatchAs(0, locator(), {a});
    EXPECT_EQ(ids("Tbl_ComputerLog"), QList<qint64>{b});
}

TEST_P(Logs, ClearLogEmptiesTheChosenLogOnly)
{
    struct Case {
        int logType;
        qint64 sessionsLeft;
        qint64 callsLeft;
    };
    // Type 0 empties the sessions and 2 the calls. 1, -1 and 3 leave both logs alone and raise
    // nothing.
    for (const Case& c : {Case{0, 0, 1}, Case{2, 1, 0}, Case{1, 1, 1}, Case{-1, 1, 1}, Case{3, 1, 1}}) {
        db().exec("DELETE FROM Tbl_ComputerLog");
        db().exec("DELETE FROM Tbl_IpCallLog");
        session(1, 1, 1);
        callAt(1);
        engine().ClearLog(2, locator(), c.logType);
        EXPECT_EQ(count("Tbl_ComputerLog"), c.sessionsLeft) << c.logType;
        EXPECT_EQ(count("Tbl_IpCallLog"), c.callsLeft) << c.logType;
    }
}

TEST_P(Logs, DeletionsAskFirst)
{
    const qint64 call = callAt(1);
    const qint64 run = session(1, 1, 1);
    // Denied even for the unreachable database means that the right is checked before the database
    // is opened; otherwise the error of opening would come first.
    for (const QString& path : {locator(), unreachable()}) {
        EXPECT_EQ(raisedBy([&] { engine().deleteIpCallLogBatchAs(4, path, {call}); }), Denied);
        EXPECT_EQ(raisedBy([&] { engine().deleteComputerLogBatchAs(4, path, {run}); }), Denied);
        EXPECT_EQ(raisedBy([&] { engine().ClearLog(4, path, 0); }), Denied);
        EXPECT_EQ(raisedBy([&] { engine().ClearLog(4, path, 2); }), Denied);
    }
    EXPECT_EQ(count("Tbl_ComputerLog") + count("Tbl_IpCallLog"), 2);
}

CAFE_ENGINE_TEST_SUITE(Logs);

} // namespace
} // namespace cafe::test
