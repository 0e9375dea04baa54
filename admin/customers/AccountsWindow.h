#pragma once

#include "admin/core/ListBehaviour.h"

namespace cafe::admin {

class modGeneral;
class modOperations;

// frmAccounts: the accounts list's editing, new account, OK in the mode "AssignAccount", and its batches (log
// out, delete with or without the owners) over the selected accounts.
class AccountsWindow final : public ListBehaviour {
    Q_OBJECT
public:
    AccountsWindow(ListWindow& window, Prompter& prompter, StatusPanel& status, modOperations& operations,
        modGeneral& general);

    static QString formNameText() { return QStringLiteral("frmAccounts"); }
    static QString notInThisContextText();
    static QString deleteUsersQuestionText();
    static AccountsWindow* of(ListWindow* window) { return qobject_cast<AccountsWindow*>(ListBehaviour::of(window)); }

    void refreshData();
    void editEntry();
    void cmdOK_Click();
    void Logout();
    void deleteEntry();
    void mnuAddNew_Click();
    void mnuEditSelected_Click() { editEntry(); }
    void mnuDeleteSelected_Click() { deleteEntry(); }
    void mnuLogoutSelected_Click() { Logout(); }
    void mnuRefresh_Click() { refreshData(); }
    void mnuSelectAll_Click() {}
    void List_DblClick() { editEntry(); }
    void Grid_DblClick() override { editEntry(); }

private:
    void showView();

    modOperations& m_operations;
    modGeneral& m_general;
};

} // namespace cafe::admin
