// Operations of customers, accounts and employees.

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

const QString ownedJoin = QStringLiteral("FROM Tbl_Accounts INNER JOIN Tbl_Users ON Tbl_Accounts.UserID = Tbl_Users.ID ");

const QStringList userRecordColumns{QStringLiteral("ID"), QStringLiteral("LastName"), QStringLiteral("FirstName"),
    QStringLiteral("BirthDate"), QStringLiteral("Gender"), QStringLiteral("Street"), QStringLiteral("Zip"),
    QStringLiteral("City"), QStringLiteral("Country"), QStringLiteral("PhoneNumber"), QStringLiteral("MobileNumber"),
    QStringLiteral("EmailAddress"), QStringLiteral("HomePage")};

QStringList employeeRecordColumns()
{
    // The password field keeps its place and stays empty.
    return userRecordColumns + QStringList{QString(), QStringLiteral("SecurityLevel")};
}

QVariant yes()
{
    return QVariant(true);
}

QVariant no()
{
    return QVariant(false);
}

ResultTable accountList(Database& db, int Mode)
{
    const QString select = QStringLiteral("SELECT ") + accountListColumns + QStringLiteral(", ");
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
    case 3:
        return list(select + displayName
                + QStringLiteral(" FROM Tbl_Accounts LEFT JOIN Tbl_Users ON Tbl_Accounts.UserID = Tbl_Users.ID "
                                 "WHERE Tbl_Accounts.LoggedIn = ? "
                                 "ORDER BY Tbl_Accounts.UserName NULLS FIRST, Tbl_Accounts.LastComputer ASC NULLS FIRST, Tbl_Accounts.ID"),
            {yes()});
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
    const keys::Match name = keys::accountNameIs(userName);
    return db.query(QStringLiteral("SELECT ID FROM Tbl_Accounts WHERE ") + name.sql
                        + QStringLiteral(" AND RootCafe = ? AND ID <> ?"),
               name.values + QVariantList{rootCafe, exceptId})
               .rowCount()
        > 0;
}

// Why the last employee of level 0 is neither deleted nor given another level.
QString lastAdministratorText()
{
    return QStringLiteral("Der letzte Mitarbeiter mit Sicherheitslevel 0 (Administrator) kann weder gelöscht noch "
                          "herabgestuft werden: sonst hätte niemand mehr alle Rechte.");
}

// Why a negative payment (money handed back) beside a top-up is refused.
QString negativePaymentText()
{
    return QStringLiteral("Eine negative Zahlung gibt Geld zurück: sie darf nicht mehr zurückgeben, als diese Änderung "
                          "vom Account abzieht. Es wurde nichts gebucht.");
}

// A customer or an employee without a name is refused before anything is written (an employee's login would be
// ".").
void requirePersonName(const QString& FirstName, const QString& LastName)
{
    if (FirstName.trimmed().isEmpty() && LastName.trimmed().isEmpty())
        throw EngineError(session::ERR_INVALID_ARGUMENT, QStringLiteral("Bitte geben Sie einen Vor- oder Nachnamen ein."));
}

// A customer's or an employee's texts (`table` holds them), refused before anything is written when a text would
// not fit its column.
void requirePersonTexts(const char* table, const QString& FirstName, const QString& LastName,
    const QString& BirthDate, const QString& Gender, const QString& Country, const QString& City, const QString& ZIP,
    const QString& Street, const QString& PhoneNumber, const QString& MobileNumber, const QString& EmailAddress,
    const QString& HomePage)
{
    session::requireTextFits(table,
        {{"FirstName", FirstName}, {"LastName", LastName}, {"BirthDate", BirthDate}, {"Gender", Gender},
            {"Country", Country}, {"City", City}, {"Zip", ZIP}, {"Street", Street}, {"PhoneNumber", PhoneNumber},
            {"MobileNumber", MobileNumber}, {"EmailAddress", EmailAddress}, {"HomePage", HomePage}});
}

// A customer's twelve fields as the statements bind them, refused before anything is written when the customer
// would have no name or a text would not fit its column.
QVariantList userValues(const QString& FirstName, const QString& LastName, const QString& BirthDate,
    const QString& Gender, const QString& Country, const QString& City, const QString& ZIP, const QString& Street,
    const QString& PhoneNumber, const QString& MobileNumber, const QString& EmailAddress, const QString& HomePage)
{
    requirePersonName(FirstName, LastName);
    requirePersonTexts("Tbl_Users", FirstName, LastName, BirthDate, Gender, Country, City, ZIP, Street, PhoneNumber,
        MobileNumber, EmailAddress, HomePage);
    return {FirstName, LastName, BirthDate, Gender, Country, City, ZIP, Street, PhoneNumber, MobileNumber,
        EmailAddress, HomePage};
}

// The workstation bills the types by their one spelling; another is kept as given.
QString accountTypeSpelling(const QString& type)
{
    for (const QLatin1String known : {QLatin1String("FLAT"), QLatin1String("DYNAMIC")})
        if (type.compare(known, Qt::CaseInsensitive) == 0)
            return known;
    return type;
}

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

void markUsers(Database& db, const IdSet& ids)
{
    const QVariantList params{yes(), yes(), ids.value};
    db.exec(QStringLiteral("UPDATE Tbl_Users SET DeleteNext = ?, BalanceNext = ? WHERE ID %1").arg(ids.sql), params);
    db.exec(QStringLiteral("UPDATE Tbl_Accounts SET DeleteNext = ?, BalanceNext = ? WHERE UserID %1 "
                           "AND UserID <> 0")
                .arg(ids.sql),
        params);
}

void deleteUsers(Database& db, const IdSet& ids)
{
    db.exec(QStringLiteral("DELETE FROM Tbl_Users WHERE ID %1").arg(ids.sql), {ids.value});
    // UserID 0 marks the free accounts, which belong to no customer.
    const QString accounts = QStringLiteral("UserID %1 AND UserID <> 0").arg(ids.sql);
    keepSessionMarksOfAccounts(db, accounts, {ids.value});
    db.exec(QStringLiteral("DELETE FROM Tbl_Accounts WHERE ") + accounts, {ids.value});
}

void removeAccounts(Database& db, const IdSet& ids, bool FlagDelete)
{
    if (FlagDelete)
        db.exec(QStringLiteral("UPDATE Tbl_Accounts SET DeleteNext = ?, BalanceNext = ? WHERE ID %1").arg(ids.sql),
            {yes(), yes(), ids.value});
    else {
        keepSessionMarksOfAccounts(db, QStringLiteral("ID %1").arg(ids.sql), {ids.value});
        db.exec(QStringLiteral("DELETE FROM Tbl_Accounts WHERE ID %1").arg(ids.sql), {ids.value});
    }
}

// A log-out at the counter also ends the account's session in the computer log.
void logOutAccounts(Database& db, const QString& where, const QVariantList& ids)
{
    session::logOutAccounts(db, where, ids, session::SessionClock(session::TimeSource::Host));
}

// The employee's stored level; an empty level counts as the least one.
std::optional<int> employeeLevel(Database& db, int EmployeeID)
{
    const ResultTable t = db.query(QStringLiteral("SELECT SecurityLevel FROM Tbl_Employees WHERE ID = ?"), {EmployeeID});
    if (t.rowCount() == 0)
        return std::nullopt;
    const QVariant level = t.value(0, 0);
    return level.isNull() ? 32 : level.toInt();
}

// A customer row; `values` as userValues gives them.
qint64 insertUser(Database& db, QVariantList values)
{
    const QDateTime now = cafe::Clock::current().now();
    values << now << now << yes();
    return db.insert(QStringLiteral("INSERT INTO Tbl_Users (FirstName, LastName, BirthDate, Gender, Country, City, Zip, "
                                    "Street, PhoneNumber, MobileNumber, EmailAddress, HomePage, DateCreated, "
                                    "DateLastModified, BalanceNext) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
        values);
}

// An account row, refused when its name is taken in its cafe; inside the caller's transaction.
qint64 insertAccount(Database& db, const QString& UserName, const QString& RootCafe, const QString& hash,
    const QString& AccountType, double AccountAmount, double CurrentRate, qint64 UserID, const QString& LastComputer,
    bool AllowPhoneCalls, bool Enabled, int ExpiryDays)
{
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
    return db.insert(QStringLiteral("INSERT INTO Tbl_Accounts (UserID, UserName, UserNameKey, RootCafe, PassWord, "
                                    "AccountType, AccountAmount, LoggedIn, CurrentRate, DateCreated, DateExpiring, "
                                    "LastComputer, AllowPhoneCalls, Enabled, DateLastModified, BalanceNext) "
                                    "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
        {UserID, UserName, keys::folded(UserName), RootCafe, hash, accountTypeSpelling(AccountType),
            session::money(AccountAmount), no(), session::money(CurrentRate), now, expiring, LastComputer,
            AllowPhoneCalls, Enabled, now, yes()});
}

} // namespace

// ---- Employee login and working time ---------------------------------------------------------------------

void clsDataAccess::createAdmin(const QString& DatabaseName, const QString& FirstName, const QString& LastName,
    const QString& Password, const QString& WriteKey)
{
    run([&] {
        requirePersonName(FirstName, LastName);
        requireWriteKey(WriteKey);
    });
    try {
        const QString hash = PasswordHash::hash(Password);
        Database db = openDatabase(DatabaseName);
        // The first try under this key stored him: a retry whose answer was lost is no second administrator.
        keyedWrite(db, {WriteKey, QStringLiteral("createAdmin"), {FirstName, LastName}}, [&] {
            lockAgainstWriters(db, QStringLiteral("Tbl_Employees"));
            // Only the very first administrator is created this way.
            if (db.scalar(QStringLiteral("SELECT COUNT(*) FROM Tbl_Employees WHERE SecurityLevel = 0")).toLongLong()
                > 0)
                raise(Err::ERR_ADMIN_NOT_CREATED);
            return db.insert(
                QStringLiteral("INSERT INTO Tbl_Employees (FirstName, LastName, LoginNameKey, Password, DateCreated, "
                               "SecurityLevel) VALUES (?, ?, ?, ?, ?, 0)"),
                {FirstName, LastName, keys::employeeLoginKey(FirstName, LastName), hash,
                    cafe::Clock::current().now()});
        });
    } catch (const std::exception& e) {
        // A lost answer may have stored him, and a key that holds another write stored nothing: either is said as
        // it is, never as a refusal to create him.
        const EngineError error = toEngineError(e);
        if (outcomeUnknown(error.kind()) || error.number() == Err::ERR_WRITE_KEY_OTHER_WRITE)
            throw error;
        raise(Err::ERR_ADMIN_NOT_CREATED);
    }
}

bool clsDataAccess::hasAdministrator(const QString& DatabaseName)
{
    return withDatabase(DatabaseName, [](Database& db) {
        return db.scalar(QStringLiteral("SELECT COUNT(*) FROM Tbl_Employees WHERE SecurityLevel = 0")).toLongLong() > 0;
    });
}

bool clsDataAccess::comparePassWord(const QString& DatabaseName, const QString& UserName, const QString& Password)
{
    try {
        return withDatabase(DatabaseName, [&](Database& db) {
            const ResultTable t = keys::employeesByLogin(db, QStringLiteral("Password"), UserName);
            if (t.rowCount() == 0)
                return false;
            // Only the first namesake counts; an empty stored password matches nothing.
            const QVariant stored = t.value(0, 0);
            return !stored.isNull() && PasswordHash::verify(stored.toString(), Password);
        });
    } catch (const EngineError& e) {
        throw EngineError(Err::ERR_UNKNOWN, errorText(Err::ERR_UNKNOWN) + QStringLiteral("\r\n") + e.text(),
                          e.kind() == FailureKind::Own ? FailureKind::Internal : e.kind(), e.detail());
    }
}

int clsDataAccess::getEmployeeID(const QString& DatabaseName, const QString& UserName, const QString& Password)
{
    return ownErrorOnFailure(Err::ERR_USER_ID_NOT_READ, [&] {
        return withDatabase(DatabaseName, [&](Database& db) {
            const ResultTable t = keys::employeesByLogin(db, QStringLiteral("ID, Password"), UserName);
            for (int row = 0; row < t.rowCount(); ++row) {
                const QVariant stored = t.value(row, 1);
                if (!stored.isNull() && PasswordHash::verify(stored.toString(), Password))
                    return t.value(row, 0).toInt();
            }
            raise(Err::ERR_USER_ID_NOT_READ);
        });
    });
}

int clsDataAccess::getSecurityLevel(const QString& DatabaseName, int UserID)
{
    return ownErrorOnFailure(Err::ERR_SECURITY_LEVEL_NOT_READ, [&] {
        return withDatabase(DatabaseName, [&](Database& db) {
            const ResultTable t =
                db.query(QStringLiteral("SELECT SecurityLevel FROM Tbl_Employees WHERE ID = ?"), {UserID});
            if (t.rowCount() == 0 || t.value(0, 0).isNull())
                raise(Err::ERR_SECURITY_LEVEL_NOT_READ);
            return t.value(0, 0).toInt();
        });
    });
}

void clsDataAccess::setEmployeeLogDateStart(const QString& DatabaseName, int EmployeeID, const QString& DateStart)
{
    ownErrorOnFailure(Err::ERR_EMPLOYEE_LOG_DATE_NOT_SET, [&] {
        QDateTime start;
        if (!parseDateTimeText(DateStart, &start))
            raise(Err::ERR_EMPLOYEE_LOG_DATE_NOT_SET);
        withDatabase(DatabaseName, [&](Database& db) {
            db.exec(QStringLiteral("INSERT INTO Tbl_EmployeeLog (EmployeeID, DateStart) VALUES (?, ?)"),
                {EmployeeID, start});
        });
    });
}

void clsDataAccess::setEmployeeLogDateEnd(const QString& DatabaseName, int EmployeeID, const QString& DateStart,
    const QString& DateEnd)
{
    ownErrorOnFailure(Err::ERR_EMPLOYEE_LOG_DATE_NOT_SET, [&] {
        QDateTime start;
        QDateTime end;
        if (!parseDateTimeText(DateStart, &start) || !parseDateTimeText(DateEnd, &end))
            raise(Err::ERR_EMPLOYEE_LOG_DATE_NOT_SET);
        withDatabase(DatabaseName, [&](Database& db) {
            db.exec(QStringLiteral("UPDATE Tbl_EmployeeLog SET DateEnd = ? WHERE EmployeeID = ? AND DateStart = ?"),
                {end, EmployeeID, start});
        });
    });
}

// ---- Employee lists --------------------------------------------------------------------------------------

QStringList clsDataAccess::getEmployees(const QString& DatabaseName, int SecurityLevel)
{
    return guardedRead(QStringLiteral("ReadEmployee"), SecurityLevel, DatabaseName, [&](Database& db) {
        return recordsOf(db.query(QStringLiteral("SELECT * FROM Tbl_Employees ORDER BY LastName ASC NULLS FIRST, ID")),
            employeeRecordColumns());
    });
}

QStringList clsDataAccess::getEmployeeByID(const QString& DatabaseName, int SecurityLevel, int EmployeeID)
{
    return guardedRead(QStringLiteral("ReadEmployee"), SecurityLevel, DatabaseName, [&](Database& db) {
        return recordsOf(db.query(QStringLiteral("SELECT * FROM Tbl_Employees WHERE ID = ?"), {EmployeeID}),
            employeeRecordColumns());
    });
}

QStringList clsDataAccess::getEmployeesByFirstAndLastName(const QString& DatabaseName, const QString& LastName,
    const QString& FirstName)
{
    return withDatabase(DatabaseName, [&](Database& db) {
        return recordsOf(db.query(backslashAsText(db, QStringLiteral("SELECT * FROM Tbl_Employees WHERE FirstName LIKE ? AND LastName LIKE ? "
                                                 "ORDER BY LastName NULLS FIRST, FirstName ASC NULLS FIRST, ID")),
                             {FirstName + QLatin1Char('%'), LastName + QLatin1Char('%')}),
            userRecordColumns);
    });
}

QStringList clsDataAccess::getEmployeeLog(const QString& DatabaseName, int SecurityLevel, int EmployeeID)
{
    return guardedRead(QStringLiteral("ReadEmployeeLog"), SecurityLevel, DatabaseName, [&](Database& db) {
        QString sql = QStringLiteral(
            "SELECT Tbl_Employees.LastName, Tbl_Employees.FirstName, Tbl_EmployeeLog.DateStart, Tbl_EmployeeLog.DateEnd "
            "FROM Tbl_Employees INNER JOIN Tbl_EmployeeLog ON Tbl_Employees.ID = Tbl_EmployeeLog.EmployeeID ");
        QVariantList params;
        if (EmployeeID != 0) {
            sql += QStringLiteral("WHERE Tbl_Employees.ID = ? ");
            params << EmployeeID;
        }
        sql += QStringLiteral("ORDER BY Tbl_Employees.LastName ASC NULLS FIRST, Tbl_EmployeeLog.DateStart DESC NULLS LAST");
        return db.query(sql, params).recordStrings();
    });
}

// ---- Employee changes ------------------------------------------------------------------------------------

void clsDataAccess::createEmployeeAs(int SecurityLevelWrite, const QString& DatabaseName, const QString& FirstName,
    const QString& LastName, const QString& Password, const QString& BirthDate, const QString& Gender,
    const QString& Country, const QString& City, const QString& ZIP, const QString& Street, const QString& PhoneNumber,
    const QString& MobileNumber, const QString& EmailAddress, const QString& HomePage, int SecurityLevel,
    const QString& WriteKey)
{
    run([&] {
        requirePersonName(FirstName, LastName);
        requirePersonTexts("Tbl_Employees", FirstName, LastName, BirthDate, Gender, Country, City, ZIP, Street,
            PhoneNumber, MobileNumber, EmailAddress, HomePage);
        requireWriteKey(WriteKey);
        requireAction(QStringLiteral("CreateEmployee"), SecurityLevelWrite);
        if (!mayActOnLevel(SecurityLevelWrite, SecurityLevel))
            raise(Err::ERR_OPERATION_DENIED);
        const QString hash = PasswordHash::hash(Password);
        Database db = openDatabase(DatabaseName);
        // The first try under this key stored the employee: a retry whose answer was lost is no taken name.
        const KeyedWriteOf of{WriteKey, QStringLiteral("createEmployeeAs"),
            {FirstName, LastName, BirthDate, Gender, Country, City, ZIP, Street, PhoneNumber, MobileNumber,
                EmailAddress, HomePage, SecurityLevel}};
        keyedWrite(db, of, [&] {
            lockAgainstWriters(db, QStringLiteral("Tbl_Employees"));
            if (db.query(QStringLiteral("SELECT ID FROM Tbl_Employees WHERE FirstName = ? AND LastName = ?"),
                      {FirstName, LastName})
                    .rowCount()
                > 0)
                raise(Err::ERR_EMPLOYEE_EXISTS);
            return db.insert(
                QStringLiteral("INSERT INTO Tbl_Employees (FirstName, LastName, LoginNameKey, Password, BirthDate, "
                               "Gender, Country, City, Zip, Street, PhoneNumber, MobileNumber, EmailAddress, "
                               "HomePage, SecurityLevel, DateCreated) "
                               "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                {FirstName, LastName, keys::employeeLoginKey(FirstName, LastName), hash, BirthDate, Gender, Country,
                    City, ZIP, Street, PhoneNumber, MobileNumber, EmailAddress, HomePage, SecurityLevel,
                    cafe::Clock::current().now()});
        });
    });
}

void clsDataAccess::updateEmployeeAs(int SecurityLevelWrite, const QString& DatabaseName, int EmployeeID,
    const QString& FirstName, const QString& LastName, const QString& BirthDate, const QString& Gender,
    const QString& Country, const QString& City, const QString& ZIP, const QString& Street, const QString& PhoneNumber,
    const QString& MobileNumber, const QString& EmailAddress, const QString& HomePage, const QString& Password,
    int SecurityLevel)
{
    run([&] {
        requirePersonName(FirstName, LastName);
        requirePersonTexts("Tbl_Employees", FirstName, LastName, BirthDate, Gender, Country, City, ZIP, Street,
            PhoneNumber, MobileNumber, EmailAddress, HomePage);
        requireAction(QStringLiteral("EditEmployee"), SecurityLevelWrite);
        if (!mayActOnLevel(SecurityLevelWrite, SecurityLevel))
            raise(Err::ERR_OPERATION_DENIED);
        // An empty password box keeps the stored password.
        const QString hash = Password.isEmpty() ? QString() : PasswordHash::hash(Password);
        Database db = openDatabase(DatabaseName);
        Transaction tx(db);
        lockAgainstWriters(db, QStringLiteral("Tbl_Employees"));
        const std::optional<int> current = employeeLevel(db, EmployeeID);
        if (current && !mayActOnLevel(SecurityLevelWrite, *current))
            raise(Err::ERR_OPERATION_DENIED);
        // Someone must keep every right: the last employee of level 0 keeps it, as a deletion is refused.
        if (current && *current == 0 && SecurityLevel != 0
            && db.scalar(QStringLiteral("SELECT COUNT(*) FROM Tbl_Employees WHERE SecurityLevel = 0")).toLongLong() <= 1)
            raise(Err::ERR_OPERATION_DENIED, lastAdministratorText());
        QVariantList params{FirstName, LastName, keys::employeeLoginKey(FirstName, LastName), BirthDate, Gender, Country, City,
            ZIP, Street, PhoneNumber, MobileNumber, EmailAddress, HomePage, cafe::Clock::current().now(), SecurityLevel};
        QString sql = QStringLiteral("UPDATE Tbl_Employees SET FirstName = ?, LastName = ?, LoginNameKey = ?, "
                                     "BirthDate = ?, Gender = ?, "
                                     "Country = ?, City = ?, Zip = ?, Street = ?, PhoneNumber = ?, MobileNumber = ?, "
                                     "EmailAddress = ?, HomePage = ?, DateLastModified = ?, SecurityLevel = ?");
        if (!hash.isEmpty()) {
            sql += QStringLiteral(", Password = ?");
            params << hash;
        }
        sql += QStringLiteral(" WHERE ID = ?");
        params << EmployeeID;
        db.exec(sql, params);
        tx.commit();
    });
}

void clsDataAccess::deleteEmployeeAs(int SecurityLevelWrite, const QString& DatabaseName, int EmployeeID)
{
    guardedWrite(QStringLiteral("DeleteEmployee"), SecurityLevelWrite, DatabaseName, [&](Database& db) {
        Transaction tx(db);
        lockAgainstWriters(db, QStringLiteral("Tbl_Employees"));
        const std::optional<int> level = employeeLevel(db, EmployeeID);
        if (!level)
            return;
        if (!mayActOnLevel(SecurityLevelWrite, *level))
            raise(Err::ERR_OPERATION_DENIED);
        // Someone must keep every right.
        if (*level == 0
            && db.scalar(QStringLiteral("SELECT COUNT(*) FROM Tbl_Employees WHERE SecurityLevel = 0")).toLongLong() <= 1)
            raise(Err::ERR_OPERATION_DENIED, lastAdministratorText());
        db.exec(QStringLiteral("DELETE FROM Tbl_Employees WHERE ID = ?"), {EmployeeID});
        tx.commit();
    });
}

void clsDataAccess::deleteEmployeeBatchAs(int SecurityLevelWrite, const QString& DatabaseName,
    const QVariantList& IDCollection)
{
    auto refusals = [SecurityLevelWrite](Database& db, const IdSet& ids) {
        lockAgainstWriters(db, QStringLiteral("Tbl_Employees"));
        qint64 fullRightsTaken = 0;
        const ResultTable levels = db.query(
            QStringLiteral("SELECT SecurityLevel FROM Tbl_Employees WHERE ID %1").arg(ids.sql), {ids.value});
        for (int row = 0; row < levels.rowCount(); ++row) {
            const QVariant stored = levels.value(row, 0);
            const int level = stored.isNull() ? 32 : stored.toInt();
            if (!mayActOnLevel(SecurityLevelWrite, level))
                raise(Err::ERR_OPERATION_DENIED);
            fullRightsTaken += level == 0 ? 1 : 0;
        }
        // Someone must keep every right, as one row's delete keeps the last of them.
        if (fullRightsTaken > 0
            && db.scalar(QStringLiteral("SELECT COUNT(*) FROM Tbl_Employees WHERE SecurityLevel = 0")).toLongLong()
                <= fullRightsTaken)
            raise(Err::ERR_OPERATION_DENIED, lastAdministratorText());
    };
    deleteInSets(QStringLiteral("DeleteEmployee"), SecurityLevelWrite, DatabaseName, IDCollection,
        {QStringLiteral("DELETE FROM Tbl_Employees WHERE ID %1")}, refusals);
}

void clsDataAccess::deleteEmployeeLogAs(int SecurityLevelWrite, const QString& DatabaseName)
{
    guardedWrite(QStringLiteral("DeleteEmployeeLog"), SecurityLevelWrite, DatabaseName,
        [&](Database& db) { db.exec(QStringLiteral("DELETE FROM Tbl_EmployeeLog")); });
}

// ---- Account queries -------------------------------------------------------------------------------------

void clsDataAccess::getAccounts(const QString& DatabaseName, int SecurityLevel, ResultTable& Accounts, int Mode,
    bool /*GetComputers*/)
{
    guardedRead(QStringLiteral("ReadAccount"), SecurityLevel, DatabaseName, [&](Database& db) {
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
            return db.scalar(QStringLiteral("SELECT COUNT(*) AS N FROM Tbl_Accounts WHERE UserID = 0")).toInt();
        });
    });
}

int clsDataAccess::countUsersLoggedIn(const QString& DatabaseName)
{
    return answerOnFailure(0, [&] {
        return withDatabase(DatabaseName, [&](Database& db) {
            return db.scalar(QStringLiteral("SELECT COUNT(*) AS N FROM Tbl_Accounts WHERE LoggedIn = ?"), {yes()})
                .toInt();
        });
    });
}

// ---- Customer queries ------------------------------------------------------------------------------------

void clsDataAccess::getUsers(const QString& DatabaseName, int SecurityLevel, ResultTable& Users)
{
    fillRecordset(Users, RecordsetRule::ClearOnFailure, [&] {
        return guardedRead(QStringLiteral("ReadUser"), SecurityLevel, DatabaseName, [&](Database& db) {
            return db.query(QStringLiteral("SELECT * FROM Tbl_Users ORDER BY LastName ASC NULLS FIRST, ID"), {},
                Database::Rows::Many);
        });
    });
}

void clsDataAccess::getBalanceUsers(const QString& DatabaseName, int SecurityLevel, ResultTable& Users)
{
    fillRecordset(Users, RecordsetRule::ClearOnFailure, [&] {
        return guardedRead(QStringLiteral("ReadUser"), SecurityLevel, DatabaseName, [&](Database& db) {
            return db.query(QStringLiteral("SELECT * FROM Tbl_Users WHERE BalanceNext = ? ORDER BY LastName ASC NULLS FIRST, ID"),
                {yes()});
        });
    });
}

void clsDataAccess::getUsersWithNoAccount(const QString& DatabaseName, int SecurityLevel, ResultTable& Users)
{
    fillRecordset(Users, RecordsetRule::ClearOnFailure, [&] {
        return guardedRead(QStringLiteral("ReadUser"), SecurityLevel, DatabaseName, [&](Database& db) {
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
            const QVariant id = db.scalar(
                QStringLiteral("SELECT MAX(ID) AS ID FROM Tbl_Users WHERE FirstName = ? AND LastName = ?"),
                {FirstName, LastName});
            if (id.isNull())
                raise(Err::ERR_USER_ID_NOT_READ);
            return id.toInt();
        });
    });
}

// ---- Customer and account changes ------------------------------------------------------------------------

void clsDataAccess::createUserAs(int SecurityLevelWrite, const QString& DatabaseName, const QString& FirstName,
    const QString& LastName, const QString& BirthDate, const QString& Gender, const QString& Country,
    const QString& City, const QString& ZIP, const QString& Street, const QString& PhoneNumber,
    const QString& MobileNumber, const QString& EmailAddress, const QString& HomePage, const QString& WriteKey)
{
    guardedWrite(QStringLiteral("CreateUser"), SecurityLevelWrite, DatabaseName, [&](Database& db) {
        const QVariantList values = userValues(FirstName, LastName, BirthDate, Gender, Country, City, ZIP, Street,
            PhoneNumber, MobileNumber, EmailAddress, HomePage);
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
        params << cafe::Clock::current().now() << yes() << UserID;
        db.exec(QStringLiteral("UPDATE Tbl_Users SET FirstName = ?, LastName = ?, BirthDate = ?, Gender = ?, "
                               "Country = ?, City = ?, Zip = ?, Street = ?, PhoneNumber = ?, MobileNumber = ?, "
                               "EmailAddress = ?, HomePage = ?, DateLastModified = ?, BalanceNext = ? WHERE ID = ?"),
            params);
    });
}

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
        const QList<int> ids = batchIds(AccountCollection);
        Database db = openDatabase(DatabaseName);
        Transaction tx(db);
        const IdSet set = idSet(db, ids);
        logOutAccounts(db, QStringLiteral("ID %1").arg(set.sql), {set.value});
        tx.commit();
    });
}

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
        Database db = openDatabase(DatabaseName);
        Transaction tx(db);
        lockAgainstWriters(db, QStringLiteral("Tbl_Accounts"));
        if (accountNameTaken(db, UserName, RootCafe, AccountID))
            raise(Err::ERR_ACCOUNT_EXISTS);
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
    const QVariant now = db.scalar(QStringLiteral("SELECT AccountAmount FROM Tbl_Accounts WHERE ID = ?"), {AccountID});
    throw EngineError(session::ERR_INVALID_ARGUMENT,
        QStringLiteral("AccountAmount: Der Kontostand darf höchstens %1 sein; er beträgt jetzt %2. Es wurde nichts "
                       "gespeichert.")
            .arg(Regional::currencyText(TypedAmount::maximum), Regional::currencyText(now.toDouble())));
}

// What makes an account's fields and a payment the write they are, for its key.
QVariantList accountFieldValues(const AccountFields& f)
{
    return {f.userName, f.accountType, session::money(f.currentRate), f.loggedIn, f.lastComputer, f.allowPhoneCalls,
        f.enabled, f.dateExpiring, session::money(f.accountAmount)};
}

QVariantList paymentValues(const TopUpPayment& p)
{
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

int clsDataAccess::changeAccountAs(int SecurityLevelWrite, const QString& DatabaseName, int AccountID,
    const AccountFields& Opened, const AccountFields& Edited, const QString& Password, double AmountAdded,
    const std::optional<TopUpPayment>& Payment, const QString& WriteKey)
{
    const QString& key = Payment ? Payment->key : WriteKey;
    return run([&] {
        const QVariant openedExpiry = expiryDay(Opened.dateExpiring);
        const QVariant editedExpiry = expiryDay(Edited.dateExpiring);
        requireAction(QStringLiteral("EditAccount"), SecurityLevelWrite);
        for (double value : {Opened.currentRate, Edited.currentRate, Opened.accountAmount})
            requireFinite(value, "AccountAmount");
        session::requireAmount(AmountAdded, "AccountAmount", true);
        // Like the name, the rate is checked only when the employee changed it.
        if (session::money(Edited.currentRate) != session::money(Opened.currentRate))
            session::requireAmount(Edited.currentRate, "CurrentRate");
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
            if (paid < 0 && paid < session::money(std::min(AmountAdded, 0.0)))
                raise(Err::ERR_INSUFFICIENT_FUNDS, negativePaymentText());
        }
        requireWriteKey(key);
        const QString hash = Password.isEmpty() ? QString() : PasswordHash::hash(Password);
        Database db = openDatabase(DatabaseName);
        Transaction tx(db);
        lockAgainstWriters(db, QStringLiteral("Tbl_Accounts"));
        // The first try of this top-up is stored: nothing is booked again, nor is a change of it refused.
        QVariantList values = QVariantList{AccountID} + accountFieldValues(Opened) + accountFieldValues(Edited)
            + QVariantList{session::money(AmountAdded), !Password.isEmpty()};
        if (Payment)
            values += paymentValues(*Payment);
        const KeyedOutcome outcome = keyedWrite(db, {key, QStringLiteral("changeAccountAs"), values}, [&]() -> qint64 {
            const ResultTable stored = db.query(
                QStringLiteral("SELECT UserName, RootCafe, AccountType, LoggedIn, LastComputer, "
                               "AllowPhoneCalls, Enabled, DateExpiring FROM Tbl_Accounts WHERE ID = ?"),
                {AccountID});
            if (stored.rowCount() == 0)
                raise(Err::ERR_ACCOUNT_CHANGED_MEANWHILE);
            using Kind = EditorChanges::Kind;
            EditorChanges changes;
            changes.add(QStringLiteral("UserName"), Kind::Text, stored.value(0, "UserName"), Opened.userName,
                Edited.userName);
            changes.alongside(QStringLiteral("UserNameKey"), keys::folded(Edited.userName));
            changes.add(QStringLiteral("AccountType"), Kind::Text, stored.value(0, "AccountType"), Opened.accountType,
                accountTypeSpelling(Edited.accountType));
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
            changes.add(QStringLiteral("DateExpiring"), Kind::Day, stored.value(0, "DateExpiring"), openedExpiry,
                editedExpiry);
            EditorChanges::refuseConflicts(Err::ERR_ACCOUNT_CHANGED_MEANWHILE, {&changes});
            if (changes.writes(QStringLiteral("UserName"))
                && accountNameTaken(db, Edited.userName, stored.value(0, "RootCafe"), AccountID))
                raise(Err::ERR_ACCOUNT_EXISTS);
            // The balance by difference, in the same statement: what the workstations booked meanwhile stays booked.
            QString sql =
                QStringLiteral("UPDATE Tbl_Accounts SET AccountAmount = %1, DateLastModified = ?, BalanceNext = ?")
                    .arg(session::moneySql(QStringLiteral("AccountAmount + ?")))
                + changes.setClause();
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
                sql += QStringLiteral(" AND %1 = 0 AND %2 >= 0")
                           .arg(session::moneySql(QStringLiteral("AccountAmount - ?")),
                               session::moneySql(QStringLiteral("AccountAmount + ?")));
                params << Opened.accountAmount << AmountAdded;
            }
            // The limit holds for the balance the top-up makes, tested where it is raised: two top-ups together
            // cannot take it past the limit either.
            const bool raises = session::money(AmountAdded) > 0;
            if (raises) {
                sql += QStringLiteral(" AND %1 <= ?").arg(session::moneySql(QStringLiteral("AccountAmount + ?")));
                params << AmountAdded << TypedAmount::maximum;
            }
            if (db.exec(sql, params) == 0) {
                if (paysOut)
                    refuseChangedBalance(db, AccountID);
                if (raises)
                    refuseBalanceOverLimit(db, AccountID);
            }
            return Payment ? bookAccountPayment(db, AccountID, Payment->employeeID, Payment->paymentForm,
                                 Payment->amount, Payment->specialOffer)
                           : 0;
        });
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
        const QString hash = PasswordHash::hash(Password);
        Database db = openDatabase(DatabaseName);
        // The first try under this key stored the account: a retry whose answer was lost is no taken name.
        const KeyedWriteOf of{WriteKey, QStringLiteral("createAccountAs"),
            {UserName, RootCafe, AccountType, session::money(AccountAmount), session::money(CurrentRate), UserID,
                LastComputer, AllowPhoneCalls != 0, Enabled, ExpiryDays}};
        keyedWrite(db, of, [&] {
            return insertAccount(db, UserName, RootCafe, hash, AccountType, AccountAmount, CurrentRate, UserID,
                LastComputer, AllowPhoneCalls != 0, Enabled, ExpiryDays);
        });
    });
}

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
            user = insertUser(
                db, userValues(UserName, UserName, none, none, none, none, none, none, none, none, none, none));
            return insertAccount(db, UserName, RootCafe, hash, AccountType, AccountAmount, CurrentRate, user, none,
                true, true, ExpiryDays);
        });
        if (outcome.storedBefore) {
            const ResultTable first
                = db.query(QStringLiteral("SELECT UserID FROM Tbl_Accounts WHERE ID = ?"), {outcome.id});
            user = first.rowCount() == 1 ? first.value(0, 0).toInt() : 0;
        }
        UserID = int(user);
        return int(outcome.id);
    });
}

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
        if (Payment)
            values += paymentValues(*Payment);
        qint64 user = 0;
        qint64 account = 0;
        const KeyedOutcome outcome = keyedWrite(db, {key, QStringLiteral("storeGuestAs"), values}, [&]() -> qint64 {
            user = insertUser(db,
                userValues(Guest.userName, Guest.userName, none, none, none, none, none, none, none, none, none, none));
            account = insertAccount(db, Guest.userName, RootCafe, hash, Guest.accountType, Guest.accountAmount,
                Guest.currentRate, user, Guest.lastComputer, Guest.allowPhoneCalls, Guest.enabled, 0);
            db.exec(QStringLiteral("UPDATE Tbl_Accounts SET DateExpiring = ? WHERE ID = ?"), {expiring, account});
            if (!Payment)
                return account;
            return bookAccountPayment(db, int(account), Payment->employeeID, Payment->paymentForm, Payment->amount,
                Payment->specialOffer);
        });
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

void clsDataAccess::assignAccount(int SecurityLevelWrite, const QString& DatabaseName, int UserID, int AccountID)
{
    guardedWrite(QStringLiteral("AssignAccount"), SecurityLevelWrite, DatabaseName, [&](Database& db) {
        Transaction tx(db);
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
        const QList<int> ids = batchIds(UserCollection);
        Database db = openDatabase(DatabaseName);
        Transaction tx(db);
        // A customer's accounts go with the customer, so no account with money is left without an owner.
        const IdSet set = idSet(db, ids);
        if (FlagDelete)
            markUsers(db, set);
        else
            deleteUsers(db, set);
        tx.commit();
    });
}

void clsDataAccess::deleteBalanceDeleteNext(int SecurityLevelWrite, const QString& DatabaseName)
{
    guardedWrite(QStringLiteral("DeleteUser"), SecurityLevelWrite, DatabaseName, [&](Database& db) {
        Transaction tx(db);
        keepSessionMarksOfAccounts(db, QStringLiteral("DeleteNext = ?"), {yes()});
        db.exec(QStringLiteral("DELETE FROM Tbl_Accounts WHERE DeleteNext = ?"), {yes()});
        db.exec(QStringLiteral("DELETE FROM Tbl_Users WHERE DeleteNext = ?"), {yes()});
        tx.commit();
    });
}

void clsDataAccess::deleteAccountAs(int SecurityLevelWrite, const QString& DatabaseName, int AccountID,
    bool FlagDelete)
{
    guardedWrite(QStringLiteral("DeleteAccount"), SecurityLevelWrite, DatabaseName,
        [&](Database& db) { removeAccounts(db, idSet(db, {AccountID}), FlagDelete); });
}

void clsDataAccess::deleteAccountBatchAs(int SecurityLevelWrite, const QString& DatabaseName,
    const QVariantList& AccountCollection, bool FlagDelete)
{
    run([&] {
        requireAction(QStringLiteral("DeleteAccount"), SecurityLevelWrite);
        const QList<int> ids = batchIds(AccountCollection);
        Database db = openDatabase(DatabaseName);
        Transaction tx(db);
        removeAccounts(db, idSet(db, ids), FlagDelete);
        tx.commit();
    });
}

} // namespace cafe::KolmDataEngine
