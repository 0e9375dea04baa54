#include "admin/reports/ReportQueries.h"

#include <QHash>
#include <QSet>

#include <algorithm>
#include <numeric>
#include <optional>
#include <tuple>
#include <vector>

namespace cafe::admin::reports {

ReportRead::ReportRead(const QString& locator, Statements statements)
    // Parallel workers start anew for each statement and then wait on each other for the processor: on a busy
    // server (the workstations' bookings, other programs) they made the turnover's sums take 2-3 times as long
    // as the same plan without them. The report connections keep the setting; no other connection takes it.
    : m_db(Database::open(locator, Database::OpenMode::ReadOnly,
                          {QStringLiteral("max_parallel_workers_per_gather=0")}))
{
    // SQLite's begin and end are no round trips, and its computer log reads in two statements.
    if (statements == Statements::Several || m_db.backend() == Database::Backend::SQLite)
        m_transaction.emplace(m_db);
}

} // namespace cafe::admin::reports

namespace cafe::admin::reports::queries {

namespace {

enum class As { Date, DateTime };

QDateTime dateTimeOf(const QVariant& v)
{
    if (v.typeId() == QMetaType::QDateTime)
        return v.toDateTime();
    if (v.typeId() == QMetaType::QDate)
        return v.toDate().startOfDay();
    QString text = v.toString();
    text.replace(QLatin1Char('T'), QLatin1Char(' '));
    text.truncate(19);
    // Qt's parser with a format costs more than the rest of a report's read; the stored form is read directly.
    const QDateTime stored = Database::storedDateTime(text);
    if (stored.isValid())
        return stored;
    return QDateTime::fromString(text, QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

// A date-time cell as a date-time column reads, NULL kept.
QVariant asDateTime(const QVariant& v)
{
    return v.isNull() || v.typeId() == QMetaType::QDateTime ? v : QVariant(dateTimeOf(v));
}

// Day and hour columns that SQLite gives as text (computed columns have no declared type) in the form PostgreSQL
// gives them.
ResultTable typed(const ResultTable& table, const QHash<QString, As>& kinds)
{
    QList<QPair<int, As>> columns;
    for (auto it = kinds.begin(); it != kinds.end(); ++it) {
        const int c = table.columnIndex(it.key());
        if (c >= 0)
            columns.append({c, it.value()});
    }
    ResultTable out(table.columnNames());
    for (const ResultRow& cells : table.rows()) {
        QVariantList row = cells.toList();
        for (const auto& [c, kind] : columns) {
            if (row.at(c).isNull())
                continue;
            const QDateTime value = dateTimeOf(row.at(c));
            row[c] = kind == As::Date ? QVariant(value.date()) : QVariant(value);
        }
        out.appendRow(std::move(row));
    }
    return out;
}

const QString day = QStringLiteral("date_trunc('day', p.PaymentDate)");

QVariantList between(const Period& period, QVariantList more = {})
{
    return QVariantList{period.start, period.end} + more;
}

// A person's columns: as selected, and as grouped by.
struct Names {
    QString select;
    QString group;
};

const Names employeeNames{QStringLiteral("e.FirstName AS \"FirstName\", e.LastName AS \"LastName\""),
                          QStringLiteral("e.FirstName, e.LastName")};

// A person's payments per day: the three daily-sum texts share their shape.
ResultTable dailySums(Database& db, const QString& from, const QString& where, const Names& names,
                      const QVariantList& params)
{
    return typed(db.query(QStringLiteral("SELECT %1 AS \"Date\", SUM(p.Amount) AS \"SumOfAmount\", %2 "
                                         "FROM %3 WHERE p.PaymentDate BETWEEN ? AND ? AND %4 "
                                         "GROUP BY %1, %5 ORDER BY \"Date\"")
                              .arg(day, names.select, from, where, names.group),
                          params),
                 {{QStringLiteral("Date"), As::Date}});
}

const QString orderLines = QStringLiteral(
    "Tbl_Payments p INNER JOIN Tbl_Orders o ON p.OrderID = o.ID INNER JOIN Tbl_OrderDetail d ON o.ID = d.OrderID");
const QString stockJoins = orderLines + QStringLiteral(" INNER JOIN Tbl_Stocks s ON d.StockID = s.ID");

// The goods sold in the period, by name; `who` narrows the payments. Summed by the goods' ids first: grouping
// every order line by its name sorted them all in the names' collation, while goods of one name are few. The
// cast keeps PostgreSQL's sum of sums a whole number.
ResultTable stockSums(Database& db, const Period& period, const QString& who, const QVariantList& whoParams)
{
    return db.query(QStringLiteral("SELECT CAST(SUM(x.Quantity) AS bigint) AS \"SumOfQuantity\", "
                                   "s.StockName AS \"StockName\" "
                                   "FROM (SELECT d.StockID AS StockID, SUM(d.Quantity) AS Quantity FROM %1 "
                                   "WHERE p.PaymentDate BETWEEN ? AND ? %2 GROUP BY d.StockID) x "
                                   "INNER JOIN Tbl_Stocks s ON x.StockID = s.ID WHERE s.StockName <> '' "
                                   "GROUP BY s.StockName ORDER BY \"StockName\"")
                        .arg(orderLines, who),
                    between(period, whoParams));
}

// Sums per payment form with the first and last payment. `lead` selects the form and the person's names in the
// query's order; `from` joins the person and the payments' sums, `%1` in it, named p. `person` is the payments'
// column of the person, whose id whoParams gives, or empty for all. The payments are summed by the form's id
// first, as grouping each of them by the form's name sorted them all in the names' collation.
ResultTable formSums(Database& db, const Period& period, const Names& lead, const QString& from, const QString& person,
                     const QVariantList& whoParams)
{
    // For all payments, the forms' ids lead SQLite along the index on form and date one form after the other,
    // already in the order of its grouping.
    const bool all = person.isEmpty();
    const QString key = all ? QString() : QStringLiteral(", p.") + person;
    const QString sums =
        QStringLiteral("(SELECT p.PaymentFormID AS PaymentFormID%1, SUM(p.Amount) AS Amount, "
                       "MIN(p.PaymentDate) AS MinDate, MAX(p.PaymentDate) AS MaxDate FROM Tbl_Payments p "
                       "WHERE %2p.PaymentDate BETWEEN ? AND ? %3 GROUP BY p.PaymentFormID%4) p")
            .arg(all ? QString() : key + QStringLiteral(" AS ") + person,
                 all ? QStringLiteral("p.PaymentFormID IN (SELECT g.ID FROM Tbl_PaymentForms g) AND ") : QString(),
                 all ? QString() : QStringLiteral("AND p.%1 = ?").arg(person), key);
    return typed(db.query(QStringLiteral("SELECT %1, SUM(p.Amount) AS \"SumOfAmount\", MIN(p.MinDate) AS "
                                         "\"MinDate\", MAX(p.MaxDate) AS \"MaxDate\" FROM %2 "
                                         "GROUP BY %3 ORDER BY \"PaymentForm\"")
                              .arg(lead.select, from.arg(sums), lead.group),
                          between(period, whoParams)),
                 {{QStringLiteral("MinDate"), As::DateTime}, {QStringLiteral("MaxDate"), As::DateTime}});
}

const QStringList computerLogNames{QStringLiteral("ComputerName"), QStringLiteral("UserName"),
                                   QStringLiteral("LastName"), QStringLiteral("FirstName"),
                                   QStringLiteral("DateLoggedIn"), QStringLiteral("DateLoggedOut")};

const QString computerLogColumns = QStringLiteral(
    "SELECT c.ComputerName AS \"ComputerName\", a.UserName AS \"UserName\", u.LastName AS \"LastName\", "
    "u.FirstName AS \"FirstName\", l.DateLoggedIn AS \"DateLoggedIn\", l.DateLoggedOut AS \"DateLoggedOut\" ");

// Only sessions that began and ended within the period, of the one whose id column `who` names; its values. Sessions
// of one time come by their IDs, as the engine's log lists them.
QString sessionsOf(const QString& who)
{
    return QStringLiteral(" WHERE l.DateLoggedIn BETWEEN ? AND ? AND l.DateLoggedOut BETWEEN ? AND ? AND %1 = ? "
                          "ORDER BY l.DateLoggedIn, l.DateLoggedOut, l.ID")
        .arg(who);
}

QVariantList sessionValues(const Period& period, int id)
{
    return {period.start, period.end, period.start, period.end, id};
}

ResultTable computerLogRows(Database& db, const QString& joins, const QString& who, const Period& period, int id)
{
    return typed(db.query(computerLogColumns + joins + sessionsOf(who), sessionValues(period, id)),
                 {{QStringLiteral("DateLoggedIn"), As::DateTime}, {QStringLiteral("DateLoggedOut"), As::DateTime}});
}

const QString orderInvoiceSelect = QStringLiteral(
    "SELECT p.ID AS \"ID\", p.PaymentDate AS \"PaymentDate\", s.StockName AS \"StockName\", "
    "s.SinglePrice AS \"SinglePrice\", d.Quantity AS \"Quantity\", d.Price AS \"Price\", "
    "u.FirstName AS \"UserFirstName\", u.LastName AS \"UserLastName\", e.FirstName AS \"EmployeeFirstName\", "
    "e.LastName AS \"EmployeeLastName\" "
    "FROM Tbl_Payments p INNER JOIN Tbl_Orders o ON p.OrderID = o.ID INNER JOIN Tbl_OrderDetail d ON o.ID = d.OrderID "
    "INNER JOIN Tbl_Stocks s ON d.StockID = s.ID LEFT JOIN Tbl_Users u ON p.UserID = u.ID "
    "INNER JOIN Tbl_Employees e ON p.EmployeeID = e.ID ");

} // namespace

QString callFilterPattern(const QString& typed)
{
    QString pattern;
    pattern.reserve(typed.size() + 1);
    for (const QChar c : typed) {
        if (c == QLatin1Char('*'))
            pattern += QLatin1Char('%');
        else if (c == QLatin1Char('?'))
            pattern += QLatin1Char('_');
        else if (c == QLatin1Char('%') || c == QLatin1Char('_') || c == QLatin1Char('\\'))
            pattern += QLatin1Char('\\') + QString(c);
        else
            pattern += c;
    }
    return pattern + QLatin1Char('%');
}

ResultTable QRY_RPT_IPLogList(Database& db, const Period& period, const CallFilters& filters)
{
    static const QStringList columns{"ID", "ComputerName", "ComputerIP", "UserName", "Lastname", "Firstname",
        "PhoneLine", "CalledNumber", "StartOfcall", "EndOfcall", "CallLength", "ServerDelay", "PricePerSecond",
        "CostOfcall", "AccountAmountBooked", "ProviderPricePerSecond", "ProviderCallCost"};
    QStringList select;
    for (const QString& c : columns)
        select.append(QStringLiteral("c.%1 AS \"%1\"").arg(c));
    return typed(
        db.query(QStringLiteral("SELECT %1 FROM Tbl_IpCallLog c WHERE c.ComputerName LIKE ? ESCAPE '\\' "
                                "AND c.ComputerIP LIKE ? ESCAPE '\\' AND c.UserName LIKE ? ESCAPE '\\' "
                                "AND c.CalledNumber LIKE ? ESCAPE '\\' AND c.StartOfcall BETWEEN ? AND ? "
                                "ORDER BY c.StartOfcall DESC, c.ID DESC")
                     .arg(select.join(QStringLiteral(", "))),
                 {callFilterPattern(filters.computer), callFilterPattern(filters.ip), callFilterPattern(filters.user),
                  callFilterPattern(filters.number), period.start, period.end}),
        {{QStringLiteral("StartOfcall"), As::DateTime}, {QStringLiteral("EndOfcall"), As::DateTime}});
}

ResultTable QRY_RPT_TurnoverEmployee_Detail_Orders(Database& db, const Period& period, int employeeId)
{
    return typed(
        db.query(QStringLiteral("SELECT %1 AS \"Date\", s.StockName AS \"StockName\", SUM(d.Quantity) AS "
                                "\"SumOfQuantity\", SUM(d.Price) AS \"SumOfPrice\", e.FirstName AS \"FirstName\", "
                                "e.LastName AS \"LastName\", f.PaymentForm AS \"PaymentForm\", "
                                "p.IsSpecialOffer AS \"IsSpecialOffer\", p.ID AS \"ID\", p.Amount AS \"Amount\" "
                                "FROM %2 INNER JOIN Tbl_Employees e ON p.EmployeeID = e.ID "
                                "INNER JOIN Tbl_PaymentForms f ON p.PaymentFormID = f.ID "
                                "WHERE p.PaymentDate BETWEEN ? AND ? AND e.ID = ? "
                                "GROUP BY %1, s.StockName, e.FirstName, e.LastName, f.PaymentForm, p.IsSpecialOffer, "
                                "p.ID, p.Amount ORDER BY \"ID\", \"StockName\"")
                     .arg(day, stockJoins),
                 between(period, {employeeId})),
        {{QStringLiteral("Date"), As::Date}});
}

ResultTable QRY_RPT_TurnoverUser_Detail_Orders(Database& db, const Period& period, int userId)
{
    return typed(
        db.query(QStringLiteral("SELECT %1 AS \"Date\", s.StockName AS \"StockName\", SUM(d.Quantity) AS "
                                "\"SumOfQuantity\", SUM(d.Price) AS \"SumOfPrice\", u.FirstName AS \"FirstName\", "
                                "u.LastName AS \"LastName\" "
                                "FROM %2 LEFT JOIN Tbl_Users u ON o.UserID = u.ID "
                                "WHERE p.PaymentDate BETWEEN ? AND ? AND u.ID = ? "
                                "GROUP BY %1, s.StockName, u.FirstName, u.LastName ORDER BY \"Date\", \"StockName\"")
                     .arg(day, stockJoins),
                 between(period, {userId})),
        {{QStringLiteral("Date"), As::Date}});
}

ResultTable QRY_RPT_TurnoverEmployee_Detail_Accounts(Database& db, const Period& period, int employeeId)
{
    return typed(
        db.query(QStringLiteral("SELECT %1 AS \"Date\", SUM(p.Amount) AS \"SumOfAmount\", "
                                "e.FirstName AS \"EmployeeFirstName\", e.LastName AS \"EmployeeLastName\", "
                                "a.UserName AS \"UserName\", u.FirstName AS \"UserFirstName\", "
                                "u.LastName AS \"UserLastName\", p.IsSpecialOffer AS \"IsSpecialOffer\", "
                                "f.PaymentForm AS \"PaymentForm\" "
                                "FROM Tbl_Payments p INNER JOIN Tbl_Employees e ON p.EmployeeID = e.ID "
                                "INNER JOIN Tbl_Accounts a ON a.ID = p.AccountID "
                                "LEFT JOIN Tbl_Users u ON a.UserID = u.ID "
                                "INNER JOIN Tbl_PaymentForms f ON f.ID = p.PaymentFormID "
                                "WHERE p.PaymentDate BETWEEN ? AND ? AND e.ID = ? "
                                "GROUP BY %1, e.FirstName, e.LastName, a.UserName, u.FirstName, u.LastName, "
                                "p.IsSpecialOffer, f.PaymentForm ORDER BY \"Date\", \"UserName\"")
                     .arg(day),
                 between(period, {employeeId})),
        {{QStringLiteral("Date"), As::Date}});
}

ResultTable QRY_RPT_TurnoverEmployee_Total_Orders(Database& db, const Period& period, int employeeId)
{
    return dailySums(db,
                     QStringLiteral("Tbl_Payments p INNER JOIN Tbl_Orders o ON p.OrderID = o.ID "
                                    "INNER JOIN Tbl_Employees e ON p.EmployeeID = e.ID"),
                     QStringLiteral("e.ID = ?"), employeeNames,
                     between(period, {employeeId}));
}

ResultTable QRY_RPT_TurnoverUser_Total_Orders(Database& db, const Period& period, int userId)
{
    return dailySums(db,
                     QStringLiteral("Tbl_Users u INNER JOIN Tbl_Payments p ON u.ID = p.UserID "
                                    "INNER JOIN Tbl_Orders o ON p.OrderID = o.ID"),
                     QStringLiteral("u.ID = ?"),
                     Names{QStringLiteral("u.FirstName AS \"FirstName\", u.LastName AS \"LastName\""),
                           QStringLiteral("u.FirstName, u.LastName")},
                     between(period, {userId}));
}

ResultTable QRY_RPT_TurnoverUser_Total_Accounts(Database& db, const Period& period, int userId)
{
    return typed(
        db.query(QStringLiteral("SELECT %1 AS \"Date\", SUM(p.Amount) AS \"SumOfAmount\", a.UserName AS \"UserName\", "
                                "u.FirstName AS \"FirstName\", u.LastName AS \"LastName\" "
                                "FROM Tbl_Accounts a INNER JOIN Tbl_Payments p ON a.ID = p.AccountID "
                                "LEFT JOIN Tbl_Users u ON a.UserID = u.ID "
                                "WHERE p.PaymentDate BETWEEN ? AND ? AND u.ID = ? "
                                "GROUP BY %1, a.UserName, a.ID, u.FirstName, u.LastName, u.ID "
                                "ORDER BY \"Date\", \"UserName\"")
                     .arg(day),
                 between(period, {userId})),
        {{QStringLiteral("Date"), As::Date}});
}

ResultTable QRY_RPT_TotalTurnOverUser(Database& db, const Period& period, int userId)
{
    return formSums(db, period,
                    Names{QStringLiteral("f.PaymentForm AS \"PaymentForm\", u.LastName AS \"LastName\", "
                                         "u.FirstName AS \"FirstName\""),
                          QStringLiteral("f.PaymentForm, u.LastName, u.FirstName")},
                    QStringLiteral("Tbl_Users u INNER JOIN %1 ON u.ID = p.UserID "
                                   "LEFT JOIN Tbl_PaymentForms f ON p.PaymentFormID = f.ID"),
                    QStringLiteral("UserID"), {userId});
}

ResultTable QRY_Stock_Orders_User(Database& db, const Period& period, int userId)
{
    return stockSums(db, period, QStringLiteral("AND p.UserID = ?"), {userId});
}

ResultTable QRY_RPT_TotalTurnOverEmployee(Database& db, const Period& period, int employeeId)
{
    return formSums(db, period,
                    Names{QStringLiteral("e.LastName AS \"LastName\", e.FirstName AS \"FirstName\", "
                                         "f.PaymentForm AS \"PaymentForm\""),
                          QStringLiteral("e.LastName, e.FirstName, f.PaymentForm")},
                    QStringLiteral("Tbl_Employees e INNER JOIN %1 ON e.ID = p.EmployeeID "
                                   "LEFT JOIN Tbl_PaymentForms f ON p.PaymentFormID = f.ID"),
                    QStringLiteral("EmployeeID"), {employeeId});
}

ResultTable QRY_Stock_Orders_Employee(Database& db, const Period& period, int employeeId)
{
    return stockSums(db, period, QStringLiteral("AND p.EmployeeID = ?"), {employeeId});
}

ResultTable QRY_RPT_TurnoverEmployee_Total_Accounts(Database& db, const Period& period, int employeeId)
{
    return dailySums(db, QStringLiteral("Tbl_Payments p INNER JOIN Tbl_Employees e ON p.EmployeeID = e.ID"),
                     QStringLiteral("e.ID = ? AND p.AccountID <> 0"), employeeNames,
                     between(period, {employeeId}));
}

ResultTable QRY_RPT_TotalTurnover(Database& db, const Period& period)
{
    return formSums(db, period, Names{QStringLiteral("f.PaymentForm AS \"PaymentForm\""), QStringLiteral("f.PaymentForm")},
                    QStringLiteral("Tbl_PaymentForms f INNER JOIN %1 ON f.ID = p.PaymentFormID"), QString(), {});
}

ResultTable QRY_Stock_Orders(Database& db, const Period& period)
{
    return stockSums(db, period, QString(), {});
}

namespace {

// The computer log on SQLite, where statements cost no round trip and sorting and joining the sessions in SQLite
// took less than doing it here: the sessions with the computer's name, sorted, then the names of their accounts,
// read once per account (the repeated names were most of what the reading made) and set into the sessions' rows
// as the joins would. Read in the report's transaction.
ResultTable sqliteComputerLog(Database& db, const Period& period, int computerId)
{
    ResultTable out(computerLogNames);
    const ResultTable sessions = db.query(
        QStringLiteral("SELECT l.AccountID, l.DateLoggedIn, l.DateLoggedOut, c.ComputerName FROM Tbl_ComputerLog l "
                       "INNER JOIN Tbl_Computer c ON c.ID = l.ComputerID")
            + sessionsOf(QStringLiteral("l.ComputerID")),
        sessionValues(period, computerId));
    if (sessions.isEmpty())
        return out;
    QList<qint64> ids;
    QSet<qint64> seen;
    for (const ResultRow& row : sessions.rows()) {
        if (!row.at(0).isNull() && !seen.contains(row.at(0).toLongLong())) {
            seen.insert(row.at(0).toLongLong());
            ids.append(row.at(0).toLongLong());
        }
    }
    // The accounts by their ids: a statement that found them by the sessions' condition read the sessions twice.
    // Both backends take far more values to a statement than this.
    QHash<qint64, QVariantList> names; // UserName, LastName, FirstName
    constexpr qsizetype idsPerStatement = 5000;
    for (qsizetype first = 0; first < ids.size(); first += idsPerStatement) {
        const QList<qint64> some = ids.mid(first, idsPerStatement);
        QVariantList params;
        for (const qint64 id : some)
            params.append(id);
        const ResultTable found = db.query(
            QStringLiteral("SELECT a.ID, a.UserName, u.LastName, u.FirstName FROM Tbl_Accounts a "
                           "LEFT JOIN Tbl_Users u ON a.UserID = u.ID WHERE a.ID IN (%1)")
                .arg(QStringList(some.size(), QStringLiteral("?")).join(QLatin1Char(','))),
            params);
        for (const ResultRow& row : found.rows())
            names.insert(row.at(0).toLongLong(), row.mid(1));
    }
    const QVariantList noAccount{QVariant(), QVariant(), QVariant()};
    for (const ResultRow& row : sessions.rows()) {
        const auto account = row.at(0).isNull() ? names.constEnd() : names.constFind(row.at(0).toLongLong());
        const QVariantList& who = account == names.constEnd() ? noAccount : *account;
        out.appendRow({row.at(3), who.at(0), who.at(1), who.at(2), asDateTime(row.at(1)), asDateTime(row.at(2))});
    }
    return out;
}

} // namespace

ResultTable QRY_RPT_ComputerLog(Database& db, const Period& period, int computerId)
{
    // On PostgreSQL one statement gives the sessions, each of their accounts once with its names, and the
    // computer's name, so that all are of one moment without a transaction and cost one round trip, which at a
    // busy server waits for its turn. An account's names repeated on each of its sessions were most of what the
    // server sent, and sorting the sessions and joining the computer to each took the server longer than finding
    // them: the names and the computer's name are set into the sessions' rows here, as the joins would, and the
    // sessions sorted by login and logout as the server did, those of equal times by their IDs as SQLite lists them. A
    // session row has its login time (in the period), an account row its account and no login time, the
    // computer's row neither; without that row, a computer that is gone, there are no rows, as the join gave none.
    if (db.backend() == Database::Backend::SQLite)
        return sqliteComputerLog(db, period, computerId);
    const QString sessions = QStringLiteral(
        "FROM Tbl_ComputerLog l WHERE l.DateLoggedIn BETWEEN ? AND ? AND l.DateLoggedOut BETWEEN ? AND ? "
        "AND l.ComputerID = ?");
    const ResultTable rows = db.query(
        QStringLiteral("SELECT l.AccountID, l.DateLoggedIn, l.DateLoggedOut, NULL AS UserName, NULL AS LastName, "
                       "NULL AS FirstName, l.ID %1 "
                       "UNION ALL SELECT a.ID, NULL, NULL, a.UserName, u.LastName, u.FirstName, NULL "
                       "FROM Tbl_Accounts a LEFT JOIN Tbl_Users u ON a.UserID = u.ID "
                       "WHERE a.ID IN (SELECT l.AccountID %1) "
                       "UNION ALL SELECT NULL, NULL, NULL, c.ComputerName, NULL, NULL, NULL FROM Tbl_Computer c WHERE c.ID = ?")
            .arg(sessions),
        sessionValues(period, computerId) + sessionValues(period, computerId) + QVariantList{computerId});
    QHash<qint64, ResultRow> names; // by the account's id; UserName, LastName, FirstName at 3 to 5
    std::optional<QVariant> computerName;
    std::vector<ResultRow> found;
    found.reserve(std::size_t(rows.rowCount()));
    for (const ResultRow& row : rows.rows()) {
        if (!row.at(1).isNull())
            found.push_back(row);
        else if (!row.at(0).isNull())
            names.insert(row.at(0).toLongLong(), row);
        else
            computerName = row.at(3);
    }
    ResultTable out(computerLogNames);
    if (!computerName)
        return out;
    std::vector<std::tuple<qint64, qint64, qint64>> times; // login, logout, the session's ID
    times.reserve(found.size());
    for (const ResultRow& row : found)
        times.emplace_back(Database::wallClockOrder(row.at(1)).value_or(0),
            Database::wallClockOrder(row.at(2)).value_or(0), row.at(6).toLongLong());
    std::vector<std::size_t> order(found.size());
    std::iota(order.begin(), order.end(), std::size_t(0));
    std::sort(order.begin(), order.end(), [&times](std::size_t a, std::size_t b) { return times[a] < times[b]; });
    out.reserveRows(int(found.size()));
    for (const std::size_t i : order) {
        const ResultRow& row = found[i];
        const auto account = row.at(0).isNull() ? names.constEnd() : names.constFind(row.at(0).toLongLong());
        const bool named = account != names.constEnd();
        out.appendRowOf([&](int c) {
            switch (c) {
            case 0:
                return *computerName;
            case 4:
                return asDateTime(row.at(1));
            case 5:
                return asDateTime(row.at(2));
            default: // the names
                return named ? account->at(c + 2) : QVariant();
            }
        });
    }
    return out;
}

ResultTable QRY_RPT_ComputerLog_BY_User(Database& db, const Period& period, int userId)
{
    return computerLogRows(db,
                       QStringLiteral("FROM Tbl_Computer c INNER JOIN Tbl_ComputerLog l ON c.ID = l.ComputerID "
                                      "INNER JOIN Tbl_Accounts a ON l.AccountID = a.ID "
                                      "INNER JOIN Tbl_Users u ON a.UserID = u.ID"),
                       QStringLiteral("u.ID"), period, userId);
}

ResultTable QRY_RPT_Cafe_Load(Database& db, const Period& period)
{
    if (db.backend() == Database::Backend::PostgreSQL)
        return typed(
            // The day is taken of each hour, not of each login.
            db.query(QStringLiteral("SELECT date_trunc('hour', l.DateLoggedIn) AS \"TimeValue\", COUNT(*) AS "
                                    "\"Logins\", date_trunc('day', date_trunc('hour', l.DateLoggedIn)) AS \"DayValue\" "
                                    "FROM Tbl_ComputerLog l WHERE l.DateLoggedIn BETWEEN ? AND ? "
                                    "GROUP BY date_trunc('hour', l.DateLoggedIn) ORDER BY \"TimeValue\""),
                     between(period)),
            {{QStringLiteral("TimeValue"), As::DateTime}, {QStringLiteral("DayValue"), As::DateTime}});
    // SQLite groups by a computed value only after sorting every row, here every login of a year. The logins come
    // along the date index in order instead, and each hour's are counted as they pass, by their text alone: in the
    // stored form "YYYY-MM-DD HH:MM:SS" an hour is a text's first 13 characters, and its logins are the texts
    // that go on with a character before ';' (the one after ':') or end there, so a text of another form counts
    // in an hour of its own or in none. Seeking each hour's first login along the index took more work than
    // reading every login, and a date or text function per row more than the counting. The day's start is made
    // once per day.
    ResultTable out({QStringLiteral("TimeValue"), QStringLiteral("Logins"), QStringLiteral("DayValue")});
    QString hour;
    qint64 logins = 0;
    QString day;
    QVariant dayStart;
    const auto endHour = [&] {
        if (QStringView(hour).left(10) != day || day.isEmpty()) {
            day = hour.left(10);
            dayStart = QVariant(dateTimeOf(QVariant(day + QLatin1String(" 00:00:00"))));
        }
        out.appendRow({QVariant(dateTimeOf(QVariant(hour + QLatin1String(":00:00")))), QVariant(logins), dayStart});
    };
    bool any = false;
    QString text;
    db.forEachRow(QStringLiteral("SELECT CAST(l.DateLoggedIn AS TEXT) FROM Tbl_ComputerLog l "
                                 "WHERE l.DateLoggedIn BETWEEN ? AND ? ORDER BY l.DateLoggedIn"),
                  between(period), [&](const RowCells& row) {
                      text.truncate(0); // keeps its room, unlike clear()
                      row.appendText(0, text);
                      // 13 characters as SQLite counts them, a pair of surrogates being one
                      qsizetype cut = 0;
                      for (int n = 0; n < 13 && cut < text.size(); ++n)
                          cut += text.at(cut).isHighSurrogate() && cut + 1 < text.size() ? 2 : 1;
                      const QStringView prefix = QStringView(text).left(cut);
                      if (!any || prefix != hour) {
                          if (any)
                              endHour();
                          any = true;
                          hour = prefix.toString();
                          logins = 0;
                      }
                      if (cut == text.size() || text.at(cut) < QLatin1Char(';'))
                          ++logins;
                  });
    if (any)
        endHour();
    return out;
}

ResultTable QRY_RPT_SingleUserInformation(Database& db, int userId)
{
    static const QStringList userColumns{"FirstName", "LastName", "BirthDate", "Gender", "Country", "City", "Zip",
        "Street", "PhoneNumber", "MobileNumber", "EmailAddress", "HomePage"};
    QStringList select;
    for (const QString& c : userColumns)
        select.append(QStringLiteral("u.%1 AS \"%1\"").arg(c));
    for (const char* c : {"UserName", "AccountType", "AccountAmount"})
        select.append(QStringLiteral("a.%1 AS \"%1\"").arg(QLatin1String(c)));
    select.append(QStringLiteral("u.ID AS \"ID\""));
    return db.query(QStringLiteral("SELECT %1 FROM Tbl_Users u INNER JOIN Tbl_Accounts a ON u.ID = a.UserID "
                                   "WHERE u.ID = ? ORDER BY \"UserName\", a.ID")
                        .arg(select.join(QStringLiteral(", "))),
                    {userId});
}

ResultTable QRY_RPT_OrderInvoice_ByPayment(Database& db, int paymentId)
{
    return typed(db.query(orderInvoiceSelect + QStringLiteral("WHERE p.ID = ? ORDER BY p.ID, d.ID"), {paymentId}),
                 {{QStringLiteral("PaymentDate"), As::DateTime}});
}

ResultTable QRY_RPT_OrderInvoice_ByOrder(Database& db, int orderId)
{
    return typed(db.query(orderInvoiceSelect + QStringLiteral("WHERE o.ID = ? ORDER BY p.ID, d.ID"), {orderId}),
                 {{QStringLiteral("PaymentDate"), As::DateTime}});
}

ResultTable QRY_RPT_AccountInvoice(Database& db, int paymentId)
{
    return typed(
        db.query(QStringLiteral("SELECT p.ID AS \"ID\", p.PaymentDate AS \"PaymentDate\", "
                                "u.FirstName AS \"UserFirstName\", u.LastName AS \"UserLastName\", "
                                "e.FirstName AS \"EmployeeFirstName\", e.LastName AS \"EmployeeLastName\", "
                                "a.UserName AS \"UserName\", a.AccountType AS \"AccountType\", "
                                "a.AccountAmount AS \"AccountAmount\", p.Amount AS \"Amount\" "
                                "FROM Tbl_Accounts a INNER JOIN Tbl_Payments p ON a.ID = p.AccountID "
                                "LEFT JOIN Tbl_Users u ON p.UserID = u.ID "
                                "INNER JOIN Tbl_Employees e ON p.EmployeeID = e.ID WHERE p.ID = ?"),
                 {paymentId}),
        {{QStringLiteral("PaymentDate"), As::DateTime}});
}

ResultTable allUsers(Database& db)
{
    return db.query(QStringLiteral(
        "SELECT u.LastName AS \"LastName\", u.FirstName AS \"FirstName\", u.BirthDate AS \"BirthDate\", "
        "u.Zip AS \"Zip\", u.City AS \"City\", u.Street AS \"Street\", u.PhoneNumber AS \"PhoneNumber\", "
        "u.EmailAddress AS \"EmailAddress\" FROM Tbl_Users u ORDER BY \"LastName\", \"FirstName\", u.ID"));
}

ResultTable wareHouse(Database& db)
{
    return db.query(QStringLiteral(
        "SELECT s.ID AS \"ID\", s.StockName AS \"StockName\", s.SinglePrice AS \"SinglePrice\", "
        "s.Description AS \"Description\", w.Quantity AS \"Quantity\", w.InputDate AS \"InputDate\" "
        "FROM Tbl_Stocks s LEFT JOIN Tbl_WareHouse w ON s.ID = w.StockID ORDER BY s.StockName ASC NULLS FIRST, s.ID"));
}

} // namespace cafe::admin::reports::queries
