#pragma once

#include <QString>

namespace cafe::balance {

// What the balance needs of the process layer: finding, starting and ending a program of this user by name.
// To be replaced by the workstation's process layer when both meet.
class ProcessLookup {
public:
    virtual ~ProcessLookup() = default;
    // The first process of this user (not this one) whose executable name equals `name` without regard to
    // case; 0 when none runs.
    virtual qint64 findByName(const QString& name) = 0;
    virtual bool start(const QString& path) = 0;
    // SIGTERM, then SIGKILL after a short grace.
    virtual void end(qint64 pid) = 0;
};

// /proc and signals.
class ProcProcessLookup final : public ProcessLookup {
public:
    qint64 findByName(const QString& name) override;
    bool start(const QString& path) override;
    void end(qint64 pid) override;
};

inline QString companionName() { return QStringLiteral("QMX"); }

// Starts the companion from the program folder when it is there and not running.
void startCompanion(ProcessLookup& processes, const QString& programFolder);
// Ends the companion at exit, also when another program started it.
void endCompanion(ProcessLookup& processes);

} // namespace cafe::balance
