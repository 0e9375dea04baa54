#pragma once

#include <QString>
#include <QStringList>

#include <chrono>

namespace cafe::diagnosis {

// The statuses of an echo request, with the numbers the diagnosis has always used.
namespace PingStatus {
constexpr int Reply = 0;
constexpr int Unreachable = 11003;
constexpr int TimedOut = 11010;
constexpr int NoAddress = -1;
// Neither an ICMP datagram socket nor the ping program is available: no answer either way.
constexpr int SetupFailed = -2;
} // namespace PingStatus

// Name to address, so tests need no DNS.
class HostResolver {
public:
    virtual ~HostResolver() = default;
    // The first IPv4 address in dotted decimal form, or an empty text when the name does not resolve.
    virtual QString firstIPv4(const QString& name) = 0;
};

// QHostInfo.
class SystemHostResolver final : public HostResolver {
public:
    QString firstIPv4(const QString& name) override;
};

// One ICMP echo request.
class Pinger {
public:
    virtual ~Pinger() = default;
    // One of PingStatus for a dotted IPv4 address.
    virtual int ping(const QString& address) = 0;
};

// An unprivileged ICMP datagram socket; where the kernel refuses one, the ping program for one echo.
class IcmpPinger final : public Pinger {
public:
    static constexpr std::chrono::milliseconds kTimeout{500};

    int ping(const QString& address) override;

    // The two ways on their own, for tests and for the fallback.
    // nullopt-like: SetupFailed when the kernel refuses the socket.
    static int pingBySocket(const QString& address);
    // `program` empty: "ping" from the search path.
    static int pingByProgram(const QString& address, const QString& program = {});
    // The arguments of the ping program for one echo.
    static QStringList programArguments(const QString& address);
    // The status of a finished ping program; `started` false when it could not run.
    static int programStatus(bool started, int exitCode, const QByteArray& output);
};

} // namespace cafe::diagnosis
