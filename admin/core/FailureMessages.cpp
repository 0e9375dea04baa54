/*
 * Shows a failure unless its key is already open; a scope guard frees the key even if the prompter
 * throws.
 */
#include "admin/core/FailureMessages.h"

#include <QScopeGuard>

namespace cafe::admin {

void FailureMessages::tell(const QString& shown, const QString& title, const QString& cause)
{
    const QString key = cause.isEmpty() ? shown : cause;
    if (m_open.contains(key))
        return;
    m_open.insert(key);
    const auto closed = qScopeGuard([&] { m_open.remove(key); });
    m_prompter.tell(shown, title, Icon::Critical);
}

} // namespace cafe::admin
