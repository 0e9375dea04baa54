/*
 * Wires the program list of a computer to the callbacks and flags by which the shared list
 * behaviour drives it. Choosing a row puts ids into ModGlobal; edit and remove then work from that
 * state rather than from arguments, so the ids must be set before either runs. The callbacks hold
 * both parameters by reference, so these objects must outlive the returned commands.
 */
#include "admin/workstations/ApplicationsWindow.h"

#include "admin/core/ModGlobal.h"
#include "admin/core/modGeneral.h"
#include "admin/core/modOperations.h"
#include "admin/lists/WorkstationGrid.h"

namespace cafe::admin {

QString ApplicationsWindow::hintText()
{
    return QStringLiteral("Sie sehen nun alle Applikationen für den selektierten Computer. Doppelklicken Sie einen "
                          "Eintrag um diesen zu bearbeiten.");
}

ListCommands ApplicationsWindow::commands(modOperations& operations, modGeneral& general)
{
    ListCommands c;
    c.hint = hintText();
    c.takeId = &ModGlobal::setCurrentApplicationID;
    c.moreIds = {{ApplicationColumns::ComputerID, &ModGlobal::setCurrentComputerID}};
    c.add = [&operations] { operations.addApplication(); };
    c.edit = [&operations] { operations.editCurrentApplication(); };
    c.remove = [&operations] { operations.deleteCurrentApplication(); };
    // Deleting several rows bypasses the current ids: the list hands them over and gets the
    // operation's result back.
    c.removeSet = [&operations](const QVariantList& ids) { return operations.deleteApplications(ids); };
    // The computer current at that moment, which the computer list may have changed since.
    c.refresh = [&general] { general.showApplications(); };
    c.refreshAfterAdd = true;
    c.refreshAfterDelete = false;
    c.toolbar = QStringLiteral("ApplicationToolBar");
    c.keptToolbars = {QStringLiteral("ScreenSaverToolBar"), QStringLiteral("PhoneToolbar")};
    return c;
}

} // namespace cafe::admin
