#pragma once

#include "balance/core/BalanceData.h"
#include "common/Clock.h"

#include <QHostAddress>
#include <QObject>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QUdpSocket;

namespace cafe::balance {

// The messages of the peer protocol, spelled as the other cafes expect them.
namespace Msg {
inline QString queryStatus() { return QStringLiteral(":QUERY_STATUS:"); }
inline QString querySettings() { return QStringLiteral(":QUERY_SETTINGS:"); }
inline QString commandReset() { return QStringLiteral(":COMAMND_RESET:"); }
inline QString idle() { return QStringLiteral(":IDLE:"); }
inline QString waitingSchedule() { return QStringLiteral(":WAITING_SCHEDULE:"); }
inline QString waitingConnections() { return QStringLiteral(":WAITING_CONNECTIONS:"); }
inline QString collectingData() { return QStringLiteral(":COLLECTING_DATA:"); }
inline QString collectingDataOk() { return QStringLiteral(":COLLECTING_DATA_OK:"); }
inline QString compactingDatabase() { return QStringLiteral(":COMPACTING_DATABASE:"); }
inline QString ftpDeleting() { return QStringLiteral(":FTP_DELETING:"); }
inline QString ftpUploading() { return QStringLiteral(":FTP_UPLOADING:"); }
inline QString ftpUploadOk() { return QStringLiteral(":FTP_UPLOAD_OK:"); }
inline QString ftpDownloading() { return QStringLiteral(":FTP_DOWNLOADING"); }
inline QString mergeDatabases() { return QStringLiteral(":MERGE_DATABASES:"); }
inline QString balancing() { return QStringLiteral(":BALANCING:"); }
inline QString waitingCleanup() { return QStringLiteral(":WAITING_CLEANUP:"); }
inline QString cleanup() { return QStringLiteral(":CLEANUP:"); }
inline QString ok() { return QStringLiteral(":OK:"); }
inline QString error() { return QStringLiteral(":ERROR:"); }
inline QString reset() { return QStringLiteral(":RESET:"); }
inline QString errorCompacting() { return QStringLiteral(":ERROR_COMPACTING_DATABASE_"); }
inline QString errorFtpDownload() { return QStringLiteral(":ERROR_FTP_DOWNLOAD:"); }
inline QString errorMerge() { return QStringLiteral(":ERROR_MERGE_DATABASE:"); }
inline QString errorCleanUp() { return QStringLiteral(":ERROR_CLEAN_UP:"); }
inline QString errorLine() { return QString(47, u'!'); }
// Sent to a peer once its file is merged: how far its rows were taken. The peer keeps offering the rest.
// The file's generation follows when it has one; a peer of an earlier version takes only the two marks, and it is
// sent only to a cafe whose file has a generation.
inline QString received(const ReceivedRows& taken)
{
    const QString marks = QStringLiteral(":RECEIVED: %1 %2").arg(taken.users).arg(taken.accounts);
    return taken.generation == 0 ? marks : marks + QStringLiteral(" %1").arg(taken.generation);
}
// The newest such message among a peer's messages; none when it sent none.
std::optional<ReceivedRows> receivedOf(const QStringList& messages);
} // namespace Msg

// Socket states as the barrier and the cafes view read them: 0 closed, 1 open.
enum class SocketState { Closed = 0, Open = 1 };

struct PeerConnection {
    NetworkCafe Cafe;
    QStringList Messages; // oldest first
    QUdpSocket* Socket = nullptr;
    bool Pending = false;
    bool Failed = false;
};

enum class BarrierResult { Passed, GaveUp, Reset };

// The UDP side of one cafe: a listening socket on its address and Port, one send socket per peer bound to
// its address and Port + i, the incoming messages per peer and the barrier. Every wait runs on the clock as a
// continuation; nothing here runs a nested event loop.
class PeerProtocol : public QObject {
    Q_OBJECT
public:
    explicit PeerProtocol(Clock& clock, QObject* parent = nullptr);
    ~PeerProtocol() override;

    void setLocalCafe(const NetworkCafe& cafe) { m_local = cafe; }
    const NetworkCafe& localCafe() const { return m_local; }
    QString localStatus() const { return m_status; }
    void setLocalStatus(const QString& status);
    // The four settings lines, made when they are sent.
    void setSettingsLines(std::function<QStringList()> lines) { m_settingsLines = std::move(lines); }

    // Appends a connection; throws BalanceError for a port or address that is not usable.
    void ConnectCafe(const NetworkCafe& cafe);
    bool SendToCafe(int index, const QString& message);
    void BroadcastToCafes(const QString& message);
    void sendSettingsLines(int index);
    // Sends the block of 47 "!", code, source, description, 47 "!" (without source and description when short).
    void reportError(int index, const QString& code, const QString& source, const QString& description, bool shortBlock);
    void reportErrorToAll(const QString& code, const QString& source, const QString& description);
    void ResetNetworkConnections();
    // One datagram as it came in; taken only from the configured address of the cafe its prefix names.
    void MessageHandler(const QByteArray& datagram, const QHostAddress& from);

    int connectionCount() const { return int(m_connections.size()); }
    const PeerConnection& connection(int index) const { return m_connections.at(size_t(index)); }
    PeerConnection& connection(int index) { return m_connections.at(size_t(index)); }
    SocketState sendSocketState(int index) const;
    SocketState listenState() const;
    quint16 sendPort(int index) const;

    // The barrier: waits until every peer's newest messages show the cafe's own status at the time of each
    // pass. timeoutSeconds 0: no time-out. `done` runs once; a barrier still running is abandoned by
    // ResetNetworkConnections (it then finds no connection and gives up).
    void QueryStatus(int timeoutSeconds, std::function<void(BarrierResult)> done);
    bool barrierRunning() const { return m_barrier != nullptr; }

Q_SIGNALS:
    // The whole datagram of a stored message, for the message window.
    void messageStored(const QString& datagram);
    void statusChanged(const QString& status);
    void connectionsChanged();

private:
    struct Barrier;
    void readListen();
    void bindListen();
    void barrierStep();
    void WaitSeconds(int seconds, std::function<void()> then);
    void finishBarrier(BarrierResult result);
    static QByteArray encode(const QString& cafeId, const QString& message);

    Clock& m_clock;
    NetworkCafe m_local;
    QString m_status;
    std::function<QStringList()> m_settingsLines;
    QUdpSocket* m_listen = nullptr;
    std::vector<PeerConnection> m_connections;
    std::unique_ptr<Barrier> m_barrier;
    std::unique_ptr<Timer> m_wait;
};

} // namespace cafe::balance
