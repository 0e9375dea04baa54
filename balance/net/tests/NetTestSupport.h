#pragma once

#include "balance/core/BalanceData.h"
#include "testsupport/ManualClock.h"

#include <QCoreApplication>
#include <QNetworkDatagram>
#include <QRandomGenerator>
#include <QUdpSocket>

#include <chrono>

namespace cafe::balance::test {

inline QCoreApplication& coreApplication()
{
    if (QCoreApplication::instance())
        return *QCoreApplication::instance();
    static int argc = 1;
    static char name[] = "balance_net_tests";
    static char* argv[] = {name, nullptr};
    static QCoreApplication app(argc, argv);
    return app;
}

// A base port whose next `count` ports are free on every given loopback address.
inline int freeUdpBase(const QStringList& addresses, int count = 5)
{
    for (int attempt = 0; attempt < 200; ++attempt) {
        const int base = 20000 + int(QRandomGenerator::global()->bounded(40000));
        bool free = true;
        for (const QString& address : addresses)
            for (int i = 0; i < count && free; ++i) {
                QUdpSocket probe;
                free = probe.bind(QHostAddress(address), quint16(base + i));
            }
        if (free)
            return base;
    }
    return 0;
}

inline NetworkCafe makeCafe(const QString& id, const QString& address, int port, bool local = false)
{
    NetworkCafe c;
    c.CafeID = id;
    c.CafeLongName = QStringLiteral("Cafe ") + id;
    c.IPAddress = address;
    c.Port = QString::number(port);
    c.IsLocal = local;
    return c;
}

// Runs the loop and moves the manual clock in small steps, so timers and datagrams interleave as in real time.
inline void pump(cafe::test::ManualClock& clock, std::chrono::milliseconds total,
                 std::chrono::milliseconds step = std::chrono::milliseconds(50))
{
    for (std::chrono::milliseconds done(0); done < total; done += step) {
        for (int i = 0; i < 3; ++i)
            QCoreApplication::processEvents();
        clock.advance(step);
    }
    for (int i = 0; i < 3; ++i)
        QCoreApplication::processEvents();
}

// Pumps until the condition holds or the virtual time runs out; true when it held.
template <typename Condition>
bool pumpUntil(cafe::test::ManualClock& clock, Condition condition, std::chrono::milliseconds limit)
{
    const auto step = std::chrono::milliseconds(50);
    for (std::chrono::milliseconds done(0); done < limit; done += step) {
        if (condition())
            return true;
        pump(clock, step, step);
    }
    return condition();
}

// A peer played by a bare socket: records what it gets (with the sender port) and answers status queries.
struct RawPeer {
    RawPeer(const QString& id, const QString& address, int port) : id(id)
    {
        socket.bind(QHostAddress(address), quint16(port));
        QObject::connect(&socket, &QUdpSocket::readyRead, &socket, [this] {
            while (socket.hasPendingDatagrams()) {
                const QNetworkDatagram d = socket.receiveDatagram();
                received << QString::fromUtf8(d.data());
                ports << d.senderPort();
                if (d.data().endsWith(":QUERY_STATUS:") && answer)
                    socket.writeDatagram(("<" + this->id + ">" + *answer).toUtf8(), d.senderAddress(),
                                         quint16(peerPort));
            }
        });
    }
    void send(const QString& text, const QHostAddress& to, int port)
    {
        socket.writeDatagram(text.toUtf8(), to, quint16(port));
    }
    QString id;
    QUdpSocket socket;
    QStringList received;
    QList<quint16> ports;
    std::optional<QString> answer; // reply to status queries
    int peerPort = 0;              // the listening port of the cafe that queries
};

} // namespace cafe::balance::test
