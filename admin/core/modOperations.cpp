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

#include <sodium.h>

#include <memory>
#include <random>
#include <stdexcept>

namespace cafe::admin {

namespace {

OperationServices* g_operationServices = nullptr;

const QString operationsTitle = QStringLiteral("Zorvane");

void showError(const std::exception& error)
{
    const QString shown = modDataAccess::shownText(error);
    Prompter* prompter = g_operationServices ? &g_operationServices->prompter : modDataAccess::prompter();
    if (prompter)
        prompter->tell(shown, operationsTitle, Icon::Critical);
}

// Runs a body and shows any failure in one critical box; nothing reaches the caller. False when it failed.
template <class Body>
bool guarded(Body&& body)
{
    try {
        body();
        return true;
    } catch (const std::exception& error) {
        showError(error);
    }
    return false;
}

template <class Body>
bool runCommand(const QString& action, Body&& body)
{
    if (!g_operationServices)
        return false;
    return guarded([&] {
        modGeneral::requireAction(action);
        body();
    });
}

void tellAccountsChanged()
{
    if (g_operationServices && g_operationServices->accountsChanged)
        g_operationServices->accountsChanged();
}

// A command that changes accounts: once it ran, the lists showing them are told.
template <class Body>
bool runAccountChange(const QString& action, Body&& body)
{
    const bool ran = runCommand(action, std::forward<Body>(body));
    if (ran)
        tellAccountsChanged();
    return ran;
}

EditorDialog& dialog(const QString& formName)
{
    return g_operationServices->dialogs.dialog(formName);
}

DialogFillers& fillers()
{
    return g_operationServices->fillers;
}

// An editor opens only on a filled record: an empty or failed fill would let a save overwrite the record with
// blanks or stale values.
bool filled(FillOutcome outcome)
{
    if (outcome == FillOutcome::Filled)
        return true;
    g_operationServices->status.setPanelText(3, modOperations::notFilledText(outcome == FillOutcome::Failed));
    return false;
}

// A create dialog: the mode, then what the row adds, then shown modal.
void openNew(const QString& action, const QString& formName, const std::function<void(EditorDialog&)>& extra = {})
{
    runCommand(action, [&] {
        EditorDialog& d = dialog(formName);
        d.setAction(action);
        if (extra)
            extra(d);
        d.show(true);
    });
}

// The computer picked in its list, whose programs the program commands act on.
int pickedComputer()
{
    return ModGlobal::getCurrentComputerID().toInt();
}

using Filler = FillOutcome (DialogFillers::*)(const QStringList&, EditorDialog&);

// An edit dialog: read the current record, fill, the mode and caption, shown modal.
void openEdit(const QString& action, const QString& formName, const std::function<QStringList()>& read, Filler fill,
              const QString& caption = {}, const QString& mode = {})
{
    runCommand(action, [&] {
        EditorDialog& d = dialog(formName);
        if (!filled((fillers().*fill)(read(), d)))
            return;
        d.setAction(mode.isEmpty() ? action : mode);
        if (!caption.isEmpty())
            d.setCaption(caption);
        d.show(true);
    });
}

void addSecurityLevels(EditorDialog& d)
{
    d.addListItems(QStringLiteral("txtSecurityLevel"),
        {QStringLiteral("0"), QStringLiteral("2"), QStringLiteral("4"), QStringLiteral("8"), QStringLiteral("16"),
            QStringLiteral("32")});
}

// The user names' generator: repeatable from the program's start, seeded from the clock by each guest account.
std::minstd_rand& nameGenerator()
{
    static std::minstd_rand generator;
    return generator;
}

double rnd()
{
    return std::generate_canonical<double, 32>(nameGenerator());
}

QChar randomNameCharacter()
{
    const int kind = int(2 * rnd() + 1);
    if (kind == 1)
        return QChar(u'0' + int(9 * rnd() + 1));
    return QChar(int(25 * rnd() + 1) + 97).toUpper();
}

QChar securePasswordCharacter()
{
    if (randombytes_uniform(2) == 0)
        return QChar(u'1' + int(randombytes_uniform(9)));
    return QChar(u'B' + int(randombytes_uniform(25)));
}

const QStringList reportVariantControls{QStringLiteral("optOrders"), QStringLiteral("optAccount"),
    QStringLiteral("optBoth"), QStringLiteral("optDetailed"), QStringLiteral("optSums"), QStringLiteral("Frame2"),
    QStringLiteral("Frame3")};

void openReport(const QString& permission, const QString& action, const QString& caption, bool hideVariants)
{
    if (!g_operationServices)
        return;
    guarded([&] {
        if (!permission.isEmpty())
            modGeneral::requireAction(permission);
        // Each report finds the dialog as designed.
        g_operationServices->dialogs.unload(QStringLiteral("frmReportingDate"));
        EditorDialog& d = dialog(QStringLiteral("frmReportingDate"));
        d.setAction(action);
        d.setCaption(caption);
        if (hideVariants)
            for (const QString& control : reportVariantControls)
                d.setControlVisible(control, false);
        d.show(true);
    });
    g_operationServices->dialogs.unload(QStringLiteral("frmReportingDate"));
}

} // namespace

void modOperations::setServices(OperationServices* services)
{
    g_operationServices = services;
}

OperationServices* modOperations::services()
{
    return g_operationServices;
}

QString modOperations::noFreeNameText()
{
    return QStringLiteral("Es konnte kein freier Username für das Gastaccount gefunden werden.");
}

QString modOperations::notFilledText(bool failed)
{
    return failed ? QStringLiteral("Der Datensatz konnte nicht gelesen werden. Der Dialog wird nicht geöffnet.")
                  : QStringLiteral("Der Datensatz wurde nicht gefunden. Der Dialog wird nicht geöffnet.");
}

QString modOperations::exportFailedText()
{
    return QStringLiteral("Ein Fehler ist aufgetreten. Ihre Aktion konnte nicht bearbeitet werden.");
}

// ---- editors

void modOperations::addUser()
{
    openNew(QStringLiteral("CreateUser"), QStringLiteral("frmNewUser"),
        [](EditorDialog& d) { d.setCaption(QStringLiteral("Neuen User erstellen")); });
}

void modOperations::editCurrentUser()
{
    openEdit(QStringLiteral("EditUser"), QStringLiteral("frmNewUser"),
        [] { return modDataAccess::dbGetUserByID(ModGlobal::getCurrentUserID()); }, &DialogFillers::fillUser);
}

void modOperations::convertCurrentTourist()
{
    openEdit(QStringLiteral("EditUser"), QStringLiteral("frmNewUser"),
        [] { return modDataAccess::dbGetUserByID(ModGlobal::getCurrentUserID()); }, &DialogFillers::fillUser, {},
        QStringLiteral("ConvertTourist"));
}

void modOperations::addAccount()
{
    openNew(QStringLiteral("CreateAccount"), QStringLiteral("frmNewAccount"),
        [](EditorDialog& d) { d.setField(QStringLiteral("txtRootCafe"), ModGlobal::getCafeID()); });
}

void modOperations::editCurrentAccount()
{
    // A top-up the level-0 employee books unpaid is stored by the editor itself.
    runAccountChange(QStringLiteral("EditAccount"), [] {
        EditorDialog& d = dialog(QStringLiteral("frmNewAccount"));
        d.setCaption(QStringLiteral("Account bearbeiten"));
        const QStringList account = modDataAccess::dbGetAccountByID(ModGlobal::getCurrentAccountID());
        if (!filled(fillers().fillAccount(account, d)))
            return;
        d.setAction(QStringLiteral("EditAccount"));
        d.show(true);
    });
}

void modOperations::addTouristAccount()
{
    runCommand(QStringLiteral("CreateUser"), [] { createTouristAccount(0, true); });
}

void modOperations::editCurrentTouristAccount(const QString& generatedPassword)
{
    runCommand(QStringLiteral("EditAccount"), [&] {
        EditorDialog& d = dialog(QStringLiteral("frmTouristAccount"));
        const QStringList account = modDataAccess::dbGetTouristAccountByID(ModGlobal::getCurrentAccountID());
        if (!filled(fillers().fillTouristAccount(account, d)))
            return;
        if (!generatedPassword.isEmpty())
            d.setField(QStringLiteral("txtPassword"), generatedPassword);
        d.show(true);
    });
}

void modOperations::addEmployee()
{
    runCommand(QStringLiteral("CreateEmployee"), [] {
        EditorDialog& d = dialog(QStringLiteral("frmNewEmployee"));
        addSecurityLevels(d);
        d.setAction(QStringLiteral("CreateEmployee"));
        d.show(true);
    });
}

void modOperations::editCurrentEmployee()
{
    runCommand(QStringLiteral("EditEmployee"), [] {
        EditorDialog& d = dialog(QStringLiteral("frmNewEmployee"));
        const QStringList records = modDataAccess::dbGetEmployeeByID(ModGlobal::getCurrentEmployeeID());
        if (!filled(fillers().fillEmployee(records, d)))
            return;
        const int logged = effectiveSecurityLevel(ModGlobal::getLoggedInSecurityLevel());
        if (logged > 0)
            d.setControlEnabled(QStringLiteral("txtSecurityLevel"), false);
        // The level of the record read, not of the box: a stale box must not let the check pass.
        bool ok = false;
        const int edited = RecordString::split(records.last()).value(14).trimmed().toInt(&ok);
        if (!ok || (effectiveSecurityLevel(edited) == 0 && logged != 0))
            modGeneral::refuse();
        addSecurityLevels(d);
        d.setAction(QStringLiteral("EditEmployee"));
        d.setCaption(QStringLiteral("Mitarbeiter bearbeiten"));
        d.show(false);
    });
}

void modOperations::addComputer()
{
    openNew(QStringLiteral("CreateComputer"), QStringLiteral("frmNewComputer"));
}

void modOperations::editCurrentComputer()
{
    runCommand(QStringLiteral("EditComputer"), [] {
        EditorDialog& d = dialog(QStringLiteral("frmNewComputer"));
        if (!filled(fillers().fillComputer(modDataAccess::dbGetComputerByID(pickedComputer()), d)))
            return;
        d.setAction(QStringLiteral("EditComputer"));
        d.setCaption(QStringLiteral("Computer bearbeiten"));
        d.setControlEnabled(QStringLiteral("txtComputerName"), false);
        d.show(true);
    });
}

void modOperations::addApplication()
{
    openNew(QStringLiteral("CreateApplication"), QStringLiteral("frmNewApplication"));
}

void modOperations::editCurrentApplication()
{
    runCommand(QStringLiteral("EditApplication"), [] {
        EditorDialog& d = dialog(QStringLiteral("frmNewApplication"));
        d.setCaption(QStringLiteral("Applikation bearbeiten"));
        const QStringList program =
            modDataAccess::dbGetApplication(ModGlobal::getCurrentApplicationID(), pickedComputer());
        if (!filled(fillers().fillApplication(program, d)))
            return;
        d.setAction(QStringLiteral("EditApplication"));
        d.show(true);
    });
}

void modOperations::addPhoneNumber()
{
    openNew(QStringLiteral("CreatePhoneNumber"), QStringLiteral("frmIPPhone"));
}

void modOperations::editCurrentPhoneNumber()
{
    openEdit(QStringLiteral("EditPhoneNumber"), QStringLiteral("frmIPPhone"),
        [] { return modDataAccess::dbGetPhoneNumberByID(ModGlobal::getCurrentPhoneNumberID()); },
        &DialogFillers::fillPhoneNumber);
}

void modOperations::addScreenSaverSite()
{
    openNew(QStringLiteral("CreateScreenSaverSite"), QStringLiteral("frmNewScreenSaver"));
}

void modOperations::editCurrentScreenSaverSite()
{
    openEdit(QStringLiteral("EditScreenSaverSite"), QStringLiteral("frmNewScreenSaver"),
        [] { return modDataAccess::dbGetScreenSaverSiteByID(ModGlobal::getCurrentScreenSaverSiteID()); },
        &DialogFillers::fillScreenSaverSite,
        QStringLiteral("Screensaver Seite bearbeiten"));
}

void modOperations::addStockItem()
{
    openNew(QStringLiteral("CreateStockItem"), QStringLiteral("frmNewStock"));
}

void modOperations::editCurrentStockItem()
{
    runCommand(QStringLiteral("EditStockItem"), [] {
        EditorDialog& d = dialog(QStringLiteral("frmNewStock"));
        if (!filled(fillers().fillStockItem(modDataAccess::dbGetStockByID(ModGlobal::getCurrentStockID()), d)))
            return;
        d.setAction(QStringLiteral("EditStockItem"));
        d.show(false);
    });
}

void modOperations::addPaymentForm()
{
    openNew(QStringLiteral("CreatePaymentForm"), QStringLiteral("frmNewPaymentForm"));
}

void modOperations::editCurrentPaymentForm()
{
    openEdit(QStringLiteral("EditPaymentForm"), QStringLiteral("frmNewPaymentForm"),
        [] { return modDataAccess::dbGetPaymentFormByID(ModGlobal::getCurrentPaymentFormID()); },
        &DialogFillers::fillPaymentForm, QStringLiteral("Zahlungsart bearbeiten"));
}

void modOperations::editCafeInformation()
{
    runCommand(QStringLiteral("EditGeneralInformation"), [] {
        EditorDialog& d = dialog(QStringLiteral("frmCafeInformation"));
        // A new installation has no cafe data yet: the empty dialog opens.
        // A failed read reaches the filler as a record without fields: the render error, and no dialog to save
        // blanks over the stored row.
        if (fillers().fillCafeInformation(modDataAccess::dbReadCafeInformation().value_or(QStringList{QString()}), d)
            == FillOutcome::Failed) {
            filled(FillOutcome::Failed);
            return;
        }
        d.show(true);
    });
}

void modOperations::addOrder()
{
    runCommand(QStringLiteral("CreateOrder"), [] { fillers().renderOrdersOnDesk(modDataAccess::dbGetStocks()); });
}

QString modOperations::paymentFormsUnreadText()
{
    return QStringLiteral("Die Zahlungsarten konnten nicht gelesen werden; es wurde nichts gebucht.");
}

bool modOperations::showPaymentMode(double amount)
{
    if (!g_operationServices)
        return false;
    // No permission of its own. Forms that could not be read are told as such and nothing is booked: an empty
    // list would read as a cafe without payment forms.
    QStringList forms;
    try {
        forms = modDataAccess::dbGetPaymentForms();
    } catch (const std::exception& error) {
        g_operationServices->prompter.tell(
            modDataAccess::shownText(error, paymentFormsUnreadText()), operationsTitle, Icon::Critical);
        return false;
    }
    EditorDialog* d = nullptr;
    try {
        d = &dialog(QStringLiteral("frmPaymentMode"));
        fillers().fillPaymentMode(forms, amount, *d);
    } catch (...) {
    }
    try {
        if (d) {
            d->show(true);
            const bool paid = d->completed();
            if (paid)
                tellAccountsChanged();
            return paid;
        }
    } catch (...) {
    }
    return false;
}

bool modOperations::payTopUp(double added,
    const std::function<int(DataAccessInterface&, const std::optional<TopUpPayment>&)>& store)
{
    // Stored only with its payment: a crash while the dialog is open leaves nothing unpaid behind.
    TopUpInPayment pending{store, KeyedWrite()};
    const auto endWait = qScopeGuard([] {
        if (g_operationServices)
            if (EditorDialog* d = g_operationServices->dialogs.find(QStringLiteral("frmPaymentMode")))
                d->setTopUp(nullptr);
    });
    try {
        if (g_operationServices) {
            EditorDialog& d = dialog(QStringLiteral("frmPaymentMode"));
            d.setAction(QStringLiteral("PayAccount"));
            d.setTopUp(&pending);
        }
    } catch (...) {
    }
    return showPaymentMode(added);
}

modOperations::PayChoice modOperations::askTopUpPayment(Prompter& prompter, const QString& title, int level)
{
    if (effectiveSecurityLevel(level) != 0)
        return PayChoice::Now;
    switch (prompter.ask(Question{Icon::Question, title, topUpPaymentQuestionText(), Buttons::YesNoCancel, 0})) {
    case Answer::Yes:
        return PayChoice::Now;
    case Answer::No:
        return PayChoice::Unpaid;
    default:
        return PayChoice::Left;
    }
}

// ---- deletes, log-outs, assignment

bool modOperations::deleteUsers(bool flagDelete, const QVariantList* users)
{
    return runCommand(QStringLiteral("DeleteUser"),
        [&] { modDataAccess::dbDeleteUsers(ModGlobal::getCurrentUserID(), users, flagDelete); });
}

bool modOperations::deleteAccounts(bool flagDelete, const QVariantList* accounts)
{
    return runCommand(QStringLiteral("DeleteAccount"),
        [&] { modDataAccess::dbDeleteAccounts(ModGlobal::getCurrentAccountID(), flagDelete, accounts); });
}

void modOperations::logoutAccounts(const QVariantList* accounts)
{
    runAccountChange(QStringLiteral("EditAccount"),
        [&] { modDataAccess::dbLogoutAccounts(ModGlobal::getCurrentAccountID(), accounts); });
}

void modOperations::logoutCurrentUser()
{
    runAccountChange(
        QStringLiteral("EditAccount"), [] { modDataAccess::dbUpdateUserLogout(ModGlobal::getCurrentUserID()); });
}

void modOperations::logoutUsers(const QVariantList& users)
{
    runAccountChange(QStringLiteral("EditAccount"), [&] {
        for (const QVariant& user : users)
            modDataAccess::dbUpdateUserLogout(user.toInt());
        modDataAccess::dbSetCafeRate();
    });
}

void modOperations::assignCurrentAccount()
{
    runCommand(QStringLiteral("AssignAccount"), [] {
        modDataAccess::dbAssignAccount(ModGlobal::getCurrentUserID(), ModGlobal::getCurrentAccountID());
    });
}

void modOperations::deleteCurrentEmployee()
{
    runCommand(QStringLiteral("DeleteEmployee"), [] { modDataAccess::dbDeleteEmployee(ModGlobal::getCurrentEmployeeID()); });
}

void modOperations::deleteEmployeeLog()
{
    runCommand(QStringLiteral("DeleteEmployeeLog"), [] { modDataAccess::dbDeleteEmployeeLog(); });
}

void modOperations::deleteLogEntries(const QVariantList& entries, const QString& logType)
{
    runCommand(QStringLiteral("DeleteLog"), [&] { modDataAccess::dbDeleteLogEntries(entries, logType); });
}

void modOperations::deleteCurrentComputer()
{
    runCommand(QStringLiteral("DeleteComputer"), [] { modDataAccess::dbDeleteComputer(pickedComputer()); });
}

void modOperations::deleteCurrentApplication()
{
    runCommand(QStringLiteral("DeleteApplication"), [] {
        modDataAccess::dbDeleteApplication(ModGlobal::getCurrentApplicationID(), pickedComputer());
    });
}

void modOperations::deleteCurrentPhoneNumber()
{
    runCommand(QStringLiteral("DeletePhoneNumber"),
        [] { modDataAccess::dbDeletePhoneNumber(ModGlobal::getCurrentPhoneNumberID()); });
}

void modOperations::deleteCurrentScreenSaverSite()
{
    runCommand(QStringLiteral("DeleteScreenSaverSite"),
        [] { modDataAccess::dbDeleteScreenSaverSite(ModGlobal::getCurrentScreenSaverSiteID()); });
}

void modOperations::deleteCurrentStockItem()
{
    runCommand(QStringLiteral("DeleteStockItem"),
        [] { modDataAccess::dbDeleteStockItem(ModGlobal::getCurrentStockID()); });
}

void modOperations::deleteCurrentPaymentForm()
{
    runCommand(QStringLiteral("DeletePaymentForm"),
        [] { modDataAccess::dbDeletePaymentForm(ModGlobal::getCurrentPaymentFormID()); });
}

bool modOperations::deletePhoneNumbers(const QVariantList& ids)
{
    return runCommand(QStringLiteral("DeletePhoneNumber"), [&] { modDataAccess::dbDeletePhoneNumbers(ids); });
}

bool modOperations::deleteComputers(const QVariantList& ids)
{
    return runCommand(QStringLiteral("DeleteComputer"), [&] { modDataAccess::dbDeleteComputers(ids); });
}

bool modOperations::deleteScreenSaverSites(const QVariantList& ids)
{
    return runCommand(QStringLiteral("DeleteScreenSaverSite"), [&] { modDataAccess::dbDeleteScreenSaverSites(ids); });
}

bool modOperations::deleteStockItems(const QVariantList& ids)
{
    return runCommand(QStringLiteral("DeleteStockItem"), [&] { modDataAccess::dbDeleteStockItems(ids); });
}

bool modOperations::deleteApplications(const QVariantList& ids)
{
    return runCommand(QStringLiteral("DeleteApplication"),
        [&] { modDataAccess::dbDeleteApplications(ids, pickedComputer()); });
}

bool modOperations::deletePaymentForms(const QVariantList& ids)
{
    return runCommand(QStringLiteral("DeletePaymentForm"), [&] { modDataAccess::dbDeletePaymentForms(ids); });
}

bool modOperations::deleteEmployees(const QVariantList& ids)
{
    return runCommand(QStringLiteral("DeleteEmployee"), [&] { modDataAccess::dbDeleteEmployees(ids); });
}

// ---- batch

void modOperations::addRandomAccounts(double amount, int count)
{
    runCommand(QStringLiteral("CreateUser"), [&] {
        ProgressWindow& progress = g_operationServices->progress;
        if (!progress.begin()) {
            g_operationServices->prompter.tell(ProgressWindow::busyText(), operationsTitle, Icon::Exclamation);
            return;
        }
        progress.setMinimum(1);
        // A count below 1 runs no pass; the bar keeps a valid range.
        progress.setMaximum(count < 1 ? 1 : count);
        progress.setLblMessage(QStringLiteral("Accounts werden erstellt"));
        progress.show();
        // Whatever ends the loop, the one progress window is free again for the lists.
        struct EndRun {
            ProgressWindow& p;
            ~EndRun() { p.end(); }
        } endRun{progress};
        ProgressPace pace = g_operationServices->pace();
        for (int i = 1; i <= count; ++i) {
            if (progress.getCancel())
                break;
            if (pace.due()) {
                progress.setValue(i);
                progress.setLblRender(QStringLiteral("Account %1 von %2").arg(i).arg(count));
                if (g_operationServices->processEvents)
                    g_operationServices->processEvents();
            }
            createTouristAccount(amount, false);
        }
    });
}

// ---- reports

void modOperations::reportEmployeeTurnOver()
{
    openReport(QStringLiteral("EmployeeTurnOver"), QStringLiteral("EmployeeTurnOver"),
        QStringLiteral("Umsatz für ausgewählten Mitarbeiter"), false);
}

void modOperations::reportUserTurnOver()
{
    openReport(QStringLiteral("UserTurnOver"), QStringLiteral("UserTurnOver"),
        QStringLiteral("Umsatz für ausgewählten User"), false);
}

void modOperations::reportTotalTurnOver()
{
    openReport(QStringLiteral("TotalTurnOverReport"), QStringLiteral("TotalTurnOverReport"),
        QStringLiteral("Gesamtumsatz"), true);
}

void modOperations::reportCafeLoad()
{
    openReport({}, QStringLiteral("CafeLoadReport"), QStringLiteral("Cafe Auslastungs-Report"), true);
}

void modOperations::reportComputerLog()
{
    openReport({}, QStringLiteral("ComputerLogReport"), QStringLiteral("Computer Log Report"), true);
}

void modOperations::reportComputerLogByUser()
{
    openReport({}, QStringLiteral("ComputerLogReportByUSer"), QStringLiteral("Computer Log Report für User"), true);
}

// ---- export, booking, search, rates, about

void modOperations::exportToTextFile(const QStringList& items, const QString& fileName, const QString& separator)
{
    if (!g_operationServices)
        return;
    Prompter& prompter = g_operationServices->prompter;
    try {
        if (QFileInfo(fileName).isFile()) {
            QString question =
                QStringLiteral("Die Datei $ existiert bereits. Möchten sie die existierende Datei ersetzen?");
            question.replace(QLatin1Char('$'), fileName);
            if (prompter.ask(Question{Icon::Exclamation, operationsTitle, question, Buttons::YesNo, 0}) == Answer::No)
                return;
            QFile existing(fileName);
            if (!existing.remove())
                throw FailureMessage::fileFailed(existing);
        }
        QString text;
        for (const QString& item : items)
            text += separator + item;
        text += QStringLiteral("\r\n");
        QFile file(fileName);
        if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly))
            throw FailureMessage::fileFailed(file);
        const QByteArray bytes = text.toUtf8();
        if (file.write(bytes) != bytes.size() || !file.flush())
            throw FailureMessage::fileFailed(file);
        file.close();
        prompter.tell(QStringLiteral("Die Aktion ist erfolgreich durchgeführt worden."), operationsTitle, Icon::Information);
    } catch (const std::exception& error) {
        prompter.tell(modDataAccess::shownText(error, exportFailedText()), operationsTitle, Icon::Critical);
    }
}

void modOperations::bookCurrentAccount()
{
    runAccountChange(QStringLiteral("EditAccount"), [] {
        EditorDialog& d = dialog(QStringLiteral("frmNewAccount"));
        d.setCaption(QStringLiteral("Account buchen"));
        const QStringList account = modDataAccess::dbGetAccountByID(ModGlobal::getCurrentAccountID());
        if (!filled(fillers().fillAccount(account, d)))
            return;
        d.setAction(QStringLiteral("EditAccount"));
        d.selectTab(QStringLiteral("TabStrip"), 2);
        d.show(true);
    });
}

void modOperations::showSearch(const QString& searchType)
{
    static const QStringList types{QStringLiteral("User"), QStringLiteral("Account"), QStringLiteral("Mitarbeiter"),
        QStringLiteral("Computer"), QStringLiteral("Vorwahlen")};
    const auto tab = types.indexOf(searchType);
    if (tab < 0 || !g_operationServices)
        return;
    EditorDialog& d = dialog(QStringLiteral("frmSearch"));
    d.show(false);
    d.selectTab(QStringLiteral("TabStrip"), int(tab) + 1);
}

void modOperations::showSetRate()
{
    runCommand(QStringLiteral("SetRate"), [] { dialog(QStringLiteral("frmSetRate")).show(true); });
}

void modOperations::showAbout()
{
    if (g_operationServices)
        dialog(QStringLiteral("frmAbout")).show(true);
}

// ---- guest accounts

void modOperations::resetNameGenerator()
{
    nameGenerator().seed(std::minstd_rand::default_seed);
}

QString modOperations::makeGuestAccountName()
{
    return AdminSettings::readRandomAccountSeed() + QString::number(qint64(9999 * rnd() + 1));
}

QString modOperations::makeGuestPassword()
{
    if (sodium_init() < 0)
        throw std::runtime_error("libsodium cannot be initialised");
    int length = AdminSettings::readRandomPWDLength();
    if (length < 4)
        length = 6;
    QString password;
    while (password.size() < length)
        password += securePasswordCharacter();
    return password;
}

void modOperations::createTouristAccount(double amount, bool showDialog)
{
    QString password;
    bool created = false;
    QString draftRecord;
    try {
        BackgroundCall::run([&] {
            auto engine = ObjectFactory::createDataAccess(modDataAccess::progId(), ModGlobal::getServerName());
            const QString path = ModGlobal::getDataBasePath();
            const int level = ModGlobal::getLoggedInSecurityLevel();
            const bool flat = AdminSettings::readTouristAccountAlwaysFlatRate() == 1;
            const QString type = flat ? QStringLiteral("FLAT") : QStringLiteral("DYNAMIC");
            const double rate = flat ? ModGlobal::getMaximumRate() / 60 : 0;
            const QString cafeID = ModGlobal::getCafeID();
            const auto randomLength = 8 - cafeID.size();
            const bool eightCharacters = AdminSettings::readActivate8ChrRandomTouristUserName();
            nameGenerator().seed(std::uint_fast32_t(Clock::current().now().toMSecsSinceEpoch() % 2147483646) + 1);

            QString userName;
            for (int attempt = 0;; ++attempt) {
                // A CafeID of 8 or more characters leaves no random part: the one name may be taken for good.
                if (attempt == 1000)
                    throw ToldFailure(noFreeNameText());
                if (eightCharacters) {
                    userName.clear();
                    while (userName.size() < randomLength)
                        userName += randomNameCharacter();
                    userName += cafeID;
                } else {
                    userName = AdminSettings::readTouristAccountSeed() + QString::number(qint64(999999 * rnd() + 1))
                        + cafeID;
                }
                if (!engine->existsAccount(path, userName))
                    break;
            }
            password = makeGuestPassword();
            if (AdminSettings::readTouristLowerCase()) {
                userName = userName.toLower();
                password = password.toLower();
            }
            const int expiryDays = AdminSettings::readTouristAccountExpiryDays();
            if (showDialog) {
                // Drafted only: the guest dialog's OK stores it.
                // The guest as the dialog's filler reads a stored one: ID, user ID, computer ID, last name, first
                // name, user name, root cafe, password, type, amount, computer, logged in, last login, expiry, phone.
                const QDateTime now = Clock::current().now();
                draftRecord = RecordString::join({QStringLiteral("0"), QStringLiteral("0"), QStringLiteral("0"), userName,
                    userName, userName, cafeID, password, type, Regional::numberText(amount), QString(),
                    Regional::boolText(false), QString(), expiryDays != 0 ? Regional::dateText(now.addDays(expiryDays)) : QString(),
                    Regional::boolText(true)});
                created = true;
            } else {
                int userID = 0;
                const KeyedWrite write;
                const auto store = [&] {
                    return engine->createGuestAccountAs(
                        level, path, userName, cafeID, password, type, amount, rate, expiryDays, userID, write.key());
                };
                int accountID = 0;
                try {
                    accountID = store();
                } catch (const EngineError& error) {
                    // The guest may be stored with his money though the answer was lost: the one try again under the
                    // same key answers him instead of storing him twice, or stores him now.
                    if (!outcomeUnknown(error.kind()))
                        throw;
                    accountID = store();
                }
                ModGlobal::setCurrentAccountID(accountID);
                ModGlobal::setCurrentUserID(userID);
                created = true;
            }
        });
    } catch (const std::exception& error) {
        showError(error);
    }
    if (created && showDialog)
        openDraftedTouristAccount(draftRecord, password);
}

void modOperations::openDraftedTouristAccount(const QString& record, const QString& password)
{
    runCommand(QStringLiteral("EditAccount"), [&] {
        EditorDialog& d = dialog(QStringLiteral("frmTouristAccount"));
        if (!filled(fillers().fillTouristAccount({record}, d)))
            return;
        d.setField(QStringLiteral("txtPassword"), password);
        d.setAction(QStringLiteral("CreateTouristAccount"));
        d.show(true);
    });
}

} // namespace cafe::admin
