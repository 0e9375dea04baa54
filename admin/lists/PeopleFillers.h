#pragma once

#include "admin/core/FieldForm.h"
#include "admin/lists/DialogForm.h"

#include <QObject>
#include <QStringList>

namespace cafe {
class Clock;
class Prompter;
} // namespace cafe

namespace cafe::admin {

// The controls each filler writes, in its order, by objectName: the dialogs check at their start that every
// one of them exists.
QStringList userFormFields();
QStringList employeeFormFields();
QStringList accountFormFields();
// The names of the list that no child of the dialog carries.
QStringList missingFields(const QObject& dialog, const QStringList& names);

// frmNewUser from UserRecord strings (normally one); every record in turn, the last one stays.
FillOutcome fillUser(const QStringList& users, FieldForm& form, Prompter& prompter);

// frmNewEmployee from EmployeeRecord strings; the level goes into txtSecurityLevel as its decimal number so the
// dialog's change handler describes it. A level that is not a whole number fails before anything is written.
FillOutcome fillEmployee(const QStringList& employees, FieldForm& form, Prompter& prompter);

// frmNewAccount from AccountRecord strings: the booking frame by the type, the minutes of a flat account, the
// expiry as days from today and the last valid day, and last the loaded amount. Skips what fails, but an
// amount that does not read fails the filling, since the dialog would book against a wrong balance.
FillOutcome fillAccount(const QStringList& accounts, AccountForm& form, Clock& clock);

} // namespace cafe::admin
