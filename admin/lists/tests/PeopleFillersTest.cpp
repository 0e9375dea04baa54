/*
 * Checks how record strings turn into form writes for users, employees and accounts. person() and
 * account() build records, a filler reads them, and a recording form keeps its writes as text in
 * order, so that a test can compare values, sequence and what was left out. The fixture fixes the
 * locale to de_DE and the clock to 13.05.2004 09:15, on which decimal commas, the euro form and
 * the day counts depend. The form is shared within a test, so loops over cases clear the writes
 * before each filling.
 */
#include "admin/lists/PeopleFillers.h"
#include "common/RecordString.h"
#include "testsupport/LocaleGuard.h"
#include "testsupport/ManualClock.h"
#include "testsupport/ScriptedPrompter.h"

#include <QObject>

#include <gtest/gtest.h>

namespace cafe::admin {
namespace {

// Records every write in order as "control=value"; lists as "control:[a,b]", frames as "control shown/hidden".
class RecordingForm final : public AccountForm {
public:
    void setField(const QString& control, const QVariant& value) override
    {
        // A Bool variant's toString() would give true or false; writing 1 or 0 makes a tick box
        // read like chkEnabled=0. Other types go through toString(), so an empty string leaves
        // nothing after the equals sign.
        writes << control + QLatin1Char('=') +
                (value.typeId() == QMetaType::Bool ? QString::fromLatin1(value.toBool() ? "1" : "0") : value.toString());
        values.insert(control, value);
    }
    // A control that was not written gives an invalid QVariant, not a failure.
    QVariant field(const QString& control) const override { return values.value(control); }
    void setItems(const QString& control, const QStringList& items) override
    {
        writes << control + QStringLiteral(":[") + items.join(QLatin1Char(',')) + QLatin1Char(']');
    }
    void setShown(const QString& control, bool shown) override
    {
        writes << control + (shown ? QStringLiteral(" shown") : QStringLiteral(" hidden"));
    }
    // arg(double) formats with a point whatever the locale, so an amount read from 12,5 is
    // recorded as setLoadedAmount(12.5).
    void setLoadedAmount(double amount) override { writes << QStringLiteral("setLoadedAmount(%1)").arg(amount); }

    QStringList writes;
    QHash<QString, QVariant> values;

    // Matches by prefix, so chk collects the tick boxes, and txtAmount catches both the plain and
    // the currency write.
    QStringList only(const QString& control) const
    {
        QStringList w;
        for (const QString& s : writes)
            if (s.startsWith(control))
                w << s;
        return w;
    }
};

// Builds the 13 fields of a person: id, last name, first name, date, gender and eight empty ones.
// The last name is stored before the first, while the form gets them the other way round. An
// employee record appends two more, password and level.
QStringList person(const QString& id = QStringLiteral("5"))
{
    return {id, QStringLiteral("Muster"), QStringLiteral("Anna"), QStringLiteral("03.02.1970"), QStringLiteral("divers"),
        QString(), QString(), QString(), QString(), QString(), QString(), QString(), QString()};
}

// The writes expected for person(), one for each field but the id. Empty fields are written too,
// which overwrites the values of a person shown before.
const QStringList personOrder = {"txtFirstName=Anna", "txtLastName=Muster", "txtAge=03.02.1970", "txtGender=divers",
    "txtStreet=", "txtZip=", "txtCity=", "txtCountry=", "txtPhoneNumber=", "txtMobileNumber=", "txtEmailAddress=",
    "txtHomePage="};

// AccountRecord: fields 6 UserName ... 18 CurrentRate.
QString account(const QString& type, const QString& amount, const QString& rate, const QString& expiring = {},
    const QString& loggedIn = QStringLiteral("True"), const QString& phone = QStringLiteral("True"),
    const QString& enabled = QStringLiteral("False"))
{
    // The position decides the meaning: the ninth field is the type, the tenth the amount, the
    // fourteenth the expiry, the last the rate. PC03 in field 15 is the one that reaches
    // txtLastComputer, PC04 in field 11 does not.
    return RecordString::join({QStringLiteral("12"), QStringLiteral("3"), QStringLiteral("4"), QStringLiteral("Muster"),
        QStringLiteral("Anna"), QStringLiteral("anna.muster"), QStringLiteral("CAFE1"), QString(), type, amount,
        QStringLiteral("PC04"), loggedIn, QStringLiteral("12.05.2004 18:30:00"), expiring, QStringLiteral("PC03"),
        phone, enabled, rate});
}

class FillersTest : public ::testing::Test {
protected:
    // Declared first, so the German formats are in force before the other members are built and
    // until they are gone.
    cafe::test::LocaleGuard locale{"de_DE"};
    cafe::test::ManualClock clock{QDateTime(QDate(2004, 5, 13), QTime(9, 15))};
    cafe::test::ScriptedPrompter prompter;
    RecordingForm form;
};

TEST_F(FillersTest, fillUserWritesInItsOrderAndLeavesTheIdAlone)
{
    EXPECT_EQ(fillUser({RecordString::join(person())}, form, prompter), FillOutcome::Filled);
    EXPECT_EQ(form.writes, personOrder);
    prompter.expectEmpty();
}

// Without a record neither filler may touch the form. Empty tells the caller that nothing was
// there, as opposed to Failed.
TEST_F(FillersTest, AnEmptyCollectionFillsNothing)
{
    EXPECT_EQ(fillUser({}, form, prompter), FillOutcome::Empty);
    EXPECT_EQ(fillEmployee({}, form, prompter), FillOutcome::Empty);
    EXPECT_TRUE(form.writes.isEmpty());
    prompter.expectEmpty();
}

TEST_F(FillersTest, fillEmployeeWritesTheLevelAsItsNumber)
{
    struct Case {
        const char* stored;
        const char* written;
    };
    // The level is written as the number read from the text, which is why the leading blank of the
    // last case is gone from the form.
    for (const Case& c : {Case{"16", "16"}, Case{"0", "0"}, Case{"7", "7"}, Case{" 32", "32"}}) {
        SCOPED_TRACE(c.stored);
        // Without clearing, the second case would be compared against the writes of both.
        form.writes.clear();
        // person() returns a temporary, so appending the empty password and the level leaves no
        // trace in the next round.
        const QStringList fields = person() << QString() << QString::fromLatin1(c.stored);
        EXPECT_EQ(fillEmployee({RecordString::join(fields)}, form, prompter), FillOutcome::Filled);
        // The empty password box keeps the stored password when the dialog saves.
        EXPECT_EQ(form.writes, QStringList(personOrder) << "txtPassword=" << QStringLiteral("txtSecurityLevel=") +
                                   QString::fromLatin1(c.written));
    }
    prompter.expectEmpty();
}

TEST_F(FillersTest, ALevelThatIsNoNumberFailsBeforeAnythingIsWritten)
{
    // The answer has to be waiting before the call, because the failing filler asks through the
    // prompter before it returns.
    prompter.answer(Answer::Ok);
    const QStringList fields = person() << QString() << QStringLiteral("Chef");
    // Chef stands in the last field, yet not even the name is written: the level is read before
    // the first setField(), so a bad record leaves the form as it was.
    EXPECT_EQ(fillEmployee({RecordString::join(fields)}, form, prompter), FillOutcome::Failed);
    EXPECT_TRUE(form.writes.isEmpty());
    EXPECT_EQ(prompter.lastQuestion().text,
        QStringLiteral("Ein unbekannter Fehler ist während der Erstellung der Anzeige aufgetreten."));
    EXPECT_EQ(prompter.lastQuestion().icon, Icon::Critical);
}

TEST_F(FillersTest, AFlatAccountGetsItsMinutesAndTheTimeFrame)
{
    // 30 at a rate of 0,05 gives 30 / 0,05 = 600 minutes. The hours frame is shown and the amount
    // frame hidden, and the amount stays the plain 30 with no currency form.
    EXPECT_EQ(fillAccount({account(QStringLiteral("FLAT"), QStringLiteral("30"), QStringLiteral("0,05"))}, form, clock),
        FillOutcome::Filled);
    // The whole sequence is compared, so a moved or added write fails here. The loaded amount
    // comes last, after the controls.
    EXPECT_EQ(form.writes,
        (QStringList{"txtUserName=anna.muster", "txtRootCafe=CAFE1", "txtPassWord=", "txtAccountType=Flat",
            "txtAmount=30", "chkLoggedIn=1", "txtMinutes=600", "FrameAddHours shown", "FrameAddAmount hidden",
            "txtLastLogin=12.05.2004 18:30:00", "txtDateExpiring=", "txtLastComputer=PC03", "chkAllowPhoneCalls=1",
            "chkEnabled=0", "setLoadedAmount(30)"}));
}

// Minutes are amount / rate, so 12,5 / 0,03 gives 416,666666666667 with 15 significant digits. A
// rate of 0 or an empty one has no quotient, and txtMinutes is then not written at all.
TEST_F(FillersTest, TheTypeChoosesTheFrameAndTheAmountsForm)
{
    struct Case {
        const char* type;
        const char* rate;
        QStringList expected; // txtAccountType, txtAmount, txtMinutes and frames in order
    };
    // FLAT picks the hours frame. DYNAMIC and the lower-case flat get the amount frame and a
    // second txtAmount write in currency form, 12,5 becoming 12,50 €. The lower-case flat is not
    // recognised, so its type box is written empty.
    const Case cases[] = {
        {"DYNAMIC", "0,05",
            {"txtAccountType=Dynamic", "txtAmount=12,5", "FrameAddHours hidden", "FrameAddAmount shown",
                "txtAmount=12,50 €"}},
        {"flat", "0,05",
            {"txtAccountType=", "txtAmount=12,5", "FrameAddHours hidden", "FrameAddAmount shown", "txtAmount=12,50 €"}},
        {"FLAT", "0", {"txtAccountType=Flat", "txtAmount=12,5", "FrameAddHours shown", "FrameAddAmount hidden"}},
        {"FLAT", "", {"txtAccountType=Flat", "txtAmount=12,5", "FrameAddHours shown", "FrameAddAmount hidden"}},
        {"FLAT", "0,03", {"txtAccountType=Flat", "txtAmount=12,5", "txtMinutes=416,666666666667",
                             "FrameAddHours shown", "FrameAddAmount hidden"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.type) + " " + c.rate);
        form.writes.clear();
        fillAccount({account(QString::fromLatin1(c.type), QStringLiteral("12,5"), QString::fromLatin1(c.rate))}, form,
            clock);
        // The other controls are filtered out, but the order among the picked ones is kept. Frame
        // matches both frames.
        QStringList seen;
        for (const QString& w : form.writes)
            if (w.startsWith(QLatin1String("txtAccountType")) || w.startsWith(QLatin1String("txtAmount")) ||
                w.startsWith(QLatin1String("txtMinutes")) || w.startsWith(QLatin1String("Frame")))
                seen << w;
        EXPECT_EQ(seen, c.expected);
        // The number goes on unformatted, 12.5 in each case, whichever text the amount box ended
        // with.
        EXPECT_EQ(form.writes.last(), QStringLiteral("setLoadedAmount(12.5)"));
    }
}

// The days are counted between dates, not times: 13.05. to 22.05. gives 9 though the clock is
// already at 09:15. The date box shows the day before the stored one, 21.05.2004.
TEST_F(FillersTest, TheExpiryAsDaysFromTodayAndTheLastValidDay)
{
    struct Case {
        QString stored;
        QStringList expected;
    };
    const QString days = QStringLiteral("cboExpiringDays:[1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16,17,18,19,20,21,22,"
                                        "23,24,25,26,27,28,29,30,31]");
    // The day count carries no sign: 07.05. lies six days back and gives 6. An empty expiry leaves
    // the days box untouched and just empties the date. The unreadable bald gets the list of days
    // but no selection, and its text is shown as stored.
    const Case cases[] = {
        {QStringLiteral("22.05.2004"), {days, "cboExpiringDays=9", "txtDateExpiring=21.05.2004"}},
        {QStringLiteral("22.05.2004 00:00:00"), {days, "cboExpiringDays=9", "txtDateExpiring=21.05.2004"}},
        {QStringLiteral("07.05.2004"), {days, "cboExpiringDays=6", "txtDateExpiring=06.05.2004"}},
        {QStringLiteral("13.05.2004"), {days, "cboExpiringDays=0", "txtDateExpiring=12.05.2004"}},
        {QString(), {"txtDateExpiring="}},
        {QStringLiteral("bald"), {days, "txtDateExpiring=bald"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored.toStdString());
        form.writes.clear();
        fillAccount({account(QStringLiteral("DYNAMIC"), QStringLiteral("1"), QStringLiteral("0,05"), c.stored)}, form,
            clock);
        QStringList seen;
        for (const QString& w : form.writes)
            if (w.startsWith(QLatin1String("cboExpiringDays")) || w.startsWith(QLatin1String("txtDateExpiring")))
                seen << w;
        EXPECT_EQ(seen, c.expected);
    }
}

TEST_F(FillersTest, TruthFieldsThatAreNoTruthValueCountAsFalse)
{
    // Logged in, phone and enabled are given as False, ja and True. The text ja is neither truth
    // value and ends as 0, the same as False.
    fillAccount({account(QStringLiteral("DYNAMIC"), QStringLiteral("1"), QStringLiteral("0,05"), {},
                    QStringLiteral("False"), QStringLiteral("ja"), QStringLiteral("True"))},
        form, clock);
    EXPECT_EQ(form.only(QStringLiteral("chk")),
        (QStringList{"chkLoggedIn=0", "chkAllowPhoneCalls=0", "chkEnabled=1"}));
}

TEST_F(FillersTest, AnEmptyCollectionChangesNoControlAndLoadsZero)
{
    // Unlike fillUser(), the empty case does make one write: the loaded amount is set to 0, so no
    // amount of an account shown before remains.
    EXPECT_EQ(fillAccount({}, form, clock), FillOutcome::Empty);
    EXPECT_EQ(form.writes, QStringList{"setLoadedAmount(0)"});
}

TEST_F(FillersTest, AnAmountThatDoesNotReadFailsTheFilling)
{
    // The text viel cannot be read as a number. Controls that come before the amount may have been
    // written by then, so just the amount and the minutes are checked for absence; the loaded
    // amount still ends at 0.
    EXPECT_EQ(fillAccount({account(QStringLiteral("FLAT"), QStringLiteral("viel"), QStringLiteral("0,05"))}, form, clock),
        FillOutcome::Failed);
    EXPECT_TRUE(form.only(QStringLiteral("txtAmount")).isEmpty());
    EXPECT_TRUE(form.only(QStringLiteral("txtMinutes")).isEmpty());
    EXPECT_EQ(form.writes.last(), QStringLiteral("setLoadedAmount(0)"));
}

TEST(FillerFields, ADialogMissingAControlIsNamed)
{
    // Plain QObjects are enough here, since missingFields() gets an object and a list of names and
    // goes by the children's objectName.
    QObject dialog;
    for (const QString& name : userFormFields()) {
        if (name == QLatin1String("txtAge"))
            continue;
        // The dialog is the parent and deletes the child with itself.
        auto* child = new QObject(&dialog);
        child->setObjectName(name);
    }
    EXPECT_EQ(missingFields(dialog, userFormFields()), QStringList{"txtAge"});
    // The children carry the user form's names, so the two fields the employee form has in
    // addition are missing as well.
    EXPECT_EQ(missingFields(dialog, employeeFormFields()), (QStringList{"txtAge", "txtPassword", "txtSecurityLevel"}));
    // The account dialog's names are those of its own window: txtUserName and txtPassWord.
    EXPECT_TRUE(accountFormFields().contains(QStringLiteral("txtUserName")));
    // The capital W matters, as contains() compares with case: the employee dialog's box is
    // txtPassword.
    EXPECT_TRUE(accountFormFields().contains(QStringLiteral("txtPassWord")));
}

} // namespace
} // namespace cafe::admin
