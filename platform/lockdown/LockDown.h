#pragma once

#include <QList>
#include <QString>

namespace cafe {

// One of the five policy values of the workstation's lock-down, with the client setting that asks for it.
struct PolicyValue {
    const char* setting; // key in the client's Security section
    const char* name; // policy value name
    const char* keyPath; // key below HKCU
};

// The policy values in the order they are written, when locking and when unlocking.
const QList<PolicyValue>& lockDownPolicies();

// Applies a policy value where the desktop can enforce it.
class LockDownProvider {
public:
    virtual ~LockDownProvider() = default;
    // name is the policy value's name ("NoLogoff" ...); value 1 sets it, any other value clears it.
    // False when the desktop has nothing for it or refused.
    virtual bool apply(const QString& name, qint32 value) = 0;
};

// Writes the policy value through the registry writer (root "HKCU", kind "D"), the record that stays, then
// hands it to the provider. Nothing is reported.
void writePolicyValue(LockDownProvider& provider, const PolicyValue& policy, qint32 value);

} // namespace cafe
