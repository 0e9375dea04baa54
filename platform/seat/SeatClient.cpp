/*
 * Speaks to the seat helper over a local socket, with a connection of its own for each request.
 * request() does the talking for the other methods: it sends one line, reads until the helper
 * closes the connection and splits the reply into verdict, reason and lines. Questions asked in
 * place run it on the calling thread; keys, the session's start and the end of the desktop's
 * programs go to a pool of one thread and keep their order. Their results are posted back through
 * m_caller to the thread that made the client, which needs a running event loop to get them.
 */
#include "platform/seat/SeatClient.h"

#include "platform/lockdown/GSettingsLockDown.h"
#include "platform/process/ProcessControl.h"

#include <QDeadlineTimer>
#include <QLocalSocket>
#include <QObject>
#include <QThreadPool>

#include <algorithm>

namespace cafe {

namespace seat {

QString socketPath()
{
    const QString configured = qEnvironmentVariable("CAFE_SEAT_SOCKET");
    // A variable that is set but empty counts as not set.
    return configured.isEmpty() ? QStringLiteral("/run/zorvane/seat.sock") : configured;
}

} // namespace seat

SeatClient::SeatClient(QString socket)
    : m_socket(std::move(socket)), m_caller(std::make_unique<QObject>()), m_queue(std::make_unique<QThreadPool>())
{
    m_queue->setMaxThreadCount(1); // one at a time, in the order queued
    // A negative timeout keeps the idle thread instead of ending it.
    m_queue->setExpiryTimeout(-1);
}

SeatClient::~SeatClient()
{
    // Set before the wait, so that a repeated ENDALL is not sent again. The queued work uses this
    // object and m_caller, so it has to be over before the members go; a result posted but not yet
    // delivered is dropped with m_caller.
    m_closing = true;
    finishQueued();
}

void SeatClient::finishQueued()
{
    m_queue->waitForDone();
}

seat::Answer SeatClient::request(const QByteArray& line, std::chrono::milliseconds limit)
{
    seat::Answer answer;
    const QDeadlineTimer deadline(limit);
    // Connecting and reading share one limit: of 1500 ms, a connect that took 400 leaves 1100. It
    // is kept at 0 or above because Qt takes -1 as a wait without end.
    const auto left = [&deadline] { return int(std::max<qint64>(0, deadline.remainingTime())); };
    QLocalSocket socket;
    socket.connectToServer(m_socket);
    if (!socket.waitForConnected(left())) {
        answer.reason = QStringLiteral("The seat helper does not answer: %1").arg(socket.errorString());
        return answer;
    }
    socket.write(line + '\n');
    socket.flush();
    QByteArray reply;
    while (socket.state() == QLocalSocket::ConnectedState && !deadline.hasExpired() && socket.waitForReadyRead(left()))
        reply += socket.readAll();
    // Takes what came in together with the close, after which the loop no longer runs.
    reply += socket.readAll();
    // The closed connection marks the end of an answer. While it is open the reply may be cut
    // short, so it is dropped even if it begins with OK.
    if (socket.state() == QLocalSocket::ConnectedState) {
        answer.reason = QStringLiteral("The seat helper did not answer in time");
        return answer;
    }
    QList<QByteArray> lines = reply.split('\n');
    // The last line break leaves an empty piece: OK, break, a, break gives OK, a and an empty one.
    // An empty reply gives just that piece and so ends with no lines.
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    if (lines.isEmpty()) {
        answer.reason = QStringLiteral("The seat helper gave no answer");
        return answer;
    }
    const QByteArray head = lines.takeFirst();
    answer.ok = head == "OK";
    // NO busy gives the reason busy; a first line of another form is passed on whole.
    if (!answer.ok)
        answer.reason = QString::fromUtf8(head.startsWith("NO ") ? head.mid(3) : head);
    answer.lines = lines;
    return answer;
}

bool SeatClient::available()
{
    return request("USER").ok;
}

std::optional<bool> SeatClient::seatInOrder()
{
    const seat::Answer answer = request("ORDER");
    // Only these two answers say something about the seat; a timeout or another refusal leaves it
    // unknown.
    if (answer.ok || answer.reason == QLatin1String(seat::outOfOrder))
        return answer.ok;
    return std::nullopt;
}

QList<ProcessEntry> SeatClient::desktopProcesses()
{
    QList<ProcessEntry> list;
    const seat::Answer answer = request("LIST");
    for (const QByteArray& line : answer.lines) {
        const qsizetype blank = line.indexOf(' ');
        bool ok = false;
        const qint64 pid = line.left(blank).toLongLong(&ok);
        // A line is a process id, a blank and the percent-encoded name: 1234 my%20app is process
        // 1234, my app. Without a blank, left(-1) gives the whole line, which may well be a
        // number, hence the second check.
        if (!ok || blank < 0)
            continue;
        ProcessEntry entry;
        entry.pid = pid;
        entry.exeName = QString::fromUtf8(QByteArray::fromPercentEncoding(line.mid(blank + 1)));
        entry.ownUser = true;
        list.append(entry);
    }
    return list;
}

bool SeatClient::simple(const QByteArray& line, QString* error, std::chrono::milliseconds limit)
{
    const seat::Answer answer = request(line, limit);
    // On success the caller's text is left as it was.
    if (!answer.ok && error)
        *error = answer.reason;
    return answer.ok;
}

bool SeatClient::endProcess(qint64 pid, QString* error)
{
    return simple("END " + QByteArray::number(pid), error);
}

bool SeatClient::applyKey(const QString& policyName, qint32 value)
{
    // A value the desktop has no key for is no failure.
    if (GSettingsLockDown::keyFor(policyName).isEmpty())
        return false;
    const QByteArray line = "KEY " + policyName.toLatin1() + ' ' + QByteArray::number(value);
    // The caller has long gone on when the answer comes, so a failure is only logged.
    m_queue->start([this, line] {
        const seat::Answer answer = request(line, queuedLimit);
        if (!answer.ok)
            qWarning("The lock-down key of %s was not written: %s", line.constData(), qPrintable(answer.reason));
    });
    return true;
}

void SeatClient::queueAnswered(QByteArray line, std::chrono::milliseconds limit, const char* failure,
    std::function<void(bool)> done)
{
    QObject* caller = m_caller.get();
    // The failure text is captured as a bare pointer and has to outlive the queue, as a string
    // literal does.
    m_queue->start([this, caller, line, limit, failure, done] {
        const seat::Answer answer = request(line, limit);
        const bool ok = answer.ok;
        if (!ok)
            qWarning("%s: %s", failure, qPrintable(answer.reason));
        if (done)
            QMetaObject::invokeMethod(caller, [done, ok] { done(ok); }, Qt::QueuedConnection);
    });
}

void SeatClient::endDesktopPrograms(std::function<void(bool)> done)
{
    QObject* caller = m_caller.get();
    m_queue->start([this, caller, done] {
        // Counts from when the request's turn comes, not from when it was queued.
        const QDeadlineTimer limit(endAllLimit);
        seat::Answer answer = request("ENDALL", endAllLimit);
        // The helper's reason says what failed: the programs, or the files.
        if (!answer.ok)
            qWarning("The customer's desktop was not put back: %s", qPrintable(answer.reason));
        // Reports the first answer; those of the repeats below are not passed on.
        if (done)
            QMetaObject::invokeMethod(caller, [done, ok = answer.ok] { done(ok); }, Qt::QueuedConnection);
        // A reset that goes on: an end asked meanwhile waits for it (within the helper's limit) and is answered as
        // soon as it has ended, and what is queued next runs then.
        while (!answer.ok && answer.reason == QLatin1String(seat::resetStillRuns) && !m_closing && !limit.hasExpired())
            answer = request("ENDALL", std::chrono::milliseconds(limit.remainingTime()));
    });
}

void SeatClient::beginSession(std::function<void(bool)> begun)
{
    queueAnswered("BEGIN", queuedLimit, "The seat helper did not take the session's start", std::move(begun));
}

bool SeatClient::logOff(QString* error)
{
    // The end of the desktop session: the helper's own limit for logind, and a little more.
    return simple("LOGOFF", error, std::chrono::milliseconds(4000));
}

} // namespace cafe
