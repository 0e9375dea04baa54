#pragma once

#include <QString>

namespace cafe::admin {

// The user name proposed for a customer's account: first name, separator, last name; or, in the short form,
// the first letter of the first name, separator, last name (the last name alone without a first name).
QString proposedUserName(const QString& firstName, const QString& lastName, bool firstAndLastName,
                         const QString& separator);
// The same under Accounts/UseUserFirstLastname and Accounts/AccountSeparator.
QString proposedUserName(const QString& firstName, const QString& lastName);

// The customer dialogs' answers about a customer's account.
QString noAccountAssignedText();   // "Dem ausgewählten User ist kein Account zugewiesen"
QString noFreeAccountsText();      // "Keine freien Accounts verfügbar."

} // namespace cafe::admin
