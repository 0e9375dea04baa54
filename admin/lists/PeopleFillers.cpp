/*
 * Copies user, employee and account records into their dialogs. Each filler splits a record
 * string, reads fields by fixed position and writes them to controls by name; with several records
 * the later ones overwrite the earlier. The name lists and missingFields let a dialog be checked
 * for the controls the fillers write to. The result tells an empty list from a filled form and
 * from a record that could not be read.
 */
#include "admin/lists/PeopleFillers.h"

#include "admin/core/ModGlobal.h"
#include "admin/lists/RecordFields.h"
#include "admin/lists/RenderFrame.h"
#include "common/Clock.h"
#include "common/Prompter.h"
#include "common/RecordString.h"
#include "common/Regional.h"

#include <cstdlib>

namespace cafe::admin {

namespace {

// Control and record field, in the order the fillers write them.
struct Write {
    const char* control;
    int field;
};

// Shared by writePerson and userFormFields, so the controls that are written and those that are
// checked cannot drift apart. The numbers are positions in the split record and need not rise: the
// first name is field 3, the last name field 2.
constexpr Write personWrites[] = {{"txtFirstName", 3}, {"txtLastName", 2}, {"txtAge", 4}, {"txtGender", 5},
    {"txtStreet", 6}, {"txtZip", 7}, {"txtCity", 8}, {"txtCountry", 9}, {"txtPhoneNumber", 10},
    {"txtMobileNumber", 11}, {"txtEmailAddress", 12}, {"txtHomePage", 13}};

void writePerson(const QStringList& fields, FieldForm& form)
{
    for (const Write& w : personWrites)
        form.setField(QLatin1String(w.control), recordField(fields, w.field));
}

// Text that cannot be read as a truth value counts as false, so the check box is cleared.
bool readsTrue(const QString& text)
{
    bool ok = false;
    const bool value = Regional::parseBool(text, &ok);
    return ok && value;
}

} // namespace

QStringList userFormFields()
{
    QStringList names;
    for (const Write& w : personWrites)
        names << QLatin1String(w.control);
    return names;
}

// Extends the user's names, as fillEmployee writes the same person fields and then these two.
QStringList employeeFormFields()
{
    return userFormFields() << QStringLiteral("txtPassword") << QStringLiteral("txtSecurityLevel");
}

// Must be kept in step by hand with the names used in fillAccount, frames included; no table joins
// the two.
QStringList accountFormFields()
{
    return {QStringLiteral("txtUserName"), QStringLiteral("txtRootCafe"), QStringLiteral("txtPassWord"),
        QStringLiteral("txtAccountType"), QStringLiteral("txtAmount"), QStringLiteral("chkLoggedIn"),
        QStringLiteral("txtMinutes"), QStringLiteral("FrameAddHours"), QStringLiteral("FrameAddAmount"),
        QStringLiteral("txtLastLogin"), QStringLiteral("cboExpiringDays"), QStringLiteral("txtDateExpiring"),
        QStringLiteral("txtLastComputer"), QStringLiteral("chkAllowPhoneCalls"), QStringLiteral("chkEnabled")};
}

// Returns the names for which the dialog has no object at any depth; an empty result means that
// all were found.
QStringList missingFields(const QObject& dialog, const QStringList& names)
{
    QStringList missing;
    for (const QString& name : names) {
        if (!dialog.findChild<QObject*>(name))
            missing << name;
    }
    return missing;
}

FillOutcome fillUser(const QStringList& users, FieldForm& form, Prompter&)
{
    for (const QString& record : users)
        writePerson(RecordString::split(record), form);
    return users.isEmpty() ? FillOutcome::Empty : FillOutcome::Filled;
}

FillOutcome fillEmployee(const QStringList& employees, FieldForm& form, Prompter& prompter)
{
    for (const QString& record : employees) {
        const QStringList fields = RecordString::split(record);
        // The level is checked before anything of this record is written, so an unreadable one
        // leaves the form without a mix of old and new values. Records before it have already been
        // written.
        const auto level = wholeNumber(recordField(fields, 15));
        if (!level) {
            prompter.tell(renderErrorText(), programTitle(), Icon::Critical);
            return FillOutcome::Failed;
        }
        writePerson(fields, form);
        // The engine hands out no password: the box stays empty, and an empty box keeps the stored one.
        form.setField(QStringLiteral("txtPassword"), recordField(fields, 14));
        form.setField(QStringLiteral("txtSecurityLevel"), QString::number(*level));
    }
    return employees.isEmpty() ? FillOutcome::Empty : FillOutcome::Filled;
}

// Fills the account form and hands it the rate and amount as numbers. An unreadable amount does
// not stop the filling: the other fields are still written, and the result is Failed if it was the
// last record's.
FillOutcome fillAccount(const QStringList& accounts, AccountForm& form, Clock& clock)
{
    double loadedAmount = 0;
    double loadedRate = 0;
    bool amountRead = true;
    for (const QString& record : accounts) {
        const QStringList fields = RecordString::split(record);
        form.setField(QStringLiteral("txtUserName"), recordField(fields, 6));
        form.setField(QStringLiteral("txtRootCafe"), recordField(fields, 7));
        form.setField(QStringLiteral("txtPassWord"), recordField(fields, 8));
        const QString type = ModGlobal::decodeAccountType(recordField(fields, 9));
        form.setField(QStringLiteral("txtAccountType"), type);

        bool amountOk = false;
        const double amount = Regional::parseNumber(recordField(fields, 10), &amountOk);
        // Blank text counts as no amount, whatever parseNumber makes of it.
        amountOk = amountOk && !recordField(fields, 10).trimmed().isEmpty();
        amountRead = amountOk;
        loadedAmount = amountOk ? amount : 0;
        if (amountOk)
            form.setField(QStringLiteral("txtAmount"), Regional::numberText(amount));
        form.setField(QStringLiteral("chkLoggedIn"), readsTrue(recordField(fields, 12)));
        bool storedRateOk = false;
        const double storedRate = Regional::parseNumber(recordField(fields, 18), &storedRateOk);
        loadedRate = storedRateOk ? storedRate : 0;

        // A flat account shows its amount as time too: 30 at a rate of 0.5 gives 60 in txtMinutes.
        // The test for zero keeps the division valid. Each branch sets both frames, so exactly one
        // of the two is meant to show, whatever was shown before.
        if (type == QLatin1String("Flat")) {
            bool rateOk = false;
            const double rate = Regional::parseNumber(recordField(fields, 18), &rateOk);
            // No rate: the minutes stay as they were.
            if (amountOk && rateOk && rate != 0 && !recordField(fields, 18).trimmed().isEmpty())
                form.setField(QStringLiteral("txtMinutes"), Regional::numberText(amount / rate));
            form.setShown(QStringLiteral("FrameAddHours"), true);
            form.setShown(QStringLiteral("FrameAddAmount"), false);
        } else {
            form.setShown(QStringLiteral("FrameAddHours"), false);
            form.setShown(QStringLiteral("FrameAddAmount"), true);
            // Replaces the plain number written above with currency text; flat accounts keep the
            // plain number.
            if (amountOk)
                form.setField(QStringLiteral("txtAmount"), Regional::currencyText(amount));
        }
        form.setField(QStringLiteral("txtLastLogin"), recordField(fields, 13));

        const QString stored = recordField(fields, 14);
        QString expiry;
        // Without a stored date the day list is not touched and the expiry box is emptied.
        if (!stored.isEmpty()) {
            QStringList days;
            for (int d = 1; d <= 31; ++d)
                days << QString::number(d);
            form.setItems(QStringLiteral("cboExpiringDays"), days);
            bool dateOk = false;
            const QDateTime date = Regional::parseDateTime(stored, &dateOk);
            if (dateOk && date.isValid()) {
                // Whole days between today and the stored date, without the sign, while the text
                // box shows the day before the stored date. On 10 March a stored 15 March gives 5
                // days and the text for 14 March.
                const qint64 between = clock.now().date().daysTo(date.date());
                form.setField(QStringLiteral("cboExpiringDays"), QString::number(std::llabs(between)));
                expiry = Regional::dateOnlyText(date.date().addDays(-1));
            } else {
                // A date that cannot be read is shown as it was stored, and no number of days is
                // chosen.
                expiry = stored;
            }
        }
        form.setField(QStringLiteral("txtDateExpiring"), expiry);
        form.setField(QStringLiteral("txtLastComputer"), recordField(fields, 15));
        form.setField(QStringLiteral("chkAllowPhoneCalls"), readsTrue(recordField(fields, 16)));
        form.setField(QStringLiteral("chkEnabled"), readsTrue(recordField(fields, 17)));
    }
    // Set once after the loop, from the last record. An unreadable value arrives as 0, and so do
    // both values when the list is empty.
    form.setLoadedRate(loadedRate);
    form.setLoadedAmount(loadedAmount);
    if (accounts.isEmpty())
        return FillOutcome::Empty;
    return amountRead ? FillOutcome::Filled : FillOutcome::Failed;
}

} // namespace cafe::admin
