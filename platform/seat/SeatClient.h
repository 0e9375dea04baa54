#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include <optional>

namespace cafe {

struct ProcessEntry;

// The workstation's seat helper: a small service of the system, run as root, through which a client that runs
// as an OS user of its own reaches the customer's desktop user, with only the rights the client needs there:
// list and end that user's processes, write its lock-down keys and log it off. The helper checks the caller's
// user on its socket and acts on the desktop user it was configured with, never on another.
namespace seat {

// Where the helper listens unless CAFE_SEAT_SOCKET names another socket.
QString socketPath();

// One request and its answer: "OK" or "NO <reason>" on the first line, then the answer's lines.
struct Answer {
    bool ok = false;
    QString reason;
    QList<QByteArray> lines;
};

} // namespace seat

class SeatClient {
public:
    explicit SeatClient(QString socket = seat::socketPath());

    const QString& socket() const { return m_socket; }
    // Whether a helper answers on the socket.
    bool available();
    // The desktop user's processes, each marked as one the client acts on.
    QList<ProcessEntry> desktopProcesses();
    bool endProcess(qint64 pid, QString* error = nullptr);
    bool applyKey(const QString& policyName, qint32 value, QString* error = nullptr);
    bool logOff(QString* error = nullptr);

    seat::Answer request(const QByteArray& line);

private:
    bool simple(const QByteArray& line, QString* error);

    QString m_socket;
};

} // namespace cafe
