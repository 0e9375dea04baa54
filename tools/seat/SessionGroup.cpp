#include "tools/seat/SessionGroup.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <thread>

#include <unistd.h>

namespace cafe::seat {

namespace {

QString cgroupMount()
{
    QFile mounts(QStringLiteral("/proc/self/mountinfo"));
    if (!mounts.open(QIODevice::ReadOnly))
        return {};
    // "ID PARENT MAJ:MIN ROOT MOUNTPOINT OPTIONS ... - TYPE SOURCE ..."; /sys/fs/cgroup, or /sys/fs/cgroup/unified
    // where the older hierarchies are mounted too.
    for (const QByteArray& line : mounts.readAll().split('\n')) {
        const QList<QByteArray> fields = line.split(' ');
        const qsizetype dash = fields.indexOf("-");
        if (dash > 4 && fields.value(dash + 1) == "cgroup2")
            return QFile::decodeName(fields.at(4));
    }
    return {};
}

bool writeTo(const QString& path, const QByteArray& text)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Unbuffered) && file.write(text) == text.size();
}

bool populated(const QString& group)
{
    QFile events(group + QStringLiteral("/cgroup.events"));
    if (!events.open(QIODevice::ReadOnly))
        return false;
    return !events.readAll().contains("populated 0");
}

} // namespace

QString groupOf(qint64 pid)
{
    QFile file(QStringLiteral("/proc/%1/cgroup").arg(pid));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    for (const QByteArray& line : file.readAll().split('\n'))
        if (line.startsWith("0::"))
            return QFile::decodeName(line.mid(3));
    return {};
}

SessionGroup::SessionGroup(uid_t desktopUid)
{
    const QString mount = cgroupMount();
    const QString own = groupOf(::getpid());
    if (mount.isEmpty() || own.isEmpty() || !QFile::exists(mount + QStringLiteral("/cgroup.procs")))
        return;
    m_mount = mount;
    m_base = QDir::cleanPath(mount + own) + QStringLiteral("/zorvane-desktop-%1").arg(desktopUid);
}

bool SessionGroup::adopt(qint64 pid)
{
    if (m_base.isEmpty())
        return false;
    const std::lock_guard lock(m_mutex);
    const QString group = m_base + QStringLiteral("/customer");
    QDir().mkpath(group);
    return writeTo(group + QStringLiteral("/cgroup.procs"), QByteArray::number(pid));
}

bool SessionGroup::holds(qint64 pid) const
{
    const QString group = groupOf(pid);
    return !m_base.isEmpty() && !group.isEmpty()
        && QDir::cleanPath(m_mount + group).startsWith(m_base + QLatin1Char('/'));
}

bool SessionGroup::endAll(Deadline deadline)
{
    if (m_base.isEmpty() || !QFileInfo::exists(m_base))
        return true;
    const std::lock_guard lock(m_mutex);
    // Each group ends at once, however fast what is in it forks; the folders go once they are empty.
    QStringList groups;
    for (const QString& name : QDir(m_base).entryList(QDir::Dirs | QDir::NoDotAndDotDot))
        groups << m_base + QLatin1Char('/') + name;
    bool ended = true;
    for (const QString& group : groups) {
        if (populated(group) && !writeTo(group + QStringLiteral("/cgroup.kill"), "1"))
            ended = false; // a kernel before 5.14: the sweep by user id ends them
        // The last of them may take a moment to leave (a process in the kernel ends its call first).
        while (populated(group) && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        ended = QDir().rmdir(group) && ended;
    }
    QDir().rmdir(m_base); // made again by the next customer's session
    return ended;
}

} // namespace cafe::seat
