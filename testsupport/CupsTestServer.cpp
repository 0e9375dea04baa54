/*
 * Runs a private CUPS scheduler out of a temporary folder, so that tests can submit jobs to queues
 * of their own. The constructor prepares folders and configuration, starts cupsd and returns only
 * once it answers; the destructor stops it. In between, the methods run the CUPS command-line
 * tools against the scheduler's socket or, on request, its loopback port. A queue has to be added
 * before anything is submitted to it. Two free functions build small PDF and PostScript documents
 * with a given number of pages to print.
 */
#include "testsupport/CupsTestServer.h"

#include "testsupport/WaitFor.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QThread>

#include <csignal>
#include <stdexcept>

#include <grp.h>
#include <pwd.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace cafe::test {
namespace {

// Binding to port 0 makes the system choose a free port. The probe closes on return, which leaves
// the port for cupsd to listen on.
int freeCupsPort()
{
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    return probe.serverPort();
}

void writeText(const QString& path, const QString& text)
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        throw std::runtime_error("cannot write " + path.toStdString());
    f.write(text.toUtf8());
}

// The stock cupsd.conf without what reaches outside the test's folder.
QString stockPolicy()
{
    QFile f(QStringLiteral("/usr/share/cups/cupsd.conf.default"));
    if (!f.open(QIODevice::ReadOnly))
        throw std::runtime_error("CUPS is not installed: /usr/share/cups/cupsd.conf.default is missing");
    // Matches a directive at the start of a line, so "Listen localhost:631" is dropped, while
    // comment lines and the access policies stay. The constructor writes its own Listen, Browsing,
    // WebInterface and LogLevel instead.
    static const QRegularExpression outside(
        QStringLiteral("^\\s*(Listen|Port|Browsing|BrowseLocalProtocols|WebInterface|IdleExitTimeout|LogLevel)\\b"));
    QStringList kept;
    for (const QString& line : QString::fromUtf8(f.readAll()).split(QLatin1Char('\n')))
        if (!outside.match(line).hasMatch())
            kept.append(line);
    return kept.join(QLatin1Char('\n'));
}

} // namespace

// The folder is declared before the process and so is destroyed after it: cupsd's files outlive
// the QProcess that runs on them.
struct CupsTestServer::Impl {
    QTemporaryDir dir{QDir::tempPath() + QStringLiteral("/cafe-cups-XXXXXX")};
    QProcess cupsd;
    // Stays 0 unless a loopback listener was asked for.
    int port = 0;

    QString path(const QString& name) const { return dir.filePath(name); }

    // Joins the error log with what cupsd printed itself. readAll consumes that output, so a
    // second call returns only what is new; it is also not const, hence the cast.
    QString log() const
    {
        QFile f(path(QStringLiteral("log/error_log")));
        f.open(QIODevice::ReadOnly);
        return QString::fromUtf8(f.readAll()) + QString::fromUtf8(const_cast<QProcess&>(cupsd).readAll());
    }
};

CupsTestServer::CupsTestServer(bool loopback)
    : d(std::make_unique<Impl>())
{
    if (!d->dir.isValid())
        throw std::runtime_error("no temporary folder for CUPS");
    const QString root = d->dir.path();
    // cupsd runs its helpers as lp and refuses to run them as root: lp must reach and write these folders.
    const passwd* lp = getpwnam("lp");
    const group* lpGroup = getgrnam("lp");
    if (!lp || !lpGroup)
        throw std::runtime_error("the user and group lp are missing");
    ::chmod(QFile::encodeName(root).constData(), 0755);
    // QTemporaryDir makes its folder accessible to the owner alone, which is why the root was
    // opened to 0755 first.
    for (const char* sub : {"spool", "spool/tmp", "cache", "state", "log", "ppd"}) {
        const QString p = d->path(QLatin1String(sub));
        QDir().mkpath(p);
        ::chown(QFile::encodeName(p).constData(), lp->pw_uid, lpGroup->gr_gid);
        ::chmod(QFile::encodeName(p).constData(), 0775);
    }
    // Decides the group that may administer the scheduler: root, or else the caller's own group,
    // so that lpadmin also works for an ordinary user.
    const bool asRoot = ::geteuid() == 0;
    const QString files = QStringLiteral(
        "User lp\nGroup lp\nSystemGroup %1\nServerRoot %2\nRequestRoot %2/spool\nCacheDir %2/cache\n"
        "StateDir %2/state\nTempDir %2/spool/tmp\nErrorLog %2/log/error_log\nAccessLog %2/log/access_log\n"
        "PageLog %2/log/page_log\nFileDevice Yes\nServerBin /usr/lib/cups\nDataDir /usr/share/cups\n")
        .arg(asRoot ? QStringLiteral("root") : QString::fromLocal8Bit(getgrgid(getegid())->gr_name), root);
    writeText(d->path(QStringLiteral("cups-files.conf")), files);
    QString listen = QStringLiteral("Listen %1\n").arg(socketPath());
    if (loopback) {
        d->port = freeCupsPort();
        listen += QStringLiteral("Listen 127.0.0.1:%1\n").arg(d->port);
    }
    // The test's directives come first; the stock text after them no longer contains any of the
    // same name except those it never set.
    writeText(d->path(QStringLiteral("cupsd.conf")),
        listen + QStringLiteral("LogLevel warn\nBrowsing No\nWebInterface No\nMaxJobs 0\n") + stockPolicy());

    d->cupsd.setProcessChannelMode(QProcess::MergedChannels);
    // Runs in the child before cupsd is executed. The kernel then sends SIGTERM when the thread
    // that started it ends, so a crashed test leaves no scheduler behind.
    d->cupsd.setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGTERM); });
    // With -f cupsd stays in the foreground, so QProcess watches the scheduler itself and not a
    // parent that exits at once.
    d->cupsd.start(QStringLiteral("/usr/sbin/cupsd"),
        {QStringLiteral("-f"), QStringLiteral("-c"), d->path(QStringLiteral("cupsd.conf")), QStringLiteral("-s"),
            d->path(QStringLiteral("cups-files.conf"))});
    if (!d->cupsd.waitForStarted(ProgramWaitMs))
        throw std::runtime_error("cupsd does not start: " + d->cupsd.errorString().toStdString());
    QElapsedTimer waited;
    waited.start();
    // A started process is not yet a listening one, so lpstat is asked every 50 ms until it
    // succeeds. If cupsd has already ended, waiting stops early.
    while (waited.elapsed() < ProgramWaitMs) {
        if (d->cupsd.state() != QProcess::Running)
            break;
        QProcess probe;
        probe.start(QStringLiteral("lpstat"), {QStringLiteral("-h"), socketPath(), QStringLiteral("-r")});
        probe.waitForFinished(ProgramWaitMs);
        // With loopback on, the TCP address must answer too, because submit may use it straight
        // away.
        if (probe.exitStatus() == QProcess::NormalExit && probe.exitCode() == 0
            && (!loopback || [&] {
                   QProcess tcp;
                   tcp.start(QStringLiteral("lpstat"),
                       {QStringLiteral("-h"), QStringLiteral("127.0.0.1:%1").arg(d->port), QStringLiteral("-r")});
                   tcp.waitForFinished(ProgramWaitMs);
                   return tcp.exitStatus() == QProcess::NormalExit && tcp.exitCode() == 0;
               }()))
            return;
        QThread::msleep(50);
    }
    // A constructor that throws gets no destructor call, so cupsd is stopped here. The log is read
    // first, as the folder goes away with the exception.
    const std::string why = d->log().toStdString();
    d->cupsd.kill();
    d->cupsd.waitForFinished(5000);
    throw std::runtime_error("cupsd did not come up: " + why);
}

CupsTestServer::~CupsTestServer()
{
    if (d->cupsd.state() != QProcess::NotRunning) {
        // SIGTERM gives cupsd up to ten seconds to shut down in order before it is killed.
        d->cupsd.terminate();
        if (!d->cupsd.waitForFinished(10000)) {
            d->cupsd.kill();
            d->cupsd.waitForFinished(5000);
        }
    }
}

QString CupsTestServer::socketPath() const
{
    return d->path(QStringLiteral("cups.sock"));
}

int CupsTestServer::port() const
{
    return d->port;
}

QString CupsTestServer::folder() const
{
    return d->dir.path();
}

QString CupsTestServer::run(const QString& program, QStringList arguments)
{
    // The socket is prepended before -h, so the finished list begins with "-h", then the socket,
    // then the caller's arguments.
    arguments.prepend(socketPath());
    arguments.prepend(QStringLiteral("-h"));
    QString out;
    // Just after its start the scheduler now and then drops an admin tool's connection: the tool says so and
    // is run again.
    for (int attempt = 0; attempt < 5; ++attempt) {
        QProcess p;
        p.setProcessChannelMode(QProcess::MergedChannels);
        p.start(program, arguments);
        p.waitForFinished(ProgramWaitMs);
        out = QString::fromUtf8(p.readAll());
        if (p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0)
            return out;
        // Only a refused connection is tried again, up to five runs in all. Any other failure
        // leaves the loop and is thrown with the tool's output.
        if (!out.contains(QLatin1String("Unable to connect")))
            break;
        QThread::msleep(100);
    }
    throw std::runtime_error(
        (program + QLatin1Char(' ') + arguments.join(QLatin1Char(' ')) + QStringLiteral(": ") + out).toStdString());
}

// The queue accepts jobs but is then disabled, so submitted jobs wait in it instead of being
// printed.
void CupsTestServer::addQueue(const QString& name)
{
    run(QStringLiteral("lpadmin"), {QStringLiteral("-p"), name, QStringLiteral("-v"), QStringLiteral("file:///dev/null"),
                                       QStringLiteral("-E")});
    run(QStringLiteral("cupsdisable"), {name});
}

// Returns the job number. With overLoopback the server must have been constructed with loopback,
// otherwise the port is 0.
int CupsTestServer::submit(const QString& printer, const QString& file, const QStringList& options, bool overLoopback)
{
    QStringList args{QStringLiteral("-h"),
        overLoopback ? QStringLiteral("127.0.0.1:%1").arg(d->port) : socketPath(), QStringLiteral("-d"), printer};
    for (const QString& o : options)
        args << QStringLiteral("-o") << o;
    args << file;
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(QStringLiteral("lp"), args);
    p.waitForFinished(ProgramWaitMs);
    const QString out = QString::fromUtf8(p.readAll());
    // In "request id is desk-2-17 (1 file(s))" the greedy part takes "desk-2", leaving 17 as the
    // job number.
    static const QRegularExpression id(QStringLiteral("request id is .*-(\\d+) "));
    const auto m = id.match(out);
    if (p.exitCode() != 0 || !m.hasMatch())
        throw std::runtime_error(("lp " + args.join(QLatin1Char(' ')) + ": " + out).toStdString());
    return m.captured(1).toInt();
}

// Without a file name lp reads the document from standard input. The caller owns the process,
// writes the data and closes the write channel to complete the job.
std::unique_ptr<QProcess> CupsTestServer::startStreaming(const QString& printer)
{
    auto lp = std::make_unique<QProcess>();
    lp->setProcessChannelMode(QProcess::MergedChannels);
    lp->start(QStringLiteral("lp"), {QStringLiteral("-h"), socketPath(), QStringLiteral("-d"), printer});
    if (!lp->waitForStarted(ProgramWaitMs))
        throw std::runtime_error("lp does not start");
    return lp;
}

QString CupsTestServer::writeFile(const QString& name, const QByteArray& content)
{
    const QString p = d->path(name);
    QFile f(p);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        throw std::runtime_error("cannot write " + p.toStdString());
    f.write(content);
    f.close();
    // Adds read access for group and others, so that a process under another user can read the
    // file.
    QFile::setPermissions(p, QFile::permissions(p) | QFileDevice::ReadOther | QFileDevice::ReadGroup);
    return p;
}

QByteArray minimalPdf(int pages)
{
    QByteArray out = "%PDF-1.4\n";
    QList<qsizetype> offsets;
    // Notes the offset before appending, and numbers objects by call order. The catalog must
    // therefore come first, the page tree second and the pages from 3 on, as the references
    // expect; two pages give "3 0 R 4 0 R".
    auto object = [&](const QByteArray& body) {
        offsets.append(out.size());
        out += QByteArray::number(offsets.size()) + " 0 obj\n" + body + "\nendobj\n";
    };
    QByteArray kids;
    for (int i = 0; i < pages; ++i)
        kids += QByteArray::number(3 + i) + " 0 R ";
    object("<< /Type /Catalog /Pages 2 0 R >>");
    object("<< /Type /Pages /Kids [" + kids + "] /Count " + QByteArray::number(pages) + " >>");
    for (int i = 0; i < pages; ++i)
        object("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 595 842] >>");
    const qsizetype xref = out.size();
    // The count includes the free entry 0, so two pages with their four objects give 5.
    out += "xref\n0 " + QByteArray::number(offsets.size() + 1) + "\n0000000000 65535 f \n";
    // Each entry must be exactly 20 bytes long, with the offset padded to ten digits: the first
    // object, at 9, gives 0000000009.
    for (qsizetype o : offsets)
        out += QByteArray::number(o).rightJustified(10, '0') + " 00000 n \n";
    out += "trailer\n<< /Size " + QByteArray::number(offsets.size() + 1) + " /Root 1 0 R >>\nstartxref\n"
        + QByteArray::number(xref) + "\n%%EOF\n";
    return out;
}

// The header defers the page count to the trailer with (atend). Each page is only a showpage, so
// it prints blank.
QByteArray minimalPostScript(int pages)
{
    QByteArray out = "%!PS-Adobe-3.0\n%%Pages: (atend)\n%%EndComments\n";
    for (int i = 1; i <= pages; ++i)
        out += "%%Page: " + QByteArray::number(i) + " " + QByteArray::number(i) + "\nshowpage\n";
    out += "%%Trailer\n%%Pages: " + QByteArray::number(pages) + "\n%%EOF\n";
    return out;
}

} // namespace cafe::test
