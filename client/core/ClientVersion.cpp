/*
 * Builds both version texts from the header's constants; the build number shown by
 * clientVersionText is ClientRevision.
 */
#include "client/core/ClientVersion.h"

namespace cafe::client {

QString versionTitle()
{
    return QStringLiteral("Zorvane %1.%2").arg(ClientMajor).arg(ClientMinor);
}

QString clientVersionText()
{
    return QStringLiteral("ZorvaneClient %1.%2 build %3").arg(ClientMajor).arg(ClientMinor).arg(ClientRevision);
}

} // namespace cafe::client
