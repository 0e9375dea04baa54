#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

#include <chrono>
#include <functional>
#include <memory>

class QCoreApplication;

namespace cafe {

class Clock;
class Timer;
class ProcessControl;

// What the runner learns of the client: the process that lives as the client (it holds the client's life lock),
// whether that process still handles its events, and whether a process the runner started still lives (one that
// has not yet taken the lock, or hangs before it, counts as the client too).
struct ClientProbe {
    std::function<qint64()> livingClient; // 0 when no client process lives
    std::function<bool()> answers;
    std::function<bool(qint64)> startedLives;
};

// Ends the customer's session before a client replaces another: the session is closed in the database and the
// customer's programs end, so a program that held the display is gone when the next client opens it. Starts the
// end and answers a look that says when it is done.
using SessionEnd = std::function<std::function<bool()>()>;

// The watchdog: every 500 ms it looks for the client and, when none lives, starts it and then looks at nothing
// for 5 seconds. The pause is a quiet period on a timer, so a close request is handled at once. A client
// process that lives is never joined by a second one: one that stops answering for the unanswered limit (longer
// than the client may wait on one statement of its database, so a client waiting on a busy server is not lost
// with what it was booking) is ended (SIGTERM, then SIGKILL after its grace), and the next client starts once it
// is gone. A client that replaces another starts only after the customer's session has ended (or the end took
// longer than its limit: a lock must show even while the database hangs).
class Runner : public QObject {
    Q_OBJECT
public:
    static constexpr std::chrono::milliseconds CheckInterval {500};
    static constexpr std::chrono::milliseconds QuietPeriod {5000};
    // What a client that waits on nothing may take to answer on a busy machine.
    static constexpr std::chrono::milliseconds AnswerMargin {30000};
    // The client's window thread may wait on one statement as long as the data tier lets it, and then the margin.
    static std::chrono::milliseconds defaultUnansweredLimit();
    static constexpr std::chrono::milliseconds SessionEndLimit {20000};
    static constexpr std::chrono::milliseconds ClientEndLimit {10000};
    // How often the seat helper is asked whether the display manager's session came back (see SeatOrder).
    static constexpr std::chrono::milliseconds SeatOrderInterval {5000};

    Runner(Clock& clock, ProcessControl& processes, ClientProbe probe, SessionEnd endSession, QString clientProgram,
           QStringList clientArguments = {}, std::chrono::milliseconds unansweredLimit = defaultUnansweredLimit(),
           QObject* parent = nullptr);
    ~Runner() override;

    // Stops watching for good; no client is started afterwards.
    void close();
    // Ended from outside: stops watching and ends the living client too, since nothing would watch it any more.
    // `closed` comes once that client is gone, or after ClientEndLimit.
    void terminate();
    bool isClosed() const { return m_closed; }
    int starts() const { return m_starts; }

Q_SIGNALS:
    void closed();

private:
    void check();
    qint64 livingClient();
    void startClient();
    void quietEnded();
    void unansweredTooLong();
    void lookForClientEnd();

    ProcessControl& m_processes;
    ClientProbe m_probe;
    SessionEnd m_endSession;
    std::function<bool()> m_sessionEnded; // set while an end runs
    QString m_program;
    QStringList m_arguments;
    std::unique_ptr<Timer> m_check;
    std::unique_ptr<Timer> m_quiet;
    std::unique_ptr<Timer> m_unanswered;
    std::unique_ptr<Timer> m_endWait;
    std::unique_ptr<Timer> m_clientEndLook;
    std::unique_ptr<Timer> m_clientEndWait;
    qint64 m_started = 0; // the last client this runner started, while it lives
    qint64 m_silentClient = 0;
    bool m_clientSeen = false;
    bool m_closed = false;
    int m_starts = 0;
};

// The program: one instance per user (a lock file in the runtime folder), the name "ZorvaneRunner" held for
// the client's close message, SIGTERM, SIGINT and SIGHUP end it. `--unanswered-ms N` sets the unanswered limit.
// Returns the exit code.
int runRunner(QCoreApplication& app);

} // namespace cafe
