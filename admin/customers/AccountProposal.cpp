#include "admin/customers/AccountProposal.h"

#include "admin/core/AdminSettings.h"

namespace cafe::admin {

QString proposedUserName(const QString& firstName, const QString& lastName, bool firstAndLastName,
                         const QString& separator)
{
    if (firstAndLastName)
        return firstName + separator + lastName;
    if (firstName.isEmpty())
        return lastName;
    return firstName.left(1) + separator + lastName;
}

QString proposedUserName(const QString& firstName, const QString& lastName)
{
    return proposedUserName(firstName, lastName, AdminSettings::readUseUserFirstLastname(),
        AdminSettings::readAccountSeparator());
}

QString noAccountAssignedText()
{
    return QStringLiteral("Dem ausgewählten User ist kein Account zugewiesen");
}

QString noFreeAccountsText()
{
    return QStringLiteral("Keine freien Accounts verfügbar.");
}

} // namespace cafe::admin
