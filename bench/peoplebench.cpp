// The counter's customers list and computer-usage log on 100,000 rows each: engine read and render, longest
// stall of the event loop during the render, peak memory, and a second render of the same view. Then the staff
// windows on the same data: the search typed letter by letter and the sum of 10,000 work-time rows, each beside one
// SELECT of the same rows through the bare sqlite3 API / libpq on a kept connection; the log's export beside a plain
// stdio loop writing the same file from the list's texts (taking turns), the deletion of 10,000 selected log rows
// beside a bare set DELETE of as many IDs, and the list's re-read beside its bare SELECT plus a plain view's paint.
// Prints figures; run it on a release build (QT_QPA_PLATFORM=offscreen is set when no platform is given).

#include "bench/ListBenchSupport.h"

#include "admin/core/ModGlobal.h"
#include "admin/core/modDataAccess.h"
#include "admin/lists/EmployeesRenderer.h"
#include "admin/lists/GeneralLogRenderer.h"
#include "admin/lists/SearchRenderers.h"
#include "admin/lists/UsersRenderer.h"
#include "admin/staff/EmployeeLogWindow.h"
#include "admin/staff/GeneralLogWindow.h"
#include "platform/Database.h"

#include <QFile>

#include <cstdio>

using namespace cafe;
using namespace cafe::bench;

namespace {

constexpr int customers = 100000;
constexpr int logRows = 100000;
constexpr int computers = 40;
constexpr int sessionAccounts = 1000;
constexpr int workRows = 10000;

void fill(const QString& locator)
{
    Database db = Database::open(locator);
    Transaction tx(db);
    const QDateTime day(QDate(2026, 3, 14), QTime(8, 0));
    for (int i = 0; i < computers; ++i)
        db.exec(QStringLiteral("INSERT INTO Tbl_Computer (ComputerName, Processor, Enabled) VALUES (?, ?, ?)"),
            {QStringLiteral("PC%1").arg(i + 1), QStringLiteral("x86"), true});
    for (int i = 0; i < customers; ++i) {
        const qint64 userId = db.insert(QStringLiteral("INSERT INTO Tbl_Users (FirstName, LastName, BirthDate, Gender, "
                                                       "Street, Zip, City, Country, PhoneNumber, EmailAddress) "
                                                       "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
            {QStringLiteral("Vorname%1").arg(i),
                // A quarter each "Muster" and "Mueller", for the search typed letter by letter.
                (i % 4 == 0 ? QStringLiteral("Muster%1") : i % 4 == 1 ? QStringLiteral("Mueller%1")
                                                                      : QStringLiteral("Nachname%1"))
                    .arg(i), QStringLiteral("01.02.1980"),
                i % 2 ? QStringLiteral("männlich") : QStringLiteral("weiblich"), QStringLiteral("Hauptstr. %1").arg(i % 200),
                QStringLiteral("%1").arg(10000 + i % 900), QStringLiteral("Berlin"), QStringLiteral("Deutschland"),
                QStringLiteral("030 %1").arg(i), QStringLiteral("kunde%1@example.org").arg(i)});
        if (i < sessionAccounts)
            db.exec(QStringLiteral("INSERT INTO Tbl_Accounts (UserID, UserName, AccountType, AccountAmount, Enabled) "
                                   "VALUES (?, ?, 'DYNAMIC', 10, ?)"),
                {userId, QStringLiteral("kunde%1").arg(i), true});
    }
    for (int i = 0; i < logRows; ++i) {
        const QDateTime in = day.addSecs(-60 * i);
        db.exec(QStringLiteral("INSERT INTO Tbl_ComputerLog (ComputerID, AccountID, DateLoggedIn, DateLoggedOut) "
                               "VALUES (?, ?, ?, ?)"),
            {qint64(i % computers + 1), qint64(i % sessionAccounts + 1), in, in.addSecs(45 * 60)});
    }
    const qint64 employee = db.insert(QStringLiteral("INSERT INTO Tbl_Employees (FirstName, LastName, SecurityLevel) "
                                                     "VALUES ('Max', 'Muster', 0)"));
    for (int i = 0; i < workRows; ++i) {
        const QDateTime start = day.addSecs(-3600 * 24 * i);
        db.exec(QStringLiteral("INSERT INTO Tbl_EmployeeLog (EmployeeID, DateStart, DateEnd) VALUES (?, ?, ?)"),
            {employee, start, start.addSecs(5400 + 60 * (i % 90))});
    }
    tx.commit();
}

// Answers the export's file dialog with one file and every question with Yes.
class AnsweringPrompter final : public Prompter {
public:
    explicit AnsweringPrompter(QString file) : m_file(std::move(file)) {}
    Answer ask(const Question&) override { return Answer::Yes; }
    std::optional<QString> askText(const QString&, const QString&, const QString&) override { return {}; }
    std::optional<QString> askOpenFile(const QString&, const QString&, const QString&) override { return {}; }
    std::optional<QString> askSaveFile(const QString&, const QString&, const QString&) override { return m_file; }
    std::optional<QString> askFolder(const QString&, const QString&) override { return {}; }
    std::optional<quint32> askColor(const QString&, quint32) override { return {}; }

private:
    QString m_file;
};

void runStaff(const QString& locator, QTextStream& out)
{
    admin::ModGlobal::clear();
    admin::ModGlobal::setDataBasePath(locator);
    admin::ModGlobal::setLoggedInSecurityLevel(0);
    ListBench bench;
    SilentPrompter silent;
    admin::modDataAccess data(silent);
    Database db = Database::open(locator);
    Bare bare(locator, db.backend() == Database::Backend::PostgreSQL);
    auto bareSelect = [&](const std::string& sql, std::vector<BareValue> values = {}) {
        return anchorMs(bare, {sql, std::move(values)}, 1);
    };
    const QList<int> widths{22, 8, 10, 10, 8, 9};
    out << "\n" << tableLine({"staff windows", "rows", "ms", "anchor ms", "ratio", "stall ms"}, widths);
    auto line = [&](const QString& name, int rows, double ms, double select) {
        out << tableLine({name, QString::number(rows), QString::number(ms, 'f', 1), QString::number(select, 'f', 1),
                             QString::number(select > 0 ? ms / select : 0, 'f', 2), QString::number(bench.stall())},
            widths);
    };

    for (const char* typed : {"M", "Mu", "Mus"}) {
        const QString prefix = QString::fromLatin1(typed);
        const double select = bareSelect("SELECT * FROM Tbl_Users WHERE LastName LIKE ? ORDER BY LastName, FirstName",
            {(prefix + '%').toStdString()});
        bench.startMeasure();
        QElapsedTimer t;
        t.start();
        const QStringList found = data.dbSearchUsers(prefix, QString()).value_or(QStringList());
        const double readMs = t.nsecsElapsed() / 1e6;
        admin::renderUserSearch(found, bench.services());
        QCoreApplication::processEvents();
        line(QStringLiteral("search \"%1\"").arg(prefix), int(found.size()), t.nsecsElapsed() / 1e6, select);
        out << "  (goal: the window's longest stall <= 100 ms); the read alone " << QString::number(readMs, 'f', 1)
            << " ms, " << ratioText(readMs, select, QString::fromLatin1(db.backend() == Database::Backend::PostgreSQL ? "<= 1.5x" : "<= 2x"))
            << "\n";
    }

    const std::string logSelect = anchors::computerLog().sql;
    auto readLog = [&] {
        ResultTable rs;
        ObjectFactory::createDataAccess(admin::modDataAccess::progId())->getComputerLog(locator, 0, rs);
        admin::renderGeneralLog(rs, admin::computerLogView(), bench.services());
        QCoreApplication::processEvents();
    };
    readLog();
    admin::ListWindow& log = bench.windows().window(QStringLiteral("frmGeneralLog"));
    QTemporaryDir dir;
    AnsweringPrompter answering(dir.filePath(QStringLiteral("log.txt")));
    SystemClock clock;
    BenchOperations operations(bench);
    admin::GeneralLogWindow window(log,
        {answering, data, bench.services().status, bench.services().progress, clock, bench.services().processEvents},
        operations.operations(), operations.general());
    const QList<int> batchWidths{22, 8, 10, 10, 8, 9};
    {
        // The anchor: the same lines, written by a plain stdio loop over the texts the list shows, collected before.
        // The export and the anchor take turns, each round starting with the other, so that a load that grows or
        // fades favours neither; the medians are compared.
        const QString barePath = dir.filePath(QStringLiteral("bare.txt"));
        const admin::ListModel& list = log.list();
        const std::vector<QStringList> texts = listTexts(list);
        auto bareExport = [&] {
            FILE* file = std::fopen(QFile::encodeName(barePath).constData(), "wb");
            if (!file) {
                out << "  (the bare export cannot write " << barePath << ")\n";
                return;
            }
            for (const QStringList& cells : texts) {
                const QByteArray line = (cells.join(QLatin1Char(';')) + QStringLiteral("\r\n")).toUtf8();
                std::fwrite(line.constData(), 1, std::size_t(line.size()), file);
            }
            std::fclose(file);
        };
        constexpr int rounds = 7;
        std::vector<double> exportMs;
        std::vector<double> bareMs;
        qint64 stall = 0;
        const QString loadBefore = loadAverage();
        for (int round = 0; round < rounds; ++round) {
            for (int turn = 0; turn < 2; ++turn) {
                if ((round + turn) % 2 == 0) {
                    bareMs.push_back(timedMs(bareExport));
                    continue;
                }
                bench.startMeasure();
                exportMs.push_back(timedMs([&] { window.ExportData(); }));
                stall = std::max(stall, bench.stall());
            }
        }
        const double ms = median(exportMs);
        const double anchor = median(bareMs);
        auto spread = [](const std::vector<double>& v) {
            const auto [least, most] = std::minmax_element(v.begin(), v.end());
            return QString::number(*least, 'f', 1) + QLatin1Char('-') + QString::number(*most, 'f', 1);
        };
        out << tableLine({QStringLiteral("log export"), QString::number(list.writtenRows()), QString::number(ms, 'f', 1),
                             QString::number(anchor, 'f', 1), QString::number(anchor > 0 ? ms / anchor : 0, 'f', 2),
                             QString::number(stall)},
            batchWidths);
        out << "  anchor: a plain loop writing the same lines through stdio from the list's texts, collected before "
               "(untimed); medians of "
            << rounds << " turns each (export " << spread(exportMs) << " ms, anchor " << spread(bareMs) << " ms), load "
            << loadBefore << " to " << loadAverage() << "; the export " << ratioText(ms, anchor, QStringLiteral("<= 2x"))
            << ", longest stall goal <= 100 ms";
        QFile written(dir.filePath(QStringLiteral("log.txt")));
        QFile bareWritten(barePath);
        if (written.open(QIODevice::ReadOnly) && bareWritten.open(QIODevice::ReadOnly)
            && written.readAll() != bareWritten.readAll())
            out << " (the files differ)";
        out << "\n";
    }
    {
        // The window's delete of the first 10,000 rows through the counter's operations, timed alone until the list
        // is shown without them, against a bare set DELETE of the IDs of rows that follow, run before it as
        // "= ANY" the array and after it joined with the array (the faster of the two); the list's re-read as the counter reads and renders it against its bare SELECT plus its
        // texts in a plain view, taking turns.
        admin::ModGlobal::setLoggedInSecurityLevel(0);
        const int count = 10000;
        const qint64 before = db.scalar(QStringLiteral("SELECT COUNT(*) FROM Tbl_ComputerLog")).toLongLong();
        std::vector<double> rereadMs;
        std::vector<double> bareRereads;
        for (int turn = 0; turn < 2; ++turn) {
            if (turn == 1)
                rereadMs.push_back(timedMs(readLog));
            bareRereads.push_back(bareRereadMs(bare, anchors::computerLog(), listTexts(log.list())));
            if (turn == 0)
                rereadMs.push_back(timedMs(readLog));
        }
        const std::string head = "DELETE FROM Tbl_ComputerLog WHERE ID IN (";
        const std::vector<long long> after = listIds(log.list(), 2 * count, count);
        const double firstSetMs = bareSetMs(bare, head, listIds(log.list(), count, count));
        log.list().setSelection(0, count - 1);
        bench.startMeasure();
        const double ms = timedMs([&] {
            window.deleteEntry();
            QCoreApplication::processEvents();
        });
        const qint64 stall = bench.stall();
        // The same set joined with its array, on rows of its own: the faster form is the anchor.
        const double joinedMs = bareSetMs(bare, head, after, SetForm::Joined);
        const auto [setMs, setForm] = fasterForm(bare.pg(), {firstSetMs}, {joinedMs});
        out << tableLine({QStringLiteral("delete 10000"), QString::number(count), QString::number(ms, 'f', 1),
                             QString::number(setMs, 'f', 1), QString::number(setMs > 0 ? ms / setMs : 0, 'f', 2),
                             QString::number(stall)},
            batchWidths);
        out << "  anchor: BEGIN; DELETE FROM Tbl_ComputerLog WHERE ID " << setFormText(bare.pg()) << " (" << count
            << " IDs); COMMIT: " << setForm << "; the delete "
            << ratioText(ms, setMs, QStringLiteral("<= 2x")) << ", stall goal <= 100 ms (log rows left: "
            << db.scalar(QStringLiteral("SELECT COUNT(*) FROM Tbl_ComputerLog")).toLongLong() << " of " << before
            << ")\n";
        out << tableLine({QStringLiteral("log re-read"), QString::number(log.list().writtenRows()),
                             QString::number(median(rereadMs), 'f', 1), QString::number(median(bareRereads), 'f', 1),
                             QString::number(median(bareRereads) > 0 ? median(rereadMs) / median(bareRereads) : 0, 'f', 2),
                             QString()},
            batchWidths);
        out << "  anchor: the log's bare SELECT plus its texts (collected before, untimed) in a plain view until its "
               "first paint; the re-read "
            << ratioText(median(rereadMs), median(bareRereads), QStringLiteral("<= 2x")) << "\n";
    }
    {
        const QStringList entries = ObjectFactory::createDataAccess(admin::modDataAccess::progId())
                                        ->getEmployeeLog(locator, 0, 0);
        admin::renderEmployeeLog(entries, bench.services());
        admin::ListWindow& work = bench.windows().window(QStringLiteral("frmEmployeeLog"));
        admin::EmployeeLogWindow sum(work, silent, bench.services().status, operations.operations());
        work.list().setSelection(0, work.list().writtenRows() - 1);
        const double select = bareSelect("SELECT * FROM Tbl_EmployeeLog");
        bench.startMeasure();
        QElapsedTimer t;
        t.start();
        sum.cmdSum_Click();
        line(QStringLiteral("sum of work time"), work.list().writtenRows(), t.nsecsElapsed() / 1e6, select);
    }
}

void run(const QString& locator, QTextStream& out)
{
    ListBench bench;
    measureTwice(bench, locator,
        {{"customers", "frmUsers",
             [](DataAccessInterface& e, const QString& db, ResultTable& rs) { e.getUsers(db, 0, rs); },
             [](ResultTable& rs, admin::RenderServices& s) { admin::renderUsers(rs, s); }, anchors::customers()},
            {"computer log", "frmGeneralLog",
                [](DataAccessInterface& e, const QString& db, ResultTable& rs) { e.getComputerLog(db, 0, rs); },
                [](ResultTable& rs, admin::RenderServices& s) {
                    admin::renderGeneralLog(rs, admin::computerLogView(), s);
                },
                anchors::computerLog()}},
        out);
    runStaff(locator, out);
}

} // namespace

int main(int argc, char* argv[])
{
    return listBenchMain(argc, argv,
        QStringLiteral("%1 customers and %2 log rows").arg(customers).arg(logRows), fill, run);
}
