// The counter's reports on a year of a busy cafe: 200,000 payments (100,000 of them for orders with one line each)
// and 200,000 computer-log rows on 20 computers. For the total turnover, the cafe load and one computer's log, apart
// and together: the report's queries (read-only connection, one read transaction) against one SELECT of the raw rows
// through the bare sqlite3 API / libpq on a connection opened before the timing, taking turns (--reps N, 3 by default;
// the medians, each turn's ratio and the first read apart, which opens the kept connection); the document made from
// the rows; its layout; the preview until its first page is painted; the PDF against a bare loop that draws the same
// texts in the same fonts on as many pages into a QPdfWriter, taking turns; and peak memory; on SQLite and
// PostgreSQL. Then the preview's first page of a computer log of 100,000 rows. --busy N runs N busy loops per core
// meanwhile. Prints figures; run it on a release build (QT_QPA_PLATFORM=offscreen is set when no platform is given).
// --only REPORT measures one report, --db LOCATOR a database filled before.

#include "bench/ListBenchSupport.h"

#include "admin/reports/ReportLayouts.h"
#include "common/FreedMemory.h"
#include "platform/Database.h"
#include "platform/report/PdfReport.h"
#include "platform/report/ReportLayout.h"
#include "platform/report/ReportPageView.h"
#include "platform/report/ReportPreview.h"

#include <QDeadlineTimer>
#include <QPainter>
#include <QPdfWriter>

#include <atomic>
#include <thread>

#include <ctime>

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

const QList<int> widths{18, 8, 9, 9, 9, 9, 9, 7, 10, 8, 8, 11, 10, 8};

// The PDF's anchor: the same texts, line by line, drawn with QPainter::drawText into a plain QPdfWriter at the
// report's resolution and page size, on as many pages as the report, each in the report's font: on every page the
// title (14 pt bold), the subtitles (10 pt) and the foot, the section headings, column captions, groups and totals in
// bold, the rows in the body font; no measuring, no fitting, no project code. Both keep freed memory as the process
// does from its first database on, so that the page buffers of Qt's PDF engine cost both alike.
double barePdf(const report::ReportDocument& doc, int pages, const QString& path)
{
    freedmemory::keepFreedMemory();
    QElapsedTimer t;
    t.start();
    QPdfWriter writer(path);
    writer.setResolution(300);
    writer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4),
                                     doc.landscape ? QPageLayout::Landscape : QPageLayout::Portrait,
                                     QMarginsF(12, 12, 12, 12), QPageLayout::Millimeter));
    QPainter painter(&writer);
    const auto font = [](double points, bool bold) {
        QFont f(QStringLiteral("DejaVu Sans"));
        f.setPointSizeF(points);
        f.setBold(bold);
        return f;
    };
    const QFont title = font(14, true), subtitle = font(10, false), body = font(9, false), bold = font(9, true);
    qsizetype lines = 0, columns = 1;
    for (const report::ReportSection& section : doc.sections) {
        lines += section.lines.size() + 2;
        columns = std::max(columns, section.columns.size());
    }
    const qsizetype perPage = std::max<qsizetype>(1, (lines + pages - 1) / std::max(1, pages));
    const double lineHeight = QFontMetricsF(body, &writer).height() * 1.2;
    const double columnWidth = double(writer.width()) / double(columns);
    qsizetype onPage = 0;
    int page = 0;
    const auto next = [&](const QFont& f) {
        if (onPage == 0 || onPage == perPage) {
            if (onPage == perPage) {
                painter.setFont(body);
                painter.drawText(QPointF(0, double(writer.height()) - lineHeight),
                                 QStringLiteral("Seite %1 von %2").arg(page).arg(pages));
                writer.newPage();
            }
            ++page;
            onPage = 0;
            painter.setFont(title);
            painter.drawText(QPointF(0, lineHeight), doc.title);
            painter.setFont(subtitle);
            for (qsizetype i = 0; i < doc.subtitles.size(); ++i)
                painter.drawText(QPointF(0, double(i + 2) * lineHeight), doc.subtitles.at(i));
            onPage = doc.subtitles.size() + 2;
        }
        ++onPage;
        painter.setFont(f);
        return double(onPage) * lineHeight;
    };
    const auto row = [&](const QStringList& cells, const QFont& f) {
        const double y = next(f);
        for (qsizetype i = 0; i < cells.size(); ++i)
            painter.drawText(QPointF(double(i) * columnWidth, y), cells.at(i));
    };
    for (const report::ReportSection& section : doc.sections) {
        if (!section.heading.isEmpty())
            row({section.heading}, bold);
        QStringList captions;
        for (const report::ReportColumn& c : section.columns)
            captions << c.caption;
        row(captions, bold);
        for (const report::ReportLine& line : section.lines)
            row(line.cells, line.kind == report::ReportLine::Kind::Row || line.kind == report::ReportLine::Kind::Text
                                ? body
                                : bold);
    }
    painter.setFont(body);
    painter.drawText(QPointF(0, double(writer.height()) - lineHeight),
                     QStringLiteral("Seite %1 von %2").arg(page).arg(pages));
    painter.end();
    const double ms = msSince(t);
    return ms;
}

// The preview opened and shown until its first page is painted.
double previewFirstPage(const report::ReportDocument& doc)
{
    QElapsedTimer t;
    t.start();
    report::ReportPreview preview(doc);
    preview.show();
    auto* pages = preview.findChild<report::ReportPageView*>();
    // A long report's pages come once it is laid out, some lines a turn.
    for (const QDeadlineTimer deadline(60000); pages->pageCount() == 0 && !deadline.hasExpired();)
        QCoreApplication::processEvents();
    pages->viewport()->grab();
    return msSince(t);
}

struct Case {
    const char* report;
    std::function<void(Database&, ReportInput&)> read;
    std::string bare;
    // As the counter reads the report.
    ReportRead::Statements statements = ReportRead::Statements::Several;
};

void run(const QString& locator, QTextStream& out, int reps, const QString& only, int busyPerCore)
{
    const BusyLoops busy(busyPerCore);
    if (busy.count() > 0)
        out << "beside " << busy.count() << " busy loops (" << busyPerCore << " per core)\n";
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
    out << "anchors: bare ms = the report's raw rows by one SELECT through the bare client library; bare pdf ms = the "
           "document's texts (title, subtitles, headings, captions, cells, foot) drawn by QPainter::drawText in the "
           "report's fonts (bold where it is bold) into a plain QPdfWriter, 300 dpi, as many pages\n"
           "document ms = the report made from its rows; layout ms = its pages worked out; preview ms = the preview "
           "opened until its first page is painted; pdf cpu = the processor time of the pdf's thread; to preview = query + "
           "document + preview\n";
    out << tableLine({"report", "rows", "first ms", "query ms", "bare ms", "document ms", "layout ms", "pages",
                      "preview ms", "pdf ms", "pdf cpu", "bare pdf ms", "to preview", "peak MB"},
                     widths)
        << Qt::flush;
    report::ReportDocument bigLog;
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
        const double documentMs = msSince(t);
        QPdfWriter device(dir.filePath(QStringLiteral("layout.pdf")));
        device.setResolution(300);
        device.setPageLayout(QPageLayout(QPageSize(QPageSize::A4),
                                         doc.landscape ? QPageLayout::Landscape : QPageLayout::Portrait,
                                         QMarginsF(12, 12, 12, 12), QPageLayout::Millimeter));
        t.restart();
        const int pages = report::ReportLayout(doc, device).pageCount();
        const double layoutMs = msSince(t);
        // The report's PDF and the bare loop take turns too.
        std::vector<double> previewMs, pdfMs, pdfCpuMs, barePdfMs;
        const QString barePath = dir.filePath(QStringLiteral("bare.pdf"));
        for (int r = 0; r < reps; ++r) {
            previewMs.push_back(previewFirstPage(doc));
            if (r % 2 == 1)
                barePdfMs.push_back(barePdf(doc, pages, barePath));
            const double cpu = threadCpuMs();
            t.restart();
            report::writeReportPdf(doc, dir.filePath(input.report + QStringLiteral(".pdf")));
            pdfMs.push_back(msSince(t));
            pdfCpuMs.push_back(threadCpuMs() - cpu);
            if (r % 2 == 0)
                barePdfMs.push_back(barePdf(doc, pages, barePath));
        }
        const double query = median(queryMs);
        const double anchor = median(bareMs);
        const double preview = median(previewMs);
        const double pdf = median(pdfMs);
        const double pdfAnchor = median(barePdfMs);
        out << tableLine({input.report, QString::number(rows), QString::number(firstMs, 'f', 0),
                          QString::number(query, 'f', 0), QString::number(anchor, 'f', 0),
                          QString::number(documentMs, 'f', 0), QString::number(layoutMs, 'f', 0),
                          QString::number(pages), QString::number(preview, 'f', 0), QString::number(pdf, 'f', 0),
                          QString::number(median(pdfCpuMs), 'f', 0),
                          QString::number(pdfAnchor, 'f', 0),
                          QString::number(query + documentMs + preview, 'f', 0),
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
        ratios << QStringLiteral("%1 pdf/bare pdf %2, %3 ms, longest %4 ms (goal <= 2000 beside 4 busy loops per core); "
                                 "query, document and pdf together %5 ms")
                      .arg(input.report, ratioText(pdf, pdfAnchor, QStringLiteral("<= 2x")))
                      .arg(pdf, 0, 'f', 0)
                      .arg(*std::max_element(pdfMs.begin(), pdfMs.end()), 0, 'f', 0)
                      .arg(query + documentMs + pdf, 0, 'f', 0);
        if (c.statements == ReportRead::Statements::One)
            bigLog = doc;
    }
    // A computer log of 100,000 sessions: the measured computer's rows repeated.
    if (!bigLog.sections.isEmpty() && bigLog.sections.first().lines.size() > 1) {
        report::ReportSection& section = bigLog.sections.first();
        const QList<report::ReportLine> rows = section.lines.mid(0, section.lines.size() - 1);
        const report::ReportLine total = section.lines.last();
        section.lines.clear();
        while (section.lines.size() < 100000)
            section.lines += rows.mid(0, 100000 - section.lines.size());
        section.lines.append(total);
        std::vector<double> previewMs;
        for (int r = 0; r < reps; ++r)
            previewMs.push_back(previewFirstPage(bigLog));
        ratios << QStringLiteral("preview of a computer log of 100000 rows: first page %1 ms, longest %2 ms (goal <= 300)")
                      .arg(median(previewMs), 0, 'f', 0)
                      .arg(*std::max_element(previewMs.begin(), previewMs.end()), 0, 'f', 0);
    }
    for (const QString& r : ratios)
        out << r << "\n";
}

} // namespace

int main(int argc, char* argv[])
{
    // --reps N: how often each report's read and its bare SELECT run; medians are printed. --only REPORT: that
    // report alone. --db LOCATOR: a database filled before (such as a copy of a cafe's), measured without filling.
    // --busy N: N busy loops per core run beside the measuring.
    const QStringList args = arguments(argc, argv);
    const int reps = intOption(args, QStringLiteral("--reps"), 3);
    const auto option = [&args](const QString& name) {
        const qsizetype at = args.indexOf(name);
        return at > 0 && at + 1 < args.size() ? args[at + 1] : QString();
    };
    const QString only = option(QStringLiteral("--only"));
    const int busy = args.contains(QStringLiteral("--busy")) ? intOption(args, QStringLiteral("--busy"), 4) : 0;
    const QString given = option(QStringLiteral("--db"));
    if (!given.isEmpty()) {
        cafe::freedmemory::allocateInOneArena(); // as the counter starts
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
            qputenv("QT_QPA_PLATFORM", "offscreen");
        QApplication app(argc, argv);
        QTextStream out(stdout);
        run(given, out, reps, only, busy);
        return 0;
    }
    return listBenchMain(argc, argv,
                         QStringLiteral("%1 payments (%2 order lines) and %3 computer-log rows")
                             .arg(payments)
                             .arg(payments / 2)
                             .arg(logRows),
                         fill, [reps, only, busy](const QString& locator, QTextStream& out) { run(locator, out, reps, only, busy); });
}
