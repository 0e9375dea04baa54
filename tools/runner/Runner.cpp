#include "tools/runner/Runner.h"

#include "common/Clock.h"
#include "platform/bond/Bond.h"
#include "platform/process/LinuxProcessControl.h"

#include <QCoreApplication>
#include <QDir>
#include <QLockFile>
#include <QTextStream>

namespace cafe {

Runner::Runner(Clock& clock, ProcessControl& processes, ClientProbe probe, QString clientProgram,
               QStringList clientArguments, std::chrono::milliseconds unansweredLimit, QObject* parent)
    : QObject(parent)
    , m_processes(processes)
    , m_probe(std::move(probe))
    , m_program(std::move(clientProgram))
    , m_arguments(std::move(clientArguments))
{
    m_check = clock.every(CheckInterval, [this] { check(); });
    m_quiet = clock.once(QuietPeriod, [this] { quietEnded(); });
    m_quiet->stop();
    m_unanswered = clock.once(unansweredLimit, [this] { unansweredTooLong(); });
    m_unanswered->stop();
}

Runner::~Runner() = default;

void Runner::close()
{
    if (m_closed)
        return;
    m_closed = true;
    m_check->stop();
    m_quiet->stop();
    m_unanswered->stop();
    Q_EMIT closed();
}

void Runner::check()
{
    if (m_closed)
        return;
    const qint64 living = m_probe.livingClient();
    if (m_closed) // the look may deliver a close that was on its way
        return;
    if (living != 0) {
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
    // A failed start is tried again after the quiet period like any other.
    ++m_starts;
    m_processes.start(m_program, m_arguments);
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
    if (m_closed || m_probe.livingClient() != m_silentClient)
        return;
    // Ended first; the next look after its end starts the new client.
    m_processes.terminate(m_silentClient);
}

namespace {

constexpr int AnswerWaitMs = 1000;

std::chrono::milliseconds unansweredLimit(const QStringList& arguments)
{
    const qsizetype at = arguments.indexOf(QStringLiteral("--unanswered-ms"));
    bool ok = false;
    const int ms = at > 0 && at + 1 < arguments.size() ? arguments.at(at + 1).toInt(&ok) : 0;
    return ok && ms > 0 ? std::chrono::milliseconds(ms) : Runner::UnansweredLimit;
}

} // namespace

int runRunner(QCoreApplication& app)
{
    // Only another runner's watch is a reason to end quietly; a runner that cannot watch fails, so that its service
    // manager and the staff learn of it.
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
    if (!lock.tryLock(0)) {
        if (lock.error() == QLockFile::LockFailedError)
            return 0; // another runner already watches
        return fail(QStringLiteral("its lock %1 cannot be taken").arg(lockPath));
    }

    bond::TerminationSignal termination;
    bool terminated = false;
    const auto early = QObject::connect(&termination, &bond::TerminationSignal::received, [&] { terminated = true; });

    bond::PresenceServer presence;
    presence.setAcceptsMessages(true);
    QString error;
    if (!presence.listen(QString::fromLatin1(bond::RunnerName), &error))
        return bond::isPresent(QString::fromLatin1(bond::RunnerName)) ? 0 : fail(error);

    SystemClock clock;
    LinuxProcessControl processes(clock);
    const QString clientName = QString::fromLatin1(bond::ClientName);
    const QString client = QDir(QCoreApplication::applicationDirPath()).filePath(clientName);
    ClientProbe probe {[&presence, clientName] {
                           presence.handlePending();
                           return bond::LifeLock::holder(clientName);
                       },
                       [clientName] { return bond::answers(clientName, AnswerWaitMs); }};
    Runner runner(clock, processes, std::move(probe), client, {}, unansweredLimit(app.arguments()));

    QObject::disconnect(early);
    // Direct: a close read during a look ends the watch before that look starts a client.
    QObject::connect(&presence, &bond::PresenceServer::closeRequested, &runner, &Runner::close);
    QObject::connect(&termination, &bond::TerminationSignal::received, &runner, &Runner::close);
    QObject::connect(&runner, &Runner::closed, &app, &QCoreApplication::quit, Qt::QueuedConnection);
    if (terminated)
        return 0;
    return app.exec();
}

} // namespace cafe
