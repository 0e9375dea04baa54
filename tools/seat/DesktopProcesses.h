#pragma once

#include <QList>
#include <QSet>
#include <QString>

#include <chrono>
#include <functional>
#include <mutex>

#include <sys/types.h>

namespace cafe::seat {

// A program of the desktop session that keeps the display. Its program file alone keeps nothing (a customer can
// run it with a library preloaded); it marks which of the processes that start while nobody could act yet are
// the desktop's own (see DesktopOwn).
struct KeptProgram {
    const char* path;
    const char* reason;
};
const QList<KeptProgram>& keptPrograms();
bool isKeptProgram(const QString& program);

// Whether the process runs as the user (its real or effective user id), read from its status, which a process
// cannot hide the way an undumpable one hides the owner of its /proc folder. Zombies count as gone.
bool runsAs(qint64 pid, uid_t uid);
// The program file of a process, without the " (deleted)" of a replaced file; empty when it cannot be read.
QString programOf(qint64 pid);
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

// The desktop's own processes, by identity (id and start). They are taken in only while the desktop starts and
// nobody can act: from the helper's start (before the display manager's) and after a sweep that found none of
// them left, until a customer's session begins or `startTime` after the first of them was seen. A program of a
// kept file started later, by a customer, is his.
class DesktopOwn {
public:
    static constexpr std::chrono::seconds startTime{30};

    // Whether the running process is one of the desktop's own; while open, one of a kept program file becomes one.
    bool keeps(qint64 pid);
    // A customer's session begins: nothing more is taken in.
    void close();
    // Before a sweep: forgets what ended.
    void forgetEnded();
    // After a sweep that left nothing but the desktop's own: with none of them left, the next desktop may start.
    void reopenIfGone();
    // Whether the desktop may be starting, so that its own are still taken in.
    bool open();

private:
    std::mutex m_mutex;
    QSet<QPair<qint64, quint64>> m_kept;
    bool m_open = true;
    std::chrono::steady_clock::time_point m_firstSeen;
    bool openLocked(); // with m_mutex held
};

// Stops every process of the user at once: a child of this process, with the user's ids, sends SIGSTOP with
// kill(-1), which reaches every process of that user in one call, also one forked meanwhile. False when it failed.
bool stopEveryProcessOf(uid_t uid, gid_t gid);

// Ends every process of the user but those `keep` names, race-free: each round stops them all first, so none can
// start another between the listing and the signal, and ends with the first round that finds, among the stopped,
// none but the kept (which then run on). For at most `limit`. The number ended; -1 when some still ran at the
// limit or they could not be stopped.
int endEveryProcessOf(uid_t uid, gid_t gid, const std::function<bool(qint64)>& keep, std::chrono::milliseconds limit);

// Whether a process of the user runs that `keep` does not name; `keep` is asked about each.
bool anyProcessOf(uid_t uid, const std::function<bool(qint64)>& keep);

} // namespace cafe::seat
