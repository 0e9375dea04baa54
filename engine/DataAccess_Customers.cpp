// Operations of customers: their lists and changes.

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

// Soft deletion: the rows stay and only get two flags, first on the customers and then on the
// accounts they own. The function opens no transaction itself. Both callers hold one around it, so
// a failure in the second update cannot leave marked customers with unmarked accounts.
void markUsers(Database& db, const IdSet& ids)
{
    // Both statements share this list, so its order must fit both: the two flags for the SET part,
    // then the value of the ID set, because ids.sql stands at the end of each WHERE. A placeholder
    // added to one statement needs its own list.
    const QVariantList params{yes(), yes(), ids.value};
    db.exec(QStringLiteral("UPDATE Tbl_Users SET DeleteNext = ?, BalanceNext = ? WHERE ID %1").arg(ids.sql), params);
    db.exec(QStringLiteral("UPDATE Tbl_Accounts SET DeleteNext = ?, BalanceNext = ? WHERE UserID %1 "
                           "AND UserID <> 0")
                .arg(ids.sql),
        params);
}

// Hard deletion of the customers in the set and of the accounts they own. Like markUsers it relies
// on the caller's transaction, since three steps must succeed or fail together.
void deleteUsers(Database& db, const IdSet& ids)
{
    db.exec(QStringLiteral("DELETE FROM Tbl_Users WHERE ID %1").arg(ids.sql), {ids.value});
    // UserID 0 marks the free accounts, which belong to no customer.
    const QString accounts = QStringLiteral("UserID %1 AND UserID <> 0").arg(ids.sql);
    // This step has to come before the accounts are deleted: it gets the condition that picks
    // them, and afterwards that condition would match no row.
    keepSessionMarksOfAccounts(db, accounts, {ids.value});
    db.exec(QStringLiteral("DELETE FROM Tbl_Accounts WHERE ") + accounts, {ids.value});
}

} // namespace

// ---- Customer queries ------------------------------------------------------------------------------------

void clsDataAccess::getUsers(const QString& DatabaseName, int SecurityLevel, ResultTable& Users)
{
    fillRecordset(Users, RecordsetRule::ClearOnFailure, [&] {
        return guardedRead(QStringLiteral("ReadUser"), SecurityLevel, DatabaseName, [&](Database& db) {
            // NULLS FIRST puts customers without a last name at the top of the list, and the ID
            // settles the order of equal names, so repeated reads list namesakes in the same
            // order.
            return db.query(QStringLiteral("SELECT * FROM Tbl_Users ORDER BY LastName ASC NULLS FIRST, ID"), {},
                Database::Rows::Many);
        });
    });
}

void clsDataAccess::getBalanceUsers(const QString& DatabaseName, int SecurityLevel, ResultTable& Users)
{
    fillRecordset(Users, RecordsetRule::ClearOnFailure, [&] {
        return guardedRead(QStringLiteral("ReadUser"), SecurityLevel, DatabaseName, [&](Database& db) {
            // BalanceNext is the flag that updateUserAs sets on each edit and markUsers sets on a
            // marked deletion, so edited and marked customers both turn up here.
            return db.query(QStringLiteral("SELECT * FROM Tbl_Users WHERE BalanceNext = ? ORDER BY LastName ASC NULLS FIRST, ID"),
                {yes()});
        });
    });
}

void clsDataAccess::getUsersWithNoAccount(const QString& DatabaseName, int SecurityLevel, ResultTable& Users)
{
    fillRecordset(Users, RecordsetRule::ClearOnFailure, [&] {
        return guardedRead(QStringLiteral("ReadUser"), SecurityLevel, DatabaseName, [&](Database& db) {
            // The left join gives a customer without accounts one row whose account columns are
            // null, and the WHERE keeps just those rows. A customer with two accounts yields two
            // joined rows, both with an account ID, and drops out. Nobody is listed twice.
            return db.query(QStringLiteral("SELECT Tbl_Users.* FROM Tbl_Users "
                                           "LEFT JOIN Tbl_Accounts ON Tbl_Users.ID = Tbl_Accounts.UserID "
                                           "WHERE Tbl_Accounts.ID IS NULL ORDER BY Tbl_Users.ID"));
        });
    });
}

void clsDataAccess::getUsersLoggedInII(const QString& DatabaseName, int SecurityLevel, ResultTable& Recordset)
{
    fillRecordset(Recordset, RecordsetRule::Keep, [&] {
        return guardedRead(QStringLiteral("ReadUser"), SecurityLevel, DatabaseName, [&](Database& db) {
            // Both tables have an ID column, so each gets a quoted alias with its table name to
            // keep them apart in the result. The password column keeps its name and place but
            // carries an empty text instead of the stored value. The left join also keeps
            // logged-in accounts that have no customer; their name columns are null and sort
            // first.
            return db.query(
                QStringLiteral(
                    "SELECT Tbl_Accounts.ID AS \"Tbl_Accounts.ID\", Tbl_Accounts.UserName, Tbl_Users.ID AS \"Tbl_Users.ID\", "
                    "Tbl_Users.LastName, Tbl_Users.FirstName, Tbl_Accounts.AccountType, Tbl_Accounts.AccountAmount, "
                    "Tbl_Accounts.LoggedIn, Tbl_Accounts.LastLogin, '' AS PassWord, Tbl_Accounts.DateExpiring "
                    "FROM Tbl_Accounts LEFT JOIN Tbl_Users ON Tbl_Accounts.UserID = Tbl_Users.ID "
                    "WHERE Tbl_Accounts.LoggedIn = ? ORDER BY Tbl_Users.LastName NULLS FIRST, Tbl_Users.FirstName NULLS FIRST, Tbl_Accounts.ID"),
                {yes()});
        });
    });
}

QStringList clsDataAccess::getUsersLoggedIn(const QString& DatabaseName, int SecurityLevel)
{
    return guardedRead(QStringLiteral("ReadUser"), SecurityLevel, DatabaseName, [&](Database& db) {
        // The inner join drops logged-in accounts without a customer, which getUsersLoggedInII
        // keeps. There is one record for each account, so a customer logged in on two accounts
        // appears twice, ordered by account ID.
        return recordsOf(db.query(QStringLiteral("SELECT Tbl_Users.* FROM Tbl_Users "
                                                 "INNER JOIN Tbl_Accounts ON Tbl_Users.ID = Tbl_Accounts.UserID "
                                                 "WHERE Tbl_Accounts.LoggedIn = ? "
                                                 "ORDER BY Tbl_Users.LastName NULLS FIRST, Tbl_Users.FirstName NULLS FIRST, Tbl_Accounts.ID"),
                             {yes()}),
            userRecordColumns);
    });
}

QStringList clsDataAccess::getUserByID(const QString& DatabaseName, int SecurityLevel, int UserID)
{
    return guardedRead(QStringLiteral("ReadUser"), SecurityLevel, DatabaseName, [&](Database& db) {
        return recordsOf(db.query(QStringLiteral("SELECT * FROM Tbl_Users WHERE ID = ?"), {UserID}), userRecordColumns);
    });
}

QStringList clsDataAccess::getUserByFirstAndLastName(const QString& DatabaseName, const QString& LastName,
    const QString& FirstName)
{
    // Prefix search on both names: "An" becomes "An%" and finds Anna as well as Andreas, while an
    // empty text becomes "%" and matches each name that is not null. The method takes the last
    // name first, but the statement compares the first name first, so the two values are bound in
    // the opposite order to the parameters.
    return withDatabase(DatabaseName, [&](Database& db) {
        // A search reads every customer; its records are written straight from the statement.
        return recordsRead(db,
            backslashAsText(db, QStringLiteral("SELECT %1 FROM Tbl_Users WHERE FirstName LIKE ? AND LastName LIKE ? "
                                               "ORDER BY LastName NULLS FIRST, FirstName ASC NULLS FIRST, ID")
                                    .arg(userRecordColumns.join(QStringLiteral(", ")))),
            {FirstName + QLatin1Char('%'), LastName + QLatin1Char('%')});
    });
}

int clsDataAccess::getUserID(const QString& DatabaseName, const QString& FirstName, const QString& LastName)
{
    return ownErrorOnFailure(Err::ERR_USER_ID_NOT_READ, [&] {
        return withDatabase(DatabaseName, [&](Database& db) {
            // MAX settles namesakes: with IDs 4 and 9 under the same name the result is 9. As an
            // aggregate it returns one row even when nobody matches, and then that row holds null.
            const QVariant id = db.scalar(
                QStringLiteral("SELECT MAX(ID) AS ID FROM Tbl_Users WHERE FirstName = ? AND LastName = ?"),
                {FirstName, LastName});
            // The null test is how an unknown name is noticed. Without it toInt would turn the
            // null into 0, the number that marks free accounts.
            if (id.isNull())
                raise(Err::ERR_USER_ID_NOT_READ);
            return id.toInt();
        });
    });
}

// ---- Customer changes ------------------------------------------------------------------------------------

void clsDataAccess::createUserAs(int SecurityLevelWrite, const QString& DatabaseName, const QString& FirstName,
    const QString& LastName, const QString& BirthDate, const QString& Gender, const QString& Country,
    const QString& City, const QString& ZIP, const QString& Street, const QString& PhoneNumber,
    const QString& MobileNumber, const QString& EmailAddress, const QString& HomePage, const QString& WriteKey)
{
    guardedWrite(QStringLiteral("CreateUser"), SecurityLevelWrite, DatabaseName, [&](Database& db) {
        // The same list is stored by insertUser and handed to keyedWrite as the description of the
        // write, so what the key stands for and what is stored cannot drift apart.
        const QVariantList values = userValues(FirstName, LastName, BirthDate, Gender, Country, City, ZIP, Street,
            PhoneNumber, MobileNumber, EmailAddress, HomePage);
        // The key is checked before keyedWrite, and so before anything is stored under it.
        requireWriteKey(WriteKey);
        // The first try under this key stored the customer: a retry whose answer was lost stores no second one.
        keyedWrite(db, {WriteKey, QStringLiteral("createUserAs"), values}, [&] { return insertUser(db, values); });
    });
}

void clsDataAccess::updateUserAs(int SecurityLevelWrite, const QString& DatabaseName, int UserID,
    const QString& FirstName, const QString& LastName, const QString& BirthDate, const QString& Gender,
    const QString& Country, const QString& City, const QString& ZIP, const QString& Street, const QString& PhoneNumber,
    const QString& MobileNumber, const QString& EmailAddress, const QString& HomePage)
{
    guardedWrite(QStringLiteral("EditUser"), SecurityLevelWrite, DatabaseName, [&](Database& db) {
        QVariantList params = userValues(FirstName, LastName, BirthDate, Gender, Country, City, ZIP, Street,
            PhoneNumber, MobileNumber, EmailAddress, HomePage);
        // userValues supplies the first twelve values in column order. These three follow as the
        // thirteenth to fifteenth placeholder: change date, BalanceNext and, for the WHERE, the
        // ID. A new column must be added at the same position in both the list and the statement.
        params << cafe::Clock::current().now() << yes() << UserID;
        db.exec(QStringLiteral("UPDATE Tbl_Users SET FirstName = ?, LastName = ?, BirthDate = ?, Gender = ?, "
                               "Country = ?, City = ?, Zip = ?, Street = ?, PhoneNumber = ?, MobileNumber = ?, "
                               "EmailAddress = ?, HomePage = ?, DateLastModified = ?, BalanceNext = ? WHERE ID = ?"),
            params);
    });
}

// Gives a free account to a customer. The test for a free account is part of the UPDATE itself, so
// checking and claiming are one step: of two callers who want the same account, the first changes
// one row, the second changes none and gets ERR_ACCOUNT_NOT_FREE. That error also covers an
// account ID that does not exist.
void clsDataAccess::assignAccount(int SecurityLevelWrite, const QString& DatabaseName, int UserID, int AccountID)
{
    guardedWrite(QStringLiteral("AssignAccount"), SecurityLevelWrite, DatabaseName, [&](Database& db) {
        Transaction tx(db);
        // The update of the account would not notice a missing customer by itself, so his row is
        // looked up first, in the same transaction.
        if (db.query(QStringLiteral("SELECT ID FROM Tbl_Users WHERE ID = ?"), {UserID}).rowCount() == 0)
            raise(Err::ERR_USER_NOT_FOUND);
        // Only a free account can be handed out, and only once.
        if (db.exec(QStringLiteral("UPDATE Tbl_Accounts SET UserID = ? WHERE ID = ? AND UserID = 0"),
                {UserID, AccountID})
            == 0)
            raise(Err::ERR_ACCOUNT_NOT_FREE);
        tx.commit();
    });
}

// FlagDelete chooses the way: true marks the customer and his accounts and keeps the rows, false
// removes them. A single ID goes through idSet too, so this method and the batch share the same
// two helpers.
void clsDataAccess::deleteUserAs(int SecurityLevelWrite, const QString& DatabaseName, int UserID, bool FlagDelete)
{
    guardedWrite(QStringLiteral("DeleteUser"), SecurityLevelWrite, DatabaseName, [&](Database& db) {
        Transaction tx(db);
        if (FlagDelete)
            markUsers(db, idSet(db, {UserID}));
        else
            deleteUsers(db, idSet(db, {UserID}));
        tx.commit();
    });
}

void clsDataAccess::deleteUserBatchAs(int SecurityLevelWrite, const QString& DatabaseName,
    const QVariantList& UserCollection, bool FlagDelete)
{
    run([&] {
        requireAction(QStringLiteral("DeleteUser"), SecurityLevelWrite);
        // The right is checked first and the list is converted next, both before the database is
        // opened, so a refused call opens no connection.
        const QList<int> ids = batchIds(UserCollection);
        Database db = openDatabase(DatabaseName);
        Transaction tx(db);
        // A customer's accounts go with the customer, so no account with money is left without an owner.
        const IdSet set = idSet(db, ids);
        if (FlagDelete)
            markUsers(db, set);
        else
            deleteUsers(db, set);
        // One commit covers the whole batch. If any step fails for one customer, control does not
        // get here and none of the others is marked or deleted either.
        tx.commit();
    });
}

} // namespace cafe::KolmDataEngine
