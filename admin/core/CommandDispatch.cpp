/*
 * Fills one table from command names to callables and runs them by name, so a caller needs no link
 * to the classes that do the work. The constructor enters the built-in commands, most of them
 * member functions of the two objects it is given, and setHook adds or replaces entries later. A
 * call then looks the name up and hands its argument list to the entry found. The stored callables
 * hold references to both objects, so these must outlive the dispatcher.
 */
#include "admin/core/CommandDispatch.h"

#include "admin/core/ModGlobal.h"
#include "admin/core/modGeneral.h"
#include "admin/core/modOperations.h"
#include "common/Regional.h"

namespace cafe::admin {

CommandDispatch::CommandDispatch(modOperations& operations, modGeneral& general)
{
    using G = modGeneral;
    // Member pointers keep this a plain list of names; each becomes a callable that ignores its
    // arguments. The init capture copies the pointer, because the list is gone once the loop ends,
    // while general is held by reference.
    for (const auto& [name, f] : std::initializer_list<std::pair<const char*, void (G::*)()>>{
             {"showIpCallLog", &G::showIpCallLog}, {"showComputerLog", &G::showComputerLog},
             {"showAllAccounts", &G::showAllAccounts}, {"showExpiredGuestAccounts", &G::showExpiredGuestAccounts},
             {"showExpiredCustomerAccounts", &G::showExpiredCustomerAccounts},
             {"showCustomerAccounts", &G::showCustomerAccounts}, {"showBalanceAccounts", &G::showBalanceAccounts},
             {"showLoggedInUsers", &G::showLoggedInUsers}, {"showAllUsers", &G::showAllUsers},
             {"showBalanceUsers", &G::showBalanceUsers}, {"showUsersWithNoAccount", &G::showUsersWithNoAccount},
             {"showLastAccountPayments", &G::showLastAccountPayments},
             {"showLastOrderPayments", &G::showLastOrderPayments}, {"showEmployeePayments", &G::showEmployeePayments},
             {"showStockItems", &G::showStockItems}, {"showPaymentForms", &G::showPaymentForms},
             {"showAllEmployees", &G::showAllEmployees}, {"showEmployeeLog", &G::showEmployeeLog},
             {"showAllComputers", &G::showAllComputers}, {"showPhoneNumbers", &G::showPhoneNumbers},
             {"showScreenSaverSites", &G::showScreenSaverSites}, {"showOpenOrders", &G::showOpenOrders},
             {"showAllOrders", &G::showAllOrders}, {"showNotPayedOrders", &G::showNotPayedOrders},
             {"showSpecialOffers", &G::showSpecialOffers}, {"showClientConfiguration", &G::showClientConfiguration},
             {"showAppConfig", &G::showAppConfig}})
        m_table.insert(QString::fromLatin1(name), [&general, f = f](const QStringList&) { (general.*f)(); });
    // These are free functions, so the callable keeps just the function pointer and no object.
    for (const auto& [name, f] : std::initializer_list<std::pair<const char*, void (*)()>>{
             {"resetCurrentAccountID", ModGlobal::resetCurrentAccountID},
             {"resetCurrentUserID", ModGlobal::resetCurrentUserID}})
        m_table.insert(QString::fromLatin1(name), [f = f](const QStringList&) { f(); });
    using O = modOperations;
    for (const auto& [name, f] : std::initializer_list<std::pair<const char*, void (O::*)()>>{
             {"addUser", &O::addUser}, {"addTouristAccount", &O::addTouristAccount}, {"addAccount", &O::addAccount},
             {"addOrder", &O::addOrder}, {"addEmployee", &O::addEmployee}, {"addStockItem", &O::addStockItem},
             {"addPhoneNumber", &O::addPhoneNumber}, {"addPaymentForm", &O::addPaymentForm},
             {"addComputer", &O::addComputer}, {"addScreenSaverSite", &O::addScreenSaverSite},
             {"editCafeInformation", &O::editCafeInformation}, {"reportTotalTurnOver", &O::reportTotalTurnOver},
             {"reportCafeLoad", &O::reportCafeLoad}, {"showSetRate", &O::showSetRate}, {"showAbout", &O::showAbout}})
        m_table.insert(QString::fromLatin1(name), [&operations, f = f](const QStringList&) { (operations.*f)(); });

    // QStringList::value gives an empty string when the argument is missing, so a call without
    // arguments reaches the method with empty text instead of failing on the index.
    m_table.insert(QStringLiteral("showFreeAccounts"),
        [&general](const QStringList& a) { general.showFreeAccounts(a.value(0)); });
    m_table.insert(
        QStringLiteral("showSearch"), [&operations](const QStringList& a) { operations.showSearch(a.value(0)); });
    m_table.insert(QStringLiteral("clearCurrentUserID"), [](const QStringList&) { ModGlobal::setCurrentUserID(0); });
    // The logged-in ID is read when the command runs, not when the table is built, so a later
    // login is followed.
    m_table.insert(QStringLiteral("selectLoggedInEmployee"),
        [](const QStringList&) { ModGlobal::setCurrentEmployeeID(ModGlobal::getLoggedInEmployeeID()); });
    // The first argument is a number as text for Regional::parseNumber, the second a whole number;
    // toInt turns a missing or unreadable second one into 0.
    m_table.insert(QStringLiteral("addRandomAccounts"), [&operations](const QStringList& a) {
        operations.addRandomAccounts(Regional::parseNumber(a.value(0)), a.value(1).toInt());
    });
}

void CommandDispatch::call(const QString& command, const QStringList& args)
{
    const auto found = m_table.constFind(command);
    if (found != m_table.constEnd())
        (*found)(args);
}

// Inserting under a name already in the table replaces its entry, a built-in command included. An
// empty function is accepted: has() then reports the name, and calling it does nothing.
void CommandDispatch::setHook(const QString& name, std::function<void()> hook)
{
    m_table.insert(name, [hook = std::move(hook)](const QStringList&) {
        if (hook)
            hook();
    });
}

} // namespace cafe::admin
