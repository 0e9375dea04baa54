/*
 * Makes the two classes creatable by name, with a new object for each request, and hands
 * permission questions unchanged to the main engine's allowAction, so the workstation follows the
 * same rules.
 */
#include "seatstore/Registration.h"

#include "enginecore/Permissions.h"
#include "platform/ObjectFactory.h"
#include "seatstore/clsDataAccess.h"
#include "seatstore/clsSecurity.h"

namespace cafe::KolmSeatStore {

bool clsSecurity::allowAction(const QString& Action, int SecurityLevel)
{
    return engine::allowAction(Action, SecurityLevel);
}

void registerClasses()
{
    ObjectFactory::registerClass(QStringLiteral("KolmSeatStore.clsDataAccess"),
        [] { return std::make_unique<clsDataAccess>(); });
    ObjectFactory::registerClass(QStringLiteral("KolmSeatStore.clsSecurity"),
        [] { return std::make_unique<clsSecurity>(); });
}

} // namespace cafe::KolmSeatStore
