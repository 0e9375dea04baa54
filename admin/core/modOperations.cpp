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

namespace {

OperationServices* g_operationServices = nullptr;

} // namespace

namespace operationsCall {

void showError(const std::exception& error)
{
    const QString shown = modDataAccess::shownText(error);
    if (g_operationServices)
        g_operationServices->prompter.tell(shown, operationsTitle, Icon::Critical);
}

void tellAccountsChanged()
{
    if (g_operationServices && g_operationServices->accountsChanged)
        g_operationServices->accountsChanged();
}

EditorDialog& dialog(const QString& formName)
{
    return g_operationServices->dialogs.dialog(formName);
}

DialogFillers& fillers()
{
    return g_operationServices->fillers;
}

modDataAccess& dataAccess()
{
    return g_operationServices->data;
}

bool filled(FillOutcome outcome)
{
    if (outcome == FillOutcome::Filled)
        return true;
    g_operationServices->status.setPanelText(3, modOperations::notFilledText(outcome == FillOutcome::Failed));
    return false;
}

namespace {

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

} // namespace operationsCall

using namespace operationsCall;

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
        [] { return dataAccess().dbGetUserByID(ModGlobal::getCurrentUserID()); }, &DialogFillers::fillUser);
}

void modOperations::convertCurrentTourist()
{
    openEdit(QStringLiteral("EditUser"), QStringLiteral("frmNewUser"),
        [] { return dataAccess().dbGetUserByID(ModGlobal::getCurrentUserID()); }, &DialogFillers::fillUser, {},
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
        const QStringList account = dataAccess().dbGetAccountByID(ModGlobal::getCurrentAccountID());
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
        const QStringList account = dataAccess().dbGetTouristAccountByID(ModGlobal::getCurrentAccountID());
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
        const QStringList records = dataAccess().dbGetEmployeeByID(ModGlobal::getCurrentEmployeeID());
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
        if (!filled(fillers().fillComputer(dataAccess().dbGetComputerByID(pickedComputer()), d)))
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
            dataAccess().dbGetApplication(ModGlobal::getCurrentApplicationID(), pickedComputer());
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
        [] { return dataAccess().dbGetPhoneNumberByID(ModGlobal::getCurrentPhoneNumberID()); },
        &DialogFillers::fillPhoneNumber);
}

void modOperations::addScreenSaverSite()
{
    openNew(QStringLiteral("CreateScreenSaverSite"), QStringLiteral("frmNewScreenSaver"));
}

void modOperations::editCurrentScreenSaverSite()
{
    openEdit(QStringLiteral("EditScreenSaverSite"), QStringLiteral("frmNewScreenSaver"),
        [] { return dataAccess().dbGetScreenSaverSiteByID(ModGlobal::getCurrentScreenSaverSiteID()); },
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
        if (!filled(fillers().fillStockItem(dataAccess().dbGetStockByID(ModGlobal::getCurrentStockID()), d)))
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
        [] { return dataAccess().dbGetPaymentFormByID(ModGlobal::getCurrentPaymentFormID()); },
        &DialogFillers::fillPaymentForm, QStringLiteral("Zahlungsart bearbeiten"));
}

void modOperations::editCafeInformation()
{
    runCommand(QStringLiteral("EditGeneralInformation"), [] {
        EditorDialog& d = dialog(QStringLiteral("frmCafeInformation"));
        // A new installation has no cafe data yet: the empty dialog opens.
        // A failed read reaches the filler as a record without fields: the render error, and no dialog to save
        // blanks over the stored row.
        if (fillers().fillCafeInformation(dataAccess().dbReadCafeInformation().value_or(QStringList{QString()}), d)
            == FillOutcome::Failed) {
            filled(FillOutcome::Failed);
            return;
        }
        d.show(true);
    });
}

void modOperations::addOrder()
{
    runCommand(QStringLiteral("CreateOrder"), [] { fillers().renderOrdersOnDesk(dataAccess().dbGetStocks()); });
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
        const QStringList account = dataAccess().dbGetAccountByID(ModGlobal::getCurrentAccountID());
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

} // namespace cafe::admin
