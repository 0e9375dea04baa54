#include "admin/core/TouristAccount.h"

#include "admin/core/AdminSettings.h"
#include "admin/core/ModGlobal.h"
#include "admin/core/StatusPanel.h"
#include "admin/core/modDataAccess.h"
#include "admin/core/modOperations.h"
#include "common/Prompter.h"
#include "common/RecordString.h"
#include "common/Regional.h"
#include "common/TypedAmount.h"
#include "platform/EngineError.h"
#include "platform/ObjectFactory.h"
#include "platform/SecurityInterface.h"
#include "platform/print/TicketPrinter.h"

namespace cafe::admin {

namespace {

const QString touristTitle = QStringLiteral("Zorvane");

QString renderErrorText()
{
    return QStringLiteral("Ein unbekannter Fehler ist während der Erstellung der Anzeige aufgetreten.");
}

} // namespace

FillOutcome fillTouristAccount(const QStringList& records, EditorDialog& dialog, Prompter& prompter)
{
    if (records.isEmpty())
        return FillOutcome::Empty;
    try {
        for (const QString& record : records) {
            const QStringList f = RecordString::split(record);
            if (f.size() < 15)
                throw std::runtime_error("short record");
            // An account without expiry shows an empty box; a date that cannot be read fills nothing.
            QString expiry;
            const QString stored = f.at(13).trimmed();
            if (!stored.isEmpty()) {
                bool ok = false;
                const QDateTime when = Regional::parseDateTime(stored, &ok);
                if (!ok || !when.isValid())
                    throw std::runtime_error("expiry");
                expiry = Regional::dateOnlyText(when.date().addDays(-1));
            }
            bool phoneOk = false;
            const bool phone = Regional::parseBool(f.at(14), &phoneOk);
            dialog.setField(QStringLiteral("txtUserName"), f.at(5));
            dialog.setField(QStringLiteral("txtRootCafe"), f.at(6));
            dialog.setField(QStringLiteral("txtPassword"), f.at(7));
            dialog.setField(QStringLiteral("txtAccountAmount"),
                Regional::currencyText(modDataAccess::dbGetTouristMinimumAmount()));
            dialog.setLoadedAmount(modDataAccess::dbGetTouristMinimumAmount());
            dialog.setField(QStringLiteral("txtExpiryDate"), expiry);
            dialog.setField(QStringLiteral("chkAllowPhoneCalls"), phoneOk && phone);
        }
    } catch (const std::exception&) {
        prompter.tell(renderErrorText(), touristTitle, Icon::Critical);
        return FillOutcome::Failed;
    }
    return FillOutcome::Filled;
}

void printTicket(TicketPrinter& printer, const QString& ticketPrinter, const TicketContent& c)
{
    if (!ticketPrinter.isEmpty())
        printer.selectPrinter(ticketPrinter); // no match: the current printer stays
    const QString savedName = printer.fontName();
    const double savedSize = printer.fontSize();
    // The receipt printer's command for its stored logo goes as bytes, and only to a printer that takes them: as
    // text it would stand on the ticket.
    if (c.logo)
        printer.printRaw(ticketLogoCommand());
    if (!c.header.isEmpty()) {
        printer.setFontSize(12);
        printer.setFontBold(true);
        printer.printLine(c.header);
        printer.printLine(QString());
    }
    printer.setFontSize(14);
    printer.setFontBold(true);
    printer.setFontName(QStringLiteral("Virtue"));
    printer.printLine(QStringLiteral("Username:  ") + c.userName);
    printer.printLine(QStringLiteral("Password:  ") + c.password);
    printer.printLine(QString());
    printer.setFontName(savedName);
    printer.setFontSize(12);
    printer.setFontBold(false);
    printer.printLine(QStringLiteral("Expiration:  ") + c.expiry);
    printer.printLine(QStringLiteral("Amount:      ") + Regional::currencyText(c.amount));
    if (!c.footer.isEmpty()) {
        printer.setFontSize(12);
        printer.setFontBold(false);
        printer.printLine(QString());
        printer.printLine(c.footer);
    }
    printer.endDoc();
    printer.setFontBold(false);
    printer.setFontSize(savedSize);
    printer.setFontName(savedName);
}

TouristAccountDialog::TouristAccountDialog(Services services, QObject* parent) : QObject(parent), m_s(services)
{
    // The design state.
    m_fields.insert(QStringLiteral("chkEnabled"), true);
    m_fields.insert(QStringLiteral("chkPrintInfo"), true);
    m_fields.insert(QStringLiteral("chkPrintLogo"), true);
    m_fields.insert(QStringLiteral("chkAllowPhoneCalls"), false);
}

void TouristAccountDialog::setField(const QString& control, const QVariant& value)
{
    m_fields.insert(control, value);
    Q_EMIT changed();
}

QVariant TouristAccountDialog::field(const QString& control) const
{
    return m_fields.value(control);
}

void TouristAccountDialog::setCaption(const QString& caption)
{
    m_caption = caption;
    Q_EMIT changed();
}

void TouristAccountDialog::setControlEnabled(const QString& control, bool enabled)
{
    if (enabled)
        m_disabled.remove(control);
    else
        m_disabled.insert(control);
    Q_EMIT changed();
}

void TouristAccountDialog::show(bool modal)
{
    m_visible = true;
    Form_Activate();
    Q_EMIT showRequested(modal);
    if (modal && whileModal)
        whileModal(*this);
}

void TouristAccountDialog::hide()
{
    if (!m_visible)
        return;
    m_visible = false;
    Q_EMIT hideRequested();
}

void TouristAccountDialog::unload()
{
    hide();
    Form_Unload();
    m_s.dialogs.unload(formNameText()); // may delete this; nothing after it
}

void TouristAccountDialog::Form_Activate()
{
    m_s.status.setPanelText(3, activateText());
    setField(QStringLiteral("lblMessage"), m_s.status.panelText(3));
}

void TouristAccountDialog::Form_Unload()
{
    m_s.status.setPanelText(3, QString());
}

void TouristAccountDialog::txtAccountAmount_KeyPress(int keyAscii)
{
    if (keyAscii == 13)
        cmdOK_Click();
}

void TouristAccountDialog::cmdOK_Click()
{
    QString refused;
    const auto typed = TypedAmount::read(
        QStringLiteral("Betrag"), field(QStringLiteral("txtAccountAmount")).toString(), TypedAmount::Sign::NotNegative,
        &refused);
    if (!typed) {
        m_s.prompter.tell(refused, touristTitle, Icon::Critical);
        return;
    }
    const double amount = *typed;
    const QString userName = field(QStringLiteral("txtUserName")).toString();
    const QString password = field(QStringLiteral("txtPassword")).toString();
    const QString expiryShown = field(QStringLiteral("txtExpiryDate")).toString();
    // What the save changes, so that an unpaid top-up can be taken back.
    const std::optional<AccountSettings> before = modDataAccess::dbGetAccountSettings();
    try {
        auto engine = ObjectFactory::createDataAccess(modDataAccess::progId(), ModGlobal::getServerName());
        const QString path = ModGlobal::getDataBasePath();
        QString type = QStringLiteral("DYNAMIC");
        double rate = 0;
        if (AdminSettings::readTouristAccountAlwaysFlatRate() == 1) {
            type = QStringLiteral("FLAT");
            double minutes = 0;
            try {
                minutes = engine->getTimeForRate(path, Regional::roundHalfEven(amount, 2));
            } catch (const std::exception&) {
                minutes = 0;
            }
            rate = minutes == 0 ? ModGlobal::getMaximumRate() / 60 : amount / minutes;
        }
        // Stored one day after the shown date, so that the account holds through the whole day shown.
        QString expiry;
        if (!expiryShown.trimmed().isEmpty()) {
            bool dateOk = false;
            const QDateTime shown = Regional::parseDateTime(expiryShown, &dateOk);
            if (!dateOk)
                throw std::runtime_error(invalidInputText().toStdString());
            expiry = Regional::dateOnlyText(shown.date().addDays(1));
        }
        engine->updateAccountAs(ModGlobal::getLoggedInSecurityLevel(), path, ModGlobal::getCurrentAccountID(),
            userName, field(QStringLiteral("txtRootCafe")).toString(), password, amount, type, rate, false, QString(),
            field(QStringLiteral("chkAllowPhoneCalls")).toBool(), field(QStringLiteral("chkEnabled")).toBool(),
            expiry);
    } catch (const EngineError& error) {
        // Not stored: no ticket and no payment for it; the dialog stays open.
        m_s.prompter.tell(error.text(), touristTitle, Icon::Critical);
        return;
    } catch (const std::exception& error) {
        m_s.prompter.tell(QString::fromUtf8(error.what()), touristTitle, Icon::Critical);
        return;
    }
    const QString header = AdminSettings::readTouristInfoHeader();
    const QString footer = AdminSettings::readTouristInfoFooter();
    if (field(QStringLiteral("chkPrintInfo")).toBool()) {
        printTicket(m_s.printer, AdminSettings::readTicketPrinter(),
            TicketContent{field(QStringLiteral("chkPrintLogo")).toBool(), header, userName, password, expiryShown,
                amount, footer});
    }
    hide();
    bool pay = true;
    if (effectiveSecurityLevel(ModGlobal::getLoggedInSecurityLevel()) == 0)
        pay = m_s.prompter.ask(Question{Icon::Question, touristTitle, paymentQuestionText(), Buttons::YesNo, 0})
            == Answer::Yes;
    if (pay)
        modOperations::payTopUp(amount, before);
    unload();
}

void TouristAccountDialog::cmdCancel_Click()
{
    modOperations::deleteAccounts(false, nullptr);
    modOperations::deleteUsers(false, nullptr);
    unload();
}

} // namespace cafe::admin
