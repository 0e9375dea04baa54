#pragma once

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>
#include <memory>

class QLocalServer;
class QLocalSocket;
class QSocketNotifier;
class QTimer;

namespace cafe::bond {

// The client and its watchdog find each other through local sockets in the user's runtime folder: a program
// is present while a connection to <folder>/<name> succeeds. This works in any session, with or without a
// display.
inline constexpr const char* ClientName = "ZorvaneClient";
inline constexpr const char* RunnerName = "ZorvaneRunner";
// The argument with which the client starts its runner: one that finds the watch taken ends without a word.
inline constexpr const char* RunnerFromClient = "--from-client";

// The runtime folder: XDG_RUNTIME_DIR's, else a private folder of this user's own (see ensurePrivateFolder),
// decided once. Tests point it at a temporary folder (empty restores the default, decided afresh).
QString folder();
void setFolder(const QString& folder);
// Makes the folder with mode 0700 where it is missing; true when it is a folder (not a link) that this user
// owns and nobody else may enter, false and a text otherwise.
bool ensurePrivateFolder(const QString& path, QString* error = nullptr);
QString pathOf(const QString& name);

// A connection to the name succeeds.
bool isPresent(const QString& name);
// The program behind the name handles the connection from its event loop (closes it or writes) within the wait:
// a stopped or hung program's socket still takes connections, but nobody handles them.
bool answers(const QString& name, int waitMs);
// Sends "close" to the named program without waiting for it to end. False when it is not there.
bool sendClose(const QString& name);
// The process that listens on the name (from the connection's peer credentials), 0 when none does.
qint64 listenerPid(const QString& name);

// Holds a name for as long as it lives. Every connection is accepted at once (a server that never accepts
// refuses connections once its backlog fills).
class PresenceServer : public QObject {
    Q_OBJECT
public:
    explicit PresenceServer(QObject* parent = nullptr);
    ~PresenceServer() override;

    // Removes a socket file left by a killed holder when nobody answers on it. False with a text when the name
    // is held by a running program or cannot be taken.
    bool listen(const QString& name, QString* error = nullptr);
    QString path() const;
    // Off (the client): every connection is closed at once. On (the runner): lines are read for "close".
    void setAcceptsMessages(bool accepts) { m_messages = accepts; }
    // While this says no, connections are left unanswered, as a hung program leaves them; one still open is
    // answered once it says yes again (a lock put back within the asker's wait shows).
    void setAnswering(std::function<bool()> answering) { m_answering = std::move(answering); }
    // Accepts waiting connections and reads what they sent, now rather than at the event loop's next turn, so a
    // close sent just before its sender ended is not overtaken by a look for the sender.
    void handlePending();

Q_SIGNALS:
    void closeRequested();

private:
    void accept();
    void readLines(QLocalSocket* socket);
    void answerWaiting();
    QLocalServer* m_server;
    QTimer* m_recheck;
    QList<QPointer<QLocalSocket>> m_unanswered;
    bool m_messages = false;
    std::function<bool()> m_answering;
};

// A lock that a program holds for its whole life on <folder>/<name>.lock (a POSIX record lock, which the kernel
// drops when the process ends, however it ends). Taken by the client; the runner asks who holds it.
class LifeLock {
public:
    explicit LifeLock(const QString& name);
    ~LifeLock();
    LifeLock(const LifeLock&) = delete;
    LifeLock& operator=(const LifeLock&) = delete;

    // False when another process holds it or the file cannot be made.
    bool take();
    // The lock stays with the process through an exec of a new program image, which adopts its descriptor.
    void keepAcrossExec();
    int descriptor() const { return m_fd; }
    // Takes over the descriptor the process kept across an exec, when it is this name's lock file: the lock stays
    // held (closing a second descriptor of the file would drop it) and the descriptor is closed again at the next
    // exec. False, and nothing taken, otherwise.
    bool adopt(int fd);
    // The lock stays with the process until it has ended, also after this object is gone: the process's own
    // tearing down still counts as its life.
    void keepUntilExit() { m_untilExit = true; }
    // The process that holds the name's lock, 0 when none does.
    static qint64 holder(const QString& name);

private:
    QString m_path;
    int m_fd = -1;
    bool m_untilExit = false;
};

// SIGTERM, SIGINT and SIGHUP turned into a signal on the event loop.
class TerminationSignal : public QObject {
    Q_OBJECT
public:
    explicit TerminationSignal(QObject* parent = nullptr);
    ~TerminationSignal() override;

Q_SIGNALS:
    void received();

private:
    QSocketNotifier* m_notifier = nullptr;
};

} // namespace cafe::bond
