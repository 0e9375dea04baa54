#include "admin/core/KeyedWrite.h"

#include "admin/core/ModGlobal.h"
#include "platform/EngineError.h"
#include "platform/FailureKind.h"

#include <QCoreApplication>
#include <QThread>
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
        freezeFields(cafe::outcomeUnknown(e.kind()));
        throw;
    }
    m_triedBefore = false;
    freezeFields(false);
    if (storedBefore == 0)
        return id;
    if (prompter)
        prompter->tell(firstTryStoredText(), QStringLiteral("Zorvane"), Icon::Information);
    return storedBefore;
}

void KeyedWrite::freezeFields(bool frozen) const
{
    if (!m_freeze)
        return;
    // The write runs beside the windows, whose boxes belong to the window thread: that thread freezes them while
    // the write waits for it, so that they stand as the outcome says before the write's caller goes on.
    const QCoreApplication* app = QCoreApplication::instance();
    if (!app || QThread::currentThread() == app->thread())
        m_freeze(frozen);
    else
        QMetaObject::invokeMethod(
            const_cast<QCoreApplication*>(app), [&] { m_freeze(frozen); }, Qt::BlockingQueuedConnection);
}

QString KeyedWrite::firstTryStoredText()
{
    return QStringLiteral("Die Antwort der Datenbank ging verloren, der erste Versuch wurde aber gespeichert. "
                          "Er wird nicht noch einmal gebucht.");
}

} // namespace cafe::admin
