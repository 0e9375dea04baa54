// Operations of employees: their login, working time, lists and changes.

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

// Column order of the records from getEmployees and getEmployeeByID. Both read with SELECT *,
// which includes the stored password hash; it stays out of the records because its place here has
// no column name. Changing the order or dropping the gap would shift SecurityLevel for callers
// that read by position.
QStringList employeeRecordColumns()
{
    // The password field keeps its place and stays empty.
    return userRecordColumns + QStringList{QString(), QStringLiteral("SecurityLevel")};
}

// Why the last employee of level 0 is neither deleted nor given another level.
QString lastAdministratorText()
{
    return QStringLiteral("Der letzte Mitarbeiter mit Sicherheitslevel 0 (Administrator) kann weder gelöscht noch "
                          "herabgestuft werden: sonst hätte niemand mehr alle Rechte.");
}

// The employee's stored level; an empty level counts as the least one.
std::optional<int> employeeLevel(Database& db, int EmployeeID)
{
    const ResultTable t = db.query(QStringLiteral("SELECT SecurityLevel FROM Tbl_Employees WHERE ID = ?"), {EmployeeID});
    // No value means that there is no such employee, which differs from an employee without a
    // stored level. updateEmployeeAs then skips its level checks, and deleteEmployeeAs ends
    // without deleting.
    if (t.rowCount() == 0)
        return std::nullopt;
    const QVariant level = t.value(0, 0);
    // A larger number means fewer rights, with 0 holding all of them. The null must be caught
    // before toInt, which would turn it into 0 and make an employee without a level count as an
    // administrator.
    return level.isNull() ? 32 : level.toInt();
}

} // namespace

// ---- Employee login and working time ---------------------------------------------------------------------

void clsDataAccess::createAdmin(const QString& DatabaseName, const QString& FirstName, const QString& LastName,
    const QString& Password, const QString& WriteKey)
{
    // These checks stand outside the try block, so their own errors reach the caller as they are.
    // Inside it they would end as ERR_ADMIN_NOT_CREATED.
    run([&] {
        requirePersonName(FirstName, LastName);
        requireWriteKey(WriteKey);
    });
    try {
        // The hash is computed before the database is opened, so neither a connection nor the
        // table lock is held meanwhile. A failure here is reported as ERR_ADMIN_NOT_CREATED.
        const QString hash = PasswordHash::hash(Password);
        Database db = openDatabase(DatabaseName);
        // The first try under this key stored him: a retry whose answer was lost is no second administrator.
        keyedWrite(db, {WriteKey, QStringLiteral("createAdmin"), {FirstName, LastName}}, [&] {
            // The lock must come before the count. Without it two calls at the same time could
            // both count 0 administrators and both insert one.
            lockAgainstWriters(db, QStringLiteral("Tbl_Employees"));
            // Only the very first administrator is created this way.
            if (db.scalar(QStringLiteral("SELECT COUNT(*) FROM Tbl_Employees WHERE SecurityLevel = 0")).toLongLong()
                > 0)
                raise(Err::ERR_ADMIN_NOT_CREATED);
            // Level 0 is written into the statement itself; the five placeholders cover the other
            // columns. LoginNameKey is derived from both names, so each statement that writes the
            // names has to write it as well.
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
        // The test uses the converted error, so exceptions of other types are judged by the same
        // rule. What it does not let through, including the refusal raised inside the keyed write,
        // leaves as ERR_ADMIN_NOT_CREATED.
        if (outcomeUnknown(error.kind()) || error.number() == Err::ERR_WRITE_KEY_OTHER_WRITE)
            throw error;
        raise(Err::ERR_ADMIN_NOT_CREATED);
    }
}

bool clsDataAccess::hasAdministrator(const QString& DatabaseName)
{
    return withDatabase(DatabaseName, [](Database& db) {
        // The same count decides in createAdmin: once this returns true, a first try there is
        // refused.
        return db.scalar(QStringLiteral("SELECT COUNT(*) FROM Tbl_Employees WHERE SecurityLevel = 0")).toLongLong() > 0;
    });
}

bool clsDataAccess::comparePassWord(const QString& DatabaseName, const QString& UserName, const QString& Password)
{
    try {
        return withDatabase(DatabaseName, [&](Database& db) {
            const ResultTable t = keys::employeesByLogin(db, QStringLiteral("Password"), UserName);
            // An unknown login name is an answer, not an error: the caller gets false, just as for
            // a wrong password, and cannot tell the two apart.
            if (t.rowCount() == 0)
                return false;
            // Only the first namesake counts; an empty stored password matches nothing.
            const QVariant stored = t.value(0, 0);
            return !stored.isNull() && PasswordHash::verify(stored.toString(), Password);
        });
    } catch (const EngineError& e) {
        // The caller sees ERR_UNKNOWN with its general text, and the original text on the next
        // line. Kind Own becomes Internal, since the error no longer carries its own number; other
        // kinds and the detail are passed on, so a caller can still tell them apart.
        throw EngineError(Err::ERR_UNKNOWN, errorText(Err::ERR_UNKNOWN) + QStringLiteral("\r\n") + e.text(),
                          e.kind() == FailureKind::Own ? FailureKind::Internal : e.kind(), e.detail());
    }
}

int clsDataAccess::getEmployeeID(const QString& DatabaseName, const QString& UserName, const QString& Password)
{
    return ownErrorOnFailure(Err::ERR_USER_ID_NOT_READ, [&] {
        return withDatabase(DatabaseName, [&](Database& db) {
            const ResultTable t = keys::employeesByLogin(db, QStringLiteral("ID, Password"), UserName);
            // Several employees can share a login name, so the password decides between them. With
            // rows for IDs 3 and 8 and the password of 8, the first check fails and the second
            // returns 8. Rows without a stored password are skipped.
            for (int row = 0; row < t.rowCount(); ++row) {
                const QVariant stored = t.value(row, 1);
                if (!stored.isNull() && PasswordHash::verify(stored.toString(), Password))
                    return t.value(row, 0).toInt();
            }
            // Reached when no row has the login name and also when no password fits. Both give the
            // same error.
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
            // An empty level is an error here, while employeeLevel counts it as 32. Both tests
            // come before toInt, because a null would otherwise be returned as 0, the level with
            // all rights.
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
        // The text is parsed before the database is opened, so an unreadable date stores no entry.
        if (!parseDateTimeText(DateStart, &start))
            raise(Err::ERR_EMPLOYEE_LOG_DATE_NOT_SET);
        withDatabase(DatabaseName, [&](Database& db) {
            // The new entry has no DateEnd yet; setEmployeeLogDateEnd fills it in later.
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
        // Both texts must be readable before anything is written: the start is needed to find the
        // entry, the end is the value to store.
        if (!parseDateTimeText(DateStart, &start) || !parseDateTimeText(DateEnd, &end))
            raise(Err::ERR_EMPLOYEE_LOG_DATE_NOT_SET);
        withDatabase(DatabaseName, [&](Database& db) {
            // The entry is found by employee and start time together, not by an ID. DateStart must
            // therefore parse to the same value that setEmployeeLogDateStart stored, so callers
            // have to keep that text for the end of the working time.
            db.exec(QStringLiteral("UPDATE Tbl_EmployeeLog SET DateEnd = ? WHERE EmployeeID = ? AND DateStart = ?"),
                {end, EmployeeID, start});
        });
    });
}

// ---- Employee lists --------------------------------------------------------------------------------------

QStringList clsDataAccess::getEmployees(const QString& DatabaseName, int SecurityLevel)
{
    return guardedRead(QStringLiteral("ReadEmployee"), SecurityLevel, DatabaseName, [&](Database& db) {
        // Employees without a last name come first, and the ID keeps namesakes in a fixed order.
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
        // Each name is matched by its beginning, so "Me" finds Meier and Mertens, and an empty
        // text matches each name that is not null. The records use userRecordColumns alone: unlike
        // those of getEmployees they carry neither the password gap nor the security level.
        return recordsOf(db.query(backslashAsText(db, QStringLiteral("SELECT * FROM Tbl_Employees WHERE FirstName LIKE ? AND LastName LIKE ? "
                                                 "ORDER BY LastName NULLS FIRST, FirstName ASC NULLS FIRST, ID")),
                             {FirstName + QLatin1Char('%'), LastName + QLatin1Char('%')}),
            userRecordColumns);
    });
}

QStringList clsDataAccess::getEmployeeLog(const QString& DatabaseName, int SecurityLevel, int EmployeeID)
{
    return guardedRead(QStringLiteral("ReadEmployeeLog"), SecurityLevel, DatabaseName, [&](Database& db) {
        // The inner join leaves out employees without log entries. The text ends with a space
        // because further parts are appended directly to it.
        QString sql = QStringLiteral(
            "SELECT Tbl_Employees.LastName, Tbl_Employees.FirstName, Tbl_EmployeeLog.DateStart, Tbl_EmployeeLog.DateEnd "
            "FROM Tbl_Employees INNER JOIN Tbl_EmployeeLog ON Tbl_Employees.ID = Tbl_EmployeeLog.EmployeeID ");
        QVariantList params;
        // EmployeeID 0 stands for the log of all employees: no condition is added and the
        // parameter list stays empty. Condition and value are added in the same branch, so
        // placeholders and parameters match in both cases.
        if (EmployeeID != 0) {
            sql += QStringLiteral("WHERE Tbl_Employees.ID = ? ");
            params << EmployeeID;
        }
        // Within a last name the newest working time comes first, and entries without a start go
        // to the end.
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
    // The order goes from checks of the input alone, through the rights, to the password hash, and
    // the database is opened last. A refused call thus does no hashing and takes no lock on the
    // employee table.
    run([&] {
        requirePersonName(FirstName, LastName);
        requirePersonTexts("Tbl_Employees", FirstName, LastName, BirthDate, Gender, Country, City, ZIP, Street,
            PhoneNumber, MobileNumber, EmailAddress, HomePage);
        requireWriteKey(WriteKey);
        requireAction(QStringLiteral("CreateEmployee"), SecurityLevelWrite);
        // The right to create employees is not enough by itself. The caller must also be allowed
        // to act on the level the new employee gets, or he could hand out rights beyond his own.
        if (!mayActOnLevel(SecurityLevelWrite, SecurityLevel))
            raise(Err::ERR_OPERATION_DENIED);
        const QString hash = PasswordHash::hash(Password);
        Database db = openDatabase(DatabaseName);
        // The first try under this key stored the employee: a retry whose answer was lost is no taken name.
        const KeyedWriteOf of{WriteKey, QStringLiteral("createEmployeeAs"),
            {FirstName, LastName, BirthDate, Gender, Country, City, ZIP, Street, PhoneNumber, MobileNumber,
                EmailAddress, HomePage, SecurityLevel}};
        // The name check and the insert both run inside the keyed write. If the check stood before
        // it, a repeated call would find the employee stored by its own first try and report
        // ERR_EMPLOYEE_EXISTS.
        keyedWrite(db, of, [&] {
            // Locked before the name check, so that no other writer can add the same name between
            // the check and the insert.
            lockAgainstWriters(db, QStringLiteral("Tbl_Employees"));
            if (db.query(QStringLiteral("SELECT ID FROM Tbl_Employees WHERE FirstName = ? AND LastName = ?"),
                      {FirstName, LastName})
                    .rowCount()
                > 0)
                raise(Err::ERR_EMPLOYEE_EXISTS);
            // Sixteen columns, sixteen placeholders and sixteen values in the same order. The hash
            // is bound here but is not among the values that describe the write to keyedWrite.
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
        // This checks the level the employee is to get; the stored level is checked further down,
        // once it has been read. Both are needed: this one stops a caller from granting too much,
        // the other stops him from changing someone he may not act on.
        if (!mayActOnLevel(SecurityLevelWrite, SecurityLevel))
            raise(Err::ERR_OPERATION_DENIED);
        // An empty password box keeps the stored password.
        const QString hash = Password.isEmpty() ? QString() : PasswordHash::hash(Password);
        Database db = openDatabase(DatabaseName);
        Transaction tx(db);
        // The lock is taken before the stored level is read and holds the table still for the
        // checks that follow. Otherwise two calls could each see two administrators and each lower
        // one of them, leaving none.
        lockAgainstWriters(db, QStringLiteral("Tbl_Employees"));
        // The stored level feeds two checks. With one employee of level 0, changing him to level 5
        // finds a count of 1 and is refused; with two the count is 2 and the change goes on. If he
        // keeps level 0, nothing is counted.
        const std::optional<int> current = employeeLevel(db, EmployeeID);
        if (current && !mayActOnLevel(SecurityLevelWrite, *current))
            raise(Err::ERR_OPERATION_DENIED);
        // Someone must keep every right: the last employee of level 0 keeps it, as a deletion is refused.
        if (current && *current == 0 && SecurityLevel != 0
            && db.scalar(QStringLiteral("SELECT COUNT(*) FROM Tbl_Employees WHERE SecurityLevel = 0")).toLongLong() <= 1)
            raise(Err::ERR_OPERATION_DENIED, lastAdministratorText());
        // LoginNameKey is computed anew from the names, since a renamed employee would otherwise
        // still be found under the old login name. The fifteen values follow the placeholders of
        // the statement below.
        QVariantList params{FirstName, LastName, keys::employeeLoginKey(FirstName, LastName), BirthDate, Gender, Country, City,
            ZIP, Street, PhoneNumber, MobileNumber, EmailAddress, HomePage, cafe::Clock::current().now(), SecurityLevel};
        QString sql = QStringLiteral("UPDATE Tbl_Employees SET FirstName = ?, LastName = ?, LoginNameKey = ?, "
                                     "BirthDate = ?, Gender = ?, "
                                     "Country = ?, City = ?, Zip = ?, Street = ?, PhoneNumber = ?, MobileNumber = ?, "
                                     "EmailAddress = ?, HomePage = ?, DateLastModified = ?, SecurityLevel = ?");
        // Statement and list grow together here. The password becomes the sixteenth value and must
        // be added before the ID, which belongs to the WHERE at the very end.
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
        // Level and count are read under the lock, so the number of administrators cannot change
        // between the check and the delete.
        lockAgainstWriters(db, QStringLiteral("Tbl_Employees"));
        const std::optional<int> level = employeeLevel(db, EmployeeID);
        // An employee who is already gone is no error, so a repeated deletion ends quietly. The
        // transaction is left without a commit, as nothing was changed.
        if (!level)
            return;
        // The stored level is judged, with an empty one as 32, so a caller cannot delete someone
        // he may not act on even if he has the right to delete employees.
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
    // The checks of deleteEmployeeAs for a whole set, passed to deleteInSets along with the
    // statement. They read the rows with the same ID condition that the DELETE uses, so the
    // employees judged are the ones to be deleted.
    auto refusals = [SecurityLevelWrite](Database& db, const IdSet& ids) {
        lockAgainstWriters(db, QStringLiteral("Tbl_Employees"));
        // Counts the employees of level 0 in the set. Checking them one at a time against the
        // total would not do: with two administrators in the set and two in the table, each alone
        // would pass, though together they are the last.
        qint64 fullRightsTaken = 0;
        const ResultTable levels = db.query(
            QStringLiteral("SELECT SecurityLevel FROM Tbl_Employees WHERE ID %1").arg(ids.sql), {ids.value});
        for (int row = 0; row < levels.rowCount(); ++row) {
            const QVariant stored = levels.value(row, 0);
            // The same rule as in employeeLevel: an empty level counts as 32, not as 0. The two
            // places must stay in step, or single and batch deletion would judge the same employee
            // differently.
            const int level = stored.isNull() ? 32 : stored.toInt();
            // A single employee the caller may not act on refuses the whole set, not just that
            // row.
            if (!mayActOnLevel(SecurityLevelWrite, level))
                raise(Err::ERR_OPERATION_DENIED);
            // The sum is compared with the total after the loop. If 2 of 3 administrators are in
            // the set, 3 <= 2 is false and the deletion goes on; if 2 of 2 are, 2 <= 2 holds and
            // it is refused. A set without administrators skips the count.
            fullRightsTaken += level == 0 ? 1 : 0;
        }
        // Someone must keep every right, as one row's delete keeps the last of them.
        if (fullRightsTaken > 0
            && db.scalar(QStringLiteral("SELECT COUNT(*) FROM Tbl_Employees WHERE SecurityLevel = 0")).toLongLong()
                <= fullRightsTaken)
            raise(Err::ERR_OPERATION_DENIED, lastAdministratorText());
    };
    // IDs without an employee yield no row in the checks and none in the DELETE, so they have no
    // effect on the outcome.
    deleteInSets(QStringLiteral("DeleteEmployee"), SecurityLevelWrite, DatabaseName, IDCollection,
        {QStringLiteral("DELETE FROM Tbl_Employees WHERE ID %1")}, refusals);
}

void clsDataAccess::deleteEmployeeLogAs(int SecurityLevelWrite, const QString& DatabaseName)
{
    // The statement has no condition: it empties the log for all employees, including entries
    // whose DateEnd is not filled in yet. A later setEmployeeLogDateEnd finds no row for those.
    guardedWrite(QStringLiteral("DeleteEmployeeLog"), SecurityLevelWrite, DatabaseName,
        [&](Database& db) { db.exec(QStringLiteral("DELETE FROM Tbl_EmployeeLog")); });
}

} // namespace cafe::KolmDataEngine
