// Operations of the frame.

#include "enginecore/EngineSupport.h"
#include "engine/clsDataAccess.h"

namespace cafe::KolmDataEngine {

using namespace cafe::engine;

namespace {
constexpr int VersionMajor = 4;
constexpr int VersionMinor = 0;
constexpr int VersionRevision = 107;
} // namespace

QString clsDataAccess::getVersion()
{
    return QStringLiteral("KolmDataEngine %1.%2 build %3").arg(VersionMajor).arg(VersionMinor).arg(VersionRevision);
}

void clsDataAccess::TestConnection(const QString& DatabaseName)
{
    // Whatever the database reported, the caller learns only that the connection failed.
    ownErrorOnFailure(Err::ERR_CONNECTION_FAILED, [&] { openDatabase(DatabaseName).close(); });
}

} // namespace cafe::KolmDataEngine
