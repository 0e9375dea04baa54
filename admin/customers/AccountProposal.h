#pragma once

#include <QString>

#include <functional>

namespace cafe::admin {

// The user name proposed for a customer's account: first name, separator, last name; or, in the short form,
// the first letter of the first name, separator, last name (the last name alone without a first name).
QString proposedUserName(const QString& firstName, const QString& lastName, bool firstAndLastName,
                         const QString& separator);
// The same under Accounts/UseUserFirstLastname and Accounts/AccountSeparator.
QString proposedUserName(const QString& firstName, const QString& lastName);
// A proposal that no account holds: the name itself, else the name with the first number from 2 on that makes it
// free; the name itself when none of the first thousand is.
QString freeUserName(const QString& proposed, const std::function<bool(const QString&)>& taken);
// The proposal for the customer, made free against the accounts of the cafe database; throws as the engine does.
QString freeProposedUserName(const QString& firstName, const QString& lastName);

// The customer dialogs' answers about a customer's account.
QString noAccountAssignedText();   // "Dem ausgewählten User ist kein Account zugewiesen"
QString noFreeAccountsText();      // "Keine freien Accounts verfügbar."

} // namespace cafe::admin
