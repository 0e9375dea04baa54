#include "admin/core/modOperations.h"

#include "admin/core/modDataAccess.h"
#include "admin/core/modOperationsCall.h"

// Deletes, log-outs and the assignment of an account.
namespace cafe::admin {

using namespace operationsCall;

bool modOperations::deleteUsers(bool flagDelete, const QVariantList* users)
{
    return runCommand(QStringLiteral("DeleteUser"),
        [&] { modDataAccess::dbDeleteUsers(ModGlobal::getCurrentUserID(), users, flagDelete); });
}

bool modOperations::deleteAccounts(bool flagDelete, const QVariantList* accounts)
{
    return runCommand(QStringLiteral("DeleteAccount"),
        [&] { modDataAccess::dbDeleteAccounts(ModGlobal::getCurrentAccountID(), flagDelete, accounts); });
}

void modOperations::logoutAccounts(const QVariantList* accounts)
{
    runAccountChange(QStringLiteral("EditAccount"),
        [&] { modDataAccess::dbLogoutAccounts(ModGlobal::getCurrentAccountID(), accounts); });
}

void modOperations::logoutCurrentUser()
{
    runAccountChange(
        QStringLiteral("EditAccount"), [] { modDataAccess::dbUpdateUserLogout(ModGlobal::getCurrentUserID()); });
}

void modOperations::logoutUsers(const QVariantList& users)
{
    runAccountChange(QStringLiteral("EditAccount"), [&] {
        for (const QVariant& user : users)
            modDataAccess::dbUpdateUserLogout(user.toInt());
        modDataAccess::dbSetCafeRate();
    });
}

void modOperations::assignCurrentAccount()
{
    runCommand(QStringLiteral("AssignAccount"), [] {
        modDataAccess::dbAssignAccount(ModGlobal::getCurrentUserID(), ModGlobal::getCurrentAccountID());
    });
}

void modOperations::deleteCurrentEmployee()
{
    runCommand(QStringLiteral("DeleteEmployee"), [] { modDataAccess::dbDeleteEmployee(ModGlobal::getCurrentEmployeeID()); });
}

void modOperations::deleteEmployeeLog()
{
    runCommand(QStringLiteral("DeleteEmployeeLog"), [] { modDataAccess::dbDeleteEmployeeLog(); });
}

void modOperations::deleteLogEntries(const QVariantList& entries, const QString& logType)
{
    runCommand(QStringLiteral("DeleteLog"), [&] { modDataAccess::dbDeleteLogEntries(entries, logType); });
}

void modOperations::deleteCurrentComputer()
{
    runCommand(QStringLiteral("DeleteComputer"), [] { modDataAccess::dbDeleteComputer(pickedComputer()); });
}

void modOperations::deleteCurrentApplication()
{
    runCommand(QStringLiteral("DeleteApplication"), [] {
        modDataAccess::dbDeleteApplication(ModGlobal::getCurrentApplicationID(), pickedComputer());
    });
}

void modOperations::deleteCurrentPhoneNumber()
{
    runCommand(QStringLiteral("DeletePhoneNumber"),
        [] { modDataAccess::dbDeletePhoneNumber(ModGlobal::getCurrentPhoneNumberID()); });
}

void modOperations::deleteCurrentScreenSaverSite()
{
    runCommand(QStringLiteral("DeleteScreenSaverSite"),
        [] { modDataAccess::dbDeleteScreenSaverSite(ModGlobal::getCurrentScreenSaverSiteID()); });
}

void modOperations::deleteCurrentStockItem()
{
    runCommand(QStringLiteral("DeleteStockItem"),
        [] { modDataAccess::dbDeleteStockItem(ModGlobal::getCurrentStockID()); });
}

void modOperations::deleteCurrentPaymentForm()
{
    runCommand(QStringLiteral("DeletePaymentForm"),
        [] { modDataAccess::dbDeletePaymentForm(ModGlobal::getCurrentPaymentFormID()); });
}

bool modOperations::deletePhoneNumbers(const QVariantList& ids)
{
    return runCommand(QStringLiteral("DeletePhoneNumber"), [&] { modDataAccess::dbDeletePhoneNumbers(ids); });
}

bool modOperations::deleteComputers(const QVariantList& ids)
{
    return runCommand(QStringLiteral("DeleteComputer"), [&] { modDataAccess::dbDeleteComputers(ids); });
}

bool modOperations::deleteScreenSaverSites(const QVariantList& ids)
{
    return runCommand(QStringLiteral("DeleteScreenSaverSite"), [&] { modDataAccess::dbDeleteScreenSaverSites(ids); });
}

bool modOperations::deleteStockItems(const QVariantList& ids)
{
    return runCommand(QStringLiteral("DeleteStockItem"), [&] { modDataAccess::dbDeleteStockItems(ids); });
}

bool modOperations::deleteApplications(const QVariantList& ids)
{
    return runCommand(QStringLiteral("DeleteApplication"),
        [&] { modDataAccess::dbDeleteApplications(ids, pickedComputer()); });
}

bool modOperations::deletePaymentForms(const QVariantList& ids)
{
    return runCommand(QStringLiteral("DeletePaymentForm"), [&] { modDataAccess::dbDeletePaymentForms(ids); });
}

bool modOperations::deleteEmployees(const QVariantList& ids)
{
    return runCommand(QStringLiteral("DeleteEmployee"), [&] { modDataAccess::dbDeleteEmployees(ids); });
}

} // namespace cafe::admin
