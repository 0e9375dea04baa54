/*
 * Ties two class names to factories, so that code knowing only a name can have a new object made
 * for it.
 */
#include "engine/Registration.h"

#include "engine/clsDataAccess.h"
#include "engine/clsSecurity.h"
#include "platform/ObjectFactory.h"

namespace cafe::KolmDataEngine {

void registerClasses()
{
    ObjectFactory::registerClass(QStringLiteral("KolmDataEngine.clsDataAccess"),
        [] { return std::make_unique<clsDataAccess>(); });
    ObjectFactory::registerClass(QStringLiteral("KolmDataEngine.clsSecurity"),
        [] { return std::make_unique<clsSecurity>(); });
}

} // namespace cafe::KolmDataEngine
