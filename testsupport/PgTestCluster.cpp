#include "testsupport/PgTestCluster.h"

#include "platform/Database.h"

#include "testsupport/WaitFor.h"

#include <QCryptographicHash>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QUrl>

#include <arpa/inet.h>
#include <csignal>
#include <netinet/in.h>
#include <pwd.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <thread>
#include <utility>

namespace cafe::test {

namespace {

const QString kBinDir = QStringLiteral("/usr/lib/postgresql/15/bin");

int freePort()
{
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    if (fd < 0)
        return 0;
    sockaddr_in addr {};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    addr.sin_port = 0;
    socklen_t len = sizeof addr;
    int port = 0;
    if (::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0
        && ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len) == 0)
        port = ntohs(addr.sin_port);
    ::close(fd);
    return port;
}

QString shellQuote(const QString& s)
{
    QString q = s;
    q.replace(QLatin1String("'"), QLatin1String("'\\''"));
    return QLatin1Char('\'') + q + QLatin1Char('\'');
}

[[noreturn]] void fail(const QString& what, const QString& output = {})
{
    QString text = QStringLiteral("PostgreSQL test cluster: ") + what;
    if (!output.isEmpty())
        text += QStringLiteral("\n") + output;
    throw std::runtime_error(text.toStdString());
}

} // namespace

struct PgTestCluster::Impl {
    bool external = false;
    bool durable = false;
    QString serverOptions;
    bool asPostgres = false;
    uid_t serverUid = ::geteuid();
    QString baseDir;
    QString dataDir;
    int port = 0;
    QString admin;
    std::mutex mutex;
    int counter = 0;

    // Server programs refuse to run as root; then they run as the postgres user.
    QStringList command(const QString& program, const QStringList& args) const
    {
        return asServerUser(kBinDir + QLatin1Char('/') + program, args);
    }

    // A program run as the user the server runs as, so that what it writes is the server's.
    QStringList asServerUser(const QString& program, const QStringList& args) const
    {
        QStringList cmd;
        if (asPostgres)
            cmd << QStringLiteral("runuser") << QStringLiteral("-u") << QStringLiteral("postgres") << QStringLiteral("--");
        cmd << program;
        cmd << args;
        return cmd;
    }

    int run(const QString& program, const QStringList& args, QString* output) const
    {
        return runCommand(command(program, args), output);
    }

    int runCommand(const QStringList& cmd, QString* output) const
    {
        QProcess p;
        p.setProcessChannelMode(QProcess::MergedChannels);
        p.setWorkingDirectory(baseDir);
        p.start(cmd.first(), cmd.mid(1));
        if (!p.waitForStarted(ProgramWaitMs)) {
            *output = QStringLiteral("cannot start %1").arg(cmd.first());
            return -1;
        }
        p.waitForFinished(2 * ProgramWaitMs);
        *output = QString::fromLocal8Bit(p.readAll());
        return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    }

    QString shellCommand(const QString& program, const QStringList& args) const
    {
        QStringList parts;
        for (const QString& a : command(program, args))
            parts << shellQuote(a);
        return parts.join(QLatin1Char(' '));
    }

    void start()
    {
        QByteArray tmpl = (QDir::tempPath() + QStringLiteral("/cafe-pg-XXXXXX")).toLocal8Bit();
        if (!::mkdtemp(tmpl.data()))
            fail(QStringLiteral("cannot make a temporary folder"));
        baseDir = QString::fromLocal8Bit(tmpl);
        dataDir = baseDir + QStringLiteral("/data");

        asPostgres = ::geteuid() == 0;
        if (asPostgres) {
            const passwd* pw = ::getpwnam("postgres");
            if (!pw)
                fail(QStringLiteral("running as root, but there is no user postgres"));
            serverUid = pw->pw_uid;
            if (::chown(tmpl.constData(), pw->pw_uid, pw->pw_gid) != 0)
                fail(QStringLiteral("cannot hand %1 to the user postgres").arg(baseDir));
        }
        ::chmod(tmpl.constData(), 0700);
        startWatchdog();

        makeDataDir();
        QString output;

        // Only TCP on 127.0.0.1 is trusted; the socket lies in our private folder.
        QFile hba(dataDir + QStringLiteral("/pg_hba.conf"));
        if (!hba.open(QIODevice::WriteOnly | QIODevice::Truncate)
            || hba.write("host all all 127.0.0.1/32 trust\n") < 0)
            fail(QStringLiteral("cannot write pg_hba.conf"));
        hba.close();

        QString lastLog;
        for (int attempt = 0; attempt < 5; ++attempt) {
            port = freePort();
            if (port == 0)
                fail(QStringLiteral("no free port"));
            // The throw-away cluster need not survive a crash; the durable one must, as a cafe's server does.
            const QString safety = durable ? QStringLiteral("-c fsync=on -c synchronous_commit=on -c full_page_writes=on")
                                           : QStringLiteral("-c fsync=off -c synchronous_commit=off -c full_page_writes=off");
            serverOptions = QStringLiteral("-c listen_addresses=127.0.0.1 -c port=%1 -c unix_socket_directories=%2 "
                                           "%3 -c max_connections=300")
                                .arg(port)
                                .arg(baseDir, safety);
            const QString logFile = baseDir + QStringLiteral("/server.log");
            if (startServer(&output) == 0) {
                admin = QStringLiteral("host=127.0.0.1 port=%1 user=postgres dbname=postgres").arg(port);
                installCitext();
                return;
            }
            QFile log(logFile);
            lastLog = output;
            if (log.open(QIODevice::ReadOnly))
                lastLog += QString::fromLocal8Bit(log.readAll());
            if (!lastLog.contains(QLatin1String("could not bind"), Qt::CaseInsensitive)
                && !lastLog.contains(QLatin1String("already in use"), Qt::CaseInsensitive))
                break;
        }
        fail(QStringLiteral("the server did not start"), lastLog);
    }

    // initdb took seconds of every test process's start on a loaded machine: the first one's folder is kept, by
    // the server's version and the options, and the next processes copy it.
    void makeDataDir()
    {
        const QStringList options{QStringLiteral("-U"), QStringLiteral("postgres"), QStringLiteral("-A"),
            QStringLiteral("trust"), QStringLiteral("--encoding=UTF8"), QStringLiteral("--locale-provider=icu"),
            QStringLiteral("--icu-locale=und"), QStringLiteral("--locale=C.UTF-8"), QStringLiteral("--no-sync"),
            QStringLiteral("--no-instructions")};
        QString output;
        QString version;
        QString kept;
        if (run(QStringLiteral("initdb"), {QStringLiteral("--version")}, &version) == 0) {
            // initdb writes the process's time zone into the folder, and some tests set TZ of their own.
            const QByteArray zone = qEnvironmentVariableIsSet("TZ") ? "TZ=" + qgetenv("TZ") : QByteArray("no TZ");
            const QByteArray key = QCryptographicHash::hash(
                (version + options.join(QLatin1Char(' '))).toUtf8() + '\n' + zone, QCryptographicHash::Sha256)
                                       .toHex()
                                       .left(16);
            kept = QDir::tempPath() + QStringLiteral("/cafe-pg-initdb-%1-%2").arg(::geteuid()).arg(QString::fromLatin1(key));
        }
        const QStringList copy{QStringLiteral("-a"), kept, dataDir};
        if (!kept.isEmpty() && keptIsTheServersOwn(kept)
            && runCommand(asServerUser(QStringLiteral("cp"), copy), &output) == 0)
            return;
        runCommand(asServerUser(QStringLiteral("rm"), {QStringLiteral("-rf"), dataDir}), &output);
        if (run(QStringLiteral("initdb"), QStringList{QStringLiteral("-D"), dataDir} + options, &output) != 0)
            fail(QStringLiteral("initdb failed"), output);
        if (kept.isEmpty())
            return;
        // Whole or not at all under its name; when another process kept its own first, this copy goes.
        const QString part = kept + QLatin1Char('.') + QString::number(::getpid());
        if (runCommand(asServerUser(QStringLiteral("cp"), {QStringLiteral("-a"), dataDir, part}), &output) == 0
            && ::rename(QFile::encodeName(part).constData(), QFile::encodeName(kept).constData()) == 0)
            return;
        runCommand(asServerUser(QStringLiteral("rm"), {QStringLiteral("-rf"), part}), &output);
    }

    // A name in the temporary folder anyone could have taken first: only a real folder of the server's user,
    // shut to everyone else (as initdb leaves it), is copied.
    bool keptIsTheServersOwn(const QString& kept) const
    {
        struct stat st {};
        return ::lstat(QFile::encodeName(kept).constData(), &st) == 0 && S_ISDIR(st.st_mode)
            && st.st_uid == serverUid && (st.st_mode & 077) == 0;
    }

    int startServer(QString* output) const
    {
        return run(QStringLiteral("pg_ctl"),
                   {QStringLiteral("-D"), dataDir, QStringLiteral("-l"), baseDir + QStringLiteral("/server.log"),
                    QStringLiteral("-w"), QStringLiteral("-t"), QString::number(ProgramWaitMs / 1000), QStringLiteral("-o"), serverOptions,
                    QStringLiteral("start")},
                   output);
    }

    // Every new database copies template1, so the extension is there from the start.
    void writeOutLog() const
    {
        try {
            Database db = Database::open(
                QStringLiteral("host=127.0.0.1 port=%1 user=postgres dbname=postgres connect_timeout=5").arg(port));
            db.exec(QStringLiteral("CHECKPOINT"));
        } catch (const std::exception&) {
            // A server that does not answer has nothing more to write out.
        }
    }

    void installCitext()
    {
        const QString locator = QStringLiteral("host=127.0.0.1 port=%1 user=postgres dbname=template1").arg(port);
        Database db = Database::open(locator);
        db.exec(QStringLiteral("CREATE EXTENSION IF NOT EXISTS citext"));
    }

    // Removes the cluster even when the test process dies without running its exit handlers.
    void startWatchdog() const
    {
        const QString stop = shellCommand(QStringLiteral("pg_ctl"), {QStringLiteral("-D"), dataDir, QStringLiteral("-m"),
                                                                     QStringLiteral("immediate"), QStringLiteral("stop")});
        const QString script = QStringLiteral("while kill -0 %1 2>/dev/null; do sleep 1; done; %2 >/dev/null 2>&1; rm -rf %3")
                                   .arg(::getpid())
                                   .arg(stop, shellQuote(baseDir));
        QProcess p;
        p.setProgram(QStringLiteral("setsid"));
        p.setArguments({QStringLiteral("sh"), QStringLiteral("-c"), script});
        p.setStandardOutputFile(QProcess::nullDevice());
        p.setStandardErrorFile(QProcess::nullDevice());
        p.setWorkingDirectory(QStringLiteral("/"));
        p.startDetached();
    }

    void stop()
    {
        if (external || baseDir.isEmpty())
            return;
        const QString cmd = shellCommand(QStringLiteral("pg_ctl"), {QStringLiteral("-D"), dataDir, QStringLiteral("-m"),
                                                                    QStringLiteral("immediate"), QStringLiteral("-w"),
                                                                    QStringLiteral("stop")})
            + QStringLiteral(" >/dev/null 2>&1; rm -rf ") + shellQuote(baseDir);
        [[maybe_unused]] const int rc = std::system(cmd.toLocal8Bit().constData());
        baseDir.clear();
    }

    QString locatorFor(const QString& dbname) const
    {
        if (!external)
            return QStringLiteral("host=127.0.0.1 port=%1 user=postgres dbname=%2").arg(port).arg(dbname);
        if (admin.startsWith(QLatin1String("postgres"), Qt::CaseInsensitive)) {
            QUrl url(admin);
            url.setPath(QLatin1Char('/') + dbname);
            return url.toString();
        }
        // The server's own locator may name a database already: that pair is replaced, not repeated.
        QString copy = admin;
        static const QRegularExpression named(QStringLiteral("(^|\\s)dbname\\s*=\\s*('(?:[^'\\\\]|\\\\.)*'|\\S+)"));
        if (copy.contains(named))
            return copy.replace(named, QStringLiteral("\\1dbname=") + dbname);
        return admin + QStringLiteral(" dbname=") + dbname;
    }
};

PgTestCluster::PgTestCluster(bool durable)
    : d(std::make_unique<Impl>())
{
    d->durable = durable;
    const QString external = qEnvironmentVariable("CAFE_TEST_PG");
    if (!external.isEmpty()) {
        d->external = true;
        d->admin = external;
        return;
    }
    try {
        d->start();
    } catch (...) {
        d->stop();
        throw;
    }
}

PgTestCluster::~PgTestCluster()
{
    d->stop();
}

PgTestCluster& PgTestCluster::instance()
{
    static PgTestCluster cluster(false); // a failed start throws and is retried by the next call
    return cluster;
}

PgTestCluster& PgTestCluster::durable()
{
    static PgTestCluster cluster(true);
    return cluster;
}

bool PgTestCluster::ownCluster() const
{
    return !d->external;
}

void PgTestCluster::stopImmediately()
{
    if (d->external)
        fail(QStringLiteral("a server named by CAFE_TEST_PG is not stopped by the tests"));
    // The throw-away cluster commits without waiting for its log, so a stop like a crash lost the last commits (a
    // test's tables made a moment before) where a cafe's server would keep them.
    if (!d->durable)
        d->writeOutLog();
    QString output;
    if (d->run(QStringLiteral("pg_ctl"),
               {QStringLiteral("-D"), d->dataDir, QStringLiteral("-m"), QStringLiteral("immediate"), QStringLiteral("-w"),
                QStringLiteral("stop")},
               &output)
        != 0)
        fail(QStringLiteral("the server did not stop"), output);
}

namespace {

// The server's main process (the first line of postmaster.pid); 0 when none runs.
pid_t mainProcess(const QString& dataDir)
{
    QFile pidFile(dataDir + QStringLiteral("/postmaster.pid"));
    if (!pidFile.open(QIODevice::ReadOnly))
        return 0;
    return pid_t(pidFile.readLine().trimmed().toLongLong());
}

// The state letter and the parent of a process, from /proc/PID/stat; none when it is gone.
std::optional<std::pair<char, pid_t>> stateOf(const QString& pid)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return std::nullopt;
    // pid (name) state ppid ...: the name may hold blanks, so the fields count from its closing parenthesis.
    const QByteArray text = stat.readAll();
    const QList<QByteArray> fields = text.mid(text.lastIndexOf(')') + 1).trimmed().split(' ');
    if (fields.size() < 2 || fields.at(0).isEmpty())
        return std::nullopt;
    return std::pair{fields.at(0).at(0), pid_t(fields.at(1).toLongLong())};
}

QList<pid_t> childrenOf(pid_t main)
{
    QList<pid_t> list;
    for (const QString& entry : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        const auto state = stateOf(entry);
        if (state && state->second == main)
            list.append(pid_t(entry.toLongLong()));
    }
    return list;
}

// Polls until `done` holds, without an event loop: the watchdog of a paused server calls from a thread of its own.
bool pollUntil(const std::function<bool()>& done)
{
    QElapsedTimer timer;
    timer.start();
    while (!done()) {
        if (timer.elapsed() > ProgramWaitMs)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

// Runs or waits to run, or waits on the disk: a process that has not yet come to rest.
bool working(pid_t pid)
{
    const auto state = stateOf(QString::number(pid));
    return state && (state->first == 'R' || state->first == 'D');
}

} // namespace

void PgTestCluster::pause()
{
    if (d->external)
        fail(QStringLiteral("a server named by CAFE_TEST_PG is not paused by the tests"));
    // The main process first, and its others only once it has stopped, so that none it starts meanwhile runs on.
    const pid_t main = mainProcess(d->dataDir);
    if (main <= 0 || ::kill(main, SIGSTOP) != 0)
        return;
    pollUntil([&] {
        const auto state = stateOf(QString::number(main));
        return !state || state->first == 'T';
    });
    for (const pid_t pid : childrenOf(main))
        ::kill(pid, SIGSTOP);
}

void PgTestCluster::resume()
{
    if (d->external)
        return;
    const pid_t main = mainProcess(d->dataDir);
    if (main <= 0)
        return;
    // The main process goes on last, once the others have done what they had received and come to rest: it hands
    // on the cancel requests that came meanwhile, and one that overtook a COMMIT received before it may undo that
    // COMMIT, where a server that hangs and runs again carries it out.
    const QList<pid_t> children = childrenOf(main);
    for (const pid_t pid : children)
        ::kill(pid, SIGCONT);
    pollUntil([&] { return std::none_of(children.begin(), children.end(), working); });
    ::kill(main, SIGCONT);
}

void PgTestCluster::start()
{
    if (d->external)
        return;
    QString output;
    if (d->startServer(&output) != 0)
        fail(QStringLiteral("the server did not start again"), output);
}

QString PgTestCluster::adminLocator() const
{
    return d->admin;
}

QString PgTestCluster::unreachableLocator() const
{
    return QStringLiteral("host=127.0.0.1 port=%1 user=postgres dbname=postgres connect_timeout=5").arg(freePort());
}

QString PgTestCluster::createDatabase(const QString& createOptions)
{
    std::lock_guard<std::mutex> lock(d->mutex);
    // Only digits and letters of our own making go into the name, which cannot be a bound value.
    const QString name = QStringLiteral("cafe_test_%1_%2_%3")
                             .arg(::getpid())
                             .arg(++d->counter)
                             .arg(QRandomGenerator::global()->generate() & 0xffffff, 6, 16, QLatin1Char('0'));
    try {
        {
            Database admin = Database::open(d->admin);
            admin.exec(QStringLiteral("CREATE DATABASE ") + name
                       + (createOptions.isEmpty() ? QString() : QLatin1Char(' ') + createOptions));
        }
        const QString locator = d->locatorFor(name);
        Database db = Database::open(locator);
        if (db.scalar(QStringLiteral("SELECT COUNT(*) FROM pg_extension WHERE extname = ?"), {QStringLiteral("citext")})
                .toLongLong()
            == 0)
            db.exec(QStringLiteral("CREATE EXTENSION citext"));
        return locator;
    } catch (const DbError& e) {
        fail(QStringLiteral("cannot create a database: ") + e.text());
    }
}

} // namespace cafe::test
