#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>

class QObject;
class QThreadPool;

namespace cafe {

struct ProcessEntry;

// The workstation's seat helper: a small service of the system, run as root, through which a client that runs
// as an OS user of its own reaches the customer's desktop user, with only the rights the client needs there:
// list and end that user's processes, write its lock-down keys and log it off. The helper checks the caller's
// user on its socket and acts on the desktop user it was configured with, never on another.
namespace seat {

// Where the helper listens unless CAFE_SEAT_SOCKET names another socket.
QString socketPath();

// The helper's reason when the end of the desktop user's programs answered before the reset of that user's files
// (which goes on) had ended.
inline constexpr char resetStillRuns[] = "the desktop user's files are still being put back";
// Its reason when the display manager's restarts brought no session for the desktop user back.
inline constexpr char outOfOrder[] = "no desktop waits: the display manager brought none back, the computer is out of order";

// One request and its answer: "OK" or "NO <reason>" on the first line, then the answer's lines.
struct Answer {
    bool ok = false;
    QString reason;
    QList<QByteArray> lines;
};

} // namespace seat

// A request made in place waits at most `waitLimit`; the lock-down keys and the end of the desktop user's
// programs, which may take the helper seconds, are queued instead: they run in order on a thread of their own,
// and the window thread never waits for them.
class SeatClient {
public:
    static constexpr std::chrono::milliseconds waitLimit{1500};
    static constexpr std::chrono::milliseconds queuedLimit{15000};
    // The end of the desktop user's programs puts that user's files back too, which takes long for a large home.
    static constexpr std::chrono::milliseconds endAllLimit{180000};

    explicit SeatClient(QString socket = seat::socketPath());
    // Waits for what is still queued (the keys of an unlock at the end).
    ~SeatClient();
    SeatClient(const SeatClient&) = delete;
    SeatClient& operator=(const SeatClient&) = delete;

    const QString& socket() const { return m_socket; }
    // Whether a helper answers on the socket.
    bool available();
    // Whether the display manager's session is there or on its way back: false once the helper gave up bringing it
    // back (the computer is out of order), none when the helper did not answer.
    std::optional<bool> seatInOrder();
    // The desktop user's processes, each marked as one the client acts on.
    QList<ProcessEntry> desktopProcesses();
    bool endProcess(qint64 pid, QString* error = nullptr);
    // Queued; true once queued, false for a value the desktop has no key for.
    bool applyKey(const QString& policyName, qint32 value);
    // Queued after the keys before it: every program of the desktop user ends, the desktop's too, and that user's
    // files are put back. `done` runs on the calling thread with whether all of it was done; an answer that did not
    // come within `endAllLimit` is a no. A reset that goes on past the helper's answer holds what is queued next
    // until it has ended (within `endAllLimit`), so that the next end (the client's next try) learns at once that
    // the files are back.
    void endDesktopPrograms(std::function<void(bool)> done);
    // Queued: a customer's session begins, so the helper lets the desktop user's new programs run. `begun` runs on
    // the calling thread with whether the helper answered OK within `queuedLimit`.
    void beginSession(std::function<void(bool)> begun);
    bool logOff(QString* error = nullptr);

    seat::Answer request(const QByteArray& line, std::chrono::milliseconds limit = waitLimit);
    // Waits until every queued request has its answer.
    void finishQueued();

private:
    // Queued; `done` runs on the calling thread with whether the answer was OK.
    void queueAnswered(QByteArray line, std::chrono::milliseconds limit, const char* failure,
        std::function<void(bool)> done);
    bool simple(const QByteArray& line, QString* error, std::chrono::milliseconds limit = waitLimit);

    QString m_socket;
    std::atomic_bool m_closing{false};
    std::unique_ptr<QObject> m_caller;
    std::unique_ptr<QThreadPool> m_queue;
};

} // namespace cafe
