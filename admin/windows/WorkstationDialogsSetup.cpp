#include "admin/windows/WorkstationDialogsSetup.h"

#include "admin/core/ListWindow.h"
#include "admin/core/ModGlobal.h"
#include "admin/core/modGeneral.h"
#include "admin/core/modOperations.h"
#include "admin/lists/ComputersRenderer.h"
#include "admin/lists/PhoneNumbersRenderer.h"
#include "admin/windows/CounterMain.h"
#include "admin/windows/CounterOperations.h"
#include "admin/windows/FormDialog.h"
#include "admin/windows/ListBehaviourWidget.h"
#include "admin/windows/frmIPPhone.h"
#include "admin/windows/frmListWindow.h"
#include "admin/windows/frmMain.h"
#include "admin/workstations/ComputersWindow.h"
#include "admin/core/ListBehaviour.h"
#include "admin/windows/frmNewComputer.h"

namespace cafe::admin {

namespace {

using Handler = std::function<void(ListBehaviour&)>;

struct ListSetup {
    QString formName;
    std::function<ListBehaviour*(ListWindow&, Prompter&, StatusPanel&)> make;
    QList<ListMenuItem> menu;
    // The toolbar's methods by the names the main menus call.
    QList<QPair<const char*, Handler>> methods;
};

const QList<QPair<const char*, Handler>> editing{{"mnuEditSelected_Click", &ListBehaviour::mnuEditSelected_Click},
    {"mnuDeleteSelected_Click", &ListBehaviour::mnuDeleteSelected_Click},
    {"cmdRefresh_Click", &ListBehaviour::cmdRefresh_Click}};

ListSetup phoneNumbers()
{
    ListCommands c;
    c.hint = QStringLiteral("Sie sehen nun alle für die IP Telefonie in Ihrem Cafe konfigurierten Vorwahlen. "
                            "Doppelklicken Sie einen Eintrag um diesen zu editieren.");
    c.takeId = &ModGlobal::setCurrentPhoneNumberID;
    c.add = &modOperations::addPhoneNumber;
    c.edit = &modOperations::editCurrentPhoneNumber;
    c.remove = &modOperations::deleteCurrentPhoneNumber;
    c.refresh = &modGeneral::showPhoneNumbers;
    return {QStringLiteral("frmPhoneNumbers"),
        [c](ListWindow& w, Prompter& p, StatusPanel& s) { return new ListBehaviour(w, p, s, c); },
        {{"mnuSelectAll", QStringLiteral("&Alles auswählen"), "Ctrl+A", &ListBehaviour::mnuSelectAll_Click},
            {"mnuAddPrefix", QStringLiteral("&Neue Vorwahl"), "Ctrl+N", &ListBehaviour::mnuAddNew_Click},
            {"mnuEditSelected", QStringLiteral("&Bearbeiten"), "Ctrl+E", &ListBehaviour::mnuEditSelected_Click},
            {"mnuDeleteSelected", QStringLiteral("&Löschen"), "Ctrl+D", &ListBehaviour::mnuDeleteSelected_Click}},
        QList<QPair<const char*, Handler>>{{"mnuAddPrefix_Click", &ListBehaviour::mnuAddNew_Click}} + editing};
}

ListSetup computers()
{
    using C = ComputersWindow;
    const QString apps = QStringLiteral("&Applikationen");
    return {QStringLiteral("frmComputers"),
        [](ListWindow& w, Prompter& p, StatusPanel& s) { return new ComputersWindow(w, p, s); },
        {{"mnuSelectAll", QStringLiteral("&Alles auswählen"), "Ctrl+A", &ListBehaviour::mnuSelectAll_Click},
            {"mnuReportComputerUsage", QStringLiteral("Benutzungs &Report..."), "Ctrl+R",
                handlerOf(&C::mnuReportComputerUsage_Click)},
            {"mnuAddComputer", QStringLiteral("&Neuen Computer"), "Ctrl+N", &ListBehaviour::mnuAddNew_Click},
            {"mnuExportList", QStringLiteral("Liste &Exportieren"), nullptr, handlerOf(&C::mnuExportList_Click)},
            {"mnuEditSelected", QStringLiteral("&Bearbeiten"), "Ctrl+E", &ListBehaviour::mnuEditSelected_Click},
            {"mnuDeleteSelected", QStringLiteral("&Löschen"), "Ctrl+D", &ListBehaviour::mnuDeleteSelected_Click},
            {"mnuAddNewApp", QStringLiteral("&Neue Applikation hinzufügen"), nullptr, handlerOf(&C::mnuAddNewApp_Click),
                "mnuApplications", apps},
            {"mnuAppList", QStringLiteral("&Liste der Applikationen anzeigen"), nullptr, handlerOf(&C::mnuAppList_Click),
                "mnuApplications", apps}},
        QList<QPair<const char*, Handler>>{{"mnuAddComputer_Click", &ListBehaviour::mnuAddNew_Click},
            {"mnuAppList_Click", handlerOf(&C::mnuAppList_Click)}, {"mnuAddNewApp_Click", handlerOf(&C::mnuAddNewApp_Click)}}
            + editing};
}

void installList(const ListSetup& setup, CounterMain& counter, CounterOperations& operations, Prompter& prompter,
                 QObject* owner)
{
    ListWindows& windows = counter.windows();
    QObject::connect(&windows, &ListWindows::loaded, owner, [&windows, &prompter, &counter, setup](ListWindow* w) {
        if (w->formName() != setup.formName)
            return;
        ListBehaviour* behaviour = setup.make(*w, prompter, counter.presenter());
        if (auto* widget = counter.window().findChild<frmListWindow*>(setup.formName))
            extendListWindow(*widget, windows, *behaviour, setup.menu);
    });
    for (const auto& [name, method] : setup.methods)
        operations.dispatch().setHook(setup.formName + QLatin1Char('.') + QLatin1String(name),
            [&windows, formName = setup.formName, method] {
                if (ListBehaviour* b = ListBehaviour::of(windows.find(formName)))
                    method(*b);
            });
}

} // namespace

WorkstationDialogsSetup::WorkstationDialogsSetup(CounterMain& counter, CounterOperations& operations,
                                                 Prompter& prompter, QObject* parent)
    : QObject(parent)
{
    QWidget* main = &counter.window();
    ProgramDialogs& dialogs = operations.dialogs();
    const DialogPresenter::Services services{prompter, counter.presenter(), &dialogs};
    ListWindows& windows = counter.windows();

    installList(phoneNumbers(), counter, operations, prompter, this);
    installList(computers(), counter, operations, prompter, this);
    registerFormDialog<frmNewComputer, NewComputer>(dialogs, QStringLiteral("frmNewComputer"), main,
        [services, &windows] { return std::make_unique<NewComputer>(services, windows); });
    operations.fillers().setFiller(QStringLiteral("fillComputer"),
        [&prompter](const QStringList& records, EditorDialog& dialog) {
            return fillComputer(records, dialog, prompter);
        });
    registerFormDialog<frmIPPhone, IPPhone>(dialogs, QStringLiteral("frmIPPhone"), main,
        [services, &windows] { return std::make_unique<IPPhone>(services, windows); });
    operations.fillers().setFiller(QStringLiteral("fillPhoneNumber"),
        [](const QStringList& records, EditorDialog& dialog) { return fillPhoneNumber(records, dialog); });
}

} // namespace cafe::admin
