/*
 * Each operation here names a right, and a shared runner checks it before handing a single lambda
 * to the data access layer. A refused right or a failed call ends in one message box instead of an
 * exception. The IDs come either from the counter's current selection in ModGlobal, read only
 * after the right was granted, or from a list the caller passes in. Deletes and the assignment go
 * through runCommand. Log-outs go through runAccountChange, which also tells the account lists
 * once the body has succeeded.
 */
#include "admin/core/modOperations.h"

#include "admin/core/modDataAccess.h"
#include "admin/core/modOperationsCall.h"

// Deletes, log-outs and the assignment of an account.
namespace cafe::admin {

using namespace operationsCall;

// The current user's ID and the list pointer both go down, so the choice between one user and many
// is left to the data layer. True means that neither the right check nor the call threw.
bool modOperations::deleteUsers(bool flagDelete, const QVariantList* users)
{
    return runCommand(m_s, QStringLiteral("DeleteUser"),
        [&] { m_s.data.dbDeleteUsers(ModGlobal::getCurrentUserID(), users, flagDelete); });
}

bool modOperations::deleteAccounts(bool flagDelete, const QVariantList* accounts)
{
    // The flag comes before the list here, while dbDeleteUsers takes the list first.
    return runCommand(m_s, QStringLiteral("DeleteAccount"),
        [&] { m_s.data.dbDeleteAccounts(ModGlobal::getCurrentAccountID(), flagDelete, accounts); });
}

void modOperations::logoutAccounts(const QVariantList* accounts)
{
    // Logging out needs the right to edit accounts, not a right of its own.
    runAccountChange(m_s, QStringLiteral("EditAccount"),
        [&] { m_s.data.dbLogoutAccounts(ModGlobal::getCurrentAccountID(), accounts); });
}

void modOperations::logoutCurrentUser()
{
    runAccountChange(
        m_s, QStringLiteral("EditAccount"), [&] { m_s.data.dbUpdateUserLogout(ModGlobal::getCurrentUserID()); });
}

void modOperations::logoutUsers(const QVariantList& users)
{
    // All users share one right check and one notice to the lists. An empty list skips the loop
    // but still sets the rate and tells the lists.
    runAccountChange(m_s, QStringLiteral("EditAccount"), [&] {
        for (const QVariant& user : users)
            m_s.data.dbUpdateUserLogout(user.toInt());
        // Called once after the loop, so three users cause three log-outs and one rate call. An
        // exception in the loop skips it.
        m_s.data.dbSetCafeRate();
    });
}

void modOperations::assignCurrentAccount()
{
    runCommand(m_s, QStringLiteral("AssignAccount"), [&] {
        // The user goes first and the account second; both come from the current selection.
        m_s.data.dbAssignAccount(ModGlobal::getCurrentUserID(), ModGlobal::getCurrentAccountID());
    });
}

void modOperations::deleteCurrentEmployee()
{
    runCommand(
        m_s, QStringLiteral("DeleteEmployee"), [&] { m_s.data.dbDeleteEmployee(ModGlobal::getCurrentEmployeeID()); });
}

void modOperations::deleteEmployeeLog()
{
    runCommand(m_s, QStringLiteral("DeleteEmployeeLog"), [&] { m_s.data.dbDeleteEmployeeLog(); });
}

void modOperations::deleteLogEntries(const QVariantList& entries, const QString& logType)
{
    runCommand(m_s, QStringLiteral("DeleteLog"), [&] { m_s.data.dbDeleteLogEntries(entries, logType); });
}

void modOperations::deleteCurrentComputer()
{
    // pickedComputer turns the selected ID into a number, and text that is no number becomes 0.
    runCommand(m_s, QStringLiteral("DeleteComputer"), [&] { m_s.data.dbDeleteComputer(pickedComputer()); });
}

void modOperations::deleteCurrentApplication()
{
    runCommand(m_s, QStringLiteral("DeleteApplication"), [&] {
        // An application is addressed together with its computer, so both selections have to be
        // current.
        m_s.data.dbDeleteApplication(ModGlobal::getCurrentApplicationID(), pickedComputer());
    });
}

void modOperations::deleteCurrentPhoneNumber()
{
    runCommand(m_s, QStringLiteral("DeletePhoneNumber"),
        [&] { m_s.data.dbDeletePhoneNumber(ModGlobal::getCurrentPhoneNumberID()); });
}

void modOperations::deleteCurrentScreenSaverSite()
{
    runCommand(m_s, QStringLiteral("DeleteScreenSaverSite"),
        [&] { m_s.data.dbDeleteScreenSaverSite(ModGlobal::getCurrentScreenSaverSiteID()); });
}

void modOperations::deleteCurrentStockItem()
{
    runCommand(m_s, QStringLiteral("DeleteStockItem"),
        [&] { m_s.data.dbDeleteStockItem(ModGlobal::getCurrentStockID()); });
}

void modOperations::deleteCurrentPaymentForm()
{
    runCommand(m_s, QStringLiteral("DeletePaymentForm"),
        [&] { m_s.data.dbDeletePaymentForm(ModGlobal::getCurrentPaymentFormID()); });
}

// Same right as the single delete, but the IDs come from the caller and the result tells it
// whether the delete ran.
bool modOperations::deletePhoneNumbers(const QVariantList& ids)
{
    return runCommand(m_s, QStringLiteral("DeletePhoneNumber"), [&] { m_s.data.dbDeletePhoneNumbers(ids); });
}

bool modOperations::deleteComputers(const QVariantList& ids)
{
    return runCommand(m_s, QStringLiteral("DeleteComputer"), [&] { m_s.data.dbDeleteComputers(ids); });
}

bool modOperations::deleteScreenSaverSites(const QVariantList& ids)
{
    return runCommand(m_s, QStringLiteral("DeleteScreenSaverSite"), [&] { m_s.data.dbDeleteScreenSaverSites(ids); });
}

bool modOperations::deleteStockItems(const QVariantList& ids)
{
    return runCommand(m_s, QStringLiteral("DeleteStockItem"), [&] { m_s.data.dbDeleteStockItems(ids); });
}

bool modOperations::deleteApplications(const QVariantList& ids)
{
    // One computer applies to the whole list: all IDs are sent with the computer picked at the
    // moment of the call.
    return runCommand(m_s, QStringLiteral("DeleteApplication"),
        [&] { m_s.data.dbDeleteApplications(ids, pickedComputer()); });
}

bool modOperations::deletePaymentForms(const QVariantList& ids)
{
    return runCommand(m_s, QStringLiteral("DeletePaymentForm"), [&] { m_s.data.dbDeletePaymentForms(ids); });
}

bool modOperations::deleteEmployees(const QVariantList& ids)
{
    return runCommand(m_s, QStringLiteral("DeleteEmployee"), [&] { m_s.data.dbDeleteEmployees(ids); });
}

} // namespace cafe::admin
