#include "platform/print/QtTicketPrinter.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <memory>

namespace cafe {
namespace {

// A cupsd of the test's own: configuration, spool and a Unix socket in a temporary folder, and a backend
// "testjob" that appends each job's queue name to a file. Queues "Kasse" and the default "Buero".
class PrivateCups {
public:
    bool start()
    {
        if (QStandardPaths::findExecutable(QStringLiteral("cupsd"), {QStringLiteral("/usr/sbin")}).isEmpty())
            return false;
        const QString t = m_dir.path();
        for (const char* sub : {"root", "bin/backend", "bin/filter", "bin/daemon", "cache", "state", "spool", "tmp",
                 "log"})
            QDir().mkpath(t + QLatin1Char('/') + QLatin1String(sub));
        QFile::setPermissions(t, QFileDevice::Permissions(0x7777));
        write(QStringLiteral("bin/backend/testjob"),
            "#!/bin/sh\n"
            "if [ $# -eq 0 ]; then echo 'direct testjob \"Unknown\" \"Test backend\"'; exit 0; fi\n"
            "echo \"$PRINTER\" >> \"${DEVICE_URI#testjob:}\"\n"
            "exit 0\n");
        QFile::setPermissions(t + QStringLiteral("/bin/backend/testjob"), QFileDevice::Permissions(0x7755));
        QFile::link(QStringLiteral("/usr/lib/cups/daemon/cups-exec"), t + QStringLiteral("/bin/daemon/cups-exec"));
        write(QStringLiteral("root/cups-files.conf"),
            QStringLiteral("ServerRoot %1/root\nServerBin %1/bin\nDataDir /usr/share/cups\nCacheDir %1/cache\n"
                           "StateDir %1/state\nRequestRoot %1/spool\nTempDir %1/tmp\nErrorLog %1/log/error_log\n"
                           "AccessLog %1/log/access_log\nPageLog %1/log/page_log\nUser lp\nGroup lp\n"
                           "SystemGroup root\nSandboxing Relaxed\n")
                .arg(t)
                .toUtf8());
        write(QStringLiteral("root/cupsd.conf"),
            QStringLiteral("Listen %1\nWebInterface No\nBrowsing No\nDefaultAuthType None\n"
                           "<Location />\n Order allow,deny\n Allow all\n</Location>\n"
                           "<Policy default>\n <Limit All>\n  Order deny,allow\n </Limit>\n</Policy>\n")
                .arg(socket())
                .toUtf8());
        m_cupsd.start(QStringLiteral("/usr/sbin/cupsd"),
            {QStringLiteral("-f"), QStringLiteral("-c"), t + QStringLiteral("/root/cupsd.conf"), QStringLiteral("-s"),
                t + QStringLiteral("/root/cups-files.conf")});
        if (!m_cupsd.waitForStarted(10000))
            return false;
        for (QDeadlineTimer deadline(10000); !QFileInfo::exists(socket()) && !deadline.hasExpired();)
            QThread::msleep(50);
        return QFileInfo::exists(socket()) && admin({"-p", "Kasse", "-E", "-v", "testjob:" + jobs()})
            && admin({"-p", "Buero", "-E", "-v", "testjob:" + jobs()}) && admin({"-d", "Buero"});
    }
    ~PrivateCups()
    {
        if (m_cupsd.state() != QProcess::NotRunning) {
            m_cupsd.terminate();
            if (!m_cupsd.waitForFinished(5000))
                m_cupsd.kill();
            m_cupsd.waitForFinished(5000);
        }
    }
    QString socket() const { return m_dir.filePath(QStringLiteral("cups.sock")); }
    QString jobs() const { return m_dir.filePath(QStringLiteral("jobs.txt")); }
    // The queues that received a job, waiting up to 20 s for `count` of them.
    QStringList received(int count) const
    {
        QStringList lines;
        for (QDeadlineTimer deadline(20000); !deadline.hasExpired(); QThread::msleep(100)) {
            QFile f(jobs());
            if (f.open(QIODevice::ReadOnly))
                lines = QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
            if (lines.size() >= count)
                break;
        }
        return lines;
    }

private:
    void write(const QString& name, const QByteArray& content)
    {
        QFile f(m_dir.filePath(name));
        f.open(QIODevice::WriteOnly);
        f.write(content);
    }
    bool admin(const QStringList& args)
    {
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("CUPS_SERVER"), socket());
        p.setProcessEnvironment(env);
        p.start(QStringLiteral("lpadmin"), args);
        return p.waitForFinished(20000) && p.exitCode() == 0;
    }

    QTemporaryDir m_dir;
    QProcess m_cupsd;
};

TEST(PrivateCups, TheTicketReachesTheExactQueueAndAnotherCaseGoesToTheDefault)
{
    PrivateCups cups;
    if (!cups.start())
        GTEST_SKIP() << "cupsd could not be started here (package cups-daemon)";
    // Before the first use of the print system in this program.
    qputenv("CUPS_SERVER", cups.socket().toUtf8());
    static int argc = 1;
    static char name[] = "print_tests_cups";
    static char* argv[] = {name, nullptr};
    static auto* app = new QGuiApplication(argc, argv);
    Q_UNUSED(app);

    QtTicketPrinter printer;
    EXPECT_TRUE(printer.printers().contains(QStringLiteral("Kasse")));
    EXPECT_FALSE(printer.selectPrinter(QStringLiteral("kasse")));
    EXPECT_TRUE(printer.printLine(QStringLiteral("Username:  Tourist7CC")));
    EXPECT_TRUE(printer.endDoc());
    EXPECT_EQ(cups.received(1), QStringList{QStringLiteral("Buero")});

    ASSERT_TRUE(printer.selectPrinter(QStringLiteral("Kasse")));
    EXPECT_TRUE(printer.printLine(QStringLiteral("Username:  Tourist8CC")));
    EXPECT_TRUE(printer.endDoc());
    EXPECT_EQ(cups.received(2), QStringList({QStringLiteral("Buero"), QStringLiteral("Kasse")}));
}

} // namespace
} // namespace cafe
