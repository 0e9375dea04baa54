#pragma once

#include "admin/core/ListBehaviour.h"

namespace cafe::admin {

class modGeneral;
class modOperations;

// frmEmployees beyond the shared list buttons: the Ansicht entries for the selected employee (work-time log,
// booked payments, turnover report), a delete that spares the logged-in employee's own row and leaves the list
// as it is, and the current employee let go when the window closes.
class EmployeesWindow final : public ListBehaviour {
    Q_OBJECT
public:
    EmployeesWindow(ListWindow& window, Prompter& prompter, StatusPanel& status, modOperations& operations,
        modGeneral& general);
    ~EmployeesWindow() override;

    static QString hintText();
    static QString ownRowText();
    static ListCommands commands(
        ListWindow& window, Prompter& prompter, modOperations& operations, modGeneral& general);

    void mnuViewLog_Click();
    void mnuProcessedPayments_Click();
    void mnuReportTurnovers_Click();

private:
    modOperations& m_operations;
    modGeneral& m_general;
};

} // namespace cafe::admin
