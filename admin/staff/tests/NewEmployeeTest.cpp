/*
 * Drives the employee dialog as a user would, by setting fields, leaving the level box and saving,
 * and then looks at the messages, the focus and the stored rows. New employees start from an empty
 * dialog with the action CreateEmployee, while openEdit() prepares one for an existing employee.
 * Messages are answered from a queue filled before the step that raises them. Who is logged in
 * matters throughout, because it decides the levels offered and what a save may do.
 */
#include "StaffFixture.h"

#include "admin/core/GridSelection.h"
#include "admin/staff/NewEmployee.h"
#include "admin/staff/SecurityLevels.h"

#include <gtest/gtest.h>

namespace cafe::admin {
namespace {

class NewEmployeeTest : public test::StaffTest {
protected:
    // The dialog as the edit command leaves it: the record's texts, the level list, the mode.
    std::unique_ptr<NewEmployee> openEdit(int employee, const QString& level, bool levelEnabled = true)
    {
        // Comes before the dialog is built and filled, because the edit takes its employee from
        // this global value and not from the fields.
        ModGlobal::setCurrentEmployeeID(ids[employee]);
        auto d = std::make_unique<NewEmployee>(presenterServices());
        const QStringList first{"Anna", "Bert", "Cora", "Dirk"};
        const QStringList last{"Admin", "Chef", "Kasse", "Hilfe"};
        d->setField(QStringLiteral("txtFirstName"), first[employee]);
        d->setField(QStringLiteral("txtLastName"), last[employee]);
        d->setField(QStringLiteral("txtSecurityLevel"), level);
        // A disabled level box stands for an employee who may not change the level; the text in it
        // is still the record's.
        d->setControlEnabled(QStringLiteral("txtSecurityLevel"), levelEnabled);
        d->addListItems(QStringLiteral("txtSecurityLevel"), securityLevels());
        d->setAction(QStringLiteral("EditEmployee"));
        return d;
    }
    int storedLevel(int employee)
    {
        return db().scalar(QStringLiteral("SELECT SecurityLevel FROM Tbl_Employees WHERE ID = ?"), {ids[employee]})
            .toInt();
    }
    // Asks the engine with name and password, so it proves that both were stored; an ID above 0
    // means that they matched.
    bool logsIn(const QString& userName, const QString& password)
    {
        return engine().getEmployeeID(locator(), userName, password) > 0;
    }
};

TEST_P(NewEmployeeTest, CreatingAsksForPasswordAndLevelAndTakesTheOtherFieldsEmpty)
{
    struct Case {
        QString first;
        QString password;
        QString level;
        const char* refusedAt; // the box that gets the focus back; none when saved
    };
    // The first three cases each lack one thing: the password, the level, or a name, where a
    // single blank counts as none. The last has all three and is saved although the last name and
    // the other fields are empty.
    for (const Case& c : {Case{"Lena", "", "4", "txtPassword"}, Case{"Lena", "geheim", "", "txtSecurityLevel"},
             Case{" ", "geheim", "4", "txtFirstName"}, Case{"Lena", "geheim", "4", nullptr}}) {
        NewEmployee d(presenterServices());
        d.addListItems(QStringLiteral("txtSecurityLevel"), securityLevels());
        d.setAction(QStringLiteral("CreateEmployee"));
        d.setField(QStringLiteral("txtFirstName"), c.first);
        d.setField(QStringLiteral("txtPassword"), c.password);
        d.setField(QStringLiteral("txtSecurityLevel"), c.level);
        // Only a refusal shows a message. An answer queued for the saved case would be left over
        // and fail expectEmpty() at the end.
        if (c.refusedAt)
            prompter.answer(Answer::Ok);
        d.CmdSave_Click();
        SCOPED_TRACE(c.first.toStdString() + "/" + c.password.toStdString() + "/" + c.level.toStdString());
        EXPECT_EQ(d.completed(), !c.refusedAt);
        if (c.refusedAt) {
            // A missing password and a missing level share one text, so only the focus checked
            // below tells which box was meant.
            EXPECT_EQ(prompter.lastQuestion().text,
                QLatin1String(c.refusedAt) == QLatin1String("txtFirstName")
                    ? QStringLiteral("Bitte geben Sie einen Vor- oder Nachnamen ein.")
                    : QStringLiteral("Passwort und Sicherheitseinstellung sind für den Kitarbeiter erforderlich."));
            EXPECT_EQ(prompter.lastQuestion().icon, Icon::Exclamation);
            EXPECT_EQ(d.focusControl().toStdString(), c.refusedAt);
        }
    }
    // The four employees of the fixture and the one saved case.
    EXPECT_EQ(count(QStringLiteral("Tbl_Employees")), 5);
    EXPECT_EQ(count(QStringLiteral("Tbl_Employees WHERE TRIM(FirstName) = '' AND TRIM(LastName) = ''")), 0);
    // One name only: the login is that name.
    EXPECT_TRUE(logsIn(QStringLiteral("Lena"), QStringLiteral("geheim")));
    prompter.expectEmpty();
}

TEST_P(NewEmployeeTest, ANamesakeIsRefusedWithTheEngineTextAndTheDialogKeepsWhatWasTyped)
{
    // Bert Chef already exists from the fixture. The form itself is complete, so the refusal can
    // only come from the names.
    NewEmployee d(presenterServices());
    d.addListItems(QStringLiteral("txtSecurityLevel"), securityLevels());
    d.setAction(QStringLiteral("CreateEmployee"));
    d.setField(QStringLiteral("txtFirstName"), QStringLiteral("Bert"));
    d.setField(QStringLiteral("txtLastName"), QStringLiteral("Chef"));
    d.setField(QStringLiteral("txtCity"), QStringLiteral("Köln"));
    d.setField(QStringLiteral("txtPassword"), QStringLiteral("x"));
    d.setField(QStringLiteral("txtSecurityLevel"), QStringLiteral("8"));
    prompter.answer(Answer::Ok);
    d.CmdSave_Click();
    EXPECT_EQ(prompter.lastQuestion().text,
        QStringLiteral("Mitarbeiter konnte nicht erstellt werden. Ein Mitarbeiter mit diesen Daten existiert schon "
                       "in der Datenbank"));
    EXPECT_EQ(prompter.lastQuestion().icon, Icon::Exclamation);
    EXPECT_FALSE(d.completed());
    // The city stands for everything typed: after the refusal the user can change the name and
    // save again without filling the form anew.
    EXPECT_EQ(d.text(QStringLiteral("txtCity")), QStringLiteral("Köln"));
    EXPECT_EQ(count(QStringLiteral("Tbl_Employees")), 4);
    prompter.expectEmpty();
}

TEST_P(NewEmployeeTest, TheAdministratorCannotTakeHisOwnRightsAndAnotherLevelSavesIt)
{
    // Anna is both logged in and the one being edited, which is what makes the change to level 2 a
    // demotion of herself.
    auto d = openEdit(0, QStringLiteral("0"));
    d->setField(QStringLiteral("txtSecurityLevel"), QStringLiteral("2"));
    // The description follows the change at once, before the box is left or anything is saved.
    EXPECT_EQ(d->text(QStringLiteral("txtSecurityInfo")), *describeSecurityLevel(2));
    prompter.answer(Answer::Ok);
    d->CmdSave_Click();
    EXPECT_EQ(prompter.lastQuestion().text,
        QStringLiteral("Warnung: Sie haben sich Ihre bestehenden Administrator Rechte zurückgesetzt.\r\n"
                       "Diese Aktion ist nicht erlaubt."));
    // The refusal puts back the level together with its description, so the box and the text
    // beside it still agree, and the stored level is untouched.
    EXPECT_EQ(d->text(QStringLiteral("txtSecurityLevel")), QStringLiteral("0"));
    EXPECT_EQ(d->text(QStringLiteral("txtSecurityInfo")), QStringLiteral("Administrator Rechte. Totale Kontrolle."));
    EXPECT_FALSE(d->completed());
    EXPECT_EQ(storedLevel(0), 0);

    // The same administrator demotes another one.
    auto other = openEdit(1, QStringLiteral("2"));
    other->setField(QStringLiteral("txtSecurityLevel"), QStringLiteral("4"));
    // No answer is queued here, as taking rights from somebody else raises no message.
    other->CmdSave_Click();
    EXPECT_TRUE(other->completed());
    EXPECT_EQ(storedLevel(1), 4);
    prompter.expectEmpty();
}

TEST_P(NewEmployeeTest, AnEmployeeEditingHimselfIsLoggedInUnderHisNewNameWithTheStoredPassword)
{
    // Bert edits himself with the level box disabled, so the save has to keep his level 2.
    logInAs(1);
    auto d = openEdit(1, QStringLiteral("2"), false);
    // Another edit command moves the current employee; the dialog saves the one it shows.
    ModGlobal::setCurrentEmployeeID(ids[3]);
    // Only the first name changes and the password box is never filled. The login name is made of
    // both names, so Bert.Chef becomes Marah.Chef.
    d->setField(QStringLiteral("txtFirstName"), QStringLiteral("Marah"));
    d->CmdSave_Click();
    EXPECT_TRUE(d->completed());
    EXPECT_EQ(ModGlobal::getLoggedInUserName(), QStringLiteral("Marah.Chef"));
    EXPECT_EQ(ModGlobal::getLoggedInSecurityLevel(), 2);
    // The old password works under the new name, and Dirk, who was the current employee during the
    // save, still logs in as before.
    EXPECT_TRUE(logsIn(QStringLiteral("Marah.Chef"), QStringLiteral("pw1")));
    EXPECT_TRUE(logsIn(QStringLiteral("Dirk.Hilfe"), QStringLiteral("pw3")));
    prompter.expectEmpty();
}

TEST_P(NewEmployeeTest, TheLevelBoxOffersWhatMayBeGivenAndPutsBackTheLastValidLevel)
{
    // For Bert with level 2 the 0 drops out of the six levels. The list is added twice to show
    // that the second call replaces the first and does not append to it.
    logInAs(1);
    NewEmployee offered(presenterServices());
    offered.addListItems(QStringLiteral("txtSecurityLevel"), securityLevels());
    offered.addListItems(QStringLiteral("txtSecurityLevel"), securityLevels());
    EXPECT_EQ(offered.items(QStringLiteral("txtSecurityLevel")), QStringList({"2", "4", "8", "16", "32"}));

    logInAs(0);
    auto d = openEdit(3, QStringLiteral("8"));
    // Typed one key at a time: "1" is no level yet and no message, "16" is.
    d->setField(QStringLiteral("txtSecurityLevel"), QStringLiteral("1"));
    d->setField(QStringLiteral("txtSecurityLevel"), QStringLiteral("16"));
    EXPECT_EQ(d->text(QStringLiteral("txtSecurityInfo")), *describeSecurityLevel(16));
    // Leaving the box with 16 raises no message, and 16 is the level that the wrong entries below
    // fall back to.
    d->txtSecurityLevel_LostFocus();
    struct Case {
        QString typed;
        Icon icon;
    };
    // A number that is no level and a text that is no number give the same message but a different
    // icon.
    for (const Case& c : {Case{"3", Icon::Critical}, Case{"ab", Icon::Exclamation}}) {
        d->setField(QStringLiteral("txtSecurityLevel"), c.typed);
        prompter.answer(Answer::Ok);
        d->txtSecurityLevel_LostFocus();
        EXPECT_EQ(prompter.lastQuestion().text, noEntrySelectedText());
        EXPECT_EQ(prompter.lastQuestion().icon, c.icon);
        EXPECT_EQ(d->text(QStringLiteral("txtSecurityLevel")), QStringLiteral("16")) << c.typed.toStdString();
    }
    EXPECT_EQ(storedLevel(3), 8) << "nothing is stored while checking";
    // The refused save puts 16 back into the box, so the second save needs no typing and stores
    // 16, not the 3 and not the 8 from the opening.
    d->setField(QStringLiteral("txtSecurityLevel"), QStringLiteral("3"));
    prompter.answer(Answer::Ok);
    d->CmdSave_Click();
    EXPECT_FALSE(d->completed()) << "saving checks the box too";
    d->CmdSave_Click();
    EXPECT_TRUE(d->completed());
    EXPECT_EQ(storedLevel(3), 16);
    prompter.expectEmpty();
}

CAFE_ENGINE_TEST_SUITE(NewEmployeeTest);

} // namespace
} // namespace cafe::admin
