#include "tools/seat/DesktopProcesses.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <csignal>
#include <cstring>

#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// A child that connects to the socket when `connects`, tells the parent so, and then waits until it is killed (or
// ends at once when `leaves`).
pid_t startChild(const QByteArray& path, bool connects, bool leaves)
{
    int told[2];
    if (::pipe(told) != 0)
        return -1;
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(told[0]);
        if (connects) {
            sockaddr_un address {};
            address.sun_family = AF_UNIX;
            std::strncpy(address.sun_path, path.constData(), sizeof address.sun_path - 1);
            const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
            if (fd < 0 || ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0)
                ::_exit(1);
        }
        if (::write(told[1], "x", 1) != 1 || leaves)
            ::_exit(0);
        for (;;)
            ::pause();
    }
    ::close(told[1]);
    char c = 0;
    const bool ready = ::read(told[0], &c, 1) == 1;
    ::close(told[0]);
    return ready ? child : -1;
}

// Where the kernel gives no pidfd with the connection, the caller's id is trusted only while that process holds the
// connection's other end.
TEST(CallerCheck, OnlyTheProcessHoldingTheConnectionsOtherEndIsTheCaller)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QByteArray path = QFile::encodeName(dir.filePath(QStringLiteral("s")));
    sockaddr_un address {};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, path.constData(), sizeof address.sun_path - 1);
    const int server = ::socket(AF_UNIX, SOCK_STREAM, 0);
    ASSERT_EQ(::bind(server, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    ASSERT_EQ(::listen(server, 8), 0);

    struct Case {
        const char* what;
        bool connects;
        bool leaves;
        bool caller;
    };
    const Case cases[] = {
        {"the caller, holding its end", true, false, true},
        {"another process of the user, as one that took a gone caller's id would be", false, false, false},
        // Not yet reaped, so its id is not free yet: what holds it is a zombie with no open files.
        {"a caller that has ended", true, true, false},
    };
    for (const Case& c : cases) {
        const pid_t child = startChild(path, c.connects, c.leaves);
        ASSERT_GT(child, 0) << c.what;
        // Each connection is checked against its own caller; the one who did not connect is checked against a
        // connection made by this test.
        const int connection = c.connects ? ::accept(server, nullptr, nullptr) : -1;
        int pair[2] = {-1, -1};
        if (!c.connects) {
            ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM, 0, pair), 0);
        }
        const int checked = c.connects ? connection : pair[0];
        ASSERT_GE(checked, 0) << c.what;
        if (c.leaves) {
            siginfo_t info {};
            ASSERT_EQ(::waitid(P_PID, id_t(child), &info, WEXITED | WNOWAIT), 0);
        }
        EXPECT_EQ(cafe::seat::PidHandle::holdingPeer(checked, child).valid(), c.caller) << c.what;
        for (const int fd : {connection, pair[0], pair[1]})
            if (fd >= 0)
                ::close(fd);
        if (!c.leaves)
            ::kill(child, SIGKILL);
        ::waitpid(child, nullptr, 0);
    }
    ::close(server);
}

} // namespace
