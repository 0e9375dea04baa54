/*
 * Binds the shared buttons of the computer list to the operations on computers and adds the
 * actions of this list alone. The constructor passes the table built by commands() to
 * ListBehaviour before m_operations and m_general are set, which is why commands() is static and
 * gets both as arguments. The menu actions go through onSelectedRow, while the export walks the
 * grid itself and hands the names over for writing.
 */
#include "admin/workstations/ComputersWindow.h"

#include "admin/core/ListWindow.h"
#include "admin/core/ModGlobal.h"
#include "admin/core/modGeneral.h"
#include "admin/core/modOperations.h"
#include "admin/lists/WorkstationGrid.h"
#include "common/Prompter.h"

#include <QPointer>

namespace cafe::admin {

ComputersWindow::ComputersWindow(
    ListWindow& window, Prompter& prompter, StatusPanel& status, modOperations& operations, modGeneral& general)
    : ListBehaviour(window, prompter, status, commands(window, operations, general)), m_operations(operations),
      m_general(general)
{
}

QString ComputersWindow::hintText()
{
    return QStringLiteral("Sie sehen nun alle für Ihr Cafe konfigurierten Computer. Doppelklicken Sie einen Eintrag "
                          "um diesen zu editieren.");
}

ListCommands ComputersWindow::commands(ListWindow& window, modOperations& operations, modGeneral& general)
{
    ListCommands c;
    c.hint = hintText();
    c.takeId = &ModGlobal::setCurrentComputerID;
    c.add = [&operations] { operations.addComputer(); };
    c.edit = [&operations] { operations.editCurrentComputer(); };
    c.remove = [&operations] { operations.deleteCurrentComputer(); };
    c.removeSet = [&operations](const QVariantList& ids) { return operations.deleteComputers(ids); };
    // A QPointer turns null once the window is destroyed, so a later refresh returns instead of
    // touching a dead window.
    c.refresh = [w = QPointer<ListWindow>(&window), &general] {
        if (!w)
            return;
        // The view text decides which query runs again, so a found set stays a found set after a
        // refresh. Any other text reloads nothing.
        if (w->getContext() == QLatin1String("Alle Computer"))
            general.showAllComputers();
        else if (w->getContext() == QLatin1String("Gefundene Computer"))
            general.showFoundComputers();
    };
    c.refreshAfterAdd = true;
    c.toolbar = QStringLiteral("ComputerToolBar");
    c.keptToolbars = {QStringLiteral("PaymentFormToolbar"), QStringLiteral("ScreenSaverToolBar"),
        QStringLiteral("PhoneToolbar")};
    return c;
}

void ComputersWindow::mnuAppList_Click()
{
    onSelectedRow([this] { m_general.showApplications(); });
}

void ComputersWindow::mnuAddNewApp_Click()
{
    onSelectedRow([this] { m_operations.addApplication(); });
}

void ComputersWindow::mnuReportComputerUsage_Click()
{
    onSelectedRow([this] { m_operations.reportComputerLog(); });
}

void ComputersWindow::ExportList()
{
    // Asked before the grid is touched: a cancelled choice leaves the list and its selection as
    // they were.
    const std::optional<QString> file = m_prompter.askSaveFile(QStringLiteral("Liste Exportieren"),
        QStringLiteral("Text (*.txt)"));
    if (!file)
        return;
    // Every computer in list order, whatever is selected.
    ListModel& grid = m_window.list();
    QStringList names;
    freezeDrawing(true);
    for (int row = 0; row < grid.writtenRows(); ++row)
        names << grid.cell(row, ComputerColumns::ComputerName).text;
    freezeDrawing(false);
    // An empty list has no row 0 to select, but the export below still runs, with no names.
    if (grid.writtenRows() > 0) {
        grid.setCurrentRow(0);
        selectRow();
    }
    m_operations.exportToTextFile(names, *file, QStringLiteral(";"));
}

} // namespace cafe::admin
