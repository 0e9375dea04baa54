/*
 * Fills a test database with users, accounts and computer sessions, then checks what the engine's
 * account lists, records, searches, id lookups and counts return for them. The tests are
 * parameterised, and the database behind them may be PostgreSQL or a file. Queries go through
 * engine() with a locator naming the database, and refusals are caught by errorFrom so that their
 * numbers can be compared. A last test points the same calls at a database that cannot be reached.
 */
#include "AccountsTestSupport.h"

#include "enginecore/EngineSupport.h"
#include "testsupport/PgTestCluster.h"


using namespace cafe;
using namespace cafe::test;

namespace {

class AccountQueries : public AccountsTest {};

// Works on its own copy. Sorting both sides of a comparison ignores the order but still notices a
// missing or doubled name.
QStringList sorted(QStringList list)
{
    list.sort();
    return list;
}

TEST_P(AccountQueries, AccountListsByMode)
{
    const qint64 anna = addUser("Anna", "Berg");
    // A guest is a user whose first and last name both equal the account's user name, hence the
    // same string twice.
    const qint64 guestOld = addUser("G-old", "G-old");
    const qint64 guestNew = addUser("G-new", "G-new");
    addAccount("anna1", anna, {{"LoggedIn", true}, {"LastComputer", "PC1"}});
    // 25 and 12 hours lie on either side of the expiry limit: modes 4 and 5 list the accounts
    // expired for 25 hours and leave out those expired for 12.
    addAccount("anna-old", anna, {{"DateExpiring", now().addSecs(-25 * 3600)}});
    addAccount("anna-new", anna, {{"DateExpiring", now().addSecs(-12 * 3600)}});
    // The user name equals only the owner's last name: neither guest nor regular.
    addAccount("Berg", anna, {{"DateExpiring", now().addSecs(-25 * 3600)}, {"BalanceNext", true}});
    // The lower-case user name differs from its owner's "G-old" only in case, and mode 4 must
    // still take it for a guest.
    addAccount("g-old", guestOld, {{"DateExpiring", now().addSecs(-25 * 3600)}});
    addAccount("G-new", guestNew, {{"DateExpiring", now().addSecs(-12 * 3600)}});
    addAccount("free", 0, {{"LoggedIn", true}, {"LastComputer", "PC2"}});
    // No user with id 999 is added, so this account has an owner id but no owner. Mode 1 lists it
    // beside the ownerless one, while modes 0 and 2 leave it out.
    addAccount("orphan", 999);

    // The order ignores case, or "Berg" and "G-new" would come before "anna-new". The hyphen
    // counts too: it sorts before the digit, so "anna-old" precedes "anna1".
    const QStringList owned{"anna-new", "anna-old", "anna1", "Berg", "G-new", "g-old"};
    struct Case {
        int mode;
        QStringList userNames;  // in the expected order, or sorted when the mode has no order
        bool ordered;
    } cases[] = {
        {0, owned, true},
        {2, owned, true},
        {1, {"free", "orphan"}, false},
        {3, {"anna1", "free"}, true},
        {4, {"g-old"}, true},
        {5, {"anna-old"}, true},
        {6, {"anna-new", "anna-old", "anna1"}, false},
        {7, {"Berg"}, true},
        {8, {}, true},
        {-1, {}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        ResultTable accounts;
        engine().getAccounts(locator(), 16, accounts, c.mode, true);
        const QStringList names = columnOf(accounts, "UserName");
        if (c.ordered)
            EXPECT_EQ(names, c.userNames);
        else
            EXPECT_EQ(sorted(names), sorted(c.userNames));
        // A mode outside 0 to 7 is no error but yields a table without columns, so the column
        // checks below would fail for it.
        if (c.mode < 0 || c.mode > 7) {
            EXPECT_EQ(accounts.columnCount(), 0);
            continue;
        }
        // Every column of the table, the password emptied, then DisplayName.
        ASSERT_EQ(accounts.columnCount(), 19);
        EXPECT_EQ(accounts.columnNames().last().toLower(), "displayname");
        for (const QString& password : columnOf(accounts, "PassWord"))
            EXPECT_EQ(password, "");
    }

    // Mode 1 shows "N/A" for a missing owner, whereas mode 3 joins last name, a space and first
    // name, which leaves a single space for "free".
    ResultTable mode1;
    engine().getAccounts(locator(), 0, mode1, 1);
    EXPECT_EQ(columnOf(mode1, "DisplayName"), (QStringList{"N/A", "N/A"}));
    ResultTable mode3;
    engine().getAccounts(locator(), 0, mode3, 3);
    EXPECT_EQ(columnOf(mode3, "DisplayName"), (QStringList{"Berg Anna", " "}));
}

TEST_P(AccountQueries, RefusedReadLeavesTheCallersTableAsItWas)
{
    // The table starts with a row of its own, so a refused call that cleared or refilled it would
    // show.
    ResultTable accounts(QStringList{"x"}, {{1}});
    const EngineError e = errorFrom([&] { engine().getAccounts(locator(), 32, accounts, 0); });
    EXPECT_EQ(e.number(), 70);
    EXPECT_EQ(accounts.rowCount(), 1);
    // The single-record reads refuse with the same number as the list; 3 and -1 are refused here
    // just as 32 is above.
    EXPECT_EQ(errorFrom([&] { engine().getAccountByID(locator(), 3, 1); }).number(), 70);
    EXPECT_EQ(errorFrom([&] { engine().getTouristAccountByID(locator(), -1, 1); }).number(), 70);
}

TEST_P(AccountQueries, AccountRecords)
{
    const qint64 anna = addUser("Anna", "Berg");
    const qint64 pc1 = addComputer("PC1");
    const qint64 pc2 = addComputer("PC2");
    const qint64 loggedOut = addAccount("out", anna, {{"PassWord", "secret"}, {"Enabled", true}});
    const qint64 loggedIn = addAccount("in", anna, {{"LoggedIn", true}, {"LastLogin", now()}, {"LastComputer", "PC2"}});
    // now() is a fixed time, as the expected login text below shows, so all three sessions carry
    // the same date and the date alone cannot tell which is newest.
    for (qint64 pc : {pc2, pc1, pc2})
        insertRow("Tbl_ComputerLog", {{"ComputerID", pc}, {"AccountID", loggedIn}, {"DateLoggedIn", now()}});
    const qint64 free = addAccount("free", 0, {{"AccountAmount", 2.5}});

    const QStringList out = engine().getAccountByID(locator(), 16, int(loggedOut));
    ASSERT_EQ(out.size(), 1);
    const QStringList f = fields(out[0]);
    ASSERT_EQ(f.size(), 18);
    EXPECT_EQ(f[0], QString::number(loggedOut));
    EXPECT_EQ(f[1], QString::number(anna));
    // This account has no session row, so the computer id reads "0" rather than blank.
    EXPECT_EQ(f[2], "0");
    EXPECT_EQ(f[3], "Berg");
    EXPECT_EQ(f[4], "Anna");
    EXPECT_EQ(f[5], "out");
    EXPECT_EQ(f[6], "1");
    EXPECT_EQ(f[7], "") << "a stored password is never handed out";
    // The amount was not set above, so 5 is a default. Numbers are written with a decimal comma,
    // as "0,05" below and "2,5" for the free account show.
    EXPECT_EQ(f[9], "5");
    EXPECT_EQ(f[10], "");
    EXPECT_EQ(f[11], "False");
    EXPECT_EQ(f[16], "True");
    EXPECT_EQ(f[17], "0,05");

    // value(0) gives an empty string for an empty list, so a missing record fails the size check
    // instead of indexing out of range.
    const QStringList in = fields(engine().getAccountByID(locator(), 16, int(loggedIn)).value(0));
    ASSERT_EQ(in.size(), 18);
    EXPECT_EQ(in[2], QString::number(pc2)) << "the computer of the newest session";
    EXPECT_EQ(in[10], "PC2");
    EXPECT_EQ(in[12], "02.03.2026 17:30:00");

    const QStringList freeRecord = fields(engine().getAccountByID(locator(), 16, int(free)).value(0));
    ASSERT_EQ(freeRecord.size(), 18);
    // Without an owner the user id is blank, not "0", and so are both names.
    EXPECT_EQ(freeRecord[1], "");
    EXPECT_EQ(freeRecord[3], "");
    EXPECT_EQ(freeRecord[4], "");
    EXPECT_EQ(freeRecord[9], "2,5");

    // An unknown id gives an empty list, not an error.
    EXPECT_TRUE(engine().getAccountByID(locator(), 16, 4711).isEmpty());

    // Any account, guest or not, as the guest editor reads it.
    const QStringList tourist = fields(engine().getTouristAccountByID(locator(), 16, int(loggedIn)).value(0));
    ASSERT_EQ(tourist.size(), 15);
    // Both records share their first 14 fields, so a change to that part of one layout has to be
    // made in the other as well.
    EXPECT_EQ(tourist.mid(0, 14), in.mid(0, 14));
    EXPECT_EQ(tourist[14], "False");
}

TEST_P(AccountQueries, SearchByUserNamePrefix)
{
    addAccount("Müller1", 0, {{"PassWord", "x"}});
    addAccount("müller2", 0);
    addAccount("xMüller", 0);
    // Case is ignored for umlauts too. "ller" occurs in all three names but starts none of them,
    // and an empty text matches every account.
    struct Case {
        QString text;
        QStringList found;
    } cases[] = {
        {"MÜLLER", {"Müller1", "müller2"}},
        {"müller2", {"müller2"}},
        {"ller", {}},
        {"", {"Müller1", "müller2", "xMüller"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        QStringList names;
        for (const QString& record : engine().getAccountByUserName(locator(), c.text)) {
            const QStringList f = fields(record);
            // This record is shorter than the one read by id and has its own positions: user name
            // at 2, password at 3.
            EXPECT_EQ(f.size(), 11);
            EXPECT_EQ(f.value(3), "");
            names << f.value(2);
        }
        EXPECT_EQ(names, c.found);
    }
}

TEST_P(AccountQueries, TheIdOfANameInOneCafeIsFoundBesideTheSameNameElsewhere)
{
    const qint64 here = addAccount("shared", 0, {{"RootCafe", "CC"}});
    const qint64 there = addAccount("shared", 0, {{"RootCafe", "ZZ"}});
    EXPECT_EQ(engine().getAccountIDbyUserNameInCafe(locator(), "SHARED", "CC"), here);
    EXPECT_EQ(engine().getAccountIDbyUserNameInCafe(locator(), "shared", "ZZ"), there);
    // A name that exists only in other cafes is an error, not a result of 0.
    EXPECT_EQ(errorFrom([&] { engine().getAccountIDbyUserNameInCafe(locator(), "shared", "XX"); }).number(), 41);
}

TEST_P(AccountQueries, IdLookupsAndChecks)
{
    const qint64 anna = addUser("Anna", "Berg");
    const qint64 solo = addUser("Solo", "Kunde");
    const qint64 here = addAccount("shared", anna);
    addAccount("shared", 0, {{"RootCafe", "2"}});
    const qint64 only = addAccount("only", solo, {{"AccountAmount", 12.5}});
    addAccount("second", anna);

    const int sharedId = engine().getAccountID(locator(), "SHARED");
    // The name exists twice and this lookup may return either row, so the first id or a larger one
    // is accepted.
    EXPECT_TRUE(sharedId == here || sharedId > here);
    EXPECT_EQ(engine().getAccountIDbyUserName(locator(), "shared"), 0) << "a name in two cafes names no account";
    EXPECT_EQ(engine().getAccountIDbyUserName(locator(), "only"), only);
    // For an unknown name this lookup returns 0 where getAccountIDbyUserName raises 41.
    EXPECT_EQ(engine().getAccountID(locator(), "nobody"), 0);
    const EngineError unknown = errorFrom([&] { engine().getAccountIDbyUserName(locator(), "nobody"); });
    EXPECT_EQ(unknown.number(), 41);
    EXPECT_EQ(unknown.text(), "Konnte nicht AccountID lesen");

    EXPECT_EQ(engine().getAccountIDbyUserID(locator(), int(solo)), only);
    // Anna owns "shared" and "second", so no single id can be given. The result is 0, the same as
    // for an unknown user.
    EXPECT_EQ(engine().getAccountIDbyUserID(locator(), int(anna)), 0);
    EXPECT_EQ(engine().getAccountIDbyUserID(locator(), 4711), 0);

    EXPECT_TRUE(engine().existsAccount(locator(), "Shared"));
    EXPECT_FALSE(engine().existsAccount(locator(), "nobody"));
    EXPECT_TRUE(engine().hasUserAccount(locator(), int(anna)));
    EXPECT_TRUE(engine().hasUserAccount(locator(), 0));
    EXPECT_FALSE(engine().hasUserAccount(locator(), 4711));
    EXPECT_DOUBLE_EQ(engine().getAccountAmount(locator(), int(only)), 12.5);
    // An unknown account reads as 0.0 without an error, so a caller cannot tell it from an empty
    // balance.
    EXPECT_DOUBLE_EQ(engine().getAccountAmount(locator(), 4711), 0.0);
}

TEST_P(AccountQueries, Counts)
{
    addAccount("free1", 0, {{"LoggedIn", true}});
    addAccount("free2", 0);
    addAccount("orphan", 999, {{"LoggedIn", true}});
    EXPECT_EQ(engine().countFreeAccounts(locator()), 2) << "an account whose owner is gone is not counted";
    // Logged-in accounts count whether or not they have an owner: "free1" and "orphan" make 2.
    EXPECT_EQ(engine().countUsersLoggedIn(locator()), 2);
    // The list of mode 1 does include the orphan, so it has 3 rows where the count above gives 2.
    ResultTable freeList;
    engine().getAccounts(locator(), 0, freeList, 1);
    EXPECT_EQ(freeList.rowCount(), 3);
}

// Each operation with its own answer to a database that cannot be used.
TEST_P(AccountQueries, BrokenDatabase)
{
    // No file at the path, or no server at the address.
    const QString broken = isPostgreSQL() ? PgTestCluster::instance().unreachableLocator() : freshLocator();
    // This count hides the failure and returns 0, so it stands apart from the table of calls that
    // raise an error.
    EXPECT_EQ(engine().countUsersLoggedIn(broken), 0);
    // The calls are stored as functions so that each runs inside errorFrom in the loop, not while
    // the table is built.
    struct Case {
        const char* name;
        std::function<void()> call;
        int number;
    } cases[] = {
        {"countFreeAccounts", [&] { engine().countFreeAccounts(broken); }, 42},
        {"existsAccount", [&] { engine().existsAccount(broken, "a"); }, 1973},
        {"getAccountID", [&] { engine().getAccountID(broken, "a"); }, 41},
        {"getAccountIDbyUserName", [&] { engine().getAccountIDbyUserName(broken, "a"); }, 41},
        {"getAccountIDbyUserID", [&] { engine().getAccountIDbyUserID(broken, 1); }, 41},
        {"getUserID", [&] { engine().getUserID(broken, "a", "b"); }, 40},
        {"getEmployeeID", [&] { engine().getEmployeeID(broken, "a.b", "c"); }, 40},
        {"getSecurityLevel", [&] { engine().getSecurityLevel(broken, 1); }, 50},
        {"createAdmin", [&] { engine().createAdmin(broken, "a", "b", "c"); }, 20},
        {"setEmployeeLogDateStart", [&] { engine().setEmployeeLogDateStart(broken, 1, "02.03.2026 08:00:00"); }, 60},
        {"comparePassWord", [&] { engine().comparePassWord(broken, "a.b", "c"); }, 1973},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(errorFrom(c.call).number(), c.number);
    }
    EXPECT_TRUE(errorFrom([&] { engine().comparePassWord(broken, "a.b", "c"); })
                    .text()
                    .startsWith("Ein unbekannter Fehler ist aufgetreten.\r\n"));
    // A guarded read connects before it asks, so the database's own error wins over the refusal.
    ResultTable accounts;
    // On a usable database the value 32 is refused with number 70.
    const EngineError e = errorFrom([&] { engine().getAccounts(broken, 32, accounts, 0); });
    EXPECT_NE(e.number(), 70);
}

} // namespace

// TEST_P bodies run only once their suite is instantiated with parameters.
CAFE_ENGINE_TEST_SUITE(AccountQueries);
