/*
 * Stands in for the reports by answering each request with a message. The overrides ignore their
 * arguments and differ only in the report name they hand to tell(), which builds the text and
 * shows it through the prompter. Nothing is printed and no error goes back to the caller.
 */
#pragma once

#include "admin/core/ReportOperations.h"

namespace cafe {
class Prompter;
}

namespace cafe::admin {

// The program's reports while it has none: each says that its report window is not available. Installs itself
// for its lifetime.
class UnavailableReports final : public ReportOperations {
public:
    // From here on ReportOperations::installed() can return this object, so it must stay alive
    // while reports may be asked for.
    explicit UnavailableReports(Prompter& prompter);
    ~UnavailableReports() override;

    // The parameters are unnamed because the message depends on the report name alone.
    void printIpLogList(const QString&, const QString&, const QString&, const QString&, const QString&,
                        const QString&) override { tell("RPT_IPLogList"); }
    void printIpLogInvoice(const QString&, const QString&, const QString&, const QString&, const QString&,
                           const QString&) override { tell("RPT_IPLogInvoice"); }
    // Reports are named by whom they cover, not by content: the employee's orders and accounts, in
    // detail or as totals, share RPT_TurnoverEmployee, and the user's share RPT_TurnoverUser.
    void printTurnoverEmployeeDetailOrders(const QString&, const QString&) override { tell("RPT_TurnoverEmployee"); }
    void printTurnoverUserDetailOrders(const QString&, const QString&) override { tell("RPT_TurnoverUser"); }
    void printTurnoverEmployeeDetailAccounts(const QString&, const QString&) override
    {
        tell("RPT_TurnoverEmployee");
    }
    void printTurnoverEmployeeTotalOrders(const QString&, const QString&) override { tell("RPT_TurnoverEmployee"); }
    void printTurnoverUserTotalOrders(const QString&, const QString&) override { tell("RPT_TurnoverUser"); }
    void printTurnoverUserTotalAccounts(const QString&, const QString&) override { tell("RPT_TurnoverUser"); }
    void printTotalTurnOverUser(const QString&, const QString&) override { tell("RPT_TotalTurnOverUser"); }
    void printTotalTurnOverEmployee(const QString&, const QString&) override { tell("RPT_TotalTurnOverEmployee"); }
    void printTurnoverEmployeeTotalAccounts(const QString&, const QString&) override
    {
        tell("RPT_TurnoverEmployee");
    }
    void printTotalTurnover(const QString&, const QString&) override { tell("RPT_TotalTurnover"); }
    void printComputerLog(const QString&, const QString&) override { tell("RPT_ComputerLog"); }
    void printComputerLogByUser(const QString&, const QString&) override { tell("RPT_ComputerLog"); }
    void printCafeLoad(const QString&, const QString&) override { tell("RPT_CafeLoad"); }
    void printSingleUserInformation() override { tell("RPT_SingleUserInformation"); }
    void printAllUsers() override { tell("RPT_AllUsers"); }
    // Both ways to an order invoice, by payment and by order, lead to the same report name.
    void printOrderInvoiceByPayment() override { tell("RPT_OrderInvoice"); }
    void printOrderInvoiceByOrder() override { tell("RPT_OrderInvoice"); }
    void printWareHouse() override { tell("RPT_WareHouse"); }
    void printAccountInvoice() override { tell("RPT_AccountInvoice"); }

private:
    // Expects a null-terminated Latin-1 name, as the literals above are.
    void tell(const char* report);

    // Held by reference, so the prompter must outlive this object.
    Prompter& m_prompter;
};

} // namespace cafe::admin
