#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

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

    // The display's number (":71.0" -> 71), -1 when it names none.
    static int numberOf(const QByteArray& display);

private:
    bool connected();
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
    quint8 m_security = 0; // the extension's major opcode
    bool m_granted = false; // kept across connections: a client may cut the helper's, the server stays
    // The X server that granted it, by its lock file's process and that process's start ({0, 0} unknown): once it
    // has ended, no authorization of it is left.
    std::pair<qint64, quint64> m_server{0, 0};
};

} // namespace cafe::seat
