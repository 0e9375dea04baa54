/*
 * Keeps a process-wide table from class identifier to creator function and makes engine objects
 * from it. registerClass() must have run for an identifier before create() can serve it. The typed
 * create functions go through createAs(), which calls create() and then checks that the object
 * offers the wanted interface. One mutex guards the table, and creators run outside it.
 */
#include "platform/ObjectFactory.h"

#include "platform/EngineError.h"

#include <QHash>
#include <QMutex>
#include <QMutexLocker>
#include <QSysInfo>

namespace cafe {

namespace {

QMutex registryMutex;

// Built at first use, so it is ready whenever the first registration comes. Callers must hold
// registryMutex while they use the returned reference.
QHash<QString, ObjectFactory::Creator>& registry()
{
    static QHash<QString, ObjectFactory::Creator> classes;
    return classes;
}

QString key(const QString& progId)
{
    // A workstation makes an engine object for every call, by the same name: folding it anew each time cost a
    // tenth of the engine's own instructions in a minute's booking.
    thread_local QString lastId;
    thread_local QString lastKey;
    // The cache is compared with the raw identifier, so another spelling is merely folded again. "
    // KolmDataEngine.clsDataAccess" and "kolmdataengine.CLSDATAACCESS" both give
    // "kolmdataengine.clsdataaccess".
    if (lastId.isNull() || progId != lastId) {
        lastKey = progId.trimmed().toCaseFolded();
        lastId = progId;
    }
    return lastKey;
}

template <class Interface>
std::unique_ptr<Interface> createAs(const QString& progId, const QString& serverName)
{
    std::unique_ptr<EngineObject> object = ObjectFactory::create(progId, serverName);
    auto* typed = dynamic_cast<Interface*>(object.get());
    if (!typed) {
        throw EngineError(ObjectFactory::ERR_INTERFACE_NOT_SUPPORTED,
            QStringLiteral("Die Klasse \"%1\" unterstützt die erwartete Schnittstelle nicht.").arg(progId));
    }
    // Ownership moves only after the cast succeeded; on the throw above, `object` still deletes
    // the instance. The result is later deleted through Interface, which therefore needs a virtual
    // destructor.
    object.release();
    return std::unique_ptr<Interface>(typed);
}

} // namespace

void ObjectFactory::registerClass(const QString& progId, Creator creator)
{
    QMutexLocker lock(&registryMutex);
    registry().insert(key(progId), std::move(creator));
}

bool ObjectFactory::isRegistered(const QString& progId)
{
    QMutexLocker lock(&registryMutex);
    return registry().contains(key(progId));
}

bool ObjectFactory::isLocalServer(const QString& serverName)
{
    const QString name = serverName.trimmed();
    if (name.isEmpty())
        return true;
    for (const QString& local : {QStringLiteral("localhost"), QStringLiteral("127.0.0.1"), QStringLiteral("::1"),
             QSysInfo::machineHostName()}) {
        if (!local.isEmpty() && name.compare(local, Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

std::unique_ptr<EngineObject> ObjectFactory::create(const QString& progId, const QString& serverName)
{
    // Tested before the lookup: a remote server is reported as such even when the class is not
    // registered either.
    if (!isLocalServer(serverName)) {
        throw EngineError(ERR_REMOTE_SERVER_UNAVAILABLE,
            QStringLiteral("Der Server \"%1\" ist nicht erreichbar: Objekte werden nur auf diesem Computer erstellt.")
                .arg(serverName));
    }
    Creator creator;
    {
        QMutexLocker lock(&registryMutex);
        // The creator is copied under the lock and called after it. The mutex is not recursive, so
        // a creator that itself uses the factory would otherwise deadlock.
        creator = registry().value(key(progId));
    }
    // An unknown identifier yields an empty function, and a creator may return null; both end in
    // the same error.
    std::unique_ptr<EngineObject> object = creator ? creator() : nullptr;
    if (!object) {
        throw EngineError(ERR_CLASS_NOT_REGISTERED,
            QStringLiteral("Objekterstellung nicht möglich: die Klasse \"%1\" ist nicht registriert.").arg(progId));
    }
    return object;
}

std::unique_ptr<DataAccessInterface> ObjectFactory::createDataAccess(const QString& progId, const QString& serverName)
{
    return createAs<DataAccessInterface>(progId, serverName);
}

std::unique_ptr<WorkstationDataAccess> ObjectFactory::createWorkstationDataAccess(const QString& progId,
    const QString& serverName)
{
    return createAs<WorkstationDataAccess>(progId, serverName);
}

std::unique_ptr<SecurityInterface> ObjectFactory::createSecurity(const QString& progId, const QString& serverName)
{
    return createAs<SecurityInterface>(progId, serverName);
}

} // namespace cafe
