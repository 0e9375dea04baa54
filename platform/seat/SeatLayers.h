#pragma once

#include "platform/lockdown/LockDown.h"
#include "platform/process/ProcessControl.h"
#include "platform/seat/SeatClient.h"
#include "platform/session/SessionControl.h"

#include <functional>

namespace cafe {

// The client's processes as before, and the desktop user's through the seat helper: the client, under a user of
// its own, can neither read those processes' programs nor signal them itself.
class SeatProcessControl final : public ProcessControl {
public:
    // `runner` gives the runner's process id (0 when none runs); by default the one that holds its name.
    SeatProcessControl(ProcessControl& own, SeatClient& seat, std::function<qint64()> runner = &runnerPid)
        : m_own(own), m_seat(seat), m_runnerPid(std::move(runner))
    {
    }
    qint64 start(const QString& program, const QStringList& arguments, QString* error = nullptr,
                 const QString& workingFolder = {}) override
    {
        return m_own.start(program, arguments, error, workingFolder);
    }
    QList<ProcessEntry> processes() override;
    bool terminate(qint64 pid) override;
    qint64 ownPid() const override { return m_own.ownPid(); }

    static qint64 runnerPid();

private:
    ProcessControl& m_own;
    SeatClient& m_seat;
    std::function<qint64()> m_runnerPid;
};

// The lock-down keys go into the desktop user's settings, which the client's user cannot write.
class SeatLockDown final : public LockDownProvider {
public:
    explicit SeatLockDown(SeatClient& seat) : m_seat(seat) {}
    bool apply(const QString& name, qint32 value) override { return m_seat.applyKey(name, value); }

private:
    SeatClient& m_seat;
};

// Logging off ends the desktop user's session, not the client's; restarting and powering off stay with logind,
// which the client's user may call through its polkit rule.
class SeatSessionControl final : public SessionControl {
public:
    SeatSessionControl(SessionControl& system, SeatClient& seat) : m_system(system), m_seat(seat) {}
    // The keys of the unlock asked for just before are written first: the desktop keeps no lock-down after the end.
    bool logOff(QString* error = nullptr) override
    {
        m_seat.finishQueued();
        return m_seat.logOff(error);
    }
    bool reboot(QString* error = nullptr) override
    {
        m_seat.finishQueued();
        return m_system.reboot(error);
    }
    bool powerOff(QString* error = nullptr) override
    {
        m_seat.finishQueued();
        return m_system.powerOff(error);
    }
    bool mayReboot() override { return m_system.mayReboot(); }
    bool mayPowerOff() override { return m_system.mayPowerOff(); }

private:
    SessionControl& m_system;
    SeatClient& m_seat;
};

} // namespace cafe
