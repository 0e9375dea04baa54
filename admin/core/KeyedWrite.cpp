#include "admin/core/KeyedWrite.h"

#include "admin/core/ModGlobal.h"
#include "platform/EngineError.h"
#include "platform/FailureKind.h"

#include <QUuid>

namespace cafe::admin {

KeyedWrite::KeyedWrite()
    : m_key(QUuid::createUuid().toString(QUuid::WithoutBraces))
{
}

int KeyedWrite::run(DataAccessInterface& engine, Prompter* prompter, const std::function<int()>& write)
{
    const int storedBefore = m_triedBefore ? engine.getStoredWrite(ModGlobal::getDataBasePath(), m_key) : 0;
    m_triedBefore = true;
    int id = 0;
    try {
        id = write();
    } catch (const EngineError& e) {
        if (m_freeze)
            m_freeze(cafe::outcomeUnknown(e.kind()));
        throw;
    }
    m_triedBefore = false;
    if (m_freeze)
        m_freeze(false);
    if (storedBefore == 0)
        return id;
    if (prompter)
        prompter->tell(firstTryStoredText(), QStringLiteral("Zorvane"), Icon::Information);
    return storedBefore;
}

QString KeyedWrite::firstTryStoredText()
{
    return QStringLiteral("Die Antwort der Datenbank ging verloren, der erste Versuch wurde aber gespeichert. "
                          "Er wird nicht noch einmal gebucht.");
}

} // namespace cafe::admin
