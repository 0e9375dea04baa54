#include "admin/windows/CustomerDialogsSetup.h"

#include "admin/core/ListWindow.h"
#include "admin/customers/AccountsWindow.h"
#include "admin/customers/UsersWindow.h"
#include "admin/lists/PeopleFillers.h"
#include "admin/windows/CounterMain.h"
#include "admin/windows/CounterOperations.h"
#include "admin/windows/FormDialog.h"
#include "admin/windows/ListBehaviourWidget.h"
#include "admin/windows/frmAccountCreation.h"
#include "admin/windows/frmListWindow.h"
#include "admin/windows/frmMain.h"
#include "admin/windows/frmNewUser.h"

namespace cafe::admin {

namespace {

using Handler = std::function<void(ListBehaviour&)>;

template <class Window>
struct ListSetup {
    QList<ListMenuItem> menu;
    ListWidgetParts parts;
    // The toolbar's methods by the names the main menus call.
    QList<QPair<const char*, void (Window::*)()>> methods;
};

ListSetup<UsersWindow> users()
{
    using W = UsersWindow;
    const QString edit = QStringLiteral("&Bearbeiten");
    const QString accounts = QStringLiteral("&Accounts");
    const QString orders = QStringLiteral("Bestellungen && &Zahlungen");
    const QString reports = QStringLiteral("&Reports");
    ListWidgetParts parts;
    parts.editButtons = false;
    parts.popup = "mnuAccounts";
    return {{{"mnuRefresh", QStringLiteral("&Aktualisieren"), "F5", handlerOf(&W::mnuRefresh_Click), "mnuEdit", edit},
                {"mnuAddNew", QStringLiteral("&Neuen User erstellen"), "Ctrl+N", &ListBehaviour::mnuAddNew_Click,
                    "mnuEdit", edit},
                {"mnuDelete", QStringLiteral("Ausgewählte User &löschen"), "Del", handlerOf(&W::mnuDelete_Click), "mnuEdit",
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
                    handlerOf(&W::mnuReportUsage_Click), "mnuReports", reports}},
        parts,
        {{"mnuAddNew_Click", &W::mnuAddNew_Click}, {"editEntry", &W::editEntry}, {"deleteEntry", &W::deleteEntry},
            {"refreshData", &W::refreshData}, {"editAccount", &W::editAccount},
            {"mnuEditAccount_Click", &W::mnuEditAccount_Click}, {"mnuLogout_Click", &W::mnuLogout_Click},
            {"mnuViewNotPayedOrders_Click", &W::mnuViewNotPayedOrders_Click},
            {"mnuAssignAccount_Click", &W::mnuAssignAccount_Click},
            {"mnuDeleteAccount_Click", &W::mnuDeleteAccount_Click},
            {"mnuViewPayments_Click", &W::mnuViewPayments_Click}, {"AssignAccount", &W::AssignAccount},
            {"deleteAccount", &W::deleteAccount}, {"Logout", &W::Logout}, {"viewPayments", &W::viewPayments},
            {"viewNotPayedOrders", &W::viewNotPayedOrders}, {"PrintUserInformation", &W::PrintUserInformation},
            {"reportTurnOvers", &W::reportTurnOvers}, {"ReportUsage", &W::ReportUsage},
            {"deselectList", &W::deselectList}}};
}

ListSetup<AccountsWindow> accounts()
{
    using W = AccountsWindow;
    ListWidgetParts parts;
    parts.editButtons = false;
    parts.okButton = "cmdOK";
    parts.okCaption = QStringLiteral("&OK");
    parts.ok = handlerOf(&W::cmdOK_Click);
    return {{{"mnuRefresh", QStringLiteral("Aktualisieren"), "F5", handlerOf(&W::mnuRefresh_Click)},
                {"mnuAddNew", QStringLiteral("&Neues Account"), "Ctrl+N", handlerOf(&W::mnuAddNew_Click)},
                {"mnuEditSelected", QStringLiteral("&Bearbeiten"), "Ctrl+E", handlerOf(&W::mnuEditSelected_Click)},
                {"mnuDeleteSelected", QStringLiteral("&Löschen"), "Ctrl+D", handlerOf(&W::mnuDeleteSelected_Click)},
                {"mnuLogoutSelected", QStringLiteral("Ausloggen"), "Ctrl+L", handlerOf(&W::mnuLogoutSelected_Click)}},
        parts,
        {{"mnuAddNew_Click", &W::mnuAddNew_Click}, {"mnuEditSelected_Click", &W::mnuEditSelected_Click},
            {"mnuDeleteSelected_Click", &W::mnuDeleteSelected_Click},
            {"mnuLogoutSelected_Click", &W::mnuLogoutSelected_Click}, {"refreshData", &W::refreshData},
            {"editEntry", &W::editEntry}, {"Logout", &W::Logout}, {"deleteEntry", &W::deleteEntry},
            {"mnuSelectAll_Click", &W::mnuSelectAll_Click}, {"deselectList", &W::deselectList}}};
}

template <class Window>
void installList(const ListSetup<Window>& setup, CounterMain& counter, CounterOperations& operations,
                 Prompter& prompter, QObject* owner)
{
    ListWindows& windows = counter.windows();
    const QString formName = Window::formNameText();
    QObject::connect(&windows, &ListWindows::loaded, owner, [&windows, &prompter, &counter, setup, formName](ListWindow* w) {
        if (w->formName() != formName)
            return;
        auto* behaviour = new Window(*w, prompter, counter.presenter());
        if (auto* widget = counter.window().findChild<frmListWindow*>(formName))
            extendListWindow(*widget, windows, *behaviour, setup.menu, setup.parts);
    });
    for (const auto& [name, method] : setup.methods)
        operations.dispatch().setHook(formName + QLatin1Char('.') + QLatin1String(name),
            [&windows, formName, method = method] {
                if (Window* w = Window::of(windows.find(formName)))
                    (w->*method)();
            });
}

} // namespace

CustomerDialogsSetup::CustomerDialogsSetup(CounterMain& counter, CounterOperations& operations, Prompter& prompter,
                                           QObject* parent)
    : QObject(parent)
{
    QWidget* main = &counter.window();
    ProgramDialogs& dialogs = operations.dialogs();
    const DialogPresenter::Services services{prompter, counter.presenter(), &dialogs};

    registerFormDialog<frmNewUser, NewUser>(dialogs, QStringLiteral("frmNewUser"), main,
        [services] { return std::make_unique<NewUser>(services); });
    operations.fillers().setFiller(QStringLiteral("fillUser"),
        [&prompter](const QStringList& records, EditorDialog& dialog) { return fillUser(records, dialog, prompter); });
    registerFormDialog<frmAccountCreation, AccountCreation>(dialogs, QStringLiteral("frmAccountCreation"), main,
        [services] { return std::make_unique<AccountCreation>(services); });

    installList(users(), counter, operations, prompter, this);
    installList(accounts(), counter, operations, prompter, this);
}

} // namespace cafe::admin
