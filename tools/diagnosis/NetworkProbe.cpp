/*
 * Finds the IPv4 address of a computer name and sends one ICMP echo request to see whether the
 * computer answers. IcmpPinger::ping() tries a datagram socket first and runs the ping program
 * only when the socket way reports SetupFailed; both ways end in a PingStatus. The calls block
 * their caller: the socket for up to kTimeout, the program for several seconds at worst. Nothing
 * is kept between calls.
 */
#include "tools/diagnosis/NetworkProbe.h"

#include <QHostAddress>
#include <QHostInfo>
#include <QProcess>
#include <QStandardPaths>

#include <arpa/inet.h>
#include <cerrno>
#include <netinet/in.h>
#include <netinet/ip_icmp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstring>

namespace cafe::diagnosis {

QString SystemHostResolver::firstIPv4(const QString& name)
{
    const QHostInfo info = QHostInfo::fromName(name);
    if (info.error() != QHostInfo::NoError)
        return {};
    for (const QHostAddress& address : info.addresses()) {
        // A name with only IPv6 addresses counts as not resolved, since the pinger takes IPv4
        // alone.
        if (address.protocol() == QAbstractSocket::IPv4Protocol)
            return address.toString();
    }
    return {};
}

namespace {

bool parseIPv4(const QString& address, in_addr& out)
{
    // inet_pton accepts only four full parts, so "10.1" and host names are refused. This also
    // keeps a text that begins with a dash from reaching the ping program as an option.
    return !address.isEmpty() && inet_pton(AF_INET, address.toLatin1().constData(), &out) == 1;
}

// The Internet checksum: big-endian 16-bit words are added and the sum is inverted. The bytes 08
// 00 00 00 00 00 00 01 add up to 0x0801 and give 0xF7FE. The result is in host order, so the
// caller applies htons.
quint16 checksum(const unsigned char* data, size_t size)
{
    quint32 sum = 0;
    for (size_t i = 0; i + 1 < size; i += 2)
        sum += quint32(data[i]) << 8 | data[i + 1];
    // An odd last byte is the high half of a word filled up with zero. The echo request, 8 + 5 =
    // 13 bytes long, needs this.
    if (size % 2)
        sum += quint32(data[size - 1]) << 8;
    // Adding the carry can carry again: 0x1FFFF becomes 0x10000 and then 0x0001, hence a loop.
    while (sum >> 16)
        sum = (sum & 0xFFFF) + (sum >> 16);
    return quint16(~sum);
}

} // namespace

int IcmpPinger::ping(const QString& address)
{
    in_addr target{};
    if (!parseIPv4(address, target))
        return PingStatus::NoAddress;
    const int status = pingBySocket(address);
    // A time-out or an unreachable host is already an answer and is not asked for a second time.
    return status == PingStatus::SetupFailed ? pingByProgram(address) : status;
}

int IcmpPinger::pingBySocket(const QString& address)
{
    in_addr target{};
    if (!parseIPv4(address, target))
        return PingStatus::NoAddress;
    // On Linux this kind of socket needs no root rights, only a group that the system admits.
    // SOCK_CLOEXEC keeps it out of child processes.
    const int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, IPPROTO_ICMP);
    if (fd < 0)
        return PingStatus::SetupFailed;

    // The echo request with the diagnosis's five bytes of data; the kernel sets the identifier.
    unsigned char packet[sizeof(icmphdr) + 5] = {};
    auto* header = reinterpret_cast<icmphdr*>(packet);
    header->type = ICMP_ECHO;
    header->un.echo.sequence = htons(1);
    std::memcpy(packet + sizeof(icmphdr), "Hello", 5);
    // Computed last, while the checksum field itself is still zero.
    header->checksum = htons(checksum(packet, sizeof packet));

    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_addr = target;
    // Stays so when nothing arrives in time, and also when poll fails or the reply is shorter than
    // a header.
    int status = PingStatus::TimedOut;
    if (::sendto(fd, packet, sizeof packet, 0, reinterpret_cast<sockaddr*>(&to), sizeof to) < 0) {
        // A missing route says something about this address. Any other send error means that this
        // way cannot be used, and ping() turns to the program.
        status = (errno == EHOSTUNREACH || errno == ENETUNREACH) ? PingStatus::Unreachable : PingStatus::SetupFailed;
    } else {
        pollfd waitFor{fd, POLLIN, 0};
        // A blocking wait of at most the time-out, as the echo request always was.
        if (::poll(&waitFor, 1, int(kTimeout.count())) > 0) {
            unsigned char reply[512];
            const ssize_t got = ::recv(fd, reply, sizeof reply, 0);
            if (got >= ssize_t(sizeof(icmphdr)))
                status = reinterpret_cast<icmphdr*>(reply)->type == ICMP_ECHOREPLY ? PingStatus::Reply
                                                                                    : PingStatus::Unreachable;
            else if (got < 0 && (errno == EHOSTUNREACH || errno == ENETUNREACH || errno == ECONNREFUSED))
                status = PingStatus::Unreachable;
        }
    }
    ::close(fd);
    return status;
}

QStringList IcmpPinger::programArguments(const QString& address)
{
    // The wait of 0.5 seconds equals kTimeout; change both together or the two ways will judge a
    // slow computer differently.
    return {QStringLiteral("-n"), QStringLiteral("-c"), QStringLiteral("1"), QStringLiteral("-W"),
            QStringLiteral("0.5"), address};
}

int IcmpPinger::programStatus(bool started, int exitCode, const QByteArray& output)
{
    if (!started)
        return PingStatus::SetupFailed;
    // Looked at before the exit code, because ping ends with 1 for a silent host as well as for an
    // unreachable one.
    if (output.contains("Unreachable"))
        return PingStatus::Unreachable;
    switch (exitCode) {
    case 0:
        return PingStatus::Reply;
    case 1:
        return PingStatus::TimedOut;
    default:
        return PingStatus::SetupFailed;
    }
}

int IcmpPinger::pingByProgram(const QString& address, const QString& program)
{
    in_addr target{};
    if (!parseIPv4(address, target))
        return PingStatus::NoAddress;
    QString path = program;
    if (path.isEmpty()) {
        path = QStandardPaths::findExecutable(QStringLiteral("ping"));
        if (path.isEmpty())
            path = QStandardPaths::findExecutable(QStringLiteral("ping"),
                                                  {QStringLiteral("/usr/bin"), QStringLiteral("/bin"),
                                                   QStringLiteral("/usr/sbin"), QStringLiteral("/sbin")});
        if (path.isEmpty())
            return PingStatus::SetupFailed;
    }
    QProcess process;
    // Merged so that "Unreachable" is found on whichever channel it was printed.
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(path, programArguments(address));
    if (!process.waitForStarted(3000))
        return programStatus(false, 0, {});
    // One echo with a half-second time-out; anything far beyond that is a hung program.
    if (!process.waitForFinished(5000)) {
        // kill() does not wait; the short wait lets the process end before its QProcess is
        // destroyed.
        process.kill();
        process.waitForFinished(1000);
        return PingStatus::SetupFailed;
    }
    // A crashed program has no meaningful exit code and is treated like one that never started.
    const bool normal = process.exitStatus() == QProcess::NormalExit;
    return programStatus(normal, process.exitCode(), process.readAll());
}

} // namespace cafe::diagnosis
