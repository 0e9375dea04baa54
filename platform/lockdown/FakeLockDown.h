/*
 * Records the policy values handed to it in call order and accepts each, touching no desktop
 * settings.
 */
#pragma once

#include "platform/lockdown/LockDown.h"

#include <QPair>

namespace cafe {

class FakeLockDown final : public LockDownProvider {
public:
    bool apply(const QString& name, qint32 value) override
    {
        applied.append({name, value});
        return true;
    }
    QList<QPair<QString, qint32>> applied;
};

} // namespace cafe
