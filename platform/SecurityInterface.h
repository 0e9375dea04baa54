#pragma once

#include "platform/EngineObject.h"

#include <QString>

namespace cafe {

// The level an employee's stored level stands for: the levels that grant anything are 0, 2, 4, 8 and 16, and
// every other number (negative, odd or in between) counts as 32, the least.
constexpr int effectiveSecurityLevel(int level)
{
    switch (level) {
    case 0:
    case 2:
    case 4:
    case 8:
    case 16: return level;
    default: return 32;
    }
}

// The table of rights: may an employee of this level perform the named action?
class SecurityInterface : public EngineObject {
public:
    virtual bool allowAction(const QString& Action, int SecurityLevel) = 0;
};

} // namespace cafe
