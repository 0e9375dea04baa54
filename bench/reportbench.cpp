// The counter's reports on a year of a busy cafe: 200,000 payments (100,000 of them for orders with one line each)
// and 200,000 computer-log rows on 20 computers. For the total turnover, the cafe load and one computer's log:
// the report's queries (read-only connection, one read transaction) against one SELECT of the raw rows through the
// bare sqlite3 API / libpq on a connection opened before the timing, taking turns (--reps N, 3 by default; the
// medians, each turn's ratio and the first read apart, which opens the kept connection), the ratio beside its goal
// (<= 2x, and the queries within 2 s at load 40), the layout, painting the preview's pages, the PDF, and peak
// memory; on SQLite and PostgreSQL. Prints figures; run it on a release build (QT_QPA_PLATFORM=offscreen is set when
// no platform is given). --only REPORT measures one report, --db LOCATOR a database filled before.

#include "bench/ListBenchSupport.h"

#include "admin/reports/ReportLayouts.h"
#include "platform/Database.h"
#include "platform/report/PdfReport.h"
#include "platform/report/ReportPainter.h"

#include <QPrintPreviewWidget>
#include <QPrinter>

using namespace cafe;
using namespace cafe::bench;
using namespace cafe::admin::reports;

namespace {

constexpr int payments = 200000;
constexpr int logRows = 200000;
constexpr int computers = 20;
constexpr int perStatement = 100;
const QDateTime yearStart(QDate(2004, 1, 1), QTime(0, 0));

// Inserts `count` rows of `columns` values each, `perStatement` rows to a statement.
void insertMany(Database& db, const QString& table, const QStringList& columns, int count,
                const std::function<QVariantList(int)>& row)
{
    const QString one = QStringLiteral("(%1)").arg(QStringList(columns.size(), QStringLiteral("?")).join(','));
    for (int first = 0; first < count; first += perStatement) {
        const int n = std::min(perStatement, count - first);
        QVariantList values;
        for (int i = first; i < first + n; ++i)
            values += row(i);
        db.exec(QStringLiteral("INSERT INTO %1 (%2) VALUES %3")
                    .arg(table, columns.join(','), QStringList(n, one).join(',')),
                values);
    }
}

void fill(const QString& locator)
{
    Database db = Database::open(locator);
    Transaction tx(db);
    db.exec(QStringLiteral("INSERT INTO Tbl_Employees (FirstName, LastName, SecurityLevel) VALUES ('Anna', 'Kasse', 0)"));
    db.exec(QStringLiteral("INSERT INTO Tbl_PaymentForms (PaymentForm) VALUES ('Bar')"));
    insertMany(db, "Tbl_Users", {"FirstName", "LastName"}, 1000,
               [](int i) { return QVariantList{QStringLiteral("Vorname%1").arg(i), QStringLiteral("Name%1").arg(i)}; });
    insertMany(db, "Tbl_Accounts", {"UserID", "UserName", "AccountType", "AccountAmount"}, 1000, [](int i) {
        return QVariantList{i + 1, QStringLiteral("kunde%1").arg(i), QStringLiteral("FLAT"), 10.0};
    });
    insertMany(db, "Tbl_Computer", {"ComputerName", "Enabled"}, computers,
               [](int i) { return QVariantList{QStringLiteral("PC%1").arg(i + 1, 2, 10, QLatin1Char('0')), true}; });
    insertMany(db, "Tbl_Stocks", {"StockName", "SinglePrice"}, 50,
               [](int i) { return QVariantList{QStringLiteral("Ware %1").arg(i, 2, 10, QLatin1Char('0')), 1.5}; });
    const int orders = payments / 2;
    insertMany(db, "Tbl_Orders", {"UserID", "ComputerID", "EmployeeID", "PaymentFormID", "TotalPrice", "Done", "Payed"},
               orders, [](int i) { return QVariantList{i % 1000 + 1, i % computers + 1, 1, 2, 3.0, true, true}; });
    insertMany(db, "Tbl_OrderDetail", {"OrderID", "StockID", "Quantity", "Price"}, orders,
               [](int i) { return QVariantList{i + 1, i % 50 + 1, 2, 3.0}; });
    // Every other payment is an order's, the others go onto accounts; spread evenly over the year.
    const qint64 step = qint64(366) * 24 * 3600 / payments;
    insertMany(db, "Tbl_Payments", {"UserID", "EmployeeID", "PaymentFormID", "Amount", "PaymentDate", "OrderID",
                                    "AccountID", "IsSpecialOffer"},
               payments, [step](int i) {
                   const bool order = i % 2 == 0;
                   return QVariantList{i % 1000 + 1, 1, order ? 2 : 1, order ? 3.0 : 10.0, yearStart.addSecs(step * i),
                                       order ? i / 2 + 1 : 0, order ? 0 : i % 1000 + 1, false};
               });
    const qint64 logStep = qint64(366) * 24 * 3600 / logRows;
    insertMany(db, "Tbl_ComputerLog", {"ComputerID", "AccountID", "DateLoggedIn", "DateLoggedOut"}, logRows,
               [logStep](int i) {
                   const QDateTime in = yearStart.addSecs(logStep * i);
                   return QVariantList{i % computers + 1, i % 1000 + 1, in, in.addSecs(1800)};
               });
    tx.commit();
    // A running cafe's server has vacuumed its tables and gathered their statistics long ago (autovacuum does
    // within minutes of a fill); without them PostgreSQL plans the reports blind and visits every row of an index.
    if (db.backend() == Database::Backend::PostgreSQL)
        db.exec(QStringLiteral("VACUUM ANALYZE"));
}

double msSince(QElapsedTimer& t)
{
    const double ms = t.nsecsElapsed() / 1e6;
    t.restart();
    return ms;
}

const QList<int> widths{18, 8, 9, 9, 9, 9, 7, 10, 8, 8};

struct Case {
    const char* report;
    std::function<void(Database&, ReportInput&)> read;
    std::string bare;
    // As the counter reads the report.
    ReportRead::Statements statements = ReportRead::Statements::Several;
};

void run(const QString& locator, QTextStream& out, int reps, const QString& only)
{
    const Period year{yearStart, yearStart.addDays(366).addSecs(-1)};
    const QList<Case> cases{
        {"RPT_TotalTurnover",
         [](Database& db, ReportInput& in) {
             in.rows.insert("QRY_RPT_TotalTurnover", queries::QRY_RPT_TotalTurnover(db, *in.period));
             in.rows.insert("QRY_Stock_Orders", queries::QRY_Stock_Orders(db, *in.period));
         },
         "SELECT p.PaymentFormID, p.Amount, p.PaymentDate, d.StockID, d.Quantity FROM Tbl_Payments p "
         "LEFT JOIN Tbl_OrderDetail d ON d.OrderID = p.OrderID WHERE p.PaymentDate BETWEEN ? AND ?"},
        {"RPT_Cafe_Load",
         [](Database& db, ReportInput& in) {
             in.rows.insert("QRY_RPT_Cafe_Load", queries::QRY_RPT_Cafe_Load(db, *in.period));
         },
         "SELECT ID, DateLoggedIn FROM Tbl_ComputerLog WHERE DateLoggedIn BETWEEN ? AND ?"},
        {"RPT_ComputerLog",
         [](Database& db, ReportInput& in) {
             in.rows.insert("QRY_RPT_ComputerLog", queries::QRY_RPT_ComputerLog(db, *in.period, 7));
         },
         "SELECT l.DateLoggedIn, l.DateLoggedOut, l.AccountID FROM Tbl_ComputerLog l WHERE l.DateLoggedIn BETWEEN ? "
         "AND ? AND l.DateLoggedOut BETWEEN ? AND ? AND l.ComputerID = 7",
         ReportRead::Statements::One},
    };
    out << tableLine({"report", "rows", "first ms", "query ms", "bare ms", "layout ms", "pages", "preview ms", "pdf ms",
                      "peak MB"},
                     widths)
        << Qt::flush;
    QTemporaryDir dir;
    Bare bare(locator, Database::open(locator).backend() == Database::Backend::PostgreSQL);
    const auto text = [](const QDateTime& d) { return d.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")).toStdString(); };
    QStringList ratios;
    for (const Case& c : cases) {
        if (!only.isEmpty() && only != QLatin1String(c.report))
            continue;
        std::vector<BareValue> params{text(year.start), text(year.end)};
        if (std::count(c.bare.begin(), c.bare.end(), '?') == 4)
            params.insert(params.end(), {text(year.start), text(year.end)});
        ReportInput input;
        const auto read = [&] {
            input = ReportInput();
            input.report = QString::fromLatin1(c.report);
            input.period = year;
            QElapsedTimer t;
            t.start();
            ReportRead reading(locator, c.statements);
            c.read(reading.db(), input);
            reading.end();
            return msSince(t);
        };
        const auto select = [&] {
            QElapsedTimer t;
            t.start();
            bare.select({c.bare, params});
            return msSince(t);
        };
        // The report's read and the bare SELECT take turns going first, so that both meet the same load; the first
        // read, which opens the kept read-only connection, stands apart.
        const double firstMs = read();
        std::vector<double> queryMs;
        std::vector<double> bareMs;
        std::vector<double> each;
        for (int r = 0; r < reps; ++r) {
            if (r % 2 == 1)
                bareMs.push_back(select());
            queryMs.push_back(read());
            if (r % 2 == 0)
                bareMs.push_back(select());
            each.push_back(queryMs.back() / std::max(bareMs.back(), 1e-3));
        }
        int rows = 0;
        for (const ResultTable& table : input.rows)
            rows += table.rowCount();
        QElapsedTimer t;
        t.start();
        const report::ReportDocument doc = standardLayouts().value(input.report)(input);
        const double layoutMs = msSince(t);
        QPrinter printer(QPrinter::HighResolution);
        printer.setPageLayout(report::ReportPainter::pageLayout(doc));
        QPrintPreviewWidget preview(&printer);
        QObject::connect(&preview, &QPrintPreviewWidget::paintRequested,
                         [&doc](QPrinter* p) { report::ReportPainter::paint(doc, *p); });
        t.restart();
        preview.updatePreview();
        const double previewMs = msSince(t);
        report::writeReportPdf(doc, dir.filePath(input.report + QStringLiteral(".pdf")));
        const double pdfMs = msSince(t);
        const double query = median(queryMs);
        const double anchor = median(bareMs);
        out << tableLine({input.report, QString::number(rows), QString::number(firstMs, 'f', 0),
                          QString::number(query, 'f', 0), QString::number(anchor, 'f', 0),
                          QString::number(layoutMs, 'f', 0), QString::number(preview.pageCount()),
                          QString::number(previewMs, 'f', 0), QString::number(pdfMs, 'f', 0),
                          QString::number(peakKilobytes() / 1024.0, 'f', 0)},
                         widths)
            << Qt::flush;
        std::sort(each.begin(), each.end());
        ratios << QStringLiteral("%1 query/bare %2 (each of %3: %4-%5x), %6 ms, longest %7 ms (goal <= 2000 at load 40)")
                      .arg(input.report, ratioText(query, anchor, QStringLiteral("<= 2x")))
                      .arg(reps)
                      .arg(each.front(), 0, 'f', 2)
                      .arg(each.back(), 0, 'f', 2)
                      .arg(query, 0, 'f', 0)
                      .arg(*std::max_element(queryMs.begin(), queryMs.end()), 0, 'f', 0);
    }
    for (const QString& r : ratios)
        out << r << "\n";
}

} // namespace

int main(int argc, char* argv[])
{
    // --reps N: how often each report's read and its bare SELECT run; medians are printed. --only REPORT: that
    // report alone. --db LOCATOR: a database filled before (such as a copy of a cafe's), measured without filling.
    QStringList args;
    for (int i = 0; i < argc; ++i)
        args.append(QString::fromLocal8Bit(argv[i]));
    const int reps = intOption(args, QStringLiteral("--reps"), 3);
    const auto option = [&args](const QString& name) {
        const qsizetype at = args.indexOf(name);
        return at > 0 && at + 1 < args.size() ? args[at + 1] : QString();
    };
    const QString only = option(QStringLiteral("--only"));
    const QString given = option(QStringLiteral("--db"));
    if (!given.isEmpty()) {
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
            qputenv("QT_QPA_PLATFORM", "offscreen");
        QApplication app(argc, argv);
        QTextStream out(stdout);
        run(given, out, reps, only);
        return 0;
    }
    return listBenchMain(argc, argv,
                         QStringLiteral("%1 payments (%2 order lines) and %3 computer-log rows")
                             .arg(payments)
                             .arg(payments / 2)
                             .arg(logRows),
                         fill, [reps, only](const QString& locator, QTextStream& out) { run(locator, out, reps, only); });
}
