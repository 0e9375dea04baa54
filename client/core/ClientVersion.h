#pragma once

#include "common/ProductVersion.h"

#include <QString>

namespace cafe::client {

// The client's version as its windows show it.
inline constexpr int ClientMajor = ZorvaneMajor;
inline constexpr int ClientMinor = ZorvaneMinor;
inline constexpr int ClientBuild = 0;
inline constexpr int ClientRevision = 1;

// "Zorvane 3.0": the title of the dialogs, the product line of the windows and the telephone windows' caption.
QString versionTitle();
// "ZorvaneClient 3.0 build N".
QString clientVersionText();

} // namespace cafe::client
