/*
 * Fills the customer dialog and, on OK, stores its boxes through the data engine: as a new
 * customer, as a change of the current one, or as a guest's conversion, chosen by the dialog's
 * action. The three ways share one fixed order of box values and write inside a background call,
 * so nothing after the write runs unless it succeeded. Creating and converting then lead on to the
 * account, whose editor is given a proposed name and password from the names typed here.
 */
#include "admin/customers/NewUser.h"

#include "admin/core/AdminSettings.h"
#include "admin/core/BackgroundCall.h"
#include "admin/core/GridSelection.h"
#include "admin/core/ModGlobal.h"
#include "admin/core/StatusPanel.h"
#include "admin/core/modDataAccess.h"
#include "admin/core/modOperations.h"
#include "admin/customers/AccountProposal.h"
#include "common/Regional.h"
#include "platform/ObjectFactory.h"

namespace cafe::admin {

namespace {

const QString tabStrip = QStringLiteral("TabStrip");
const QString accountEditor = QStringLiteral("frmNewAccount");

struct Page {
    const char* frame;
    const char* focus;
};
// In the order of the tabs, which count from 1 while this array counts from 0: tab 2 is pages[1],
// so frameCommunications with the focus on txtPhoneNumber.
constexpr Page pages[] = {{"frameGeneral", "txtFirstName"}, {"frameCommunications", "txtPhoneNumber"},
    {"frameAddress", "txtStreet"}};

} // namespace

NewUser::NewUser(Services services, modOperations& operations, QObject* parent)
    : DialogPresenter(QStringLiteral("frmNewUser"), QStringLiteral("User"), services, parent), m_operations(operations)
{
    m_save.setFreeze([this](bool frozen) { freezeFields(frozen); });
    // Emptying comes first, because it covers txtGender as well and would wipe the preset made
    // below.
    for (const QString& box : engineOrder())
        setField(box, QString());
    setItems(QStringLiteral("txtGender"), {QStringLiteral("weiblich"), QStringLiteral("männlich")});
    setField(QStringLiteral("txtGender"), QStringLiteral("weiblich"));
    setField(tabStrip, 1);
}

QString NewUser::hintText()
{
    return QStringLiteral("Sie bearbeiten jetzt einen Kunden Ihres Cafes. Klicken Sie auf Speichern wenn Sie damit "
                          "fertig sind.");
}

QStringList NewUser::engineOrder()
{
    // The position is the contract: values() keeps this order, and the engine calls take v[0] to
    // v[11] by index. Swapping two names here would store a city as a zip code without any error.
    return {QStringLiteral("txtFirstName"), QStringLiteral("txtLastName"), QStringLiteral("txtAge"),
        QStringLiteral("txtGender"), QStringLiteral("txtCountry"), QStringLiteral("txtCity"), QStringLiteral("txtZip"),
        QStringLiteral("txtStreet"), QStringLiteral("txtPhoneNumber"), QStringLiteral("txtMobileNumber"),
        QStringLiteral("txtEmailAddress"), QStringLiteral("txtHomePage")};
}

void NewUser::Form_Activate()
{
    TabStrip_Click();
    showHint(hintText());
}

void NewUser::onChange(const QString& control)
{
    if (control == tabStrip)
        TabStrip_Click();
}

void NewUser::TabStrip_Click()
{
    const int index = field(tabStrip).toInt();
    // A tab value that is no number reads as 0 and ends here, leaving the shown page as it is.
    if (index < 1 || index > 3)
        return;
    for (int i = 0; i < 3; ++i)
        setControlVisible(QLatin1String(pages[i].frame), i == index - 1);
    setFocusTo(QLatin1String(pages[index - 1].focus));
}

QStringList NewUser::values() const
{
    QStringList v;
    // Despite its name txtAge holds the date of birth, so it alone goes through the date reader,
    // with the label for that box. The other eleven are passed on as typed.
    for (const QString& box : engineOrder())
        v << (box == QLatin1String("txtAge") ? typedDateText(box, QStringLiteral("Geburtsdatum")) : text(box));
    return v;
}

void NewUser::cmdOK_Click()
{
    // Read anew on each OK: once create() has stored the customer it sets "EditUser", and the next
    // OK takes the edit path. An action not listed here does nothing.
    const QString action = getAction();
    if (action == QLatin1String("CreateUser"))
        create();
    else if (action == QLatin1String("EditUser"))
        edit();
    else if (action == QLatin1String("ConvertTourist"))
        convert();
}

void NewUser::proposeAccount(EditorDialog& editor) const
{
    // Reads this dialog's own name boxes, so both callers run it before they unload the dialog.
    editor.setField(QStringLiteral("txtUserName"),
        freeProposedUserName(text(QStringLiteral("txtFirstName")), text(QStringLiteral("txtLastName"))));
    editor.setField(QStringLiteral("txtPassWord"), AdminSettings::readDefaultPassword());
}

void NewUser::create()
{
    int id = 0;
    const bool stored = attempt(Icon::Exclamation, [&] {
        const QStringList v = values();
        const QString path = ModGlobal::getDataBasePath();
        // Collects what the keyed write has to tell while it runs in the background call;
        // tellNow() shows it once that call has returned.
        TellsAfterCall tells(&m_s.prompter);
        BackgroundCall::run([&] {
            auto engine = ObjectFactory::createDataAccess(modDataAccess::progId(), ModGlobal::getServerName());
            // The new customer by the key, not by the name: another customer may bear it.
            id = m_save.run(*engine, &tells, [&] {
                engine->createUserAs(ModGlobal::getLoggedInSecurityLevel(), path, v[0], v[1], v[2], v[3], v[4], v[5],
                    v[6], v[7], v[8], v[9], v[10], v[11], m_save.key());
                return engine->getStoredWrite(path, m_save.key());
            });
        });
        tells.tellNow();
    });
    // With 0 no customer is known under the key. The action stays "CreateUser", so another OK
    // repeats the write with the same m_save.
    if (!stored || id == 0)
        return;
    // Set before the action changes, since edit() updates whichever customer is current here.
    ModGlobal::setCurrentUserID(id);
    // Stored: a further save changes this customer rather than creating another one.
    setAction(QStringLiteral("EditUser"));
    if (!m_s.dialogs)
        return;
    // An attempt of its own: the customer is stored by now, and a failure in opening the account
    // dialogs leaves the id and action set above in force.
    attempt(Icon::Exclamation, [&] {
        if (!AdminSettings::readAlwaysNewAccount()) {
            m_s.dialogs->dialog(QStringLiteral("frmAccountCreation")).show(true);
            return;
        }
        proposeAccount(m_s.dialogs->dialog(accountEditor));
        unload(true);
        m_operations.addAccount();
    });
}

void NewUser::edit()
{
    const bool stored = attempt(Icon::Exclamation, [&] {
        const QStringList v = values();
        BackgroundCall::run([&] {
            auto engine = ObjectFactory::createDataAccess(modDataAccess::progId(), ModGlobal::getServerName());
            engine->updateUserAs(ModGlobal::getLoggedInSecurityLevel(), ModGlobal::getDataBasePath(),
                ModGlobal::getCurrentUserID(), v[0], v[1], v[2], v[3], v[4], v[5], v[6], v[7], v[8], v[9], v[10], v[11]);
        });
    });
    // After a failed write the dialog stays open with everything typed in it. Repeating needs no
    // key, as an update by id writes the same values to the same customer.
    if (stored)
        unload(true);
}

void NewUser::convert()
{
    bool hasAccount = false;
    int accountID = 0;
    double amount = 0;
    const bool stored = attempt(Icon::Exclamation, [&] {
        const QStringList v = values();
        const QString path = ModGlobal::getDataBasePath();
        const int userID = ModGlobal::getCurrentUserID();
        BackgroundCall::run([&] {
            auto engine = ObjectFactory::createDataAccess(modDataAccess::progId(), ModGlobal::getServerName());
            engine->updateUserAs(ModGlobal::getLoggedInSecurityLevel(), path, userID, v[0], v[1], v[2], v[3], v[4],
                v[5], v[6], v[7], v[8], v[9], v[10], v[11]);
            // Two answers are needed because an id of 0 is ambiguous: true with 0 means several
            // accounts, false with 0 means none. The customer's own data is already updated at
            // this point and stays so in both cases.
            hasAccount = engine->hasUserAccount(path, userID);
            accountID = engine->getAccountIDbyUserID(path, userID);
            if (accountID != 0)
                amount = engine->getAccountAmount(path, accountID);
        });
    });
    if (!stored)
        return;
    // No account, or several: there is no one account to convert, and none is opened.
    if (accountID == 0) {
        tell(hasAccount ? severalEntriesSelectedText() : noAccountAssignedText(), Icon::Exclamation);
        unload(true);
        return;
    }
    // Must precede the fill below, which looks the account up by the current id.
    ModGlobal::setCurrentAccountID(accountID);
    if (!m_s.dialogs)
        return;
    OperationServices& operations = m_operations.services();
    attempt(Icon::Exclamation, [&] {
        EditorDialog& editor = m_s.dialogs->dialog(accountEditor);
        // The editor starts from the guest's account, so that its save keeps what the conversion leaves alone.
        const FillOutcome filled =
            operations.fillers.fillAccount(operations.data.dbGetAccountByID(ModGlobal::getCurrentAccountID()), editor);
        // An editor that was not filled is unloaded rather than shown, so it cannot be saved over
        // the guest's account.
        if (filled != FillOutcome::Filled) {
            m_s.dialogs->unload(accountEditor);
            unload(true);
            m_s.status.setPanelText(3, modOperations::notFilledText(filled == FillOutcome::Failed));
            return;
        }
        editor.setAction(QStringLiteral("EditAccount"));
        // The editor gets the number as the base of its totals, and the same amount as text for
        // display; both come from the engine's read above.
        editor.setLoadedAmount(amount);
        editor.setField(QStringLiteral("txtAmount"), Regional::currencyText(amount));
        editor.setCaption(QStringLiteral("Stammkundenumwandlung"));
        editor.setField(QStringLiteral("txtRootCafe"), ModGlobal::getCafeID());
        // Comes after the fill, so that the proposal replaces the guest's user name and password.
        proposeAccount(editor);
        unload(true);
        editor.show(false);
    });
}

} // namespace cafe::admin
