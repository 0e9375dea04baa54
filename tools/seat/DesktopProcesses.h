#pragma once

#include <QList>
#include <QString>

#include <chrono>

#include <sys/types.h>

namespace cafe::seat {

// A program of the desktop session that keeps the display; the end of a customer's session leaves it running.
struct KeptProgram {
    const char* path;
    const char* reason;
};
const QList<KeptProgram>& keptPrograms();

// Whether the process runs as the user (its real or effective user id), read from its status, which a process
// cannot hide the way an undumpable one hides the owner of its /proc folder. Zombies count as gone.
bool runsAs(qint64 pid, uid_t uid);
// The program file of a process, without the " (deleted)" of a replaced file; empty when it cannot be read.
QString programOf(qint64 pid);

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

// Ends every process of the user but the kept programs, with SIGKILL, in rounds until a round finds none (a
// program that starts others while it is ended is caught in the next round), for at most `limit`. The number
// ended; -1 when some still ran at the limit.
int endEveryProcessOf(uid_t uid, std::chrono::milliseconds limit);

} // namespace cafe::seat
