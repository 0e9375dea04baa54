#pragma once

#include "platform/process/ProcessControl.h"

#include <chrono>
#include <memory>
#include <vector>

namespace cafe {

class Clock;
class Timer;

// QProcess to start, /proc for the list (the name from each process's exe link), SIGTERM and, after the grace
// on the given clock, SIGKILL to end.
class LinuxProcessControl final : public ProcessControl {
public:
    explicit LinuxProcessControl(Clock& clock, std::chrono::milliseconds grace = std::chrono::milliseconds(2000));
    ~LinuxProcessControl() override;

    qint64 start(const QString& program, const QStringList& arguments, QString* error = nullptr,
                 const QString& workingFolder = {}) override;
    QList<ProcessEntry> processes() override;
    bool terminate(qint64 pid) override;
    qint64 ownPid() const override;

private:
    struct Pending;
    Clock& m_clock;
    std::chrono::milliseconds m_grace;
    std::vector<std::unique_ptr<Pending>> m_pending;
};

} // namespace cafe
