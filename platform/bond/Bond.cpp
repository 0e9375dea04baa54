/*
 * Gives programs of one user a way to find, probe and close each other through local sockets and
 * lock files in one private folder. Every name becomes a path through pathOf, so whatever
 * setFolder or the first call of folder decides holds for sockets and locks alike. The free
 * functions are the asking side: each opens a short-lived connection and judges the peer by
 * whether it connects, answers or takes a line. PresenceServer is the answering side and works
 * from its event loop, or at once through handlePending. LifeLock proves that a process lives even
 * when its event loop does not turn, and TerminationSignal brings process signals onto the event
 * loop.
 */
#include "platform/bond/Bond.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QSocketNotifier>
#include <QStandardPaths>
#include <QTimer>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <optional>
#include <sys/stat.h>
#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

namespace cafe::bond {

namespace {

// Empty means that no override is set, so folder falls through to the decided default.
QString& folderOverride()
{
    static QString value;
    return value;
}

// Limits each wait for connecting or writing. answers adds its own waitMs on top, so a call with
// 300 may take up to about 550 ms.
constexpr int ConnectWaitMs = 250;
// How often a look left unanswered is asked about again: well within any asker's wait.
constexpr int RecheckMs = 100;

// Global because a signal handler has no object to reach. Index 0 is read by the notifier, index 1
// is written by the handler, and -1 means not made yet.
int signalPipe[2] = {-1, -1};

void onSignal(int)
{
    // The interrupted code may read errno right after the handler returns.
    const int savedErrno = errno;
    // Only write is called here, since a handler may use nothing but async-signal-safe functions.
    // The byte's value carries no meaning; its arrival wakes the notifier.
    const char byte = 1;
    [[maybe_unused]] const auto written = ::write(signalPipe[1], &byte, 1);
    errno = savedErrno;
}

// The default folder, decided on first use: the bond asks for paths several times a second.
std::optional<QString>& decidedFolder()
{
    // The optional tells "not decided yet" from "decided, but empty", so a failed decision is kept
    // too and its warnings are not repeated at each path.
    static std::optional<QString> value;
    return value;
}

QString decideFolder()
{
    // Qt is asked only when the variable is set, because without it Qt picks a fallback of its own
    // and prints a warning.
    if (!qEnvironmentVariableIsEmpty("XDG_RUNTIME_DIR"))
        return QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    // Without a runtime folder (a system service) a folder of this user's own in the temporary folder; where
    // someone else made that name first, one in the home folder.
    const QString user = QString::number(::geteuid());
    QString error;
    for (const QString& candidate : {QDir(QDir::tempPath()).filePath(QStringLiteral("zorvane-runtime-") + user),
             QDir::home().filePath(QStringLiteral(".zorvane-runtime-") + user)}) {
        // The first candidate that passes wins. For user 1000 that is zorvane-runtime-1000 in the
        // temporary folder, and the home folder is tried only when that one is refused.
        if (ensurePrivateFolder(candidate, &error))
            return candidate;
        qWarning("%s", qPrintable(error));
    }
    return {};
}

} // namespace

bool ensurePrivateFolder(const QString& path, QString* error)
{
    const QByteArray native = QFile::encodeName(path);
    // An existing name is no failure yet: the checks below decide whether it can be used. Creating
    // first and checking afterwards leaves no gap in which another user could slip a folder in
    // unnoticed.
    if (::mkdir(native.constData(), 0700) != 0 && errno != EEXIST) {
        if (error)
            *error =
                QStringLiteral("%1 cannot be created: %2").arg(path, QString::fromLocal8Bit(std::strerror(errno)));
        return false;
    }
    struct stat st{};
    // lstat looks at the name itself, so a link is refused even when it leads to a good folder.
    // Any bit for group or others refuses as well: 0755 & 077 gives 055, while 0700 gives 0.
    if (::lstat(native.constData(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::geteuid()
        || (st.st_mode & 077) != 0) {
        if (error)
            *error = QStringLiteral("%1 is not a folder of this user's own with mode 0700").arg(path);
        return false;
    }
    return true;
}

QString folder()
{
    if (!folderOverride().isEmpty())
        return folderOverride();
    auto& decided = decidedFolder();
    if (!decided)
        decided = decideFolder();
    return *decided;
}

void setFolder(const QString& value)
{
    folderOverride() = value;
    // Drops the cached default, so that clearing the override decides again from the environment
    // as it is then.
    decidedFolder().reset();
}

QString pathOf(const QString& name)
{
    return QDir(folder()).filePath(name);
}

bool isPresent(const QString& name)
{
    QLocalSocket socket;
    socket.connectToServer(pathOf(name));
    // A local connection succeeds or fails at once; the wait only covers a busy peer.
    const bool connected = socket.state() == QLocalSocket::ConnectedState || socket.waitForConnected(ConnectWaitMs);
    socket.abort();
    return connected;
}

bool answers(const QString& name, int waitMs)
{
    QLocalSocket socket;
    socket.connectToServer(pathOf(name));
    if (socket.state() != QLocalSocket::ConnectedState && !socket.waitForConnected(ConnectWaitMs))
        return false;
    // The peer may have written or closed while the connection was being made, and either already
    // counts as an answer.
    if (socket.bytesAvailable() > 0 || socket.state() != QLocalSocket::ConnectedState)
        return true;
    // Either a line or the close comes back from a program that handles its events.
    const bool handled = socket.waitForReadyRead(waitMs) || socket.state() != QLocalSocket::ConnectedState;
    socket.abort();
    return handled;
}

bool sendClose(const QString& name)
{
    QLocalSocket socket;
    socket.connectToServer(pathOf(name));
    if (socket.state() != QLocalSocket::ConnectedState && !socket.waitForConnected(ConnectWaitMs))
        return false;
    socket.write("close\n");
    // The wait also returns false when nothing is left to write, hence the second test. True means
    // that the line was handed to the system, not that the peer has read it.
    const bool sent = socket.waitForBytesWritten(ConnectWaitMs) || socket.bytesToWrite() == 0;
    socket.disconnectFromServer();
    return sent;
}

qint64 listenerPid(const QString& name)
{
    QLocalSocket socket;
    socket.connectToServer(pathOf(name));
    if (socket.state() != QLocalSocket::ConnectedState && !socket.waitForConnected(ConnectWaitMs))
        return 0;
    struct ucred cred {};
    socklen_t length = sizeof cred;
    // The kernel answers this from what it recorded when the peer began to listen, so a stopped
    // process is named too.
    const bool known = ::getsockopt(int(socket.socketDescriptor()), SOL_SOCKET, SO_PEERCRED, &cred, &length) == 0;
    socket.abort();
    return known ? qint64(cred.pid) : 0;
}

PresenceServer::PresenceServer(QObject* parent)
    : QObject(parent)
    , m_server(new QLocalServer(this))
    , m_recheck(new QTimer(this))
{
    // Must be set before listen, as it governs who may open the socket file.
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    connect(m_server, &QLocalServer::newConnection, this, &PresenceServer::accept);
    m_recheck->setInterval(RecheckMs);
    connect(m_recheck, &QTimer::timeout, this, &PresenceServer::answerWaiting);
}

PresenceServer::~PresenceServer() = default;

bool PresenceServer::listen(const QString& name, QString* error)
{
    const QString path = pathOf(name);
    QDir().mkpath(QFileInfo(path).absolutePath());
    if (QFileInfo::exists(path)) {
        // Only a file that nobody answers on is removed; removing a live one would cut a running
        // program off from its name.
        if (isPresent(name)) {
            if (error)
                *error = QStringLiteral("%1 is already running").arg(name);
            return false;
        }
        QLocalServer::removeServer(path); // left by a program that was killed
    }
    if (!m_server->listen(path)) {
        if (error)
            *error = m_server->errorString();
        return false;
    }
    return true;
}

QString PresenceServer::path() const
{
    return m_server->fullServerName();
}

void PresenceServer::accept()
{
    while (QLocalSocket* socket = m_server->nextPendingConnection()) {
        // Asked only when messages are off. The socket is parked open, and if the asker gives up
        // first, its disconnect deletes it and the QPointer in the list turns null.
        if (!m_messages && m_answering && !m_answering()) {
            connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
            m_unanswered.append(socket);
            m_recheck->start();
            continue;
        }
        if (!m_messages) {
            socket->abort();
            socket->deleteLater();
            continue;
        }
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] { readLines(socket); });
        // Bytes that came before readyRead was connected raise no new signal, so they are read
        // here.
        readLines(socket);
    }
}

void PresenceServer::answerWaiting()
{
    m_unanswered.removeAll(nullptr);
    // With nobody waiting the timer just stops and the callback is not asked. Otherwise one yes
    // answers all parked connections, and a no leaves them for the next tick.
    if (m_unanswered.isEmpty() || m_answering()) {
        // Closed: the answer the asker waits for.
        for (const QPointer<QLocalSocket>& socket : std::as_const(m_unanswered)) {
            socket->abort();
            socket->deleteLater();
        }
        m_unanswered.clear();
        m_recheck->stop();
    }
}

void PresenceServer::readLines(QLocalSocket* socket)
{
    // An unfinished line stays in the socket's buffer until the rest arrives; complete lines other
    // than "close" are dropped.
    while (socket->canReadLine()) {
        if (socket->readLine().trimmed() == "close")
            Q_EMIT closeRequested();
    }
}

void PresenceServer::handlePending()
{
    bool timedOut = false;
    while (m_server->waitForNewConnection(0, &timedOut) && !timedOut)
        accept();
    // Takes connections that the server had already queued before the loop above.
    accept();
    // Accepted sockets are children of the server, which is how those from earlier event loop
    // turns are found.
    for (QLocalSocket* socket : m_server->findChildren<QLocalSocket*>()) {
        if (!socket->canReadLine())
            socket->waitForReadyRead(0);
        readLines(socket);
    }
}

namespace {

QString lockPath(const QString& name)
{
    return pathOf(name) + QStringLiteral(".lock");
}

struct flock wholeFile(short type)
{
    struct flock lock {};
    lock.l_type = type;
    lock.l_whence = SEEK_SET;
    lock.l_start = 0;
    // Length 0 reaches to the end of the file however far it grows, so an empty file can be locked
    // as well.
    lock.l_len = 0;
    return lock;
}

} // namespace

LifeLock::LifeLock(const QString& name)
    : m_path(lockPath(name))
{
}

LifeLock::~LifeLock()
{
    // Kept until exit, the descriptor is closed by the system as the process ends.
    if (m_fd >= 0 && !m_untilExit)
        ::close(m_fd);
}

bool LifeLock::take()
{
    if (m_fd >= 0)
        return true;
    QDir().mkpath(QFileInfo(m_path).absolutePath());
    const int fd = ::open(QFile::encodeName(m_path).constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0)
        return false;
    struct flock lock = wholeFile(F_WRLCK);
    // F_SETLK does not wait: a lock held by another process fails at once.
    if (::fcntl(fd, F_SETLK, &lock) != 0) {
        ::close(fd);
        return false;
    }
    m_fd = fd;
    return true;
}

bool LifeLock::adopt(int fd)
{
    if (m_fd >= 0 || fd < 0)
        return false;
    struct stat held {};
    struct stat named {};
    // Device and inode must match the file that the name leads to now, so an unrelated descriptor
    // with the same number is refused. On refusal the descriptor stays open and with the caller.
    if (::fstat(fd, &held) != 0 || ::lstat(QFile::encodeName(m_path).constData(), &named) != 0
        || !S_ISREG(held.st_mode) || held.st_dev != named.st_dev || held.st_ino != named.st_ino)
        return false;
    // Still this process's: a lock the kernel had dropped is taken again, or refused when another holds it.
    struct flock lock = wholeFile(F_WRLCK);
    if (::fcntl(fd, F_SETLK, &lock) != 0 || ::fcntl(fd, F_SETFD, FD_CLOEXEC) != 0)
        return false;
    m_fd = fd;
    return true;
}

void LifeLock::keepAcrossExec()
{
    // Clears the close-on-exec flag that take and adopt set; without this the exec would close the
    // descriptor and drop the lock.
    if (m_fd >= 0)
        ::fcntl(m_fd, F_SETFD, 0);
}

qint64 LifeLock::holder(const QString& name)
{
    const int fd = ::open(QFile::encodeName(lockPath(name)).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return 0;
    struct flock lock = wholeFile(F_WRLCK);
    // F_GETLK takes nothing. It overwrites the structure with a lock that stands in the way, or
    // sets F_UNLCK when there is none.
    const bool asked = ::fcntl(fd, F_GETLK, &lock) == 0;
    // Closing is harmless here: this process holds no lock on the file.
    ::close(fd);
    return asked && lock.l_type != F_UNLCK ? static_cast<qint64>(lock.l_pid) : 0;
}

TerminationSignal::TerminationSignal(QObject* parent)
    : QObject(parent)
{
    // The pair is made once and reused by later objects. If it fails, no handler is installed and
    // the signals keep their former effect.
    if (signalPipe[0] < 0 && ::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, signalPipe) != 0)
        return;
    ::fcntl(signalPipe[1], F_SETFL, O_NONBLOCK);
    m_notifier = new QSocketNotifier(signalPipe[0], QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, [this] {
        char byte = 0;
        // One byte is taken per activation, so two bytes waiting give two received signals.
        [[maybe_unused]] const auto got = ::read(signalPipe[0], &byte, 1);
        Q_EMIT received();
    });
    struct sigaction action {};
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    // Installed last, when the pair and its notifier are ready for the first byte.
    for (const int signal : {SIGTERM, SIGINT, SIGHUP})
        ::sigaction(signal, &action, nullptr);
}

TerminationSignal::~TerminationSignal()
{
    struct sigaction action {};
    // Puts back the system's default action, so a later SIGTERM ends the process.
    action.sa_handler = SIG_DFL;
    for (const int signal : {SIGTERM, SIGINT, SIGHUP})
        ::sigaction(signal, &action, nullptr);
}

} // namespace cafe::bond
