#include "tools/seat/DesktopProcesses.h"

#include <QDir>
#include <QFile>

#include <csignal>
#include <cerrno>
#include <poll.h>
#include <sys/pidfd.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <vector>

namespace cafe::seat {

const QList<KeptProgram>& keptPrograms()
{
    // Which of the processes that start with the desktop are its own; everything else of the desktop user ends.
    static const QList<KeptProgram> list = {
        {"/usr/lib/xorg/Xorg", "the X server itself, run as the desktop user where gdm3 starts it rootless"},
        {"/usr/libexec/gdm-x-session", "gdm3's holder of the session's X server; its end ends the display"},
        {"/usr/libexec/gnome-session-binary", "GNOME's session manager; its end logs the desktop out"},
        {"/usr/bin/gnome-shell", "GNOME's window manager; the session fails without it"},
        {"/usr/bin/openbox", "openbox, the window manager and last process of an openbox session"},
        {"/usr/bin/dbus-daemon", "the session bus, through which the lock-down keys are written"},
        {"/usr/bin/dbus-broker-launch", "the session bus where dbus-broker serves it"},
        {"/usr/bin/dbus-broker", "the session bus where dbus-broker serves it"},
        {"/usr/libexec/dconf-service", "writes the desktop user's settings, the lock-down keys among them"},
        {"/usr/lib/systemd/systemd", "the user's service manager (and its sd-pam): the session bus, sound and the "
                                     "settings service live in its group and end with it; the helper stops the "
                                     "customer's timers and transient units in it first"},
        {"/usr/bin/pipewire", "sound for the next customer"},
        {"/usr/bin/pipewire-pulse", "sound for the next customer, as pipewire"},
        {"/usr/bin/wireplumber", "pipewire's session manager"},
        {"/usr/bin/pulseaudio", "sound where PulseAudio serves it"},
    };
    return list;
}

bool isKeptProgram(const QString& program)
{
    for (const KeptProgram& k : keptPrograms())
        if (program == QLatin1String(k.path))
            return true;
    return false;
}

namespace {

QList<qint64> allPids()
{
    QList<qint64> pids;
    for (const QString& name : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        bool ok = false;
        const qint64 pid = name.toLongLong(&ok);
        if (ok && pid > 1)
            pids.append(pid);
    }
    return pids;
}

} // namespace

bool runsAs(qint64 pid, uid_t uid)
{
    if (pid <= 1)
        return false;
    QFile file(QStringLiteral("/proc/%1/status").arg(pid));
    if (!file.open(QIODevice::ReadOnly))
        return false;
    bool mine = false;
    for (const QByteArray& line : file.readAll().split('\n')) {
        if (line.startsWith("State:") && line.mid(6).trimmed().startsWith('Z'))
            return false;
        if (line.startsWith("Uid:")) {
            const QList<QByteArray> ids = line.mid(4).simplified().split(' ');
            // real, effective, saved, file system
            for (qsizetype i = 0; i < ids.size() && i < 2; ++i)
                if (ids.at(i).toLongLong() == qint64(uid))
                    mine = true;
        }
    }
    return mine;
}

QString programOf(qint64 pid)
{
    QString target = QFile::symLinkTarget(QStringLiteral("/proc/%1/exe").arg(pid));
    if (target.endsWith(QLatin1String(" (deleted)")))
        target.chop(10);
    return target;
}

PidHandle::PidHandle(qint64 pid) : m_pid(pid)
{
    if (pid > 1)
        m_fd = int(::syscall(SYS_pidfd_open, pid_t(pid), 0));
}

PidHandle::~PidHandle()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

PidHandle::PidHandle(PidHandle&& other) noexcept : m_pid(other.m_pid), m_fd(other.m_fd)
{
    other.m_fd = -1;
}

bool PidHandle::alive() const
{
    if (m_fd < 0)
        return false;
    pollfd p{m_fd, POLLIN, 0};
    return ::poll(&p, 1, 0) == 0;
}

bool PidHandle::signal(int number) const
{
    return m_fd >= 0 && ::syscall(SYS_pidfd_send_signal, m_fd, number, nullptr, 0) == 0;
}

bool PidHandle::waitGone(std::chrono::milliseconds wait) const
{
    if (m_fd < 0)
        return true;
    pollfd p{m_fd, POLLIN, 0};
    return ::poll(&p, 1, int(wait.count())) != 0;
}

PidHandle askToEnd(qint64 pid, uid_t uid)
{
    PidHandle handle(pid);
    // Checked after the pidfd is open and the process found still alive: the check is of the process signalled.
    if (!handle.valid() || !runsAs(pid, uid) || !handle.alive() || !handle.signal(SIGTERM))
        return PidHandle(0);
    handle.signal(SIGCONT); // a stopped process handles SIGTERM only once it runs
    return handle;
}

bool DesktopOwn::keeps(qint64 pid)
{
    const quint64 start = startOf(pid);
    if (start == 0)
        return false;
    const std::lock_guard lock(m_mutex);
    if (m_kept.contains({pid, start}))
        return true;
    if (!openLocked() || !isKeptProgram(programOf(pid)) || startOf(pid) != start)
        return false;
    if (m_kept.isEmpty())
        m_firstSeen = std::chrono::steady_clock::now();
    m_kept.insert({pid, start});
    return true;
}

bool DesktopOwn::openLocked()
{
    if (m_open && !m_kept.isEmpty() && std::chrono::steady_clock::now() - m_firstSeen >= startTime)
        m_open = false;
    return m_open;
}

void DesktopOwn::close()
{
    const std::lock_guard lock(m_mutex);
    m_open = false;
}

void DesktopOwn::forgetEnded()
{
    const std::lock_guard lock(m_mutex);
    m_kept.removeIf([](const QPair<qint64, quint64>& id) { return startOf(id.first) != id.second; });
}

bool DesktopOwn::open()
{
    const std::lock_guard lock(m_mutex);
    return openLocked();
}

void DesktopOwn::reopenIfGone()
{
    const std::lock_guard lock(m_mutex);
    if (m_kept.isEmpty())
        m_open = true;
}

namespace {

// The fields of /proc/PID/stat after the name, from the state (field 3) on; none for a zombie.
QList<QByteArray> statOf(qint64 pid)
{
    QFile file(QStringLiteral("/proc/%1/stat").arg(pid));
    if (pid <= 1 || !file.open(QIODevice::ReadOnly))
        return {};
    // The name in parentheses may hold blanks and parentheses of its own: the fields count from the last ')'.
    const QByteArray text = file.readAll();
    const qsizetype close = text.lastIndexOf(')');
    if (close < 0)
        return {};
    const QList<QByteArray> fields = text.mid(close + 2).split(' ');
    return fields.size() > 19 && !fields.at(0).startsWith('Z') ? fields : QList<QByteArray>{};
}

} // namespace

qint64 parentOf(qint64 pid)
{
    return statOf(pid).value(1).toLongLong();
}

bool descendsFrom(qint64 pid, qint64 ancestor)
{
    for (int generation = 0; generation < 8 && pid > 1; ++generation) {
        pid = parentOf(pid);
        if (pid == ancestor)
            return true;
    }
    return false;
}

quint64 startOf(qint64 pid)
{
    return statOf(pid).value(19).toULongLong(); // starttime, field 22
}

bool stopEveryProcessOf(uid_t uid, gid_t gid)
{
    if (uid == 0)
        return false;
    // Raw system calls only: the child of a process with threads may call nothing that could take a lock.
    const pid_t child = pid_t(::syscall(SYS_clone, SIGCHLD, 0, 0, 0, 0));
    if (child == 0) {
        if (::syscall(SYS_setgroups, 0, nullptr) != 0 || ::syscall(SYS_setresgid, gid, gid, gid) != 0
            || ::syscall(SYS_setresuid, uid, uid, uid) != 0)
            ::_exit(2);
        const long sent = ::syscall(SYS_kill, -1, SIGSTOP);
        ::_exit(sent == 0 || errno == ESRCH ? 0 : 1);
    }
    if (child < 0)
        return false;
    int status = 0;
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    // A customer's process may kill the child once it has the user's ids; then nothing is known to be stopped.
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

int endEveryProcessOf(uid_t uid, gid_t gid, const std::function<bool(qint64)>& keep, std::chrono::milliseconds limit)
{
    using Steady = std::chrono::steady_clock;
    const auto deadline = Steady::now() + limit;
    const qint64 self = ::getpid();
    int ended = 0;
    for (;;) {
        const bool stopped = stopEveryProcessOf(uid, gid);
        if (!stopped && ::geteuid() != 0)
            return -1; // never will be
        std::vector<PidHandle> round;
        std::vector<PidHandle> spared;
        for (const qint64 pid : allPids()) {
            if (pid == self || !runsAs(pid, uid))
                continue;
            PidHandle handle(pid);
            // Checked again once the pidfd is open: the checks are of the process signalled.
            if (!handle.valid() || !runsAs(pid, uid) || !handle.alive())
                continue;
            if (keep(pid))
                spared.push_back(std::move(handle));
            else if (handle.signal(SIGKILL)) {
                ++ended;
                round.push_back(std::move(handle));
            }
        }
        const auto resume = [&spared] {
            for (const PidHandle& handle : spared)
                handle.signal(SIGCONT);
        };
        // Only a round among stopped processes proves that none is left: an unstopped one may have forked since.
        if (round.empty() && stopped) {
            resume();
            return ended;
        }
        for (const PidHandle& handle : round) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Steady::now());
            if (left.count() <= 0 || !handle.waitGone(left)) {
                resume();
                return -1;
            }
        }
        if (Steady::now() >= deadline) {
            resume();
            return -1;
        }
    }
}

bool anyProcessOf(uid_t uid, const std::function<bool(qint64)>& keep)
{
    // Each one asked: `keep` may take one in.
    const qint64 self = ::getpid();
    bool any = false;
    for (const qint64 pid : allPids())
        if (pid != self && runsAs(pid, uid) && !keep(pid))
            any = true;
    return any;
}

} // namespace cafe::seat
