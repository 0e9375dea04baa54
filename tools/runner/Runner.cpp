#include "tools/runner/Runner.h"

#include "client/session/ClientEngine.h"
#include "common/Clock.h"
#include "platform/bond/Bond.h"
#include "platform/process/LinuxProcessControl.h"
#include "platform/seat/SeatClient.h"
#include "client/core/ClientSettings.h"
#include "common/SettingsStore.h"
#include "platform/LongestWait.h"
#include "tools/runner/SeatOrder.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QHostInfo>
#include <QLockFile>
#include <QTextStream>
#include <QThreadPool>

#include <atomic>
#include <optional>
#include <csignal>
#include <thread>
#include <vector>

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

namespace cafe {

Runner::Runner(Clock& clock, ProcessControl& processes, ClientProbe probe, SessionEnd endSession,
               QString clientProgram, QStringList clientArguments, std::chrono::milliseconds unansweredLimit,
               QObject* parent)
    : QObject(parent)
    , m_processes(processes)
    , m_probe(std::move(probe))
    , m_endSession(std::move(endSession))
    , m_program(std::move(clientProgram))
    , m_arguments(std::move(clientArguments))
{
    m_check = clock.every(CheckInterval, [this] { check(); });
    m_quiet = clock.once(QuietPeriod, [this] { quietEnded(); });
    m_quiet->stop();
    m_unanswered = clock.once(unansweredLimit, [this] { unansweredTooLong(); });
    m_unanswered->stop();
    m_endWait = clock.once(SessionEndLimit, [] {});
    m_endWait->stop();
    m_clientEndLook = clock.every(CheckInterval, [this] { lookForClientEnd(); });
    m_clientEndLook->stop();
    m_clientEndWait = clock.once(ClientEndLimit, [this] {
        QTextStream(stderr) << "ZorvaneRunner: ZorvaneClient has not ended within "
                            << ClientEndLimit.count() / 1000 << " seconds of the runner's end\n";
        m_clientEndLook->stop();
        Q_EMIT closed();
    });
    m_clientEndWait->stop();
}

Runner::~Runner() = default;

std::chrono::milliseconds Runner::defaultUnansweredLimit()
{
    return longestStatementWait() + AnswerMargin;
}

void Runner::close()
{
    if (m_closed)
        return;
    m_closed = true;
    m_check->stop();
    m_quiet->stop();
    m_unanswered->stop();
    m_endWait->stop();
    Q_EMIT closed();
}

void Runner::terminate()
{
    if (m_closed)
        return;
    const qint64 living = livingClient();
    m_closed = true;
    m_check->stop();
    m_quiet->stop();
    m_unanswered->stop();
    m_endWait->stop();
    if (living == 0) {
        Q_EMIT closed();
        return;
    }
    m_processes.terminate(living);
    m_clientEndLook->start();
    m_clientEndWait->start();
}

void Runner::lookForClientEnd()
{
    if (livingClient() != 0)
        return;
    m_clientEndLook->stop();
    m_clientEndWait->stop();
    Q_EMIT closed();
}

qint64 Runner::livingClient()
{
    const qint64 holder = m_probe.livingClient();
    if (m_started != 0 && !m_probe.startedLives(m_started))
        m_started = 0;
    return holder != 0 ? holder : m_started;
}

void Runner::check()
{
    if (m_closed)
        return;
    const qint64 living = livingClient();
    if (m_closed) // the look may deliver a close that was on its way
        return;
    if (living != 0) {
        m_clientSeen = true;
        // A client that lives is never joined by a second one, whether it answers or not.
        if (m_probe.answers()) {
            m_unanswered->stop();
        } else if (!m_unanswered->isEnabled() || living != m_silentClient) {
            m_silentClient = living;
            m_unanswered->start();
        }
        return;
    }
    m_unanswered->stop();
    if (!m_sessionEnded && m_clientSeen && m_endSession) {
        m_sessionEnded = m_endSession();
        m_endWait->start();
    }
    if (m_sessionEnded) {
        if (!m_sessionEnded() && m_endWait->isEnabled())
            return;
        if (!m_sessionEnded())
            QTextStream(stderr) << "ZorvaneRunner: the end of the customer's session takes too long; the client "
                                   "starts meanwhile\n";
        m_sessionEnded = nullptr;
        m_endWait->stop();
    }
    startClient();
}

void Runner::startClient()
{
    // A failed start is tried again after the quiet period like any other.
    ++m_starts;
    m_clientSeen = true;
    m_started = m_processes.start(m_program, m_arguments);
    m_check->stop();
    m_quiet->start();
}

void Runner::quietEnded()
{
    if (!m_closed)
        m_check->start(); // the next look comes one interval later
}

void Runner::unansweredTooLong()
{
    if (m_closed || livingClient() != m_silentClient)
        return;
    // Ended first; the next look after its end ends the customer's session and starts the new client.
    QTextStream(stderr) << "ZorvaneRunner: ZorvaneClient (process " << m_silentClient << ") has not answered for "
                        << m_unanswered->interval().count() / 1000 << " seconds and is ended\n";
    m_processes.terminate(m_silentClient);
}

namespace {

constexpr int AnswerWaitMs = 1000;

// The client as this runner's own child: its id stays taken until the runner has reaped it, so a look at the
// started client never meets another process that took its id. Listing and ending go to the process control.
class OwnChildren final : public ProcessControl {
public:
    explicit OwnChildren(ProcessControl& processes) : m_processes(processes) {}

    qint64 start(const QString& program, const QStringList& arguments, QString* error = nullptr,
                 const QString& = {}) override
    {
        QList<QByteArray> texts {QFile::encodeName(program)};
        for (const QString& argument : arguments)
            texts.append(argument.toLocal8Bit());
        std::vector<char*> argv;
        for (QByteArray& text : texts)
            argv.push_back(text.data());
        argv.push_back(nullptr);
        posix_spawnattr_t attributes;
        posix_spawnattr_init(&attributes);
        sigset_t none;
        sigemptyset(&none);
        posix_spawnattr_setsigmask(&attributes, &none);
        posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK);
        pid_t pid = 0;
        const int failed = ::posix_spawn(&pid, argv.front(), nullptr, &attributes, argv.data(), environ);
        posix_spawnattr_destroy(&attributes);
        if (failed != 0) {
            if (error)
                *error = QStringLiteral("%1 could not be started").arg(program);
            return 0;
        }
        return pid;
    }
    QList<ProcessEntry> processes() override { return m_processes.processes(); }
    bool terminate(qint64 pid) override { return m_processes.terminate(pid); }
    qint64 ownPid() const override { return m_processes.ownPid(); }

    // Reaps the child once it has ended.
    static bool lives(qint64 pid)
    {
        int status = 0;
        return ::waitpid(static_cast<pid_t>(pid), &status, WNOHANG) == 0;
    }

private:
    ProcessControl& m_processes;
};

// The end of the customer's session when a client is replaced: the session closed in the database as at a
// killed client's next start, and the desktop user's programs ended by the seat helper, both at once. The
// database is asked on a thread of its own, so a hanging server holds up neither the watch nor the sweep.
class CustomerSessionEnd {
public:
    std::function<bool()> begin()
    {
        struct State {
            std::atomic_bool closed {false};
            bool swept = false;
        };
        auto state = std::make_shared<State>();
        std::thread([state, computer = QHostInfo::localHostName()] {
            QString error;
            if (!client::ClientEngine::closeLeftSessions(computer, &error))
                QTextStream(stderr) << "ZorvaneRunner: the customer's session could not be closed: " << error << '\n';
            state->closed = true;
        }).detach();
        if (m_seat.available()) {
            m_seat.endDesktopPrograms([state](bool ended) {
                if (!ended)
                    QTextStream(stderr) << "ZorvaneRunner: the seat helper did not put the customer's desktop back\n";
                state->swept = true;
            });
        } else {
            state->swept = true;
        }
        return [state] { return state->closed && state->swept; };
    }

private:
    SeatClient m_seat;
};

std::chrono::milliseconds unansweredLimit(const QStringList& arguments)
{
    const qsizetype at = arguments.indexOf(QStringLiteral("--unanswered-ms"));
    bool ok = false;
    const int ms = at > 0 && at + 1 < arguments.size() ? arguments.at(at + 1).toInt(&ok) : 0;
    return ok && ms > 0 ? std::chrono::milliseconds(ms) : Runner::defaultUnansweredLimit();
}

} // namespace

int runRunner(QCoreApplication& app)
{
    // Only another runner's watch is a reason to end without failing; a runner that cannot watch fails, so that its
    // service manager and the staff learn of it.
    const auto fail = [](const QString& text) {
        QTextStream(stderr) << "ZorvaneRunner cannot watch the client: " << text << '\n';
        return 1;
    };
    const QString runtime = bond::folder();
    if (runtime.isEmpty())
        return fail(QStringLiteral("it has no runtime folder of its own"));
    QDir().mkpath(runtime);
    const QString lockPath = QDir(runtime).filePath(QStringLiteral("ZorvaneRunner.lock"));
    QLockFile lock(lockPath);
    // The client starts a runner at each start, so the one a runner's own client starts finds the watch taken:
    // that is the workstation working as it should, and it ends without a word.
    const bool fromClient = app.arguments().contains(QString::fromLatin1(bond::RunnerFromClient));
    const auto alreadyRuns = [fromClient] {
        if (!fromClient)
            QTextStream(stderr) << "ZorvaneRunner: this workstation already runs (its client is watched by the "
                                   "ZorvaneRunner started first); nothing else to start\n";
        return 0;
    };
    if (!lock.tryLock(0)) {
        if (lock.error() == QLockFile::LockFailedError)
            return alreadyRuns();
        return fail(QStringLiteral("its lock %1 cannot be taken").arg(lockPath));
    }

    bond::TerminationSignal termination;
    bool terminated = false;
    const auto early = QObject::connect(&termination, &bond::TerminationSignal::received, [&] { terminated = true; });

    bond::PresenceServer presence;
    presence.setAcceptsMessages(true);
    QString error;
    if (!presence.listen(QString::fromLatin1(bond::RunnerName), &error)) {
        if (!bond::isPresent(QString::fromLatin1(bond::RunnerName)))
            return fail(error);
        return alreadyRuns();
    }

    SystemClock clock;
    LinuxProcessControl processes(clock);
    OwnChildren children(processes);
    CustomerSessionEnd sessionEnd;
    const QString clientName = QString::fromLatin1(bond::ClientName);
    const QString client = QDir(QCoreApplication::applicationDirPath()).filePath(clientName);
    ClientProbe probe {[&presence, clientName] {
                           presence.handlePending();
                           return bond::LifeLock::holder(clientName);
                       },
                       [clientName] { return bond::answers(clientName, AnswerWaitMs); }, &OwnChildren::lives};
    Runner runner(clock, children, std::move(probe), [&sessionEnd] { return sessionEnd.begin(); }, client, {},
                  unansweredLimit(app.arguments()));

    // The counter sees a computer whose display manager's session did not come back, which the client, without an X
    // server then, cannot tell it; each look on a thread of its own, so that neither the helper nor the database
    // holds up the watch.
    SeatClient orderSeat;
    const QString computer = QHostInfo::localHostName();
    const QString section = QStringLiteral("Workstation");
    const QString key = QStringLiteral("OutOfOrder");
    SeatOrder order(SeatOrder::Io{[computer](bool inOrder) {
            return client::ClientEngine::setComputerInOrder(computer, inOrder, OutOfOrderBy::Seat);
        },
        [&] { return SettingsStore::readSetting(QString::fromLatin1(bond::RunnerName), section, key) == QLatin1String("1"); },
        [&](bool hold) {
            SettingsStore::saveSetting(QString::fromLatin1(bond::RunnerName), section, key, hold ? QStringLiteral("1") : QString());
        }});
    QThreadPool looks;
    looks.setMaxThreadCount(1);
    const auto orderLook = clock.every(Runner::SeatOrderInterval, [&] {
        if (looks.activeThreadCount() == 0)
            looks.start([&] {
                if (const std::optional<bool> inOrder = orderSeat.seatInOrder())
                    order.seen(*inOrder);
            });
    });

    QObject::disconnect(early);
    // Direct: a close read during a look ends the watch before that look starts a client.
    QObject::connect(&presence, &bond::PresenceServer::closeRequested, &runner, &Runner::close);
    QObject::connect(&termination, &bond::TerminationSignal::received, &runner, &Runner::terminate);
    QObject::connect(&runner, &Runner::closed, &app, &QCoreApplication::quit, Qt::QueuedConnection);
    if (terminated)
        runner.terminate();
    const int exitCode = app.exec();
    orderLook->stop();
    looks.waitForDone();
    return exitCode;
}

} // namespace cafe
