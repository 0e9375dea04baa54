/*
 * Carries out the commands of the accounts list: edit, assign, add, log out, delete and refresh. A
 * command reads the IDs from the cells of the selected rows and hands them on, through ModGlobal
 * for a single entry or as a list for a batch, to modOperations. Afterwards the list is read again
 * or the deleted rows are passed to endDeletion. The window can close during such an operation and
 * take this object with it, so editing and the batches hold a QPointer to themselves and stop once
 * it is null.
 */
#include "admin/customers/AccountsWindow.h"

#include "admin/core/AdminSettings.h"
#include "admin/core/GridSelection.h"
#include "admin/core/ListWindow.h"
#include "admin/core/ModGlobal.h"
#include "admin/core/ProgressWindow.h"
#include "admin/core/StatusPanel.h"
#include "admin/core/modGeneral.h"
#include "admin/core/modOperations.h"
#include "admin/lists/RenderFrame.h"
#include "common/Clock.h"
#include "common/Prompter.h"

#include <QPointer>

namespace cafe::admin {

namespace {

// Column 0, which holds the account's ID, is read by its number throughout.
constexpr int userIdColumn = 1;
constexpr int userNameColumn = 3;

} // namespace

AccountsWindow::AccountsWindow(
    ListWindow& window, Prompter& prompter, StatusPanel& status, modOperations& operations, modGeneral& general)
    : ListBehaviour(window, prompter, status, {}), m_operations(operations), m_general(general)
{
    // editEntry and cmdOK_Click store no account ID themselves, although the operations they call
    // work on the current account.
    m_commands.takeId = &ModGlobal::setCurrentAccountID;
    m_commands.edit = [this] { m_operations.editCurrentAccount(); };
    m_commands.refresh = [this] { refreshData(); };
    m_commands.followsAccounts = true;
    m_commands.toolbar = QStringLiteral("AccountToolbar");
    m_commands.keptToolbars = {QStringLiteral("ScreenSaverToolBar"), QStringLiteral("PhoneToolbar")};
    m_commands.menuInMenuBar = true;
}

QString AccountsWindow::notInThisContextText()
{
    return QStringLiteral("Die angeforderte Aktion ist in diesem Kontext nicht möglich.");
}

QString AccountsWindow::deleteUsersQuestionText()
{
    return QStringLiteral("Wollen Sie dem Account zugeordneten User auch löschen?");
}

void AccountsWindow::refreshData()
{
    // The window's own view read again (F5, after a log-out or an edit) stays open where it stands, and empty when
    // nothing is left: only a view opened from the menu closes on finding nothing.
    readInPlace(m_window, [this] { showView(); });
}

void AccountsWindow::showView()
{
    // The window's context text decides which view is read again, so it must match one of the
    // texts below exactly.
    const QString view = m_window.getContext();
    using Show = void (modGeneral::*)();
    // Built once, on the first call. These views take no argument and can share one pointer type;
    // the free accounts are handled apart because they also need the action.
    static const QList<QPair<QString, Show>> views{{QStringLiteral("Alle Accounts"), &modGeneral::showAllAccounts},
        {QStringLiteral("Gefundene Accounts"), &modGeneral::showFoundAccounts},
        {QStringLiteral("Eingeloggte User"), &modGeneral::showLoggedInUsers},
        {QStringLiteral("Abgelaufene Gastaccounts"), &modGeneral::showExpiredGuestAccounts},
        {QStringLiteral("Abgelaufene Stammkunden Accounts"), &modGeneral::showExpiredCustomerAccounts},
        {QStringLiteral("Alle Stammkunden Accounts"), &modGeneral::showCustomerAccounts},
        {QStringLiteral("Alle auszugleichenden Accounts bei nächstem KolmBalance Start"),
            &modGeneral::showBalanceAccounts}};
    // The action is handed back, so a list opened with "AssignAccount" is read again in that same
    // mode.
    if (view == QLatin1String("Freie Accounts")) {
        m_general.showFreeAccounts(m_window.getAction());
        return;
    }
    // A text found nowhere in the table ends the loop without reading anything.
    for (const auto& [text, show] : views)
        if (view == text) {
            (m_general.*show)();
            return;
        }
}

void AccountsWindow::editEntry()
{
    const std::optional<int> row = takeSingleRow(noEntrySelectedText());
    if (!row)
        return;
    // A cell that holds no whole number becomes 0 and is treated like a missing selection.
    const int account = plainWholeNumber(m_window.list().cell(*row, 0).text).value_or(0);
    if (account == 0) {
        tellNoEntrySelected(m_prompter);
        return;
    }
    // The owner is set along with the account, so that the editor does not meet the user of an
    // earlier entry. An unreadable cell gives 0.
    ModGlobal::setCurrentUserID(plainWholeNumber(m_window.list().cell(*row, userIdColumn).text).value_or(0));
    // Becomes null if this object is destroyed while the editor is open; no member may be used
    // after that.
    QPointer<AccountsWindow> self(this);
    m_operations.editCurrentAccount();
    // A top-up or a change shows in the list at once, the row kept current: a command typed while the editor
    // closed acts on it again.
    if (self)
        refreshData(); // may close the window, and this object with it
}

void AccountsWindow::cmdOK_Click()
{
    const std::optional<int> row = takeSingleRow(noEntrySelectedText());
    if (!row)
        return;
    if (plainWholeNumber(m_window.list().cell(*row, 0).text).value_or(0) == 0) {
        tellNoEntrySelected(m_prompter);
        return;
    }
    // In any other mode OK assigns nothing and just closes the window.
    if (m_window.getAction() == QLatin1String("AssignAccount"))
        m_operations.assignCurrentAccount();
    // The mode ends with this OK; it has to be cleared before the unload, which destroys this
    // object.
    m_window.setAction(QString());
    m_general.services().windows.unload(formNameText()); // last: this object goes with the window
}

void AccountsWindow::mnuAddNew_Click()
{
    if (!m_window.isSwitchedOn(QStringLiteral("mnuAddNew"))) {
        m_prompter.tell(notInThisContextText(), QStringLiteral("Zorvane"), Icon::Exclamation);
        return;
    }
    // NewAccount stores a new account for the current user ID, and editEntry may have left the
    // owner of another account there.
    ModGlobal::resetCurrentUserID();
    m_operations.addAccount();
}

void AccountsWindow::Logout()
{
    if (!confirmLogout(m_prompter))
        return;
    QVariantList accounts;
    ListModel& list = m_window.list();
    // collectSelected gets a progress text for a row, the work on a row, and the text for the
    // operation that follows.
    collectSelected({
        [&list](int row) { return QStringLiteral("Informationen sammeln ") + list.cell(row, userNameColumn).text; },
        [&](int row) {
            // A row without a readable ID is left out of the batch.
            if (const auto id = plainWholeNumber(list.cell(row, 0).text))
                accounts << *id;
        },
        QStringLiteral("Abmeldung erfolgt. Bitte warten...")},
        m_operations.services());
    QPointer<AccountsWindow> self(this);
    // The list is local to this method, so the pointer is valid only until Logout returns.
    m_operations.logoutAccounts(&accounts);
    if (!self)
        return;
    endBatch(m_operations.services());
    deselectList();
    refreshData(); // may close the window, and this object with it
}

void AccountsWindow::deleteEntry()
{
    if (!confirmDelete(m_prompter))
        return;
    // Both answers delete, different rows: Esc and the close box delete nothing.
    const Answer owners = m_prompter.ask(
        Question{Icon::Question, QStringLiteral("Zorvane"), deleteUsersQuestionText(), Buttons::YesNoCancel, 0});
    // Both early returns come before BlockDisplay, so a refused deletion never blocks the display.
    if (owners == Answer::Cancel)
        return;
    const bool withUsers = owners == Answer::Yes;
    // IDs and row numbers are gathered before anything is deleted, because they come from the
    // list's own cells.
    m_window.BlockDisplay();
    QVariantList accounts;
    QVariantList users;
    QList<int> rows;
    ListModel& list = m_window.list();
    collectSelected({
        [&list](int row) { return QStringLiteral("Informationen sammeln ") + list.cell(row, userNameColumn).text; },
        [&](int row) {
            // Noted even when the ID cannot be read: these are positions in the list, needed by
            // endDeletion, not keys.
            rows << row;
            if (const auto id = plainWholeNumber(list.cell(row, 0).text))
                accounts << *id;
            // A free account has no owner to delete.
            if (const auto user = plainWholeNumber(list.cell(row, userIdColumn).text); user && *user != 0)
                users << *user;
        },
        QStringLiteral("Accounts werden gelöscht. Bitte warten...")},
        m_operations.services());
    QPointer<AccountsWindow> self(this);
    // Read once, so that accounts and users are deleted under the same setting.
    const bool balance = AdminSettings::readBalanceDelete();
    // This window may be gone after the first delete; the operations are the program's.
    modOperations& operations = m_operations;
    // The accounts go first, then their owners if asked for. The result kept is that of the
    // accounts, and endDeletion receives it.
    const bool deleted = operations.deleteAccounts(balance, &accounts);
    if (withUsers) {
        operations.services().progress.setLblRender(QStringLiteral("User werden gelöscht. Bitte warten..."));
        operations.deleteUsers(balance, &users);
    }
    // Checked only after both deletions: the owners are deleted even if the window closed in
    // between, since that step uses only locals.
    if (!self)
        return;
    endBatch(m_operations.services());
    deselectList();
    // The caption lambda refers to this local, so endDeletion has to call it before returning.
    const QDateTime now = Clock::current().now();
    // Unlike after a log-out the view is not read again here: endDeletion gets the deleted rows,
    // and the caption is made from the number left.
    endDeletion(deleted, rows,
        [&now](int left) { return countedCaption(QStringLiteral("Accounts"), left, &now); },
        QStringLiteral("Sie sehen jetzt Accounts ihres Cafes. Doppelklicken sie einen Eintrag um diesen zu bearbeiten."));
}

} // namespace cafe::admin
