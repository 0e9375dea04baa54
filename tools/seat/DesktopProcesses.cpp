#include "tools/seat/DesktopProcesses.h"

#include <QDir>
#include <QFile>

#include <csignal>
#include <poll.h>
#include <sys/pidfd.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <vector>

namespace cafe::seat {

const QList<KeptProgram>& keptPrograms()
{
    // By program file, which the customer can run but not replace; everything else of the desktop user ends.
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

namespace {

bool kept(const QString& program)
{
    for (const KeptProgram& k : keptPrograms())
        if (program == QLatin1String(k.path))
            return true;
    return false;
}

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

int endEveryProcessOf(uid_t uid, std::chrono::milliseconds limit)
{
    using Steady = std::chrono::steady_clock;
    const auto deadline = Steady::now() + limit;
    const qint64 self = ::getpid();
    int ended = 0;
    for (;;) {
        std::vector<PidHandle> round;
        for (const qint64 pid : allPids()) {
            if (pid == self || !runsAs(pid, uid))
                continue;
            PidHandle handle(pid);
            if (!handle.valid())
                continue;
            const bool customers = runsAs(pid, uid) && !kept(programOf(pid));
            if (customers && handle.alive() && handle.signal(SIGKILL)) {
                ++ended;
                round.push_back(std::move(handle));
            }
        }
        if (round.empty())
            return ended;
        for (const PidHandle& handle : round) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Steady::now());
            if (left.count() <= 0 || !handle.waitGone(left))
                return -1;
        }
    }
}

} // namespace cafe::seat
