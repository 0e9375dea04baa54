#pragma once

#include "client/session/ClientSeams.h"
#include "platform/lockdown/LockDown.h"
#include "platform/process/ProcessControl.h"
#include "platform/session/SessionControl.h"
#include "platform/windows/WindowRegistry.h"

#include <functional>

namespace cafe::client {

// The session engine's platform over the workstation's own layers: processes, windows, the lock-down, the
// desktop session, the clock and the watchdog's bond.
class WorkstationPlatform final : public SessionPlatform {
public:
    struct Layers {
        ProcessControl& processes;
        WindowRegistry& windows;
        LockDownProvider& lockDown;
        SessionControl& session;
        SystemTimeSetter& time;
        QString runnerPath; // ZorvaneRunner beside the client
        std::function<void()> quit;
        // Through the seat helper; none where the client runs as the desktop user.
        std::function<void(std::function<void(bool)>)> endDesktopPrograms = {};
        std::function<void(std::function<void(bool)>)> beginCustomerSession = {};
        // Once the desktop user's programs are gone: what they left in the X server goes; false when it could not.
        std::function<bool()> resetXServer = {};
    };
    explicit WorkstationPlatform(Layers layers) : m_layers(std::move(layers)) {}

    QString computerName() override;
    QString localIpAddress() override;
    void startRunner() override;
    void closeRunner() override;
    void setTaskBarVisible(bool visible) override;
    // The session engine wrote the registry record already; only the desktop's own key is set here.
    void applyPolicyValue(const QString& valueName, int value) override;
    bool maySessionEnd(SessionEnd how) override;
    bool endSession(SessionEnd how) override;
    bool setSystemDateTime(const QDateTime& time) override;
    void quit() override;
    qint64 findProcessByName(const QString& name) override;
    quint64 findTopWindowOfProcess(qint64 pid) override;
    bool terminateProcessOfWindow(quint64 window) override;
    bool terminateProcess(qint64 pid) override;
    void endCustomerPrograms(std::function<void(bool)> done) override;
    void customerSessionBegins(std::function<void(bool)> begun) override;

private:
    Layers m_layers;
};

} // namespace cafe::client
