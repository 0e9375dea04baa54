/*
 * Describes the user list and the account list as data, hands them to installList, and registers
 * the two edit dialogs that go with them. users() and accounts() each fill a ListSetup with a
 * factory for the list's behaviour object, its menu rows, a table of methods by name and some
 * style settings. The constructor runs each of them once and passes the result on. The dialogs are
 * registered under their form names with factories for their presenters, and the filler for user
 * records is set under the name ProgramFillers looks up.
 */
#include "admin/windows/AreaSetups.h"

#include "admin/core/ListWindow.h"
#include "admin/customers/AccountsWindow.h"
#include "admin/customers/UsersWindow.h"
#include "admin/lists/PeopleFillers.h"
#include "admin/windows/CounterMain.h"
#include "admin/windows/CounterOperations.h"
#include "admin/windows/FormDialog.h"
#include "admin/windows/ListWindowSetup.h"
#include "admin/windows/frmAccountCreation.h"
#include "admin/windows/frmMain.h"
#include "admin/windows/frmNewUser.h"

namespace cafe::admin {

namespace {

ListSetup users(CounterMain& counter, modOperations& operations)
{
    using W = UsersWindow;
    ListSetup setup;
    setup.formName = W::formNameText();
    // The references are bound to objects that live outside this function, so the factory stays
    // usable after it returns; reports is copied as a pointer and may be null.
    setup.make = [&operations, &general = counter.general(), &data = counter.presenter().dataAccess(),
                     reports = counter.reports()](ListWindow& w, Prompter& p, StatusPanel& s) {
        return new W(w, p, s, operations, general, data, reports);
    };
    const QString edit = QStringLiteral("&Bearbeiten");
    const QString accounts = QStringLiteral("&Accounts");
    // A doubled ampersand shows as one and a single one marks the access key, so this reads
    // "Bestellungen & Zahlungen" with Z as its key.
    const QString orders = QStringLiteral("Bestellungen && &Zahlungen");
    const QString reports = QStringLiteral("&Reports");
    // Each row holds the entry's name, caption, shortcut or nullptr, handler, and the key and
    // title of the menu it belongs to. Rows of one menu repeat the same key and title: four under
    // mnuEdit, three under mnuAccounts, two under mnuOrdersAndPayments and four under mnuReports.
    // Methods of W go through handlerOf, while those of ListBehaviour are entered as they are.
    setup.menu = {{"mnuRefresh", QStringLiteral("&Aktualisieren"), "F5", handlerOf(&W::mnuRefresh_Click), "mnuEdit", edit},
        {"mnuAddNew", QStringLiteral("&Neuen User erstellen"), "Ctrl+N", &ListBehaviour::mnuAddNew_Click, "mnuEdit",
            edit},
        {"mnuDelete", QStringLiteral("Ausgewählte User lö&schen"), "Del", handlerOf(&W::mnuDelete_Click), "mnuEdit",
            edit},
        {"mnuLogout", QStringLiteral("Ausgewählte User aus&loggen"), "Ctrl+L", handlerOf(&W::mnuLogout_Click),
            "mnuEdit", edit},
        {"mnuEditAccount", QStringLiteral("Accont &bearbeiten"), nullptr, handlerOf(&W::mnuEditAccount_Click),
            "mnuAccounts", accounts},
        {"mnuAssignAccount", QStringLiteral("Account z&uweisen"), nullptr, handlerOf(&W::mnuAssignAccount_Click),
            "mnuAccounts", accounts},
        {"mnuDeleteAccount", QStringLiteral("Account &löschen"), nullptr, handlerOf(&W::mnuDeleteAccount_Click),
            "mnuAccounts", accounts},
        {"MnuViewPayments", QStringLiteral("&Zahlungen anzeigen"), nullptr, handlerOf(&W::mnuViewPayments_Click),
            "mnuOrdersAndPayments", orders},
        {"mnuViewNotPayedOrders", QStringLiteral("&Nicht bezahlte Bestellungen anzeigen"), nullptr,
            handlerOf(&W::mnuViewNotPayedOrders_Click), "mnuOrdersAndPayments", orders},
        {"mnuPrintUserInformation", QStringLiteral("&User Information..."), nullptr,
            handlerOf(&W::mnuPrintUserInformation_Click), "mnuReports", reports},
        {"mnuPrintAllUsers", QStringLiteral("&Information für alle User..."), nullptr,
            handlerOf(&W::mnuPrintAllUsers_Click), "mnuReports", reports},
        {"mnuReportTurnovers", QStringLiteral("Umsatz &Report..."), nullptr, handlerOf(&W::mnuReportTurnovers_Click),
            "mnuReports", reports},
        {"mnuReportUsage", QStringLiteral("&Computer Benutzungs-Report..."), nullptr,
            handlerOf(&W::mnuReportUsage_Click), "mnuReports", reports}};
    // A table of names for callers, kept apart from the menu: mnuRefresh_Click has a menu row but
    // no name here, while refreshData has a name here but no row. A new method may need an entry
    // in either or both.
    setup.methods = {{"mnuAddNew_Click", &ListBehaviour::mnuAddNew_Click}, {"editEntry", handlerOf(&W::editEntry)},
        {"deleteEntry", handlerOf(&W::deleteEntry)}, {"refreshData", handlerOf(&W::refreshData)},
        {"editAccount", handlerOf(&W::editAccount)}, {"mnuEditAccount_Click", handlerOf(&W::mnuEditAccount_Click)},
        {"mnuLogout_Click", handlerOf(&W::mnuLogout_Click)},
        {"mnuViewNotPayedOrders_Click", handlerOf(&W::mnuViewNotPayedOrders_Click)},
        {"mnuAssignAccount_Click", handlerOf(&W::mnuAssignAccount_Click)},
        {"mnuDeleteAccount_Click", handlerOf(&W::mnuDeleteAccount_Click)},
        {"mnuViewPayments_Click", handlerOf(&W::mnuViewPayments_Click)}, {"AssignAccount", handlerOf(&W::AssignAccount)},
        {"deleteAccount", handlerOf(&W::deleteAccount)}, {"Logout", handlerOf(&W::Logout)},
        {"viewPayments", handlerOf(&W::viewPayments)}, {"viewNotPayedOrders", handlerOf(&W::viewNotPayedOrders)},
        {"PrintUserInformation", handlerOf(&W::PrintUserInformation)},
        {"reportTurnOvers", handlerOf(&W::reportTurnOvers)}, {"ReportUsage", handlerOf(&W::ReportUsage)},
        {"deselectList", &ListBehaviour::deselectList}};
    setup.style.editButtons = false;
    // Repeats the menu key of the account rows above; rename both together.
    setup.style.popup = "mnuAccounts";
    setup.style.topLeft = true;
    return setup;
}

ListSetup accounts(modOperations& operations, modGeneral& general)
{
    using W = AccountsWindow;
    ListSetup setup;
    setup.formName = W::formNameText();
    setup.make = [&operations, &general](ListWindow& w, Prompter& p, StatusPanel& s) {
        return new W(w, p, s, operations, general);
    };
    // These rows stop after the handler and name no menu, unlike those of the user list. Delete is
    // on Ctrl+D here and on Del there.
    setup.menu = {{"mnuRefresh", QStringLiteral("Aktualisieren"), "F5", handlerOf(&W::mnuRefresh_Click)},
        {"mnuAddNew", QStringLiteral("&Neues Account"), "Ctrl+N", handlerOf(&W::mnuAddNew_Click)},
        {"mnuEditSelected", QStringLiteral("&Bearbeiten"), "Ctrl+E", handlerOf(&W::mnuEditSelected_Click)},
        {"mnuDeleteSelected", QStringLiteral("&Löschen"), "Ctrl+D", handlerOf(&W::mnuDeleteSelected_Click)},
        {"mnuLogoutSelected", QStringLiteral("Ausloggen"), "Ctrl+L", handlerOf(&W::mnuLogoutSelected_Click)}};
    // Here too the names and the menu differ: mnuSelectAll_Click is entered without a menu row.
    setup.methods = {{"mnuAddNew_Click", handlerOf(&W::mnuAddNew_Click)},
        {"mnuEditSelected_Click", handlerOf(&W::mnuEditSelected_Click)},
        {"mnuDeleteSelected_Click", handlerOf(&W::mnuDeleteSelected_Click)},
        {"mnuLogoutSelected_Click", handlerOf(&W::mnuLogoutSelected_Click)}, {"refreshData", handlerOf(&W::refreshData)},
        {"editEntry", handlerOf(&W::editEntry)}, {"Logout", handlerOf(&W::Logout)},
        {"deleteEntry", handlerOf(&W::deleteEntry)}, {"mnuSelectAll_Click", handlerOf(&W::mnuSelectAll_Click)},
        {"deselectList", &ListBehaviour::deselectList}};
    setup.style.editButtons = false;
    setup.style.topLeft = true;
    // Button, caption and handler belong together; the user list sets none of the three.
    setup.style.okButton = "cmdOK";
    setup.style.okCaption = QStringLiteral("&OK");
    setup.style.ok = handlerOf(&W::cmdOK_Click);
    return setup;
}

} // namespace

CustomerDialogsSetup::CustomerDialogsSetup(CounterMain& counter, CounterOperations& operations, Prompter& prompter,
                                           QObject* parent)
    : QObject(parent)
{
    QWidget* main = &counter.window();
    ProgramDialogs& dialogs = operations.dialogs();
    // Copied into the factories below, because this local ends with the constructor while the
    // factories are kept for later openings.
    const DialogPresenter::Services services{prompter, counter.presenter(), &dialogs};

    registerFormDialog<frmNewUser, NewUser>(dialogs, QStringLiteral("frmNewUser"), main,
        [services, &ops = operations.operations()] { return std::make_unique<NewUser>(services, ops); });
    // The key must stay "fillUser", the name ProgramFillers::fillUser passes to run(); under
    // another one that call returns Failed.
    operations.fillers().setFiller(QStringLiteral("fillUser"),
        [&prompter](const QStringList& records, EditorDialog& dialog) { return fillUser(records, dialog, prompter); });
    // AccountCreation also gets the read commands, which NewUser does without.
    registerFormDialog<frmAccountCreation, AccountCreation>(dialogs, QStringLiteral("frmAccountCreation"), main,
        [services, &ops = operations.operations(), &general = counter.general()] {
            return std::make_unique<AccountCreation>(services, ops, general);
        });

    installList(users(counter, operations.operations()), counter, operations, prompter, this);
    installList(accounts(operations.operations(), counter.general()), counter, operations, prompter, this);
}

} // namespace cafe::admin
