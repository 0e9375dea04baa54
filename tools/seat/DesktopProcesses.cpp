#include "tools/seat/DesktopProcesses.h"

#include <QDir>
#include <QFile>
#include <QScopeGuard>

#include <csignal>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <linux/netlink.h>
#include <linux/sock_diag.h>
#include <linux/unix_diag.h>
#include <sys/stat.h>
#include <sys/pidfd.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <ctime>
#include <vector>

namespace cafe::seat {

bool UserIds::contains(uid_t id) const
{
    if (id == uid)
        return true;
    for (const auto& [first, count] : ranges)
        if (id >= first && id - first < count)
            return true;
    return false;
}

UserIds UserIds::of(const QString& user, uid_t uid, gid_t gid, const QString& subuid)
{
    UserIds ids;
    ids.uid = uid;
    ids.gid = gid;
    QFile file(subuid);
    if (!file.open(QIODevice::ReadOnly))
        return ids;
    const QByteArray name = user.toLocal8Bit();
    const QByteArray number = QByteArray::number(qulonglong(uid));
    for (const QByteArray& line : file.readAll().split('\n')) {
        const QList<QByteArray> fields = line.trimmed().split(':');
        bool firstOk = false;
        bool countOk = false;
        const qulonglong first = fields.value(1).toULongLong(&firstOk);
        const qulonglong count = fields.value(2).toULongLong(&countOk);
        if (fields.size() == 3 && (fields[0] == name || fields[0] == number) && firstOk && countOk && count > 0)
            ids.ranges.append({uid_t(first), uid_t(count)});
    }
    return ids;
}

namespace {

// The sweep reads /proc a few times a round on a machine the customer may have loaded, within a deadline: with the
// system's own calls and no copies, a read of every process costs a fraction of what a list of strings did.
QList<qint64> allPids()
{
    QList<qint64> pids;
    DIR* proc = ::opendir("/proc");
    if (!proc)
        return pids;
    while (const dirent* entry = ::readdir(proc)) {
        if (entry->d_name[0] < '1' || entry->d_name[0] > '9')
            continue;
        char* end = nullptr;
        const long long pid = std::strtoll(entry->d_name, &end, 10);
        if (*end == '\0' && pid > 1)
            pids.append(pid);
    }
    ::closedir(proc);
    return pids;
}

} // namespace

namespace {

// The real, effective, saved and file-system user ids of a running process; none for a zombie or a gone one.
QList<uid_t> idsOf(qint64 pid)
{
    QList<uid_t> ids;
    if (pid <= 1)
        return ids;
    char path[40];
    std::snprintf(path, sizeof path, "/proc/%lld/status", static_cast<long long>(pid));
    const int fd = ::open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return ids;
    // Name (escaped, no line break in it), State and Uid are the first lines.
    char text[4096];
    size_t got = 0;
    for (;;) {
        const ssize_t n = ::read(fd, text + got, sizeof text - 1 - got);
        if (n <= 0)
            break;
        got += size_t(n);
        if (got == sizeof text - 1)
            break;
    }
    ::close(fd);
    text[got] = '\0';
    const char* state = std::strstr(text, "\nState:");
    if (!state)
        return ids;
    state += std::strlen("\nState:");
    while (*state == ' ' || *state == '\t')
        ++state;
    if (*state == 'Z')
        return ids;
    const char* at = std::strstr(text, "\nUid:");
    if (!at)
        return ids;
    at += std::strlen("\nUid:");
    for (int i = 0; i < 4; ++i) {
        char* end = nullptr;
        const unsigned long long id = std::strtoull(at, &end, 10);
        if (end == at)
            break;
        ids.append(uid_t(id));
        at = end;
    }
    return ids;
}

} // namespace

bool runsAs(qint64 pid, uid_t uid)
{
    // real or effective: a set-user-id program the user started is his too
    const QList<uid_t> ids = idsOf(pid);
    return ids.mid(0, 2).contains(uid);
}

bool runsAsRoot(qint64 pid)
{
    const QList<uid_t> ids = idsOf(pid);
    return !ids.isEmpty() && ids.first() == 0;
}

bool runsAsAny(qint64 pid, const UserIds& ids)
{
    for (const uid_t id : idsOf(pid))
        if (ids.contains(id))
            return true;
    return false;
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

PidHandle PidHandle::ofPeer(int socket, qint64 pid)
{
#ifndef SO_PEERPIDFD
    constexpr int SO_PEERPIDFD = 77;
#endif
    int fd = -1;
    socklen_t length = sizeof fd;
    if (::getsockopt(socket, SOL_SOCKET, SO_PEERPIDFD, &fd, &length) == 0 && fd >= 0) {
        PidHandle handle(0);
        handle.m_pid = pid;
        handle.m_fd = fd;
        return handle;
    }
    return holdingPeer(socket, pid);
}

namespace {

// The inode of the other end of a connected unix socket, as the kernel's socket diagnostics (unix_diag) tell; 0
// when they cannot.
quint64 peerInode(int socket)
{
    struct stat st {};
    if (::fstat(socket, &st) != 0 || !S_ISSOCK(st.st_mode))
        return 0;
    const int diag = ::socket(AF_NETLINK, SOCK_DGRAM | SOCK_CLOEXEC, NETLINK_SOCK_DIAG);
    if (diag < 0)
        return 0;
    struct {
        nlmsghdr header;
        unix_diag_req request;
    } message {};
    message.header.nlmsg_len = sizeof message;
    message.header.nlmsg_type = SOCK_DIAG_BY_FAMILY;
    message.header.nlmsg_flags = NLM_F_REQUEST;
    message.request.sdiag_family = AF_UNIX;
    message.request.udiag_states = ~0U;
    message.request.udiag_ino = __u32(st.st_ino);
    message.request.udiag_show = UDIAG_SHOW_PEER;
    message.request.udiag_cookie[0] = message.request.udiag_cookie[1] = ~0U; // any socket of that inode
    sockaddr_nl kernel {};
    kernel.nl_family = AF_NETLINK;
    alignas(nlmsghdr) char reply[8192];
    ssize_t got = -1;
    if (::sendto(diag, &message, sizeof message, 0, reinterpret_cast<sockaddr*>(&kernel), sizeof kernel)
        == ssize_t(sizeof message)) {
        pollfd p {diag, POLLIN, 0};
        // The kernel answers within the send; the wait only bounds a kernel that does not.
        if (::poll(&p, 1, 1000) == 1)
            got = ::recv(diag, reply, sizeof reply, MSG_DONTWAIT);
    }
    ::close(diag);
    const auto* header = reinterpret_cast<const nlmsghdr*>(reply);
    if (got < ssize_t(NLMSG_LENGTH(sizeof(unix_diag_msg))) || !NLMSG_OK(header, size_t(got))
        || header->nlmsg_type != SOCK_DIAG_BY_FAMILY)
        return 0;
    const auto* found = static_cast<const unix_diag_msg*>(NLMSG_DATA(header));
    if (found->udiag_ino != __u32(st.st_ino))
        return 0;
    int left = int(header->nlmsg_len) - int(NLMSG_LENGTH(sizeof(unix_diag_msg)));
    const char* at = reinterpret_cast<const char*>(found) + NLMSG_ALIGN(sizeof(unix_diag_msg));
    while (left >= int(sizeof(nlattr))) {
        const auto* attribute = reinterpret_cast<const nlattr*>(at);
        if (attribute->nla_len < sizeof(nlattr) || int(attribute->nla_len) > left)
            return 0;
        if (attribute->nla_type == UNIX_DIAG_PEER && attribute->nla_len >= NLA_HDRLEN + sizeof(__u32)) {
            __u32 peer = 0;
            std::memcpy(&peer, at + NLA_HDRLEN, sizeof peer);
            return peer;
        }
        left -= int(NLA_ALIGN(attribute->nla_len));
        at += NLA_ALIGN(attribute->nla_len);
    }
    return 0;
}

// Whether one of the process's open files is the socket of that inode.
bool holdsSocket(qint64 pid, quint64 inode)
{
    const QByteArray target = "socket:[" + QByteArray::number(inode) + ']';
    const QByteArray folder = "/proc/" + QByteArray::number(pid) + "/fd/";
    for (const QString& name : QDir(QString::fromLatin1(folder)).entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot)) {
        char link[64];
        const ssize_t length = ::readlink((folder + name.toLatin1()).constData(), link, sizeof link);
        if (length == target.size() && std::memcmp(link, target.constData(), size_t(length)) == 0)
            return true;
    }
    return false;
}

} // namespace

PidHandle PidHandle::holdingPeer(int socket, qint64 pid)
{
    PidHandle opened(pid);
    const quint64 inode = opened.valid() ? peerInode(socket) : 0;
    // Read while the pidfd holds the process, and found alive after: what was read is of this very process.
    if (inode != 0 && holdsSocket(pid, inode) && opened.alive())
        return opened;
    return PidHandle(0);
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

QByteArray environmentOf(qint64 pid, const QByteArray& name)
{
    QFile file(QStringLiteral("/proc/%1/environ").arg(pid));
    if (!file.open(QIODevice::ReadOnly | QIODevice::Unbuffered))
        return {};
    const QByteArray prefix = name + '=';
    for (const QByteArray& pair : file.read(1 << 20).split('\0'))
        if (pair.startsWith(prefix))
            return pair.mid(prefix.size());
    return {};
}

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

quint64 ticksSinceBoot()
{
    // The start of a process counts from boot, in the ticks of the boot clock.
    timespec now {};
    ::clock_gettime(CLOCK_BOOTTIME, &now);
    const long hz = ::sysconf(_SC_CLK_TCK);
    return quint64(now.tv_sec) * quint64(hz) + quint64(now.tv_nsec) / (1000000000ULL / quint64(hz));
}

namespace {

std::chrono::milliseconds leftUntil(Deadline deadline)
{
    return std::max(std::chrono::milliseconds(0),
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now()));
}

} // namespace

bool stopEveryProcessOf(uid_t uid, gid_t gid, Deadline deadline)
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
    // Once it has the user's id, the user's processes may stop or kill it: a stopped child is killed, never waited
    // for, and a late one too.
    const PidHandle handle(child);
    int status = 0;
    for (;;) {
        const pid_t got = ::waitpid(child, &status, WUNTRACED | WNOHANG);
        if (got == child && !WIFSTOPPED(status))
            return WIFEXITED(status) && WEXITSTATUS(status) == 0;
        if (got < 0 && errno != EINTR)
            return false;
        const auto left = leftUntil(deadline);
        if (got == child || left.count() == 0) {
            ::kill(child, SIGKILL);
            while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
            }
            return false;
        }
        // The handle turns readable when the child ends; a stop shows only to waitpid, looked at now and then.
        handle.waitGone(std::min(left, std::chrono::milliseconds(20)));
    }
}

int endEveryProcessOf(const UserIds& ids, const std::function<bool(qint64)>& keep, Deadline deadline)
{
    // The user's load (busy loops, a fork chain, whatever of his is not yet stopped) would take the sweep's time
    // from its deadline: it runs ahead of that load, on this thread only and for the sweep only.
    const id_t thread = id_t(::syscall(SYS_gettid));
    errno = 0;
    const int was = ::getpriority(PRIO_PROCESS, thread);
    const bool raised = errno == 0 && was > sweepNice && ::setpriority(PRIO_PROCESS, thread, sweepNice) == 0;
    const auto lower = qScopeGuard([&] {
        if (raised)
            ::setpriority(PRIO_PROCESS, thread, was);
    });
    const qint64 self = ::getpid();
    int ended = 0;
    for (;;) {
        // Each id in use is stopped by a child of its own: kill(-1) reaches only the processes of the sender's id.
        QList<uid_t> inUse{ids.uid};
        for (const qint64 pid : allPids())
            for (const uid_t id : idsOf(pid))
                if (pid != self && ids.contains(id) && !inUse.contains(id))
                    inUse.append(id);
        bool stopped = true;
        for (const uid_t id : inUse)
            stopped = stopEveryProcessOf(id, ids.gid, deadline) && stopped;
        if (!stopped && ::geteuid() != 0)
            return -1; // never will be
        std::vector<PidHandle> round;
        std::vector<PidHandle> spared;
        for (const qint64 pid : allPids()) {
            if (pid == self || !runsAsAny(pid, ids))
                continue;
            PidHandle handle(pid);
            // Checked again once the pidfd is open: the checks are of the process signalled.
            if (!handle.valid() || !runsAsAny(pid, ids) || !handle.alive())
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
            const auto left = leftUntil(deadline);
            if (left.count() <= 0 || !handle.waitGone(left)) {
                resume();
                return -1;
            }
        }
        if (std::chrono::steady_clock::now() >= deadline) {
            resume();
            return -1;
        }
    }
}

bool anyProcessOf(const UserIds& ids, const std::function<bool(qint64)>& keep)
{
    // Each one asked: `keep` may take one in.
    const qint64 self = ::getpid();
    bool any = false;
    for (const qint64 pid : allPids())
        if (pid != self && runsAsAny(pid, ids) && !keep(pid))
            any = true;
    return any;
}

} // namespace cafe::seat
