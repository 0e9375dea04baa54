/*
 * Binds the shared buttons of the advertising page list to their operations and adds a preview and
 * a switch for all pages. The preview works on the grid's current row and opens its address
 * through the function given to the constructor. The switch calls the engine directly in the
 * background and reloads the list afterwards, so the rows show what is stored.
 */
#include "admin/workstations/ScreenSaverWindow.h"

#include "admin/core/BackgroundCall.h"
#include "admin/core/ListWindow.h"
#include "admin/core/ModGlobal.h"
#include "admin/core/modDataAccess.h"
#include "admin/core/modGeneral.h"
#include "admin/core/modOperations.h"
#include "admin/lists/WorkstationGrid.h"
#include "common/Prompter.h"
#include "platform/EngineError.h"
#include "platform/ObjectFactory.h"

namespace cafe::admin {

ScreenSaverWindow::ScreenSaverWindow(
    ListWindow& window, Prompter& prompter, StatusPanel& status, modOperations& operations, modGeneral& general,
    UrlOpener openUrl)
    : ListBehaviour(window, prompter, status, commands(operations, general)), m_openUrl(std::move(openUrl))
{
}

QString ScreenSaverWindow::hintText()
{
    return QStringLiteral("Sie sehen jetzt alle Screensaver Seiten die für Ihre Client Computer konfiguriert sind. "
                          "Hiermit können Sie durch Content-Delivery auf den Kunden PCs Werbepartner finden.");
}

ListCommands ScreenSaverWindow::commands(modOperations& operations, modGeneral& general)
{
    ListCommands c;
    c.hint = hintText();
    // The shared list code stores the chosen row's id through this setter; the commands for the
    // current page take no id themselves.
    c.takeId = &ModGlobal::setCurrentScreenSaverSiteID;
    c.add = [&operations] { operations.addScreenSaverSite(); };
    c.edit = [&operations] { operations.editCurrentScreenSaverSite(); };
    c.remove = [&operations] { operations.deleteCurrentScreenSaverSite(); };
    c.removeSet = [&operations](const QVariantList& ids) { return operations.deleteScreenSaverSites(ids); };
    c.refresh = [&general] { general.showScreenSaverSites(); };
    // Also after a cancelled editor.
    c.refreshAfterAdd = true;
    c.toolbar = QStringLiteral("ScreenSaverToolBar");
    c.keptToolbars = {QStringLiteral("PaymentFormToolbar"), QStringLiteral("PhoneToolbar")};
    c.menuInMenuBar = true;
    return c;
}

void ScreenSaverWindow::mnuPreview_Click()
{
    // The current row's page, also when several rows are selected. The header row has none to open.
    ListModel& grid = m_window.list();
    // The row must lie among the written ones, because the current row can be negative or past the
    // last entry.
    const int row = grid.currentRow();
    if (row < 0 || row >= grid.writtenRows())
        return;
    // The stored address may be a web address or a file: fromUserInput adds a scheme to a bare
    // host name and turns an absolute path into a file URL.
    const QString address = grid.cell(row, ScreenSaverColumns::URL).text;
    // A page that does not open gives no message.
    if (m_openUrl && !address.isEmpty())
        m_openUrl(QUrl::fromUserInput(address));
    selectRow();
}

void ScreenSaverWindow::enableAll(bool enabled)
{
    // Creating the engine object and calling it both happen inside the try, so a failure to reach
    // the engine is reported like a refused call.
    try {
        BackgroundCall::run([&] {
            ObjectFactory::createDataAccess(modDataAccess::progId(), ModGlobal::getServerName())
                ->enableScreenSaverFunction(ModGlobal::getLoggedInSecurityLevel(), ModGlobal::getDataBasePath(), enabled);
        });
    } catch (const std::exception& error) {
        m_prompter.tell(modDataAccess::shownText(error), programTitle(), Icon::Critical);
        // After a failure the list is not reloaded.
        return;
    }
    cmdRefresh_Click();
}

} // namespace cafe::admin
