#include "admin/core/modOperations.h"

#include "admin/core/modDataAccess.h"
#include "admin/core/modOperationsCall.h"

// Deletes, log-outs and the assignment of an account.
namespace cafe::admin {

using namespace operationsCall;

bool modOperations::deleteUsers(bool flagDelete, const QVariantList* users)
{
    return runCommand(QStringLiteral("DeleteUser"),
        [&] { dataAccess().dbDeleteUsers(ModGlobal::getCurrentUserID(), users, flagDelete); });
}

bool modOperations::deleteAccounts(bool flagDelete, const QVariantList* accounts)
{
    return runCommand(QStringLiteral("DeleteAccount"),
        [&] { dataAccess().dbDeleteAccounts(ModGlobal::getCurrentAccountID(), flagDelete, accounts); });
}

void modOperations::logoutAccounts(const QVariantList* accounts)
{
    runAccountChange(QStringLiteral("EditAccount"),
        [&] { dataAccess().dbLogoutAccounts(ModGlobal::getCurrentAccountID(), accounts); });
}

void modOperations::logoutCurrentUser()
{
    runAccountChange(
        QStringLiteral("EditAccount"), [] { dataAccess().dbUpdateUserLogout(ModGlobal::getCurrentUserID()); });
}

void modOperations::logoutUsers(const QVariantList& users)
{
    runAccountChange(QStringLiteral("EditAccount"), [&] {
        for (const QVariant& user : users)
            dataAccess().dbUpdateUserLogout(user.toInt());
        dataAccess().dbSetCafeRate();
    });
}

void modOperations::assignCurrentAccount()
{
    runCommand(QStringLiteral("AssignAccount"), [] {
        dataAccess().dbAssignAccount(ModGlobal::getCurrentUserID(), ModGlobal::getCurrentAccountID());
    });
}

void modOperations::deleteCurrentEmployee()
{
    runCommand(
        QStringLiteral("DeleteEmployee"), [] { dataAccess().dbDeleteEmployee(ModGlobal::getCurrentEmployeeID()); });
}

void modOperations::deleteEmployeeLog()
{
    runCommand(QStringLiteral("DeleteEmployeeLog"), [] { dataAccess().dbDeleteEmployeeLog(); });
}

void modOperations::deleteLogEntries(const QVariantList& entries, const QString& logType)
{
    runCommand(QStringLiteral("DeleteLog"), [&] { dataAccess().dbDeleteLogEntries(entries, logType); });
}

void modOperations::deleteCurrentComputer()
{
    runCommand(QStringLiteral("DeleteComputer"), [] { dataAccess().dbDeleteComputer(pickedComputer()); });
}

void modOperations::deleteCurrentApplication()
{
    runCommand(QStringLiteral("DeleteApplication"), [] {
        dataAccess().dbDeleteApplication(ModGlobal::getCurrentApplicationID(), pickedComputer());
    });
}

void modOperations::deleteCurrentPhoneNumber()
{
    runCommand(QStringLiteral("DeletePhoneNumber"),
        [] { dataAccess().dbDeletePhoneNumber(ModGlobal::getCurrentPhoneNumberID()); });
}

void modOperations::deleteCurrentScreenSaverSite()
{
    runCommand(QStringLiteral("DeleteScreenSaverSite"),
        [] { dataAccess().dbDeleteScreenSaverSite(ModGlobal::getCurrentScreenSaverSiteID()); });
}

void modOperations::deleteCurrentStockItem()
{
    runCommand(QStringLiteral("DeleteStockItem"),
        [] { dataAccess().dbDeleteStockItem(ModGlobal::getCurrentStockID()); });
}

void modOperations::deleteCurrentPaymentForm()
{
    runCommand(QStringLiteral("DeletePaymentForm"),
        [] { dataAccess().dbDeletePaymentForm(ModGlobal::getCurrentPaymentFormID()); });
}

bool modOperations::deletePhoneNumbers(const QVariantList& ids)
{
    return runCommand(QStringLiteral("DeletePhoneNumber"), [&] { dataAccess().dbDeletePhoneNumbers(ids); });
}

bool modOperations::deleteComputers(const QVariantList& ids)
{
    return runCommand(QStringLiteral("DeleteComputer"), [&] { dataAccess().dbDeleteComputers(ids); });
}

bool modOperations::deleteScreenSaverSites(const QVariantList& ids)
{
    return runCommand(QStringLiteral("DeleteScreenSaverSite"), [&] { dataAccess().dbDeleteScreenSaverSites(ids); });
}

bool modOperations::deleteStockItems(const QVariantList& ids)
{
    return runCommand(QStringLiteral("DeleteStockItem"), [&] { dataAccess().dbDeleteStockItems(ids); });
}

bool modOperations::deleteApplications(const QVariantList& ids)
{
    return runCommand(QStringLiteral("DeleteApplication"),
        [&] { dataAccess().dbDeleteApplications(ids, pickedComputer()); });
}

bool modOperations::deletePaymentForms(const QVariantList& ids)
{
    return runCommand(QStringLiteral("DeletePaymentForm"), [&] { dataAccess().dbDeletePaymentForms(ids); });
}

bool modOperations::deleteEmployees(const QVariantList& ids)
{
    return runCommand(QStringLiteral("DeleteEmployee"), [&] { dataAccess().dbDeleteEmployees(ids); });
}

} // namespace cafe::admin
