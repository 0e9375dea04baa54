#pragma once

#include "admin/core/ReportOperations.h"
#include "admin/reports/ReportLayouts.h"

#include <functional>

namespace cafe {
class Prompter;
}

namespace cafe::report {
class ReportViewer;
}

namespace cafe::admin::reports {

// The counter's reports: each reads its rows on a read-only connection of its own in one read transaction, lays
// them out and hands the report to the viewer. Any failure (limits, connection, query, missing layout, viewer)
// shows the report failure message and returns normally; the cause goes to the error output.
class CounterReports final : public ReportOperations {
public:
    // `locator` gives the cafe database; by default the program's database path.
    CounterReports(report::ReportViewer& viewer, Prompter& prompter,
                   const LayoutCatalogue& layouts = standardLayouts(), std::function<QString()> locator = {});

    // Told for the invoice of an order that has no payment yet.
    static QString unpaidOrderText();
    static QString failureText();

    void printIpLogList(const QString& start, const QString& end, const QString& computerFilter,
                        const QString& ipFilter, const QString& userFilter, const QString& numberFilter) override;
    void printIpLogInvoice(const QString& start, const QString& end, const QString& computerFilter,
                           const QString& ipFilter, const QString& userFilter, const QString& numberFilter) override;
    void printTurnoverEmployeeDetailOrders(const QString& start, const QString& end) override;
    void printTurnoverUserDetailOrders(const QString& start, const QString& end) override;
    void printTurnoverEmployeeDetailAccounts(const QString& start, const QString& end) override;
    void printTurnoverEmployeeTotalOrders(const QString& start, const QString& end) override;
    void printTurnoverUserTotalOrders(const QString& start, const QString& end) override;
    void printTurnoverUserTotalAccounts(const QString& start, const QString& end) override;
    void printTotalTurnOverUser(const QString& start, const QString& end) override;
    void printTotalTurnOverEmployee(const QString& start, const QString& end) override;
    void printTurnoverEmployeeTotalAccounts(const QString& start, const QString& end) override;
    void printTotalTurnover(const QString& start, const QString& end) override;
    void printComputerLog(const QString& start, const QString& end) override;
    void printComputerLogByUser(const QString& start, const QString& end) override;
    void printCafeLoad(const QString& start, const QString& end) override;
    void printSingleUserInformation() override;
    void printAllUsers() override;
    void printOrderInvoiceByPayment() override;
    void printOrderInvoiceByOrder(int order) override;
    void printWareHouse() override;
    void printAccountInvoice() override;

private:
    struct Limits {
        QString start;
        QString end;
    };
    // Reads the rows into the input (whose period is set) on the report's connection.
    using Reader = std::function<void(Database& db, ReportInput& input)>;
    using DatedQuery = std::function<ResultTable(Database& db, const Period& period)>;

    void run(const QString& report, const std::optional<Limits>& limits, const std::optional<CallFilters>& filters,
             const Reader& read, ReportRead::Statements statements = ReportRead::Statements::Several);
    // A report of one date range: its queries by name, in the order they are read. One: they are a single statement.
    void dated(const QString& report, const QString& start, const QString& end,
               const QList<QPair<QString, DatedQuery>>& queries,
               ReportRead::Statements statements = ReportRead::Statements::Several);
    // A report of the record one ID names.
    void single(const QString& report, const QString& query, const std::function<ResultTable(Database&)>& read);

    report::ReportViewer& m_viewer;
    Prompter& m_prompter;
    const LayoutCatalogue& m_layouts;
    std::function<QString()> m_locator;
};

} // namespace cafe::admin::reports
