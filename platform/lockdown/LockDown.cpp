/*
 * Keeps the table that ties each client setting to its policy value, and sends one value first to
 * the registry writer and then to the provider.
 */
#include "platform/lockdown/LockDown.h"

#include "common/RegistryWriter.h"

namespace cafe {

const QList<PolicyValue>& lockDownPolicies()
{
    // The first two columns can differ: the setting NoShutDown asks for the policy NoClose.
    static const QList<PolicyValue> policies {
        {"NoLogoff", "NoLogoff", "Software\\Microsoft\\Windows\\CurrentVersion\\Policies\\Explorer"},
        {"NoChangePassword", "DisableChangePassword", "Software\\Microsoft\\Windows\\CurrentVersion\\Policies\\System"},
        {"NoTaskManager", "DisableTaskMgr", "Software\\Microsoft\\Windows\\CurrentVersion\\Policies\\System"},
        {"NoShutDown", "NoClose", "Software\\Microsoft\\Windows\\CurrentVersion\\Policies\\Explorer"},
        {"NoLockComputer", "DisableLockWorkstation", "Software\\Microsoft\\Windows\\CurrentVersion\\Policies\\System"},
    };
    return policies;
}

void writePolicyValue(LockDownProvider& provider, const PolicyValue& policy, qint32 value)
{
    writeRegistryValue(QStringLiteral("HKCU"), QString::fromLatin1(policy.keyPath), QString::fromLatin1(policy.name),
                       QStringLiteral("D"), value);
    // The result is dropped: a value the desktop cannot apply has still gone to the registry
    // writer.
    provider.apply(QString::fromLatin1(policy.name), value);
}

} // namespace cafe
