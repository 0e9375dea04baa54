#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include <chrono>
#include <functional>
#include <mutex>
#include <optional>

struct xcb_connection_t;

namespace cafe::seat {

// The workstation's X server, reached as root with the server's own cookie that the display manager's hook hands
// over (read again at each new connection: a restarted server has another).
//
// Each customer's desktop gets an authorization of its own from the server's SECURITY extension (trusted, with no
// timeout), which the server forgets when it is revoked, closing every client that came with it: a copy the
// customer kept, or gave a friend, opens nothing after his session. A trusted client may have the server make
// further authorizations, which the revocation of his own does not reach, so every authorization the server holds
// is revoked, found among the server's resources by their type: none of them is root's, the client's or the display
// manager's, who use the server's own cookie. Their ids say nothing: the server reuses low free ones once its
// range is used up.
//
// The server is reached by its socket in root's folder alone, never by the abstract name that anyone may take before
// it, and the cookie goes only to a listener that is an X server of root's. Every exchange, the connect too, ends
// within `exchangeLimit`: a server that does not answer by then counts as gone. No connect is made under the lock
// that the calls share.
class DisplayAccess {
public:
    DisplayAccess(QByteArray display, QString authorityFile);
    ~DisplayAccess();
    DisplayAccess(const DisplayAccess&) = delete;
    DisplayAccess& operator=(const DisplayAccess&) = delete;

    // A new authorization for the next customer, those made before revoked first, as an authority file for the
    // display (the desktop user's ~/.Xauthority); empty when the server gave none.
    QByteArray grant();
    // Revokes every authorization the server holds; true when none is left (also when the server that made them
    // has ended and none runs).
    bool revoke();
    // Closes every client of the server but this one and those whose process `keeps` accepts (one of no known
    // local process is never kept): the number closed, -1 when the server could not be asked.
    int closeClientsBut(const std::function<bool(qint64 pid)>& keeps);

    // Whether an X server of root's answers at the display's socket within the limit.
    static bool serverAnswers(int number);
    // Whether another user than root listens at the display's abstract socket name, where libxcb looks first: every
    // client of the display would wait on him.
    static bool abstractNameTaken(int number);

    // The display's number (":71.0" -> 71), -1 when it names none.
    static int numberOf(const QByteArray& display);

    static constexpr std::chrono::milliseconds exchangeLimit{5000};

private:
    using Clock = std::chrono::steady_clock;
    struct Connection {
        xcb_connection_t* c = nullptr;
        int fd = -1; // the socket, for its deadline: the connection's own copy of it is libxcb's
        quint8 security = 0;
        std::pair<qint64, quint64> server{0, 0};
    };
    // A new connection to the server within the deadline; none when no X server of root's answered.
    Connection open(Clock::time_point deadline) const;
    // Called and left with the lock held, which it lets go of while it connects.
    bool connected(std::unique_lock<std::mutex>& lock, Clock::time_point deadline);
    void disconnect();
    // Makes an authorization: its id and its cookie.
    std::optional<std::pair<quint32, QByteArray>> generate();
    // The ids of the authorizations the server holds; none when it could not be asked (no X-Resource).
    std::optional<QList<quint32>> authorizations();
    bool revokeEvery();

    const QByteArray m_display;
    const QString m_authorityFile;
    std::mutex m_mutex;
    xcb_connection_t* m_c = nullptr;
    int m_fd = -1;
    quint8 m_security = 0; // the extension's major opcode
    std::pair<qint64, quint64> m_peer{0, 0}; // the X server at the other end of this connection
    bool m_granted = false; // kept across connections: a client may cut the helper's, the server stays
    // The X server that granted it, by its process and that process's start ({0, 0} unknown): once it
    // has ended, no authorization of it is left.
    std::pair<qint64, quint64> m_server{0, 0};
};

} // namespace cafe::seat
