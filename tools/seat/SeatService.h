#pragma once

#include <QObject>
#include <QString>
#include <QStringList>
#include <QThreadPool>

#include <chrono>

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
};

// The seat helper, run as root: answers the client's user, one request per connection on a socket only that
// user can open, and acts on the configured desktop user alone.
//   USER            -> OK
//   LIST            -> OK, then "<pid> <program>" per process of the desktop user, the program's name
//                      percent-encoded (no blank, newline or NUL of a name reaches the answer)
//   END <pid>       -> ends the process when it is the desktop user's
//   ENDALL          -> ends every process of the desktop user but the desktop's own (see keptPrograms)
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
    // Whether a caller of this user is answered at all.
    bool admits(uid_t caller) const { return caller == m_config.clientUid || caller == 0; }

    static constexpr std::chrono::milliseconds silentLimit{3000};
    static constexpr std::chrono::milliseconds keyLimit{3000};
    static constexpr std::chrono::milliseconds endGrace{2000};
    static constexpr std::chrono::milliseconds endAllLimit{5000};

private:
    void serve();
    void handle(QLocalSocket* socket);
    bool ownedByDesktop(qint64 pid) const;
    QByteArray endOne(const QByteArray& pid);
    // Runs the program as the desktop user within the key limit; true when it succeeded.
    bool runAsDesktop(const QString& program, const QStringList& arguments);
    QByteArray endAll();
    QByteArray writeKey(const QString& policyName, const QByteArray& value);
    QByteArray logOff();

    SeatConfig m_config;
    ProcessControl& m_processes;
    QLocalServer* m_server;
    QThreadPool m_pool;
};

} // namespace cafe
