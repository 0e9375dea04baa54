/*
 * Joins four list windows, their four editors and the client settings dialog to the running
 * counter, from one constructor. Four local functions each describe a list as a ListSetup: its
 * form name, a factory for its behaviour, its menu commands and its methods by name. The
 * constructor hands these to installList(), then registers the editors as factories and their
 * fillers under names. The lambdas hold the operations, general, windows and prompter objects by
 * reference and can run after the constructor has returned, so those objects must outlive what is
 * installed here.
 */
#include "admin/windows/AreaSetups.h"

#include "admin/core/ListWindow.h"
#include "admin/core/ModGlobal.h"
#include "admin/core/modGeneral.h"
#include "admin/core/modOperations.h"
#include "admin/lists/ComputersRenderer.h"
#include "admin/lists/PhoneNumbersRenderer.h"
#include "admin/windows/CounterMain.h"
#include "admin/windows/CounterOperations.h"
#include "admin/windows/FormDialog.h"
#include "admin/windows/ListWindowSetup.h"
#include "admin/windows/SalesScreen.h"
#include "admin/windows/frmClientConfig.h"
#include "admin/windows/frmIPPhone.h"
#include "admin/windows/frmListWindow.h"
#include "admin/windows/frmMain.h"
#include "admin/workstations/ComputersWindow.h"
#include "admin/core/ListBehaviour.h"
#include "admin/windows/frmNewApplication.h"
#include "admin/windows/frmNewComputer.h"
#include "admin/windows/frmNewScreenSaver.h"
#include "admin/lists/ApplicationsRenderer.h"
#include "admin/lists/ScreenSaverRenderer.h"
#include "admin/workstations/ApplicationsWindow.h"
#include "admin/workstations/ScreenSaverWindow.h"

#include <QDesktopServices>

namespace cafe::admin {

namespace {

// Describes a list that needs no behaviour class of its own: a plain ListBehaviour is given the
// functions collected in `c`.
ListSetup phoneNumbers(modOperations& operations, modGeneral& general)
{
    ListCommands c;
    c.hint = QStringLiteral("Sie sehen nun alle für die IP Telefonie in Ihrem Cafe konfigurierten Vorwahlen. "
                            "Doppelklicken Sie einen Eintrag um diesen zu editieren.");
    // The edit and remove functions pass no id and work on the current phone number, so the setter
    // named here has to be given the id first. removeSet differs: it takes a list of ids and
    // returns the result of deletePhoneNumbers().
    c.takeId = &ModGlobal::setCurrentPhoneNumberID;
    c.add = [&operations] { operations.addPhoneNumber(); };
    c.edit = [&operations] { operations.editCurrentPhoneNumber(); };
    c.remove = [&operations] { operations.deleteCurrentPhoneNumber(); };
    c.removeSet = [&operations](const QVariantList& ids) { return operations.deletePhoneNumbers(ids); };
    c.refresh = [&general] { general.showPhoneNumbers(); };
    c.toolbar = QStringLiteral("PhoneToolbar");
    c.keptToolbars = {QStringLiteral("PaymentFormToolbar"), QStringLiteral("ScreenSaverToolBar")};
    c.menuInMenuBar = true;
    // The factory copies `c`, a local that is gone once this function returns. The QList type is
    // spelled out further down because a bare braced list can't stand on the left of the + that
    // appends editingMethods().
    return {QStringLiteral("frmPhoneNumbers"),
        [c](ListWindow& w, Prompter& p, StatusPanel& s) { return new ListBehaviour(w, p, s, c); },
        {{"mnuSelectAll", QStringLiteral("&Alles auswählen"), "Ctrl+A", &ListBehaviour::mnuSelectAll_Click},
            {"mnuAddPrefix", QStringLiteral("&Neue Vorwahl"), "Ctrl+N", &ListBehaviour::mnuAddNew_Click},
            {"mnuEditSelected", QStringLiteral("&Bearbeiten"), "Ctrl+E", &ListBehaviour::mnuEditSelected_Click},
            {"mnuDeleteSelected", QStringLiteral("&Löschen"), "Ctrl+D", &ListBehaviour::mnuDeleteSelected_Click}},
        QList<QPair<const char*, ListHandler>>{{"mnuAddPrefix_Click", &ListBehaviour::mnuAddNew_Click}} + editingMethods()};
}

// This list has a behaviour class of its own. Handlers named through ComputersWindow pass through
// handlerOf() to become a ListHandler, while those of ListBehaviour fit as they are. The method
// table can give a handler another name: "mnuAddComputer_Click" leads to mnuAddNew_Click().
// Commands without a key have nullptr in the shortcut's place.
ListSetup computers(modOperations& operations, modGeneral& general)
{
    using C = ComputersWindow;
    // Both commands that name "mnuApplications" use this one caption, so the two can't drift
    // apart.
    const QString apps = QStringLiteral("A&pplikationen");
    return {QStringLiteral("frmComputers"),
        [&operations, &general](ListWindow& w, Prompter& p, StatusPanel& s) {
            // The captured references lead to the objects themselves and not to this function's
            // parameters, so the factory still works after the function has returned.
            return new ComputersWindow(w, p, s, operations, general);
        },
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
        QList<QPair<const char*, ListHandler>>{{"mnuAddComputer_Click", &ListBehaviour::mnuAddNew_Click},
            {"mnuAppList_Click", handlerOf(&C::mnuAppList_Click)}, {"mnuAddNewApp_Click", handlerOf(&C::mnuAddNewApp_Click)}}
            + editingMethods()};
}

// The commands come ready made from ApplicationsWindow::commands(), but the window runs on a plain
// ListBehaviour. The designated initializer at the end sets just deleteCaption and leaves the
// other members of that struct at their defaults.
ListSetup applications(modOperations& operations, modGeneral& general)
{
    const ListCommands c = ApplicationsWindow::commands(operations, general);
    return {QStringLiteral("frmApplications"),
        [c](ListWindow& w, Prompter& p, StatusPanel& s) { return new ListBehaviour(w, p, s, c); },
        {{"mnuSelectAll", QStringLiteral("&Alles Auswählen"), "Ctrl+A", &ListBehaviour::mnuSelectAll_Click},
            {"mnuAddNew", QStringLiteral("&Neue Applikation"), "Ctrl+N", &ListBehaviour::mnuAddNew_Click},
            {"mnuEditSelected", QStringLiteral("&Bearbeiten"), "Ctrl+E", &ListBehaviour::mnuEditSelected_Click},
            {"mnuDeleteSelected", QStringLiteral("&Löschen"), "Ctrl+D", &ListBehaviour::mnuDeleteSelected_Click}},
        QList<QPair<const char*, ListHandler>>{{"mnuAddNew_Click", &ListBehaviour::mnuAddNew_Click}} + editingMethods(),
        {.deleteCaption = QStringLiteral("&Löschen")}};
}

// In this list Ctrl+V runs the preview. Disabling and enabling the whole function have no
// shortcut, and both name "mnuFunctionality" as the menu they belong to.
ListSetup screenSaverSites(modOperations& operations, modGeneral& general)
{
    using S = ScreenSaverWindow;
    const QString all = QStringLiteral("&Gesamte Funktionalität");
    return {QStringLiteral("frmScreenSaver"),
        [&operations, &general](ListWindow& w, Prompter& p, StatusPanel& s) {
            // The opening of a page is handed in as a function, so ScreenSaverWindow doesn't
            // depend on the desktop service itself; it gets openUrl()'s bool back, false on
            // failure.
            return new ScreenSaverWindow(
                w, p, s, operations, general, [](const QUrl& url) { return QDesktopServices::openUrl(url); });
        },
        {{"mnuSelectAll", QStringLiteral("&Alles auswählen"), "Ctrl+A", &ListBehaviour::mnuSelectAll_Click},
            {"mnuPreview", QStringLiteral("&Vorschau"), "Ctrl+V", handlerOf(&S::mnuPreview_Click)},
            {"mnuAddNew", QStringLiteral("&Neue Screensaverseite"), "Ctrl+N", &ListBehaviour::mnuAddNew_Click},
            {"mnuEditSelected", QStringLiteral("&Bearbeiten"), "Ctrl+E", &ListBehaviour::mnuEditSelected_Click},
            {"mnuDeleteSelected", QStringLiteral("&Löschen"), "Ctrl+D", &ListBehaviour::mnuDeleteSelected_Click},
            {"mnuDisableFunction", QStringLiteral("&Deaktivieren"), nullptr, handlerOf(&S::mnuDisableFunction_Click),
                "mnuFunctionality", all},
            {"mnuEnableScreenSaverFunction", QStringLiteral("Aktivieren"), nullptr,
                handlerOf(&S::mnuEnableScreenSaverFunction_Click), "mnuFunctionality", all}},
        QList<QPair<const char*, ListHandler>>{{"mnuAddNew_Click", &ListBehaviour::mnuAddNew_Click}} + editingMethods()};
}

} // namespace

WorkstationDialogsSetup::WorkstationDialogsSetup(CounterMain& counter, CounterOperations& operations,
                                                 Prompter& prompter, QObject* parent)
    : QObject(parent)
{
    QWidget* main = &counter.window();
    ProgramDialogs& dialogs = operations.dialogs();
    // The factories below copy this, since the local ends with the constructor.
    const DialogPresenter::Services services{prompter, counter.presenter(), &dialogs};
    ListWindows& windows = counter.windows();

    modOperations& ops = operations.operations();
    modGeneral& general = counter.general();
    // Taken by value: the elements of a braced list are const, and the style is changed on the
    // copy.
    for (ListSetup list : {phoneNumbers(ops, general), computers(ops, general), applications(ops, general),
             screenSaverSites(ops, general)}) {
        // Has to be set before installList(), which gets the setup as it stands at that moment.
        list.style.topLeft = true;
        installList(list, counter, operations, prompter, this);
    }
    // Each call of the factory makes a new presenter, owned by the unique_ptr it returns.
    // `&windows` binds to the object behind the local reference and so stays valid after the
    // constructor has ended.
    registerFormDialog<frmNewComputer, NewComputer>(dialogs, QStringLiteral("frmNewComputer"), main,
        [services, &windows] { return std::make_unique<NewComputer>(services, windows); });
    // The string is the filler's key: a change of spelling here must be made wherever the filler
    // is asked for by name.
    operations.fillers().setFiller(QStringLiteral("fillComputer"),
        [&prompter](const QStringList& records, EditorDialog& dialog) {
            return fillComputer(records, dialog, prompter);
        });
    registerFormDialog<frmIPPhone, IPPhone>(dialogs, QStringLiteral("frmIPPhone"), main,
        [services, &windows] { return std::make_unique<IPPhone>(services, windows); });
    // Captures nothing, as fillPhoneNumber() takes no prompter, unlike the other three fillers.
    operations.fillers().setFiller(QStringLiteral("fillPhoneNumber"),
        [](const QStringList& records, EditorDialog& dialog) { return fillPhoneNumber(records, dialog); });

    // The one editor of the four whose presenter is built without `windows`.
    registerFormDialog<frmNewApplication, NewApplication>(dialogs, QStringLiteral("frmNewApplication"), main,
        [services] { return std::make_unique<NewApplication>(services); });
    operations.fillers().setFiller(QStringLiteral("fillApplication"),
        [&prompter](const QStringList& records, EditorDialog& dialog) {
            return fillApplication(records, dialog, prompter);
        });
    registerFormDialog<frmNewScreenSaver, NewScreenSaver>(dialogs, QStringLiteral("frmNewScreenSaver"), main,
        [services, &windows] { return std::make_unique<NewScreenSaver>(services, windows); });
    operations.fillers().setFiller(QStringLiteral("fillScreenSaverSite"),
        [&prompter](const QStringList& records, EditorDialog& dialog) {
            return fillScreenSaverSite(records, dialog, prompter);
        });

    // The client settings: the read command fills and shows them; every opening reads the printers again.
    const DialogPresenter::Services unregistered{prompter, counter.presenter(), nullptr};
    // Registered with the sales screen and not with `dialogs`; its services also carry a null
    // pointer where those of the editors have &dialogs. The dialog takes its presenter by
    // reference, so the presenter is made first.
    counter.salesScreen().registerDialog(QStringLiteral("frmClientConfig"),
        [unregistered, &operations](QWidget* parent) -> QDialog* {
            auto* presenter = new ClientConfig(unregistered, operations.printer().printers());
            auto* dialog = new frmClientConfig(*presenter, parent);
            // From here the dialog owns its presenter. QObject deletes children after the derived
            // destructors have run, so the dialog's reference holds until its own part is gone.
            presenter->setParent(dialog);
            return dialog;
        });
}

} // namespace cafe::admin
