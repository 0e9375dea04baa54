/*
 * Connects a list's setup to the counter at two places: the loaded signal of ListWindows and the
 * hook table of the operations. A load with the matching form name makes the behaviour and extends
 * the widget of that name. The hooks find the behaviour by form name when they are called, so they
 * keep no pointer to a window.
 */
#include "admin/windows/ListSetup.h"

#include "admin/core/ListBehaviour.h"
#include "admin/core/ListWindow.h"
#include "admin/windows/CounterMain.h"
#include "admin/windows/CounterOperations.h"
#include "admin/windows/frmListWindow.h"
#include "admin/windows/frmMain.h"

namespace cafe::admin {

const QList<QPair<const char*, ListHandler>>& editingMethods()
{
    static const QList<QPair<const char*, ListHandler>> methods{
        {"mnuEditSelected_Click", &ListBehaviour::mnuEditSelected_Click},
        {"mnuDeleteSelected_Click", &ListBehaviour::mnuDeleteSelected_Click},
        {"cmdRefresh_Click", &ListBehaviour::cmdRefresh_Click}};
    return methods;
}

void installList(const ListSetup& setup, CounterMain& counter, CounterOperations& operations, Prompter& prompter,
                 QObject* owner)
{
    ListWindows& windows = counter.windows();
    QObject::connect(&windows, &ListWindows::loaded, owner, [&windows, &prompter, &counter, setup](ListWindow* w) {
        if (w->formName() != setup.formName)
            return;
        // The behaviour is made even when no widget of this name is found; only the extension is
        // left out then.
        ListBehaviour* behaviour = setup.make(*w, prompter, counter.presenter());
        if (auto* widget = counter.window().findChild<frmListWindow*>(setup.formName))
            extendListWindow(*widget, windows, *behaviour, setup.menu, setup.options);
    });
    // For the form name frmX the first editing method is hooked as frmX.mnuEditSelected_Click.
    for (const auto& [name, method] : setup.methods)
        operations.dispatch().setHook(setup.formName + QLatin1Char('.') + QLatin1String(name),
            [&windows, formName = setup.formName, method] {
                if (ListBehaviour* b = ListBehaviour::of(windows.find(formName)))
                    method(*b);
            });
}

} // namespace cafe::admin
