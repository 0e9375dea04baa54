#pragma once

#include <QList>
#include <QPair>
#include <QString>

#include <chrono>
#include <functional>

#include <sys/types.h>

namespace cafe::seat {

// The ids a customer's processes may run under: the desktop user's own and the subordinate ranges given to that
// user (a user namespace of his maps them), read anew for each sweep, since a range may be added at any time.
struct UserIds {
    uid_t uid = 0;
    gid_t gid = 0;
    QList<QPair<uid_t, uid_t>> ranges; // first id and count

    bool contains(uid_t id) const;
    // From `subuid` (lines "NAME:FIRST:COUNT" or "UID:FIRST:COUNT").
    static UserIds of(const QString& user, uid_t uid, gid_t gid, const QString& subuid = QStringLiteral("/etc/subuid"));
};

// Whether the process runs as the user (its real or effective user id), read from its status, which a process
// cannot hide the way an undumpable one hides the owner of its /proc folder. Zombies count as gone.
bool runsAs(qint64 pid, uid_t uid);
// Whether the process was started by root and still runs as root (its real user id is 0): a set-user-id program
// the user started is not.
bool runsAsRoot(qint64 pid);
// Whether any of its real, effective, saved or file-system ids is one of `ids`.
bool runsAsAny(qint64 pid, const UserIds& ids);
// The program file of a process, without the " (deleted)" of a replaced file; empty when it cannot be read.
QString programOf(qint64 pid);
// The value of a variable in the environment the process was started with (empty when it has none, or it cannot be
// read).
QByteArray environmentOf(qint64 pid, const QByteArray& name);
// The parent's id (0 when it cannot be read).
qint64 parentOf(qint64 pid);
// Whether the process is a child, grandchild, ... of `ancestor` (a few generations deep).
bool descendsFrom(qint64 pid, qint64 ancestor);
// When the process started, in clock ticks since boot (0 when it cannot be read): with the id, it names this very
// process, never a later one that got the same id.
quint64 startOf(qint64 pid);

// A process held by a pidfd: a signal through it reaches this very process, never a later one with its id.
class PidHandle {
public:
    explicit PidHandle(qint64 pid);
    // The process at the other end of a connected unix socket, as the kernel knows it (its id is `pid`); where the
    // kernel gives no pidfd with the connection, holdingPeer's. Invalid when neither can tell.
    static PidHandle ofPeer(int socket, qint64 pid);
    // The process of that id, held by a pidfd, when it holds the other end of this very connection (the peer's
    // socket, named by the kernel's socket diagnostics, is among its open files): never a later process that took
    // a gone caller's id. Invalid when it does not, or the kernel cannot tell.
    static PidHandle holdingPeer(int socket, qint64 pid);
    ~PidHandle();
    PidHandle(PidHandle&& other) noexcept;
    PidHandle(const PidHandle&) = delete;
    PidHandle& operator=(const PidHandle&) = delete;
    PidHandle& operator=(PidHandle&&) = delete;

    bool valid() const { return m_fd >= 0; }
    qint64 pid() const { return m_pid; }
    // Still running; what was read about the pid before this answer was read about this process.
    bool alive() const;
    bool signal(int number) const;
    // Waits up to `wait` for the process to end; true once it has.
    bool waitGone(std::chrono::milliseconds wait) const;

private:
    qint64 m_pid = 0;
    int m_fd = -1;
};

// Sends SIGTERM (and SIGCONT, for a stopped one) to the process when it is the user's; the handle, for the
// SIGKILL after a grace, is invalid when it is not the user's process or could not be signalled.
PidHandle askToEnd(qint64 pid, uid_t uid);

using Deadline = std::chrono::steady_clock::time_point;

// Stops every process of the user id at once: a child of this process, with that id, sends SIGSTOP with kill(-1),
// which reaches every process of that id in one call, also one forked meanwhile. False when it failed, also when
// the child was stopped or killed by one of them or did not end by the deadline (it is killed then).
bool stopEveryProcessOf(uid_t uid, gid_t gid, Deadline deadline);

// Ends every process under `ids` but those `keep` names, race-free: each round stops them all first (the user's id
// and each subordinate id in use), so none can start another between the listing and the signal, and ends with the
// first round that finds, among the stopped, none but the kept (which then run on). Until `deadline`. The number
// ended; -1 when some still ran at the deadline or they could not be stopped. Run as root, the calling thread takes
// the nice value `sweepNice` for the sweep, so that the machine's load cannot eat its deadline.
constexpr int sweepNice = -10;
int endEveryProcessOf(const UserIds& ids, const std::function<bool(qint64)>& keep, Deadline deadline);

// Whether a process under `ids` runs that `keep` does not name; `keep` is asked about each.
bool anyProcessOf(const UserIds& ids, const std::function<bool(qint64)>& keep);

// Now, in the clock ticks of startOf.
quint64 ticksSinceBoot();

} // namespace cafe::seat
