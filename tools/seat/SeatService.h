#pragma once

#include "tools/seat/DesktopProcesses.h"
#include "tools/seat/DisplayAccess.h"
#include "tools/seat/RefusalLog.h"
#include "tools/seat/SeatState.h"
#include "tools/seat/SessionGroup.h"

#include <QMap>
#include <QObject>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QThreadPool>

#include <atomic>
#include <chrono>
#include <memory>
#include <mutex>

#include <sys/types.h>

class QLocalServer;
class QLocalSocket;

namespace cafe {

class ProcessControl;

// The desktop user the helper acts on and the one user it answers.
struct SeatConfig {
    uid_t clientUid = 0;
    gid_t clientGid = 0;
    QString desktopUser;
    uid_t desktopUid = 0;
    gid_t desktopGid = 0;
    QString desktopHome;
    // More of the desktop user's environment for its settings (GSETTINGS_BACKEND=keyfile where it keeps them so).
    QStringList desktopEnvironment;
    // The clean copy the desktop user's home is put back to, and the program that does it as that user; none when
    // the home is kept.
    QString homeTemplate;
    QString homeReset;
    // Where the desktop session's start waits for a customer (see SeatService); none when it is not waited for.
    QString desktopSocket;
    // The desktop user's subordinate id ranges, as useradd gives them.
    QString subuidFile = QStringLiteral("/etc/subuid");
    // With a desktop socket: the display manager's restart (a program by its full path and its arguments, run
    // without a shell) as soon as no gate waits, and again when it has brought none back within `gateGrace`; none
    // restarts nothing.
    QStringList displayRestart;
    std::chrono::milliseconds gateGrace{30000};
    // The gate's program file (root's, written by nobody else) and the programs of the display manager's session
    // processes that start the desktop user's session (LightDM's session child, SDDM's helper): only a process of
    // the one run by one of the others is the display manager's gate.
    QString gateProgram;
    QStringList displayManagers;
    // The X server's cookie as root's hook hands it over (see zorvane-display-grant): with the display below, the
    // helper's own way to the server, which gives each customer's desktop a cookie of its own (see DisplayAccess),
    // written into a new file of root's folder before his desktop starts (seat::desktopAuthorityName; the
    // gate hands its name to the desktop as XAUTHORITY) and revoked at his session's end. The server's own cookie
    // never reaches the desktop user.
    QString displayAuthority;
    // The workstation's X display (":0"), none when not known: the display manager's gate on another display is
    // none (see the desktop socket), and under the lock every client of that display's server but root's, the
    // client's user's and the display manager's greeter's is closed.
    QByteArray display;
    // With a desktop socket: once a customer reached the gate's X server, the gate is told to end after his files
    // are put back, so that the display manager starts a new server for the lock and the next customer (see
    // seat::SeatState). Off only where the display manager keeps its server when its session ends.
    bool newDisplayServers = false;
};

// The seat helper, run as root: answers the client's user, one request per connection on a socket only that
// user can open, and acts on the configured desktop user alone.
//   USER            -> OK
//   LIST            -> OK, then "<pid> <program>" per process of the desktop user, the program's name
//                      percent-encoded (no blank, newline or NUL of a name reaches the answer)
//   END <pid>       -> ends the process when it is the desktop user's
//   ENDALL          -> ends every process of the desktop user and of its subordinate ids, no exception: the
//                      customer's session group first, then a race-free sweep by user id; then, with none of them
//                      running, puts that user's files back everywhere the user can write (the lock-down keys
//                      written again). Answered within `endAllDeadline`; a reset still running then goes on and the
//                      answer is NO, and the next ENDALL waits for it again. From then on, until BEGIN, any process
//                      of that user is ended within a second, but the display manager's gate (see below)
//   BEGIN           -> a customer's session begins: the gate's child, the customer's desktop, goes into the
//                      customer's group and is let go; OK once it has, NO while the files are not put back, while
//                      no gate waits (see below), or when the desktop did not start within `desktopStartLimit`
//   KEY <name> <v>  -> writes the lock-down key of a policy value into the desktop user's settings
//   LOGOFF          -> ends the desktop user's sessions
//   ORDER           -> OK, or NO when the display manager's restarts brought no gate back, its gate came on
//                      another display (see below), or no X server of the display answers (another user holds
//                      the abstract name its clients try first): the computer is out of order
// Each request runs apart from the loop that accepts connections, each within a limit; a caller that sends no
// request within a few seconds is cut off.
//
// The desktop socket, which only the desktop user may open: the display manager's session for that user, the gate
// (zorvane-session), connects and waits; it is answered "GO" once a customer's session begins, forks the desktop
// and tells "CHILD <pid>"; the child, once found to be the gate's own and moved into the customer's group, is let go
// with "OK", so that everything the desktop starts is in that group; BEGIN is answered OK only then. The gate stays
// connected while its child runs and waits anew for the next customer. It is the one process of the desktop user
// that outlives a customer, known by what only the display manager can give it: it runs the gate's program file
// (root's), and its parent is one of the display manager's session processes (root's, by their program files), both
// checked through a pidfd of the caller; one the customer or a login he let in starts has another parent. Its
// standing goes with its connection, and a second caller never displaces a live one: anything else on the socket is
// cut off at once, so that no number of callers holds the helper's descriptors.
// Without a gate (the customer killed it, or this helper's start swept it), BEGIN is refused, and the display manager
// would show its greeter: the desktop user's programs end as at ENDALL and the display manager is restarted, which
// logs that user in again; restarts that bring no gate back stop after a few, and BEGIN then says that the computer
// is out of order, until a gate comes back. A gate on another display than the workstation's (the customer planted
// a lock file of its X server, so that the display manager took the next) is no gate: it is cut off and ends, the
// computer is out of order until a gate on the right display stands, and before each restart the workstation's
// display is freed of a lock file or socket that no X server of root's holds.
//
// The seat goes through one life, kept with the gate's standing in a seat::SeatState, which alone says who is spared,
// who gets GO and how BEGIN is answered: files not put back (the start; a failed end, reset or desktop) -> ENDALL
// ending the programs -> resetting the files (past an ENDALL that gave up waiting) -> ready -> a BEGIN starting the
// desktop -> the customer's desktop -> ENDALL again. Under the lock (all but the last two) the guard ends what the
// desktop user starts; the gate stands from its connection to its end, waits for GO, is let go, has its child
// adopted, and calls again once that desktop's session is over. This class does the I/O the state asks for.
class SeatService : public QObject {
    Q_OBJECT
public:
    SeatService(SeatConfig config, ProcessControl& processes, QObject* parent = nullptr);
    ~SeatService() override;

    bool listen(const QString& path, QString* error);
    // The answer to one request line of a caller that passed the user check.
    QByteArray answer(const QByteArray& request);
    // Takes down the desktop user's FUSE mounts and puts the home back to its clean copy (when one is configured);
    // true when all of it was done.
    bool resetHome();
    // Whether a caller of this user is answered at all.
    bool admits(uid_t caller) const { return caller == m_config.clientUid; }

    static constexpr std::chrono::milliseconds silentLimit{3000};
    static constexpr std::chrono::milliseconds keyLimit{3000};
    static constexpr std::chrono::milliseconds endGrace{2000};
    // Within the client's wait for the answer (SeatClient::queuedLimit).
    static constexpr std::chrono::milliseconds endAllDeadline{12000};
    static constexpr std::chrono::milliseconds guardEvery{250};
    // A reset that has not finished by then hangs (a file system that does not answer): it is ended and tried again.
    static constexpr std::chrono::milliseconds resetLimit{600000};
    static constexpr std::chrono::milliseconds restartLimit{60000};
    // No gate for this long is no gate: longer than the gate's way from one customer to the next.
    static constexpr std::chrono::milliseconds gateSettle{2000};
    static constexpr int restartTries = 3;
    static constexpr std::chrono::milliseconds desktopStartLimit{8000};
    // A gate told to end that still runs by then is ended.
    static constexpr std::chrono::milliseconds toldLimit{5000};

private:
    void serve();
    void serveDesktop();
    void handle(QLocalSocket* socket);
    bool ownedByDesktop(qint64 pid) const;
    QByteArray endOne(const QByteArray& pid);
    // Runs the program as the desktop user within the limit; true when it succeeded.
    bool runAsDesktop(const QString& program, const QStringList& arguments, std::chrono::milliseconds limit = keyLimit,
        QProcess::ProcessChannelMode channels = QProcess::SeparateChannels, const QByteArray& input = {});
    bool setKey(const QString& key, const QString& value);
    QByteArray endAll();
    QByteArray begin();
    // The answer to a BEGIN that does not start a desktop.
    static QByteArray refusal(seat::SeatState::Begin answer);
    seat::UserIds desktopIds() const;
    // Whether the process is to stay (see SeatState::spares), from what /proc tells of it.
    bool spares(qint64 pid) const;
    // Whether the process is the display manager's gate, or its session on its way to become the gate: run by one
    // of the display manager's session processes, outside the customer's group.
    bool isTheGate(qint64 pid) const;
    // isTheGate, whatever display it is on.
    bool isADisplayManagersGate(qint64 pid) const;
    // Whether the process runs on the workstation's display, by the DISPLAY the display manager gave it.
    bool onTheDisplay(qint64 pid) const;
    bool startedByTheDisplayManager(qint64 pid) const;
    // Whether the last gate, none standing, still runs on its way back to the socket.
    bool gateAwayRuns() const;
    // A caller of the desktop socket: kept as the gate, or cut off.
    void takeGate(QLocalSocket* socket);
    void dropGate(QLocalSocket* socket);
    // The gate's child: let go once it is the gate's own and in the customer's group.
    void adoptChild(QLocalSocket* socket);
    // Tells the standing gate to end with its X server when a customer reached that server and his files are back.
    void endReachedServer();
    // Writes the customer's own cookie as the desktop's authority file, never the server's; true when no display
    // authority is configured.
    bool writeDisplayAuthority();
    // The desktop's authority file: in the folder of the desktop socket (of the helper's socket without one), the
    // desktop user's, mode 0600, made anew by root each time (empty: none to use).
    QString desktopAuthority() const;
    bool writeDesktopAuthority(const QByteArray& cookie);
    // Puts the desktop user's files back on a worker, never cut at an answer's deadline: the next ENDALL waits for it.
    void startReset();
    // While nobody is logged in: ends what the desktop user runs but what `spares` names, and the X server's
    // clients but the lock's, root's and the display manager's.
    void guard();
    void guardDisplay();
    // On the helper's thread: lets the display manager's gate start the customer's desktop.
    void releaseWaiting();
    // Once a second: restarts the display manager when its session has been gone too long.
    void watchGate();
    void keepListening();
    // Once a second, on a worker: whether the X server answers, for the counter's ORDER.
    void probeDisplay();
    void restartDisplayManager();
    // Clears the workstation's display of another user's lock file or socket, and keeps its lock for the display
    // manager's next X server (see seat::freeDisplay).
    void freeTheDisplay();
    QByteArray writeKey(const QString& policyName, const QByteArray& value);
    QByteArray logOff();

    SeatConfig m_config;
    ProcessControl& m_processes;
    QLocalServer* m_server;
    QLocalServer* m_desktopServer;
    QString m_path;
    QThreadPool m_pool;
    seat::SessionGroup m_group;
    seat::SeatState m_state;
    // One sweep at a time, never held past its deadline: two would let go on what the other stopped. A BEGIN takes
    // it too, so that no guard round under way takes the customer's first programs.
    std::timed_mutex m_sweep;
    std::mutex m_keysMutex;
    QMap<QString, QString> m_keys; // the lock-down keys written, written again into a home put back
    // The standing gate's connection, the helper's thread's alone.
    QLocalSocket* m_gateSocket = nullptr;
    // Why a caller was cut off from the desktop socket, for the log.
    enum class Refused { NoGate, SecondGate, Untied, AnotherDisplay };
    seat::RefusalLog m_refusals; // the helper's thread's alone
    // The way to the X server, with a display and its cookie configured.
    std::unique_ptr<seat::DisplayAccess> m_displayAccess;
    seat::RefusalLog m_closedClients; // the guard's alone
    std::mutex m_displayFreeing; // one freeing of the display at a time, from the loop or a restart
    seat::RefusalLog m_unfreed; // under m_displayFreeing
    std::atomic_bool m_probing{false}; // one look at the X server at a time
    std::atomic_bool m_displaySilent{false}; // for the log: said once each way
};

} // namespace cafe
