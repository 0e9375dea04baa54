#include "platform/process/LinuxProcessControl.h"

#include "common/Clock.h"
#include "platform/process/ProcessStart.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

#include <algorithm>
#include <chrono>
#include <thread>
#include <csignal>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace cafe {

struct LinuxProcessControl::Pending {
    qint64 pid = 0;
    QByteArray startTime;
    std::unique_ptr<Timer> timer;
};

LinuxProcessControl::LinuxProcessControl(Clock& clock, std::chrono::milliseconds grace)
    : m_clock(clock)
    , m_grace(grace)
{
}

LinuxProcessControl::~LinuxProcessControl()
{
    // A program that quits right after asking would leave a process that ignores SIGTERM running: what is still in
    // its grace gets up to one more grace here, then SIGKILL.
    const auto sameProcess = [](const Pending& p) { return !p.startTime.isEmpty() && startTimeOf(p.pid) == p.startTime; };
    std::erase_if(m_pending, [&](const std::unique_ptr<Pending>& p) { return !sameProcess(*p); });
    const auto deadline = std::chrono::steady_clock::now() + m_grace;
    while (!m_pending.empty() && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        std::erase_if(m_pending, [&](const std::unique_ptr<Pending>& p) { return !sameProcess(*p); });
    }
    for (const auto& p : m_pending)
        if (sameProcess(*p))
            ::kill(static_cast<pid_t>(p->pid), SIGKILL);
}

qint64 LinuxProcessControl::start(const QString& program, const QStringList& arguments, QString* error,
                                  const QString& workingFolder)
{
    if (!QFileInfo(program).isExecutable() || QFileInfo(program).isDir()) {
        if (error)
            *error = QStringLiteral("%1: no such program").arg(program);
        return 0;
    }
    qint64 pid = 0;
    if (!QProcess::startDetached(program, arguments, workingFolder, &pid)) {
        if (error)
            *error = QStringLiteral("%1 could not be started").arg(program);
        return 0;
    }
    return pid;
}

QList<ProcessEntry> LinuxProcessControl::processes()
{
    QList<ProcessEntry> list;
    const uid_t me = getuid();
    const QStringList names = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString& name : names) {
        bool ok = false;
        const qint64 pid = name.toLongLong(&ok);
        if (!ok || pid <= 0)
            continue;
        const QString dir = QStringLiteral("/proc/") + name;
        // The exe link of another user's process cannot be read: such a process has no name here.
        const QString target = QFile::symLinkTarget(dir + QStringLiteral("/exe"));
        if (target.isEmpty())
            continue;
        QString exe = QFileInfo(target).fileName();
        // A running program whose file was replaced or removed shows as "name (deleted)".
        if (exe.endsWith(QStringLiteral(" (deleted)")))
            exe.chop(10);
        struct stat info {};
        const QByteArray path = QFile::encodeName(dir);
        ProcessEntry entry;
        entry.pid = pid;
        entry.exeName = exe;
        entry.ownUser = ::stat(path.constData(), &info) == 0 && info.st_uid == me;
        list.append(entry);
    }
    std::sort(list.begin(), list.end(), [](const ProcessEntry& a, const ProcessEntry& b) { return a.pid < b.pid; });
    return list;
}

bool LinuxProcessControl::terminate(qint64 pid)
{
    if (pid <= 0 || pid == ownPid())
        return false;
    const QByteArray startTime = startTimeOf(pid);
    if (::kill(static_cast<pid_t>(pid), SIGTERM) != 0)
        return false;
    // A stopped process handles the SIGTERM only once it runs again.
    ::kill(static_cast<pid_t>(pid), SIGCONT);
    auto pending = std::make_unique<Pending>();
    pending->pid = pid;
    pending->startTime = startTime;
    Pending* raw = pending.get();
    pending->timer = m_clock.once(m_grace, [this, raw] {
        // Still the same process after the grace: end it for good.
        if (!raw->startTime.isEmpty() && startTimeOf(raw->pid) == raw->startTime)
            ::kill(static_cast<pid_t>(raw->pid), SIGKILL);
        const auto it = std::find_if(m_pending.begin(), m_pending.end(),
                                     [raw](const std::unique_ptr<Pending>& p) { return p.get() == raw; });
        if (it != m_pending.end())
            m_pending.erase(it); // a callback may destroy its own timer
    });
    m_pending.push_back(std::move(pending));
    return true;
}

qint64 LinuxProcessControl::ownPid() const
{
    return static_cast<qint64>(::getpid());
}

} // namespace cafe
