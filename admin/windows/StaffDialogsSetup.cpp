/*
 * Registers the staff area with the running counter: the employee editor, the search window, a
 * filler for employee records, hooks that the search toolbar calls by name, and two list windows.
 * Little of it runs at once, since the constructor mostly stores lambdas that run when a dialog,
 * list or toolbar method is asked for. They hold references to the counter, its operations and the
 * prompter, so these must outlive them. What a list window needs beyond its setup is added when
 * ListWindows reports it as loaded.
 */
#include "admin/windows/AreaSetups.h"

#include "admin/core/ListWindow.h"
#include "admin/core/ProgressWindow.h"
#include "admin/lists/PeopleFillers.h"
#include "admin/staff/EmployeeLogWindow.h"
#include "admin/staff/EmployeesWindow.h"
#include "admin/staff/GeneralLogWindow.h"
#include "admin/windows/CounterMain.h"
#include "admin/windows/CounterOperations.h"
#include "admin/windows/FormDialog.h"
#include "admin/windows/ListWindowSetup.h"
#include "admin/windows/frmListWindow.h"
#include "admin/windows/frmMain.h"
#include "admin/windows/frmNewEmployee.h"
#include "admin/windows/frmSearch.h"
#include "admin/lists/ListRenderers.h"
#include "admin/lists/SearchRenderers.h"

#include <QAction>
#include <QCoreApplication>
#include <QMenu>

namespace cafe::admin {

namespace {

// Two tables reach the same handlers: the first by control name with caption, shortcut and menu,
// the second by method name. Handlers of ListBehaviour are passed as they are, those that
// EmployeesWindow adds go through handlerOf. A control without a shortcut has nullptr there.
ListSetup employees(modOperations& operations, modGeneral& general)
{
    using E = EmployeesWindow;
    // Each row names its menu and repeats the menu's caption, so rows of one menu must use the
    // same pair: mnuEdit with edit, mnuView with view.
    const QString edit = QStringLiteral("&Bearbeiten");
    const QString view = QStringLiteral("&Ansicht");
    return {QStringLiteral("frmEmployees"),
        [&operations, &general](ListWindow& w, Prompter& p, StatusPanel& s) {
            // Made when a window asks for its behaviour, long after employees() has returned;
            // operations and general are therefore captured as references to the caller's objects
            // and not to locals.
            return new EmployeesWindow(w, p, s, operations, general);
        },
        {{"mnuSelectAll", QStringLiteral("&Alles auswählen"), "Ctrl+A", &ListBehaviour::mnuSelectAll_Click, "mnuEdit",
             edit},
            {"mnuAddNew", QStringLiteral("&Neuer Mitarbeiter"), "Ctrl+N", &ListBehaviour::mnuAddNew_Click, "mnuEdit",
                edit},
            {"mnuEditSelected", QStringLiteral("&Bearbeiten"), "Ctrl+E", &ListBehaviour::mnuEditSelected_Click,
                "mnuEdit", edit},
            {"mnuDeleteSelected", QStringLiteral("&Löschen"), "Ctrl+D", &ListBehaviour::mnuDeleteSelected_Click,
                "mnuEdit", edit},
            {"mnuViewLog", QStringLiteral("Log anzeigen"), nullptr, handlerOf(&E::mnuViewLog_Click), "mnuView", view},
            {"mnuProcessedPayments", QStringLiteral("Gebuchte &Zahlungen"), nullptr,
                handlerOf(&E::mnuProcessedPayments_Click), "mnuView", view},
            {"mnuReportTurnovers", QStringLiteral("&Umsatz Report"), nullptr, handlerOf(&E::mnuReportTurnovers_Click),
                "mnuView", view}},
        QList<QPair<const char*, ListHandler>>{{"mnuAddNew_Click", &ListBehaviour::mnuAddNew_Click},
            {"mnuSelectAll_Click", &ListBehaviour::mnuSelectAll_Click},
            {"mnuViewLog_Click", handlerOf(&E::mnuViewLog_Click)},
            {"mnuProcessedPayments_Click", handlerOf(&E::mnuProcessedPayments_Click)}}
            + editingMethods(),
        ListWindowStyle{.popup = "mnuView", .topLeft = true}};
}

// The rows name no menu here, unlike those of the employees list, and Ctrl+E exports instead of
// editing. Only refreshData can also be called by its method name.
ListSetup generalLog(CounterMain& counter, modOperations& operations)
{
    using G = GeneralLogWindow;
    return {QStringLiteral("frmGeneralLog"),
        [&counter, &operations](ListWindow& w, Prompter& p, StatusPanel& s) {
            // The last service lets the window have waiting events handled in the middle of its
            // work. Other slots can run during that call, so code around it must not count on
            // unchanged state.
            return new GeneralLogWindow(w,
                GeneralLogWindow::Services{p, counter.presenter().dataAccess(), s, counter.progress(), counter.clock(),
                    [] { QCoreApplication::processEvents(); }},
                operations, counter.general());
        },
        {{"mnuRefresh", QStringLiteral("Aktualisieren"), "F5", handlerOf(&G::refreshData)},
            {"mnuExport", QStringLiteral("Daten exportieren"), "Ctrl+E", handlerOf(&G::ExportData)},
            {"mnuDeleteSelected", QStringLiteral("&Löschen"), "Del", handlerOf(&G::deleteEntry)},
            {"mnuClearLog", QStringLiteral("Gesamtes Log löschen"), "Ctrl+X", handlerOf(&G::ClearLog)}},
        {{"refreshData", handlerOf(&G::refreshData)}},
        ListWindowStyle{.hiddenButtons = true}};
}

// The call report's entry, which the log widget carries with its switch, goes second into the log's menu.
void addReportEntry(CounterMain& counter, ListWindow& window)
{
    // The list widget is found by its object name, which has to equal the form name. Without such
    // a widget the log simply goes without the entry.
    auto* widget = counter.window().findChild<frmListWindow*>(window.formName());
    if (!widget)
        return;
    // Both are looked up at any depth below the widget; if either is absent, the menu stays as it
    // is.
    auto* report = widget->findChild<QAction*>(QStringLiteral("mnuCreateReport"));
    auto* menu = widget->findChild<QMenu*>(QStringLiteral("mnuEdit"));
    if (!report || !menu)
        return;
    // Inserting before the entry at index 1 makes the report second: A, B, C becomes A, report, B,
    // C. With fewer than two entries value(1) is null, and insertAction then appends.
    menu->insertAction(menu->actions().value(1), report);
    // The connection lasts as long as the action and the widget, which may be longer than the list
    // window; the guarded pointer turns null then instead of dangling.
    QPointer<ListWindow> w(&window);
    QObject::connect(report, &QAction::triggered, widget, [w] {
        if (GeneralLogWindow* log = GeneralLogWindow::of(w))
            log->CreateReport();
    });
}

// Null when no dialog is found under the name or when it is of another type, so callers must test
// the result.
SearchWindow* searchWindow(ProgramDialogs& dialogs)
{
    return dynamic_cast<SearchWindow*>(dialogs.find(QStringLiteral("frmSearch")));
}

SearchWindow::Renderers searchRenderers(CounterMain& counter)
{
    // A pointer, copied into each renderer, because the renderers are called long after this
    // function has returned. The services must live as long as the search window uses them.
    RenderServices* services = &counter.listRenderers().services();
    // Binds the services to a renderer, leaving a function of the records alone:
    // render(&renderUserSearch) called with records runs renderUserSearch(records, *services).
    auto render = [services](void (*renderer)(const QStringList&, RenderServices&)) {
        return [services, renderer](const QStringList& records) { renderer(records, *services); };
    };
    // Matched by position: user, account, employee, computer, phone. They all have the same
    // signature, so the compiler would not notice two that were swapped.
    return {render(&renderUserSearch), render(&renderAccountSearch), render(&renderEmployeeSearch),
        render(&renderComputerSearch), render(&renderPhoneSearch)};
}

} // namespace

// The object has no members of its own; it is the parent handed to the list installs and the
// context of the connection to loaded, which ends with it.
StaffDialogsSetup::StaffDialogsSetup(CounterMain& counter, CounterOperations& operations, Prompter& prompter,
                                     QObject* parent)
    : QObject(parent)
{
    QWidget* main = &counter.window();
    ProgramDialogs& dialogs = operations.dialogs();
    // The factories below copy this local, since they run after the constructor has returned.
    const DialogPresenter::Services services{prompter, counter.presenter(), &dialogs};
    ListWindows& windows = counter.windows();

    registerFormDialog<frmNewEmployee, NewEmployee>(dialogs, QStringLiteral("frmNewEmployee"), main,
        [services] { return std::make_unique<NewEmployee>(services); });
    operations.fillers().setFiller(QStringLiteral("fillEmployee"),
        [&prompter](const QStringList& records, EditorDialog& dialog) {
            return fillEmployee(records, dialog, prompter);
        });

    modOperations& ops = operations.operations();
    // Spelled out instead of using registerFormDialog, because both the search presenter and its
    // form need the list windows as well. The holder takes over the presenter and builds the form
    // from it.
    dialogs.registerDialog(QStringLiteral("frmSearch"), [services, &ops, &windows, &counter, main] {
        auto* holder = new FormHolder(std::make_unique<SearchWindow>(services, ops, counter.general(),
                                          counter.presenter().dataAccess(), windows, searchRenderers(counter)),
            main,
            [&windows](DialogPresenter& p, QWidget* parent) -> QDialog* {
                // The cast holds because the presenter given to this holder just above is a
                // SearchWindow.
                return new frmSearch(static_cast<SearchWindow&>(p), windows, parent);
            });
        return ProgramDialogs::Loaded{holder, holder->presenter()};
    });
    // The results toolbar acts on the search window by these names.
    for (const auto& [name, method] : std::initializer_list<std::pair<const char*, void (SearchWindow::*)()>>{
             {"cmdSearch_Click", &SearchWindow::cmdSearch_Click},
             {"mnuEditSelected_Click", &SearchWindow::mnuEditSelected_Click},
             {"mnuDeleteSelected_Click", &SearchWindow::mnuDeleteSelected_Click},
             {"mnuLogoutSelected_Click", &SearchWindow::mnuLogoutSelected_Click},
             {"mnuUpgradeAccount_Click", &SearchWindow::mnuUpgradeAccount_Click},
             {"mnuConvertTouristAccount_Click", &SearchWindow::mnuConvertTouristAccount_Click}})
        operations.dispatch().setHook(QStringLiteral("frmSearch.") + QLatin1String(name), [&dialogs, method] {
            // Looked up at each call, so a hook never keeps a pointer to a search window that is
            // gone; with none found the call does nothing. The first hook answers to
            // frmSearch.cmdSearch_Click.
            if (SearchWindow* search = searchWindow(dialogs))
                (search->*method)();
        });

    installList(employees(ops, counter.general()), counter, operations, prompter, this);
    installList(generalLog(counter, ops), counter, operations, prompter, this);
    // The report entry is added to a widget, so the log's widget must exist when this runs. The
    // EmployeeLogWindow is not stored here: the dialog's buttons get it back from the list window
    // through EmployeeLogWindow::of.
    connect(&windows, &ListWindows::loaded, this, [&counter, &prompter, &ops](ListWindow* w) {
        if (w->formName() == QLatin1String("frmGeneralLog"))
            addReportEntry(counter, *w);
        else if (w->formName() == QLatin1String("frmEmployeeLog"))
            new EmployeeLogWindow(*w, prompter, counter.presenter(), ops);
    });
}

} // namespace cafe::admin
