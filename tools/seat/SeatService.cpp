#include "tools/seat/SeatService.h"

#include "platform/lockdown/GSettingsLockDown.h"
#include "platform/process/ProcessControl.h"

#include <QDBusConnection>
#include <QDBusInterface>
#include <QDBusReply>
#include <QFile>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QPointer>
#include <QProcess>
#include <QProcessEnvironment>

#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

namespace cafe {

namespace {

constexpr qsizetype maxRequest = 256;

QByteArray no(const QString& reason)
{
    return "NO " + reason.toUtf8() + '\n';
}

bool peerUid(qintptr descriptor, uid_t* uid)
{
    struct ucred cred {};
    socklen_t length = sizeof cred;
    if (::getsockopt(int(descriptor), SOL_SOCKET, SO_PEERCRED, &cred, &length) != 0)
        return false;
    *uid = cred.uid;
    return true;
}

} // namespace

SeatService::SeatService(SeatConfig config, ProcessControl& processes, QObject* parent)
    : QObject(parent), m_config(std::move(config)), m_processes(processes), m_server(new QLocalServer(this))
{
    connect(m_server, &QLocalServer::newConnection, this, &SeatService::serve);
}

SeatService::~SeatService() = default;

bool SeatService::listen(const QString& path, QString* error)
{
    QLocalServer::removeServer(path);
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    if (!m_server->listen(path)) {
        *error = m_server->errorString();
        return false;
    }
    const QByteArray name = QFile::encodeName(path);
    // The client's user alone may open the socket; every caller is checked again all the same.
    if (::chown(name.constData(), m_config.clientUid, m_config.clientGid) != 0 || ::chmod(name.constData(), 0600) != 0) {
        *error = QStringLiteral("Cannot hand the socket %1 to the client's user").arg(path);
        m_server->close();
        return false;
    }
    return true;
}

void SeatService::serve()
{
    while (QLocalSocket* socket = m_server->nextPendingConnection()) {
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        uid_t caller = 0;
        if (!peerUid(socket->socketDescriptor(), &caller) || !admits(caller)) {
            socket->disconnectFromServer();
            continue;
        }
        QPointer<QLocalSocket> guard(socket);
        const auto handle = [this, guard] {
            if (!guard || guard->property("answered").toBool())
                return;
            if (!guard->canReadLine()) {
                if (guard->bytesAvailable() > maxRequest)
                    guard->disconnectFromServer();
                return;
            }
            guard->setProperty("answered", true);
            const QByteArray line = guard->readLine(maxRequest + 1).trimmed();
            guard->write(answer(line));
            guard->disconnectFromServer();
        };
        connect(socket, &QLocalSocket::readyRead, this, handle);
        // The request may have come with the connection.
        QMetaObject::invokeMethod(this, handle, Qt::QueuedConnection);
    }
}

bool SeatService::ownedByDesktop(qint64 pid) const
{
    struct stat info {};
    const QByteArray path = "/proc/" + QByteArray::number(pid);
    return pid > 1 && ::stat(path.constData(), &info) == 0 && info.st_uid == m_config.desktopUid;
}

QByteArray SeatService::answer(const QByteArray& request)
{
    const QList<QByteArray> words = request.split(' ');
    const QByteArray verb = words.value(0);
    if (verb == "USER" && words.size() == 1)
        return "OK\n";
    if (verb == "LIST" && words.size() == 1) {
        QByteArray reply = "OK\n";
        for (const ProcessEntry& entry : m_processes.processes())
            if (ownedByDesktop(entry.pid))
                reply += QByteArray::number(entry.pid) + ' ' + entry.exeName.toUtf8() + '\n';
        return reply;
    }
    if (verb == "END" && words.size() == 2) {
        bool ok = false;
        const qint64 pid = words[1].toLongLong(&ok);
        if (!ok || !ownedByDesktop(pid))
            return no(QStringLiteral("not a process of the desktop user"));
        return m_processes.terminate(pid) ? QByteArray("OK\n") : no(QStringLiteral("the process could not be ended"));
    }
    if (verb == "KEY" && words.size() == 3)
        return writeKey(QString::fromLatin1(words[1]), words[2]);
    if (verb == "LOGOFF" && words.size() == 1)
        return logOff();
    return no(QStringLiteral("unknown request"));
}

QByteArray SeatService::writeKey(const QString& policyName, const QByteArray& value)
{
    const QString key = GSettingsLockDown::keyFor(policyName);
    bool ok = false;
    const int number = value.toInt(&ok);
    if (key.isEmpty() || !ok)
        return no(QStringLiteral("no lock-down key for this value"));
    QProcessEnvironment env;
    env.insert(QStringLiteral("HOME"), m_config.desktopHome);
    env.insert(QStringLiteral("USER"), m_config.desktopUser);
    env.insert(QStringLiteral("PATH"), QStringLiteral("/usr/bin:/bin"));
    const QString runtime = QStringLiteral("/run/user/%1").arg(m_config.desktopUid);
    if (QFileInfo::exists(runtime + QStringLiteral("/bus"))) {
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime);
        env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), QStringLiteral("unix:path=%1/bus").arg(runtime));
    }
    for (const QString& pair : m_config.desktopEnvironment) {
        const qsizetype eq = pair.indexOf(QLatin1Char('='));
        if (eq > 0)
            env.insert(pair.left(eq), pair.mid(eq + 1));
    }
    QProcess gsettings;
    gsettings.setProcessEnvironment(env);
    gsettings.setWorkingDirectory(QStringLiteral("/"));
    // The key is written as the desktop user, into that user's own settings, and as nobody else.
    gsettings.start(QStringLiteral("/usr/bin/setpriv"),
        {QStringLiteral("--reuid=%1").arg(m_config.desktopUid), QStringLiteral("--regid=%1").arg(m_config.desktopGid),
            QStringLiteral("--init-groups"), QStringLiteral("--"), QStringLiteral("/usr/bin/gsettings"),
            QStringLiteral("set"), QStringLiteral("org.gnome.desktop.lockdown"), key,
            number == 1 ? QStringLiteral("true") : QStringLiteral("false")});
    if (!gsettings.waitForFinished(10000) || gsettings.exitStatus() != QProcess::NormalExit || gsettings.exitCode() != 0) {
        gsettings.kill();
        return no(QStringLiteral("the desktop's settings refused the key"));
    }
    return "OK\n";
}

QByteArray SeatService::logOff()
{
    QDBusConnection bus = QDBusConnection::systemBus();
    if (!bus.isConnected())
        return no(QStringLiteral("no system bus"));
    QDBusInterface manager(QStringLiteral("org.freedesktop.login1"), QStringLiteral("/org/freedesktop/login1"),
        QStringLiteral("org.freedesktop.login1.Manager"), bus);
    const QDBusReply<void> reply = manager.call(QStringLiteral("TerminateUser"), uint(m_config.desktopUid));
    return reply.isValid() ? QByteArray("OK\n") : no(reply.error().message());
}

} // namespace cafe
