/*
 * Answers a rights question by passing it unchanged to the engine's permission function.
 */
#include "engine/clsSecurity.h"

#include "enginecore/Permissions.h"

namespace cafe::KolmDataEngine {

bool clsSecurity::allowAction(const QString& Action, int SecurityLevel)
{
    return engine::allowAction(Action, SecurityLevel);
}

} // namespace cafe::KolmDataEngine
