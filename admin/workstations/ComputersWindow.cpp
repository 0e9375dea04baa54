#include "admin/workstations/ComputersWindow.h"

#include "admin/core/ListWindow.h"
#include "admin/core/ModGlobal.h"
#include "admin/core/modGeneral.h"
#include "admin/core/modOperations.h"
#include "admin/lists/WorkstationGrid.h"
#include "common/Prompter.h"

#include <QPointer>

namespace cafe::admin {

ComputersWindow::ComputersWindow(ListWindow& window, Prompter& prompter, StatusPanel& status)
    : ListBehaviour(window, prompter, status, commands(window))
{
}

QString ComputersWindow::hintText()
{
    return QStringLiteral("Sie sehen nun alle für Ihr Cafe konfigurierten Computer. Doppelklicken Sie einen Eintrag "
                          "um diesen zu editieren.");
}

ListCommands ComputersWindow::commands(ListWindow& window)
{
    ListCommands c;
    c.hint = hintText();
    c.takeId = &ModGlobal::setCurrentComputerID;
    c.add = &modOperations::addComputer;
    c.edit = &modOperations::editCurrentComputer;
    c.remove = &modOperations::deleteCurrentComputer;
    c.removeSet = &modOperations::deleteComputers;
    c.refresh = [w = QPointer<ListWindow>(&window)] {
        if (!w)
            return;
        if (w->getContext() == QLatin1String("Alle Computer"))
            modGeneral::showAllComputers();
        else if (w->getContext() == QLatin1String("Gefundene Computer"))
            modGeneral::showFoundComputers();
    };
    c.refreshAfterAdd = true;
    c.toolbar = QStringLiteral("ComputerToolBar");
    c.keptToolbars = {QStringLiteral("PaymentFormToolbar"), QStringLiteral("ScreenSaverToolBar"),
        QStringLiteral("PhoneToolbar")};
    return c;
}

void ComputersWindow::mnuAppList_Click()
{
    onSelectedRow(&modGeneral::showApplications);
}

void ComputersWindow::mnuAddNewApp_Click()
{
    onSelectedRow(&modOperations::addApplication);
}

void ComputersWindow::mnuReportComputerUsage_Click()
{
    onSelectedRow(&modOperations::reportComputerLog);
}

void ComputersWindow::ExportList()
{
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
    if (grid.writtenRows() > 0) {
        grid.setCurrentRow(0);
        selectRow();
    }
    modOperations::exportToTextFile(names, *file, QStringLiteral(";"));
}

} // namespace cafe::admin
