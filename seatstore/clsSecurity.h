#pragma once

#include "platform/SecurityInterface.h"

namespace cafe::KolmSeatStore {

// The main engine's table of rights under the server engine's own identifier.
class clsSecurity final : public SecurityInterface {
public:
    bool allowAction(const QString& Action, int SecurityLevel) override;
};

} // namespace cafe::KolmSeatStore
