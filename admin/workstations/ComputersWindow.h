#pragma once

#include "admin/core/ListBehaviour.h"

namespace cafe::admin {

class modGeneral;
class modOperations;

// frmComputers beyond the shared list buttons: the programs of the selected computer, a new program for it,
// its usage report, and the export of every computer name to a text file.
class ComputersWindow final : public ListBehaviour {
    Q_OBJECT
public:
    ComputersWindow(ListWindow& window, Prompter& prompter, StatusPanel& status, modOperations& operations,
        modGeneral& general);

    static QString hintText();
    // The commands of the list's buttons; refresh reloads by the window's view text.
    static ListCommands commands(ListWindow& window, modOperations& operations, modGeneral& general);

    static ComputersWindow* of(ListWindow* window) { return qobject_cast<ComputersWindow*>(ListBehaviour::of(window)); }

    void mnuAppList_Click();
    void mnuAddNewApp_Click();
    void mnuReportComputerUsage_Click();
    void mnuExportList_Click() { ExportList(); }
    void ExportList();

private:
    modOperations& m_operations;
    modGeneral& m_general;
};

} // namespace cafe::admin
