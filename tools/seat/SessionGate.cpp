// The desktop user's session as the display manager starts it, through zorvane-session:
//
//   ZorvaneSessionGate SOCKET COMMAND [ARGUMENT]...
//
// stays for as long as the display manager's session, across customers: it waits on the seat helper's desktop
// socket until a customer's session begins, forks the customer's desktop, which waits until the helper has moved it
// into the customer's group, and waits for it to end (the group's end ends it) before it waits for the next
// customer. It runs nothing of the customer's itself: all he starts descends from the child, in his group.
//
// It keeps no descriptor the display manager gave it: its standard error is a file of the home
// (~/.xsession-errors), which the reset after a customer removes by name only; held open here and passed on, the
// next customer would read what the last one's programs printed, and the disk would fill across customers. Each
// desktop starts with /dev/null on 0-2 and nothing else open; the gate's own messages go to the system log.
#include "tools/seat/DesktopAuthority.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <fcntl.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <syslog.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <string>

namespace {

// 0-2 on /dev/null and every other descriptor closed: nothing the display manager opened stays open here or
// reaches a desktop. False when /dev/null cannot be had, which leaves 0-2 as they were.
bool dropInheritedDescriptors()
{
    const int null = ::open("/dev/null", O_RDWR);
    if (null < 0)
        return false;
    for (int fd = 0; fd <= 2; ++fd)
        if (null != fd && ::dup2(null, fd) != fd)
            return false;
    if (null > 2)
        ::close(null);
    if (::close_range(3, ~0U, 0) != 0) {
        rlimit limit {};
        const int top = ::getrlimit(RLIMIT_NOFILE, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY
            ? int(std::min<rlim_t>(limit.rlim_cur, 1 << 20))
            : 1 << 16;
        for (int fd = 3; fd < top; ++fd)
            ::close(fd);
    }
    return true;
}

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
    const int error = errno;
    if (fd >= 0)
        ::close(fd);
    errno = error;
    return -1;
}

// One line from the helper; empty when it closed the connection.
std::string lineFrom(int fd)
{
    std::string line;
    char c = 0;
    while (line.size() < 64) {
        const ssize_t n = ::read(fd, &c, 1);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return {};
        line += c;
        if (c == '\n')
            return line;
    }
    return {};
}

bool writeAll(int fd, const std::string& text)
{
    size_t done = 0;
    while (done < text.size()) {
        const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        done += size_t(n);
    }
    return true;
}

// One customer's desktop: started once the helper has it in the customer's group; waited for until it ends. False
// when none could be started (no descriptor or process left to the gate).
bool runDesktop(int fd, char* command[])
{
    int held[2];
    if (::pipe2(held, O_CLOEXEC) != 0)
        return false;
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(held[1]);
        char go = 0;
        ssize_t n = 0;
        while ((n = ::read(held[0], &go, 1)) < 0 && errno == EINTR) {
        }
        if (n != 1)
            ::_exit(1);
        ::execvp(command[0], command);
        ::syslog(LOG_ERR, "%s: %s", command[0], std::strerror(errno));
        ::_exit(127);
    }
    ::close(held[0]);
    if (child < 0) {
        ::close(held[1]);
        return false;
    }
    const bool letGo = writeAll(fd, "CHILD " + std::to_string(child) + "\n") && lineFrom(fd) == "OK\n"
        && writeAll(held[1], "x");
    if (!letGo)
        ::kill(child, SIGKILL);
    ::close(held[1]);
    int status = 0;
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    if (!letGo)
        ::sleep(1); // asked again, not at once
    return true;
}

} // namespace

int main(int argc, char* argv[])
{
    if (argc < 3) {
        std::fputs("Usage: ZorvaneSessionGate SOCKET COMMAND [ARGUMENT]...\n", stderr);
        return 2;
    }
    // It lives across customers: none of them may read or write its memory, its files or its environment.
    ::prctl(PR_SET_DUMPABLE, 0, 0, 0, 0);
    ::openlog("ZorvaneSessionGate", LOG_PID, LOG_USER);
    if (!dropInheritedDescriptors()) {
        ::syslog(LOG_ERR, "cannot open /dev/null: %s", std::strerror(errno));
        return 1;
    }
    // The display manager wrote its X server's own cookie for this session, which no customer's end takes back:
    // gone before any desktop runs. Each desktop gets the customer's own, which the seat helper writes beside its
    // socket.
    if (const char* given = std::getenv("XAUTHORITY"); given && *given)
        ::unlink(given);
    const std::string socket = argv[1];
    const std::string folder = socket.find('/') == std::string::npos ? "." : socket.substr(0, socket.rfind('/'));
    ::setenv("XAUTHORITY", (folder + "/" + cafe::seat::desktopAuthorityName).c_str(), 1);
    for (;;) {
        // The helper starts before the display manager; after a restart of it the socket is back within moments.
        // Only a helper not there yet is waited for: a gate left without descriptors (limits the customer set on it)
        // ends at once, and its X server with it, rather than keep the server past his session.
        int fd = -1;
        for (int tries = 0; fd < 0 && tries < 60; ++tries)
            if ((fd = connectTo(argv[1])) < 0) {
                if (errno != ENOENT && errno != ECONNREFUSED && errno != EAGAIN)
                    break;
                ::sleep(1);
            }
        if (fd < 0) {
            ::syslog(LOG_ERR, "no seat helper at %s: %s", argv[1], std::strerror(errno));
            return 1;
        }
        const std::string answer = lineFrom(fd);
        // The X server served a customer: it ends with this session, and the display manager starts a new one.
        if (answer == "END\n")
            return 0;
        if (answer == "GO\n") {
            if (!runDesktop(fd, argv + 2)) {
                ::syslog(LOG_ERR, "the desktop could not be started: %s", std::strerror(errno));
                return 1;
            }
        } else
            ::sleep(1); // the helper went away or refused: asked again, not at once
        ::close(fd);
    }
}
