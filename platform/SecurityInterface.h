#pragma once

#include "platform/EngineObject.h"

#include <QString>

namespace cafe {

// The table of rights: may an employee of this level perform the named action?
class SecurityInterface : public EngineObject {
public:
    virtual bool allowAction(const QString& Action, int SecurityLevel) = 0;
};

} // namespace cafe
