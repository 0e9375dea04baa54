#include "tools/seat/SeatService.h"

#include "common/Clock.h"
#include "platform/lockdown/GSettingsLockDown.h"
#include "platform/process/ProcessControl.h"
#include "platform/seat/SeatClient.h"
#include "tools/seat/DesktopAuthority.h"
#include "tools/seat/DesktopProcesses.h"
#include "tools/seat/DisplayLock.h"
#include "tools/seat/UserMailbox.h"
#include "tools/seat/UserMounts.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QFile>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QPointer>
#include <QProcess>
#include <QProcessEnvironment>
#include <QScopeGuard>
#include <QTimer>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <memory>
#include <optional>
#include <utility>

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

namespace cafe {

namespace {

constexpr qsizetype maxRequest = 256;
// What a request may take before its caller is cut off, over the longest of the limits inside it.
constexpr std::chrono::milliseconds answerLimit = SeatService::endAllDeadline + std::chrono::milliseconds(3000);

QByteArray no(const QString& reason)
{
    return "NO " + reason.toUtf8() + '\n';
}

bool peer(qintptr descriptor, uid_t* uid, pid_t* pid = nullptr)
{
    struct ucred cred {};
    socklen_t length = sizeof cred;
    if (::getsockopt(int(descriptor), SOL_SOCKET, SO_PEERCRED, &cred, &length) != 0)
        return false;
    *uid = cred.uid;
    if (pid)
        *pid = cred.pid;
    return true;
}

// Listens at the path as root, and hands the socket to the one user who may open it.
bool listenOn(QLocalServer* server, const QString& path, uid_t uid, gid_t gid, QString* error)
{
    // The socket's folder is written by this user alone, and what stands at the path is replaced only when it is a
    // socket left from before, never a file or a link.
    const QByteArray folder = QFile::encodeName(QFileInfo(path).absolutePath());
    struct stat st {};
    if (::lstat(folder.constData(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::geteuid()
        || (st.st_mode & (S_IWGRP | S_IWOTH)) != 0) {
        *error = QStringLiteral("Refused: %1 is not a folder that this user alone writes")
                     .arg(QFileInfo(path).absolutePath());
        return false;
    }
    if (::lstat(QFile::encodeName(path).constData(), &st) == 0 && !S_ISSOCK(st.st_mode)) {
        *error = QStringLiteral("Refused: %1 is not a socket").arg(path);
        return false;
    }
    QLocalServer::removeServer(path);
    server->setSocketOptions(QLocalServer::UserAccessOption);
    if (!server->listen(path)) {
        *error = server->errorString();
        return false;
    }
    const QByteArray name = QFile::encodeName(path);
    // Every caller is checked again all the same.
    if (::chown(name.constData(), uid, gid) != 0 || ::chmod(name.constData(), 0600) != 0) {
        *error = QStringLiteral("Cannot hand the socket %1 to its user").arg(path);
        server->close();
        return false;
    }
    return true;
}

} // namespace

SeatService::SeatService(SeatConfig config, ProcessControl& processes, QObject* parent)
    : QObject(parent), m_config(std::move(config)), m_processes(processes), m_server(new QLocalServer(this)),
      m_desktopServer(new QLocalServer(this)), m_group(m_config.desktopUid),
      m_state(Clock::current(), !m_config.desktopSocket.isEmpty(), gateSettle, m_config.gateGrace, restartTries,
          m_config.newDisplayServers),
      m_refusals(Clock::current()), m_closedClients(Clock::current()), m_unfreed(Clock::current())
{
    if (!m_config.display.isEmpty() && !m_config.displayAuthority.isEmpty())
        m_displayAccess = std::make_unique<seat::DisplayAccess>(m_config.display, m_config.displayAuthority);
    connect(m_server, &QLocalServer::newConnection, this, &SeatService::serve);
    connect(m_desktopServer, &QLocalServer::newConnection, this, &SeatService::serveDesktop);
    m_pool.setMaxThreadCount(8);
}

SeatService::~SeatService()
{
    // A guard round still running uses what is about to go.
    m_pool.clear();
    m_pool.waitForDone();
}

bool SeatService::listen(const QString& path, QString* error)
{
    // The client's socket last: once the client may call, the desktop's gate can call too.
    if (!m_config.desktopSocket.isEmpty()
        && !listenOn(m_desktopServer, m_config.desktopSocket, m_config.desktopUid, m_config.desktopGid, error))
        return false;
    if (!listenOn(m_server, path, m_config.clientUid, m_config.clientGid, error)) {
        m_desktopServer->close();
        return false;
    }
    m_path = path;
    auto* guarding = new QTimer(this);
    connect(guarding, &QTimer::timeout, this, [this] {
        keepListening();
        if (m_state.guardRoundStarts())
            m_pool.start([this] {
                guard();
                m_state.guardRoundEnded();
            });
    });
    guarding->start(guardEvery);
    if (m_displayAccess) {
        auto* probing = new QTimer(this);
        connect(probing, &QTimer::timeout, this, &SeatService::probeDisplay);
        probing->start(std::chrono::seconds(1));
    }
    if (!m_config.desktopSocket.isEmpty() && !m_config.displayRestart.isEmpty()) {
        auto* watching = new QTimer(this);
        connect(watching, &QTimer::timeout, this, &SeatService::watchGate);
        watching->start(std::chrono::seconds(1));
    }
    return true;
}

void SeatService::probeDisplay()
{
    if (m_probing.exchange(true))
        return;
    m_pool.start([this] {
        const int number = seat::DisplayAccess::numberOf(m_config.display);
        const bool taken = seat::DisplayAccess::abstractNameTaken(number);
        const bool answered = !taken && seat::DisplayAccess::serverAnswers(number);
        m_state.displayAnswered(answered);
        if (!answered && !m_displaySilent.exchange(true))
            qWarning("ZorvaneSeat: %s: the computer is out of order until it answers",
                taken ? qPrintable(QStringLiteral("another user than root listens at the name the clients of %1 try "
                                                  "first").arg(QString::fromLatin1(m_config.display)))
                      : qPrintable(QStringLiteral("no X server answers on %1").arg(QString::fromLatin1(m_config.display))));
        else if (answered && m_displaySilent.exchange(false))
            qWarning("ZorvaneSeat: the X server on %s answers again", m_config.display.constData());
        m_probing = false;
    });
}

void SeatService::keepListening()
{
    // A server whose accept failed (no descriptor left) has stopped listening; its socket is made anew.
    QString error;
    if (!m_server->isListening() && !listenOn(m_server, m_path, m_config.clientUid, m_config.clientGid, &error))
        qWarning("ZorvaneSeat: %s", qPrintable(error));
    if (!m_config.desktopSocket.isEmpty() && !m_desktopServer->isListening()
        && !listenOn(m_desktopServer, m_config.desktopSocket, m_config.desktopUid, m_config.desktopGid, &error))
        qWarning("ZorvaneSeat: %s", qPrintable(error));
}

void SeatService::watchGate()
{
    // Until a gate stands, the display is kept free for the display manager's next server.
    if (!m_gateSocket)
        freeTheDisplay();
    const seat::SeatState::Watch watch = m_state.watched(gateAwayRuns());
    if (watch == seat::SeatState::Watch::GaveUp)
        qWarning("ZorvaneSeat: %d restarts of the display manager brought no session for %s back: the computer is out "
                 "of order until one comes back, and the restarts go on every %d seconds",
            restartTries, qPrintable(m_config.desktopUser), int(2 * m_config.gateGrace.count() / 1000));
    if (watch != seat::SeatState::Watch::Restart)
        return;
    m_pool.start([this] {
        restartDisplayManager();
        m_state.restartMade();
    });
}

bool SeatService::gateAwayRuns() const
{
    const seat::ProcessId last = m_state.gateAway();
    return last.pid != 0 && seat::startOf(last.pid) == last.start && isTheGate(last.pid);
}

void SeatService::restartDisplayManager()
{
    const QString command = m_config.displayRestart.join(QLatin1Char(' '));
    qWarning("ZorvaneSeat: the display manager's session for %s is gone: its programs end and the display manager is "
             "restarted (%s)",
        qPrintable(m_config.desktopUser), qPrintable(command));
    // Nothing of the customer's lives on under the greeter, nor into the session logged in anew.
    const QByteArray ended = endAll();
    if (ended != "OK\n")
        qWarning("ZorvaneSeat: %s", ended.trimmed().constData());
    // A restart now would end the session that came back.
    if (!m_state.restartStillDue()) {
        qWarning("ZorvaneSeat: the display manager's session for %s came back by itself: no restart",
            qPrintable(m_config.desktopUser));
        return;
    }
    freeTheDisplay();
    QProcess restart;
    restart.setProcessChannelMode(QProcess::ForwardedChannels);
    restart.start(m_config.displayRestart.first(), m_config.displayRestart.mid(1));
    if (!restart.waitForFinished(int(restartLimit.count())) || restart.exitStatus() != QProcess::NormalExit
        || restart.exitCode() != 0) {
        restart.kill();
        restart.waitForFinished(1000);
        qWarning("ZorvaneSeat: the display manager's restart (%s) failed", qPrintable(command));
    }
}

void SeatService::freeTheDisplay()
{
    // A lock of the workstation's display that no X server holds (another user's, made the moment the last server
    // ended) would have the display manager start the next one on another display.
    if (m_config.display.isEmpty())
        return;
    const std::lock_guard lock(m_displayFreeing);
    QStringList failed;
    const QStringList freed =
        seat::freeDisplay(seat::DisplayAccess::numberOf(m_config.display), QStringLiteral("/tmp"), &failed);
    if (!freed.isEmpty())
        qWarning("ZorvaneSeat: %s held no X server: removed, so that the display manager starts its X server on %s again",
            qPrintable(freed.join(QStringLiteral(", "))), m_config.display.constData());
    if (!failed.isEmpty() && m_unfreed.due(0))
        qWarning("ZorvaneSeat: %s could not be freed for the display manager's X server on %s (said once a minute)",
            qPrintable(failed.join(QStringLiteral(", "))), m_config.display.constData());
}

void SeatService::serve()
{
    while (QLocalSocket* socket = m_server->nextPendingConnection()) {
        uid_t caller = 0;
        if (!peer(socket->socketDescriptor(), &caller) || !admits(caller)) {
            socket->abort();
            socket->deleteLater();
            continue;
        }
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        // A caller that sends nothing, or whose request outlasts its limit, is cut off.
        auto* limit = new QTimer(socket);
        limit->setObjectName(QStringLiteral("limit"));
        limit->setSingleShot(true);
        connect(limit, &QTimer::timeout, socket, [socket] {
            socket->abort();
            socket->deleteLater();
        });
        limit->start(silentLimit);
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] { handle(socket); });
        // The request may have come with the connection.
        QMetaObject::invokeMethod(this, [this, guard = QPointer<QLocalSocket>(socket)] {
            if (guard)
                handle(guard);
        }, Qt::QueuedConnection);
    }
}

void SeatService::serveDesktop()
{
    while (QLocalSocket* socket = m_desktopServer->nextPendingConnection())
        takeGate(socket);
}

void SeatService::takeGate(QLocalSocket* socket)
{
    uid_t caller = 0;
    pid_t pid = 0;
    const bool known = peer(socket->socketDescriptor(), &caller, &pid) && caller == m_config.desktopUid && pid > 1;
    // Read about the pid, then found to be still the caller: what was read is the caller's.
    const seat::PidHandle handle = known ? seat::PidHandle::ofPeer(socket->socketDescriptor(), pid) : seat::PidHandle(0);
    const quint64 start = known ? seat::startOf(pid) : 0;
    const bool managers = handle.valid() && isADisplayManagersGate(pid) && seat::programOf(pid) == m_config.gateProgram
        && handle.alive() && seat::startOf(pid) == start;
    const bool gate = managers && onTheDisplay(pid);
    // The display manager's, but on another display: the workstation's is taken from it, and the computer is out of
    // order until the display manager is back there.
    if (managers && !gate)
        m_state.gateOnAnotherDisplay();
    const seat::SeatState::GateCall call =
        gate ? m_state.gateConnected({pid, start}) : seat::SeatState::GateCall::Second;
    if (!gate || call == seat::SeatState::GateCall::Second) {
        // Said once a minute for each cause: a caller may knock thousands of times a second.
        const Refused cause = gate ? Refused::SecondGate
            : managers              ? Refused::AnotherDisplay
            : known && !handle.valid() ? Refused::Untied
                                       : Refused::NoGate;
        if (m_refusals.due(int(cause)))
            qWarning("ZorvaneSeat: the caller %lld on the desktop socket is %s: cut off (said once a minute)",
                qlonglong(pid), cause == Refused::SecondGate ? "a second gate"
                    : cause == Refused::AnotherDisplay
                    ? qPrintable(QStringLiteral("the display manager's gate on the display %1, not on the workstation's "
                                                "%2 (a lock file of %2 kept the display manager from it): the computer "
                                                "is out of order, and the display manager is brought back on %2")
                                     .arg(QString::fromLocal8Bit(seat::environmentOf(pid, "DISPLAY")),
                                         QString::fromLocal8Bit(m_config.display)))
                    : cause == Refused::Untied
                    ? "not found holding its connection (gone, or the kernel gives neither the peer's pidfd nor "
                      "its socket diagnostics)"
                    : "not the display manager's gate");
        socket->abort();
        socket->deleteLater();
        return;
    }
    // The gate calls again while its last call is still being closed, or the one told to end has not gone yet:
    // that one is over.
    if (m_gateSocket) {
        QLocalSocket* last = std::exchange(m_gateSocket, nullptr);
        last->abort();
        last->deleteLater();
    }
    m_gateSocket = socket;
    connect(socket, &QLocalSocket::disconnected, this, [this, socket] { dropGate(socket); });
    connect(socket, &QLocalSocket::readyRead, this, [this, socket] { adoptChild(socket); });
    // One whose session started while a customer's programs ran ends at once: its server may be his.
    endReachedServer();
    releaseWaiting();
}

void SeatService::endReachedServer()
{
    if (m_gateSocket && m_state.serverToEnd()) {
        qWarning("ZorvaneSeat: the X server of the display manager's session for %s served a customer: that session is "
                 "told to end, so that the display manager starts a new server",
            qPrintable(m_config.desktopUser));
        freeTheDisplay();
        m_gateSocket->write("END\n");
        // One that stays (stopped, or kept by the customer's limits) is ended with its session.
        QTimer::singleShot(toldLimit, this, [this, told = m_state.gate()] {
            if (m_state.toldGateOverdue(told))
                qWarning("ZorvaneSeat: the display manager's session %lld for %s was told to end and still runs after "
                         "%lld seconds: it is ended with its X server",
                    told.pid, qPrintable(m_config.desktopUser), qlonglong(toldLimit.count() / 1000));
        });
    } else if (!m_gateSocket && m_state.awayGateToEnd()) {
        qWarning("ZorvaneSeat: the display manager's session for %s, whose X server served a customer, did not call "
                 "again to be told to end: it is ended with its X server",
            qPrintable(m_config.desktopUser));
        freeTheDisplay();
    }
}

void SeatService::dropGate(QLocalSocket* socket)
{
    if (!socket || socket != m_gateSocket)
        return;
    m_gateSocket = nullptr;
    m_state.gateGone();
    socket->abort();
    socket->deleteLater();
    // Its X server ends with it: the display is kept for the next one.
    freeTheDisplay();
}

void SeatService::releaseWaiting()
{
    // One desktop per customer, started by the display manager's gate alone.
    if (m_gateSocket && m_state.goDue())
        m_gateSocket->write("GO\n");
}

void SeatService::adoptChild(QLocalSocket* socket)
{
    if (socket != m_gateSocket)
        return;
    if (!socket->canReadLine()) {
        if (socket->bytesAvailable() > maxRequest)
            dropGate(socket);
        return;
    }
    const QList<QByteArray> words = socket->readLine(maxRequest + 1).trimmed().split(' ');
    const std::optional<seat::ProcessId> released = m_state.adoptable();
    const seat::ProcessId gate = released.value_or(seat::ProcessId{});
    bool ok = false;
    const qint64 child = words.value(1).toLongLong(&ok);
    // Only the gate let go, about its own child running as the desktop user, which goes into the customer's group
    // before it may go on: all it starts is in there. The BEGIN that waits for it may have given up meanwhile.
    const bool adopted = released && words.size() == 2 && words[0] == "CHILD" && ok && child > 1
        && seat::startOf(gate.pid) == gate.start && seat::parentOf(child) == gate.pid && ownedByDesktop(child)
        && (m_group.adopt(child) || m_group.base().isEmpty()) && m_state.childAdopted();
    if (!adopted) {
        qWarning("ZorvaneSeat: the desktop %lld of the gate %lld could not be moved into the customer's group", child,
            gate.pid);
        dropGate(socket);
        return;
    }
    socket->write("OK\n");
}

void SeatService::handle(QLocalSocket* socket)
{
    if (socket->property("answered").toBool())
        return;
    if (!socket->canReadLine()) {
        if (socket->bytesAvailable() > maxRequest) {
            socket->abort();
            socket->deleteLater();
        }
        return;
    }
    socket->setProperty("answered", true);
    if (auto* limit = socket->findChild<QTimer*>(QStringLiteral("limit")))
        limit->start(answerLimit);
    const QByteArray line = socket->readLine(maxRequest + 1).trimmed();
    // Made on a worker, so a request that waits (a settings write, the end of many processes) holds up nobody.
    m_pool.start([this, line, guard = QPointer<QLocalSocket>(socket)] {
        const QByteArray reply = answer(line);
        QMetaObject::invokeMethod(this, [guard, reply] {
            if (!guard || guard->state() != QLocalSocket::ConnectedState)
                return;
            guard->write(reply);
            guard->disconnectFromServer();
        }, Qt::QueuedConnection);
    });
}

bool SeatService::ownedByDesktop(qint64 pid) const
{
    return seat::runsAs(pid, m_config.desktopUid);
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
                reply += QByteArray::number(entry.pid) + ' ' + entry.exeName.toUtf8().toPercentEncoding() + '\n';
        return reply;
    }
    if (verb == "END" && words.size() == 2)
        return endOne(words[1]);
    if (verb == "ENDALL" && words.size() == 1)
        return endAll();
    if (verb == "BEGIN" && words.size() == 1)
        return begin();
    if (verb == "KEY" && words.size() == 3)
        return writeKey(QString::fromLatin1(words[1]), words[2]);
    if (verb == "LOGOFF" && words.size() == 1)
        return logOff();
    if (verb == "ORDER" && words.size() == 1)
        return m_state.outOfOrder() ? refusal(seat::SeatState::Begin::OutOfOrder) : QByteArray("OK\n");
    return no(QStringLiteral("unknown request"));
}

QByteArray SeatService::endOne(const QByteArray& word)
{
    bool ok = false;
    const qint64 pid = word.toLongLong(&ok);
    auto handle = std::make_shared<seat::PidHandle>(ok ? seat::askToEnd(pid, m_config.desktopUid) : seat::PidHandle(0));
    if (!handle->valid())
        return no(QStringLiteral("not a process of the desktop user"));
    // The SIGKILL after the grace goes through the same pidfd, so it reaches this process or none.
    QMetaObject::invokeMethod(this, [this, handle] {
        QTimer::singleShot(endGrace, this, [handle] {
            if (handle->alive())
                handle->signal(SIGKILL);
        });
    }, Qt::QueuedConnection);
    return "OK\n";
}

bool SeatService::runAsDesktop(const QString& program, const QStringList& arguments, std::chrono::milliseconds limit,
    QProcess::ProcessChannelMode channels, const QByteArray& input)
{
    QProcessEnvironment env;
    env.insert(QStringLiteral("HOME"), m_config.desktopHome);
    env.insert(QStringLiteral("USER"), m_config.desktopUser);
    env.insert(QStringLiteral("PATH"), QStringLiteral("/usr/bin:/bin"));
    const QString runtime = QStringLiteral("/run/user/%1").arg(m_config.desktopUid);
    if (QFileInfo::exists(runtime + QStringLiteral("/bus"))) {
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime);
        env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), QStringLiteral("unix:path=%1/bus").arg(runtime));
    } else if (QFileInfo::exists(runtime)) {
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime);
    }
    for (const QString& pair : m_config.desktopEnvironment) {
        const qsizetype eq = pair.indexOf(QLatin1Char('='));
        if (eq > 0)
            env.insert(pair.left(eq), pair.mid(eq + 1));
    }
    QProcess process;
    process.setProcessChannelMode(channels);
    process.setProcessEnvironment(env);
    process.setWorkingDirectory(QStringLiteral("/"));
    // As the desktop user, on that user's own settings and services, and as nobody else.
    process.start(QStringLiteral("/usr/bin/setpriv"),
        QStringList{QStringLiteral("--reuid=%1").arg(m_config.desktopUid),
            QStringLiteral("--regid=%1").arg(m_config.desktopGid), QStringLiteral("--init-groups"), QStringLiteral("--"),
            program}
            + arguments);
    if (!input.isEmpty() && process.waitForStarted(int(limit.count())))
        process.write(input);
    process.closeWriteChannel();
    // A session bus that never answers holds the program, not the helper.
    if (!process.waitForFinished(int(limit.count())) || process.exitStatus() != QProcess::NormalExit
        || process.exitCode() != 0) {
        process.kill();
        process.waitForFinished(1000);
        return false;
    }
    return true;
}

seat::UserIds SeatService::desktopIds() const
{
    return seat::UserIds::of(m_config.desktopUser, m_config.desktopUid, m_config.desktopGid, m_config.subuidFile);
}

bool SeatService::startedByTheDisplayManager(qint64 pid) const
{
    // The display manager's session process, root's, forks the desktop user's session; a process the customer
    // starts has a parent of his (or init, once that ended), and is in his group; one that a login he let in
    // starts (ssh, su) has that login's process for a parent, which is not the display manager's.
    const qint64 parent = seat::parentOf(pid);
    if (parent <= 1 || m_group.holds(pid))
        return false;
    const seat::PidHandle held(parent);
    return seat::runsAsRoot(parent) && m_config.displayManagers.contains(seat::programOf(parent)) && held.alive()
        && seat::parentOf(pid) == parent;
}

bool SeatService::isTheGate(qint64 pid) const
{
    return isADisplayManagersGate(pid) && onTheDisplay(pid);
}

bool SeatService::onTheDisplay(qint64 pid) const
{
    if (m_config.display.isEmpty())
        return true;
    const int number = seat::DisplayAccess::numberOf(m_config.display);
    return number >= 0 && seat::DisplayAccess::numberOf(seat::environmentOf(pid, "DISPLAY")) == number;
}

bool SeatService::isADisplayManagersGate(qint64 pid) const
{
    if (m_config.desktopSocket.isEmpty() || !seat::runsAs(pid, m_config.desktopUid))
        return false;
    const QString program = seat::programOf(pid);
    // On its way: the display manager's session script, which becomes the gate.
    if (program != m_config.gateProgram)
        return startedByTheDisplayManager(pid);
    // The program file itself, whatever name it was reached by, is root's and written by nobody else.
    struct stat st {};
    const QByteArray exe = QFile::encodeName(QStringLiteral("/proc/%1/exe").arg(pid));
    return ::stat(exe.constData(), &st) == 0 && st.st_uid == 0 && (st.st_mode & (S_IWGRP | S_IWOTH)) == 0
        && startedByTheDisplayManager(pid);
}

bool SeatService::spares(qint64 pid) const
{
    seat::Candidate process;
    process.helpers = seat::descendsFrom(pid, ::getpid());
    // A process is known by its id and its start, both read from /proc.
    process.id = {pid, seat::startOf(pid)};
    process.displayManagers = !process.helpers && isTheGate(pid) && seat::startOf(pid) == process.id.start;
    process.elsewhere = !process.helpers && !process.displayManagers && isADisplayManagersGate(pid)
        && seat::startOf(pid) == process.id.start;
    process.age = std::chrono::milliseconds(
        (seat::ticksSinceBoot() - process.id.start) * 1000 / quint64(::sysconf(_SC_CLK_TCK)));
    return m_state.spares(process);
}

QByteArray SeatService::endAll()
{
    if (m_config.desktopUid == 0 || m_config.desktopUid == m_config.clientUid)
        return no(QStringLiteral("no desktop user to act on"));
    const seat::Deadline deadline = std::chrono::steady_clock::now() + endAllDeadline;
    const bool onPutBack = m_state.endAllStarted();
    // Once nothing of the customer's runs and nothing of his stands at the names the display manager writes, its
    // next session may start: the seat says so once this end is over.
    const auto ended = qScopeGuard([this] {
        m_state.endAllFinished();
        QMetaObject::invokeMethod(this, [this] { endReachedServer(); }, Qt::QueuedConnection);
    });
    std::unique_lock sweep(m_sweep, deadline);
    if (!sweep.owns_lock())
        return no(QStringLiteral("some processes of the desktop user could not be ended"));
    // The customer's X access first: the server closes every client that came with his cookie, whoever runs it (a
    // friend's program he gave a copy), and takes it no more. One not revoked still has his programs end and his
    // files put back, and his server ends with them.
    const bool revoked = !m_displayAccess || m_displayAccess->revoke();
    if (!revoked)
        qWarning("ZorvaneSeat: the X access of the last customer of %s could not be revoked",
            qPrintable(m_config.desktopUser));
    const auto spare = [this](qint64 pid) { return spares(pid); };
    const bool programsFound = seat::anyProcessOf(desktopIds(), spare);
    if (programsFound)
        m_state.serverReached();
    // The customer's group first (whatever forks in there ends at once), then every process of that user and its
    // subordinate ids left outside it: none is kept, but the helper's own runs as that user and the display
    // manager's gate (stopped with the rest, and let go on).
    const bool grouped = m_group.endAll(deadline);
    const int swept = seat::endEveryProcessOf(desktopIds(), spare, deadline);
    if (!grouped || swept < 0) {
        qWarning("ZorvaneSeat: some processes of %s could not be ended at the end of a session",
            qPrintable(m_config.desktopUser));
        return no(QStringLiteral("some processes of the desktop user could not be ended"));
    }
    const seat::SeatState::Sweep toPutBack = m_state.sweepDone(seat::ticksSinceBoot(), programsFound, onPutBack);
    sweep.unlock();
    if (toPutBack.startNow)
        startReset();
    // The guard keeps the user's processes away while the files are put back.
    if (!m_state.awaitReset(toPutBack.reset, deadline))
        return no(m_state.resetRuns() ? QString::fromLatin1(seat::resetStillRuns)
                                      : QStringLiteral("the desktop user's files could not all be put back"));
    if (!revoked)
        return no(QStringLiteral("the customer's X access could not be revoked"));
    return "OK\n";
}

void SeatService::startReset()
{
    // A sweep that came while a reset ran has the next one follow it at once.
    m_pool.start([this] {
        while (m_state.resetFinished(resetHome())) {
        }
        QMetaObject::invokeMethod(this, [this] { endReachedServer(); }, Qt::QueuedConnection);
    });
}

QByteArray SeatService::begin()
{
    using Begin = seat::SeatState::Begin;
    const seat::Deadline deadline = std::chrono::steady_clock::now() + endAllDeadline;
    // An end of a session under way, and its reset, decide whether this one may begin; one still under way at the
    // deadline is the answer.
    if (!m_state.awaitSettled(deadline))
        return refusal(m_state.answerToBegin());
    // A guard round under way ends before the answer, so it cannot take the customer's first programs.
    std::unique_lock sweep(m_sweep, deadline);
    if (!sweep.owns_lock())
        return no(QStringLiteral("the helper is busy ending the desktop user's programs"));
    // Asked again: an ENDALL may have come meanwhile.
    const Begin answer = m_state.beginAsked();
    if (answer != Begin::Start)
        return refusal(answer);
    // Whatever the last customer made of his copy of the cookie, the desktop gets a cookie of its own, before any
    // gate (this one, or one that calls meanwhile) is let go.
    if (!writeDisplayAuthority())
        qWarning("ZorvaneSeat: the X server's cookie could not be written for %s", qPrintable(m_config.desktopUser));
    m_state.desktopPrepared();
    sweep.unlock();
    QMetaObject::invokeMethod(this, [this] { releaseWaiting(); }, Qt::QueuedConnection);
    const seat::SeatState::Started started =
        m_state.awaitDesktop(std::min(deadline, std::chrono::steady_clock::now() + desktopStartLimit));
    if (started == seat::SeatState::Started::Yes)
        return "OK\n";
    if (started == seat::SeatState::Started::Failed) {
        // The gate that did not answer loses its standing; one that called since keeps its own.
        QMetaObject::invokeMethod(this, [this] {
            if (m_state.gateFailed())
                dropGate(m_gateSocket);
        }, Qt::QueuedConnection);
        qWarning("ZorvaneSeat: the desktop of %s did not start within %lld seconds", qPrintable(m_config.desktopUser),
            qlonglong(desktopStartLimit.count() / 1000));
    }
    return no(QStringLiteral("the customer's desktop did not start"));
}

QByteArray SeatService::refusal(seat::SeatState::Begin answer)
{
    using Begin = seat::SeatState::Begin;
    switch (answer) {
    case Begin::Begun:
        return "OK\n";
    case Begin::ResetRuns:
        return no(QString::fromLatin1(seat::resetStillRuns));
    case Begin::FilesNotPutBack:
        return no(QStringLiteral("the desktop user's files are not put back"));
    case Begin::OutOfOrder:
        return no(QString::fromLatin1(seat::outOfOrder));
    case Begin::NoGate:
        return no(QStringLiteral("no desktop waits: the display manager is being brought back"));
    case Begin::Start:
        break;
    }
    return no(QStringLiteral("the customer's desktop did not start"));
}

bool SeatService::writeDisplayAuthority()
{
    if (m_config.displayAuthority.isEmpty())
        return true;
    // The customer's own, or none: never the server's, which no end of a session could take back.
    const QByteArray cookie = m_displayAccess ? m_displayAccess->grant() : QByteArray();
    return writeDesktopAuthority(cookie) && !cookie.isEmpty();
}

QString SeatService::desktopAuthority() const
{
    return QFileInfo(m_config.desktopSocket.isEmpty() ? m_path : m_config.desktopSocket).absolutePath()
        + QLatin1Char('/') + QLatin1String(seat::desktopAuthorityName);
}

bool SeatService::writeDesktopAuthority(const QByteArray& cookie)
{
    // A new file each time, in root's folder, which nobody else writes: the name is never a link or a file of the
    // customer's, and what he linked of the last one is never written again.
    const QFileInfo path(desktopAuthority());
    const QByteArray folder = QFile::encodeName(path.absolutePath());
    const QByteArray name = QFile::encodeName(path.fileName());
    const int dir = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    const auto closeDir = qScopeGuard([dir] {
        if (dir >= 0)
            ::close(dir);
    });
    struct stat st {};
    if (dir < 0 || ::fstat(dir, &st) != 0 || st.st_uid != ::geteuid() || (st.st_mode & (S_IWGRP | S_IWOTH)) != 0)
        return false;
    if (::unlinkat(dir, name.constData(), 0) != 0 && errno != ENOENT)
        return false;
    const int fd = ::openat(dir, name.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0)
        return false;
    qsizetype written = 0;
    while (written < cookie.size()) {
        const ssize_t n = ::write(fd, cookie.constData() + written, size_t(cookie.size() - written));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        written += n;
    }
    const bool ok = written == cookie.size() && ::fchown(fd, m_config.desktopUid, m_config.desktopGid) == 0;
    ::close(fd);
    return ok;
}

bool SeatService::resetHome()
{
    // A FUSE mount of the customer's, its program ended, answers nothing: nothing below it, nor the folder it is
    // on, could be removed.
    const QList<QByteArray> mounts = seat::takeDownFuseMountsOf(m_config.desktopUid);
    for (const QByteArray& point : mounts)
        qWarning("ZorvaneSeat: the mount %s of %s could not be taken down", point.constData(),
            qPrintable(m_config.desktopUser));
    if (m_config.homeTemplate.isEmpty())
        return mounts.isEmpty();
    // The user's subordinate ids may own files too, which go with the user's.
    QStringList arguments{m_config.homeTemplate};
    for (const auto& [first, count] : desktopIds().ranges)
        arguments << QStringLiteral("%1:%2").arg(first).arg(count);
    // What stays, it names in the log.
    bool ok = runAsDesktop(m_config.homeReset, arguments, resetLimit, QProcess::ForwardedErrorChannel)
        && mounts.isEmpty();
    // Outside what the user may write himself: root's to remove.
    ok = seat::removeMailboxOf(m_config.desktopUser.toLocal8Bit(), m_config.desktopUid) && ok;
    if (!ok)
        qWarning("ZorvaneSeat: the home and temporary files of %s could not all be put back",
            qPrintable(m_config.desktopUser));
    // The lock-down keys lived in the settings that went with the home.
    QMap<QString, QString> keys;
    {
        const std::lock_guard lock(m_keysMutex);
        keys = m_keys;
    }
    for (auto it = keys.cbegin(); it != keys.cend(); ++it)
        if (!setKey(it.key(), it.value())) {
            qWarning("ZorvaneSeat: the lock-down key %s was not written again", qPrintable(it.key()));
            ok = false;
        }
    return ok;
}

void SeatService::guard()
{
    std::unique_lock sweep(m_sweep, std::try_to_lock);
    if (!sweep.owns_lock() || !m_state.locked() || m_config.desktopUid == 0 || m_config.desktopUid == m_config.clientUid)
        return;
    // A server that does not answer would hold each round, and the sweep with it, until the exchange's limit.
    if (m_state.displayAnswers())
        guardDisplay();
    const auto spare = [this](qint64 pid) { return spares(pid); };
    const seat::UserIds ids = desktopIds();
    if (!seat::anyProcessOf(ids, spare))
        return;
    const int ended = seat::endEveryProcessOf(ids, spare, std::chrono::steady_clock::now() + endAllDeadline);
    if (ended < 0)
        qWarning("ZorvaneSeat: programs of %s started under the lock could not be ended",
            qPrintable(m_config.desktopUser));
    else if (ended > 0)
        qWarning("ZorvaneSeat: ended %d programs of %s started under the lock", ended, qPrintable(m_config.desktopUser));
}

void SeatService::guardDisplay()
{
    if (!m_displayAccess)
        return;
    // What hears the display under the lock hears the next customer's password: only the lock (the client's user),
    // root and the display manager's greeter stay, however they came (a cookie made from the customer's, a host
    // let in) and whenever.
    const auto keeps = [this](qint64 pid) {
        if (seat::runsAsRoot(pid) || seat::runsAs(pid, m_config.clientUid))
            return true;
        const qint64 parent = seat::parentOf(pid);
        return !seat::runsAs(pid, m_config.desktopUid) && parent > 1 && seat::runsAsRoot(parent)
            && m_config.displayManagers.contains(seat::programOf(parent));
    };
    const int closed = m_displayAccess->closeClientsBut(keeps);
    if (closed > 0 && m_closedClients.due(0))
        qWarning("ZorvaneSeat: closed %d clients of the X server on %s under the lock, neither the lock's nor root's "
                 "(said once a minute)",
            closed, m_config.display.constData());
}

QByteArray SeatService::writeKey(const QString& policyName, const QByteArray& value)
{
    const QString key = GSettingsLockDown::keyFor(policyName);
    bool ok = false;
    const int number = value.toInt(&ok);
    if (key.isEmpty() || !ok)
        return no(QStringLiteral("no lock-down key for this value"));
    const QString text = number == 1 ? QStringLiteral("true") : QStringLiteral("false");
    if (!setKey(key, text)) {
        qWarning("ZorvaneSeat: the lock-down key %s was not written", qPrintable(key));
        return no(QStringLiteral("the desktop's settings refused the key"));
    }
    const std::lock_guard lock(m_keysMutex);
    m_keys.insert(key, text);
    return "OK\n";
}

bool SeatService::setKey(const QString& key, const QString& value)
{
    return runAsDesktop(QStringLiteral("/usr/bin/gsettings"),
        {QStringLiteral("set"), QStringLiteral("org.gnome.desktop.lockdown"), key, value});
}

QByteArray SeatService::logOff()
{
    QDBusConnection bus = QDBusConnection::systemBus();
    if (!bus.isConnected())
        return no(QStringLiteral("no system bus"));
    QDBusMessage call = QDBusMessage::createMethodCall(QStringLiteral("org.freedesktop.login1"),
        QStringLiteral("/org/freedesktop/login1"), QStringLiteral("org.freedesktop.login1.Manager"),
        QStringLiteral("TerminateUser"));
    call << uint(m_config.desktopUid);
    const QDBusMessage reply = bus.call(call, QDBus::Block, int(keyLimit.count()));
    return reply.type() == QDBusMessage::ReplyMessage ? QByteArray("OK\n") : no(reply.errorMessage());
}

} // namespace cafe
