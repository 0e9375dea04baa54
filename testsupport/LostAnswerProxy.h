#pragma once

#include <QString>

#include <chrono>
#include <memory>

namespace cafe::test {

// A PostgreSQL connection's way through a proxy on a loopback port of its own, which can lose one answer as a network
// that fails at the wrong moment does: the server gets the whole write and carries it out, its answer never reaches
// the data tier, and the connection is cut; or can let a connection's first answer through in pieces, as a loaded
// server or a slow network gives it. Everything else passes as it comes. One thread of its own carries the
// bytes for the life of this object; its end closes every connection through it.
class LostAnswerProxy {
public:
    // In front of the server that `locator` names (a TCP host or a socket folder, and the port).
    explicit LostAnswerProxy(const QString& locator);
    ~LostAnswerProxy();
    LostAnswerProxy(const LostAnswerProxy&) = delete;
    LostAnswerProxy& operator=(const LostAnswerProxy&) = delete;

    // The locator's database, user and settings reached through the proxy, in plain text so that it reads the
    // statements.
    QString locator() const;

    // The next transaction that sends a statement beginning with `marker` (any transaction when empty) loses the
    // answer to its end: its COMMIT, or the statement itself when it runs alone. The answer is swallowed once the
    // server has given it all, and the connection is cut both ways. Once only; a call arms it again.
    void loseAnswerOfCommit(const QString& marker = {});
    // The armed answer was lost: the server had carried out the write. Set before the data tier sees the cut.
    bool lost() const;

    // Connections made from now on get the server's first answer (to the start-up) in `pieces` parts, each `pause`
    // after the one before, the first `pause` after the server sent it.
    void firstAnswerInPieces(int pieces, std::chrono::milliseconds pause);

    struct Impl;

private:
    std::unique_ptr<Impl> d;
};

} // namespace cafe::test
