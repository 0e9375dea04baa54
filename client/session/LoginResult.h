#pragma once

#include "client/session/SessionState.h"

#include <QString>

namespace cafe::client {

// Takes the fields of the engine's answer to a login into the state; a field that does not convert leaves its item
// as it was. The session's row is 0 when the answer names none.
void takeLoginResult(SessionState& state, const QString& loginResult);

} // namespace cafe::client
