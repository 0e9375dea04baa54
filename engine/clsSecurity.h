#pragma once

#include "platform/SecurityInterface.h"

namespace cafe::KolmDataEngine {

// The table of rights shared by the engine and the administration program.
class clsSecurity final : public SecurityInterface {
public:
    bool allowAction(const QString& Action, int SecurityLevel) override;
};

} // namespace cafe::KolmDataEngine
