/*
 * Drives the engine's writes for customers, accounts, guests and payments, then reads the tables
 * with plain SQL, so what counts is what was stored and not what the engine reports. Refusals are
 * caught as EngineError and told apart by number. The level passed with a call decides whether it
 * is permitted, and a lower number carries more rights: creating works at 4 and is refused at 8,
 * updating works at 8 and is refused at 16. The concurrent tests give their threads an engine or
 * connection of their own and join them before looking at the result.
 */
#include "AccountsTestSupport.h"

#include "common/Regional.h"
#include "platform/PasswordHash.h"

#include <QAtomicInt>

#include <functional>
#include <limits>
#include <optional>
#include <thread>
#include <vector>

using namespace cafe;
using namespace cafe::test;

namespace {

// Wraps the two longest engine calls with fixed arguments, so that a test names just the values it
// is about. The fixed values of the two helpers differ on purpose-relevant columns (10.5 FLAT
// against 3.25 DYNAMIC), which lets a test see that an update really overwrote what the creation
// stored.
class AccountChanges : public AccountsTest {
protected:
    // Creates at level 4 with the password Pass1 and the amount 10.5; CreateAccount asserts both,
    // so a change here has to be made there too. A userId of 0 leaves the account free, without a
    // customer.
    void createAccount(const QString& userName, const QString& rootCafe, int expiryDays = 0, qint64 userId = 0)
    {
        engine().createAccountAs(4, locator(), userName, rootCafe, "Pass1", "FLAT", 10.5, 0.04, int(userId), "",
            1, true, expiryDays);
    }
    // An empty password keeps the stored hash and an empty expiring clears the date, so the
    // defaults are not neutral: calling this with just an ID and a name removes an expiry date.
    // The level is the last parameter because the permission checks are what vary it.
    void updateAccount(qint64 id, const QString& userName, const QString& password = {},
        const QString& expiring = {}, int level = 8)
    {
        engine().updateAccountAs(level, locator(), int(id), userName, "1", password, 3.25, "DYNAMIC", 0.03, false,
            "PC9", true, false, expiring);
    }
    // The column name is joined into the statement since SQL cannot bind an identifier, so callers
    // pass literals; the ID is bound.
    QVariant accountValue(qint64 id, const QString& column)
    {
        return valueOf("SELECT " + column + " FROM Tbl_Accounts WHERE ID = ?", {id});
    }
    // A count shows both a missing row and a duplicate, which fetching one row by its name would
    // hide.
    qint64 accountsNamed(const QString& userName)
    {
        return valueOf("SELECT COUNT(*) FROM Tbl_Accounts WHERE UserName = ?", {userName}).toLongLong();
    }
};

// Which bookkeeping marks each change sets, for the network balance.
TEST_P(AccountChanges, BalanceMarks)
{
    // A stamp well apart from now() makes an untouched date distinguishable from a rewritten one.
    // The comparisons below are exact, so they need now() to give the very instant the engine
    // stamped.
    const QDateTime old(QDate(2025, 1, 1), QTime(12, 0));
    const qint64 user = addUser("Anna", "Berg");
    const qint64 a1 = addAccount("a1", user, {{"LoggedIn", true}});
    const qint64 a2 = addAccount("a2", user);
    const qint64 free = addAccount("free", 0);
    const qint64 other = addAccount("other", addUser("Otto", "Adler"), {{"LoggedIn", true}});

    // A row to inspect after the change. Its ID is a function and not a number because the create
    // cases insert the row first and its ID is known only afterwards.
    struct Mark {
        QString table;
        std::function<qint64()> row;
    };
    // Finds the row just created as the one with the highest ID, so it has to be called straight
    // after the change, before another insert into that table. The inner lambda keeps the bare
    // pointer, which is fine for the string literals passed here.
    auto newest = [this](const char* table) {
        return [this, table] { return valueOf(QString("SELECT MAX(ID) FROM %1").arg(table)).toLongLong(); };
    };
    auto fixed = [](qint64 id) { return [id] { return id; }; };
    const Mark userRow{"Tbl_Users", fixed(user)};
    const Mark a1Row{"Tbl_Accounts", fixed(a1)};
    const Mark a2Row{"Tbl_Accounts", fixed(a2)};

    // One engine call with the rows it should touch and the marks expected on them. An edit sets
    // the modification date and BalanceNext; a marked deletion sets BalanceNext and DeleteNext but
    // leaves the date alone; assigning a free account sets none of the three.
    struct Case {
        const char* name;
        std::function<void()> change;
        std::vector<Mark> rows;
        bool modifiedNow, balanceNext, deleteNext;
    } cases[] = {
        {"createUserAs", [&] { engine().createUserAs(4, locator(), "N", "M", "", "", "", "", "", "", "", "", "", ""); },
            {{"Tbl_Users", newest("Tbl_Users")}}, true, true, false},
        {"updateUserAs",
            [&] { engine().updateUserAs(8, locator(), int(user), "Anna", "Berg", "", "", "", "", "", "", "", "", "", ""); },
            {userRow}, true, true, false},
        {"createAccountAs", [&] { createAccount("neu", "1"); }, {{"Tbl_Accounts", newest("Tbl_Accounts")}}, true, true,
            false},
        {"updateAccountAs", [&] { updateAccount(a1, "a1"); }, {a1Row}, true, true, false},
        {"updateUserLogOut", [&] { engine().updateUserLogOut(locator(), 8, int(user)); }, {a1Row, a2Row}, true, true,
            false},
        {"updateAccountLogOut", [&] { engine().updateAccountLogOut(locator(), 8, int(a1)); }, {a1Row}, true, true,
            false},
        {"updateAccountLogOutBatch", [&] { engine().updateAccountLogOutBatch(locator(), 8, {a1, QString::number(a2)}); },
            {a1Row, a2Row}, true, true, false},
        {"deleteUserAs marked", [&] { engine().deleteUserAs(4, locator(), int(user), true); }, {userRow, a1Row, a2Row},
            false, true, true},
        {"deleteUserBatchAs marked", [&] { engine().deleteUserBatchAs(4, locator(), {user}, true); },
            {userRow, a1Row, a2Row}, false, true, true},
        {"deleteAccountAs marked", [&] { engine().deleteAccountAs(4, locator(), int(a1), true); }, {a1Row}, false, true,
            true},
        {"deleteAccountBatchAs marked", [&] { engine().deleteAccountBatchAs(4, locator(), {a1, a2}, true); },
            {a1Row, a2Row}, false, true, true},
        {"assignAccount", [&] { engine().assignAccount(8, locator(), int(user), int(free)); },
            {{"Tbl_Accounts", fixed(free)}}, false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Both tables go back to old dates and cleared marks before each case, otherwise a
        // BalanceNext left by the previous change would pass for the work of this one.
        for (const char* table : {"Tbl_Users", "Tbl_Accounts"})
            db().exec(QString("UPDATE %1 SET DateCreated = ?, DateLastModified = ?, BalanceNext = ?, DeleteNext = ?")
                          .arg(table),
                {old, old, false, false});
        // assignAccount refuses an account that has an owner, so the free one is detached again
        // and its case does not depend on what ran before.
        db().exec("UPDATE Tbl_Accounts SET UserID = 0 WHERE ID = ?", {free});
        c.change();
        for (const Mark& m : c.rows) {
            // m.row() is evaluated here, after the change, which is what lets newest() find the
            // inserted row.
            const ResultTable row = db().query(
                "SELECT DateCreated, DateLastModified, BalanceNext, DeleteNext FROM " + m.table + " WHERE ID = ?",
                {m.row()});
            ASSERT_EQ(row.rowCount(), 1);
            // The case's name decides which creation date is expected: names starting with
            // "create" expect now(), the others the old stamp. Renaming a case can therefore
            // change what it checks.
            const bool created = QString(c.name).startsWith("create");
            EXPECT_EQ(row.value(0, "DateCreated").toDateTime(), created ? now() : old);
            EXPECT_EQ(row.value(0, "DateLastModified").toDateTime(), c.modifiedNow ? now() : old);
            EXPECT_EQ(row.value(0, "BalanceNext").toBool(), c.balanceNext);
            EXPECT_EQ(row.value(0, "DeleteNext").toBool(), c.deleteNext);
        }
    }
    // Log-outs only clear LoggedIn, and only of the accounts named.
    EXPECT_FALSE(accountValue(a1, "LoggedIn").toBool());
    // This account belongs to another customer and was logged in from the start; a log-out by
    // customer, by account or by batch that reached too far would have cleared it.
    EXPECT_TRUE(accountValue(other, "LoggedIn").toBool());
    EXPECT_EQ(accountValue(other, "BalanceNext").toBool(), false);
}

// The expiry is given in days from now: 0 stores no date, 30 a date thirty days ahead and -1 one
// that has already passed, which is accepted. The time of day is kept, unlike with the typed dates
// in UpdateAccount.
TEST_P(AccountChanges, CreateAccount)
{
    struct Case {
        QString userName;
        int expiryDays;
        QVariant expiring;
    } cases[] = {
        {"never", 0, QVariant()},
        {"month", 30, now().addDays(30)},
        {"past", -1, now().addDays(-1)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.userName.toStdString());
        createAccount(c.userName, "1", c.expiryDays);
        const int id = engine().getAccountIDbyUserName(locator(), c.userName);
        const ResultTable row = db().query("SELECT * FROM Tbl_Accounts WHERE ID = ?", {id});
        EXPECT_EQ(row.value(0, "DateExpiring").toDateTime(), c.expiring.toDateTime());
        // The null check is needed beside the comparison: a NULL and a value that cannot be read
        // as a date both turn into an invalid QDateTime and would compare equal.
        EXPECT_EQ(row.value(0, "DateExpiring").isNull(), c.expiring.isNull());
        EXPECT_FALSE(row.value(0, "LoggedIn").toBool());
        EXPECT_TRUE(row.value(0, "AllowPhoneCalls").toBool());
        EXPECT_TRUE(row.value(0, "LastLogin").isNull());
        EXPECT_DOUBLE_EQ(row.value(0, "AccountAmount").toDouble(), 10.5);
        EXPECT_EQ(row.value(0, "RootCafe").toString(), "1");
        const QString stored = row.value(0, "PassWord").toString();
        // The column must hold a hash and not the password itself. Verifying "pass1" as well shows
        // that the case of the letters counts for passwords, although it does not for user names.
        EXPECT_NE(stored, "Pass1");
        EXPECT_TRUE(PasswordHash::verify(stored, "Pass1"));
        EXPECT_FALSE(PasswordHash::verify(stored, "pass1"));
    }
}

// A user name is unique within its root cafe and without regard to case: "gast" may exist in cafes
// 1 and 2, but "GAST" collides with the one in cafe 1. Creating and renaming both refuse with
// number 100.
TEST_P(AccountChanges, UserNamesAreUniquePerCafe)
{
    createAccount("gast", "1");
    createAccount("gast", "2");
    EXPECT_EQ(accountsNamed("gast"), 2);
    const EngineError e = errorFrom([&] { createAccount("GAST", "1"); });
    EXPECT_EQ(e.number(), 100);
    EXPECT_EQ(e.text(),
        "Account konnte nicht erstellt werden. Ein Account mit diesem Usernamen existiert schon in der Datenbank.");
    EXPECT_EQ(accountsNamed("gast"), 2);

    const qint64 other = addAccount("other", 0);
    // Saving an account under the name it already has must not count as a collision with itself.
    // The call also passes cafe 1, so the rename on the next line meets the "gast" stored there.
    updateAccount(other, "other");
    EXPECT_EQ(errorFrom([&] { updateAccount(other, "Gast"); }).number(), 100);
    EXPECT_EQ(accountValue(other, "UserName").toString(), "other");
}

// A new account, an unpaid guest and a batch's guest are stored under their key: saving again after a lost answer
// stores nothing more and is no taken name; the account's ID is stored with the key.
TEST_P(AccountChanges, AKeyedAccountOrUnpaidGuestIsStoredOnce)
{
    // The second pass of the loop plays the retry: same key, same values. Without the key it would
    // be refused with 100, because the name is taken by the account of the first pass.
    const QString key = QStringLiteral("create-account-key");
    for (int i = 0; i < 2; ++i)
        engine().createAccountAs(4, locator(), "neu", "1", "Pass1", "FLAT", 0, 0.04, 0, "", 1, true, 0, key);
    EXPECT_EQ(accountsNamed("neu"), 1);
    EXPECT_EQ(engine().getStoredWrite(locator(), key), engine().getAccountIDbyUserName(locator(), "neu"));
    // The same name under a different key is a real collision. So it is the key that makes a
    // repeat harmless, not the fact that the values are equal.
    EXPECT_EQ(errorFrom([&] {
        engine().createAccountAs(4, locator(), "neu", "1", "Pass1", "FLAT", 0, 0.04, 0, "", 1, true, 0, "other-key");
    }).number(), 100) << "another editor's account of the same name";

    // The fields follow the order that open() fills in further down: name, type, rate, logged in,
    // last computer, phone calls, enabled, expiry, amount. This guest starts with 2.50 on the
    // account.
    const AccountFields guest{"Tourist8CC", "DYNAMIC", 0, false, {}, true, true, "2026-03-16", 2.5};
    int user = 0;
    int account = 0;
    // Without a payment the return value is 0, so the guest's customer and account come back
    // through the two reference arguments. The 2.50 is still stored on the account, with no row in
    // Tbl_Payments.
    EXPECT_EQ(engine().storeGuestAs(0, locator(), guest, "CC", "K7P2XB", std::nullopt, user, account, "guest-key"), 0);
    int againUser = 0;
    int againAccount = 0;
    EXPECT_EQ(engine().storeGuestAs(0, locator(), guest, "CC", "K7P2XB", std::nullopt, againUser, againAccount,
                  "guest-key"),
        0);
    // The retry has to fill in the IDs of the guest already stored; leaving them at 0 would give
    // the caller a guest it cannot find.
    EXPECT_EQ(againAccount, account);
    EXPECT_EQ(againUser, user);
    EXPECT_EQ(accountsNamed("Tourist8CC"), 1);
    EXPECT_DOUBLE_EQ(accountValue(account, "AccountAmount").toDouble(), 2.5);
    EXPECT_EQ(count("Tbl_Payments"), 0);

    // A guest of the batch, with his money, under his own key.
    int batchUser = 0;
    // This call returns the account's ID itself and hands out just the customer by reference. The
    // amount is the 4 after the type, as the last check of the test shows.
    const int batchAccount
        = engine().createGuestAccountAs(0, locator(), "Tourist9CC", "CC", "K7P2XC", "DYNAMIC", 4, 0, 0, batchUser, "batch-key");
    int againBatchUser = 0;
    EXPECT_EQ(engine().createGuestAccountAs(
                  0, locator(), "Tourist9CC", "CC", "K7P2XC", "DYNAMIC", 4, 0, 0, againBatchUser, "batch-key"),
        batchAccount);
    EXPECT_EQ(againBatchUser, batchUser);
    // Two variables left at 0 would also be equal, so the comparison above proves something only
    // together with this check.
    EXPECT_NE(batchUser, 0);
    EXPECT_EQ(accountsNamed("Tourist9CC"), 1);
    EXPECT_DOUBLE_EQ(accountValue(batchAccount, "AccountAmount").toDouble(), 4.0);
}

// A new customer, employee or payment form under its dialog's key: saving again after a lost answer stores no
// second row and is no taken name; the row's ID is stored with the key.
TEST_P(AccountChanges, AKeyedCustomerEmployeeOrPaymentFormIsStoredOnce)
{
    // The three dialogs differ in their create call and their table; the steps of the check are
    // the same, so a further keyed form needs just another entry here.
    const struct {
        const char* table;
        // A WHERE condition on the columns the create call fills, used both to count the rows and
        // to fetch the ID. It has to match the values in the lambda beside it.
        const char* named; // the new row, by its name
        std::function<void(const QString& key)> create;
    } cases[] = {
        {"Tbl_Users", "FirstName = 'Nora' AND LastName = 'Neu'",
            [&](const QString& key) {
                engine().createUserAs(4, locator(), "Nora", "Neu", "", "", "", "", "", "", "", "", "", "", key);
            }},
        {"Tbl_Employees", "FirstName = 'Nora' AND LastName = 'Neu'",
            [&](const QString& key) {
                engine().createEmployeeAs(0, locator(), "Nora", "Neu", "Pass1", "", "", "", "", "", "", "", "", "",
                    "", 8, key);
            }},
        {"Tbl_PaymentForms", "PaymentForm = 'Karte'",
            [&](const QString& key) { engine().createPaymentFormAs(4, locator(), "Karte", "", key); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.table);
        // Each table gets a key of its own, so that no case is answered with the row stored by an
        // earlier one.
        const QString key = QStringLiteral("key-of-") + QLatin1String(c.table);
        for (int i = 0; i < 2; ++i)
            c.create(key);
        // count() and the SELECT below both accept this text after FROM, a table name followed by
        // its condition.
        const QString rows = QStringLiteral("%1 WHERE %2").arg(QLatin1String(c.table), QLatin1String(c.named));
        EXPECT_EQ(count(rows), 1);
        EXPECT_EQ(engine().getStoredWrite(locator(), key), valueOf("SELECT ID FROM " + rows).toInt());
    }
}

// Checking for the name and inserting the account must act as one step. If two callers could both
// find the name free before either inserted, more than one account called "race" would be stored.
TEST_P(AccountChanges, ConcurrentCreatorsOfOneNameGetOneAccount)
{
    constexpr int callers = 8;
    QAtomicInt created = 0;
    QAtomicInt refused = 0;
    std::vector<std::thread> threads;
    for (int i = 0; i < callers; ++i) {
        threads.emplace_back([&] {
            // Each thread works through its own engine object instead of sharing the fixture's, as
            // separate programs on one database would.
            KolmDataEngine::clsDataAccess engine;
            try {
                engine.createAccountAs(0, locator(), "race", "1", "pw", "FLAT", 1.0, 0.05, 0, "", 0, true, 0);
                created.fetchAndAddOrdered(1);
            } catch (const EngineError& e) {
                // Just the taken name is counted as a refusal. If a caller failed with some other
                // number, such as one for a busy database, created and refused would not add up to
                // 8 and the test would fail.
                if (e.number() == 100)
                    refused.fetchAndAddOrdered(1);
            }
        });
    }
    // The threads hold references to the counters on this stack frame, so they must have ended
    // before the counts are read and before the function returns.
    for (std::thread& t : threads)
        t.join();
    EXPECT_EQ(created.loadAcquire(), 1);
    EXPECT_EQ(refused.loadAcquire(), callers - 1);
    EXPECT_EQ(accountsNamed("race"), 1);
}

TEST_P(AccountChanges, UpdateAccount)
{
    createAccount("anna", "1");
    const qint64 id = engine().getAccountID(locator(), "anna");
    // Taken before the updates, so that the stored hash can be compared text for text later;
    // verifying the password alone would not show that it had been hashed anew.
    const QString hash = accountValue(id, "PassWord").toString();

    // The order of the cases matters. "31.12.2026 15:45:00" is stored as midnight of that day, the
    // time being dropped, and the empty text comes last so that it has a stored date to clear.
    struct Case {
        QString expiring;
        QVariant stored;
    } cases[] = {
        {"31.12.2026", QDateTime(QDate(2026, 12, 31), QTime(0, 0))},
        {"31.12.2026 15:45:00", QDateTime(QDate(2026, 12, 31), QTime(0, 0))},
        {"", QVariant()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expiring.toStdString());
        updateAccount(id, "anna", {}, c.expiring);
        EXPECT_EQ(accountValue(id, "DateExpiring").toDateTime(), c.stored.toDateTime());
        EXPECT_EQ(accountValue(id, "DateExpiring").isNull(), c.stored.isNull());
    }
    // Holds after three updates with an empty password. If the empty text were hashed like any
    // other, the customer would be locked out by an edit of the expiry date.
    EXPECT_EQ(accountValue(id, "PassWord").toString(), hash) << "an empty password keeps the stored one";
    EXPECT_EQ(accountValue(id, "AccountType").toString(), "DYNAMIC");
    EXPECT_DOUBLE_EQ(accountValue(id, "AccountAmount").toDouble(), 3.25);
    EXPECT_FALSE(accountValue(id, "Enabled").toBool());

    updateAccount(id, "anna", "Neu");
    EXPECT_TRUE(PasswordHash::verify(accountValue(id, "PassWord").toString(), "Neu"));

    // The date is read before anything else, even before the permission.
    const EngineError bad = errorFrom([&] { updateAccount(id, "renamed", {}, "kein Datum", 32); });
    EXPECT_EQ(bad.number(), 13);
    EXPECT_EQ(accountValue(id, "UserName").toString(), "anna");
    EXPECT_EQ(errorFrom([&] { updateAccount(id, "renamed", {}, {}, 16); }).number(), 70);

    // Updating an ID that does not exist is no error, and it must not insert the account either.
    updateAccount(4711, "ghost");
    EXPECT_EQ(accountsNamed("ghost"), 0);
}

TEST_P(AccountChanges, CustomerDeletionsTakeTheAccountsAlong)
{
    const qint64 anna = addUser("Anna", "Berg");
    const qint64 otto = addUser("Otto", "Adler");
    const qint64 keep = addUser("Bleibt", "Hier");
    // The first customer is listed twice and gets two accounts, the others one each. The count is
    // taken before the insert, which names them acc0 to acc3.
    for (qint64 user : {anna, anna, otto, keep})
        addAccount(QString("acc%1").arg(count("Tbl_Accounts")), user, {{"AccountAmount", 20.0}});

    auto usersLeft = [&] { return count("Tbl_Users"); };
    // Counts accounts whose UserID matches no customer. A free account with UserID 0 would be
    // counted too, so this test must not create one.
    auto orphans = [&] {
        return valueOf("SELECT COUNT(*) FROM Tbl_Accounts WHERE UserID NOT IN (SELECT ID FROM Tbl_Users)").toLongLong();
    };

    // A batch takes IDs as numbers or as numeric text, here one of each. Marking removes nothing
    // yet: three customers stay and three accounts carry DeleteNext, two of the first customer and
    // one of the second.
    engine().deleteUserBatchAs(4, locator(), {anna, QString::number(otto)}, true);
    EXPECT_EQ(usersLeft(), 3);
    EXPECT_EQ(valueOf("SELECT COUNT(*) FROM Tbl_Accounts WHERE DeleteNext = ?", {true}).toInt(), 3);
    // The second step removes what is marked, customers and accounts together, leaving one
    // customer with one account.
    engine().deleteBalanceDeleteNext(4, locator());
    EXPECT_EQ(usersLeft(), 1);
    EXPECT_EQ(count("Tbl_Accounts"), 1);

    const qint64 eva = addUser("Eva", "Klein");
    addAccount("eva1", eva);
    const qint64 max = addUser("Max", "Groß");
    addAccount("max1", max);
    // With false as the last argument the rows go at once, without waiting for
    // deleteBalanceDeleteNext. Both ways, single and batch, have to remove the accounts as well.
    engine().deleteUserAs(4, locator(), int(eva), false);
    engine().deleteUserBatchAs(4, locator(), {max}, false);
    EXPECT_EQ(usersLeft(), 1);
    EXPECT_EQ(count("Tbl_Accounts"), 1);
    EXPECT_EQ(orphans(), 0) << "no account is left without its owner";

    // An empty batch must delete nothing. It is easy to break, because a condition built from an
    // empty list can end up as no condition.
    engine().deleteUserBatchAs(4, locator(), {}, false);
    EXPECT_EQ(usersLeft(), 1);
}

// Customer 0 does not exist: deleting it must not take the free accounts along.
TEST_P(AccountChanges, DeletingCustomerZeroKeepsTheFreeAccounts)
{
    // A free account carries UserID 0, so deleting "the accounts of customer 0" by that column
    // would match it, and the 15.00 on it would be lost.
    const qint64 free = addAccount("ticket", 0, {{"AccountAmount", 15.0}});
    const struct {
        const char* name;
        std::function<void()> call;
    } cases[] = {
        {"deleteUserAs marked", [&] { engine().deleteUserAs(4, locator(), 0, true); }},
        {"deleteUserAs", [&] { engine().deleteUserAs(4, locator(), 0, false); }},
        {"deleteUserBatchAs marked", [&] { engine().deleteUserBatchAs(4, locator(), {0}, true); }},
        {"deleteUserBatchAs", [&] { engine().deleteUserBatchAs(4, locator(), {0}, false); }},
    };
    // The account has to survive each call both as a row and without DeleteNext; a mark alone
    // would let the next deleteBalanceDeleteNext remove it.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        c.call();
        EXPECT_EQ(count("Tbl_Accounts"), 1);
        EXPECT_FALSE(valueOf("SELECT DeleteNext FROM Tbl_Accounts WHERE ID = ?", {free}).toBool());
    }
}

// A batch with an item that is no ID changes nothing at all.
TEST_P(AccountChanges, BadBatchItemRefusesTheWholeBatch)
{
    // One customer with one logged-in account, so that a deletion, a mark or a log-out that
    // slipped through would each show in the checks below.
    const qint64 user = addUser("Anna", "Berg");
    const qint64 a1 = addAccount("a1", user, {{"LoggedIn", true}});
    // The valid ID comes first on purpose: working through the list item by item would already
    // have changed a1 before reaching the bad one. The second item would match every row if it
    // were pasted into a condition as it stands.
    const QVariantList bad{a1, QString("1 OR 1=1")};
    struct Case {
        const char* name;
        std::function<void()> call;
    } cases[] = {
        {"deleteUserBatchAs", [&] { engine().deleteUserBatchAs(0, locator(), {user, "x"}, false); }},
        {"deleteAccountBatchAs", [&] { engine().deleteAccountBatchAs(0, locator(), bad, false); }},
        {"deleteAccountBatchAs marked", [&] { engine().deleteAccountBatchAs(0, locator(), {a1, 2.5}, true); }},
        {"updateAccountLogOutBatch", [&] { engine().updateAccountLogOutBatch(locator(), 0, bad); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Number 13 is also what an unreadable date gives. The batch is refused even at level 0,
        // and a fraction such as 2.5 is refused instead of being cut to the ID 2.
        EXPECT_EQ(errorFrom(c.call).number(), 13);
        EXPECT_EQ(count("Tbl_Users"), 1);
        EXPECT_EQ(count("Tbl_Accounts"), 1);
        EXPECT_TRUE(accountValue(a1, "LoggedIn").toBool());
        EXPECT_FALSE(accountValue(a1, "DeleteNext").toBool());
    }
}

// NaN and the infinities are refused with number 5, in the amount as in the rate, on creating as
// on updating. Once stored, a NaN would spoil each later sum, since adding to it gives NaN again.
TEST_P(AccountChanges, AmountsMustBeNumbers)
{
    const qint64 id = addAccount("a", 0);
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    struct Case {
        double amount, rate;
    } cases[] = {{nan, 0.05}, {inf, 0.05}, {1.0, -inf}};
    for (const Case& c : cases) {
        EXPECT_EQ(errorFrom([&] {
            engine().createAccountAs(0, locator(), "b", "1", "p", "FLAT", c.amount, c.rate, 0, "", 0, true);
        }).number(), 5);
        EXPECT_EQ(errorFrom([&] {
            engine().updateAccountAs(0, locator(), int(id), "a", "1", "", c.amount, "FLAT", c.rate, false, "", false, true);
        }).number(), 5);
    }
    EXPECT_EQ(count("Tbl_Accounts"), 1);
    // 5.0 is what addAccount() puts on an account when no amount is given, so this shows that none
    // of the refused updates reached the row.
    EXPECT_DOUBLE_EQ(accountValue(id, "AccountAmount").toDouble(), 5.0);
}

TEST_P(AccountChanges, TypesAreStoredInTheirOneSpellingAndAmountsToFourDecimals)
{
    const qint64 id = addAccount("a", 0);
    // The known types are stored in capitals however they were typed, while a text that is neither
    // of them, like "Prepaid", is kept exactly as it came.
    for (const auto& [typed, stored] : {std::pair{"Dynamic", "DYNAMIC"}, std::pair{"flat", "FLAT"},
             std::pair{"Prepaid", "Prepaid"}}) {
        engine().updateAccountAs(0, locator(), int(id), "a", "1", "", 4.750000000000001, typed, 0.0166666, false, "",
            false, true);
        EXPECT_EQ(accountValue(id, "AccountType").toString(), QString::fromLatin1(stored));
        // Compared exactly, because the value should be rounded before it is stored:
        // 4.750000000000001 becomes 4.75 and 0.0166666 becomes 0.0167. EXPECT_DOUBLE_EQ would
        // tolerate tiny remainders and hide a missing rounding.
        EXPECT_EQ(accountValue(id, "AccountAmount").toDouble(), 4.75);
        EXPECT_EQ(accountValue(id, "CurrentRate").toDouble(), 0.0167);
    }
    // Creating follows the same two rules as updating: 1.23456 is stored as 1.2346.
    engine().createAccountAs(0, locator(), "b", "1", "p", "Dynamic", 1.23456, 0, 0, "", 0, true);
    EXPECT_EQ(valueOf("SELECT AccountType FROM Tbl_Accounts WHERE UserName = 'b'").toString(), "DYNAMIC");
    EXPECT_EQ(valueOf("SELECT AccountAmount FROM Tbl_Accounts WHERE UserName = 'b'").toDouble(), 1.2346);
}

TEST_P(AccountChanges, AccountDeletions)
{
    const qint64 a1 = addAccount("a1", 0);
    const qint64 a2 = addAccount("a2", 0);
    const qint64 a3 = addAccount("a3", 0);
    engine().deleteAccountAs(4, locator(), int(a1), false);
    // Deleting an ID that does not exist passes without an error and takes nothing else with it,
    // so two of the three accounts remain.
    engine().deleteAccountAs(4, locator(), 4711, false);
    EXPECT_EQ(count("Tbl_Accounts"), 2);
    engine().deleteAccountBatchAs(4, locator(), {a2, a3}, false);
    EXPECT_EQ(count("Tbl_Accounts"), 0);
}

TEST_P(AccountChanges, AssignAccount)
{
    const qint64 anna = addUser("Anna", "Berg");
    const qint64 otto = addUser("Otto", "Adler");
    const qint64 owned = addAccount("owned", otto);
    const qint64 free = addAccount("free", 0);
    // error is the number expected, or 0 when the assignment should succeed. The customer is
    // checked before the account, which is why 4711 with the unknown account 4712 gives 120 and
    // not 130.
    struct Case {
        qint64 user, account;
        int error;
    } cases[] = {
        {4711, free, 120},
        {4711, 4712, 120},
        {anna, owned, 130},
        {anna, 4712, 130},
        {anna, free, 0},
        {otto, free, 130},
    };
    // The cases build on each other: the fifth gives the free account its owner, and therefore the
    // sixth is refused with 130, as for the account that was owned from the start.
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.user << " gets " << c.account);
        auto call = [&] { engine().assignAccount(8, locator(), int(c.user), int(c.account)); };
        if (c.error == 0)
            call();
        else
            EXPECT_EQ(errorFrom(call).number(), c.error);
    }
    EXPECT_EQ(accountValue(free, "UserID").toLongLong(), anna);
    EXPECT_EQ(accountValue(owned, "UserID").toLongLong(), otto);
    // The account already has an owner and would give 130, so the 70 shows that the permission is
    // checked first.
    EXPECT_EQ(errorFrom([&] { engine().assignAccount(16, locator(), int(anna), int(free)); }).number(), 70);
}

TEST_P(AccountChanges, CustomerEditsAndLogOuts)
{
    // The apostrophe must reach the database as part of the name and not end a string in the
    // statement. The name is then looked up in small letters, so the search ignores case.
    engine().createUserAs(4, locator(), "O'Brien", "Anna", "01.02.1990", "w", "D", "Köln", "50667", "Ring 1", "1", "2",
        "a@b.de", "www");
    const int id = engine().getUserID(locator(), "o'brien", "anna");
    // Reading returns the fields in another order than writing takes them: the last name before
    // the first, and the address from the street to the country instead of the reverse.
    EXPECT_EQ(fields(engine().getUserByID(locator(), 0, id).value(0)),
        (QStringList{QString::number(id), "Anna", "O'Brien", "01.02.1990", "w", "Ring 1", "50667", "Köln", "D", "1",
            "2", "a@b.de", "www"}));
    engine().updateUserAs(8, locator(), id, "Otto", "Berg", "", "", "", "", "", "", "", "", "", "");
    EXPECT_EQ(engine().getUserID(locator(), "Otto", "Berg"), id);

    addAccount("in", id, {{"LoggedIn", true}});
    addAccount("out", id);
    engine().updateUserLogOut(locator(), 8, id);
    EXPECT_EQ(engine().countUsersLoggedIn(locator()), 0);
    // Logging a customer out marks both accounts for the balance, including the one that was not
    // logged in.
    EXPECT_EQ(valueOf("SELECT COUNT(*) FROM Tbl_Accounts WHERE BalanceNext = ?", {true}).toInt(), 2);
}

// Two counters (A, B) edit one account while its customer's workstation books minutes and logs out, in the
// orders the counter meets them: the balance is the sum of what each did, to the cent; a field only one of them
// changed is kept; the second that changed the same field as the first is told and stores nothing.
TEST_P(AccountChanges, EditorsBesideBookingsKeepEveryChange)
{
    insertRow("Tbl_PaymentForms", {{"PaymentForm", "Bar"}});
    const qint64 id = addAccount("anna", 0, {{"AccountAmount", 100.0}, {"LoggedIn", true}, {"LastComputer", "PC1"}});
    // What one editor does to the form: money added, the name it saves and, if set, a new login
    // state. An empty loggedIn means the box was left as it was opened.
    struct Edit {
        double added = 0;
        QString userName = "anna";
        std::optional<bool> loggedIn;
    };
    // The expected amount is 100 plus the stored top-ups less 0.10 for each m. With thirty minutes
    // booked while the editor was open and 10 added, that is 100 + 10 - 3 = 107. refusedB is the
    // number of the second editor's refusal, 0 if it was stored.
    struct Case {
        const char* name;
        QByteArray events; // a/b: that editor opens, A/B: it saves, m: a minute's 0.10 is booked, o: log-out
        Edit a, b;
        double amount;
        bool loggedIn;
        QString userName;
        int refusedB;
    };
    const Case cases[] = {
        {"30 minutes booked while A is open", QByteArray("a") + QByteArray(30, 'm') + "A", {10.0, "anna", {}},
            {0, "anna", {}}, 107.0, true, "anna", 0},
        {"two counters top up", "abmAB", {1.0, "anna", {}}, {1.0, "anna", {}}, 101.9, true, "anna", 0},
        {"log-out while A is open", "aoA", {10.0, "anna", {}}, {0, "anna", {}}, 110.0, false, "anna", 0},
        {"A frees a login, B tops up later", "abAmB", {0, "anna", false}, {5.0, "anna", {}}, 104.9, false, "anna",
            0},
        {"both rename it", "abAB", {2.0, "anna-a", {}}, {5.0, "anna-b", {}}, 102.0, true, "anna-a", 102},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The name and its UserNameKey are put back together, because this statement goes past the
        // engine and would otherwise leave the two columns disagreeing after a rename.
        db().exec("UPDATE Tbl_Accounts SET UserName = 'anna', UserNameKey = 'anna', AccountAmount = 100, "
                  "LoggedIn = ? WHERE ID = ?",
            {true, id});
        db().exec("DELETE FROM Tbl_Payments");
        std::optional<AccountFields> openedA;
        std::optional<AccountFields> openedB;
        int refusedB = 0;
        // Takes the picture of the row that an editor has on screen. The expiry is left empty here
        // and copied unchanged into the edited fields, so it does not count as a change.
        auto open = [&] {
            const ResultTable row = db().query("SELECT UserName, AccountType, CurrentRate, LoggedIn, LastComputer, "
                                               "AllowPhoneCalls, Enabled, AccountAmount FROM Tbl_Accounts WHERE ID = ?",
                {id});
            return AccountFields{row.value(0, "UserName").toString(), row.value(0, "AccountType").toString(),
                row.value(0, "CurrentRate").toDouble(), row.value(0, "LoggedIn").toBool(),
                row.value(0, "LastComputer").toString(), row.value(0, "AllowPhoneCalls").toBool(),
                row.value(0, "Enabled").toBool(), QString(), row.value(0, "AccountAmount").toDouble()};
        };
        // Hands the engine both the fields as opened and as edited, so that it can tell a changed
        // field from one that is merely out of date. The money travels separately as the amount
        // added; writing the edited balance instead would undo the minutes booked meanwhile.
        auto save = [&](const AccountFields& opened, const Edit& e) {
            AccountFields edited = opened;
            edited.userName = e.userName;
            edited.loggedIn = e.loggedIn.value_or(opened.loggedIn);
            // The payment goes along just when money was added, so an edit of the fields alone
            // leaves Tbl_Payments empty.
            engine().changeAccountAs(8, locator(), int(id), opened, edited, {}, e.added,
                e.added != 0 ? std::optional(TopUpPayment{1, "Bar", e.added, false, {}}) : std::nullopt);
        };
        for (const char event : c.events) {
            switch (event) {
            case 'a': openedA = open(); break;
            case 'b': openedB = open(); break;
            // The bookings and the log-out are written straight to the table, past the engine, so
            // its checks must work from what the row holds and not from what it remembers.
            case 'm': db().exec("UPDATE Tbl_Accounts SET AccountAmount = AccountAmount - 0.1 WHERE ID = ?", {id}); break;
            case 'o': db().exec("UPDATE Tbl_Accounts SET LoggedIn = ? WHERE ID = ?", {false, id}); break;
            case 'A': save(*openedA, c.a); break;
            // Just the second editor may be refused. An exception from the first one's save is not
            // caught and fails the test.
            case 'B':
                try {
                    save(*openedB, c.b);
                } catch (const EngineError& e) {
                    refusedB = e.number();
                }
                break;
            }
        }
        EXPECT_EQ(refusedB, c.refusedB);
        // Tenths have no exact binary form, and taking off 0.1 thirty times adds up small errors,
        // hence the tolerance, far below a cent.
        EXPECT_NEAR(accountValue(id, "AccountAmount").toDouble(), c.amount, 1e-9);
        EXPECT_EQ(accountValue(id, "LoggedIn").toBool(), c.loggedIn);
        EXPECT_EQ(accountValue(id, "UserName").toString(), c.userName);
        // Every top-up stored has its payment, and only those.
        const double paid = valueOf("SELECT COALESCE(SUM(Amount), 0) FROM Tbl_Payments").toDouble();
        // A refused save must leave no payment behind. When both rename the account, the first
        // one's 2 is stored and the second one's 5 is not, neither on the account nor as a
        // payment.
        EXPECT_NEAR(paid, c.a.added + (c.refusedB ? 0 : c.b.added), 1e-9);
    }
}

// Two counters top up one account at the same time while its workstation books minutes: every cent stays.
TEST_P(AccountChanges, ConcurrentTopUpsAndBookingsAddUp)
{
    insertRow("Tbl_PaymentForms", {{"PaymentForm", "Bar"}});
    const qint64 id = addAccount("anna", 0, {{"AccountAmount", 100.0}, {"LoggedIn", true}});
    // The same fields are passed as opened and edited, so a save changes nothing but the money.
    // The 100 in them is soon out of date, which must not stop a top-up.
    const AccountFields opened{"anna", "FLAT", 0.05, true, {}, false, false, {}, 100.0};
    constexpr int rounds = 40;
    std::vector<std::thread> threads;
    for (int counter = 0; counter < 2; ++counter)
        threads.emplace_back([&] {
            // An engine object for each counter, so that the two meet in the database and not in
            // shared memory.
            KolmDataEngine::clsDataAccess engine;
            for (int i = 0; i < rounds; ++i)
                engine.changeAccountAs(8, locator(), int(id), opened, opened, {}, 1.0, TopUpPayment{1, "Bar", 1.0, false, {}});
        });
    threads.emplace_back([&] {
        // The workstation books over a connection opened in its own thread, not over the
        // fixture's.
        Database workstation = Database::open(locator());
        for (int i = 0; i < rounds; ++i)
            workstation.exec("UPDATE Tbl_Accounts SET AccountAmount = AccountAmount - 0.1 WHERE ID = ?", {id});
    });
    for (std::thread& t : threads)
        t.join();
    // 100 plus 80 top-ups of 1.00 less 40 bookings of 0.10 gives 176. A top-up that read the
    // balance and wrote back a sum would lose whatever was booked in between and end elsewhere.
    EXPECT_NEAR(accountValue(id, "AccountAmount").toDouble(), 100.0 + 2 * rounds - 0.1 * rounds, 1e-9);
    EXPECT_EQ(count("Tbl_Payments"), 2 * rounds);
}

// Money paid out at the counter (a lowering, with its payment) is what the editor showed on the account, taken in
// the same statement: a minute booked, a top-up or another payout since refuses it with the balance now, and no
// payout exceeds what the account holds or what leaves it.
TEST_P(AccountChanges, APayoutIsWrittenOnlyOntoTheBalanceTheEditorShowed)
{
    insertRow("Tbl_PaymentForms", {{"PaymentForm", "Bar"}});
    const qint64 id = addAccount("anna", 0, {{"AccountAmount", 10.0}, {"LoggedIn", true}});
    const AccountFields shown{"anna", "DYNAMIC", 0, true, {}, false, false, {}, 10.0};
    // The refusal's number; 0 when it was stored.
    const auto payOut = [&](double added, double paid, const AccountFields& opened) {
        try {
            engine().changeAccountAs(8, locator(), int(id), opened, opened, {}, added,
                TopUpPayment{1, "Bar", paid, false, {}});
            return 0;
        } catch (const EngineError& e) {
            return e.number();
        }
    };
    // added is what leaves the account and paid what the payment says; they are separate so that
    // the last case can let them disagree. amount is the balance expected afterwards.
    struct Case {
        const char* name;
        const char* meanwhile; // SQL run between the editor's opening and its save
        double added, paid;
        int refused;
        double amount;
    };
    // The shown balance is 10. After one booked minute it is 9.90 and after a top-up 15, and both
    // refuse the payout with 102, the second although there is money enough. Taking 1 off the
    // account against a payment of 10 is refused with 200 instead.
    const Case cases[] = {
        {"the whole balance", "", -10.0, -10.0, 0, 0.0},
        {"part of it", "", -4.0, -4.0, 0, 6.0},
        {"a minute booked since", "UPDATE Tbl_Accounts SET AccountAmount = AccountAmount - 0.1", -10.0, -10.0, 102, 9.9},
        {"a top-up since", "UPDATE Tbl_Accounts SET AccountAmount = AccountAmount + 5", -10.0, -10.0, 102, 15.0},
        {"more than the account holds", "", -10.5, -10.5, 102, 10.0},
        {"a payment beyond what leaves the account", "", -1.0, -10.0, 200, 10.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        db().exec("UPDATE Tbl_Accounts SET AccountAmount = 10 WHERE ID = ?", {id});
        db().exec("DELETE FROM Tbl_Payments");
        // An empty text means that nothing happened meanwhile. The statements have no WHERE, which
        // works as long as this test has a single account.
        if (*c.meanwhile)
            db().exec(c.meanwhile);
        const int refused = payOut(c.added, c.paid, shown);
        EXPECT_EQ(refused, c.refused);
        EXPECT_NEAR(accountValue(id, "AccountAmount").toDouble(), c.amount, 1e-9);
        // The sum of the payments must agree with the account: the full payout after a success,
        // nothing after a refusal.
        EXPECT_NEAR(valueOf("SELECT COALESCE(SUM(Amount), 0) FROM Tbl_Payments").toDouble(), c.refused ? 0 : c.paid,
            1e-9);
    }
    // A payment handed back beyond what leaves the account says so, not that the account lacks money.
    const EngineError beyond = errorFrom([&] {
        engine().changeAccountAs(8, locator(), int(id), shown, shown, {}, -1.0, TopUpPayment{1, "Bar", -10.0, true, {}});
    });
    EXPECT_TRUE(beyond.text().startsWith("Eine negative Zahlung gibt Geld zurück")) << beyond.text().toStdString();
    // The refusal tells the balance now.
    db().exec("UPDATE Tbl_Accounts SET AccountAmount = 0.9 WHERE ID = ?", {id});
    // The balance is now 0.90 while the editor still shows 10. The expected text comes from the
    // same currency formatting, so the check does not fix a decimal sign of its own.
    const EngineError told = errorFrom([&] {
        engine().changeAccountAs(8, locator(), int(id), shown, shown, {}, -10.0, TopUpPayment{1, "Bar", -10.0, false, {}});
    });
    EXPECT_TRUE(told.text().contains(Regional::currencyText(0.9))) << told.text().toStdString();
}

// Two counters pay out the same 10,00 at once: one of them does, the other is refused, and the books agree.
TEST_P(AccountChanges, TwoPayoutsAtOnceTakeTheMoneyOnce)
{
    insertRow("Tbl_PaymentForms", {{"PaymentForm", "Bar"}});
    const qint64 id = addAccount("anna", 0, {{"AccountAmount", 10.0}});
    const AccountFields shown{"anna", "DYNAMIC", 0, false, {}, false, false, {}, 10.0};
    constexpr int rounds = 10;
    // One round might happen to run the two payouts one after the other, so the race is repeated
    // with a fresh balance.
    for (int round = 0; round < rounds; ++round) {
        db().exec("UPDATE Tbl_Accounts SET AccountAmount = 10 WHERE ID = ?", {id});
        db().exec("DELETE FROM Tbl_Payments");
        QAtomicInt paid;
        std::vector<std::thread> counters;
        for (int counter = 0; counter < 2; ++counter)
            counters.emplace_back([&] {
                KolmDataEngine::clsDataAccess engine;
                try {
                    engine.changeAccountAs(8, locator(), int(id), shown, shown, {}, -10.0,
                        TopUpPayment{1, "Bar", -10.0, false, {}});
                    // Counted just after the call has returned without an exception. Which counter
                    // is refused, and with which number, is left open; the count and the two sums
                    // decide.
                    paid.fetchAndAddOrdered(1);
                } catch (const EngineError&) {
                }
            });
        for (std::thread& t : counters)
            t.join();
        EXPECT_EQ(paid.loadAcquire(), 1) << "round " << round;
        EXPECT_NEAR(accountValue(id, "AccountAmount").toDouble(), 0.0, 1e-9);
        // -10 and not -20: the payment of the refused counter must be rolled back or not be
        // written at all.
        EXPECT_NEAR(valueOf("SELECT SUM(Amount) FROM Tbl_Payments").toDouble(), -10.0, 1e-9);
    }
}

// No sum of writes takes a balance past the limit: each write that raises it is refused when the balance it makes
// would pass the limit, whatever the amount it adds, and stores nothing (no payment either).
TEST_P(AccountChanges, NoWriteRaisesABalancePastTheLimit)
{
    insertRow("Tbl_PaymentForms", {{"PaymentForm", "Bar"}});
    const qint64 id = addAccount("anna", 0, {{"AccountAmount", 10.0}});
    const AccountFields shown{"anna", "DYNAMIC", 0, false, {}, false, false, {}, 10.0};
    // The shown balance stays at 10 while the real one grows. A top-up may be written onto a
    // changed balance, unlike a payout.
    const auto topUp = [&](double added) {
        engine().changeAccountAs(8, locator(), int(id), shown, shown, {}, added, TopUpPayment{1, "Bar", added, false, {}});
    };
    // 10 + 600000 = 600010 is stored. The same again would make 1200010, beyond the limit of
    // 1000000, and is refused with 5 although the amount added is no larger than the first time.
    topUp(600000.0);
    EXPECT_EQ(errorFrom([&] { topUp(600000.0); }).number(), 5);
    EXPECT_DOUBLE_EQ(accountValue(id, "AccountAmount").toDouble(), 600010.0);
    EXPECT_DOUBLE_EQ(valueOf("SELECT SUM(Amount) FROM Tbl_Payments").toDouble(), 600000.0);
    // 600010 + 399990 is exactly 1000000, so the limit itself is still a permitted balance.
    topUp(399990.0);
    EXPECT_DOUBLE_EQ(accountValue(id, "AccountAmount").toDouble(), 1000000.0) << "up to the limit itself";
}

// A guest is stored with his money in one transaction: his customer, his account as typed and its payment, or
// nothing at all (a refused payment stores no guest); a retry under the payment's key stores nothing again and
// answers the same guest.
TEST_P(AccountChanges, AGuestIsStoredWithHisPaymentOrNotAtAll)
{
    insertRow("Tbl_PaymentForms", {{"PaymentForm", "Bar"}});
    const AccountFields guest{"Tourist7CC", "DYNAMIC", 0, false, {}, true, true, "2026-03-16", 5.0};
    // The key travels inside the payment here, not as an argument of its own as with the guests
    // that have no payment.
    const QString key = QString(64, QLatin1Char('g'));
    int user = 0;
    int account = 0;
    // The refused call uses the same key as the successful one below. A refusal must therefore not
    // use up the key, or the corrected form could not be saved.
    EXPECT_EQ(errorFrom([&] {
        engine().storeGuestAs(0, locator(), guest, "CC", "K7P2XB", TopUpPayment{1, "Scheck", 5.0, false, key}, user,
            account);
    }).number(), 180) << "an unknown payment form";
    EXPECT_EQ(count("Tbl_Accounts"), 0);
    EXPECT_EQ(count("Tbl_Users"), 0);

    // With a payment the return value is the payment's ID, so it is above 0; the row is then
    // checked to belong to the new account.
    const int paid =
        engine().storeGuestAs(0, locator(), guest, "CC", "K7P2XB", TopUpPayment{1, "Bar", 5.0, false, key}, user, account);
    EXPECT_GT(paid, 0);
    EXPECT_DOUBLE_EQ(accountValue(account, "AccountAmount").toDouble(), 5.0);
    EXPECT_EQ(accountValue(account, "UserID").toInt(), user);
    EXPECT_TRUE(accountValue(account, "AllowPhoneCalls").toBool());
    EXPECT_EQ(accountValue(account, "DateExpiring").toDateTime().date(), QDate(2026, 3, 16));
    EXPECT_EQ(valueOf("SELECT AccountID FROM Tbl_Payments WHERE ID = ?", {paid}).toInt(), account);

    int againUser = 0;
    int againAccount = 0;
    // The repeat returns the ID of the first payment and the same customer and account, and the
    // three counts below show that no table got a second row.
    EXPECT_EQ(engine().storeGuestAs(0, locator(), guest, "CC", "K7P2XB", TopUpPayment{1, "Bar", 5.0, false, key},
                  againUser, againAccount),
        paid);
    EXPECT_EQ(againAccount, account);
    EXPECT_EQ(againUser, user);
    EXPECT_EQ(count("Tbl_Accounts"), 1);
    EXPECT_EQ(count("Tbl_Users"), 1);
    EXPECT_EQ(count("Tbl_Payments"), 1);
}

// Each call comes with a level too high for it and with a locator this test has not set up.
// Getting 70 and not a database error shows that the permission is checked before the database is
// opened.
TEST_P(AccountChanges, RefusedWritesOpenNothing)
{
    const QString missing = freshLocator();
    struct Case {
        const char* name;
        std::function<void()> call;
    } cases[] = {
        {"createUserAs", [&] { engine().createUserAs(8, missing, "", "", "", "", "", "", "", "", "", "", "", ""); }},
        {"updateUserAs", [&] { engine().updateUserAs(16, missing, 1, "", "", "", "", "", "", "", "", "", "", "", ""); }},
        {"createAccountAs", [&] { engine().createAccountAs(8, missing, "a", "1", "p", "FLAT", 1, 1, 0, "", 0, true); }},
        {"updateAccountLogOut", [&] { engine().updateAccountLogOut(missing, 16, 1); }},
        {"deleteUserAs", [&] { engine().deleteUserAs(8, missing, 1, false); }},
        {"deleteBalanceDeleteNext", [&] { engine().deleteBalanceDeleteNext(8, missing); }},
        {"deleteAccountBatchAs", [&] { engine().deleteAccountBatchAs(8, missing, {1}, false); }},
        {"assignAccount", [&] { engine().assignAccount(16, missing, 1, 1); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(errorFrom(c.call).number(), 70);
    }
}

} // namespace

// TEST_P bodies run only for the parameters their suite is instantiated with, so a fixture needs
// this registration before its tests take part.
CAFE_ENGINE_TEST_SUITE(AccountChanges);
