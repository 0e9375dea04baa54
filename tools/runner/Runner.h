#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

class QCoreApplication;

namespace cafe {

class Clock;
class Timer;
class ProcessControl;

// The watchdog: every 500 ms it looks for the client and, when it is absent, starts it and then looks at
// nothing for 5 seconds. The pause is a quiet period on a timer, so a close request is handled at once.
class Runner : public QObject {
    Q_OBJECT
public:
    static constexpr std::chrono::milliseconds CheckInterval {500};
    static constexpr std::chrono::milliseconds QuietPeriod {5000};

    Runner(Clock& clock, ProcessControl& processes, std::function<bool()> clientPresent, QString clientProgram,
           QStringList clientArguments = {}, QObject* parent = nullptr);
    ~Runner() override;

    // Stops watching for good; no client is started afterwards.
    void close();
    bool isClosed() const { return m_closed; }
    int starts() const { return m_starts; }

Q_SIGNALS:
    void closed();

private:
    void check();
    void quietEnded();

    ProcessControl& m_processes;
    std::function<bool()> m_clientPresent;
    QString m_program;
    QStringList m_arguments;
    std::unique_ptr<Timer> m_check;
    std::unique_ptr<Timer> m_quiet;
    bool m_closed = false;
    int m_starts = 0;
};

// The program: one instance per user (a lock file in the runtime folder), the name "ZorvaneRunner" held for
// the client's close message, SIGTERM ends it. Returns the exit code.
int runRunner(QCoreApplication& app);

} // namespace cafe
