// Three KolmBalance cafes as three processes on loopback (127.0.0.2-.4) with a real pure-ftpd and the real
// clock. Cafe A holds N new accounts with owners; after an unmeasured first run has spread them, B and C each
// change their own M of them (disjoint), and one measured run follows. Prints per cafe the total time, the
// protocol's waits, the work of each step, the transfer file's size and the peak memory; then checks that all
// three databases hold the same accounts with equal values and that every outbox is empty.
//
// balancebench [--accounts 10000] [--changes 1000] [--timeout 10]

#include "balance/core/BalanceData.h"
#include "balance/core/BalanceError.h"
#include "balance/core/BalanceFiles.h"
#include "balance/net/BalanceProgram.h"
#include "common/Prompter.h"
#include "platform/Database.h"
#include "schema/Schema.h"
#include "testsupport/FtpTestServer.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QTextStream>
#include <QThread>
#include <QUdpSocket>

#include <cstdio>

using namespace cafe;
using namespace cafe::balance;

namespace {

// Takes the place of a person at the dialogs of a cafe process, so a run does not stop for input.
// Messages go to stderr because stdout carries the JSON line that the parent process parses.
class StderrPrompter final : public Prompter {
public:
    // The question's own default is taken as the answer, whatever is asked.
    Answer ask(const Question& q) override
    {
        std::fprintf(stderr, "message: %s\n", qPrintable(q.text));
        return q.defaultAnswer();
    }
    // This and the four below return an empty optional: no text, file, folder or colour is given.
    std::optional<QString> askText(const QString&, const QString&, const QString&) override { return {}; }
    std::optional<QString> askOpenFile(const QString&, const QString&, const QString&) override { return {}; }
    std::optional<QString> askSaveFile(const QString&, const QString&, const QString&) override { return {}; }
    std::optional<QString> askFolder(const QString&, const QString&) override { return {}; }
    std::optional<quint32> askColor(const QString&, quint32) override { return {}; }
};

// The peak resident memory of this process in kB, from Linux's /proc; -1 when the file cannot be
// opened or has no such line. Each cafe runs in a process of its own, so the figure is that cafe's
// alone.
qint64 peakMemoryKb()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').value(0).toLongLong();
    return -1;
}

// One cafe's run in this process; prints its figures as one JSON line.
int runCafe(const QString& folder)
{
    // These four are declared before the program that is given them, so they are destroyed after
    // it.
    SystemClock clock;
    StderrPrompter prompter;
    ftp::CurlFtpService ftp;
    ProcessAlertLauncher alerts;
    BalanceProgram program(folder, {clock, prompter, ftp, alerts});
    program.LoadSettings();
    // Stays 1 unless the run reports that it completed.
    int code = 1;
    // Connected before the run is started, so its end cannot be missed. The lambda refers to
    // locals of this function, which outlive the event loop below.
    QObject::connect(&program, &BalanceProgram::runFinished, [&](bool completed) {
        const RunFigures& f = program.lastRunFigures();
        QJsonObject work;
        for (const auto& [step, ms] : f.workMs)
            work.insert(step, ms);
        // The keys are a contract with print() and main(), which read them by name in the parent
        // process. A transfer file that does not exist counts as 0 bytes.
        QJsonObject out{{"cafe", program.localCafe().CafeID},
                        {"completed", completed},
                        {"totalMs", f.totalMs},
                        {"waitMs", f.waitMs},
                        {"work", work},
                        {"transferBytes", QFileInfo(program.paths().transferFile(program.localCafe().CafeID)).size()},
                        {"peakKb", peakMemoryKb()}};
        // The log travels only with a run that did not complete; print() shows it whenever the key
        // is there.
        if (!completed) {
            QJsonArray log;
            for (const LogEntry& e : program.log().entries())
                log.append(e.severity + QStringLiteral(" ") + e.description);
            out.insert("log", log);
        }
        // Compact JSON has no line breaks, which matters because runAll() parses just the last
        // line of the output.
        std::printf("%s\n", QJsonDocument(out).toJson(QJsonDocument::Compact).constData());
        std::fflush(stdout);
        code = completed ? 0 : 1;
        QCoreApplication::exit(code);
    });
    program.ScheduledBalance(false);
    QCoreApplication::exec();
    return code;
}

// One cafe as the parent process sees it: its entry in the network table (id, address, port), the
// folder with its settings file, and the locator of its production database.
struct Cafe {
    QString id;
    QString address;
    int port;
    QString folder;
    QString locator;
};

// Writes the cafe's settings file anew. Truncating lets main() call this twice per cafe, with the
// long time-out for the first run and the asked one for the measured run.
void writeIni(const Cafe& cafe, const cafe::test::FtpTestServer& server, int timeout)
{
    QFile ini(cafe.folder + QStringLiteral("/KolmBalance.ini"));
    ini.open(QIODevice::WriteOnly | QIODevice::Truncate);
    ini.write(QStringLiteral("[Settings]\r\nProductionDatabase=%1\r\nScheduleMinutes=15\r\nOperationTimeout=%2\r\n"
                             "LogErrors=True\r\n[FTP]\r\nFTPRemoteHost=%3\r\nFTPRemotePort=%4\r\nFTPUserName=%5\r\n"
                             "FTPPassword=%6\r\n")
                  .arg(cafe.locator)
                  .arg(timeout)
                  .arg(server.host())
                  .arg(server.port())
                  .arg(server.userName(), server.password())
                  .toUtf8());
    ini.close();
    // The file holds the FTP password as plain text, so it is readable by its owner only.
    ini.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
}

// Runs one balance in every cafe at the same time and returns their figures in the order of the
// given list, not in the order they finish.
QList<QJsonObject> runAll(const QList<Cafe>& cafes)
{
    QList<QProcess*> processes;
    // All processes are started before the first is waited for. Waiting inside this loop would run
    // the cafes one after another, and they would never meet.
    for (const Cafe& c : cafes) {
        auto* p = new QProcess;
        p->setProcessChannelMode(QProcess::SeparateChannels);
        // The same executable is started again; "--cafe" makes main() go to runCafe() with this
        // folder.
        p->start(QCoreApplication::applicationFilePath(), {QStringLiteral("--cafe"), c.folder});
        processes << p;
    }
    QList<QJsonObject> results;
    for (QProcess* p : processes) {
        // -1 means no time limit: the parent waits for as long as the cafe runs.
        p->waitForFinished(-1);
        const QByteArray out = p->readAllStandardOutput().trimmed();
        // Output that is empty or not JSON gives an empty object, whose "completed" reads as
        // false, so a crashed process counts as a failed run.
        results << QJsonDocument::fromJson(out.split('\n').last()).object();
        const QByteArray err = p->readAllStandardError();
        if (!err.isEmpty())
            std::fprintf(stderr, "%s", err.constData());
        delete p;
    }
    return results;
}

void print(const QList<QJsonObject>& results)
{
    QTextStream out(stdout);
    for (const QJsonObject& r : results) {
        out << "cafe " << r["cafe"].toString() << (r["completed"].toBool() ? "" : " (FAILED)") << ": total "
            << r["totalMs"].toInteger() / 1000.0 << " s, waits " << r["waitMs"].toInteger() / 1000.0 << " s, work ";
        // Sums the eight steps named below; a step absent from the figures adds 0 ms.
        qint64 work = 0;
        QStringList parts;
        const QJsonObject w = r["work"].toObject();
        for (const char* step : {"collect", "compact", "delete", "upload", "download", "merge", "apply", "clean-up"}) {
            work += w[step].toInteger();
            parts << QStringLiteral("%1 %2 ms").arg(step).arg(w[step].toInteger());
        }
        // Times are shown in seconds with their fraction (1500 ms is 1.5 s); sizes are
        // whole-number divisions, so 2047 bytes show as 1 KiB.
        out << work / 1000.0 << " s (" << parts.join(", ") << "), transfer file " << r["transferBytes"].toInteger() / 1024
            << " KiB, peak memory " << r["peakKb"].toInteger() / 1024 << " MiB\n";
        if (r.contains("log"))
            for (const auto& line : r["log"].toArray())
                out << "    " << line.toString() << "\n";
    }
    out.flush();
}

// Looks for a port number from which five UDP ports in a row can be bound on every given address;
// 0 when there is none below 60000.
int freeBase(const QStringList& addresses)
{
    // The start depends on the process ID, so benchmarks running side by side mostly begin at
    // different ports: ID 12345 gives 30000 + 345 * 20 = 36900, then 36937 and so on.
    for (int base = 30000 + (QCoreApplication::applicationPid() % 1000) * 20; base < 60000; base += 37) {
        bool free = true;
        for (const QString& a : addresses)
            for (int i = 0; i < 5 && free; ++i) {
                // The socket lives for one pass of the loop, so each probed port is released again
                // at once.
                QUdpSocket probe;
                free = probe.bind(QHostAddress(a), quint16(base + i));
            }
        if (free)
            return base;
    }
    return 0;
}

// A cafe's accounts as lines of text in a fixed order, so that two databases can be compared as
// plain lists. The customer's ID is left out of the line: databases that number their customers
// differently still compare equal.
QStringList accountRows(const Cafe& c)
{
    Database db = Database::open(c.locator);
    // The LEFT JOIN keeps an account without a customer, with an empty last name, so a lost
    // customer shows as a difference.
    const ResultTable t = db.query(QStringLiteral(
        "SELECT a.UserName, a.RootCafe, a.AccountAmount, a.DateLastModified, u.LastName FROM Tbl_Accounts a "
        "LEFT JOIN Tbl_Users u ON u.ID = a.UserID ORDER BY a.RootCafe, a.UserName"));
    QStringList rows;
    for (int r = 0; r < t.rowCount(); ++r)
        rows << QStringLiteral("%1|%2|%3|%4|%5")
                    .arg(t.value(r, 0).toString(), t.value(r, 1).toString(), QString::number(t.value(r, 2).toDouble()),
                         t.value(r, 3).toDateTime().toString(Qt::ISODate), t.value(r, 4).toString());
    return rows;
}

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    // A child process branches off here, before anything is set up; the rest of main() is the
    // parent's.
    if (args.value(1) == QLatin1String("--cafe"))
        return runCafe(args.value(2));
    // An option that is missing gives the default; one without a number after it gives 0.
    auto option = [&](const char* name, int def) {
        const qsizetype at = args.indexOf(QString::fromLatin1(name));
        return at > 0 ? args.value(at + 1).toInt() : def;
    };
    const int accounts = option("--accounts", 10000);
    const int changes = option("--changes", 1000);
    const int timeout = option("--timeout", 10);

    // Holds all folders and databases of the benchmark and is removed with them when main()
    // returns, also after a failed first run.
    QTemporaryDir dir;
    cafe::test::FtpTestServer server;
    server.start();
    const int base = freeBase({"127.0.0.2", "127.0.0.3", "127.0.0.4"});
    QList<Cafe> cafes = {{"A", "127.0.0.2", base, {}, {}}, {"B", "127.0.0.3", base + 10, {}, {}},
                         {"C", "127.0.0.4", base + 20, {}, {}}};
    for (Cafe& c : cafes) {
        c.folder = dir.filePath(QStringLiteral("cafe_") + c.id);
        QDir().mkpath(c.folder);
        c.locator = dir.filePath(QStringLiteral("production_%1.db").arg(c.id));
        engine::Schema::createCafeDatabase(c.locator, 1, QStringLiteral("Cafe ") + c.id);
        Database db = Database::open(c.locator);
        // There is no WHERE, so this must run before the other cafes are inserted below;
        // afterwards it would overwrite their rows too.
        db.exec(QStringLiteral("UPDATE Tbl_NetworkCafes SET CafeID = ?, IPAddress = ?, Port = ?"),
                {c.id, c.address, QString::number(c.port)});
        // The IDs, addresses and ports were set for all three cafes when the list was made, so the
        // first cafe can already enter the later ones.
        for (const Cafe& o : cafes)
            if (o.id != c.id)
                db.exec(QStringLiteral("INSERT INTO Tbl_NetworkCafes (CafeID, CafeLongName, Active, IsLocal, IPAddress, "
                                       "Port) VALUES (?, ?, ?, ?, ?, ?)"),
                        {o.id, QStringLiteral("Cafe ") + o.id, true, false, o.address, QString::number(o.port)});
        // The first run applies every account at B and C; a long time-out lets it finish cleanly everywhere.
        writeIni(c, server, std::max(timeout, 900));
        ensureBalanceDatabase(BalancePaths(c.folder));
    }
    {
        Database db = Database::open(cafes[0].locator);
        Transaction tx(db);
        // Dated an hour back, so that the changes made later at B and C carry a newer
        // DateLastModified.
        const QDateTime when = wholeSeconds(QDateTime::currentDateTime().addSecs(-3600));
        for (int i = 0; i < accounts; ++i) {
            // Padded to five digits, 7 giving "user00007". The changes below find their accounts
            // by names built the same way, so both places must agree.
            const QString name = QStringLiteral("user%1").arg(i, 5, 10, QLatin1Char('0'));
            const qint64 user = db.insert(
                QStringLiteral("INSERT INTO Tbl_Users (FirstName, LastName, City, DateCreated, DateLastModified, "
                               "BalanceNext, DeleteNext) VALUES (?, ?, ?, ?, ?, ?, ?)"),
                {QStringLiteral("First"), name, QStringLiteral("Berlin"), when, when, true, false});
            db.insert(QStringLiteral("INSERT INTO Tbl_Accounts (UserID, UserName, RootCafe, PassWord, AccountType, "
                                     "AccountAmount, CurrentRate, LoggedIn, LastComputer, AllowPhoneCalls, Enabled, "
                                     "DateCreated, DateExpiring, DateLastModified, BalanceNext, DeleteNext) VALUES "
                                     "(?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                      {user, name, QStringLiteral("A"), QStringLiteral("$argon2id$v=19$m=65536,t=2,p=1$x$y"),
                       QStringLiteral("FLAT"), 10.0, 0.05, false, QStringLiteral("PC1"), true, true, when, QVariant(),
                       when, true, false});
        }
        tx.commit();
    }
    QTextStream out(stdout);
    out << "balancebench: " << accounts << " accounts at A, " << changes << " changed at B and at C, OperationTimeout "
        << timeout << " s\n";
    out << "first run (spreads A's accounts with a long time-out, not measured)\n";
    out.flush();
    const QList<QJsonObject> first = runAll(cafes);
    for (const QJsonObject& r : first)
        if (!r["completed"].toBool()) {
            // Prints every cafe's figures, not just the failed one's, since the cause may stand in
            // another's log.
            print(first);
            return 1;
        }
    // The processes read their settings when they start, so the new time-out holds from the next
    // runAll() on.
    for (const Cafe& c : cafes)
        writeIni(c, server, timeout);
    // B and C change their own, disjoint accounts a second later, so their rows are the newest.
    QThread::sleep(1);
    const QDateTime changed = wholeSeconds(QDateTime::currentDateTime());
    // Index 1 is B and 2 is C; A changes nothing.
    for (int k = 1; k <= 2; ++k) {
        Database db = Database::open(cafes[k].locator);
        Transaction tx(db);
        for (int i = 0; i < changes; ++i) {
            // With 1000 changes B takes user00000 to user00999 and C user01000 to user01999. This
            // needs at least twice as many accounts as changes; a name beyond them updates no row.
            const QString name = QStringLiteral("user%1").arg((k - 1) * changes + i, 5, 10, QLatin1Char('0'));
            // The new amount tells who made the change: 10 + 1 * 5 = 15 at B, 10 + 2 * 5 = 20 at
            // C.
            db.exec(QStringLiteral("UPDATE Tbl_Accounts SET AccountAmount = ?, DateLastModified = ?, BalanceNext = ? "
                                   "WHERE UserName = ?"),
                    {10.0 + k * 5, changed, true, name});
        }
        tx.commit();
    }
    out << "measured run\n";
    out.flush();
    const QList<QJsonObject> second = runAll(cafes);
    print(second);

    bool sound = true;
    // A is the yardstick. It also passes through the loop below, where its own comparison is
    // trivially equal but its outbox is still checked.
    const QStringList reference = accountRows(cafes[0]);
    for (const Cafe& c : cafes) {
        const QStringList rows = accountRows(c);
        if (rows != reference) {
            out << "cafe " << c.id << ": accounts differ from A (" << rows.size() << " rows against " << reference.size()
                << ")\n";
            sound = false;
        }
        BalanceContext ctx{BalancePaths(c.folder), c.locator, {}, nullptr, nullptr};
        clsData data(ctx);
        // The outbox is two tables of the balance database, and rows left in either one count.
        const int left = data.getBalanceData(ctx.paths.balanceDatabase(), QStringLiteral("Accounts")).rowCount()
            + data.getBalanceData(ctx.paths.balanceDatabase(), QStringLiteral("Users")).rowCount();
        if (left != 0) {
            out << "cafe " << c.id << ": " << left
                << " rows left in the outbox (peers still working when a barrier gave up keep their rows for the "
                   "next run)\n";
            sound = false;
        }
    }
    int changedSeen = 0;
    // Every account was created with the amount 10, so "|15|" or "|20|" marks one changed at B or
    // C. Counting in A's rows shows that the changes travelled there; equal but stale databases
    // would pass the comparison above and fail here.
    for (const QString& row : reference)
        changedSeen += row.contains(QStringLiteral("|15|")) || row.contains(QStringLiteral("|20|")) ? 1 : 0;
    out << "accounts per cafe: " << reference.size() << ", changed accounts with the new amount: " << changedSeen
        << " of " << 2 * changes << "\n";
    out << (sound && changedSeen == 2 * changes ? "result: no row lost, all three cafes equal, every outbox empty\n"
                                               : "result: FAILED\n");
    out.flush();
    return sound ? 0 : 1;
}
