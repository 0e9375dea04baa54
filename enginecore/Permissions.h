#pragma once

#include <QString>

namespace cafe::engine {

// The table of rights both engines and the administration program share: whether a security level may perform
// an action. An unknown action or level is refused.
bool allowAction(const QString& Action, int SecurityLevel);

} // namespace cafe::engine
