#include "admin/core/modGeneral.h"

#include "admin/core/AdminSettings.h"
#include "admin/core/ListWindow.h"
#include "admin/core/ModGlobal.h"
#include "admin/core/ProgressWindow.h"
#include "admin/core/RecordTables.h"
#include "admin/core/Renderers.h"
#include "admin/core/modDataAccess.h"
#include "common/Prompter.h"
#include "platform/EngineError.h"
#include "platform/ObjectFactory.h"
#include "platform/SecurityInterface.h"

#include <QPointer>
#include <QScopeGuard>

#include <functional>
#include <memory>
#include <utility>

namespace cafe::admin {

namespace {

CommandServices* g_services = nullptr;

const QString generalTitle = QStringLiteral("Zorvane");
// A list command's own read that failed ends the command once its message is shown.
constexpr auto endsCommand = modDataAccess::ReadFailure::EndsCommand;

// What a command's frame prepares besides the gate.
enum Frame : unsigned {
    Plain = 0,
    Recordset = 1,   // the result recordset is made before the gate
    Hourglass = 2,   // the three user views
    UsesProgress = 4 // renders with the progress window: refused while another run holds it
};

struct CommandContext {
    ResultTable rs;
    // The screen's, for the long lists this command reads.
    modDataAccess::Hourglass hourglass;
};

// The permission gate and the frame every read command shares. The body runs only when the engine allows the
// action at the logged-in level; every failure ends in one critical box and never reaches the caller.
template <class Body>
void runCommand(const QString& action, unsigned frame, Body&& body)
{
    CommandServices* s = g_services;
    if (!s)
        return;
    std::unique_ptr<SecurityInterface> security;
    CommandContext context{{}, s->hourglass};
    bool pointerSet = false;
    auto restore = [&] {
        security.reset();
        modDataAccess::closeRecordset(context.rs);
        if (pointerSet && s->hourglass)
            s->hourglass(false);
    };
    // A list this command loaded and could not fill is shown empty with the failure as its message: loaded but
    // hidden, it would stand as the work area's active window with nothing on the screen.
    QList<QPointer<ListWindow>> loaded;
    const QMetaObject::Connection watch =
        QObject::connect(&s->windows, &ListWindows::loaded, [&loaded](ListWindow* w) { loaded.append(w); });
    const auto unwatch = qScopeGuard([&watch] { QObject::disconnect(watch); });
    auto showFailure = [&loaded](const QString& text) {
        for (const QPointer<ListWindow>& w : std::as_const(loaded))
            if (w && !w->isShown()) {
                w->showReadFailure(text);
                w->show();
            }
    };
    try {
        security = ObjectFactory::createSecurity(modGeneral::securityProgId(), ModGlobal::getServerName());
        if (frame & Recordset)
            modDataAccess::createRecordset(context.rs);
        if (frame & Hourglass) {
            pointerSet = true;
            if (s->hourglass)
                s->hourglass(true);
        }
        modGeneral::requireAction(*security, action);
        if ((frame & UsesProgress) && s->progress.isBusy()) {
            // One progress window serves one run; the list being filled is left alone.
            s->prompter.tell(ProgressWindow::busyText(), generalTitle, Icon::Exclamation);
        } else {
            body(context);
        }
        restore();
    } catch (const modDataAccess::ReadShown& shown) {
        restore();
        showFailure(shown.text);
    } catch (const std::exception& error) {
        const QString text = modDataAccess::shownText(error);
        s->prompter.tell(text, generalTitle, Icon::Critical);
        restore();
        showFailure(text);
    }
}

ListWindow& window(const QString& formName)
{
    return g_services->windows.window(formName);
}

// After a render that closes an empty view: a closed window is not loaded again, hidden, just for its action.
void setActionOfShown(const QString& formName, const QString& action)
{
    if (ListWindow* shown = g_services->windows.find(formName))
        shown->setAction(action);
}

Renderers& renderers()
{
    return g_services->renderers;
}

modDataAccess& commandData()
{
    return g_services->data;
}

// A list not on the screen yet takes its view's caption (and context) before the read, so that it shows a failed
// read under that caption.
void nameBeforeRead(ListWindow& w, const QString& caption, const QString* context)
{
    if (w.isShown())
        return;
    w.setCaption(caption);
    if (context)
        w.setContext(*context);
}

// The read, then the caption and context of the view, then the renderer: a failed read leaves a shown list as it
// was, its caption with its count.
template <class Read>
void accountsView(const QString& action, const QString& viewText, Read&& read)
{
    runCommand(action, Recordset | UsesProgress, [&](CommandContext& c) {
        ListWindow& w = window(QStringLiteral("frmAccounts"));
        nameBeforeRead(w, viewText, &viewText);
        std::invoke(read, commandData(), c.rs, c.hourglass, endsCommand);
        w.setCaption(viewText);
        w.setContext(viewText);
        renderers().renderAccounts(c.rs);
    });
}

template <class Read>
void usersView(const QString& viewText, Read&& read)
{
    runCommand(QStringLiteral("ReadUser"), Recordset | Hourglass | UsesProgress, [&](CommandContext& c) {
        ListWindow& w = window(QStringLiteral("frmUsers"));
        nameBeforeRead(w, viewText, &viewText);
        std::invoke(read, commandData(), c.rs, endsCommand);
        w.setCaption(viewText);
        w.setContext(viewText);
        renderers().renderUsers(c.rs);
    });
}

// Read, caption (and context when given), render, for the views of record strings.
template <class Read, class Render>
void recordView(const QString& action, const QString& formName, const QString& caption, const QString* context,
                unsigned frame, Read&& read, Render&& render)
{
    runCommand(action, frame, [&](CommandContext&) {
        ListWindow& w = window(formName);
        nameBeforeRead(w, caption, context);
        const QStringList records = read();
        w.setCaption(caption);
        if (context)
            w.setContext(*context);
        render(records);
    });
}

// The payments show in a dialog of their own, which a failed read does not open: the read comes first.
template <class Read>
void paymentsView(const QString& caption, Read&& read)
{
    runCommand(QStringLiteral("ReadPayment"), UsesProgress, [&](CommandContext&) {
        const QStringList records = read();
        window(QStringLiteral("frmPayments")).setCaption(caption);
        renderers().renderPayments(records);
    });
}

} // namespace

void modGeneral::refuse()
{
    throw EngineError(ERR_ACTION_DENIED, actionDeniedText());
}

void modGeneral::requireAction(SecurityInterface& security, const QString& action)
{
    if (!security.allowAction(action, ModGlobal::getLoggedInSecurityLevel()))
        refuse();
}

void modGeneral::requireAction(const QString& action)
{
    requireAction(*ObjectFactory::createSecurity(securityProgId(), ModGlobal::getServerName()), action);
}

void modGeneral::setServices(CommandServices* services)
{
    g_services = services;
}

CommandServices* modGeneral::services()
{
    return g_services;
}

void modGeneral::showIpCallLog()
{
    runCommand(QStringLiteral("ReadLog"), Recordset | UsesProgress, [](CommandContext& c) {
        commandData().dbGetIpCallLog(c.rs, c.hourglass, endsCommand);
        renderers().renderGeneralLog(c.rs, QStringLiteral("AnrufProtokoll"));
    });
}

void modGeneral::showComputerLog()
{
    runCommand(QStringLiteral("ReadLog"), Recordset | UsesProgress, [](CommandContext& c) {
        commandData().dbGetComputerLog(c.rs, c.hourglass, endsCommand);
        renderers().renderGeneralLog(c.rs, QStringLiteral("ComputerProtokoll"));
    });
}

void modGeneral::showFreeAccounts(const QString& mode)
{
    const QString viewText = QStringLiteral("Freie Accounts");
    runCommand(QStringLiteral("ReadAccount"), Recordset | UsesProgress, [&](CommandContext& c) {
        ListWindow& w = window(QStringLiteral("frmAccounts"));
        nameBeforeRead(w, viewText, &viewText);
        commandData().dbGetFreeAccounts(c.rs, c.hourglass, endsCommand);
        w.setCaption(viewText);
        w.setContext(viewText);
        renderers().renderAccounts(c.rs);
        setActionOfShown(QStringLiteral("frmAccounts"), mode);
    });
}

void modGeneral::showAllAccounts()
{
    accountsView(QStringLiteral("ReadAccount"), QStringLiteral("Alle Accounts"), &modDataAccess::dbGetAllAccounts);
}

void modGeneral::showExpiredGuestAccounts()
{
    accountsView(QStringLiteral("ReadAccount"), QStringLiteral("Abgelaufene Gastaccounts"),
        &modDataAccess::dbGetExpiredGuestAccounts);
}

void modGeneral::showExpiredCustomerAccounts()
{
    accountsView(QStringLiteral("ReadAccount"), QStringLiteral("Abgelaufene Stammkunden Accounts"),
        &modDataAccess::dbGetExpiredCustomerAccounts);
}

void modGeneral::showCustomerAccounts()
{
    accountsView(QStringLiteral("ReadAccount"), QStringLiteral("Alle Stammkunden Accounts"),
        &modDataAccess::dbGetCustomerAccounts);
}

void modGeneral::showBalanceAccounts()
{
    accountsView(QStringLiteral("ReadAccount"),
        QStringLiteral("Alle auszugleichenden Accounts bei nächstem KolmBalance Start"),
        &modDataAccess::dbGetBalanceAccounts);
}

void modGeneral::showLoggedInUsers()
{
    accountsView(QStringLiteral("ReadUser"), QStringLiteral("Eingeloggte User"),
        &modDataAccess::dbGetLoggedInAccounts);
}

void modGeneral::showFoundAccounts()
{
    const QString viewText = QStringLiteral("Gefundene Accounts");
    runCommand(QStringLiteral("ReadAccount"), Recordset | UsesProgress, [&](CommandContext& c) {
        ListWindow& w = window(QStringLiteral("frmAccounts"));
        nameBeforeRead(w, viewText, &viewText);
        c.rs = accountRecordsToTable(commandData().dbGetAccountByID(ModGlobal::getCurrentAccountID()));
        w.setCaption(viewText);
        w.setContext(viewText);
        w.setSwitch(QStringLiteral("mnuAddNew"), false);
        renderers().renderAccounts(c.rs);
    });
}

void modGeneral::showAllUsers()
{
    usersView(QStringLiteral("Alle Users"), &modDataAccess::dbGetUsers);
}

void modGeneral::showBalanceUsers()
{
    usersView(QStringLiteral("Alle auszugleichenden Accounts bei nächstem KolmBalance Start"),
        &modDataAccess::dbGetBalanceUsers);
}

void modGeneral::showUsersWithNoAccount()
{
    usersView(QStringLiteral("Users ohne Account"), &modDataAccess::dbGetUsersWithNoAccount);
}

void modGeneral::showFoundUsers()
{
    usersView(QStringLiteral("Gefundene User"),
        [](modDataAccess& data, ResultTable& rs, modDataAccess::ReadFailure failure) {
            rs = userRecordsToTable(data.dbGetFoundUser(ModGlobal::getCurrentUserID(), failure));
        });
}

void modGeneral::showUserPayments()
{
    paymentsView(QStringLiteral("Zahlungen für User"),
        [] { return commandData().dbGetPaymentsForUser(ModGlobal::getCurrentUserID()); });
}

void modGeneral::showEmployeePayments()
{
    paymentsView(QStringLiteral("Zahlungen für Mitarbeiter"),
        [] { return commandData().dbGetPaymentsForEmployee(ModGlobal::getCurrentEmployeeID()); });
}

void modGeneral::showLastAccountPayments()
{
    paymentsView(QStringLiteral("Letzte Account Buchungen aller Mitarbeiter"),
        [] { return commandData().dbGetLastAccountPayments(AdminSettings::readLastPayments()); });
}

void modGeneral::showLastOrderPayments()
{
    paymentsView(QStringLiteral("Letzte Buchungen für Bestellungen aller Mitarbeiter"),
        [] { return commandData().dbGetLastOrderPayments(AdminSettings::readLastPayments()); });
}

void modGeneral::showStockItems()
{
    runCommand(QStringLiteral("ReadStockItem"), UsesProgress, [](CommandContext&) {
        window(QStringLiteral("frmStockItems")).setCaption(QStringLiteral("Alle Waren"));
        renderers().renderStockItems(commandData().dbGetStocks());
        setActionOfShown(QStringLiteral("frmStockItems"), QStringLiteral("ReadStockItem"));
    });
}

void modGeneral::showPaymentForms()
{
    runCommand(QStringLiteral("ReadPaymentForm"), Plain, [](CommandContext&) {
        renderers().renderPaymentForms(commandData().dbGetPaymentForms());
        ListWindow& w = window(QStringLiteral("frmPaymentForms"));
        w.setAction(QStringLiteral("ReadPaymentForm"));
        w.setCaption(QStringLiteral("Alle Zahlungsarten"));
        w.show();
    });
}

void modGeneral::showAllEmployees()
{
    const QString caption = QStringLiteral("Alle Mitarbeiter");
    recordView(QStringLiteral("ReadEmployee"), QStringLiteral("frmEmployees"), caption, &caption, UsesProgress,
        [] { return commandData().dbGetEmployees(); }, [](const QStringList& r) { renderers().renderEmployees(r); });
}

void modGeneral::showFoundEmployees()
{
    const QString caption = QStringLiteral("Gefundene Mitarbeiter");
    recordView(QStringLiteral("ReadEmployee"), QStringLiteral("frmEmployees"), caption, &caption, UsesProgress,
        [] { return commandData().dbGetEmployeeByID(ModGlobal::getCurrentEmployeeID()); },
        [](const QStringList& r) { renderers().renderEmployees(r); });
}

void modGeneral::showEmployeeLog()
{
    runCommand(QStringLiteral("ReadEmployeeLog"), UsesProgress, [](CommandContext&) {
        // Read first: the log is a dialog, which a failed read does not open.
        const QStringList log = commandData().dbGetEmployeeLog(ModGlobal::getCurrentEmployeeID());
        ListWindow& w = window(QStringLiteral("frmEmployeeLog"));
        w.setAction(QStringLiteral("ReadEmployeeLog"));
        if (ModGlobal::getCurrentEmployeeID() == 0) {
            w.setSwitch(QStringLiteral("CmdDelete"), true);
            w.setCaption(QStringLiteral("Log für alle Mitarbeiter"));
        } else {
            w.setCaption(QStringLiteral("Log für ausgewählten Mitarbeiter"));
        }
        renderers().renderEmployeeLog(log);
    });
}

void modGeneral::showAllComputers()
{
    const QString caption = QStringLiteral("Alle Computer");
    recordView(QStringLiteral("ReadComputer"), QStringLiteral("frmComputers"), caption, &caption, UsesProgress,
        [] { return commandData().dbGetComputers(); }, [](const QStringList& r) { renderers().renderComputers(r); });
}

void modGeneral::showFoundComputers()
{
    const QString caption = QStringLiteral("Gefundene Computer");
    recordView(QStringLiteral("ReadComputer"), QStringLiteral("frmComputers"), caption, &caption, UsesProgress,
        [] { return commandData().dbGetComputerByID(ModGlobal::getCurrentComputerID().toInt()); },
        [](const QStringList& r) { renderers().renderComputers(r); });
}

void modGeneral::showApplications()
{
    recordView(QStringLiteral("ReadApplication"), QStringLiteral("frmApplications"),
        QStringLiteral("Alle Applikationen für ausgewählten Computer"), nullptr, UsesProgress,
        [] { return commandData().dbGetApplications(ModGlobal::getCurrentComputerID().toInt()); },
        [](const QStringList& r) { renderers().renderApplications(r); });
}

void modGeneral::showPhoneNumbers()
{
    const QString context = QStringLiteral("Alle Vorwahlen");
    recordView(QStringLiteral("ReadPhoneNumber"), QStringLiteral("frmPhoneNumbers"), QStringLiteral("Vorwahlen"),
        &context, UsesProgress, [] { return commandData().dbGetPhoneNumbers(); },
        [](const QStringList& r) { renderers().renderPhoneNumbers(r); });
}

void modGeneral::showScreenSaverSites()
{
    const QString caption = QStringLiteral("Alle Screensaver Seiten");
    recordView(QStringLiteral("ReadScreenSaverSite"), QStringLiteral("frmScreenSaver"), caption, &caption,
        UsesProgress, [] { return commandData().dbGetScreenSaverSites(); },
        [](const QStringList& r) { renderers().renderScreenSaverSites(r); });
}

void modGeneral::showOpenOrders()
{
    runCommand(QStringLiteral("ReadOrder"), UsesProgress, [](CommandContext& c) {
        window(QStringLiteral("frmOrders")).setCaption(QStringLiteral("Alle offenen Bestellungen"));
        modDataAccess::createRecordset(c.rs);
        commandData().dbGetOpenOrders(c.rs, endsCommand);
        renderers().renderOrders(c.rs);
        setActionOfShown(QStringLiteral("frmOrders"), QStringLiteral("ViewOpenOrders"));
    });
}

void modGeneral::showAllOrders()
{
    runCommand(QStringLiteral("ReadOrder"), UsesProgress, [](CommandContext& c) {
        modDataAccess::createRecordset(c.rs);
        ListWindow& w = window(QStringLiteral("frmOrders"));
        w.setCaption(QStringLiteral("Alle Bestellungen"));
        w.setSwitch(QStringLiteral("cmdPrintInvoice"), true);
        commandData().dbGetAllOrders(c.rs, endsCommand);
        renderers().renderOrders(c.rs);
        setActionOfShown(QStringLiteral("frmOrders"), QStringLiteral("ViewAllOrders"));
    });
}

void modGeneral::showNotPayedOrders()
{
    runCommand(QStringLiteral("ReadOrder"), UsesProgress, [](CommandContext& c) {
        modDataAccess::createRecordset(c.rs);
        ListWindow& w = window(QStringLiteral("frmOrders"));
        w.setCaption(QStringLiteral("Nicht bezahlte Bestellungen"));
        w.setAction(QStringLiteral("ViewNotPayedOrders"));
        commandData().dbGetNotPayedOrders(c.rs, ModGlobal::getCurrentUserID(), endsCommand);
        renderers().renderOrders(c.rs);
    });
}

void modGeneral::showOrderDetail(int order, const QString& userName, const QString& computerName,
    const QString& orderListMode)
{
    QString mode = orderListMode;
    if (mode.isEmpty() && g_services)
        if (ListWindow* orders = g_services->windows.find(QStringLiteral("frmOrders")))
            mode = orders->getAction();
    runCommand(QStringLiteral("ReadOrder"), Plain, [&](CommandContext&) {
        // Browsing all orders or the unpaid ones must not take an order into or out of the open queue.
        const bool browsing =
            mode == QLatin1String("ViewAllOrders") || mode == QLatin1String("ViewNotPayedOrders");
        OrderOpenings once;
        const QStringList lines = browsing ? commandData().dbViewOrderDetailByOrderID(order)
                                           : commandData().dbGetOrderDetailByOrderID(
                                                 order, g_services ? g_services->orderOpenings : once);
        renderers().renderOrderDetail(lines, userName, computerName);
        ListWindow& w = window(QStringLiteral("frmOrderDetail"));
        w.setRecord(order);
        w.setAction(QStringLiteral("ReadOrder"));
        w.show();
    });
}

void modGeneral::showProgressiveRate()
{
    runCommand(QStringLiteral("SetRate"), Plain,
        [](CommandContext&) { renderers().renderProgressiveRate(commandData().dbGetProgressiveRate()); });
}

void modGeneral::showSpecialOffers()
{
    runCommand(QStringLiteral("ShowSpecialOffer"), Plain,
        [](CommandContext&) { renderers().fillSpecialOffer(commandData().dbGetSpecialOffer()); });
}

void modGeneral::showClientConfiguration()
{
    runCommand(QStringLiteral("ShowClientConfig"), Plain,
        [](CommandContext&) { renderers().fillClientConfig(commandData().dbGetClientConfig()); });
}

void modGeneral::showReportingPackages()
{
    runCommand(QStringLiteral("LoadReportingPackage"), Plain,
        [](CommandContext&) { renderers().fillReportingPackages(commandData().dbGetReportingPackages()); });
}

void modGeneral::showAppConfig()
{
    CommandServices* s = g_services;
    if (!s)
        return;
    try {
        // Asks no engine: the settings dialog is for levels 0 and 2.
        if (effectiveSecurityLevel(ModGlobal::getLoggedInSecurityLevel()) >= 3)
            refuse();
        if (s->renderers.fillAppConfig() == FillOutcome::Filled && s->showDialog)
            s->showDialog(QStringLiteral("frmAppConfig"));
    } catch (const std::exception& error) {
        s->prompter.tell(modDataAccess::shownText(error), generalTitle, Icon::Critical);
    }
}

} // namespace cafe::admin
