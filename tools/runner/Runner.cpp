#include "tools/runner/Runner.h"

#include "common/Clock.h"
#include "platform/bond/Bond.h"
#include "platform/process/LinuxProcessControl.h"

#include <QCoreApplication>
#include <QDir>
#include <QLockFile>

namespace cafe {

Runner::Runner(Clock& clock, ProcessControl& processes, std::function<bool()> clientPresent, QString clientProgram,
               QStringList clientArguments, QObject* parent)
    : QObject(parent)
    , m_processes(processes)
    , m_clientPresent(std::move(clientPresent))
    , m_program(std::move(clientProgram))
    , m_arguments(std::move(clientArguments))
{
    m_check = clock.every(CheckInterval, [this] { check(); });
    m_quiet = clock.once(QuietPeriod, [this] { quietEnded(); });
    m_quiet->stop();
}

Runner::~Runner() = default;

void Runner::close()
{
    if (m_closed)
        return;
    m_closed = true;
    m_check->stop();
    m_quiet->stop();
    Q_EMIT closed();
}

void Runner::check()
{
    if (m_closed || m_clientPresent() || m_closed) // the look may deliver a close that was on its way
        return;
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

int runRunner(QCoreApplication& app)
{
    const QString runtime = bond::folder();
    QDir().mkpath(runtime);
    QLockFile lock(QDir(runtime).filePath(QStringLiteral("ZorvaneRunner.lock")));
    if (!lock.tryLock(0))
        return 0; // another runner already watches

    bond::TerminationSignal termination;
    bool terminated = false;
    const auto early = QObject::connect(&termination, &bond::TerminationSignal::received, [&] { terminated = true; });

    bond::PresenceServer presence;
    presence.setAcceptsMessages(true);
    if (!presence.listen(QString::fromLatin1(bond::RunnerName)))
        return 0;

    SystemClock clock;
    LinuxProcessControl processes(clock);
    const QString client = QDir(QCoreApplication::applicationDirPath()).filePath(QString::fromLatin1(bond::ClientName));
    Runner runner(clock, processes,
                  [&presence] {
                      presence.handlePending();
                      return bond::isPresent(QString::fromLatin1(bond::ClientName));
                  },
                  client);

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
