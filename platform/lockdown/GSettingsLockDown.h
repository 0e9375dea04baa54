#pragma once

#include "platform/lockdown/LockDown.h"

namespace cafe {

// The desktop's own lock-down keys (GSettings schema org.gnome.desktop.lockdown), when that schema is
// installed: NoLogoff -> disable-log-out, DisableLockWorkstation -> disable-lock-screen,
// DisableChangePassword -> user-administration-disabled. NoClose and DisableTaskMgr have no counterpart.
class GSettingsLockDown final : public LockDownProvider {
public:
    bool apply(const QString& name, qint32 value) override;

    // The schema is installed.
    static bool available();
    // The GSettings key for a policy value name; empty when it has none.
    static QString keyFor(const QString& name);
};

} // namespace cafe
