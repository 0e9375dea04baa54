/*
 * Carries out the admin program's show commands: check that the logged-in level may do the action,
 * read through modDataAccess, and hand the result to a renderer that fills a list or dialog.
 * runCommand supplies the shared frame of gate, recordset, pointer, cleanup and failure message;
 * showAppConfig is the one command that does without it. The view templates above the commands fix
 * the order of caption, read and render for their kind of list. Several commands take their
 * subject from the current IDs in ModGlobal, which have to be set before the command starts. The
 * action left on the orders list later decides how showOrderDetail reads an order.
 */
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

const QString generalTitle = QStringLiteral("Zorvane");
// A list command's own read that failed ends the command once its message is shown.
constexpr auto endsCommand = modDataAccess::ReadFailure::EndsCommand;

// What a command's frame prepares besides the gate.
enum Frame : unsigned {
    // The values are bits to be combined: Recordset | UsesProgress is 5, in which the test for
    // Hourglass gives 0. Combining them yields a plain number, which is why runCommand takes
    // unsigned and not Frame.
    Plain = 0,
    Recordset = 1,   // the result recordset is made before the gate
    Hourglass = 2,   // the three user views
    UsesProgress = 4 // renders with the progress window: refused while another run holds it
};

// Made anew for each command. restore closes rs when the command ends, so a body must have
// finished with it by then.
struct CommandContext {
    ResultTable rs;
    // The screen's, for the long lists this command reads.
    modDataAccess::Hourglass hourglass;
};

// The permission gate and the frame every read command shares. The body runs only when the engine allows the
// action at the logged-in level; every failure ends in one critical box and never reaches the caller.
template <class Body>
void runCommand(CommandServices& s, const QString& action, unsigned frame, Body&& body)
{
    // Declared outside the try so that restore can release it on the failure paths too.
    std::unique_ptr<SecurityInterface> security;
    CommandContext context{{}, s.hourglass};
    // Lets restore switch the pointer back only if this command switched it on; one set by
    // somebody else stays.
    bool pointerSet = false;
    // Called once on each path below. It releases the engine object first, then closes the
    // recordset, then resets the pointer.
    auto restore = [&] {
        security.reset();
        modDataAccess::closeRecordset(context.rs);
        if (pointerSet && s.hourglass)
            s.hourglass(false);
    };
    // A list this command loaded and could not fill is shown empty with the failure as its message: loaded but
    // hidden, it would stand as the work area's active window with nothing on the screen.
    QList<QPointer<ListWindow>> loaded;
    // Notes the windows that get loaded while the command runs. One that was loaded earlier is not
    // in the list and so is not touched by a failure.
    const QMetaObject::Connection watch =
        QObject::connect(&s.windows, &ListWindows::loaded, [&loaded](ListWindow* w) { loaded.append(w); });
    // Runs on every way out. The connected lambda refers to the local list, and a connection that
    // outlived this call would append to a list that is gone.
    const auto unwatch = qScopeGuard([&watch] { QObject::disconnect(watch); });
    auto showFailure = [&loaded](const QString& text) {
        // The QPointer turns null when its window is deleted meanwhile, so such a window is
        // skipped. A window already shown keeps its rows.
        for (const QPointer<ListWindow>& w : std::as_const(loaded))
            if (w && !w->isShown()) {
                w->showReadFailure(text);
                w->show();
            }
    };
    try {
        // Inside the try, so that a failure to reach the security engine ends in the same message
        // box as a refusal.
        security = ObjectFactory::createSecurity(modGeneral::securityProgId(), ModGlobal::getServerName());
        if (frame & Recordset)
            modDataAccess::createRecordset(context.rs);
        if (frame & Hourglass) {
            // Set before the switch is called, so that restore undoes it even if the call throws.
            pointerSet = true;
            if (s.hourglass)
                s.hourglass(true);
        }
        // Throws on a refusal, which skips the body and lands in the general catch below. It
        // stands ahead of the busy test, so a user without the right is told of that and not of a
        // running render.
        modGeneral::requireAction(*security, action);
        if ((frame & UsesProgress) && s.progress.isBusy()) {
            // One progress window serves one run; the list being filled is left alone.
            s.prompter.tell(ProgressWindow::busyText(), generalTitle, Icon::Exclamation);
        } else {
            body(context);
        }
        restore();
    } catch (const modDataAccess::ReadShown& shown) {
        // The read has already shown its message, so none is told here; the text only goes into
        // the lists that were loaded for this command.
        restore();
        showFailure(shown.text);
    } catch (const std::exception& error) {
        // Taken once, so that the box and the empty list carry the same words.
        const QString text = modDataAccess::shownText(error);
        s.prompter.tell(text, generalTitle, Icon::Critical);
        restore();
        showFailure(text);
    }
}

// After a render that closes an empty view: a closed window is not loaded again, hidden, just for its action.
void setActionOfShown(CommandServices& s, const QString& formName, const QString& action)
{
    if (ListWindow* shown = s.windows.find(formName))
        shown->setAction(action);
}

// A list not on the screen yet takes its view's caption (and context) before the read, so that it shows a failed
// read under that caption.
void nameBeforeRead(ListWindow& w, const QString& caption, const QString* context)
{
    // A shown list still holds the rows of its former view, so it keeps the caption that belongs
    // to them until the read has succeeded.
    if (w.isShown())
        return;
    w.setCaption(caption);
    // A null context leaves the window's context as it is.
    if (context)
        w.setContext(*context);
}

// The read, then the caption and context of the view, then the renderer: a failed read leaves a shown list as it
// was, its caption with its count.
template <class Read>
void accountsView(CommandServices& s, const QString& action, const QString& viewText, Read&& read)
{
    // Sets no Hourglass flag: the read gets the pointer switch from the context and handles it
    // itself.
    runCommand(s, action, Recordset | UsesProgress, [&](CommandContext& c) {
        ListWindow& w = s.windows.window(QStringLiteral("frmAccounts"));
        nameBeforeRead(w, viewText, &viewText);
        // std::invoke accepts a pointer to a member of modDataAccess and calls it on s.data. With
        // endsCommand a failed read throws, so the caption, context and render below are not
        // reached.
        std::invoke(read, s.data, c.rs, c.hourglass, endsCommand);
        w.setCaption(viewText);
        w.setContext(viewText);
        s.renderers.renderAccounts(c.rs);
    });
}

template <class Read>
void usersView(CommandServices& s, const QString& viewText, Read&& read)
{
    // Here the frame holds the pointer for the whole command, so the read takes only the recordset
    // and the failure mode. All user views pass the ReadUser gate.
    runCommand(s, QStringLiteral("ReadUser"), Recordset | Hourglass | UsesProgress, [&](CommandContext& c) {
        ListWindow& w = s.windows.window(QStringLiteral("frmUsers"));
        nameBeforeRead(w, viewText, &viewText);
        std::invoke(read, s.data, c.rs, endsCommand);
        w.setCaption(viewText);
        w.setContext(viewText);
        s.renderers.renderUsers(c.rs);
    });
}

// Read, caption (and context when given), render, for the views of record strings.
template <class Read, class Render>
void recordView(CommandServices& s, const QString& action, const QString& formName, const QString& caption,
                const QString* context, unsigned frame, Read&& read, Render&& render)
{
    // read takes no arguments and brings its own from the caller's lambda. The context pointer
    // refers to a local of the caller, which is sound because the body runs before runCommand
    // returns.
    runCommand(s, action, frame, [&](CommandContext&) {
        ListWindow& w = s.windows.window(formName);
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
void paymentsView(CommandServices& s, const QString& caption, Read&& read)
{
    runCommand(s, QStringLiteral("ReadPayment"), UsesProgress, [&](CommandContext&) {
        // As no window is loaded yet, a failure finds nothing in runCommand's list to show empty.
        const QStringList records = read();
        s.windows.window(QStringLiteral("frmPayments")).setCaption(caption);
        s.renderers.renderPayments(records);
    });
}

} // namespace

// Does not return. Within a command the exception becomes the message box; a caller outside
// runCommand has to catch it.
void modGeneral::refuse()
{
    throw EngineError(ERR_ACTION_DENIED, actionDeniedText());
}

void modGeneral::requireAction(SecurityInterface& security, const QString& action)
{
    // The level is read at each check, so a changed login counts from the next command on.
    if (!security.allowAction(action, ModGlobal::getLoggedInSecurityLevel()))
        refuse();
}

// For callers without a security object of their own; the one made here lives just for this check.
// Returns quietly when the action is allowed and throws otherwise.
void modGeneral::requireAction(const QString& action)
{
    requireAction(*ObjectFactory::createSecurity(securityProgId(), ModGlobal::getServerName()), action);
}

// Loads no window before the read, and the renderer gets the log's name as its second argument.
// showComputerLog works the same way with its own read and name.
void modGeneral::showIpCallLog()
{
    runCommand(m_s, QStringLiteral("ReadLog"), Recordset | UsesProgress, [this](CommandContext& c) {
        m_s.data.dbGetIpCallLog(c.rs, c.hourglass, endsCommand);
        m_s.renderers.renderGeneralLog(c.rs, QStringLiteral("AnrufProtokoll"));
    });
}

void modGeneral::showComputerLog()
{
    runCommand(m_s, QStringLiteral("ReadLog"), Recordset | UsesProgress, [this](CommandContext& c) {
        m_s.data.dbGetComputerLog(c.rs, c.hourglass, endsCommand);
        m_s.renderers.renderGeneralLog(c.rs, QStringLiteral("ComputerProtokoll"));
    });
}

// Follows accountsView step by step but adds the action, which has to come after the render and in
// the same run. A failed read therefore leaves the list's former action in place.
void modGeneral::showFreeAccounts(const QString& mode)
{
    const QString viewText = QStringLiteral("Freie Accounts");
    runCommand(m_s, QStringLiteral("ReadAccount"), Recordset | UsesProgress, [&](CommandContext& c) {
        ListWindow& w = m_s.windows.window(QStringLiteral("frmAccounts"));
        nameBeforeRead(w, viewText, &viewText);
        m_s.data.dbGetFreeAccounts(c.rs, c.hourglass, endsCommand);
        w.setCaption(viewText);
        w.setContext(viewText);
        m_s.renderers.renderAccounts(c.rs);
        setActionOfShown(m_s, QStringLiteral("frmAccounts"), mode);
    });
}

void modGeneral::showAllAccounts()
{
    accountsView(m_s, QStringLiteral("ReadAccount"), QStringLiteral("Alle Accounts"), &modDataAccess::dbGetAllAccounts);
}

void modGeneral::showExpiredGuestAccounts()
{
    accountsView(m_s, QStringLiteral("ReadAccount"), QStringLiteral("Abgelaufene Gastaccounts"),
        &modDataAccess::dbGetExpiredGuestAccounts);
}

void modGeneral::showExpiredCustomerAccounts()
{
    accountsView(m_s, QStringLiteral("ReadAccount"), QStringLiteral("Abgelaufene Stammkunden Accounts"),
        &modDataAccess::dbGetExpiredCustomerAccounts);
}

void modGeneral::showCustomerAccounts()
{
    accountsView(m_s, QStringLiteral("ReadAccount"), QStringLiteral("Alle Stammkunden Accounts"),
        &modDataAccess::dbGetCustomerAccounts);
}

void modGeneral::showBalanceAccounts()
{
    accountsView(m_s, QStringLiteral("ReadAccount"),
        QStringLiteral("Alle auszugleichenden Accounts bei nächstem KolmBalance Start"),
        &modDataAccess::dbGetBalanceAccounts);
}

// Fills the accounts list but asks for the right to read users, unlike the other views of that
// list.
void modGeneral::showLoggedInUsers()
{
    accountsView(m_s, QStringLiteral("ReadUser"), QStringLiteral("Eingeloggte User"),
        &modDataAccess::dbGetLoggedInAccounts);
}

// Shows the account whose ID is current in ModGlobal, in the same list and renderer as the full
// views.
void modGeneral::showFoundAccounts()
{
    const QString viewText = QStringLiteral("Gefundene Accounts");
    runCommand(m_s, QStringLiteral("ReadAccount"), Recordset | UsesProgress, [&](CommandContext& c) {
        ListWindow& w = m_s.windows.window(QStringLiteral("frmAccounts"));
        nameBeforeRead(w, viewText, &viewText);
        // This read returns record strings, so they are converted into the table renderAccounts
        // expects and replace the recordset the frame prepared.
        c.rs = accountRecordsToTable(m_s.data.dbGetAccountByID(ModGlobal::getCurrentAccountID()));
        w.setCaption(viewText);
        w.setContext(viewText);
        // Switched off before the render, and only once the read has succeeded.
        w.setSwitch(QStringLiteral("mnuAddNew"), false);
        m_s.renderers.renderAccounts(c.rs);
    });
}

void modGeneral::showAllUsers()
{
    usersView(m_s, QStringLiteral("Alle Users"), &modDataAccess::dbGetUsers);
}

// Has the same caption as showBalanceAccounts but reads users into the users list.
void modGeneral::showBalanceUsers()
{
    usersView(m_s, QStringLiteral("Alle auszugleichenden Accounts bei nächstem KolmBalance Start"),
        &modDataAccess::dbGetBalanceUsers);
}

void modGeneral::showUsersWithNoAccount()
{
    usersView(m_s, QStringLiteral("Users ohne Account"), &modDataAccess::dbGetUsersWithNoAccount);
}

void modGeneral::showFoundUsers()
{
    // The lambda has the shape of the member functions the other user views pass, so usersView can
    // invoke it alike. It converts the record strings into a table on the way.
    usersView(m_s, QStringLiteral("Gefundene User"),
        [](modDataAccess& data, ResultTable& rs, modDataAccess::ReadFailure failure) {
            rs = userRecordsToTable(data.dbGetFoundUser(ModGlobal::getCurrentUserID(), failure));
        });
}

void modGeneral::showUserPayments()
{
    // The user ID is fetched when the read runs, after the permission check.
    paymentsView(m_s, QStringLiteral("Zahlungen für User"),
        [this] { return m_s.data.dbGetPaymentsForUser(ModGlobal::getCurrentUserID()); });
}

void modGeneral::showEmployeePayments()
{
    paymentsView(m_s, QStringLiteral("Zahlungen für Mitarbeiter"),
        [this] { return m_s.data.dbGetPaymentsForEmployee(ModGlobal::getCurrentEmployeeID()); });
}

// How many bookings to ask for comes from the settings on each call, so a changed setting works
// without a restart. showLastOrderPayments does the same for orders.
void modGeneral::showLastAccountPayments()
{
    paymentsView(m_s, QStringLiteral("Letzte Account Buchungen aller Mitarbeiter"),
        [this] { return m_s.data.dbGetLastAccountPayments(AdminSettings::readLastPayments()); });
}

void modGeneral::showLastOrderPayments()
{
    paymentsView(m_s, QStringLiteral("Letzte Buchungen für Bestellungen aller Mitarbeiter"),
        [this] { return m_s.data.dbGetLastOrderPayments(AdminSettings::readLastPayments()); });
}

void modGeneral::showStockItems()
{
    runCommand(m_s, QStringLiteral("ReadStockItem"), UsesProgress, [this](CommandContext&) {
        // The window is loaded and named before the read, so a list not yet on the screen can show
        // a failed read under its caption.
        m_s.windows.window(QStringLiteral("frmStockItems")).setCaption(QStringLiteral("Alle Waren"));
        m_s.renderers.renderStockItems(m_s.data.dbGetStocks());
        // Found again by name, since the render may have closed the window.
        setActionOfShown(m_s, QStringLiteral("frmStockItems"), QStringLiteral("ReadStockItem"));
    });
}

// Runs without the progress window, so it is not refused while another list is being filled. The
// read comes before the window is asked for, and the command shows the window itself at the end.
void modGeneral::showPaymentForms()
{
    runCommand(m_s, QStringLiteral("ReadPaymentForm"), Plain, [this](CommandContext&) {
        m_s.renderers.renderPaymentForms(m_s.data.dbGetPaymentForms());
        ListWindow& w = m_s.windows.window(QStringLiteral("frmPaymentForms"));
        w.setAction(QStringLiteral("ReadPaymentForm"));
        w.setCaption(QStringLiteral("Alle Zahlungsarten"));
        w.show();
    });
}

void modGeneral::showAllEmployees()
{
    // Serves as caption and as context, passed by address for the latter.
    const QString caption = QStringLiteral("Alle Mitarbeiter");
    recordView(m_s, QStringLiteral("ReadEmployee"), QStringLiteral("frmEmployees"), caption, &caption, UsesProgress,
        [this] { return m_s.data.dbGetEmployees(); },
        [this](const QStringList& r) { m_s.renderers.renderEmployees(r); });
}

void modGeneral::showFoundEmployees()
{
    const QString caption = QStringLiteral("Gefundene Mitarbeiter");
    // Same list and renderer as showAllEmployees; only the read and the caption differ.
    recordView(m_s, QStringLiteral("ReadEmployee"), QStringLiteral("frmEmployees"), caption, &caption, UsesProgress,
        [this] { return m_s.data.dbGetEmployeeByID(ModGlobal::getCurrentEmployeeID()); },
        [this](const QStringList& r) { m_s.renderers.renderEmployees(r); });
}

void modGeneral::showEmployeeLog()
{
    runCommand(m_s, QStringLiteral("ReadEmployeeLog"), UsesProgress, [this](CommandContext&) {
        // Read first: the log is a dialog, which a failed read does not open.
        const QStringList log = m_s.data.dbGetEmployeeLog(ModGlobal::getCurrentEmployeeID());
        ListWindow& w = m_s.windows.window(QStringLiteral("frmEmployeeLog"));
        w.setAction(QStringLiteral("ReadEmployeeLog"));
        // ID 0 stands for all employees: the deletion is switched on and the caption says so. An
        // ID such as 12 gives the caption for one employee and leaves the switch alone.
        if (ModGlobal::getCurrentEmployeeID() == 0) {
            w.setSwitch(QStringLiteral("CmdDelete"), true);
            w.setCaption(QStringLiteral("Log für alle Mitarbeiter"));
        } else {
            w.setCaption(QStringLiteral("Log für ausgewählten Mitarbeiter"));
        }
        m_s.renderers.renderEmployeeLog(log);
    });
}

void modGeneral::showAllComputers()
{
    const QString caption = QStringLiteral("Alle Computer");
    recordView(m_s, QStringLiteral("ReadComputer"), QStringLiteral("frmComputers"), caption, &caption, UsesProgress,
        [this] { return m_s.data.dbGetComputers(); },
        [this](const QStringList& r) { m_s.renderers.renderComputers(r); });
}

void modGeneral::showFoundComputers()
{
    const QString caption = QStringLiteral("Gefundene Computer");
    // The current computer ID is kept as text. toInt gives 0 for an empty or non-numeric one, and
    // the engine is then asked for computer 0.
    recordView(m_s, QStringLiteral("ReadComputer"), QStringLiteral("frmComputers"), caption, &caption, UsesProgress,
        [this] { return m_s.data.dbGetComputerByID(ModGlobal::getCurrentComputerID().toInt()); },
        [this](const QStringList& r) { m_s.renderers.renderComputers(r); });
}

void modGeneral::showApplications()
{
    // Passes no context, so the list keeps the one it has. The caption speaks of the selected
    // computer, which is the current one in ModGlobal.
    recordView(m_s, QStringLiteral("ReadApplication"), QStringLiteral("frmApplications"),
        QStringLiteral("Alle Applikationen für ausgewählten Computer"), nullptr, UsesProgress,
        [this] { return m_s.data.dbGetApplications(ModGlobal::getCurrentComputerID().toInt()); },
        [this](const QStringList& r) { m_s.renderers.renderApplications(r); });
}

void modGeneral::showPhoneNumbers()
{
    // The one record view here whose context differs from its caption: "Alle Vorwahlen" against
    // "Vorwahlen".
    const QString context = QStringLiteral("Alle Vorwahlen");
    recordView(m_s, QStringLiteral("ReadPhoneNumber"), QStringLiteral("frmPhoneNumbers"), QStringLiteral("Vorwahlen"),
        &context, UsesProgress, [this] { return m_s.data.dbGetPhoneNumbers(); },
        [this](const QStringList& r) { m_s.renderers.renderPhoneNumbers(r); });
}

void modGeneral::showScreenSaverSites()
{
    const QString caption = QStringLiteral("Alle Screensaver Seiten");
    recordView(m_s, QStringLiteral("ReadScreenSaverSite"), QStringLiteral("frmScreenSaver"), caption, &caption,
        UsesProgress, [this] { return m_s.data.dbGetScreenSaverSites(); },
        [this](const QStringList& r) { m_s.renderers.renderScreenSaverSites(r); });
}

void modGeneral::showOpenOrders()
{
    runCommand(m_s, QStringLiteral("ReadOrder"), UsesProgress, [this](CommandContext& c) {
        m_s.windows.window(QStringLiteral("frmOrders")).setCaption(QStringLiteral("Alle offenen Bestellungen"));
        // The order commands make their recordset in the body instead of by the Recordset flag, so
        // a refused or busy command makes none.
        modDataAccess::createRecordset(c.rs);
        m_s.data.dbGetOpenOrders(c.rs, endsCommand);
        m_s.renderers.renderOrders(c.rs);
        // showOrderDetail reads this action back: with ViewOpenOrders a detail is opened with a
        // key and noted in orderOpenings.
        setActionOfShown(m_s, QStringLiteral("frmOrders"), QStringLiteral("ViewOpenOrders"));
    });
}

void modGeneral::showAllOrders()
{
    runCommand(m_s, QStringLiteral("ReadOrder"), UsesProgress, [this](CommandContext& c) {
        modDataAccess::createRecordset(c.rs);
        ListWindow& w = m_s.windows.window(QStringLiteral("frmOrders"));
        w.setCaption(QStringLiteral("Alle Bestellungen"));
        // Set before the read, so it holds for the list even when the read fails.
        w.setSwitch(QStringLiteral("cmdPrintInvoice"), true);
        m_s.data.dbGetAllOrders(c.rs, endsCommand);
        m_s.renderers.renderOrders(c.rs);
        // Marks the list as one for browsing, so a detail opened from it goes through the read
        // that leaves the queue alone.
        setActionOfShown(m_s, QStringLiteral("frmOrders"), QStringLiteral("ViewAllOrders"));
    });
}

void modGeneral::showNotPayedOrders()
{
    runCommand(m_s, QStringLiteral("ReadOrder"), UsesProgress, [this](CommandContext& c) {
        modDataAccess::createRecordset(c.rs);
        ListWindow& w = m_s.windows.window(QStringLiteral("frmOrders"));
        w.setCaption(QStringLiteral("Nicht bezahlte Bestellungen"));
        // Set on the window before the read, where the other two order lists set theirs after the
        // render.
        w.setAction(QStringLiteral("ViewNotPayedOrders"));
        m_s.data.dbGetNotPayedOrders(c.rs, ModGlobal::getCurrentUserID(), endsCommand);
        m_s.renderers.renderOrders(c.rs);
    });
}

// An explicit orderListMode wins; an empty one is replaced by the action of the orders list, if
// that window exists. With ViewAllOrders the order is only viewed. With ViewOpenOrders, or with no
// list and so an empty mode, it is opened through orderOpenings.
void modGeneral::showOrderDetail(int order, const QString& userName, const QString& computerName,
    const QString& orderListMode)
{
    QString mode = orderListMode;
    if (mode.isEmpty())
        if (ListWindow* orders = m_s.windows.find(QStringLiteral("frmOrders")))
            mode = orders->getAction();
    runCommand(m_s, QStringLiteral("ReadOrder"), Plain, [&](CommandContext&) {
        // Browsing all orders or the unpaid ones must not take an order into or out of the open queue.
        const bool browsing =
            mode == QLatin1String("ViewAllOrders") || mode == QLatin1String("ViewNotPayedOrders");
        const QStringList lines = browsing ? m_s.data.dbViewOrderDetailByOrderID(order)
                                           : m_s.data.dbGetOrderDetailByOrderID(order, m_s.orderOpenings);
        m_s.renderers.renderOrderDetail(lines, userName, computerName);
        ListWindow& w = m_s.windows.window(QStringLiteral("frmOrderDetail"));
        // The window keeps the order's number, set only after the lines were read and rendered, so
        // a failed read does not put a new number on old lines.
        w.setRecord(order);
        w.setAction(QStringLiteral("ReadOrder"));
        w.show();
    });
}

void modGeneral::showProgressiveRate()
{
    // The read is the renderer's argument and runs first, so when it throws, the renderer is not
    // entered. The three commands below have the same form, each with its own permission.
    runCommand(m_s, QStringLiteral("SetRate"), Plain,
        [this](CommandContext&) { m_s.renderers.renderProgressiveRate(m_s.data.dbGetProgressiveRate()); });
}

void modGeneral::showSpecialOffers()
{
    runCommand(m_s, QStringLiteral("ShowSpecialOffer"), Plain,
        [this](CommandContext&) { m_s.renderers.fillSpecialOffer(m_s.data.dbGetSpecialOffer()); });
}

void modGeneral::showClientConfiguration()
{
    runCommand(m_s, QStringLiteral("ShowClientConfig"), Plain,
        [this](CommandContext&) { m_s.renderers.fillClientConfig(m_s.data.dbGetClientConfig()); });
}

void modGeneral::showReportingPackages()
{
    runCommand(m_s, QStringLiteral("LoadReportingPackage"), Plain,
        [this](CommandContext&) { m_s.renderers.fillReportingPackages(m_s.data.dbGetReportingPackages()); });
}

// Has its own try because it skips runCommand, and ends a failure in the same kind of critical
// box.
void modGeneral::showAppConfig()
{
    try {
        // Asks no engine: the settings dialog is for levels 0 and 2.
        if (effectiveSecurityLevel(ModGlobal::getLoggedInSecurityLevel()) >= 3)
            refuse();
        // The dialog is filled before it is opened, and it stays closed on any outcome but Filled
        // or when no showDialog was supplied.
        if (m_s.renderers.fillAppConfig() == FillOutcome::Filled && m_s.showDialog)
            m_s.showDialog(QStringLiteral("frmAppConfig"));
    } catch (const std::exception& error) {
        m_s.prompter.tell(modDataAccess::shownText(error), generalTitle, Icon::Critical);
    }
}

} // namespace cafe::admin
