/*
 * Presents the dialog that creates or edits an employee: it fills the fields, limits the security
 * levels on offer, checks the entries and saves them through the data access engine. setAction()
 * decides between the two uses and fixes the employee's id. Typing a level runs describe(), which
 * records the last describable one in m_lastLevel for checkLevel() to put back. CmdSave_Click()
 * runs the checks in order, calls save(), and updates the logged-in session only after a
 * successful save of one's own record.
 */
#include "admin/staff/NewEmployee.h"
#include "schema/NameKeys.h"

#include "admin/core/BackgroundCall.h"
#include "admin/core/ModGlobal.h"
#include "admin/core/GridSelection.h"
#include "admin/core/modDataAccess.h"
#include "platform/SecurityInterface.h"
#include "admin/staff/SecurityLevels.h"
#include "platform/ObjectFactory.h"

namespace cafe::admin {

namespace {

const QString levelBox = QStringLiteral("txtSecurityLevel");
const QString infoBox = QStringLiteral("txtSecurityInfo");

const char* const texts[] = {"txtFirstName", "txtLastName", "txtAge", "txtPhoneNumber", "txtMobileNumber",
    "txtEmailAddress", "txtHomePage", "txtStreet", "txtZip", "txtCity", "txtCountry", "txtPassword"};

// The field a tab's frame starts with.
const char* const tabFocus[] = {"txtFirstName", "txtPhoneNumber", "txtStreet", "txtPassword"};

} // namespace

NewEmployee::NewEmployee(Services services, QObject* parent)
    : DialogPresenter(QStringLiteral("frmNewEmployee"), QStringLiteral("Neuer Mitarbeiter"), services, parent)
{
    // The saver calls back into this object to lock and unlock the fields.
    m_save.setFreeze([this](bool frozen) { freezeFields(frozen); });
    for (const char* box : texts)
        setField(QString::fromLatin1(box), QString());
    setField(QStringLiteral("txtGender"), QStringLiteral("weiblich"));
    setItems(QStringLiteral("txtGender"), {QStringLiteral("weiblich"), QStringLiteral("männlich")});
    setField(levelBox, QString());
    setField(infoBox, QString());
    setField(QStringLiteral("TabStrip"), 1);
}

QString NewEmployee::hintText()
{
    return QStringLiteral("Sie bearbeiten jetzt einen Mitarbeiter Ihres Cafes. Klicken Sie auf Speichern wenn Sie "
                          "damit fertig sind.");
}

QString NewEmployee::requiredText()
{
    return QStringLiteral("Passwort und Sicherheitseinstellung sind für den Kitarbeiter erforderlich.");
}

QString NewEmployee::nameRequiredText()
{
    return QStringLiteral("Bitte geben Sie einen Vor- oder Nachnamen ein.");
}

QString NewEmployee::selfDemotionText()
{
    return QStringLiteral("Warnung: Sie haben sich Ihre bestehenden Administrator Rechte zurückgesetzt.\r\n"
                          "Diese Aktion ist nicht erlaubt.");
}

// The id is copied here, so the current employee has to be set before this call. A later change in
// ModGlobal, such as the reset when the employee list closes, does not redirect the save. Actions
// other than editing use 0.
void NewEmployee::setAction(const QString& action)
{
    DialogPresenter::setAction(action);
    m_employeeID = action == QLatin1String("EditEmployee") ? ModGlobal::getCurrentEmployeeID() : 0;
}

// Offers only levels the logged-in employee may give, in the order they arrive and without
// duplicates: items 0, 2, 2, 5 with 2 and 5 givable leave 2, 5. Other controls take their items
// unfiltered.
void NewEmployee::addListItems(const QString& control, const QStringList& items)
{
    if (control != levelBox) {
        DialogPresenter::addListItems(control, items);
        return;
    }
    const QStringList givable = levelsGivableBy(ModGlobal::getLoggedInSecurityLevel());
    QStringList offered;
    for (const QString& item : items)
        if (givable.contains(item) && !offered.contains(item))
            offered << item;
    setItems(control, offered);
}

void NewEmployee::onChange(const QString& control)
{
    if (control == levelBox)
        describe();
    else if (control == QLatin1String("TabStrip"))
        setFocusTo(QString::fromLatin1(tabFocus[qBound(1, field(control).toInt(), 4) - 1]));
}

void NewEmployee::describe()
{
    // Only a valid level is described; what else was typed waits for the check.
    const std::optional<int> level = plainWholeNumber(text(levelBox));
    if (!level)
        return;
    if (const std::optional<QString> description = describeSecurityLevel(*level)) {
        m_lastLevel = QString::number(*level);
        setField(infoBox, *description);
    }
}

// True when the level can stand as typed, or when nothing has been chosen yet. Otherwise it tells
// the employee, resets the box to the level describe() last recorded and returns false.
bool NewEmployee::checkLevel()
{
    const QString typed = text(levelBox);
    if (typed.trimmed().isEmpty() && m_lastLevel.isEmpty())
        return true; // nothing chosen yet: saving asks for it
    const std::optional<int> level = plainWholeNumber(typed);
    // Until the box has been given items, the full list of levels counts as offered.
    const QStringList offered = items(levelBox).isEmpty() ? securityLevels() : items(levelBox);
    const bool disabled = !isControlEnabled(levelBox);
    // A disabled box cannot be changed by the employee, so its level passes even when it is not on
    // offer, but it still has to be one that can be described.
    if (level && (disabled || offered.contains(QString::number(*level))) && describeSecurityLevel(*level))
        return true;
    if (m_checking)
        return false; // the box lost the focus to the message about it
    m_checking = true;
    // A number that is refused gets the critical icon, text that is no number the exclamation
    // mark.
    tell(noEntrySelectedText(), level ? Icon::Critical : Icon::Exclamation);
    setField(levelBox, m_lastLevel);
    m_checking = false;
    return false;
}

void NewEmployee::CmdSave_Click()
{
    const bool create = getAction() == QLatin1String("CreateEmployee");
    // An employee without a name would log in as ".".
    if (text(QStringLiteral("txtFirstName")).trimmed().isEmpty()
        && text(QStringLiteral("txtLastName")).trimmed().isEmpty()) {
        tell(nameRequiredText(), Icon::Exclamation);
        setFocusTo(QStringLiteral("txtFirstName"));
        return;
    }
    // Only a new employee needs a password here; when editing, an empty one is handed on as it is.
    // If password and level are both missing, the focus goes to the password.
    const bool noPassword = create && text(QStringLiteral("txtPassword")).isEmpty();
    if (text(levelBox).trimmed().isEmpty() || noPassword) {
        tell(requiredText(), Icon::Exclamation);
        // The box that misses its entry comes forward with its page.
        setFocusTo(noPassword ? QStringLiteral("txtPassword") : levelBox);
        return;
    }
    if (!checkLevel()) {
        setFocusTo(levelBox);
        return;
    }
    // Blank text was turned away above and checkLevel() accepts other text only when it parses, so
    // the fallback 0 is not reached.
    const int level = plainWholeNumber(text(levelBox)).value_or(0);
    const bool self = !create && m_employeeID == ModGlobal::getLoggedInEmployeeID();
    // An administrator, effective level 0, cannot lower the own record: choosing 3 brings the
    // warning, sets the box back to 0 and saves nothing.
    if (self && effectiveSecurityLevel(ModGlobal::getLoggedInSecurityLevel()) == 0 && level > 0) {
        tell(selfDemotionText(), Icon::Exclamation);
        setField(levelBox, QStringLiteral("0"));
        return;
    }
    // On failure the dialog stays open with its entries, and the session values below remain
    // unchanged.
    if (!save(level))
        return;
    if (self) {
        ModGlobal::setLoggedInSecurityLevel(level);
        // Rebuilds the login name from the names just saved and strips the spaces, so the session
        // follows a changed name or level without a new login.
        QString name = engine::keys::employeeLoginName(text(QStringLiteral("txtFirstName")), text(QStringLiteral("txtLastName")));
        ModGlobal::setLoggedInUserName(name.remove(QLatin1Char(' ')));
    }
    unload(true);
}

bool NewEmployee::save(int level)
{
    auto t = [this](const char* box) { return text(QString::fromLatin1(box)); };
    const QString action = getAction();
    return attempt(Icon::Exclamation, [&] {
        // Read before the background call starts, so a birth date that cannot be used is dealt
        // with before an engine is created.
        const QString birthDate = typedDateText(QStringLiteral("txtAge"), QStringLiteral("Geburtsdatum"));
        const int logged = ModGlobal::getLoggedInSecurityLevel();
        const QString path = ModGlobal::getDataBasePath();
        TellsAfterCall tells(&m_s.prompter);
        BackgroundCall::run([&] {
            auto engine = ObjectFactory::createDataAccess(modDataAccess::progId(), ModGlobal::getServerName());
            if (action == QLatin1String("CreateEmployee")) {
                m_save.run(*engine, &tells, [&] {
                    // The two engine calls order their text arguments differently: the password
                    // follows the last name here but comes just before the level in the update.
                    // The compiler cannot notice a swap, as these are all strings. Only creation
                    // passes the saver's key; the update names its record by m_employeeID.
                    engine->createEmployeeAs(logged, path, t("txtFirstName"), t("txtLastName"), t("txtPassword"),
                        birthDate, t("txtGender"), t("txtCountry"), t("txtCity"), t("txtZip"), t("txtStreet"),
                        t("txtPhoneNumber"), t("txtMobileNumber"), t("txtEmailAddress"), t("txtHomePage"), level,
                        m_save.key());
                    return 0;
                });
            } else if (action == QLatin1String("EditEmployee")) {
                engine->updateEmployeeAs(logged, path, m_employeeID, t("txtFirstName"), t("txtLastName"), birthDate,
                    t("txtGender"), t("txtCountry"), t("txtCity"), t("txtZip"), t("txtStreet"), t("txtPhoneNumber"),
                    t("txtMobileNumber"), t("txtEmailAddress"), t("txtHomePage"), t("txtPassword"), level);
            }
        });
        // Runs after the background call has returned, so messages gathered during it appear once
        // the work is over.
        tells.tellNow();
    });
}

} // namespace cafe::admin
