// Operations of the frame.

#include "enginecore/EngineSupport.h"
#include "schema/NameKeys.h"
#include "schema/Schema.h"
#include "engine/clsDataAccess.h"

#include <optional>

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
    // The caller learns that the connection failed and, where the connection itself says it (a damaged or
    // missing file, a server that refuses), why; a database on which names would not be found says why too, so that
    // a cafe does not run with broken look-ups.
    QString problem;
    FailureKind kind = FailureKind::NotACafeDatabase;
    QString detail;
    try {
        ownErrorOnFailure(Err::ERR_CONNECTION_FAILED, [&] {
            std::optional<Database> db;
            QString noCafeDatabase;
            try {
                db.emplace(openDatabase(DatabaseName));
            } catch (const EngineError& e) {
                if (e.text() != engine::Schema::noCafeDatabaseText()) {
                    if (e.number() == DbError::ConnectionFailed) {
                        problem = e.text();
                        kind = e.kind();
                        detail = e.detail();
                    }
                    throw;
                }
                noCafeDatabase = e.text();
                db.emplace(Database::open(DatabaseName));
            }
            problem = keys::caseRulesProblem(*db);
            if (!problem.isEmpty())
                kind = FailureKind::CaseRules;
            else if (noCafeDatabase.isEmpty())
                problem = engine::Schema::upgradeNeeded(*db, kind);
            else
                problem = noCafeDatabase;
        });
    } catch (const EngineError&) {
        if (problem.isEmpty())
            throw;
    }
    if (!problem.isEmpty())
        throw EngineError(Err::ERR_CONNECTION_FAILED,
            errorText(Err::ERR_CONNECTION_FAILED) + QStringLiteral("\r\n\r\n") + problem, kind, detail);
}

} // namespace cafe::KolmDataEngine
