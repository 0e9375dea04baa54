/*
 * Exchanges short text messages with the other cafes over UDP and lets a run wait until its peers
 * have reached the same status. ConnectCafe() adds a peer with its own send socket, while a single
 * listening socket feeds MessageHandler(), which answers queries itself and stores the rest under
 * the peer that sent it. QueryStatus() starts the barrier, which queries one peer after another
 * and reads those stored messages, step by step on the clock. The Pending and Failed flags of each
 * connection carry the result, and finishBarrier() hands it to the caller.
 */
#include "balance/net/PeerProtocol.h"

#include "balance/core/BalanceError.h"

#include <QNetworkDatagram>
#include <QUdpSocket>

namespace cafe::balance {

// Walks from the newest message to the oldest and returns the first that parses fully. From
// ":RECEIVED: 12 7 3" it takes users 12, accounts 7 and generation 3; ":RECEIVED: 12 x" is passed
// over and the search goes on with older messages.
std::optional<ReceivedRows> Msg::receivedOf(const QStringList& messages)
{
    // The prefix is cut from a message made by received() itself, so both stay in step: the first
    // word, ":RECEIVED:", and the space after it.
    const QString prefix = received({}).section(u' ', 0, 0) + u' ';
    for (qsizetype i = messages.size() - 1; i >= 0; --i) {
        if (!messages.at(i).startsWith(prefix))
            continue;
        const QStringList marks = messages.at(i).mid(prefix.size()).split(u' ');
        bool usersOk = false;
        bool accountsOk = false;
        // Starts as true because a message with two marks carries no generation and is still
        // complete.
        bool generationOk = true;
        ReceivedRows taken;
        if (marks.size() == 2 || marks.size() == 3) {
            taken.users = marks.at(0).toLongLong(&usersOk);
            taken.accounts = marks.at(1).toLongLong(&accountsOk);
            if (marks.size() == 3)
                taken.generation = marks.at(2).toLongLong(&generationOk);
        }
        if (usersOk && accountsOk && generationOk)
            return taken;
    }
    return std::nullopt;
}

using namespace std::chrono_literals;

// The state of one barrier across its timer steps. start belongs to the whole barrier and serves
// the time-out, while index and answered count within one pass and go back to 0 for the next.
struct PeerProtocol::Barrier {
    QDateTime start;
    int timeoutSeconds = 0;
    std::function<void(BarrierResult)> done;
    int index = 0;
    int answered = 0;
};

PeerProtocol::PeerProtocol(Clock& clock, QObject* parent) : QObject(parent), m_clock(clock) {}

// The barrier is dropped without calling its done, so the owner hears nothing from a wait cut off
// by destruction.
PeerProtocol::~PeerProtocol()
{
    m_barrier.reset();
    m_wait.reset();
    ResetNetworkConnections();
}

void PeerProtocol::setLocalStatus(const QString& status)
{
    // Setting the same status again emits nothing, so listeners hear of real changes only.
    if (m_status == status)
        return;
    m_status = status;
    Q_EMIT statusChanged(status);
}

// Cafe A sending ":OK:" yields "<A>:OK:"; MessageHandler() takes the same prefix off again.
QByteArray PeerProtocol::encode(const QString& cafeId, const QString& message)
{
    return (QStringLiteral("<") + cafeId + QStringLiteral(">") + message).toUtf8();
}

// Accepts 1 to 65535 with blanks around it; "0", "70000" and "abc" all throw, and the text names
// the cafe so the wrong setting can be found.
static quint16 portOf(const QString& text, const QString& cafeId)
{
    bool ok = false;
    const int port = text.trimmed().toInt(&ok);
    if (!ok || port <= 0 || port > 65535)
        throw BalanceError(BalanceError::badArgument,
                           QStringLiteral("The Port \"%1\" of cafe %2 is not a port number.").arg(text, cafeId),
                           QStringLiteral("Network"));
    return quint16(port);
}

static QHostAddress addressOf(const QString& text, const QString& cafeId)
{
    QHostAddress address;
    if (!address.setAddress(text.trimmed()))
        throw BalanceError(BalanceError::badArgument,
                           QStringLiteral("The IPAddress \"%1\" of cafe %2 is not an address.").arg(text, cafeId),
                           QStringLiteral("Network"));
    return address;
}

// All checks come before the socket is made, so a throw leaves the existing connections as they
// were. The peer's port and address are parsed here only to be checked; SendToCafe() parses them
// again for each message.
void PeerProtocol::ConnectCafe(const NetworkCafe& cafe)
{
    const quint16 localPort = portOf(m_local.Port, m_local.CafeID);
    portOf(cafe.Port, cafe.CafeID);
    addressOf(cafe.IPAddress, cafe.CafeID);
    const QHostAddress localAddress = addressOf(m_local.IPAddress, m_local.CafeID);
    // Send ports follow the local port in the order of connecting: with local port 5000 the third
    // peer gets 5003. With 65534 the first peer gets 65535 and the second throws.
    const int number = connectionCount() + 1;
    if (localPort + number > 65535)
        throw BalanceError(BalanceError::badArgument, QStringLiteral("No port is left for cafe %1.").arg(cafe.CafeID),
                           QStringLiteral("Network"));

    PeerConnection connection;
    connection.Cafe = cafe;
    connection.Socket = new QUdpSocket(this);
    // Bound to this cafe's own address, so the peer sees the configured sender; a socket bound to every
    // address would send from 127.0.0.1 and collide with the other cafes' ports.
    connection.Socket->bind(localAddress, quint16(localPort + number), QAbstractSocket::DefaultForPlatform);
    QUdpSocket* socket = connection.Socket;
    connect(socket, &QUdpSocket::readyRead, socket, [socket] {
        while (socket->hasPendingDatagrams())
            socket->receiveDatagram(0); // datagrams to the send sockets are discarded
    });
    m_connections.push_back(std::move(connection));
    bindListen();
    Q_EMIT connectionsChanged();
}

void PeerProtocol::bindListen()
{
    // This runs after each new connection and does nothing once the socket is bound. If an earlier
    // bind failed, the next connection tries again with the same socket, whose signal is connected
    // only once.
    if (m_listen && m_listen->state() == QAbstractSocket::BoundState)
        return;
    if (!m_listen) {
        m_listen = new QUdpSocket(this);
        connect(m_listen, &QUdpSocket::readyRead, this, &PeerProtocol::readListen);
    }
    QHostAddress address;
    address.setAddress(m_local.IPAddress.trimmed());
    m_listen->bind(address, m_local.Port.trimmed().toUShort(), QAbstractSocket::DefaultForPlatform);
}

void PeerProtocol::readListen()
{
    // The pointer is tested on each round because handling a message emits signals, and a slot
    // that calls ResetNetworkConnections() sets it to null.
    while (m_listen && m_listen->hasPendingDatagrams()) {
        const QNetworkDatagram datagram = m_listen->receiveDatagram();
        if (!datagram.data().isEmpty())
            MessageHandler(datagram.data(), datagram.senderAddress());
    }
}

// Returns false for an index out of range, a missing socket, an unreadable address or a failed
// write. True means only that the datagram was handed over for sending; UDP does not tell whether
// it arrived.
bool PeerProtocol::SendToCafe(int index, const QString& message)
{
    if (index < 0 || index >= connectionCount())
        return false;
    const PeerConnection& peer = m_connections.at(size_t(index));
    QHostAddress address;
    if (!peer.Socket || !address.setAddress(peer.Cafe.IPAddress.trimmed()))
        return false;
    return peer.Socket->writeDatagram(encode(m_local.CafeID, message), address, peer.Cafe.Port.trimmed().toUShort())
        >= 0;
}

void PeerProtocol::BroadcastToCafes(const QString& message)
{
    for (int i = 0; i < connectionCount(); ++i)
        SendToCafe(i, message);
}

void PeerProtocol::sendSettingsLines(int index)
{
    if (!m_settingsLines)
        return;
    for (const QString& line : m_settingsLines())
        SendToCafe(index, line);
}

// Every line goes out as its own datagram and is stored by the peer as its own message. That is
// how a code equal to Msg::error() is found by the peer's barrier, which compares whole messages.
void PeerProtocol::reportError(int index, const QString& code, const QString& source, const QString& description,
                               bool shortBlock)
{
    SendToCafe(index, Msg::errorLine());
    SendToCafe(index, code);
    if (!shortBlock) {
        SendToCafe(index, source);
        SendToCafe(index, description);
    }
    SendToCafe(index, Msg::errorLine());
}

void PeerProtocol::reportErrorToAll(const QString& code, const QString& source, const QString& description)
{
    for (int i = 0; i < connectionCount(); ++i)
        reportError(i, code, source, description, false);
}

void PeerProtocol::ResetNetworkConnections()
{
    for (PeerConnection& peer : m_connections)
        delete peer.Socket;
    m_connections.clear();
    if (m_listen) {
        delete m_listen;
        m_listen = nullptr;
    }
    Q_EMIT connectionsChanged();
}

void PeerProtocol::MessageHandler(const QByteArray& datagram, const QHostAddress& from)
{
    const QString data = QString::fromUtf8(datagram);
    int sender = -1;
    for (int i = 0; i < connectionCount(); ++i) {
        // The closing bracket is part of the comparison, so "<AB>" is not taken for cafe A.
        if (data.startsWith(QStringLiteral("<") + m_connections[size_t(i)].Cafe.CafeID + QStringLiteral(">"))) {
            sender = i;
            break;
        }
    }
    if (sender < 0)
        return;
    PeerConnection& peer = m_connections[size_t(sender)];
    // Only the configured address of that cafe may speak for it.
    QHostAddress expected;
    // The tolerant comparison lets an IPv4 address match the same address in its IPv6-mapped form.
    if (!expected.setAddress(peer.Cafe.IPAddress.trimmed()) || !expected.isEqual(from, QHostAddress::TolerantConversion))
        return;
    // The 2 stands for the brackets: "<B>:OK:" loses 1 + 2 characters and leaves ":OK:".
    const QString message = data.mid(peer.Cafe.CafeID.size() + 2);
    if (message == Msg::queryStatus()) {
        SendToCafe(sender, m_status);
    } else if (message == Msg::commandReset()) {
        // A reset is passed on only by a cafe that is not yet in reset, and the status is set
        // before the broadcast. Without this check two cafes would send the command back and forth
        // without end.
        if (m_status != Msg::reset()) {
            setLocalStatus(Msg::reset());
            BroadcastToCafes(Msg::commandReset());
        }
    } else if (message == Msg::querySettings()) {
        sendSettingsLines(sender);
    } else {
        // Only messages that are not queries or commands get here, and these are what the barrier
        // and receivedOf() read later.
        peer.Messages.append(message);
        // A peer that could not fetch or merge our file must keep its rows for the next run.
        if (message == Msg::errorFtpDownload() || message == Msg::errorMerge())
            peer.Failed = true;
        Q_EMIT messageStored(data);
    }
}

SocketState PeerProtocol::sendSocketState(int index) const
{
    const QUdpSocket* socket = m_connections.at(size_t(index)).Socket;
    return socket && (socket->state() == QAbstractSocket::BoundState || socket->state() == QAbstractSocket::ConnectedState)
        ? SocketState::Open
        : SocketState::Closed;
}

SocketState PeerProtocol::listenState() const
{
    return m_listen && m_listen->state() == QAbstractSocket::BoundState ? SocketState::Open : SocketState::Closed;
}

quint16 PeerProtocol::sendPort(int index) const
{
    const QUdpSocket* socket = m_connections.at(size_t(index)).Socket;
    return socket ? socket->localPort() : 0;
}

// A new call replaces a barrier still running, whose done is then never called. Without
// connections it gives up at once, so done can run before this method returns.
void PeerProtocol::QueryStatus(int timeoutSeconds, std::function<void(BarrierResult)> done)
{
    m_wait.reset();
    m_barrier = std::make_unique<Barrier>();
    m_barrier->start = m_clock.now();
    m_barrier->timeoutSeconds = timeoutSeconds;
    m_barrier->done = std::move(done);
    if (connectionCount() == 0) {
        finishBarrier(BarrierResult::GaveUp);
        return;
    }
    // Each peer counts as pending until it matches, so giving up early also marks those that were
    // never reached.
    for (PeerConnection& peer : m_connections)
        peer.Pending = true;
    barrierStep();
}

// The window stays responsive during a wait: the rest runs on the clock when the seconds are over.
void PeerProtocol::WaitSeconds(int seconds, std::function<void()> then)
{
    m_wait = m_clock.once(std::chrono::seconds(seconds), std::move(then));
}

// One step of a pass: query peer `index` and look at its messages a second later.
void PeerProtocol::barrierStep()
{
    Barrier& b = *m_barrier;
    if (b.index < connectionCount()) {
        SendToCafe(b.index, Msg::queryStatus());
        WaitSeconds(1, [this] {
            Barrier& b = *m_barrier;
            const int i = b.index;
            if (i < connectionCount()) {
                PeerConnection& peer = m_connections[size_t(i)];
                if (sendSocketState(i) != SocketState::Open || listenState() != SocketState::Open) {
                    peer.Pending = true;
                    peer.Failed = true;
                }
                // Newest first: a newer reset wins over an older match, a later error over an answer.
                for (qsizetype m = peer.Messages.size() - 1; m >= 0; --m) {
                    const QString& message = peer.Messages.at(m);
                    if (message == Msg::reset()) {
                        // finishBarrier() destroys the barrier that b refers to, so the step must
                        // return right after it.
                        finishBarrier(BarrierResult::Reset);
                        return;
                    }
                    // An error does not stop the walk. With ":OK:" followed by a newer ":ERROR:"
                    // and the own status ":OK:", the peer is marked failed and still counts as
                    // answered.
                    if (message == Msg::error()) {
                        peer.Failed = true;
                    } else if (message == m_status) {
                        peer.Pending = false;
                        ++b.answered;
                        break;
                    } else {
                        peer.Pending = true;
                    }
                }
            }
            ++b.index;
            barrierStep();
        });
        return;
    }
    // End of a pass.
    int failed = 0;
    for (const PeerConnection& peer : m_connections)
        failed += peer.Failed ? 1 : 0;
    // When every peer has failed there is nobody to wait for. After ResetNetworkConnections() both
    // numbers are 0, which ends a barrier that was still querying.
    if (failed == connectionCount()) {
        finishBarrier(BarrierResult::GaveUp);
        return;
    }
    // Passing is held back for five seconds, in which peers that are still querying can get this
    // cafe's answer. The messages are not looked at again in that time.
    if (b.answered == connectionCount()) {
        WaitSeconds(5, [this] { finishBarrier(BarrierResult::Passed); });
        return;
    }
    // The time-out is tested only at the end of a pass, which takes one second per peer. With two
    // peers and 5 seconds, passes end after 2, 4 and 6 seconds, and the barrier gives up at 6.
    if (b.timeoutSeconds > 0 && b.start.secsTo(m_clock.now()) > b.timeoutSeconds) {
        finishBarrier(BarrierResult::GaveUp);
        return;
    }
    b.index = 0;
    b.answered = 0;
    barrierStep();
}

void PeerProtocol::finishBarrier(BarrierResult result)
{
    // Only giving up turns pending peers into failed ones; after a pass or a reset the flags stay
    // as they are.
    if (result == BarrierResult::GaveUp) {
        for (PeerConnection& peer : m_connections)
            if (peer.Pending)
                peer.Failed = true;
    }
    // The barrier is moved out before done is called, so barrierRunning() is already false there
    // and done may start the next barrier.
    std::unique_ptr<Barrier> barrier = std::move(m_barrier);
    // The timer that called us may be m_wait itself: keep it alive until we return.
    std::shared_ptr<Timer> keep(std::move(m_wait));
    if (barrier && barrier->done)
        barrier->done(result);
}

} // namespace cafe::balance
