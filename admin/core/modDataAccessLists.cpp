/*
 * Carries the counter's searches, list reads, deletes and log-outs to the data engine; a wrapper
 * adds little more than the engine call and the style its failure takes. The engine call sits in a
 * lambda that search, call, readRecords or intoRecordset runs with an engine made for it, and
 * path() and level() are read from ModGlobal when that lambda runs. With Reports the caller gets
 * an empty result after the message, with PassesOn it must catch EngineError. Where an empty
 * result must not be taken for a failure, a local flag set after the read tells them apart.
 * Wrappers of like shape come from macros, undefined again after their last use.
 */
#include "admin/core/modDataAccess.h"

#include "admin/core/modDataAccessCall.h"
#include "admin/core/modGeneral.h"

#include <optional>

// The lists' reads (searches, recordsets, record strings) and the lists' deletes and log-outs.
namespace cafe::admin {

using namespace dataAccessCall;

// A search reads only what the employee may read; refused or failed, it hands the grid nothing.
template <class F>
std::optional<QStringList> modDataAccess::search(const QString& action, F&& body)
{
    // Reports turns a failure into an empty list, which looks just like a search without a match.
    // This flag is what tells them apart.
    bool read = false;
    // On the worker, as the lists: a search over many rows must not stall the window.
    QStringList found = call(
        Fail::Reports, Wait::No,
        [&](DataAccessInterface& e) {
            // The permission object is made where the wrapper makes its engine.
            modGeneral::requireAction(*ObjectFactory::createSecurity(modGeneral::securityProgId()), action);
            // Reached only when requireAction let the action through: a refusal leaves by
            // exception, so no row is read for an employee without the right. The flag is set
            // after the read, because set before it a failing read would count as an empty answer.
            QStringList records = body(e);
            read = true;
            return records;
        });
    // call returns only after the lambda has ended, so the flag is final here. It is still false
    // after a refusal, a failed read or an engine that could not be created.
    if (!read)
        return std::nullopt;
    // A search that matches nothing arrives here with read true and gives an optional holding an
    // empty list, so the grid is emptied; std::nullopt would have left its old rows standing.
    return found;
}

std::optional<QStringList> modDataAccess::dbSearchUsers(const QString& lastName, const QString& firstName)
{
    // The search calls pass no level() to the engine, unlike the list reads below; the right is
    // settled by the action named here. A new search therefore needs its own action name. The
    // search template is defined in this file only, so its callers belong here too.
    return search(QStringLiteral("ReadUser"),
        [&](DataAccessInterface& e) { return e.getUserByFirstAndLastName(path(), lastName, firstName); });
}

std::optional<QStringList> modDataAccess::dbSearchEmployees(const QString& lastName, const QString& firstName)
{
    return search(QStringLiteral("ReadEmployee"),
        [&](DataAccessInterface& e) { return e.getEmployeesByFirstAndLastName(path(), lastName, firstName); });
}

std::optional<QStringList> modDataAccess::dbSearchComputers(const QString& computerName)
{
    return search(QStringLiteral("ReadComputer"),
        [&](DataAccessInterface& e) { return e.getComputersByComputerName(path(), computerName); });
}

std::optional<QStringList> modDataAccess::dbSearchPhoneNumbers(const QString& prefix, const QString& destination)
{
    return search(QStringLiteral("ReadPhoneNumber"),
        [&](DataAccessInterface& e) { return e.searchPhoneInfo(path(), prefix, destination); });
}

std::optional<QStringList> modDataAccess::dbSearchAccounts(const QString& userName)
{
    return search(QStringLiteral("ReadAccount"),
        [&](DataAccessInterface& e) { return e.getAccountByUserName(path(), userName); });
}

// Defines a list read without an hourglass: the empty Hourglass() makes HourglassScope do nothing.
// The style is pasted behind Fail::, so it must be one of that enum's names, and the engine call
// has to use the names e and rs, which the macro supplies.
#define CAFE_RECORDSET(Wrapper, style, ...)                                                                \
    void modDataAccess::Wrapper(ResultTable& rs, ReadFailure failure)                                      \
    {                                                                                                      \
        intoRecordset(rs, Fail::style, Hourglass(), failure, [&](DataAccessInterface& e) { __VA_ARGS__; });\
    }
// The same with the caller's hourglass handed through, for lists that take long to read. An empty
// one is allowed and shows nothing.
#define CAFE_LONG_LIST(Wrapper, style, ...)                                                                \
    void modDataAccess::Wrapper(ResultTable& rs, const Hourglass& hourglass, ReadFailure failure)          \
    {                                                                                                      \
        intoRecordset(rs, Fail::style, hourglass, failure, [&](DataAccessInterface& e) { __VA_ARGS__; });  \
    }

// The account lists share the engine call getAccounts and differ in the number after rs, so a
// wrong number gives another list without an error. dbGetLoggedInAccounts passes true as well. The
// styles differ from row to row: dbGetAllAccounts shows its failure itself, while
// dbGetFreeAccounts throws it to the caller, so changing a style changes what the callers must
// catch.
CAFE_LONG_LIST(dbGetAllAccounts, Reports, e.getAccounts(path(), level(), rs, 0))
CAFE_LONG_LIST(dbGetFreeAccounts, PassesOn, e.getAccounts(path(), level(), rs, 1))
CAFE_LONG_LIST(dbGetLoggedInAccounts, Reports, e.getAccounts(path(), level(), rs, 3, true))
CAFE_LONG_LIST(dbGetExpiredGuestAccounts, PassesOn, e.getAccounts(path(), level(), rs, 4))
CAFE_LONG_LIST(dbGetExpiredCustomerAccounts, PassesOn, e.getAccounts(path(), level(), rs, 5))
CAFE_LONG_LIST(dbGetCustomerAccounts, PassesOn, e.getAccounts(path(), level(), rs, 6))
CAFE_LONG_LIST(dbGetBalanceAccounts, PassesOn, e.getAccounts(path(), level(), rs, 7))
CAFE_LONG_LIST(dbGetIpCallLog, Reports, e.getIPCallLog(path(), level(), rs))
CAFE_LONG_LIST(dbGetComputerLog, Reports, e.getComputerLog(path(), level(), rs))
CAFE_RECORDSET(dbGetUsers, Reports, e.getUsers(path(), level(), rs))
CAFE_RECORDSET(dbGetBalanceUsers, Reports, e.getBalanceUsers(path(), level(), rs))
CAFE_RECORDSET(dbGetUsersWithNoAccount, Reports, e.getUsersWithNoAccount(path(), level(), rs))

#undef CAFE_RECORDSET
#undef CAFE_LONG_LIST

// ---- record strings, level second

#define CAFE_RECORDS(Type, Wrapper, style, ...)                                                            \
    Type modDataAccess::Wrapper()                                                                          \
    {                                                                                                      \
        return readRecords(Fail::style, [&](DataAccessInterface& e) { return __VA_ARGS__; });            \
    }
#define CAFE_RECORDS_OF(Wrapper, style, Params, ...)                                                       \
    QStringList modDataAccess::Wrapper Params                                                              \
    {                                                                                                      \
        return readRecords(Fail::style, [&](DataAccessInterface& e) { return __VA_ARGS__; });            \
    }

CAFE_RECORDS_OF(dbGetUserByID, PassesOn, (int userID),
    e.getUserByID(path(), level(), userID))
QStringList modDataAccess::dbGetFoundUser(int userID, ReadFailure failure)
{
    // Makes the same engine read as dbGetUserByID but shows the failure itself. With GivesEmpty
    // the caller then goes on with an empty list; with EndsCommand readRecords ends the command by
    // ReadShown.
    return readRecords(
        Fail::Reports, [&](DataAccessInterface& e) { return e.getUserByID(path(), level(), userID); }, failure);
}
// Params is a parameter list in its own parentheses, so a comma inside it, as in (int
// applicationID, int computerID), does not split the macro's argument. The lambda uses the
// parameters by the names given there.
CAFE_RECORDS_OF(dbGetEmployeeByID, PassesOn, (int employeeID),
    e.getEmployeeByID(path(), level(), employeeID))
CAFE_RECORDS_OF(dbGetAccountByID, PassesOn, (int accountID),
    e.getAccountByID(path(), level(), accountID))
CAFE_RECORDS_OF(dbGetTouristAccountByID, PassesOn, (int accountID),
    e.getTouristAccountByID(path(), level(), accountID))
CAFE_RECORDS_OF(dbGetApplication, PassesOn, (int applicationID, int computerID),
    e.getApplication(path(), level(), applicationID, computerID))
CAFE_RECORDS_OF(dbGetComputerByID, PassesOn, (int computerID),
    e.getComputerByID(path(), level(), computerID))
CAFE_RECORDS_OF(dbGetPhoneNumberByID, PassesOn, (int phoneNumberID),
    e.getPhoneNumberByID(path(), level(), phoneNumberID))
CAFE_RECORDS_OF(dbGetScreenSaverSiteByID, PassesOn, (int siteID),
    e.getScreenSaverSiteByID(path(), level(), siteID))
CAFE_RECORDS_OF(dbGetStockByID, PassesOn, (int stockID),
    e.getStockByID(path(), level(), stockID))
CAFE_RECORDS_OF(dbGetPaymentFormByID, PassesOn, (int paymentFormID),
    e.getPaymentFormByID(path(), level(), paymentFormID))
CAFE_RECORDS_OF(dbGetEmployeeLog, PassesOn, (int employeeID),
    e.getEmployeeLog(path(), level(), employeeID))
CAFE_RECORDS(QStringList, dbGetEmployees, PassesOn, e.getEmployees(path(), level()))
CAFE_RECORDS(QStringList, dbGetCafeInformation, Reports, e.getCafeInformation(path(), level()))
CAFE_RECORDS(QStringList, dbGetReportingPackages, PassesOn, e.getReportingPackages(path(), level()))
CAFE_RECORDS(QStringList, dbGetComputers, PassesOn, e.GetComputers(path(), level()))
CAFE_RECORDS(QStringList, dbGetPhoneNumbers, PassesOn, e.getPhoneNumbers(path(), level()))
CAFE_RECORDS(QStringList, dbGetScreenSaverSites, PassesOn, e.getScreenSaverSites(path(), level()))
CAFE_RECORDS_OF(dbGetApplications, PassesOn, (int computerID),
    e.getApplications(path(), level(), computerID))
CAFE_RECORDS(QStringList, dbGetSpecialOffer, PassesOn, e.getSpecialOffer(path(), level()))
CAFE_RECORDS(QString, dbGetClientConfig, PassesOn, e.getClientConfig(path(), level()))
CAFE_RECORDS_OF(dbGetPaymentsForUser, PassesOn, (int userID),
    e.getPaymentsForUser(path(), level(), userID))
CAFE_RECORDS_OF(dbGetPaymentsForEmployee, PassesOn, (int employeeID),
    e.getPaymentsForEmployee(path(), level(), employeeID))
CAFE_RECORDS(QStringList, dbGetStocks, PassesOn, e.getStocks(path(), level()))
CAFE_RECORDS(QStringList, dbGetProgressiveRate, PassesOn, e.getProgressiveRate(path(), level()))
CAFE_RECORDS(QStringList, dbGetPaymentForms, PassesOn, e.getPaymentForms(path(), level()))

#undef CAFE_RECORDS
#undef CAFE_RECORDS_OF

std::optional<QStringList> modDataAccess::dbReadCafeInformation()
{
    // dbGetCafeInformation returns an empty list both for a failed read and for an engine that
    // gave no records. The flag, set once the engine has answered, keeps these two cases apart.
    bool read = false;
    QStringList records = call(Fail::Reports, Wait::No, [&](DataAccessInterface& e) {
        QStringList r = e.getCafeInformation(path(), level());
        read = true;
        return r;
    });
    if (!read)
        return std::nullopt;
    return records;
}

QStringList modDataAccess::dbGetLastAccountPayments(int count)
{
    // The count goes to the engine as given, with no range checked here. A failure throws, so an
    // empty list means that the engine returned none.
    return call(Fail::PassesOn, Wait::No,
        [&](DataAccessInterface& e) { return e.getLastAccountPayments(path(), level(), count); });
}

QStringList modDataAccess::dbGetLastOrderPayments(int count)
{
    return call(Fail::PassesOn, Wait::No,
        [&](DataAccessInterface& e) { return e.getLastOrderPayments(path(), level(), count); });
}

// ---- log-outs, level second

void modDataAccess::dbUpdateUserLogout(int userID)
{
    // Makes no setCafeRate call, unlike dbLogoutAccounts; dbSetCafeRate is there to follow it.
    call(Fail::Reports, Wait::No,
        [&](DataAccessInterface& e) { e.updateUserLogOut(path(), level(), userID); });
}

void modDataAccess::dbLogoutAccounts(int accountID, const QVariantList* accounts)
{
    call(Fail::Reports, Wait::No, [&](DataAccessInterface& e) {
        // The pointer decides, not the list's length: an empty list still goes to the batch call,
        // and accountID is then ignored.
        if (accounts)
            e.updateAccountLogOutBatch(path(), level(), *accounts);
        else
            e.updateAccountLogOut(path(), level(), accountID);
        // Runs after the log-out on the same engine, so that the rate is computed from the
        // accounts still logged in. If the log-out throws, this is skipped. If this throws, the
        // log-out call has already returned, yet the staff see a failure and the caller, getting
        // no result, cannot tell which step it was.
        e.setCafeRate(path());
    });
}

void modDataAccess::dbSetCafeRate()
{
    call(Fail::Reports, Wait::No, [&](DataAccessInterface& e) { e.setCafeRate(path()); });
}

// ---- writes, level first

void modDataAccess::dbDeleteUsers(int userID, const QVariantList* users, bool flagDelete)
{
    call(Fail::PassesOn, Wait::No, [&](DataAccessInterface& e) {
        // As in dbLogoutAccounts, a list that is given wins over the single ID, even when it is
        // empty.
        if (users)
            e.deleteUserBatchAs(level(), path(), *users, flagDelete);
        else
            e.deleteUserAs(level(), path(), userID, flagDelete);
    });
}

void modDataAccess::dbDeleteAccounts(int accountID, bool flagDelete, const QVariantList* accounts)
{
    call(Fail::PassesOn, Wait::No, [&](DataAccessInterface& e) {
        // Same choice as in dbDeleteUsers, though here flagDelete stands before the list among the
        // parameters.
        if (accounts)
            e.deleteAccountBatchAs(level(), path(), *accounts, flagDelete);
        else
            e.deleteAccountAs(level(), path(), accountID, flagDelete);
    });
}

void modDataAccess::dbDeleteLogEntries(const QVariantList& entries, const QString& logType)
{
    // The comparison is exact, case included: "anrufprotokoll" matches neither name, so the method
    // returns before an engine is created and the caller gets no sign of it.
    const bool callLog = logType == QLatin1String("AnrufProtokoll");
    if (!callLog && logType != QLatin1String("ComputerProtokoll"))
        return;
    call(Fail::PassesOn, Wait::No, [&](DataAccessInterface& e) {
        if (callLog)
            e.deleteIpCallLogBatchAs(level(), path(), entries);
        else
            e.deleteComputerLogBatchAs(level(), path(), entries);
    });
}

void modDataAccess::dbClearLog(const QString& logType)
{
    // The -1 never reaches the engine: "AnrufProtokoll" makes it 2, "ComputerProtokoll" makes it
    // 0, and other text returns first. A start value of 0 would already be one of the two logs.
    int type = -1;
    if (logType == QLatin1String("AnrufProtokoll"))
        type = 2;
    else if (logType == QLatin1String("ComputerProtokoll"))
        type = 0;
    else
        return;
    call(Fail::PassesOn, Wait::No, [&](DataAccessInterface& e) { e.ClearLog(level(), path(), type); });
}

// The engine call is a plain statement in the lambda, so call works with void and whatever the
// engine returns is dropped. Success shows only in that nothing was thrown.
#define CAFE_WRITE(Wrapper, style, ...)                                                                    \
    void modDataAccess::Wrapper()                                                                          \
    {                                                                                                      \
        call(Fail::style, Wait::No, [&](DataAccessInterface& e) { __VA_ARGS__; });         \
    }
#define CAFE_WRITE_OF(Wrapper, style, Params, ...)                                                         \
    void modDataAccess::Wrapper Params                                                                     \
    {                                                                                                      \
        call(Fail::style, Wait::No, [&](DataAccessInterface& e) { __VA_ARGS__; });                         \
    }

// The writes in this table use PassesOn: they show no message, and a caller that does not catch
// EngineError lets the failure travel on.
CAFE_WRITE(dbDeleteEmployeeLog, PassesOn, e.deleteEmployeeLogAs(level(), path()))
CAFE_WRITE_OF(dbDeleteComputer, PassesOn, (int computerID),
    e.deleteComputerAs(level(), path(), computerID))
CAFE_WRITE_OF(dbDeletePhoneNumber, PassesOn, (int phoneNumberID),
    e.deletePhoneNumberAs(level(), path(), phoneNumberID))
CAFE_WRITE_OF(dbDeleteScreenSaverSite, PassesOn, (int siteID),
    e.deleteScreenSaverSiteAs(level(), path(), siteID))
CAFE_WRITE_OF(dbDeletePaymentForm, PassesOn, (int paymentFormID),
    e.deletePaymentFormAs(level(), path(), paymentFormID))
CAFE_WRITE_OF(dbDeleteEmployee, PassesOn, (int employeeID),
    e.deleteEmployeeAs(level(), path(), employeeID))
CAFE_WRITE_OF(dbDeleteStockItem, PassesOn, (int stockID),
    e.deleteStockItemAs(level(), path(), stockID))
CAFE_WRITE_OF(dbDeleteApplication, PassesOn, (int applicationID, int computerID),
    e.deleteApplicationAs(level(), path(), applicationID, computerID))
CAFE_WRITE(dbDeleteBalanceDeleteNext, PassesOn, e.deleteBalanceDeleteNext(level(), path()))

#define CAFE_WRITE_SET(Wrapper, ...)                                                                       \
    void modDataAccess::Wrapper(const QVariantList& ids)                                                   \
    {                                                                                                      \
        call(Fail::PassesOn, Wait::No, [&](DataAccessInterface& e) { __VA_ARGS__; });      \
    }

CAFE_WRITE_SET(dbDeletePhoneNumbers, e.deletePhoneNumberBatchAs(level(), path(), ids))
CAFE_WRITE_SET(dbDeleteComputers, e.deleteComputerBatchAs(level(), path(), ids))
CAFE_WRITE_SET(dbDeleteScreenSaverSites, e.deleteScreenSaverSiteBatchAs(level(), path(), ids))
CAFE_WRITE_SET(dbDeleteStockItems, e.deleteStockItemBatchAs(level(), path(), ids))
CAFE_WRITE_SET(dbDeletePaymentForms, e.deletePaymentFormBatchAs(level(), path(), ids))
CAFE_WRITE_SET(dbDeleteEmployees, e.deleteEmployeeBatchAs(level(), path(), ids))

#undef CAFE_WRITE_SET

void modDataAccess::dbDeleteApplications(const QVariantList& ids, int computerID)
{
    // Written out because CAFE_WRITE_SET fixes the parameters to ids alone, and the programs are
    // deleted for one computer.
    call(Fail::PassesOn, Wait::No,
        [&](DataAccessInterface& e) { e.deleteApplicationBatchAs(level(), path(), ids, computerID); });
}
CAFE_WRITE_OF(dbAssignAccount, PassesOn, (int userID, int accountID),
    e.assignAccount(level(), path(), userID, accountID))
#undef CAFE_WRITE
#undef CAFE_WRITE_OF

} // namespace cafe::admin
