#include "platform/seat/SeatClient.h"

#include "platform/process/ProcessControl.h"

#include <QLocalSocket>

namespace cafe {

namespace seat {

QString socketPath()
{
    const QString configured = qEnvironmentVariable("CAFE_SEAT_SOCKET");
    return configured.isEmpty() ? QStringLiteral("/run/zorvane/seat.sock") : configured;
}

} // namespace seat

namespace {
constexpr int waitMs = 10000;
} // namespace

SeatClient::SeatClient(QString socket) : m_socket(std::move(socket)) {}

seat::Answer SeatClient::request(const QByteArray& line)
{
    seat::Answer answer;
    QLocalSocket socket;
    socket.connectToServer(m_socket);
    if (!socket.waitForConnected(waitMs)) {
        answer.reason = QStringLiteral("The seat helper does not answer: %1").arg(socket.errorString());
        return answer;
    }
    socket.write(line + '\n');
    socket.flush();
    QByteArray reply;
    while (socket.state() == QLocalSocket::ConnectedState && socket.waitForReadyRead(waitMs))
        reply += socket.readAll();
    reply += socket.readAll();
    QList<QByteArray> lines = reply.split('\n');
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    if (lines.isEmpty()) {
        answer.reason = QStringLiteral("The seat helper gave no answer");
        return answer;
    }
    const QByteArray head = lines.takeFirst();
    answer.ok = head == "OK";
    if (!answer.ok)
        answer.reason = QString::fromUtf8(head.startsWith("NO ") ? head.mid(3) : head);
    answer.lines = lines;
    return answer;
}

bool SeatClient::available()
{
    return request("USER").ok;
}

QList<ProcessEntry> SeatClient::desktopProcesses()
{
    QList<ProcessEntry> list;
    const seat::Answer answer = request("LIST");
    for (const QByteArray& line : answer.lines) {
        const qsizetype blank = line.indexOf(' ');
        bool ok = false;
        const qint64 pid = line.left(blank).toLongLong(&ok);
        if (!ok || blank < 0)
            continue;
        ProcessEntry entry;
        entry.pid = pid;
        entry.exeName = QString::fromUtf8(line.mid(blank + 1));
        entry.ownUser = true;
        list.append(entry);
    }
    return list;
}

bool SeatClient::simple(const QByteArray& line, QString* error)
{
    const seat::Answer answer = request(line);
    if (!answer.ok && error)
        *error = answer.reason;
    return answer.ok;
}

bool SeatClient::endProcess(qint64 pid, QString* error)
{
    return simple("END " + QByteArray::number(pid), error);
}

bool SeatClient::applyKey(const QString& policyName, qint32 value, QString* error)
{
    return simple("KEY " + policyName.toLatin1() + ' ' + QByteArray::number(value), error);
}

bool SeatClient::logOff(QString* error)
{
    return simple("LOGOFF", error);
}

} // namespace cafe
