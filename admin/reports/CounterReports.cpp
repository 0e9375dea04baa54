/*
 * Produces the admin program's printed reports: each print method pairs a report name with the
 * queries that supply its rows, and a shared routine does the rest. Calls go through dated for
 * reports over a period, through single for reports without one, or straight to run when call
 * filters are involved. There the layout is looked up by report name, the limits are parsed, rows
 * are read and turned into a document in the background, and the preview opens on the calling
 * side. Current IDs and the last payment come from ModGlobal, so they must be set before the
 * matching print method is called. Errors end in a message to the user, not in an exception for
 * the caller.
 */
#include "admin/reports/CounterReports.h"

#include "admin/core/BackgroundCall.h"
#include "admin/core/ModGlobal.h"
#include "admin/core/ReportDateText.h"
#include "common/Prompter.h"
#include "common/ReleaseElsewhere.h"
#include "platform/report/ReportViewer.h"

#include <QTextStream>

#include <stdexcept>

namespace cafe::admin::reports {

namespace q = queries;

namespace {

// A report whose rows say there is nothing to report: told as it is, not as a failure.
struct NothingToReport : std::runtime_error {
    using std::runtime_error::runtime_error;
};

} // namespace

// An empty locator falls back to ModGlobal's database path. The function itself is stored, not its
// result, and run asks it anew for each report, so a path that changes between two reports is
// picked up by the second.
CounterReports::CounterReports(report::ReportViewer& viewer, Prompter& prompter, const LayoutCatalogue& layouts,
                               std::function<QString()> locator)
    : m_viewer(viewer),
      m_prompter(prompter),
      m_layouts(layouts),
      m_locator(locator ? std::move(locator) : std::function<QString()>(&ModGlobal::getDataBasePath))
{
}

QString CounterReports::unpaidOrderText()
{
    return QStringLiteral("Diese Bestellung ist noch nicht bezahlt. Eine Rechnung gibt es erst nach der Zahlung.");
}

// One fixed text for every failure that run catches, whether a layout is missing, a limit cannot
// be read or the database reports an error. The actual cause goes to stderr.
QString CounterReports::failureText()
{
    return QStringLiteral("Ein Fehler ist während der Reporterstellung aufgetreten. \r\n\r\n"
                          "Dieser Fehler kann zwei Ursachen haben: \r\n\r\n"
                          "1) Der angeforderte Report hat kein Ergebnis geliefert.\r\n"
                          "2) Microsoft Access ist nicht installiert.");
}

// The callback read must put its rows into input.rows under the names the layout expects. It runs
// inside BackgroundCall, so it should touch the database and its input but no widgets. With limits
// given, input.period is set before read is called; without them it stays empty and must not be
// dereferenced.
void CounterReports::run(const QString& report, const std::optional<Limits>& limits,
                         const std::optional<CallFilters>& filters, const Reader& read,
                         ReportRead::Statements statements)
{
    QString cause;
    try {
        // Looked up first, so an unknown report name fails before any database is opened.
        const auto layout = m_layouts.constFind(report);
        if (layout == m_layouts.constEnd())
            throw report::ReportError("the report has no layout");
        ReportInput input;
        input.report = report;
        // The layout gets the filters through the input. The query does not take them from here:
        // the IP log methods capture their own copy for it.
        input.filters = filters;
        if (limits) {
            // Both limits must parse. One bad text stops the report here, so no query sees a
            // half-valid period.
            const Period period{ReportDateText::read(limits->start), ReportDateText::read(limits->end)};
            if (!period.start.isValid() || !period.end.isValid())
                throw report::ReportError("a limit is not of the form M/d/yyyy H:mm[:ss]");
            input.period = period;
        }
        // The read and the document it makes on the counter's worker: a report of a year's rows held the window
        // for the server's answer and the texts of every row. The preview alone is the window's.
        report::ReportDocument document;
        // The init capture calls m_locator here on the calling thread, before the work is handed
        // over. Everything else is captured by reference, and document is used right after the
        // call, so this relies on run returning only once the lambda has finished.
        BackgroundCall::run([&, locator = m_locator()] {
            {
                // The inner block closes the reading before the layout starts, so the database is
                // not held while the document is built. If read throws, end() is skipped and the
                // reading is destroyed during unwinding.
                ReportRead reading(locator, statements);
                read(reading.db(), input);
                reading.end();
            }
            document = (*layout)(input);
            // Its rows go here, not on the window's thread.
            input = ReportInput();
        });
        // Still inside the try, so an exception from the preview is reported in the same way as
        // one from the read.
        m_viewer.show(document);
        // Moved away because a large document also takes time to destroy; it must not be used
        // after this line.
        releaseElsewhere(std::move(document));
        return;
    } catch (const NothingToReport& e) {
        m_prompter.tell(QString::fromUtf8(e.what()), QStringLiteral("Zorvane"), Icon::Information);
        return;
    } catch (const DbError& e) {
        cause = e.text();
    } catch (const std::exception& e) {
        cause = QString::fromUtf8(e.what());
    }
    QTextStream(stderr) << "Report " << report << " failed: " << cause << Qt::endl;
    m_prompter.tell(failureText(), QStringLiteral("Zorvane"), Icon::Critical);
}

// Runs all listed queries in one reading and with the same period, so the parts of a report built
// from two queries cover the same span. Each name is the key under which the layout finds that
// query's rows.
void CounterReports::dated(const QString& report, const QString& start, const QString& end,
                           const QList<QPair<QString, DatedQuery>>& queries, ReportRead::Statements statements)
{
    run(
        report, Limits{start, end}, std::nullopt,
        [&](Database& db, ReportInput& input) {
            // Dereferencing the period is valid because limits are always passed above, and run
            // throws before reaching this callback if either of them is invalid.
            for (const auto& [name, query] : queries)
                input.rows.insert(name, query(db, *input.period));
        },
        statements);
}

// The query argument is the key for the rows, not SQL to execute; the read function does the
// querying. No period or filters are set, so anything else the query needs must already be
// captured in read.
void CounterReports::single(const QString& report, const QString& query,
                            const std::function<ResultTable(Database&)>& read)
{
    run(report, std::nullopt, std::nullopt,
        [&](Database& db, ReportInput& input) { input.rows.insert(query, read(db)); });
}

void CounterReports::printIpLogList(const QString& start, const QString& end, const QString& computerFilter,
                                    const QString& ipFilter, const QString& userFilter, const QString& numberFilter)
{
    // All four values are strings given by position, so swapping two of them would still compile
    // and would filter on the wrong column.
    const CallFilters filters{computerFilter, ipFilter, userFilter, numberFilter};
    run(QStringLiteral("RPT_IpLogList"), Limits{start, end}, filters, [&](Database& db, ReportInput& input) {
        input.rows.insert(QStringLiteral("QRY_RPT_IPLogList"), q::QRY_RPT_IPLogList(db, *input.period, filters));
    });
}

// Reads the same rows under the same key as printIpLogList; only the report name, and with it the
// layout, differs.
void CounterReports::printIpLogInvoice(const QString& start, const QString& end, const QString& computerFilter,
                                       const QString& ipFilter, const QString& userFilter,
                                       const QString& numberFilter)
{
    const CallFilters filters{computerFilter, ipFilter, userFilter, numberFilter};
    run(QStringLiteral("RPT_IPLogInvoice"), Limits{start, end}, filters, [&](Database& db, ReportInput& input) {
        input.rows.insert(QStringLiteral("QRY_RPT_IPLogList"), q::QRY_RPT_IPLogList(db, *input.period, filters));
    });
}

namespace {

// A dated query of one person or computer, the ID read when the report runs.
template <typename Query>
auto byId(Query query, int id)
{
    // The ID is captured by value when the print method builds its query list, before the
    // background work starts. A selection that changes while the report runs therefore does not
    // affect it.
    return [query, id](Database& db, const Period& period) { return query(db, period, id); };
}

} // namespace

void CounterReports::printTurnoverEmployeeDetailOrders(const QString& start, const QString& end)
{
    dated(QStringLiteral("RPT_TurnoverEmployee_Detail_Orders"), start, end,
          {{QStringLiteral("QRY_RPT_TurnoverEmployee_Detail_Orders"),
            byId(q::QRY_RPT_TurnoverEmployee_Detail_Orders, ModGlobal::getCurrentEmployeeID())}});
}

void CounterReports::printTurnoverUserDetailOrders(const QString& start, const QString& end)
{
    dated(QStringLiteral("RPT_TurnoverUser_Detail_Orders"), start, end,
          {{QStringLiteral("QRY_RPT_TurnoverUser_Detail_Orders"),
            byId(q::QRY_RPT_TurnoverUser_Detail_Orders, ModGlobal::getCurrentUserID())}});
}

void CounterReports::printTurnoverEmployeeDetailAccounts(const QString& start, const QString& end)
{
    dated(QStringLiteral("RPT_TurnoverEmployee_Detail_Accounts"), start, end,
          {{QStringLiteral("QRY_RPT_TurnoverEmployee_Detail_Accounts"),
            byId(q::QRY_RPT_TurnoverEmployee_Detail_Accounts, ModGlobal::getCurrentEmployeeID())}});
}

void CounterReports::printTurnoverEmployeeTotalOrders(const QString& start, const QString& end)
{
    dated(QStringLiteral("RPT_TurnoverEmployee_Total_Orders"), start, end,
          {{QStringLiteral("QRY_RPT_TurnoverEmployee_Total_Orders"),
            byId(q::QRY_RPT_TurnoverEmployee_Total_Orders, ModGlobal::getCurrentEmployeeID())}});
}

void CounterReports::printTurnoverUserTotalOrders(const QString& start, const QString& end)
{
    dated(QStringLiteral("RPT_TurnoverUser_Total_Orders"), start, end,
          {{QStringLiteral("QRY_RPT_TurnoverUser_Total_Orders"),
            byId(q::QRY_RPT_TurnoverUser_Total_Orders, ModGlobal::getCurrentUserID())}});
}

void CounterReports::printTurnoverUserTotalAccounts(const QString& start, const QString& end)
{
    dated(QStringLiteral("RPT_TurnoverUser_Total_Accounts"), start, end,
          {{QStringLiteral("QRY_RPT_TurnoverUser_Total_Accounts"),
            byId(q::QRY_RPT_TurnoverUser_Total_Accounts, ModGlobal::getCurrentUserID())}});
}

void CounterReports::printTotalTurnOverUser(const QString& start, const QString& end)
{
    // Read once and shared, so the turnover rows and the stock orders belong to the same user.
    const int user = ModGlobal::getCurrentUserID();
    dated(QStringLiteral("RPT_TotalTurnOverUser"), start, end,
          {{QStringLiteral("QRY_RPT_TotalTurnOverUser"), byId(q::QRY_RPT_TotalTurnOverUser, user)},
           {QStringLiteral("QRY_Stock_Orders_User"), byId(q::QRY_Stock_Orders_User, user)}});
}

void CounterReports::printTotalTurnOverEmployee(const QString& start, const QString& end)
{
    const int employee = ModGlobal::getCurrentEmployeeID();
    dated(QStringLiteral("RPT_TotalTurnOverEmployee"), start, end,
          {{QStringLiteral("QRY_RPT_TotalTurnOverEmployee"), byId(q::QRY_RPT_TotalTurnOverEmployee, employee)},
           {QStringLiteral("QRY_Stock_Orders_Employee"), byId(q::QRY_Stock_Orders_Employee, employee)}});
}

void CounterReports::printTurnoverEmployeeTotalAccounts(const QString& start, const QString& end)
{
    dated(QStringLiteral("RPT_TurnoverEmployee_Total_Accounts"), start, end,
          {{QStringLiteral("QRY_RPT_TurnoverEmployee_Total_Accounts"),
            byId(q::QRY_RPT_TurnoverEmployee_Total_Accounts, ModGlobal::getCurrentEmployeeID())}});
}

void CounterReports::printTotalTurnover(const QString& start, const QString& end)
{
    // These two queries cover the whole café and take just the database and the period, so they
    // fit dated directly without byId.
    dated(QStringLiteral("RPT_TotalTurnover"), start, end,
          {{QStringLiteral("QRY_RPT_TotalTurnover"), q::QRY_RPT_TotalTurnover},
           {QStringLiteral("QRY_Stock_Orders"), q::QRY_Stock_Orders}});
}

void CounterReports::printComputerLog(const QString& start, const QString& end)
{
    // The computer ID is converted to a number first; a value that is not numeric becomes 0, and
    // the query then runs for ID 0. This report also asks for Statements::One where the other
    // dated reports keep the default.
    dated(QStringLiteral("RPT_ComputerLog"), start, end,
          {{QStringLiteral("QRY_RPT_ComputerLog"),
            byId(q::QRY_RPT_ComputerLog, ModGlobal::getCurrentComputerID().toInt())}},
          ReportRead::Statements::One);
}

void CounterReports::printComputerLogByUser(const QString& start, const QString& end)
{
    // The report name has "By" and the query name "BY". String keys are compared with case, so
    // both spellings must stay in step with the layout.
    dated(QStringLiteral("RPT_ComputerLog_By_User"), start, end,
          {{QStringLiteral("QRY_RPT_ComputerLog_BY_User"),
            byId(q::QRY_RPT_ComputerLog_BY_User, ModGlobal::getCurrentUserID())}});
}

void CounterReports::printCafeLoad(const QString& start, const QString& end)
{
    dated(QStringLiteral("RPT_Cafe_Load"), start, end, {{QStringLiteral("QRY_RPT_Cafe_Load"), q::QRY_RPT_Cafe_Load}});
}

void CounterReports::printSingleUserInformation()
{
    const int user = ModGlobal::getCurrentUserID();
    single(QStringLiteral("RPT_SingleUserInformation"), QStringLiteral("QRY_RPT_SingleUserInformation"),
           [user](Database& db) { return q::QRY_RPT_SingleUserInformation(db, user); });
}

void CounterReports::printAllUsers()
{
    // The rows are filed under the report's own name here, without the QRY_ prefix used by most
    // reports; printWareHouse does the same.
    single(QStringLiteral("RPT_AllUsers"), QStringLiteral("RPT_AllUsers"), q::allUsers);
}

void CounterReports::printOrderInvoiceByPayment()
{
    // Taken before the lambda is built, so the background read uses the payment that was last at
    // the time of the call.
    const int payment = ModGlobal::getLastPaymentID();
    single(QStringLiteral("RPT_OrderInvoice"), QStringLiteral("QRY_RPT_OrderInvoice"),
           [payment](Database& db) { return q::QRY_RPT_OrderInvoice_ByPayment(db, payment); });
}

void CounterReports::printOrderInvoiceByOrder(int order)
{
    // The invoice lists the order's payments: an order not paid yet would show an empty "Rechnung" of 0,00.
    single(QStringLiteral("RPT_OrderInvoice"), QStringLiteral("QRY_RPT_OrderInvoice"), [order](Database& db) {
        ResultTable rows = q::QRY_RPT_OrderInvoice_ByOrder(db, order);
        // Throwing from within the read leaves before the layout is called, so no preview opens.
        // The text passes through UTF-8 both ways, and run shows it as information. The by-payment
        // variant shares this layout and row key but has no such check.
        if (rows.isEmpty())
            throw NothingToReport(unpaidOrderText().toStdString());
        return rows;
    });
}

void CounterReports::printWareHouse()
{
    single(QStringLiteral("RPT_WareHouse"), QStringLiteral("RPT_WareHouse"), q::wareHouse);
}

void CounterReports::printAccountInvoice()
{
    const int payment = ModGlobal::getLastPaymentID();
    single(QStringLiteral("RPT_AccountInvoice"), QStringLiteral("QRY_RPT_AccountInvoice"),
           [payment](Database& db) { return q::QRY_RPT_AccountInvoice(db, payment); });
}

} // namespace cafe::admin::reports
