#pragma once

#include <QString>

namespace cafe::client::sessionsettings {

// The client settings the session engine reads, each read anew at every call (application "ZorvaneClient").
QString dataBaseName();
qint32 useSQLServer();
bool useZorvaneAsTelClient();
bool ipCallEnable();
QString browserWindowName();
// A Security key ("NoLogoff" ...) as stored; only exactly 1 counts as set.
qint32 security(const QString& key);

} // namespace cafe::client::sessionsettings
