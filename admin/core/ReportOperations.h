#pragma once

#include <QString>

namespace cafe::admin {

// The counter's printable reports, one operation per report. Limits are the two ReportDateText texts of the
// calling dialog (start, then end); the call reports take the four filters as typed. The IDs the single-record
// reports need come from ModGlobal (current employee, customer, computer; the last payment ID), except the order
// of an order's invoice, which the list it is printed from hands in.
// An operation never fails to its caller: a failure ends in the report failure message.
class ReportOperations {
public:
    virtual ~ReportOperations() = default;

    virtual void printIpLogList(const QString& start, const QString& end, const QString& computerFilter,
                                const QString& ipFilter, const QString& userFilter, const QString& numberFilter) = 0;
    virtual void printIpLogInvoice(const QString& start, const QString& end, const QString& computerFilter,
                                   const QString& ipFilter, const QString& userFilter,
                                   const QString& numberFilter) = 0;
    virtual void printTurnoverEmployeeDetailOrders(const QString& start, const QString& end) = 0;
    virtual void printTurnoverUserDetailOrders(const QString& start, const QString& end) = 0;
    virtual void printTurnoverEmployeeDetailAccounts(const QString& start, const QString& end) = 0;
    virtual void printTurnoverEmployeeTotalOrders(const QString& start, const QString& end) = 0;
    virtual void printTurnoverUserTotalOrders(const QString& start, const QString& end) = 0;
    virtual void printTurnoverUserTotalAccounts(const QString& start, const QString& end) = 0;
    virtual void printTotalTurnOverUser(const QString& start, const QString& end) = 0;
    virtual void printTotalTurnOverEmployee(const QString& start, const QString& end) = 0;
    virtual void printTurnoverEmployeeTotalAccounts(const QString& start, const QString& end) = 0;
    virtual void printTotalTurnover(const QString& start, const QString& end) = 0;
    virtual void printComputerLog(const QString& start, const QString& end) = 0;
    virtual void printComputerLogByUser(const QString& start, const QString& end) = 0;
    virtual void printCafeLoad(const QString& start, const QString& end) = 0;
    virtual void printSingleUserInformation() = 0;
    virtual void printAllUsers() = 0;
    virtual void printOrderInvoiceByPayment() = 0;
    virtual void printOrderInvoiceByOrder(int order) = 0;
    virtual void printWareHouse() = 0;
    virtual void printAccountInvoice() = 0;
};

// The counter's report module under its established name.
using modReports = ReportOperations;

} // namespace cafe::admin
