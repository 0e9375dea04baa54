/*
 * Turns the current row of a workstation grid into the IDs that ModGlobal holds as current. Each
 * take function reads its ID cells through currentRowId and sets the globals only when all of them
 * could be read, so a refusal leaves the earlier selection standing.
 */
#include "admin/lists/WorkstationSelection.h"

#include "admin/core/ListWindow.h"
#include "admin/core/ModGlobal.h"
#include "admin/lists/WorkstationGrid.h"

namespace cafe::admin {

std::optional<int> currentRowId(const ListWindow& window, int column)
{
    const ListModel& grid = window.list();
    const int row = grid.currentRow();
    // Row -1 is the title row. Rows from writtenRows() on are refused too: with three rows
    // written, row 3 gives nullopt.
    if (row < 0 || row >= grid.writtenRows())
        return std::nullopt;
    return plainWholeNumber(grid.cell(row, column).text);
}

bool takeCurrentComputer(const ListWindow& frmComputers)
{
    const std::optional<int> id = currentRowId(frmComputers, ComputerColumns::ID);
    if (!id)
        return false;
    ModGlobal::setCurrentComputerID(*id);
    return true;
}

bool takeCurrentApplication(const ListWindow& frmApplications)
{
    const std::optional<int> application = currentRowId(frmApplications, ApplicationColumns::ApplicationID);
    const std::optional<int> computer = currentRowId(frmApplications, ApplicationColumns::ComputerID);
    // Both IDs are read before either is set, so a readable application beside an unreadable
    // computer changes nothing.
    if (!application || !computer)
        return false;
    ModGlobal::setCurrentApplicationID(*application);
    ModGlobal::setCurrentComputerID(*computer);
    return true;
}

bool takeCurrentPhoneNumber(const ListWindow& frmPhoneNumbers)
{
    const std::optional<int> id = currentRowId(frmPhoneNumbers, PhoneNumberColumns::ID);
    if (!id)
        return false;
    ModGlobal::setCurrentPhoneNumberID(*id);
    return true;
}

bool takeCurrentScreenSaverSite(const ListWindow& frmScreenSaver)
{
    const std::optional<int> id = currentRowId(frmScreenSaver, ScreenSaverColumns::ID);
    if (!id)
        return false;
    ModGlobal::setCurrentScreenSaverSiteID(*id);
    return true;
}

} // namespace cafe::admin
