#pragma once

#include "platform/DataAccessInterface.h"
#include "platform/EngineObject.h"
#include "platform/SecurityInterface.h"
#include "platform/WorkstationDataAccess.h"

#include <QString>

#include <functional>
#include <memory>

namespace cafe {

// Creates engine objects by programmatic identifier ("KolmDataEngine.clsDataAccess"), matched without regard
// to case. Failures raise EngineError with the numbers below.
class ObjectFactory {
public:
    static constexpr int ERR_CLASS_NOT_REGISTERED = 429;
    static constexpr int ERR_INTERFACE_NOT_SUPPORTED = 430;
    static constexpr int ERR_REMOTE_SERVER_UNAVAILABLE = 462;

    using Creator = std::function<std::unique_ptr<EngineObject>()>;

    // A later registration under the same identifier replaces the earlier one.
    static void registerClass(const QString& progId, Creator creator);
    static bool isRegistered(const QString& progId);

    // serverName names the computer the object runs on; only this computer is served so far.
    static std::unique_ptr<EngineObject> create(const QString& progId, const QString& serverName = {});

    static std::unique_ptr<DataAccessInterface> createDataAccess(const QString& progId,
        const QString& serverName = {});
    static std::unique_ptr<WorkstationDataAccess> createWorkstationDataAccess(const QString& progId,
        const QString& serverName = {});
    static std::unique_ptr<SecurityInterface> createSecurity(const QString& progId, const QString& serverName = {});

    // Empty, "localhost", the loopback addresses and this computer's host name (any case).
    static bool isLocalServer(const QString& serverName);
};

} // namespace cafe
