// Operations of accounts: their queries, changes, log-outs and deletions.

#include "engine/AccountsSupport.h"
#include "engine/EditorChanges.h"
#include "enginecore/EngineSupport.h"
#include "schema/NameKeys.h"
#include "schema/SessionMarks.h"
#include "enginecore/SharedReads.h"
#include "enginecore/SessionSupport.h"
#include "enginecore/WorkstationSession.h"
#include "enginecore/WriteKeys.h"
#include "engine/clsDataAccess.h"

#include "common/ConversionError.h"
#include "common/RecordString.h"
#include "common/Regional.h"
#include "common/TypedAmount.h"
#include "platform/PasswordHash.h"

#include <algorithm>
#include <optional>

namespace cafe::KolmDataEngine {

using namespace cafe::engine;
using namespace cafe::engine::accounts;
using cafe::engine::session::requireFinite;

namespace {

// Every column of Tbl_Accounts in table order; the stored password is never handed out.
const QString accountListColumns = QStringLiteral(
    "Tbl_Accounts.ID, Tbl_Accounts.UserID, Tbl_Accounts.UserName, Tbl_Accounts.RootCafe, '' AS PassWord, "
    "Tbl_Accounts.AccountType, Tbl_Accounts.AccountAmount, Tbl_Accounts.CurrentRate, Tbl_Accounts.LoggedIn, "
    "Tbl_Accounts.LastLogin, Tbl_Accounts.LastComputer, Tbl_Accounts.AllowPhoneCalls, Tbl_Accounts.Enabled, "
    "Tbl_Accounts.DateCreated, Tbl_Accounts.DateExpiring, Tbl_Accounts.DateLastModified, "
    "Tbl_Accounts.BalanceNext, Tbl_Accounts.DeleteNext");

// The owner's "LastName FirstName"; a missing name counts as empty text, so an account without owner gets " ".
const QString displayName = QStringLiteral(
    "CAST(COALESCE(Tbl_Users.LastName, '') AS TEXT) || ' ' || CAST(COALESCE(Tbl_Users.FirstName, '') AS TEXT) "
    "AS DisplayName");

// The inner join drops accounts whose owner does not exist, so the lists built on it hold owned
// accounts. The trailing blank lets a WHERE or an ORDER BY follow directly.
const QString ownedJoin = QStringLiteral("FROM Tbl_Accounts INNER JOIN Tbl_Users ON Tbl_Accounts.UserID = Tbl_Users.ID ");





// Picks one fixed list by Mode: 0 and 2 give owned accounts, 1 those whose owner does not exist, 3
// the logged-in ones, 4 and 5 expired ones, 6 the list of 5 without its expiry test, 7 those with
// BalanceNext set. Any other Mode gives an empty table and no error. Each ORDER BY ends with the
// account ID, so rows with equal names come in a fixed order.
ResultTable accountList(Database& db, int Mode)
{
    const QString select = QStringLiteral("SELECT ") + accountListColumns + QStringLiteral(", ");
    // The editors store an expiry as midnight of its day, so one day is taken off to keep an
    // account out of the expired lists during that day. With an expiry of 5 May 00:00, the bound
    // on 5 May at 15:00 is 4 May 15:00 and the account is not listed; on 6 May at 00:01 the bound
    // is 5 May 00:01 and it is. An account that never expires holds NULL, which no comparison
    // matches.
    const QVariant expiredBefore = cafe::Clock::current().now().addDays(-1);
    // Each list may hold every account.
    const auto list = [&](const QString& sql, const QVariantList& params = {}) {
        return db.query(sql, params, Database::Rows::Many);
    };
    switch (Mode) {
    case 0:
    case 2:
        return list(select + displayName + QStringLiteral(" ") + ownedJoin
            + QStringLiteral("ORDER BY Tbl_Accounts.UserName ASC NULLS FIRST, Tbl_Accounts.ID"));
    case 1:
        return list(select + QStringLiteral("'N/A' AS DisplayName FROM Tbl_Accounts "
                                            "WHERE Tbl_Accounts.UserID NOT IN (SELECT ID FROM Tbl_Users) "
                                            "ORDER BY Tbl_Accounts.ID"));
    // The left join keeps a logged-in account that has no owner; with ownedJoin it would be
    // missing from this list.
    case 3:
        return list(select + displayName
                + QStringLiteral(" FROM Tbl_Accounts LEFT JOIN Tbl_Users ON Tbl_Accounts.UserID = Tbl_Users.ID "
                                 "WHERE Tbl_Accounts.LoggedIn = ? "
                                 "ORDER BY Tbl_Accounts.UserName NULLS FIRST, Tbl_Accounts.LastComputer ASC NULLS FIRST, Tbl_Accounts.ID"),
            {yes()});
    // createGuestAccountAs and storeGuestAs store a guest's customer with the user name as first
    // and as last name, and this list finds guests by that equality. Modes 5 and 6 ask for a name
    // that differs from both, so changing what those two functions store would move guests from
    // one list to the other.
    case 4:
        return list(select + displayName
                + QStringLiteral(" FROM Tbl_Accounts INNER JOIN Tbl_Users ON Tbl_Accounts.UserID = Tbl_Users.ID "
                                 "AND Tbl_Accounts.UserName = Tbl_Users.FirstName "
                                 "AND Tbl_Accounts.UserName = Tbl_Users.LastName "
                                 "WHERE Tbl_Accounts.DateExpiring < ? "
                                 "ORDER BY Tbl_Users.LastName ASC NULLS FIRST, Tbl_Accounts.ID"),
            {expiredBefore});
    case 5:
        return list(select + displayName + QStringLiteral(" ") + ownedJoin
                + QStringLiteral("WHERE Tbl_Accounts.UserName <> Tbl_Users.FirstName "
                                 "AND Tbl_Accounts.UserName <> Tbl_Users.LastName "
                                 "AND Tbl_Accounts.DateExpiring < ? "
                                 "ORDER BY Tbl_Users.LastName ASC NULLS FIRST, Tbl_Accounts.ID"),
            {expiredBefore});
    case 6:
        return list(select + displayName + QStringLiteral(" ") + ownedJoin
            + QStringLiteral("WHERE Tbl_Accounts.UserName <> Tbl_Users.FirstName "
                             "AND Tbl_Accounts.UserName <> Tbl_Users.LastName "
                             "ORDER BY Tbl_Users.LastName ASC NULLS FIRST, Tbl_Accounts.ID"));
    case 7:
        return list(select + displayName + QStringLiteral(" ") + ownedJoin
                + QStringLiteral("WHERE Tbl_Accounts.BalanceNext = ? ORDER BY Tbl_Accounts.UserName ASC NULLS FIRST, Tbl_Accounts.ID"),
            {yes()});
    default:
        return ResultTable();
    }
}

// The account row with its owner and, for a logged-in account, the computer of its newest session.
QStringList accountRecords(Database& db, int AccountID, bool tourist)
{
    // The left join still gives a record when the account has no owner, with the owner's fields
    // null. An unknown AccountID gives no row and so an empty list, not an error.
    const ResultTable account = db.query(QStringLiteral(
        "SELECT Tbl_Accounts.ID AS AccountID, Tbl_Users.ID AS OwnerID, Tbl_Users.LastName, Tbl_Users.FirstName, "
        "Tbl_Accounts.UserName, Tbl_Accounts.RootCafe, Tbl_Accounts.AccountType, Tbl_Accounts.AccountAmount, "
        "Tbl_Accounts.LoggedIn, Tbl_Accounts.LastLogin, Tbl_Accounts.DateExpiring, Tbl_Accounts.LastComputer, "
        "Tbl_Accounts.AllowPhoneCalls, Tbl_Accounts.Enabled, Tbl_Accounts.CurrentRate "
        "FROM Tbl_Accounts LEFT JOIN Tbl_Users ON Tbl_Accounts.UserID = Tbl_Users.ID "
        "WHERE Tbl_Accounts.ID = ?"),
        {AccountID});

    QStringList records;
    for (int row = 0; row < account.rowCount(); ++row) {
        // Computer 0 with an empty name stands for an account that is not logged in. A logged-in
        // account keeps these values too when the log has no session of it or when the computer of
        // that session no longer exists.
        QVariant computerId = qint64(0);
        QVariant computerName = QString();
        if (account.value(row, QStringLiteral("LoggedIn")).toBool()) {
            const ResultTable computer = db.query(QStringLiteral(
                "SELECT Tbl_Computer.ID, Tbl_Computer.ComputerName "
                "FROM Tbl_Computer INNER JOIN Tbl_ComputerLog ON Tbl_Computer.ID = Tbl_ComputerLog.ComputerID "
                "WHERE Tbl_ComputerLog.ID = (SELECT MAX(ID) FROM Tbl_ComputerLog WHERE AccountID = ?)"),
                {account.value(row, QStringLiteral("AccountID"))});
            if (computer.rowCount() > 0) {
                computerId = computer.value(0, QStringLiteral("ID"));
                computerName = computer.value(0, QStringLiteral("ComputerName"));
            }
        }
        auto col = [&](const char* name) { return account.value(row, QString::fromLatin1(name)); };
        // Readers find the fields by position. The first fourteen are the same in both forms, the
        // eighth being an empty text in the password's place. A tourist record then has
        // AllowPhoneCalls as its fifteenth and last field; the other form has LastComputer
        // fifteenth, AllowPhoneCalls sixteenth, and eighteen fields in all.
        QVariantList fields{col("AccountID"), col("OwnerID"), computerId, col("LastName"), col("FirstName"),
            col("UserName"), col("RootCafe"), QString(), col("AccountType"), col("AccountAmount"), computerName,
            col("LoggedIn"), col("LastLogin"), col("DateExpiring")};
        if (tourist)
            fields << col("AllowPhoneCalls");
        else
            fields << col("LastComputer") << col("AllowPhoneCalls") << col("Enabled") << col("CurrentRate");
        records << RecordString::fromValues(fields);
    }
    return records;
}

// Another account of the cafe has the name already.
bool accountNameTaken(Database& db, const QString& userName, const QVariant& rootCafe, int exceptId)
{
    // exceptId leaves the edited account out of the search, so saving it under its own name is no
    // clash. The name's values come first in the list because its condition stands first in the
    // SQL. Callers lock Tbl_Accounts before asking, as the answer could otherwise be outdated by
    // the time they write.
    const keys::Match name = keys::accountNameIs(userName);
    return db.query(QStringLiteral("SELECT ID FROM Tbl_Accounts WHERE ") + name.sql
                        + QStringLiteral(" AND RootCafe = ? AND ID <> ?"),
               name.values + QVariantList{rootCafe, exceptId})
               .rowCount()
        > 0;
}


// Why a negative payment (money handed back) beside a top-up is refused.
QString negativePaymentText()
{
    return QStringLiteral("Eine negative Zahlung gibt Geld zurück: sie darf nicht mehr zurückgeben, als diese Änderung "
                          "vom Account abzieht. Es wurde nichts gebucht.");
}




// The workstation bills the types by their one spelling; another is kept as given.
QString accountTypeSpelling(const QString& type)
{
    // "flat" and "Flat" both become "FLAT", while a type outside these two passes through
    // unchanged and raises no error.
    for (const QLatin1String known : {QLatin1String("FLAT"), QLatin1String("DYNAMIC")})
        if (type.compare(known, Qt::CaseInsensitive) == 0)
            return known;
    return type;
}

// Throws when a text is refused, and callers run it before they open the database. changeAccountAs
// calls it just for a changed name and passes an empty RootCafe, because the cafe is not among the
// columns it writes.
void requireAccountTextsFit(const QString& UserName, const QString& RootCafe, const QString& LastComputer)
{
    // An account without a name would open a session for an empty login.
    session::requireName("UserName", UserName);
    session::requireTextFits(
        "Tbl_Accounts", {{"UserName", UserName}, {"RootCafe", RootCafe}, {"LastComputer", LastComputer}});
}

// A balance and a rate as the counter's boxes take them.
void requireAccountMoney(double AccountAmount, double CurrentRate)
{
    session::requireAmount(AccountAmount, "AccountAmount");
    session::requireAmount(CurrentRate, "CurrentRate");
}



void removeAccounts(Database& db, const IdSet& ids, bool FlagDelete)
{
    // A flagged account stays in the table until deleteBalanceDeleteNext removes it; without the
    // flag the row goes at once. ids.sql completes the condition after "ID" and ids.value is its
    // one bound value, so the same code serves a single account and a batch.
    if (FlagDelete)
        db.exec(QStringLiteral("UPDATE Tbl_Accounts SET DeleteNext = ?, BalanceNext = ? WHERE ID %1").arg(ids.sql),
            {yes(), yes(), ids.value});
    else {
        // The session marks are kept before the DELETE, since the condition can no longer find the
        // accounts once their rows are gone.
        keepSessionMarksOfAccounts(db, QStringLiteral("ID %1").arg(ids.sql), {ids.value});
        db.exec(QStringLiteral("DELETE FROM Tbl_Accounts WHERE ID %1").arg(ids.sql), {ids.value});
    }
}

// A log-out at the counter also ends the account's session in the computer log.
void logOutAccounts(Database& db, const QString& where, const QVariantList& ids)
{
    session::logOutAccounts(db, where, ids, session::SessionClock(session::TimeSource::Host));
}



// An account row, refused when its name is taken in its cafe; inside the caller's transaction.
qint64 insertAccount(Database& db, const QString& UserName, const QString& RootCafe, const QString& hash,
    const QString& AccountType, double AccountAmount, double CurrentRate, qint64 UserID, const QString& LastComputer,
    bool AllowPhoneCalls, bool Enabled, int ExpiryDays)
{
    // The lock comes before the search for the name. Without it two callers could both find the
    // name free in the same cafe and both insert it.
    lockAgainstWriters(db, QStringLiteral("Tbl_Accounts"));
    const keys::Match name = keys::accountNameIs(UserName);
    if (db.query(QStringLiteral("SELECT ID FROM Tbl_Accounts WHERE ") + name.sql + QStringLiteral(" AND RootCafe = ?"),
              name.values + QVariantList{RootCafe})
            .rowCount()
        > 0)
        raise(Err::ERR_ACCOUNT_EXISTS);
    const QDateTime now = cafe::Clock::current().now();
    // An expiry of 0 days means the account never expires; a negative one lies in the past.
    const QVariant expiring = ExpiryDays != 0 ? QVariant(now.addDays(ExpiryDays)) : QVariant();
    // The folded name is stored beside the name as typed, and whoever writes UserName has to write
    // UserNameKey with it, as updateAccountAs and changeAccountAs do. A new account starts logged
    // out and with BalanceNext set. The sixteen values are bound by position, so a new column
    // needs its value at the same place.
    return db.insert(QStringLiteral("INSERT INTO Tbl_Accounts (UserID, UserName, UserNameKey, RootCafe, PassWord, "
                                    "AccountType, AccountAmount, LoggedIn, CurrentRate, DateCreated, DateExpiring, "
                                    "LastComputer, AllowPhoneCalls, Enabled, DateLastModified, BalanceNext) "
                                    "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
        {UserID, UserName, keys::folded(UserName), RootCafe, hash, accountTypeSpelling(AccountType),
            session::money(AccountAmount), no(), session::money(CurrentRate), now, expiring, LastComputer,
            AllowPhoneCalls, Enabled, now, yes()});
}

} // namespace

// ---- Account queries -------------------------------------------------------------------------------------

void clsDataAccess::getAccounts(const QString& DatabaseName, int SecurityLevel, ResultTable& Accounts, int Mode,
    bool /*GetComputers*/)
{
    guardedRead(QStringLiteral("ReadAccount"), SecurityLevel, DatabaseName, [&](Database& db) {
        // The caller's table is emptied first, so a query that throws leaves no rows of an earlier
        // call in it.
        Accounts = ResultTable();
        Accounts = accountList(db, Mode);
    });
}

void clsDataAccess::getAccountsOLD(const QString& /*DatabaseName*/, int /*SecurityLevel*/, int /*Mode*/)
{
}

QStringList clsDataAccess::getAccountByID(const QString& DatabaseName, int SecurityLevel, int AccountID)
{
    return guardedRead(QStringLiteral("ReadAccount"), SecurityLevel, DatabaseName,
        [&](Database& db) { return accountRecords(db, AccountID, false); });
}

QStringList clsDataAccess::getTouristAccountByID(const QString& DatabaseName, int SecurityLevel, int AccountID)
{
    return guardedRead(QStringLiteral("ReadAccount"), SecurityLevel, DatabaseName,
        [&](Database& db) { return accountRecords(db, AccountID, true); });
}

// Finds accounts by the beginning of their name, in every cafe: "Ann" is searched as "Ann%". The
// empty column name in the list makes recordOf put an empty field where the password would stand,
// although the query reads the whole row.
QStringList clsDataAccess::getAccountByUserName(const QString& DatabaseName, const QString& UserName)
{
    return withDatabase(DatabaseName, [&](Database& db) {
        const keys::Match name = keys::accountNameLike(db, UserName + QLatin1Char('%'));
        return recordsOf(db.query(QStringLiteral("SELECT * FROM Tbl_Accounts WHERE ") + name.sql
                                      + QStringLiteral(" ORDER BY UserName ASC NULLS FIRST, ID"),
                             name.values),
            {QStringLiteral("ID"), QStringLiteral("UserID"), QStringLiteral("UserName"), QString(),
                QStringLiteral("LastLogin"), QStringLiteral("AccountType"), QStringLiteral("CurrentRate"),
                QStringLiteral("AccountAmount"), QStringLiteral("LoggedIn"), QStringLiteral("LastComputer"),
                QStringLiteral("AllowPhoneCalls")});
    });
}

double clsDataAccess::getAccountAmount(const QString& DatabaseName, int AccountID)
{
    return withDatabase(DatabaseName, [&](Database& db) { return shared::accountAmount(db, AccountID); });
}

// Looks in all cafes, unlike accountNameTaken, which asks about one. A name can therefore exist
// here and still be free for a new account in another cafe.
bool clsDataAccess::existsAccount(const QString& DatabaseName, const QString& UserName)
{
    return ownErrorOnFailure(Err::ERR_UNKNOWN, [&] {
        return withDatabase(DatabaseName, [&](Database& db) {
            const keys::Match name = keys::accountNameIs(UserName);
            return db.query(QStringLiteral("SELECT ID FROM Tbl_Accounts WHERE ") + name.sql, name.values).rowCount() > 0;
        });
    });
}

bool clsDataAccess::hasUserAccount(const QString& DatabaseName, int UserID)
{
    return withDatabase(DatabaseName, [&](Database& db) {
        return db.query(QStringLiteral("SELECT ID FROM Tbl_Accounts WHERE UserID = ?"), {UserID}).rowCount() > 0;
    });
}

// An unknown name gives 0 without an error, and a name used in several cafes gives the lowest ID.
// The two lookups that follow treat these cases differently, so they cannot replace each other.
int clsDataAccess::getAccountID(const QString& DatabaseName, const QString& UserName)
{
    return ownErrorOnFailure(Err::ERR_ACCOUNT_ID_NOT_READ, [&] {
        return withDatabase(DatabaseName, [&](Database& db) {
            const keys::Match name = keys::accountNameIs(UserName);
            const ResultTable t =
                db.query(QStringLiteral("SELECT ID FROM Tbl_Accounts WHERE ") + name.sql + QStringLiteral(" ORDER BY ID"),
                    name.values);
            return t.rowCount() == 0 ? 0 : t.value(0, 0).toInt();
        });
    });
}

// Three outcomes: exactly one match gives its ID, several give 0, and none raises an error. A
// caller therefore has to read 0 as "ambiguous" here, where getAccountID means "unknown" by it.
int clsDataAccess::getAccountIDbyUserName(const QString& DatabaseName, const QString& UserName)
{
    return ownErrorOnFailure(Err::ERR_ACCOUNT_ID_NOT_READ, [&] {
        return withDatabase(DatabaseName, [&](Database& db) {
            const keys::Match name = keys::accountNameIs(UserName);
            const ResultTable t = db.query(QStringLiteral("SELECT ID FROM Tbl_Accounts WHERE ") + name.sql, name.values);
            if (t.rowCount() == 0)
                raise(Err::ERR_ACCOUNT_ID_NOT_READ);
            // A name used in several cafes names no single account.
            return t.rowCount() == 1 ? t.value(0, 0).toInt() : 0;
        });
    });
}

// With the cafe given, a name is expected once, as insertAccount and accountNameTaken refuse a
// second one. No match raises an error instead of returning 0.
int clsDataAccess::getAccountIDbyUserNameInCafe(const QString& DatabaseName, const QString& UserName,
    const QString& RootCafe)
{
    return ownErrorOnFailure(Err::ERR_ACCOUNT_ID_NOT_READ, [&] {
        return withDatabase(DatabaseName, [&](Database& db) {
            const keys::Match name = keys::accountNameIs(UserName);
            const ResultTable t = db.query(QStringLiteral("SELECT ID FROM Tbl_Accounts WHERE ") + name.sql
                    + QStringLiteral(" AND RootCafe = ? ORDER BY ID"),
                name.values + QVariantList{RootCafe});
            if (t.rowCount() == 0)
                raise(Err::ERR_ACCOUNT_ID_NOT_READ);
            return t.value(0, 0).toInt();
        });
    });
}

// Gives 0 both for a customer without an account and for one with several; hasUserAccount tells
// the two apart.
int clsDataAccess::getAccountIDbyUserID(const QString& DatabaseName, int UserID)
{
    return ownErrorOnFailure(Err::ERR_ACCOUNT_ID_NOT_READ, [&] {
        return withDatabase(DatabaseName, [&](Database& db) {
            const ResultTable t = db.query(QStringLiteral("SELECT ID FROM Tbl_Accounts WHERE UserID = ?"), {UserID});
            return t.rowCount() == 1 ? t.value(0, 0).toInt() : 0;
        });
    });
}

int clsDataAccess::countFreeAccounts(const QString& DatabaseName)
{
    return ownErrorOnFailure(Err::ERR_ACCOUNT_COUNT_FAILED, [&] {
        return withDatabase(DatabaseName, [&](Database& db) {
            // Free means an owner of 0. Mode 1 of accountList goes further and also lists accounts
            // whose UserID names a customer who no longer exists, so that list can be longer than
            // this count.
            return db.scalar(QStringLiteral("SELECT COUNT(*) AS N FROM Tbl_Accounts WHERE UserID = 0")).toInt();
        });
    });
}

int clsDataAccess::countUsersLoggedIn(const QString& DatabaseName)
{
    // A failed read is answered with 0, so 0 does not prove that nobody is logged in. Accounts are
    // counted, not customers: one customer with two logged-in accounts counts twice.
    return answerOnFailure(0, [&] {
        return withDatabase(DatabaseName, [&](Database& db) {
            return db.scalar(QStringLiteral("SELECT COUNT(*) AS N FROM Tbl_Accounts WHERE LoggedIn = ?"), {yes()})
                .toInt();
        });
    });
}

// ---- Customer and account changes ------------------------------------------------------------------------

void clsDataAccess::updateUserLogOut(const QString& DatabaseName, int SecurityLevelWrite, int UserID)
{
    guardedWrite(QStringLiteral("EditAccount"), SecurityLevelWrite, DatabaseName,
        [&](Database& db) { logOutAccounts(db, QStringLiteral("UserID = ?"), {UserID}); });
}

void clsDataAccess::updateAccountLogOut(const QString& DatabaseName, int SecurityLevelWrite, int AccountID)
{
    guardedWrite(QStringLiteral("EditAccount"), SecurityLevelWrite, DatabaseName,
        [&](Database& db) { logOutAccounts(db, QStringLiteral("ID = ?"), {AccountID}); });
}

void clsDataAccess::updateAccountLogOutBatch(const QString& DatabaseName, int SecurityLevelWrite,
    const QVariantList& AccountCollection)
{
    run([&] {
        requireAction(QStringLiteral("EditAccount"), SecurityLevelWrite);
        // The IDs are read from the collection before the database is opened, so a bad entry stops
        // the whole batch before any account is logged out. The set and the log-out then share one
        // transaction: either the whole batch is stored or none of it.
        const QList<int> ids = batchIds(AccountCollection);
        Database db = openDatabase(DatabaseName);
        Transaction tx(db);
        const IdSet set = idSet(db, ids);
        logOutAccounts(db, QStringLiteral("ID %1").arg(set.sql), {set.value});
        tx.commit();
    });
}

// Writes the given fields as they are, including the balance as an absolute amount.
// changeAccountAs instead compares with what the editor had opened and adds a difference to the
// balance. An empty DateExpiring stores NULL, so the account then never expires.
void clsDataAccess::updateAccountAs(int SecurityLevelWrite, const QString& DatabaseName, int AccountID,
    const QString& UserName, const QString& RootCafe, const QString& Password, double AccountAmount,
    const QString& AccountType, double CurrentRate, bool LoggedIn, const QString& LastComputer, bool AllowPhoneCalls,
    bool Enabled, const QString& DateExpiring)
{
    run([&] {
        // The expiry date is read before anything else; its time of day is dropped.
        QVariant expiring;
        if (!DateExpiring.isEmpty()) {
            QDateTime parsed;
            if (!parseDateTimeText(DateExpiring, &parsed))
                throw ConversionError(DateExpiring);
            expiring = QDateTime(parsed.date(), QTime(0, 0));
        }
        requireAction(QStringLiteral("EditAccount"), SecurityLevelWrite);
        requireAccountMoney(AccountAmount, CurrentRate);
        requireAccountTextsFit(UserName, RootCafe, LastComputer);
        // An empty password box keeps the stored password.
        const QString hash = Password.isEmpty() ? QString() : PasswordHash::hash(Password);
        // The password was hashed above, before the database is opened, so Tbl_Accounts is not
        // locked while the hash is computed.
        Database db = openDatabase(DatabaseName);
        Transaction tx(db);
        lockAgainstWriters(db, QStringLiteral("Tbl_Accounts"));
        if (accountNameTaken(db, UserName, RootCafe, AccountID))
            raise(Err::ERR_ACCOUNT_EXISTS);
        // The twelve values stand in the order of the placeholders in the statement below. The
        // password, if there is one, and then the ID are appended to both the SQL and this list,
        // and the two have to grow in step.
        QVariantList params{UserName, keys::folded(UserName), session::money(AccountAmount),
            accountTypeSpelling(AccountType), session::money(CurrentRate), LoggedIn, LastComputer, AllowPhoneCalls,
            Enabled, expiring, cafe::Clock::current().now(), yes()};
        QString sql = QStringLiteral("UPDATE Tbl_Accounts SET UserName = ?, UserNameKey = ?, AccountAmount = ?, "
                                     "AccountType = ?, "
                                     "CurrentRate = ?, LoggedIn = ?, LastComputer = ?, AllowPhoneCalls = ?, Enabled = ?, "
                                     "DateExpiring = ?, DateLastModified = ?, BalanceNext = ?");
        if (!hash.isEmpty()) {
            sql += QStringLiteral(", PassWord = ?");
            params << hash;
        }
        sql += QStringLiteral(" WHERE ID = ?");
        params << AccountID;
        db.exec(sql, params);
        tx.commit();
    });
}

namespace {

// A payout refused because the balance is no longer the one the editor showed: nothing is stored, and the
// employee is told what the account holds now.
[[noreturn]] void refuseChangedBalance(Database& db, int AccountID)
{
    // Runs after the UPDATE matched no row and before any commit. The balance is read afresh,
    // because the amount the editor sent is just what turned out to be outdated.
    const QVariant now = db.scalar(QStringLiteral("SELECT AccountAmount FROM Tbl_Accounts WHERE ID = ?"), {AccountID});
    raise(Err::ERR_ACCOUNT_CHANGED_MEANWHILE,
        QStringLiteral("Der Kontostand wurde geändert, während Sie das Account bearbeitet haben; er beträgt jetzt %1. "
                       "Es wurde nichts gespeichert und nichts ausgezahlt; öffnen Sie das Account erneut.")
            .arg(Regional::currencyText(now.toDouble())));
}

// A top-up that would take the balance past the limit: nothing is stored, and the employee is told what the account
// holds now.
[[noreturn]] void refuseBalanceOverLimit(Database& db, int AccountID)
{
    // The message names the limit and the present balance, so the employee can work out what may
    // still be added.
    const QVariant now = db.scalar(QStringLiteral("SELECT AccountAmount FROM Tbl_Accounts WHERE ID = ?"), {AccountID});
    throw EngineError(session::ERR_INVALID_ARGUMENT,
        QStringLiteral("AccountAmount: Der Kontostand darf höchstens %1 sein; er beträgt jetzt %2. Es wurde nichts "
                       "gespeichert.")
            .arg(Regional::currencyText(TypedAmount::maximum), Regional::currencyText(now.toDouble())));
}

// What makes an account's fields and a payment the write they are, for its key.
QVariantList accountFieldValues(const AccountFields& f)
{
    // Amounts go in as session::money gives them, the form in which they are also written. A field
    // added to AccountFields has to be added here as well; otherwise two writes that differ in
    // that field alone would look like the same write under one key.
    return {f.userName, f.accountType, session::money(f.currentRate), f.loggedIn, f.lastComputer, f.allowPhoneCalls,
        f.enabled, f.dateExpiring, session::money(f.accountAmount)};
}

QVariantList paymentValues(const TopUpPayment& p)
{
    // The payment's key is left out because it is handed to keyedWrite separately.
    return {p.employeeID, p.paymentForm, session::money(p.amount), p.specialOffer};
}

// An editor's expiry text as the day it is stored with; none for an empty text.
QVariant expiryDay(const QString& text)
{
    if (text.isEmpty())
        return {};
    QDateTime parsed;
    if (!parseDateTimeText(text, &parsed))
        throw ConversionError(text);
    return QDateTime(parsed.date(), QTime(0, 0));
}

} // namespace

// Saves an editor's changes together with an optional top-up or payout. Opened holds what the
// editor showed and Edited what it holds now; just the differences are written, and a field that
// was changed in the database meanwhile refuses the save. The balance moves by AmountAdded and is
// not set from Edited. Returns the payment's ID, or 0 when there was no payment.
int clsDataAccess::changeAccountAs(int SecurityLevelWrite, const QString& DatabaseName, int AccountID,
    const AccountFields& Opened, const AccountFields& Edited, const QString& Password, double AmountAdded,
    const std::optional<TopUpPayment>& Payment, const QString& WriteKey)
{
    // With a payment its own key identifies the write, and WriteKey is not looked at. A caller who
    // repeats a save has to repeat it under the same key.
    const QString& key = Payment ? Payment->key : WriteKey;
    return run([&] {
        const QVariant openedExpiry = expiryDay(Opened.dateExpiring);
        const QVariant editedExpiry = expiryDay(Edited.dateExpiring);
        requireAction(QStringLiteral("EditAccount"), SecurityLevelWrite);
        // NaN is unequal to everything, itself included, and would upset the comparisons that
        // follow, so numbers that are not finite are stopped first.
        for (double value : {Opened.currentRate, Edited.currentRate, Opened.accountAmount})
            requireFinite(value, "AccountAmount");
        session::requireAmount(AmountAdded, "AccountAmount", true);
        // Like the name, the rate is checked only when the employee changed it.
        if (session::money(Edited.currentRate) != session::money(Opened.currentRate))
            session::requireAmount(Edited.currentRate, "CurrentRate");
        // The sign is taken after rounding to money, so an amount that rounds to zero is neither a
        // payout here nor a raise further down, and adds no condition to the UPDATE.
        const bool paysOut = session::money(AmountAdded) < 0;
        // The name is written, and so checked, only when the employee changed it: an account stored nameless by an
        // earlier version can still be topped up.
        if (Edited.userName != Opened.userName)
            requireAccountTextsFit(Edited.userName, QString(), Edited.lastComputer);
        else
            session::requireTextFits("Tbl_Accounts", {{"LastComputer", Edited.lastComputer}});
        if (Payment) {
            session::requireAmount(Payment->amount, "Amount", true);
            if (isReservedPaymentForm(Payment->paymentForm))
                raise(Err::ERR_SELF_PAYMENT);
            // Money handed back leaves the account: no more of it than the save takes off.
            const double paid = session::money(Payment->amount);
            // With AmountAdded at -5.00, a payment of -5.00 passes and one of -6.00 is refused.
            // With AmountAdded at +5.00 the bound is 0, so every negative payment is refused: the
            // account gains while money is handed out.
            if (paid < 0 && paid < session::money(std::min(AmountAdded, 0.0)))
                raise(Err::ERR_INSUFFICIENT_FUNDS, negativePaymentText());
        }
        requireWriteKey(key);
        const QString hash = Password.isEmpty() ? QString() : PasswordHash::hash(Password);
        Database db = openDatabase(DatabaseName);
        Transaction tx(db);
        // From here on the name check, the comparison with the stored row and the UPDATE see the
        // same accounts, as the lock keeps other writers out between them.
        lockAgainstWriters(db, QStringLiteral("Tbl_Accounts"));
        // The first try of this top-up is stored: nothing is booked again, nor is a change of it refused.
        QVariantList values = QVariantList{AccountID} + accountFieldValues(Opened) + accountFieldValues(Edited)
            + QVariantList{session::money(AmountAdded), !Password.isEmpty()};
        // The values hold whether a password was typed, not the password itself. The payment's
        // values are appended, so a save with a payment differs from the same save without one.
        if (Payment)
            values += paymentValues(*Payment);
        const KeyedOutcome outcome = keyedWrite(db, {key, QStringLiteral("changeAccountAs"), values}, [&]() -> qint64 {
            const ResultTable stored = db.query(
                QStringLiteral("SELECT UserName, RootCafe, AccountType, LoggedIn, LastComputer, "
                               "AllowPhoneCalls, Enabled, DateExpiring FROM Tbl_Accounts WHERE ID = ?"),
                {AccountID});
            // An account deleted since the editor opened it counts as changed meanwhile. Past this
            // point the row is known to exist, which the reading of the UPDATE's row count relies
            // on.
            if (stored.rowCount() == 0)
                raise(Err::ERR_ACCOUNT_CHANGED_MEANWHILE);
            using Kind = EditorChanges::Kind;
            // Each field is given as stored, as opened and as edited. Comparing the first two
            // shows a change by someone else, comparing the last two shows a change by the
            // employee. Nothing is written until all fields have been collected and
            // refuseConflicts has passed.
            EditorChanges changes;
            changes.add(QStringLiteral("UserName"), Kind::Text, stored.value(0, "UserName"), Opened.userName,
                Edited.userName);
            // The folded key belongs to the name just added and has to change with it, or lookups
            // by name would go on finding the account under its old name.
            changes.alongside(QStringLiteral("UserNameKey"), keys::folded(Edited.userName));
            changes.add(QStringLiteral("AccountType"), Kind::Text, stored.value(0, "AccountType"), Opened.accountType,
                accountTypeSpelling(Edited.accountType));
            // The rate is given without its stored value, which the SELECT above does not read, so
            // a rate changed meanwhile is not reported as a conflict.
            changes.addDerived(QStringLiteral("CurrentRate"), Kind::Number, session::money(Opened.currentRate),
                session::money(Edited.currentRate));
            changes.add(QStringLiteral("LoggedIn"), Kind::Truth, stored.value(0, "LoggedIn"), Opened.loggedIn,
                Edited.loggedIn);
            changes.add(QStringLiteral("LastComputer"), Kind::Text, stored.value(0, "LastComputer"),
                Opened.lastComputer, Edited.lastComputer);
            changes.add(QStringLiteral("AllowPhoneCalls"), Kind::Truth, stored.value(0, "AllowPhoneCalls"),
                Opened.allowPhoneCalls, Edited.allowPhoneCalls);
            changes.add(QStringLiteral("Enabled"), Kind::Truth, stored.value(0, "Enabled"), Opened.enabled,
                Edited.enabled);
            // Compared as days, because insertAccount stores an expiry with the time of day at
            // which the account was created, while the opened and edited values are midnights.
            changes.add(QStringLiteral("DateExpiring"), Kind::Day, stored.value(0, "DateExpiring"), openedExpiry,
                editedExpiry);
            EditorChanges::refuseConflicts(Err::ERR_ACCOUNT_CHANGED_MEANWHILE, {&changes});
            // The name is looked up just when it is about to be written, and in the cafe of the
            // stored row, since the editor's fields carry no cafe.
            if (changes.writes(QStringLiteral("UserName"))
                && accountNameTaken(db, Edited.userName, stored.value(0, "RootCafe"), AccountID))
                raise(Err::ERR_ACCOUNT_EXISTS);
            // The balance by difference, in the same statement: what the workstations booked meanwhile stays booked.
            QString sql =
                QStringLiteral("UPDATE Tbl_Accounts SET AccountAmount = %1, DateLastModified = ?, BalanceNext = ?")
                    .arg(session::moneySql(QStringLiteral("AccountAmount + ?")))
                + changes.setClause();
            // The order follows the placeholders: the difference, the date and the flag, then the
            // changed columns, then the password, the ID and the values of the conditions appended
            // below. Moving a piece of SQL means moving its values too.
            QVariantList params = QVariantList{AmountAdded, cafe::Clock::current().now(), yes()} + changes.values();
            if (!hash.isEmpty()) {
                sql += QStringLiteral(", PassWord = ?");
                params << hash;
            }
            sql += QStringLiteral(" WHERE ID = ?");
            params << AccountID;
            // Money paid out is what the employee saw on the account: a minute booked or a second payout since refuses
            // it, and the balance never pays out more than it holds.
            if (paysOut) {
                // Two conditions guard a payout: the balance must equal the opened one, and it
                // must not fall below zero. Opened at 10.00 with -4.00 added, a stored 10.00
                // becomes 6.00. If a workstation has booked it down to 9.50 meanwhile, the
                // difference is -0.50, no row matches and nothing is written. The two values are
                // appended in the order of the two placeholders.
                sql += QStringLiteral(" AND %1 = 0 AND %2 >= 0")
                           .arg(session::moneySql(QStringLiteral("AccountAmount - ?")),
                               session::moneySql(QStringLiteral("AccountAmount + ?")));
                params << Opened.accountAmount << AmountAdded;
            }
            // The limit holds for the balance the top-up makes, tested where it is raised: two top-ups together
            // cannot take it past the limit either.
            const bool raises = session::money(AmountAdded) > 0;
            // With a stored balance 5.00 below the limit, adding 5.00 passes and adding 10.00
            // matches no row.
            if (raises) {
                sql += QStringLiteral(" AND %1 <= ?").arg(session::moneySql(QStringLiteral("AccountAmount + ?")));
                params << AmountAdded << TypedAmount::maximum;
            }
            // The row was found above, so a count of 0 means that a condition added for the payout
            // or the raise failed. An amount cannot be both, so just one of the two refusals can
            // apply. Both throw, which keeps the payment below from being booked without its
            // change of balance.
            if (db.exec(sql, params) == 0) {
                if (paysOut)
                    refuseChangedBalance(db, AccountID);
                if (raises)
                    refuseBalanceOverLimit(db, AccountID);
            }
            // The payment is booked in the same transaction as the balance, so neither is stored
            // without the other. Its ID becomes the outcome kept under the key, and a repeated
            // save gets the same ID back.
            return Payment ? bookAccountPayment(db, AccountID, Payment->employeeID, Payment->paymentForm,
                                 Payment->amount, Payment->specialOffer)
                           : 0;
        });
        // Every refusal above leaves by an exception and so never reaches this commit.
        tx.commit();
        return int(outcome.id);
    });
}

void clsDataAccess::createAccountAs(int SecurityLevelWrite, const QString& DatabaseName, const QString& UserName,
    const QString& RootCafe, const QString& Password, const QString& AccountType, double AccountAmount,
    double CurrentRate, int UserID, const QString& LastComputer, int AllowPhoneCalls, bool Enabled, int ExpiryDays,
    const QString& WriteKey)
{
    run([&] {
        requireAction(QStringLiteral("CreateAccount"), SecurityLevelWrite);
        requireAccountMoney(AccountAmount, CurrentRate);
        requireAccountTextsFit(UserName, RootCafe, LastComputer);
        requireWriteKey(WriteKey);
        // Checks and hashing come before the database is opened, so refused input never gets as
        // far as a lock.
        const QString hash = PasswordHash::hash(Password);
        Database db = openDatabase(DatabaseName);
        // The first try under this key stored the account: a retry whose answer was lost is no taken name.
        const KeyedWriteOf of{WriteKey, QStringLiteral("createAccountAs"),
            {UserName, RootCafe, AccountType, session::money(AccountAmount), session::money(CurrentRate), UserID,
                LastComputer, AllowPhoneCalls != 0, Enabled, ExpiryDays}};
        // insertAccount raises ERR_ACCOUNT_EXISTS for a taken name. Within the keyed write this
        // happens on a first try alone; a repeat under the same key is answered before the name is
        // looked up and so does not collide with its own account.
        keyedWrite(db, of, [&] {
            return insertAccount(db, UserName, RootCafe, hash, AccountType, AccountAmount, CurrentRate, UserID,
                LastComputer, AllowPhoneCalls != 0, Enabled, ExpiryDays);
        });
    });
}

// Creates a customer and his account in one step and therefore asks for both rights. Returns the
// account's ID and hands out the customer's in UserID, which is set after the write has succeeded;
// on an exception the caller's value is unchanged.
int clsDataAccess::createGuestAccountAs(int SecurityLevelWrite, const QString& DatabaseName, const QString& UserName,
    const QString& RootCafe, const QString& Password, const QString& AccountType, double AccountAmount,
    double CurrentRate, int ExpiryDays, int& UserID, const QString& WriteKey)
{
    return run([&] {
        requireAction(QStringLiteral("CreateUser"), SecurityLevelWrite);
        requireAction(QStringLiteral("CreateAccount"), SecurityLevelWrite);
        requireAccountMoney(AccountAmount, CurrentRate);
        requireAccountTextsFit(UserName, RootCafe, QString());
        requireWriteKey(WriteKey);
        const QString hash = PasswordHash::hash(Password);
        const QString none;
        Database db = openDatabase(DatabaseName);
        // A customer without his account is never left behind: both in the keyed write's one transaction.
        // The first try under this key stored the guest with his money: he is answered, not stored again.
        const KeyedWriteOf of{WriteKey, QStringLiteral("createGuestAccountAs"),
            {UserName, RootCafe, AccountType, session::money(AccountAmount), session::money(CurrentRate),
                ExpiryDays}};
        qint64 user = 0;
        const KeyedOutcome outcome = keyedWrite(db, of, [&] {
            // The user name serves as first and last name, the mark by which mode 4 of accountList
            // recognises a guest. The customer comes first because the account needs his ID.
            user = insertUser(
                db, userValues(UserName, UserName, none, none, none, none, none, none, none, none, none, none));
            return insertAccount(db, UserName, RootCafe, hash, AccountType, AccountAmount, CurrentRate, user, none,
                true, true, ExpiryDays);
        });
        // On a repeat the write above did not run and `user` is still 0, so the owner is read from
        // the account stored the first time. If that account has been deleted since, UserID
        // becomes 0 while the account's ID is still returned.
        if (outcome.storedBefore) {
            const ResultTable first
                = db.query(QStringLiteral("SELECT UserID FROM Tbl_Accounts WHERE ID = ?"), {outcome.id});
            user = first.rowCount() == 1 ? first.value(0, 0).toInt() : 0;
        }
        UserID = int(user);
        return int(outcome.id);
    });
}

// Stores a guest from an editor's fields, with a payment if one was taken. The return value is the
// payment's ID, or 0 without a payment; the customer and the account come back through UserID and
// AccountID. The payment is booked beside the opening balance and not added to it:
// Guest.accountAmount is stored as given.
int clsDataAccess::storeGuestAs(int SecurityLevelWrite, const QString& DatabaseName, const AccountFields& Guest,
    const QString& RootCafe, const QString& Password, const std::optional<TopUpPayment>& Payment, int& UserID,
    int& AccountID, const QString& WriteKey)
{
    return run([&] {
        const QVariant expiring = expiryDay(Guest.dateExpiring);
        requireAction(QStringLiteral("CreateUser"), SecurityLevelWrite);
        requireAction(QStringLiteral("CreateAccount"), SecurityLevelWrite);
        requireAccountMoney(Guest.accountAmount, Guest.currentRate);
        requireAccountTextsFit(Guest.userName, RootCafe, Guest.lastComputer);
        if (Payment) {
            // The payment is checked before anything is opened; bookAccountPayment would refuse
            // the reserved form too, but just after the customer and the account had been
            // inserted.
            session::requireAmount(Payment->amount, "Amount");
            if (isReservedPaymentForm(Payment->paymentForm))
                raise(Err::ERR_SELF_PAYMENT);
        }
        // Paid, the guest is stored under his payment's key with its ID; unpaid, under WriteKey with his account's.
        const QString key = Payment ? Payment->key : WriteKey;
        requireWriteKey(key);
        const QString hash = PasswordHash::hash(Password);
        const QString none;
        Database db = openDatabase(DatabaseName);
        // The first try under this key stored the guest: it is answered, nothing is stored again.
        QVariantList values = accountFieldValues(Guest) + QVariantList{RootCafe};
        // RootCafe is added to the values because accountFieldValues does not contain it, and the
        // same guest name in another cafe is a different write.
        if (Payment)
            values += paymentValues(*Payment);
        qint64 user = 0;
        qint64 account = 0;
        const KeyedOutcome outcome = keyedWrite(db, {key, QStringLiteral("storeGuestAs"), values}, [&]() -> qint64 {
            user = insertUser(db,
                userValues(Guest.userName, Guest.userName, none, none, none, none, none, none, none, none, none, none));
            account = insertAccount(db, Guest.userName, RootCafe, hash, Guest.accountType, Guest.accountAmount,
                Guest.currentRate, user, Guest.lastComputer, Guest.allowPhoneCalls, Guest.enabled, 0);
            // insertAccount takes an expiry as a number of days from now, while the editor gives a
            // day. It is therefore called with 0, which stores no expiry, and the exact day is set
            // here; a null leaves the account without one.
            db.exec(QStringLiteral("UPDATE Tbl_Accounts SET DateExpiring = ? WHERE ID = ?"), {expiring, account});
            if (!Payment)
                return account;
            return bookAccountPayment(db, int(account), Payment->employeeID, Payment->paymentForm, Payment->amount,
                Payment->specialOffer);
        });
        // The ID kept under the key is the payment's for a paid guest and the account's otherwise,
        // so the search starts in the matching table. Both queries give the account first and the
        // customer second, which lets one piece of code read either. If the row has been deleted
        // since, AccountID and UserID keep the values the caller passed in.
        if (outcome.storedBefore) {
            const ResultTable first = Payment
                ? db.query(QStringLiteral("SELECT AccountID, UserID FROM Tbl_Payments WHERE ID = ?"), {outcome.id})
                : db.query(QStringLiteral("SELECT ID, UserID FROM Tbl_Accounts WHERE ID = ?"), {outcome.id});
            if (first.rowCount() == 1) {
                AccountID = first.value(0, 0).toInt();
                UserID = first.value(0, 1).toInt();
            }
            return Payment ? int(outcome.id) : 0;
        }
        UserID = int(user);
        AccountID = int(account);
        return Payment ? int(outcome.id) : 0;
    });
}

void clsDataAccess::deleteBalanceDeleteNext(int SecurityLevelWrite, const QString& DatabaseName)
{
    guardedWrite(QStringLiteral("DeleteUser"), SecurityLevelWrite, DatabaseName, [&](Database& db) {
        Transaction tx(db);
        // Marks first, while the flagged accounts can still be found, then the accounts, then the
        // customers. One transaction covers all three steps, so a failure midway leaves the flags
        // in place and the next run can repeat the work.
        keepSessionMarksOfAccounts(db, QStringLiteral("DeleteNext = ?"), {yes()});
        db.exec(QStringLiteral("DELETE FROM Tbl_Accounts WHERE DeleteNext = ?"), {yes()});
        db.exec(QStringLiteral("DELETE FROM Tbl_Users WHERE DeleteNext = ?"), {yes()});
        tx.commit();
    });
}

void clsDataAccess::deleteAccountAs(int SecurityLevelWrite, const QString& DatabaseName, int AccountID,
    bool FlagDelete)
{
    // The single account goes through the same set form as a batch, so both deletions follow
    // removeAccounts in flagging or deleting.
    guardedWrite(QStringLiteral("DeleteAccount"), SecurityLevelWrite, DatabaseName,
        [&](Database& db) { removeAccounts(db, idSet(db, {AccountID}), FlagDelete); });
}

void clsDataAccess::deleteAccountBatchAs(int SecurityLevelWrite, const QString& DatabaseName,
    const QVariantList& AccountCollection, bool FlagDelete)
{
    run([&] {
        requireAction(QStringLiteral("DeleteAccount"), SecurityLevelWrite);
        // The IDs are read before the database is opened. Keeping the marks and deleting the rows
        // then share one transaction, so a failure leaves the whole batch as it was.
        const QList<int> ids = batchIds(AccountCollection);
        Database db = openDatabase(DatabaseName);
        Transaction tx(db);
        removeAccounts(db, idSet(db, ids), FlagDelete);
        tx.commit();
    });
}

} // namespace cafe::KolmDataEngine
