/*
 * Carries out the commands of the customer list window. A command on one customer first takes the
 * selected row's id into ModGlobal, from where the operations read it; the batch commands collect
 * the ids of the selected rows instead. Account commands ask the engine about the customer's
 * account before they act, and stop when that read fails. Several commands can outlive the window
 * they were started from, so they check that this object still exists before touching it again.
 */
#include "admin/customers/UsersWindow.h"

#include "admin/core/AdminSettings.h"
#include "admin/core/BackgroundCall.h"
#include "admin/core/GridSelection.h"
#include "admin/core/ListWindow.h"
#include "admin/core/ModGlobal.h"
#include "admin/core/ReportOperations.h"
#include "admin/core/modDataAccess.h"
#include "admin/core/modGeneral.h"
#include "admin/core/modOperations.h"
#include "admin/customers/AccountProposal.h"
#include "admin/lists/RenderFrame.h"
#include "common/Clock.h"
#include "common/Prompter.h"
#include "platform/ObjectFactory.h"

#include <QPointer>

namespace cafe::admin {

namespace {

// Counted from 0; column 0 holds the customer's id.
constexpr int birthDateColumn = 3;

// A new engine for each read, created inside the background body and released when that body ends.
std::unique_ptr<DataAccessInterface> engine()
{
    return ObjectFactory::createDataAccess(modDataAccess::progId(), ModGlobal::getServerName());
}

// The window's reads, beside the window. A read that fails is told as such, never as an answer it did not give (a
// customer without an account, no free accounts): false then.
template <class Body>
bool readOrTell(modDataAccess& data, const QString& whatFailed, Body&& body)
{
    // On failure the caller's variables may still hold their starting values, such as 0 or false,
    // which look like real answers. The result must therefore be tested before they are used.
    try {
        BackgroundCall::run(body);
        return true;
    } catch (const std::exception& error) {
        data.tellFailure(error, whatFailed);
        return false;
    }
}

} // namespace

UsersWindow::UsersWindow(ListWindow& window, Prompter& prompter, StatusPanel& status, modOperations& operations,
    modGeneral& general, modDataAccess& data, ReportOperations* reports)
    : ListBehaviour(window, prompter, status, {}), m_operations(operations), m_general(general), m_data(data),
      m_reports(reports)
{
    m_commands.hint = hintText();
    // A taken row ends up as the current customer, which the account reads below pick up again
    // through getCurrentUserID().
    m_commands.takeId = &ModGlobal::setCurrentUserID;
    m_commands.add = [this] { m_operations.addUser(); };
    m_commands.edit = [this] { m_operations.editCurrentUser(); };
    m_commands.refresh = [this] { refreshData(); };
    m_commands.toolbar = QStringLiteral("UserToolbar");
    m_commands.keptToolbars = {QStringLiteral("ScreenSaverToolBar"), QStringLiteral("PhoneToolbar")};
    m_commands.menuInMenuBar = true;
}

QString UsersWindow::hintText()
{
    return QStringLiteral("Sie sehen jetzt Ihre Kundeninformationen. Doppelklicken Sie einen Eintrag um diesen zu "
                          "bearbeiten.");
}

QString UsersWindow::accountUnreadText()
{
    return QStringLiteral("Die Accounts konnten nicht gelesen werden; es wurde nichts geändert.");
}

QString UsersWindow::hasAccountText()
{
    return QStringLiteral("Diesem User kann kein Account zugewiesen werden, da dieser schon ein Account besitzt.");
}

void UsersWindow::refreshData()
{
    // The window's context names the list it shows and so decides which query is repeated. The
    // texts must match exactly; with any other context nothing is reloaded.
    const QString view = m_window.getContext();
    readInPlace(m_window, [this, &view] {
        if (view == QLatin1String("Alle Users"))
            m_general.showAllUsers();
        else if (view == QLatin1String("Gefundene User"))
            m_general.showFoundUsers();
        else if (view == QLatin1String("Users ohne Account"))
            m_general.showUsersWithNoAccount();
        else if (view == QLatin1String("Alle auszugleichenden Accounts bei nächstem KolmBalance Start"))
            m_general.showBalanceUsers();
    });
}

void UsersWindow::editEntry()
{
    if (!takeSingleRow(noEntrySelectedText()))
        return;
    // Editing can run long enough for the window to be closed meanwhile. The pointer turns null
    // when this object is destroyed, and the selection is then left alone.
    QPointer<UsersWindow> self(this);
    m_operations.editCurrentUser();
    if (self)
        deselectList();
}

void UsersWindow::reportTurnOvers()
{
    onSelectedRow([this] { m_operations.reportUserTurnOver(); }, noEntrySelectedText());
}

void UsersWindow::ReportUsage()
{
    onSelectedRow([this] { m_operations.reportComputerLogByUser(); }, noEntrySelectedText());
}

void UsersWindow::viewNotPayedOrders()
{
    onSelectedRow([this] { m_general.showNotPayedOrders(); }, noEntrySelectedText());
}

void UsersWindow::viewPayments()
{
    onSelectedRow([this] { m_general.showUserPayments(); }, severalEntriesSelectedText());
}

void UsersWindow::PrintUserInformation()
{
    onSelectedRow([this] {
        // The reports object is optional; without it the print commands do nothing.
        if (m_reports)
            m_reports->printSingleUserInformation();
    }, noEntrySelectedText());
}

void UsersWindow::printAllUsers()
{
    if (m_reports)
        m_reports->printAllUsers();
}

// Works on the current customer, so a single row must have been taken first. Returns 0 when the
// read failed, when there is no account and when there are several; callers need only test for 0,
// as the telling is done here. With tellNone false, a customer without an account is passed over
// silently.
int UsersWindow::selectedCustomersAccount(bool tellNone)
{
    bool has = false;
    int account = 0;
    const bool read = readOrTell(m_data, accountUnreadText(), [&] {
        auto e = engine();
        const QString path = ModGlobal::getDataBasePath();
        has = e->hasUserAccount(path, ModGlobal::getCurrentUserID());
        if (has)
            account = e->getAccountIDbyUserID(path, ModGlobal::getCurrentUserID());
    });
    if (!read)
        return 0;
    // The engine gives 0 for several accounts as for none: neither names the one account to act on.
    if (has && account == 0)
        m_prompter.tell(severalEntriesSelectedText(), QStringLiteral("Zorvane"), Icon::Exclamation);
    else if (!has && tellNone)
        m_prompter.tell(noAccountAssignedText(), QStringLiteral("Zorvane"), Icon::Exclamation);
    return account;
}

void UsersWindow::editAccount()
{
    if (!takeSingleRow(noEntrySelectedText()))
        return;
    const int account = selectedCustomersAccount(true);
    if (account == 0)
        return;
    ModGlobal::setCurrentAccountID(account);
    m_operations.bookCurrentAccount();
}

void UsersWindow::AssignAccount()
{
    if (!takeSingleRow(noEntrySelectedText()))
        return;
    int free = 0;
    bool has = false;
    const bool read = readOrTell(m_data, accountUnreadText(), [&] {
        auto e = engine();
        const QString path = ModGlobal::getDataBasePath();
        free = e->countFreeAccounts(path);
        // Skipped when no account is free, because that alone ends the command: a customer who has
        // an account is then told that none is free, not that he has one.
        if (free > 0)
            has = e->hasUserAccount(path, ModGlobal::getCurrentUserID());
    });
    if (!read)
        return;
    if (free == 0) {
        m_prompter.tell(noFreeAccountsText(), QStringLiteral("Zorvane"), Icon::Exclamation);
        return;
    }
    if (has) {
        m_prompter.tell(hasAccountText(), QStringLiteral("Zorvane"), Icon::Exclamation);
        return;
    }
    m_general.showFreeAccounts(QStringLiteral("AssignAccount"));
    ListWindows& windows = m_general.services().windows;
    // The list of free accounts was opened for choosing one, so adding a new account is switched
    // off in it. The window may not be found, hence the test.
    if (ListWindow* accounts = windows.find(QStringLiteral("frmAccounts")))
        accounts->setSwitch(QStringLiteral("mnuAddNew"), false);
    // Last: this unloads the window and with it this object.
    windows.unload(formNameText());
}

void UsersWindow::deleteAccount()
{
    if (!takeSingleRow(noEntrySelectedText()))
        return;
    // Asked before the account is looked up, so after a yes the command can still end without
    // deleting: silently for a customer with no account, with a message for several.
    if (!confirmDelete(m_prompter))
        return;
    const int account = selectedCustomersAccount(false);
    if (account == 0)
        return;
    // The account is handed over through ModGlobal; the call below gets no list of its own.
    ModGlobal::setCurrentAccountID(account);
    m_operations.deleteAccounts(AdminSettings::readBalanceDelete(), nullptr);
}

QVariantList UsersWindow::collectCustomers(const QString& waitText, QList<int>* rows)
{
    QVariantList users;
    ListModel& list = m_window.list();
    collectSelected({
        [&list](int row) { return QStringLiteral("Informationen sammeln ") + list.cell(row, birthDateColumn).text; },
        [&](int row) {
            // Each visited row is noted, but an id only where column 0 holds a plain whole number.
            // Cells "12", "x" and "15" give three rows and the two ids 12 and 15, so the two lists
            // must not be matched by position.
            if (rows)
                *rows << row;
            if (const auto id = plainWholeNumber(list.cell(row, 0).text))
                users << *id;
        },
        waitText},
        m_operations.services());
    return users;
}

void UsersWindow::Logout()
{
    if (!confirmLogout(m_prompter))
        return;
    // The ids are copied out of the list before anyone is logged out, so the call does not depend
    // on the selection or on the window staying open.
    const QVariantList users = collectCustomers(QStringLiteral("Abmeldung erfolgt. Bitte warten..."));
    QPointer<UsersWindow> self(this);
    m_operations.logoutUsers(users);
    // What follows uses this object's members, so it is left out once the object is gone.
    if (!self)
        return;
    endBatch(m_operations.services());
    deselectList();
}

void UsersWindow::deleteEntry()
{
    if (!confirmDelete(m_prompter))
        return;
    m_window.BlockDisplay();
    QList<int> rows;
    // The row numbers are kept beside the ids because endDeletion() needs them after the selection
    // has been cleared.
    QVariantList users = collectCustomers(QStringLiteral("User werden gelöscht. Bitte warten..."), &rows);
    QPointer<UsersWindow> self(this);
    const bool deleted = m_operations.deleteUsers(AdminSettings::readBalanceDelete(), &users);
    if (!self)
        return;
    endBatch(m_operations.services());
    deselectList();
    // Taken once and lent to the caption below by reference, so it has to live until endDeletion()
    // returns.
    const QDateTime now = Clock::current().now();
    // Receives the outcome as well as the rows, and a function that builds the caption from the
    // window's context and the number of customers left.
    endDeletion(deleted, rows,
        [this, &now](int left) { return countedCaption(m_window.getContext(), left, &now); },
        QStringLiteral("Sie sehen jetzt Users ihres Cafes. Doppelklicken sie einen Eintrag um diesen zu bearbeiten."));
}

} // namespace cafe::admin
