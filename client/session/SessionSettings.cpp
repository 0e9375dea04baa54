/*
 * Passes the session's setting reads on to the client's settings getters and keeps no value of its
 * own; security() picks the getter by the key's name.
 */
#include "client/session/SessionSettings.h"

#include "client/core/ClientSettings.h"

namespace cafe::client::sessionsettings {

QString dataBaseName() { return getDataBaseNameSetting(); }
qint32 useSQLServer() { return getUseSQLServerSetting(); }
bool useZorvaneAsTelClient() { return getUseZorvaneAsTelClientSetting(); }
bool ipCallEnable() { return getIPCallEnableSetting(); }
QString browserWindowName() { return getBrowserWindowNameSetting(); }

// Names must match exactly, case included.
qint32 security(const QString& key)
{
    if (key == QLatin1String("NoLogoff"))
        return getNoLogoffSetting();
    if (key == QLatin1String("NoShutDown"))
        return getNoShutDownSetting();
    if (key == QLatin1String("NoLockComputer"))
        return getNoLockComputerSetting();
    if (key == QLatin1String("NoTaskManager"))
        return getNoTaskManagerSetting();
    if (key == QLatin1String("NoChangePassword"))
        return getNoChangePasswordSetting();
    // An unlisted key, such as "nologoff", gives 0 and so counts as not set, with nothing logged.
    return 0;
}

} // namespace cafe::client::sessionsettings
