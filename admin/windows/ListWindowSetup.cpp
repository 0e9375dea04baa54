/*
 * Turns a ListSetup into a working list window: a setup is built, for grid lists by gridListSetup,
 * and installList then waits for ListWindows to load a window of that form name. Each such load
 * makes a new behaviour, extends the widget and, if the style asks for it, arranges its placing.
 * The hooks set beside it reach whichever window is loaded under the name at the time of the call.
 */
#include "admin/windows/ListWindowSetup.h"

#include "admin/core/ListBehaviour.h"
#include "admin/core/ListWindow.h"
#include "admin/windows/CounterMain.h"
#include "admin/windows/CounterOperations.h"
#include "admin/windows/frmListWindow.h"
#include "admin/windows/frmMain.h"

#include <QMdiSubWindow>

#include <memory>

namespace cafe::admin {

namespace {

void placeTopLeft(ListWindow& window, frmListWindow& widget)
{
    // Shared with the slot because the flag must outlast this function; each loaded window gets a
    // flag of its own.
    auto placed = std::make_shared<bool>(false);
    QObject::connect(&window, &ListWindow::showRequested, &widget, [&widget, placed] {
        // Without a QMdiSubWindow as parent the flag stays false, so a later show request can
        // still place the window.
        auto* sub = qobject_cast<QMdiSubWindow*>(widget.parentWidget());
        if (*placed || !sub)
            return;
        *placed = true;
        sub->move(0, 0);
    });
}

} // namespace

QList<QPair<const char*, ListHandler>> editingMethods()
{
    return {{"mnuEditSelected_Click", &ListBehaviour::mnuEditSelected_Click},
        {"mnuDeleteSelected_Click", &ListBehaviour::mnuDeleteSelected_Click},
        {"cmdRefresh_Click", &ListBehaviour::cmdRefresh_Click}};
}

ListSetup gridListSetup(const QString& formName, MakeListBehaviour make, const QString& selectAllCaption,
                        const QString& addNewCaption)
{
    // Select all is only in the menu and refresh only among the methods; new, edit and delete are
    // in both.
    return {formName, std::move(make),
        {{"mnuSelectAll", selectAllCaption, "Ctrl+A", &ListBehaviour::mnuSelectAll_Click},
            {"mnuAddNew", addNewCaption, "Ctrl+N", &ListBehaviour::mnuAddNew_Click},
            {"mnuEditSelected", QStringLiteral("&Bearbeiten"), "Ctrl+E", &ListBehaviour::mnuEditSelected_Click},
            {"mnuDeleteSelected", QStringLiteral("&Löschen"), "Ctrl+D", &ListBehaviour::mnuDeleteSelected_Click}},
        QList<QPair<const char*, ListHandler>>{{"mnuAddNew_Click", &ListBehaviour::mnuAddNew_Click}}
            + editingMethods(),
        {.hiddenButtons = true, .gridName = QStringLiteral("Grid"), .topLeft = true}};
}

void installList(const ListSetup& setup, CounterMain& counter, CounterOperations& operations, Prompter& prompter,
                 QObject* owner)
{
    ListWindows& windows = counter.windows();
    // setup is copied into the slot, while windows, prompter and counter are references and must
    // outlive the connection, which ends with owner.
    QObject::connect(&windows, &ListWindows::loaded, owner, [&windows, &prompter, &counter, setup](ListWindow* w) {
        if (w->formName() != setup.formName)
            return;
        ListBehaviour* behaviour = setup.make(*w, prompter, counter.presenter());
        if (auto* widget = counter.window().findChild<frmListWindow*>(setup.formName)) {
            extendListWindow(*widget, windows, *behaviour, setup.menu, setup.style);
            if (setup.style.topLeft)
                placeTopLeft(*w, *widget);
        }
    });
    for (const auto& [name, method] : setup.methods)
        operations.dispatch().setHook(setup.formName + QLatin1Char('.') + QLatin1String(name),
            [&windows, formName = setup.formName, method] {
                if (ListBehaviour* b = ListBehaviour::of(windows.find(formName)))
                    method(*b);
            });
}

} // namespace cafe::admin
