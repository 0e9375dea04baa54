#pragma once

#include "tools/seat/DesktopProcesses.h"

#include <QMap>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QThreadPool>

#include <atomic>
#include <chrono>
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
};

// The seat helper, run as root: answers the client's user, one request per connection on a socket only that
// user can open, and acts on the configured desktop user alone.
//   USER            -> OK
//   LIST            -> OK, then "<pid> <program>" per process of the desktop user, the program's name
//                      percent-encoded (no blank, newline or NUL of a name reaches the answer)
//   END <pid>       -> ends the process when it is the desktop user's
//   ENDALL          -> ends every process of the desktop user but the desktop's own (see DesktopOwn), race-free,
//                      and puts that user's home and temporary files back (the lock-down keys written again);
//                      from then on, until BEGIN, any other process of that user is ended within a second (but
//                      while the desktop starts, see DesktopOwn)
//   BEGIN           -> a customer's session begins: the desktop user's programs may run
//   KEY <name> <v>  -> writes the lock-down key of a policy value into the desktop user's settings
//   LOGOFF          -> ends the desktop user's sessions
// Each request runs apart from the loop that accepts connections, each within a limit; a caller that sends no
// request within a few seconds is cut off.
class SeatService : public QObject {
    Q_OBJECT
public:
    SeatService(SeatConfig config, ProcessControl& processes, QObject* parent = nullptr);
    ~SeatService() override;

    bool listen(const QString& path, QString* error);
    // The answer to one request line of a caller that passed the user check.
    QByteArray answer(const QByteArray& request);
    // Puts the desktop user's home back to its clean copy (when one is configured); true when it was.
    bool resetHome();
    // Whether a caller of this user is answered at all.
    bool admits(uid_t caller) const { return caller == m_config.clientUid || caller == 0; }

    static constexpr std::chrono::milliseconds silentLimit{3000};
    static constexpr std::chrono::milliseconds keyLimit{3000};
    static constexpr std::chrono::milliseconds endGrace{2000};
    static constexpr std::chrono::milliseconds endAllLimit{5000};
    static constexpr std::chrono::milliseconds guardEvery{250};
    static constexpr std::chrono::milliseconds resetLimit{5000};

private:
    void serve();
    void handle(QLocalSocket* socket);
    bool ownedByDesktop(qint64 pid) const;
    QByteArray endOne(const QByteArray& pid);
    // Runs the program as the desktop user within the key limit; true when it succeeded.
    bool runAsDesktop(const QString& program, const QStringList& arguments, std::chrono::milliseconds limit = keyLimit);
    bool setKey(const QString& key, const QString& value);
    QByteArray endAll();
    // Whether the process is to stay: the desktop's own, or one this helper runs as the desktop user.
    bool spares(qint64 pid);
    // While nobody is logged in: ends what the desktop user runs beyond the desktop's own.
    void guard();
    QByteArray writeKey(const QString& policyName, const QByteArray& value);
    QByteArray logOff();

    SeatConfig m_config;
    ProcessControl& m_processes;
    QLocalServer* m_server;
    QThreadPool m_pool;
    seat::DesktopOwn m_own;
    std::mutex m_sweep; // one sweep at a time
    std::atomic<bool> m_locked{true}; // from the start: nobody is logged in before the client says so
    std::atomic<bool> m_guarding{false};
    std::mutex m_keysMutex;
    QMap<QString, QString> m_keys; // the lock-down keys written, written again into a home put back
};

} // namespace cafe
