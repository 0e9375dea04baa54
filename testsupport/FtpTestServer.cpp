/*
 * Runs a real FTP daemon for tests. Starting it writes a user file into the temporary folder, has
 * pure-pw turn that into a login database, and launches pure-ftpd on a port that was free a moment
 * before. It returns once the daemon has greeted a test connection, so callers can log in straight
 * away. The process handle and the port are shared by start, stop and the state query, and another
 * start after a stop picks a new port.
 */
#include "testsupport/FtpTestServer.h"

#include "testsupport/WaitFor.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>

#include <crypt.h>
#include <unistd.h>

#include <stdexcept>

namespace cafe::test {
namespace {

// sha512-crypt: the server's default hash would cost seconds per login.
QByteArray sha512Crypt(const QString& password)
{
    static const char alphabet[] = "./0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
    QByteArray salt = "$6$";
    // bounded(64) gives 0 to 63, which are the 64 characters of the alphabet without its
    // terminating null.
    for (int i = 0; i < 16; ++i)
        salt.append(alphabet[QRandomGenerator::global()->bounded(64)]);
    // crypt_r wants this state zeroed before its first use.
    crypt_data data{};
    const char* hash = crypt_r(password.toUtf8().constData(), salt.constData(), &data);
    // Depending on the library, failure shows as null or as a string that starts with an asterisk.
    if (!hash || hash[0] == '*')
        throw std::runtime_error("sha512-crypt failed");
    // The result points into the local state, so it is copied before that goes.
    return QByteArray(hash);
}

} // namespace

int freeTcpPort()
{
    // Port 0 lets the kernel choose. The probe closes on return, so the number is free but not
    // reserved, and callers must cope with losing it.
    QTcpServer probe;
    if (!probe.listen(QHostAddress::LocalHost, 0))
        throw std::runtime_error("no free port on 127.0.0.1");
    return probe.serverPort();
}

FtpTestServer::FtpTestServer(QString userName, QString password)
    : m_userName(std::move(userName)), m_password(std::move(password))
{
}

// The daemon is ended here, before the members go and the temporary folder is removed under it.
FtpTestServer::~FtpTestServer() { stop(); }

QString FtpTestServer::home() const { return m_dir.path() + QStringLiteral("/home"); }

bool FtpTestServer::isRunning() const { return m_process && m_process->state() == QProcess::Running; }

void FtpTestServer::start()
{
    if (isRunning())
        return;
    QDir().mkpath(home());
    const bool root = geteuid() == 0;
    const uint uid = root ? 65534 : getuid();
    const uint gid = root ? 65534 : getgid();
    if (root && ::chown(QFile::encodeName(home()).constData(), uid, gid) != 0)
        throw std::runtime_error("cannot hand the FTP folder to the virtual user");
    // Both users get this same tail, so they share one uid, one gid and one home folder.
    const QByteArray line = ":" + QByteArray::number(uid) + ':' + QByteArray::number(gid) + "::"
        + QFile::encodeName(home()) + "/./::::::::::::\n";
    QFile passwd(m_dir.path() + QStringLiteral("/passwd"));
    if (!passwd.open(QIODevice::WriteOnly))
        throw std::runtime_error("cannot write the FTP user file");
    passwd.write(m_userName.toUtf8() + ':' + sha512Crypt(m_password) + line);
    passwd.write("anonymous:" + sha512Crypt(QStringLiteral("ftp@example.com")) + line);
    // Closing flushes the buffered lines, which pure-pw must find in the file.
    passwd.close();
    const QString db = m_dir.path() + QStringLiteral("/users.pdb");
    QProcess mkdb;
    mkdb.start(QStringLiteral("pure-pw"), {QStringLiteral("mkdb"), db, QStringLiteral("-f"), passwd.fileName()});
    if (!mkdb.waitForFinished(ProgramWaitMs) || mkdb.exitCode() != 0)
        throw std::runtime_error("pure-pw mkdb failed: " + mkdb.readAllStandardError().toStdString());

    for (int attempt = 0; attempt < 5; ++attempt) {
        m_port = freeTcpPort();
        m_process = std::make_unique<QProcess>();
        // Merged channels let the exception at the end carry the daemon's error output too.
        m_process->setProcessChannelMode(QProcess::MergedChannels);
        QStringList arguments = {QStringLiteral("-S"), QStringLiteral("127.0.0.1,%1").arg(m_port),
                                 QStringLiteral("-l"), QStringLiteral("puredb:") + db,
                                 QStringLiteral("-E"), QStringLiteral("-H"), QStringLiteral("-u"), QStringLiteral("1")};
        if (root)
            arguments << QStringLiteral("-A");
        m_process->start(QStringLiteral("/usr/sbin/pure-ftpd"), arguments);
        if (!m_process->waitForStarted(ProgramWaitMs))
            throw std::runtime_error("pure-ftpd does not start");
        QElapsedTimer waited;
        waited.start();
        // A daemon that has ended leaves this loop early, and the next attempt tries a fresh port.
        while (waited.elapsed() < ProgramWaitMs && m_process->state() == QProcess::Running) {
            QTcpSocket socket;
            socket.connectToHost(QHostAddress::LocalHost, static_cast<quint16>(m_port));
            // Up is an FTP greeting while our server still runs: on a busy machine another program may have taken
            // the port between the probe and the server's bind, and then this server ends at once.
            if (socket.waitForConnected(1000) && socket.waitForReadyRead(ProgramWaitMs)
                && socket.readAll().startsWith("220") && !m_process->waitForFinished(100))
                return;
            QThread::msleep(30);
        }
        m_process->kill();
        m_process->waitForFinished(2000);
    }
    throw std::runtime_error("pure-ftpd did not come up: " + m_process->readAll().toStdString());
}

void FtpTestServer::stop()
{
    if (!m_process)
        return;
    if (m_process->state() != QProcess::NotRunning) {
        m_process->terminate(); // SIGTERM to its PID
        if (!m_process->waitForFinished(3000)) {
            m_process->kill();
            m_process->waitForFinished(2000);
        }
    }
    m_process.reset();
}

} // namespace cafe::test
