/*
 * Drives a search dialog in which one context string decides what is searched, which renderer
 * shows the result and which actions are possible. Choosing a tab sets the context; typing, Enter
 * or the search button then leads to search(). An action on one row goes through onOne to runOne,
 * which makes the row's ID the current object in ModGlobal before it calls a command, because the
 * commands are called without an ID. Deleting and logging out walk the selected rows themselves.
 * The rows are held by the list window of the same form name, which the destructor unloads.
 */
#include "admin/core/SearchWindow.h"

#include "admin/core/AdminSettings.h"
#include "admin/core/BackgroundCall.h"
#include "admin/core/GridSelection.h"
#include "admin/core/ModGlobal.h"
#include "admin/core/SourceRow.h"
#include "admin/core/modDataAccess.h"
#include "admin/core/modGeneral.h"
#include "admin/core/modOperations.h"
#include "platform/ObjectFactory.h"

#include <functional>

namespace cafe::admin {

namespace {

// Serves both as the dialog's name and as the key of its list window, so grid() and the destructor
// mean the same window.
const QString searchForm = QStringLiteral("frmSearch");

struct Tab {
    const char* context;
    const char* focus;
};

// The order is that of the tab strip: TabStrip_Click takes the tab's number minus 1 as the index.
// Its array of renderers must keep the same order.
constexpr Tab tabs[] = {{"User", "txtLastName"}, {"Account", "txtuserName"},
    {"Mitarbeiter", "txtEmployeeLastName"}, {"Computer", "txtComputerName"}, {"Vorwahlen", "txtPhoneDestination"}};

const char* const fields[] = {"txtFirstName", "txtLastName", "txtuserName", "txtEmployeeFirstName",
    "txtEmployeeLastName", "txtComputerName", "txtPhonePrefix", "txtPhoneDestination"};

// The context a field belongs to, and whether its emptied text searches too.
struct FieldSearch {
    const char* field;
    const char* context;
    bool emptySearches;
};

// Emptying txtLastName keeps the last results on show, while emptying txtComputerName searches
// again with an empty text.
constexpr FieldSearch typedSearches[] = {{"txtFirstName", "User", false}, {"txtLastName", "User", false},
    {"txtuserName", "Account", false}, {"txtEmployeeFirstName", "Mitarbeiter", true},
    {"txtEmployeeLastName", "Mitarbeiter", true}, {"txtComputerName", "Computer", true},
    {"txtPhonePrefix", "Vorwahlen", true}, {"txtPhoneDestination", "Vorwahlen", true}};

using Command = std::function<void()>;

// The command of an action in a context, after the row's object became the current one.
struct ActionEntry {
    const char* context;
    void (*take)(int id);
    Command command;
};

// Has the signature that ActionEntry::take asks for, so the action table can hold it beside the
// other setters.
void takeComputer(int id)
{
    ModGlobal::setCurrentComputerID(id);
}

} // namespace

SearchWindow::SearchWindow(Services services, modOperations& operations, modGeneral& general, modDataAccess& data,
    ListWindows& windows, Renderers renderers, QObject* parent)
    : DialogPresenter(searchForm, QStringLiteral("Suchen und bearbeiten"), services, parent), m_windows(&windows),
      m_renderers(std::move(renderers)), m_operations(operations), m_general(general), m_data(data)
{
    for (const char* field : fields)
        setField(QString::fromLatin1(field), QString());
    setField(QStringLiteral("chkSearchWhileTyping"), false);
    windows.window(searchForm);
}

SearchWindow::~SearchWindow()
{
    // The QPointer is null when the list windows were destroyed before this dialog; there is
    // nothing left to unload then.
    if (m_windows)
        m_windows->unload(searchForm);
}

QString SearchWindow::hintText()
{
    return QStringLiteral("Sie suchen jetzt nach Objekten in Ihrer Datenbank. An dieser Stelle können Sie auch "
                          "nützliche Reports erstellen.");
}

QString SearchWindow::notPossibleText()
{
    return QStringLiteral("Die angeforderte Aktion ist in diesem Kontext nicht möglich.");
}

QString SearchWindow::topUpUnreadText()
{
    return QStringLiteral("Der Account des Kunden konnte nicht gelesen werden; es wurde nichts aufgeladen.");
}

QString SearchWindow::noAccountText()
{
    return QStringLiteral("Dem ausgewählten User ist kein Account zugewiesen");
}

QString SearchWindow::logoutQuestionText()
{
    return QStringLiteral("Warnung: Diese Operation kann nicht rückgängig gemacht werden.\r\n"
                          "Sind Sie sicher dass Sie die ausgewählten User ausloggen wollen?");
}

// The pointer is not tested here, so the list windows must still exist when this is called.
ListModel& SearchWindow::grid()
{
    return m_windows->window(searchForm).list();
}

void SearchWindow::onChange(const QString& control)
{
    // Handled ahead of the check box, because switching tabs has to work whether or not searching
    // while typing is on.
    if (control == QLatin1String("TabStrip")) {
        TabStrip_Click();
        return;
    }
    if (!isChecked(QStringLiteral("chkSearchWhileTyping")))
        return;
    for (const FieldSearch& f : typedSearches) {
        if (control != QLatin1String(f.field))
            continue;
        // A field searches only while its own context is the current one, so a change to a field
        // of another tab starts nothing. The field has one entry in the table, hence the return
        // after it.
        if (m_context == QLatin1String(f.context) && (f.emptySearches || !text(control).isEmpty()))
            search();
        return;
    }
}

void SearchWindow::TabStrip_Click()
{
    const int index = field(QStringLiteral("TabStrip")).toInt();
    // Tabs count from 1. A missing or non-numeric value reads as 0 and leaves the context as it
    // was.
    if (index < 1 || index > 5)
        return;
    const Tab& tab = tabs[index - 1];
    setFocusTo(QString::fromLatin1(tab.focus));
    const std::function<void(const QStringList&)>* renderers[] = {&m_renderers.users, &m_renderers.accounts,
        &m_renderers.employees, &m_renderers.computers, &m_renderers.phones};
    // The empty list clears the rows of the previous tab before the context changes. Otherwise a
    // customer's row could be acted on as an account, with the customer's ID taken for an account
    // ID.
    if (*renderers[index - 1])
        (*renderers[index - 1])({});
    m_context = QString::fromLatin1(tab.context);
}

void SearchWindow::enter(int key)
{
    // 13 is the carriage return code that the Enter key sends.
    if (key == 13)
        cmdSearch_Click();
}

void SearchWindow::cmdSearch_Click()
{
    // The hourglass is an optional hook, so it is tested before each use. A search started by
    // typing calls search() directly and shows none.
    const auto& hourglass = m_general.services().hourglass;
    if (hourglass)
        hourglass(true);
    search();
    if (hourglass)
        hourglass(false);
}

void SearchWindow::search()
{
    // No value means there is no result to show, and the grid keeps its rows. An empty list is a
    // result and is rendered, which replaces the old rows.
    auto show = [](const std::optional<QStringList>& found, const std::function<void(const QStringList&)>& render) {
        if (found && render)
            render(*found);
    };
    // The context is empty until a tab is chosen or setContext is called; no branch matches then
    // and nothing is searched.
    if (m_context == QLatin1String("User"))
        show(m_data.dbSearchUsers(text(QStringLiteral("txtLastName")), text(QStringLiteral("txtFirstName"))),
            m_renderers.users);
    else if (m_context == QLatin1String("Account"))
        show(m_data.dbSearchAccounts(text(QStringLiteral("txtuserName"))), m_renderers.accounts);
    else if (m_context == QLatin1String("Mitarbeiter"))
        show(m_data.dbSearchEmployees(text(QStringLiteral("txtEmployeeLastName")),
                 text(QStringLiteral("txtEmployeeFirstName"))),
            m_renderers.employees);
    else if (m_context == QLatin1String("Computer"))
        show(m_data.dbSearchComputers(text(QStringLiteral("txtComputerName"))), m_renderers.computers);
    else if (m_context == QLatin1String("Vorwahlen"))
        show(m_data.dbSearchPhoneNumbers(text(QStringLiteral("txtPhonePrefix")),
                 text(QStringLiteral("txtPhoneDestination"))),
            m_renderers.phones);
}

void SearchWindow::selectRow()
{
    grid().setCurrentRow(grid().currentRow());
}

void SearchWindow::mnSelectAll_Click()
{
    // Without rows the end of the selection would be -1.
    if (grid().writtenRows() > 0)
        grid().setSelection(0, grid().writtenRows() - 1);
}

void SearchWindow::Grid_DblClick()
{
    // In the Vorwahlen context a double click ends in the not-possible text, since editing has no
    // entry for it in runOne.
    if (m_context == QLatin1String("User") || m_context == QLatin1String("Account"))
        mnuUpgradeAccount_Click();
    else
        mnuEditSelected_Click();
}

// The ID is the text of column 0. When that is not a plain whole number the user is told here, so
// callers just stop without a message of their own.
std::optional<int> SearchWindow::rowId(int row)
{
    const std::optional<int> id = plainWholeNumber(grid().cell(row, 0).text);
    if (!id)
        tellNoEntrySelected(m_s.prompter);
    return id;
}

void SearchWindow::mnuEditSelected_Click() { onOne(Action::Edit); }
void SearchWindow::mnuShowSelected_Click() { onOne(Action::Show); }
void SearchWindow::mnuUpgradeAccount_Click() { onOne(Action::TopUp); }
void SearchWindow::mnuViewPayments_Click() { onOne(Action::Payments); }
void SearchWindow::mnuConvertTouristAccount_Click() { onOne(Action::Convert); }
void SearchWindow::mnuReportTurnovers_Click() { onOne(Action::Turnover); }
void SearchWindow::mnuReportUsage_Click() { onOne(Action::Usage); }

// The row and its ID are checked before the context is, so the not-possible text appears only for
// a row that could have been used.
void SearchWindow::onOne(Action action)
{
    const std::optional<int> row = singleSelectedRow(grid(), m_s.prompter);
    if (!row)
        return;
    const std::optional<int> id = rowId(*row);
    if (!id)
        return;
    selectRow();
    if (!runOne(action, *row, *id))
        tell(notPossibleText(), Icon::Exclamation);
}

bool SearchWindow::runOne(Action action, int row, int id)
{
    modOperations& o = m_operations;
    modGeneral& g = m_general;
    // An action is possible in a context only if it has an entry here; Usage, for example, has one
    // for User alone. Each entry pairs the setter with a command for the same kind of object, and
    // a wrong pair would run the command on whatever was current before.
    const QHash<int, QList<ActionEntry>> table{
        {int(Action::Edit),
            {{"User", &ModGlobal::setCurrentUserID, [&o] { o.editCurrentUser(); }},
                {"Account", &ModGlobal::setCurrentAccountID, [&o] { o.editCurrentAccount(); }},
                {"Mitarbeiter", &ModGlobal::setCurrentEmployeeID, [&o] { o.editCurrentEmployee(); }},
                {"Computer", &takeComputer, [&o] { o.editCurrentComputer(); }}}},
        {int(Action::Show),
            {{"User", &ModGlobal::setCurrentUserID, [&g] { g.showFoundUsers(); }},
                {"Account", &ModGlobal::setCurrentAccountID, [&g] { g.showFoundAccounts(); }},
                {"Mitarbeiter", &ModGlobal::setCurrentEmployeeID, [&g] { g.showFoundEmployees(); }},
                {"Computer", &takeComputer, [&g] { g.showFoundComputers(); }}}},
        {int(Action::TopUp), {{"Account", &ModGlobal::setCurrentAccountID, [&o] { o.bookCurrentAccount(); }}}},
        {int(Action::Payments),
            {{"User", &ModGlobal::setCurrentUserID, [&g] { g.showUserPayments(); }},
                {"Mitarbeiter", &ModGlobal::setCurrentEmployeeID, [&g] { g.showEmployeePayments(); }}}},
        {int(Action::Convert), {{"User", &ModGlobal::setCurrentUserID, [&o] { o.convertCurrentTourist(); }}}},
        {int(Action::Turnover),
            {{"User", &ModGlobal::setCurrentUserID, [&o] { o.reportUserTurnOver(); }},
                {"Mitarbeiter", &ModGlobal::setCurrentEmployeeID, [&o] { o.reportEmployeeTurnOver(); }}}},
        {int(Action::Usage), {{"User", &ModGlobal::setCurrentUserID, [&o] { o.reportComputerLogByUser(); }}}},
    };
    // The row holds a customer's ID, but a top-up needs an account, which has to be looked up
    // first. The table therefore lists TopUp for Account only.
    if (action == Action::TopUp && m_context == QLatin1String("User")) {
        topUpUser(id);
        return true;
    }
    for (const ActionEntry& entry : table.value(int(action))) {
        if (m_context != QLatin1String(entry.context))
            continue;
        // Must come before the command, which finds its object through ModGlobal.
        entry.take(id);
        // An editor opened from the search writes back into no list.
        if (action == Action::Edit)
            editFromRow(QString(), row, entry.command);
        else
            entry.command();
        return true;
    }
    return false;
}

void SearchWindow::topUpUser(int id)
{
    std::optional<int> account;
    bool hasAccount = false;
    try {
        // The lambda fills hasAccount and account by reference, so the code below relies on the
        // call being finished when run returns, and the catch on its exceptions being passed on.
        BackgroundCall::run([&] {
            auto engine = ObjectFactory::createDataAccess(modDataAccess::progId(), ModGlobal::getServerName());
            // Set once the engine exists: if creating it fails, the previous customer stays
            // current, but a customer without an account does become the current one.
            ModGlobal::setCurrentUserID(id);
            hasAccount = engine->hasUserAccount(ModGlobal::getDataBasePath(), id);
            if (hasAccount)
                account = engine->getAccountIDbyUserID(ModGlobal::getDataBasePath(), id);
        });
    } catch (const std::exception& error) {
        // A failed read, not a missing selection.
        m_data.tellFailure(error, topUpUnreadText());
        return;
    }
    if (!hasAccount) {
        tell(noAccountText(), Icon::Exclamation);
        return;
    }
    // Reached only with hasAccount true and no exception, so the second read has assigned the
    // account.
    ModGlobal::setCurrentAccountID(*account);
    m_operations.bookCurrentAccount();
}

void SearchWindow::mnuDeleteSelected_Click()
{
    if (!confirmDelete(m_s.prompter))
        return;
    const QList<int> rows = grid().selectedRows();
    if (rows.isEmpty()) {
        tellNoEntrySelected(m_s.prompter);
        return;
    }
    // Read once, so the whole set is deleted under the same setting. Only the customer and account
    // deletions take it.
    const bool flagDelete = AdminSettings::readBalanceDelete();
    // The rows of a tab go together in one call, as the lists delete them.
    std::function<bool(const QVariantList&)> removeSet;
    if (m_context == QLatin1String("User"))
        removeSet = [&o = m_operations, flagDelete](const QVariantList& ids) {
            return o.deleteUsers(flagDelete, &ids);
        };
    else if (m_context == QLatin1String("Account"))
        removeSet = [&o = m_operations, flagDelete](const QVariantList& ids) {
            return o.deleteAccounts(flagDelete, &ids);
        };
    else if (m_context == QLatin1String("Mitarbeiter"))
        removeSet = [&o = m_operations](const QVariantList& ids) { return o.deleteEmployees(ids); };
    else if (m_context == QLatin1String("Computer"))
        removeSet = [&o = m_operations](const QVariantList& ids) { return o.deleteComputers(ids); };
    // Lower to higher row whichever way the selection was made; a row without an ID ends the walk.
    QVariantList ids;
    for (int row : rows) {
        grid().setCurrentRow(row);
        const std::optional<int> id = rowId(row);
        // This ends the gathering, not the deletion: with rows 2, 3 and 4 selected and no ID in
        // row 4, rows 2 and 3 are still deleted below.
        if (!id)
            break;
        selectRow();
        // Empty in a context without a deletion, such as Vorwahlen. The text is then shown for
        // each selected row and no ID is gathered.
        if (!removeSet) {
            tell(notPossibleText(), Icon::Exclamation);
            continue;
        }
        // Employees cannot delete their own record while logged in; the other selected employees
        // are still gathered.
        if (m_context == QLatin1String("Mitarbeiter") && *id == ModGlobal::getLoggedInEmployeeID()) {
            tell(ownEmployeeRowText(), Icon::Critical);
            continue;
        }
        ids << *id;
    }
    // IDs are gathered only when removeSet holds a function, so this check also keeps an empty
    // std::function from being called, which would throw.
    if (!ids.isEmpty())
        removeSet(ids);
}

void SearchWindow::mnuLogoutSelected_Click()
{
    // The context is checked before the question, so nobody confirms a logout that cannot happen.
    const bool users = m_context == QLatin1String("User");
    if (!users && m_context != QLatin1String("Account")) {
        tell(notPossibleText(), Icon::Exclamation);
        return;
    }
    if (m_s.prompter.ask(Question{Icon::Exclamation, QStringLiteral("Zorvane"), logoutQuestionText(),
            Buttons::YesNo, 0})
        == Answer::No)
        return;
    const QList<int> rows = grid().selectedRows();
    if (rows.isEmpty()) {
        tellNoEntrySelected(m_s.prompter);
        return;
    }
    bool loggedOut = false;
    for (int row : rows) {
        // Unlike the deletion, each row is logged out at once, so the rows before one without an
        // ID stay logged out when the walk ends there.
        grid().setCurrentRow(row);
        const std::optional<int> id = rowId(row);
        if (!id)
            break;
        selectRow();
        if (users) {
            ModGlobal::setCurrentUserID(*id);
            m_operations.logoutCurrentUser();
            loggedOut = true;
        } else {
            // Set first because the logout is handed no ID list.
            ModGlobal::setCurrentAccountID(*id);
            m_operations.logoutAccounts(nullptr);
        }
    }
    // The customers' accounts are marked logged out; the rate follows once for all of them.
    if (loggedOut)
        m_data.dbSetCafeRate();
}

} // namespace cafe::admin
