/*
 * Stands in for the report printing in tests: nothing is printed, and the calls can be compared as
 * plain strings. Each override passes its own name and its arguments, in the order received, to
 * note(), which appends one line to the shared list. The list therefore also shows the order of
 * the calls.
 */
#pragma once

#include "admin/core/ReportOperations.h"

#include <QStringList>

namespace cafe::admin::test {

// Reports that record each call as "name(arg,arg...)".
class RecordingReports final : public ReportOperations {
public:
    // Public so that a test can compare it directly. It grows with each report and is not emptied
    // here, so a test that checks a second step has to clear it or look at the end.
    QStringList calls;

    // All six arguments are written even when empty, so a list with only start and end given reads
    // "printIpLogList(s,e,,,,)", and a filter in the wrong place shows.
    void printIpLogList(const QString& s, const QString& e, const QString& c, const QString& i, const QString& u,
                        const QString& n) override { note("printIpLogList", {s, e, c, i, u, n}); }
    void printIpLogInvoice(const QString& s, const QString& e, const QString& c, const QString& i, const QString& u,
                           const QString& n) override { note("printIpLogInvoice", {s, e, c, i, u, n}); }
    void printTurnoverEmployeeDetailOrders(const QString& s, const QString& e) override
    {
        note("printTurnoverEmployeeDetailOrders", {s, e});
    }
    void printTurnoverUserDetailOrders(const QString& s, const QString& e) override
    {
        note("printTurnoverUserDetailOrders", {s, e});
    }
    void printTurnoverEmployeeDetailAccounts(const QString& s, const QString& e) override
    {
        note("printTurnoverEmployeeDetailAccounts", {s, e});
    }
    void printTurnoverEmployeeTotalOrders(const QString& s, const QString& e) override
    {
        note("printTurnoverEmployeeTotalOrders", {s, e});
    }
    void printTurnoverUserTotalOrders(const QString& s, const QString& e) override
    {
        note("printTurnoverUserTotalOrders", {s, e});
    }
    void printTurnoverUserTotalAccounts(const QString& s, const QString& e) override
    {
        note("printTurnoverUserTotalAccounts", {s, e});
    }
    void printTotalTurnOverUser(const QString& s, const QString& e) override { note("printTotalTurnOverUser", {s, e}); }
    void printTotalTurnOverEmployee(const QString& s, const QString& e) override
    {
        note("printTotalTurnOverEmployee", {s, e});
    }
    void printTurnoverEmployeeTotalAccounts(const QString& s, const QString& e) override
    {
        note("printTurnoverEmployeeTotalAccounts", {s, e});
    }
    void printTotalTurnover(const QString& s, const QString& e) override { note("printTotalTurnover", {s, e}); }
    void printComputerLog(const QString& s, const QString& e) override { note("printComputerLog", {s, e}); }
    void printComputerLogByUser(const QString& s, const QString& e) override
    {
        note("printComputerLogByUser", {s, e});
    }
    void printCafeLoad(const QString& s, const QString& e) override { note("printCafeLoad", {s, e}); }
    void printSingleUserInformation() override { note("printSingleUserInformation", {}); }
    void printAllUsers() override { note("printAllUsers", {}); }
    void printOrderInvoiceByPayment() override { note("printOrderInvoiceByPayment", {}); }
    // The number goes in as decimal text: order 12 gives "printOrderInvoiceByOrder(12)".
    void printOrderInvoiceByOrder(int order) override { note("printOrderInvoiceByOrder", {QString::number(order)}); }
    void printWareHouse() override { note("printWareHouse", {}); }
    void printAccountInvoice() override { note("printAccountInvoice", {}); }

private:
    void note(const char* name, const QStringList& args)
    {
        // The two-argument arg() fills both places in one pass, so a "%1" inside an argument is
        // kept as it is. No arguments join to an empty text, which gives "printAllUsers()".
        calls << QStringLiteral("%1(%2)").arg(QString::fromLatin1(name), args.join(QLatin1Char(',')));
    }
};

} // namespace cafe::admin::test
