/*
 * Builds a user name from a customer's names and the account settings and numbers it until no
 * account holds it. The rules for the text take all they need as parameters, while
 * freeProposedUserName joins them with the settings and the database.
 */
#include "admin/customers/AccountProposal.h"

#include "admin/core/AdminSettings.h"
#include "admin/core/BackgroundCall.h"
#include "admin/core/ModGlobal.h"
#include "admin/core/modDataAccess.h"
#include "platform/ObjectFactory.h"

namespace cafe::admin {

QString proposedUserName(const QString& firstName, const QString& lastName, bool firstAndLastName,
                         const QString& separator)
{
    // Anna Berg with separator "." gives "Anna.Berg" here and "A.Berg" in the short form. This
    // form keeps the separator even beside an empty name: ".Berg".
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

QString freeUserName(const QString& proposed, const std::function<bool(const QString&)>& taken)
{
    if (!taken(proposed))
        return proposed;
    // If "A.Berg" is taken, "A.Berg2" is tried next, up to "A.Berg1000".
    for (int number = 2; number <= 1000; ++number) {
        const QString name = proposed + QString::number(number);
        if (!taken(name))
            return name;
    }
    return proposed;
}

QString freeProposedUserName(const QString& firstName, const QString& lastName)
{
    const QString path = ModGlobal::getDataBasePath();
    QString free;
    // One engine serves all the checks, each of which is a database call.
    BackgroundCall::run([&] {
        auto engine = ObjectFactory::createDataAccess(modDataAccess::progId(), ModGlobal::getServerName());
        free = freeUserName(proposedUserName(firstName, lastName),
            [&](const QString& name) { return engine->existsAccount(path, name); });
    });
    return free;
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
