/*
 * Fits the shared list behaviour to a list of employees by filling a ListCommands with callbacks,
 * and adds three menu handlers for the selected row. The callbacks pass no employee along: the
 * chosen id travels through ModGlobal, where takeId stores it and the destructor clears it. The
 * callbacks and members keep references to modOperations, modGeneral and the prompter, so these
 * have to outlive the window.
 */
#include "admin/staff/EmployeesWindow.h"

#include "admin/core/GridSelection.h"
#include "admin/core/ListWindow.h"
#include "admin/core/ModGlobal.h"
#include "admin/core/modGeneral.h"
#include "admin/core/modOperations.h"
#include "common/Prompter.h"

#include <QPointer>

namespace cafe::admin {

EmployeesWindow::EmployeesWindow(
    ListWindow& window, Prompter& prompter, StatusPanel& status, modOperations& operations, modGeneral& general)
    : ListBehaviour(window, prompter, status, commands(window, prompter, operations, general)),
      m_operations(operations), m_general(general)
{
}

EmployeesWindow::~EmployeesWindow()
{
    ModGlobal::resetCurrentEmployeeID();
}

QString EmployeesWindow::hintText()
{
    return QStringLiteral("Sie sehen nun die Mitarbeiter Ihres Cafes. Doppelklicken Sie einen Eintrag um diesen zu "
                          "bearbeiten.");
}

QString EmployeesWindow::ownRowText()
{
    return ownEmployeeRowText();
}

// Static because the constructor calls it while the base class is still being built, before
// m_operations and m_general are set; hence the callbacks capture the parameters and not this.
ListCommands EmployeesWindow::commands(
    ListWindow& window, Prompter& prompter, modOperations& operations, modGeneral& general)
{
    ListCommands c;
    c.hint = hintText();
    c.takeId = &ModGlobal::setCurrentEmployeeID;
    c.add = [&operations] { operations.addEmployee(); };
    c.edit = [&operations] { operations.editCurrentEmployee(); };
    c.remove = [&operations] { operations.deleteCurrentEmployee(); };
    c.removeSet = [&operations](const QVariantList& ids) { return operations.deleteEmployees(ids); };
    // The guarded pointer turns null when the window is destroyed, so a refresh arriving later
    // does nothing. A context other than the two named ones reloads nothing either.
    c.refresh = [w = QPointer<ListWindow>(&window), &general] {
        if (!w)
            return;
        if (w->getContext() == QLatin1String("Alle Mitarbeiter"))
            general.showAllEmployees();
        else if (w->getContext() == QLatin1String("Gefundene Mitarbeiter"))
            general.showFoundEmployees();
    };
    c.refreshAfterAdd = true;
    // Refuses the row of the employee who is logged in and says why, so the caller needs no
    // message of its own.
    c.mayRemove = [&prompter](int id) {
        if (id != ModGlobal::getLoggedInEmployeeID())
            return true;
        prompter.tell(ownRowText(), QStringLiteral("Zorvane"), Icon::Critical);
        return false;
    };
    c.refreshAfterDelete = false;
    c.toolbar = QStringLiteral("EmployeeToolBar");
    c.keptToolbars = {QStringLiteral("ScreenSaverToolBar"), QStringLiteral("PhoneToolbar")};
    c.menuInMenuBar = true;
    return c;
}

void EmployeesWindow::mnuViewLog_Click()
{
    onSelectedRow([this] { m_general.showEmployeeLog(); });
}

void EmployeesWindow::mnuProcessedPayments_Click()
{
    onSelectedRow([this] { m_general.showEmployeePayments(); });
}

void EmployeesWindow::mnuReportTurnovers_Click()
{
    onSelectedRow([this] { m_operations.reportEmployeeTurnOver(); });
}

} // namespace cafe::admin
