/*
 * Opens the counter's editors, report dialog, search and about windows, and writes the text
 * export. An editor command hands its permission name and a body to runCommand or
 * runAccountChange. The body fetches a dialog by form name and, for an edit, reads the record
 * whose id ModGlobal or pickedComputer supplies, lets a DialogFillers method put it into the
 * controls and then shows the dialog. The fill outcome has to be tested before the show, or an
 * editor would open without its record. Reports go through openReport instead, which takes its
 * permission separately because some have none. Saving is left to the dialogs; only the export
 * writes anything itself.
 */
#include "admin/core/modOperations.h"

#include "admin/core/AdminSettings.h"
#include "admin/core/BackgroundCall.h"
#include "admin/core/EditorDialog.h"
#include "admin/core/KeyedWrite.h"
#include "admin/core/ModGlobal.h"
#include "admin/core/ProgressWindow.h"
#include "admin/core/StatusPanel.h"
#include "admin/core/modDataAccess.h"
#include "admin/core/modGeneral.h"
#include "admin/core/modOperationsCall.h"
#include "common/Clock.h"
#include "common/Prompter.h"
#include "common/RecordString.h"
#include "common/Regional.h"
#include "platform/EngineError.h"
#include "platform/ObjectFactory.h"
#include "platform/SecurityInterface.h"
#include "platform/FailureMessage.h"

#include <QFile>
#include <QScopeGuard>
#include <QFileInfo>

#include <memory>
#include <stdexcept>

namespace cafe::admin {

namespace operationsCall {

void showError(OperationServices& s, const std::exception& error)
{
    s.prompter.tell(modDataAccess::shownText(error), operationsTitle, Icon::Critical);
}

void tellAccountsChanged(OperationServices& s)
{
    // The callback is optional and empty by default, and calling an empty std::function throws
    // std::bad_function_call.
    if (s.accountsChanged)
        s.accountsChanged();
}

EditorDialog& dialog(OperationServices& s, const QString& formName)
{
    return s.dialogs.dialog(formName);
}

// Turns a fill outcome into go or stop for the caller: anything but Filled writes its reason into
// status panel 3 and returns false. Callers return at once on false, which leaves only their
// lambda, so the surrounding command still finishes normally.
bool filled(OperationServices& s, FillOutcome outcome)
{
    if (outcome == FillOutcome::Filled)
        return true;
    s.status.setPanelText(3, modOperations::notFilledText(outcome == FillOutcome::Failed));
    return false;
}

namespace {

// A create dialog: the mode, then what the row adds, then shown modal.
void openNew(OperationServices& s, const QString& action, const QString& formName,
    const std::function<void(EditorDialog&)>& extra = {})
{
    // One string serves twice here: as the name the command runs under and as the mode the dialog
    // is told. A create command that needs two different values can't use this helper.
    runCommand(s, action, [&] {
        EditorDialog& d = dialog(s, formName);
        d.setAction(action);
        // Callers without additions leave the default empty function, which must not be called.
        if (extra)
            extra(d);
        d.show(true);
    });
}

using Filler = FillOutcome (DialogFillers::*)(const QStringList&, EditorDialog&);

// An edit dialog: read the current record, fill, the mode and caption, shown modal.
void openEdit(OperationServices& s, const QString& action, const QString& formName,
    const std::function<QStringList()>& read, Filler fill, const QString& caption = {}, const QString& mode = {})
{
    // The read is passed as a function so that it runs inside the command body. The record id is
    // therefore looked up only at that point, and a read that throws does so within runCommand.
    runCommand(s, action, [&] {
        EditorDialog& d = dialog(s, formName);
        if (!filled(s, (s.fillers.*fill)(read(), d)))
            return;
        // Without a mode the dialog gets the permission's name. convertCurrentTourist passes both:
        // the command runs as EditUser while the dialog works as ConvertTourist.
        d.setAction(mode.isEmpty() ? action : mode);
        if (!caption.isEmpty())
            d.setCaption(caption);
        d.show(true);
    });
}

// The choices offered for an employee's level. Level 0 is the most privileged: editCurrentEmployee
// lets only a level 0 login edit a level 0 employee.
void addSecurityLevels(EditorDialog& d)
{
    d.addListItems(QStringLiteral("txtSecurityLevel"),
        {QStringLiteral("0"), QStringLiteral("2"), QStringLiteral("4"), QStringLiteral("8"), QStringLiteral("16"),
            QStringLiteral("32")});
}

// Controls of frmReportingDate that choose a report's variant. openReport hides them for reports
// called with hideVariants, so a new variant control on that form has to be added here too.
const QStringList reportVariantControls{QStringLiteral("optOrders"), QStringLiteral("optAccount"),
    QStringLiteral("optBoth"), QStringLiteral("optDetailed"), QStringLiteral("optSums"), QStringLiteral("Frame2"),
    QStringLiteral("Frame3")};

void openReport(
    OperationServices& s, const QString& permission, const QString& action, const QString& caption, bool hideVariants)
{
    guarded(s, [&] {
        // An empty permission skips the gate; the cafe load report and both computer log reports
        // are opened that way.
        if (!permission.isEmpty())
            modGeneral::requireAction(permission);
        // Each report finds the dialog as designed.
        s.dialogs.unload(QStringLiteral("frmReportingDate"));
        EditorDialog& d = dialog(s, QStringLiteral("frmReportingDate"));
        d.setAction(action);
        d.setCaption(caption);
        // Nothing here makes the controls visible again. The next report gets them back only
        // because the dialog is unloaded first.
        if (hideVariants)
            for (const QString& control : reportVariantControls)
                d.setControlVisible(control, false);
        d.show(true);
    });
    // Placed after the guarded body rather than at its end, so an early exit from the body, such
    // as a refused permission, doesn't skip it.
    s.dialogs.unload(QStringLiteral("frmReportingDate"));
}

} // namespace

} // namespace operationsCall

using namespace operationsCall;

QString modOperations::noFreeNameText()
{
    return QStringLiteral("Es konnte kein freier Username für das Gastaccount gefunden werden.");
}

// Keeps two cases apart for the user: true means the read or the fill failed, false means that
// there is no such record.
QString modOperations::notFilledText(bool failed)
{
    return failed ? QStringLiteral("Der Datensatz konnte nicht gelesen werden. Der Dialog wird nicht geöffnet.")
                  : QStringLiteral("Der Datensatz wurde nicht gefunden. Der Dialog wird nicht geöffnet.");
}

// Fallback wording that exportToTextFile gives shownText along with the caught error.
QString modOperations::exportFailedText()
{
    return QStringLiteral("Ein Fehler ist aufgetreten. Ihre Aktion konnte nicht bearbeitet werden.");
}

// ---- editors

void modOperations::addUser()
{
    openNew(m_s, QStringLiteral("CreateUser"), QStringLiteral("frmNewUser"),
        [](EditorDialog& d) { d.setCaption(QStringLiteral("Neuen User erstellen")); });
}

void modOperations::editCurrentUser()
{
    openEdit(m_s, QStringLiteral("EditUser"), QStringLiteral("frmNewUser"),
        [&] { return m_s.data.dbGetUserByID(ModGlobal::getCurrentUserID()); }, &DialogFillers::fillUser);
}

// Same permission, record and filler as editCurrentUser; only the mode given to the dialog
// differs.
void modOperations::convertCurrentTourist()
{
    openEdit(m_s, QStringLiteral("EditUser"), QStringLiteral("frmNewUser"),
        [&] { return m_s.data.dbGetUserByID(ModGlobal::getCurrentUserID()); }, &DialogFillers::fillUser, {},
        QStringLiteral("ConvertTourist"));
}

void modOperations::addAccount()
{
    // A new account starts out with this cafe's own id as its root cafe.
    openNew(m_s, QStringLiteral("CreateAccount"), QStringLiteral("frmNewAccount"),
        [](EditorDialog& d) { d.setField(QStringLiteral("txtRootCafe"), ModGlobal::getCafeID()); });
}

void modOperations::editCurrentAccount()
{
    // A top-up the level-0 employee books unpaid is stored by the editor itself.
    runAccountChange(m_s, QStringLiteral("EditAccount"), [&] {
        EditorDialog& d = dialog(m_s, QStringLiteral("frmNewAccount"));
        d.setCaption(QStringLiteral("Account bearbeiten"));
        const QStringList account = m_s.data.dbGetAccountByID(ModGlobal::getCurrentAccountID());
        if (!filled(m_s, m_s.fillers.fillAccount(account, d)))
            return;
        d.setAction(QStringLiteral("EditAccount"));
        d.show(true);
    });
}

// Starts with amount 0 and asks for the dialog, so the guest account is only drafted until that
// dialog's OK stores it. The permission is CreateUser because a guest customer is created together
// with the account.
void modOperations::addTouristAccount()
{
    runCommand(m_s, QStringLiteral("CreateUser"), [&] { createTouristAccount(0, true); });
}

void modOperations::editCurrentTouristAccount(const QString& generatedPassword)
{
    runCommand(m_s, QStringLiteral("EditAccount"), [&] {
        EditorDialog& d = dialog(m_s, QStringLiteral("frmTouristAccount"));
        const QStringList account = m_s.data.dbGetTouristAccountByID(ModGlobal::getCurrentAccountID());
        if (!filled(m_s, m_s.fillers.fillTouristAccount(account, d)))
            return;
        // Has to follow the fill, so that the clear password is what ends up in the box. With an
        // empty argument the box keeps whatever the filler left there.
        if (!generatedPassword.isEmpty())
            d.setField(QStringLiteral("txtPassword"), generatedPassword);
        d.show(true);
    });
}

void modOperations::addEmployee()
{
    runCommand(m_s, QStringLiteral("CreateEmployee"), [&] {
        EditorDialog& d = dialog(m_s, QStringLiteral("frmNewEmployee"));
        // The level list must be in place before the modal show, which doesn't return until the
        // dialog is closed.
        addSecurityLevels(d);
        d.setAction(QStringLiteral("CreateEmployee"));
        d.show(true);
    });
}

void modOperations::editCurrentEmployee()
{
    runCommand(m_s, QStringLiteral("EditEmployee"), [&] {
        EditorDialog& d = dialog(m_s, QStringLiteral("frmNewEmployee"));
        const QStringList records = m_s.data.dbGetEmployeeByID(ModGlobal::getCurrentEmployeeID());
        if (!filled(m_s, m_s.fillers.fillEmployee(records, d)))
            return;
        // Any login above level 0 may look at the level but not change it, so the box is locked
        // for it.
        const int logged = effectiveSecurityLevel(ModGlobal::getLoggedInSecurityLevel());
        if (logged > 0)
            d.setControlEnabled(QStringLiteral("txtSecurityLevel"), false);
        // The level of the record read, not of the box: a stale box must not let the check pass.
        bool ok = false;
        // Field 14, counted from 0, holds the level. value() gives an empty string for a record
        // that is too short, toInt then clears ok, and the edit is refused rather than treated as
        // level 0. last() needs a non-empty list, so this line must stay behind the filled check.
        const int edited = RecordString::split(records.last()).value(14).trimmed().toInt(&ok);
        // Example: a login of level 2 opening an employee of level 0 is refused, while a level 0
        // login passes. refuse() throws, so the lines below, including the show, are not reached.
        if (!ok || (effectiveSecurityLevel(edited) == 0 && logged != 0))
            modGeneral::refuse();
        addSecurityLevels(d);
        d.setAction(QStringLiteral("EditEmployee"));
        d.setCaption(QStringLiteral("Mitarbeiter bearbeiten"));
        // Not modal, unlike addEmployee: the command ends while the editor is still open.
        d.show(false);
    });
}

void modOperations::addComputer()
{
    openNew(m_s, QStringLiteral("CreateComputer"), QStringLiteral("frmNewComputer"));
}

void modOperations::editCurrentComputer()
{
    runCommand(m_s, QStringLiteral("EditComputer"), [&] {
        EditorDialog& d = dialog(m_s, QStringLiteral("frmNewComputer"));
        if (!filled(m_s, m_s.fillers.fillComputer(m_s.data.dbGetComputerByID(pickedComputer()), d)))
            return;
        d.setAction(QStringLiteral("EditComputer"));
        d.setCaption(QStringLiteral("Computer bearbeiten"));
        // The name of an existing computer is shown but can't be edited here.
        d.setControlEnabled(QStringLiteral("txtComputerName"), false);
        d.show(true);
    });
}

void modOperations::addApplication()
{
    openNew(m_s, QStringLiteral("CreateApplication"), QStringLiteral("frmNewApplication"));
}

void modOperations::editCurrentApplication()
{
    runCommand(m_s, QStringLiteral("EditApplication"), [&] {
        EditorDialog& d = dialog(m_s, QStringLiteral("frmNewApplication"));
        d.setCaption(QStringLiteral("Applikation bearbeiten"));
        // The read takes two keys, the current application and the picked computer, so both must
        // be set before this command runs.
        const QStringList program =
            m_s.data.dbGetApplication(ModGlobal::getCurrentApplicationID(), pickedComputer());
        if (!filled(m_s, m_s.fillers.fillApplication(program, d)))
            return;
        d.setAction(QStringLiteral("EditApplication"));
        d.show(true);
    });
}

void modOperations::addPhoneNumber()
{
    openNew(m_s, QStringLiteral("CreatePhoneNumber"), QStringLiteral("frmIPPhone"));
}

void modOperations::editCurrentPhoneNumber()
{
    openEdit(m_s, QStringLiteral("EditPhoneNumber"), QStringLiteral("frmIPPhone"),
        [&] { return m_s.data.dbGetPhoneNumberByID(ModGlobal::getCurrentPhoneNumberID()); },
        &DialogFillers::fillPhoneNumber);
}

void modOperations::addScreenSaverSite()
{
    openNew(m_s, QStringLiteral("CreateScreenSaverSite"), QStringLiteral("frmNewScreenSaver"));
}

void modOperations::editCurrentScreenSaverSite()
{
    openEdit(m_s, QStringLiteral("EditScreenSaverSite"), QStringLiteral("frmNewScreenSaver"),
        [&] { return m_s.data.dbGetScreenSaverSiteByID(ModGlobal::getCurrentScreenSaverSiteID()); },
        &DialogFillers::fillScreenSaverSite,
        QStringLiteral("Screensaver Seite bearbeiten"));
}

void modOperations::addStockItem()
{
    openNew(m_s, QStringLiteral("CreateStockItem"), QStringLiteral("frmNewStock"));
}

void modOperations::editCurrentStockItem()
{
    runCommand(m_s, QStringLiteral("EditStockItem"), [&] {
        EditorDialog& d = dialog(m_s, QStringLiteral("frmNewStock"));
        if (!filled(m_s, m_s.fillers.fillStockItem(m_s.data.dbGetStockByID(ModGlobal::getCurrentStockID()), d)))
            return;
        d.setAction(QStringLiteral("EditStockItem"));
        // Shown non-modal, so the command returns while the stock editor is still open.
        d.show(false);
    });
}

void modOperations::addPaymentForm()
{
    openNew(m_s, QStringLiteral("CreatePaymentForm"), QStringLiteral("frmNewPaymentForm"));
}

void modOperations::editCurrentPaymentForm()
{
    openEdit(m_s, QStringLiteral("EditPaymentForm"), QStringLiteral("frmNewPaymentForm"),
        [&] { return m_s.data.dbGetPaymentFormByID(ModGlobal::getCurrentPaymentFormID()); },
        &DialogFillers::fillPaymentForm, QStringLiteral("Zahlungsart bearbeiten"));
}

void modOperations::editCafeInformation()
{
    runCommand(m_s, QStringLiteral("EditGeneralInformation"), [&] {
        EditorDialog& d = dialog(m_s, QStringLiteral("frmCafeInformation"));
        // A new installation has no cafe data yet: the empty dialog opens.
        // A failed read reaches the filler as a record without fields: the render error, and no dialog to save
        // blanks over the stored row.
        if (m_s.fillers.fillCafeInformation(m_s.data.dbReadCafeInformation().value_or(QStringList{QString()}), d)
            == FillOutcome::Failed) {
            // Called only for its message in the status panel; the result is known to be false. A
            // NotFound outcome doesn't come here and goes on to the empty dialog.
            filled(m_s, FillOutcome::Failed);
            return;
        }
        d.show(true);
    });
}

void modOperations::addOrder()
{
    // No editor dialog is involved: the stock list is read and drawn straight onto the order desk.
    runCommand(m_s, QStringLiteral("CreateOrder"), [&] { m_s.fillers.renderOrdersOnDesk(m_s.data.dbGetStocks()); });
}

// ---- reports

void modOperations::reportEmployeeTurnOver()
{
    openReport(m_s, QStringLiteral("EmployeeTurnOver"), QStringLiteral("EmployeeTurnOver"),
        QStringLiteral("Umsatz für ausgewählten Mitarbeiter"), false);
}

void modOperations::reportUserTurnOver()
{
    openReport(m_s, QStringLiteral("UserTurnOver"), QStringLiteral("UserTurnOver"),
        QStringLiteral("Umsatz für ausgewählten User"), false);
}

void modOperations::reportTotalTurnOver()
{
    // Needs its permission like the two turnover reports above, but has no variants to choose, so
    // those controls are hidden.
    openReport(m_s, QStringLiteral("TotalTurnOverReport"), QStringLiteral("TotalTurnOverReport"),
        QStringLiteral("Gesamtumsatz"), true);
}

void modOperations::reportCafeLoad()
{
    openReport(m_s, {}, QStringLiteral("CafeLoadReport"), QStringLiteral("Cafe Auslastungs-Report"), true);
}

void modOperations::reportComputerLog()
{
    openReport(m_s, {}, QStringLiteral("ComputerLogReport"), QStringLiteral("Computer Log Report"), true);
}

void modOperations::reportComputerLogByUser()
{
    openReport(
        m_s, {}, QStringLiteral("ComputerLogReportByUSer"), QStringLiteral("Computer Log Report für User"), true);
}

// ---- export, booking, search, rates, about

void modOperations::exportToTextFile(const QStringList& items, const QString& fileName, const QString& separator)
{
    // The export brings its own handler instead of using runCommand, which lets it supply its own
    // failure text. Each failing file step throws and ends in the one critical message below.
    Prompter& prompter = m_s.prompter;
    try {
        if (QFileInfo(fileName).isFile()) {
            QString question =
                QStringLiteral("Die Datei $ existiert bereits. Möchten sie die existierende Datei ersetzen?");
            question.replace(QLatin1Char('$'), fileName);
            // Answering No leaves before anything is touched, and the old file stays as it was.
            if (prompter.ask(Question{Icon::Exclamation, operationsTitle, question, Buttons::YesNo, 0}) == Answer::No)
                return;
            QFile existing(fileName);
            // The old file has to go first, because the NewOnly open below fails on a file that
            // exists.
            if (!existing.remove())
                throw FailureMessage::fileFailed(existing);
        }
        QString text;
        // The separator goes in front of each item, the first included: items a and b with ";"
        // give ";a;b" and the line end. An empty list writes the line end alone.
        for (const QString& item : items)
            text += separator + item;
        text += QStringLiteral("\r\n");
        QFile file(fileName);
        // NewOnly also refuses a file that appeared under this name after the check above, so it
        // isn't overwritten unasked. Without the Text flag the "\r\n" is written unchanged on
        // every platform.
        if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly))
            throw FailureMessage::fileFailed(file);
        const QByteArray bytes = text.toUtf8();
        // QFile buffers its writes, so a full disk may show only at the flush. Checking both the
        // byte count and the flush keeps the success message from appearing too early.
        if (file.write(bytes) != bytes.size() || !file.flush())
            throw FailureMessage::fileFailed(file);
        file.close();
        prompter.tell(QStringLiteral("Die Aktion ist erfolgreich durchgeführt worden."), operationsTitle, Icon::Information);
    } catch (const std::exception& error) {
        prompter.tell(modDataAccess::shownText(error, exportFailedText()), operationsTitle, Icon::Critical);
    }
}

// The same steps as editCurrentAccount under another caption, but the dialog opens on its second
// tab. The tab is picked before the modal show, since later lines wait until the dialog closes.
void modOperations::bookCurrentAccount()
{
    runAccountChange(m_s, QStringLiteral("EditAccount"), [&] {
        EditorDialog& d = dialog(m_s, QStringLiteral("frmNewAccount"));
        d.setCaption(QStringLiteral("Account buchen"));
        const QStringList account = m_s.data.dbGetAccountByID(ModGlobal::getCurrentAccountID());
        if (!filled(m_s, m_s.fillers.fillAccount(account, d)))
            return;
        d.setAction(QStringLiteral("EditAccount"));
        d.selectTab(QStringLiteral("TabStrip"), 2);
        d.show(true);
    });
}

void modOperations::showSearch(const QString& searchType)
{
    // The order is that of the tabs in frmSearch, which count from 1: "Mitarbeiter" is at index 2
    // and opens tab 3. The comparison is case-sensitive, and an unknown type gives -1 and returns
    // before the dialog is fetched.
    static const QStringList types{QStringLiteral("User"), QStringLiteral("Account"), QStringLiteral("Mitarbeiter"),
        QStringLiteral("Computer"), QStringLiteral("Vorwahlen")};
    const auto tab = types.indexOf(searchType);
    if (tab < 0)
        return;
    EditorDialog& d = dialog(m_s, QStringLiteral("frmSearch"));
    // Non-modal, so that the tab can be selected after the show and the counter stays usable
    // during a search.
    d.show(false);
    d.selectTab(QStringLiteral("TabStrip"), int(tab) + 1);
}

void modOperations::showSetRate()
{
    runCommand(m_s, QStringLiteral("SetRate"), [&] { dialog(m_s, QStringLiteral("frmSetRate")).show(true); });
}

void modOperations::showAbout()
{
    dialog(m_s, QStringLiteral("frmAbout")).show(true);
}

} // namespace cafe::admin
