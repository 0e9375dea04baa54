#pragma once

#include "admin/core/ListBehaviour.h"

namespace cafe::admin {

class ReportOperations;
class modDataAccess;
class modGeneral;
class modOperations;

// frmUsers: the customers list's actions on one customer, on his account, on the payments and reports, and
// its batches (log out, delete) over the selected customers.
class UsersWindow final : public ListBehaviour {
    Q_OBJECT
public:
    // `reports` prints the customer reports; none prints nothing.
    UsersWindow(ListWindow& window, Prompter& prompter, StatusPanel& status, modOperations& operations,
        modGeneral& general, modDataAccess& data, ReportOperations* reports);

    static QString formNameText() { return QStringLiteral("frmUsers"); }
    static QString hintText();
    static QString hasAccountText();
    // What failed when the customer's account or the free accounts could not be read.
    static QString accountUnreadText();
    static UsersWindow* of(ListWindow* window) { return qobject_cast<UsersWindow*>(ListBehaviour::of(window)); }

    void refreshData();
    void editEntry();
    void reportTurnOvers();
    void ReportUsage();
    void viewNotPayedOrders();
    void viewPayments();
    void PrintUserInformation();
    void printAllUsers();
    void editAccount();
    void AssignAccount();
    void deleteAccount();
    void Logout();
    void deleteEntry();

    void mnuRefresh_Click() { refreshData(); }
    void mnuDelete_Click() { deleteEntry(); }
    void mnuLogout_Click() { Logout(); }
    void mnuEditAccount_Click() { editAccount(); }
    void mnuAssignAccount_Click() { AssignAccount(); }
    void mnuDeleteAccount_Click() { deleteAccount(); }
    void mnuViewPayments_Click() { viewPayments(); }
    void mnuViewNotPayedOrders_Click() { viewNotPayedOrders(); }
    void mnuPrintUserInformation_Click() { PrintUserInformation(); }
    void mnuPrintAllUsers_Click() { printAllUsers(); }
    void mnuReportTurnovers_Click() { reportTurnOvers(); }
    void mnuReportUsage_Click() { ReportUsage(); }
    void List_DblClick() { editEntry(); }
    void Grid_DblClick() override { editEntry(); }

private:
    // The selected customer made current, his account looked up: 0 with a message when he has none or several.
    int selectedCustomersAccount(bool tellNone);
    // The IDs of the selected customers, walked with the progress window.
    QVariantList collectCustomers(const QString& waitText, QList<int>* rows = nullptr);

    modOperations& m_operations;
    modGeneral& m_general;
    modDataAccess& m_data;
    ReportOperations* m_reports;
};

} // namespace cafe::admin
