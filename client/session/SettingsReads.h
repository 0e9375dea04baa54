#pragma once

#include "client/session/ClientEngine.h"
#include "client/session/ClientSeams.h"
#include "client/session/EngineCalls.h"
#include "client/session/LocalConfig.h"
#include "client/session/SessionState.h"

#include <QString>

#include <exception>
#include <functional>

namespace cafe {
class WorkstationDataAccess;
}

namespace cafe::client {

// What the workstation reads of the cafe's settings, beside the windows: the client data copied into Local.mdb and
// the clock it sets, the language table and the texts it gives, the prefix list and the screen saver's sites. None of
// it moves the workstation's phase.
class SettingsReads {
public:
    using EngineCall = std::function<void(WorkstationDataAccess& engine, const QString& database)>;
    struct Where {
        SessionState& state;
        ClientEngine& engine;
        LocalConfig& local;
        ClientScreens& screens;
        SessionPlatform& platform;
        std::function<EngineCalls&()> calls;
        // `call` on an engine of its own, away from the window thread; `then` back on it, with its failure.
        std::function<void(EngineCall, std::function<void(std::exception_ptr)>)> engineCall;
    };

    explicit SettingsReads(Where where) : m_where(std::move(where)) {}

    void loadLanguage(const QString& language, std::function<void(std::exception_ptr failure)> then);
    void showPrefixList();
    QString builtInText(const QString& key) const;
    bool hasEnabledScreenSaverSites();
    void setClockFromLocalDatabase();
    void transferClientSettings(std::function<void()> done);
    static QString settingsWithoutDatabaseText();

private:
    Where m_where;
};

} // namespace cafe::client
