// The desktop user's session as the display manager starts it, through zorvane-session:
//
//   ZorvaneSessionGate SOCKET COMMAND [ARGUMENT]...
//
// waits on the seat helper's desktop socket until a customer's session begins, then runs the desktop in its place
// (same process, so the helper's group holds all it starts). An end of the helper ends the wait: the display
// manager then starts the session again, which waits anew.
#include <cerrno>
#include <cstdio>
#include <cstring>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

int connectTo(const char* path)
{
    sockaddr_un address {};
    address.sun_family = AF_UNIX;
    if (std::strlen(path) >= sizeof address.sun_path)
        return -1;
    std::strcpy(address.sun_path, path);
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd >= 0 && ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0)
        return fd;
    if (fd >= 0)
        ::close(fd);
    return -1;
}

} // namespace

int main(int argc, char* argv[])
{
    if (argc < 3) {
        std::fputs("Usage: ZorvaneSessionGate SOCKET COMMAND [ARGUMENT]...\n", stderr);
        return 2;
    }
    // The helper starts before the display manager; after a restart of it the socket is back within moments.
    int fd = -1;
    for (int tries = 0; fd < 0 && tries < 60; ++tries)
        if ((fd = connectTo(argv[1])) < 0)
            ::sleep(1);
    if (fd < 0) {
        std::fprintf(stderr, "ZorvaneSessionGate: no seat helper at %s\n", argv[1]);
        return 1;
    }
    char answer[4] = {};
    size_t got = 0;
    while (got < 3) {
        const ssize_t n = ::read(fd, answer + got, 3 - got);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return 1;
        got += size_t(n);
    }
    ::close(fd);
    if (std::strcmp(answer, "GO\n") != 0)
        return 1;
    ::execvp(argv[2], argv + 2);
    std::fprintf(stderr, "ZorvaneSessionGate: %s: %s\n", argv[2], std::strerror(errno));
    return 127;
}
