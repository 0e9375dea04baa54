#include "admin/core/TouristAccount.h"

#include "admin/core/AdminSettings.h"
#include "admin/core/BackgroundCall.h"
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
#include "platform/FailureMessage.h"

#include <utility>

namespace cafe::admin {

namespace {

const QString touristTitle = QStringLiteral("Zorvane");

QString renderErrorText()
{
    return QStringLiteral("Ein unbekannter Fehler ist während der Erstellung der Anzeige aufgetreten.");
}

} // namespace

FillOutcome fillTouristAccount(
    const QStringList& records, EditorDialog& dialog, Prompter& prompter, modDataAccess& data)
{
    if (records.isEmpty())
        return FillOutcome::Empty;
    // A minimum that could not be read was told as such: a 0 in the amount would be stored as the guest's money.
    const std::optional<double> minimum = data.dbReadTouristMinimumAmount();
    if (!minimum)
        return FillOutcome::Failed;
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
            dialog.setField(QStringLiteral("txtAccountAmount"), Regional::currencyText(*minimum));
            dialog.setLoadedAmount(*minimum);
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
    m_save.setFreeze([this](bool frozen) { freezeFields(frozen); });
}

void TouristAccountDialog::freezeFields(bool frozen)
{
    if (!frozen) {
        for (const QString& control : std::exchange(m_frozen, {}))
            m_disabled.remove(control);
        Q_EMIT changed();
        return;
    }
    for (auto it = m_fields.cbegin(); it != m_fields.cend(); ++it) {
        if (m_disabled.contains(it.key()))
            continue;
        m_frozen.insert(it.key());
        m_disabled.insert(it.key());
    }
    Q_EMIT changed();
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
    // The account as it stands when the dialog opens: OK writes only what differs from it. A drafted guest is
    // stored by OK as typed, without money, so nothing differs but its money.
    if (m_draft)
        m_opened = modDataAccess::OpenedAccount{};
    else
        m_opened = m_s.data.dbGetOpenedAccount(ModGlobal::getCurrentAccountID());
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

void TouristAccountDialog::tellAboutBox(const QString& text)
{
    m_s.prompter.tell(text, touristTitle, Icon::Exclamation);
}

void TouristAccountDialog::cmdOK_Click()
{
    QString refused;
    const auto typed = TypedAmount::read(
        QStringLiteral("Betrag"), field(QStringLiteral("txtAccountAmount")).toString(), TypedAmount::Sign::NotNegative,
        &refused);
    if (!typed) {
        m_s.prompter.tell(refused, touristTitle, Icon::Critical);
        Q_EMIT focusRequested(QStringLiteral("txtAccountAmount"));
        return;
    }
    const double amount = *typed;
    if (!m_opened) {
        m_s.prompter.tell(modDataAccess::unknownErrorText(), touristTitle, Icon::Critical);
        return;
    }
    const QString userName = field(QStringLiteral("txtUserName")).toString();
    // An account without a name would be stored with its money and open a session for an empty login.
    if (userName.trimmed().isEmpty()) {
        m_s.prompter.tell(QStringLiteral("Username: Bitte geben Sie einen Namen ein."), touristTitle, Icon::Critical);
        return;
    }
    const QString password = field(QStringLiteral("txtPassword")).toString();
    const QString expiryShown = field(QStringLiteral("txtExpiryDate")).toString();
    AccountFields edited = m_opened->fields;
    try {
        const QString path = ModGlobal::getDataBasePath();
        edited.accountType = QStringLiteral("DYNAMIC");
        edited.currentRate = 0;
        if (AdminSettings::readTouristAccountAlwaysFlatRate() == 1) {
            edited.accountType = QStringLiteral("FLAT");
            double minutes = 0;
            try {
                BackgroundCall::run([&] {
                    minutes = ObjectFactory::createDataAccess(modDataAccess::progId(), ModGlobal::getServerName())
                                  ->getTimeForRate(path, Regional::roundHalfEven(amount, 2));
                });
            } catch (const std::exception&) {
                minutes = 0;
            }
            edited.currentRate = minutes == 0 ? ModGlobal::getMaximumRate() / 60 : amount / minutes;
        }
        // Stored one day after the shown date, so that the account holds through the whole day shown.
        edited.dateExpiring.clear();
        if (!expiryShown.trimmed().isEmpty()) {
            bool dateOk = false;
            const QDateTime shown = Regional::parseDateTime(expiryShown, &dateOk);
            if (!dateOk)
                throw ToldFailure(invalidInputText());
            edited.dateExpiring = Regional::dateOnlyText(shown.date().addDays(1));
        }
    } catch (const std::exception& error) {
        m_s.prompter.tell(modDataAccess::shownText(error), touristTitle, Icon::Critical);
        return;
    }
    edited.userName = userName;
    edited.allowPhoneCalls = field(QStringLiteral("chkAllowPhoneCalls")).toBool();
    edited.enabled = field(QStringLiteral("chkEnabled")).toBool();
    const int level = ModGlobal::getLoggedInSecurityLevel();
    const QString path = ModGlobal::getDataBasePath();
    const double added = amount - m_opened->amount;
    // A drafted guest is stored by the write that stores its money, in one transaction with its payment (or unpaid
    // as the cashier chose), never before: a payment dialog left without a booking leaves none.
    const bool draft = m_draft;
    const int accountID = ModGlobal::getCurrentAccountID();
    const AccountFields opened = m_opened->fields;
    const QString rootCafe = field(QStringLiteral("txtRootCafe")).toString();
    AccountFields guest = edited;
    guest.accountAmount = amount;
    const modDataAccess::TopUpStore store = [=, key = m_save.key()](
                                                DataAccessInterface& e, const std::optional<TopUpPayment>& payment) {
        if (!draft)
            return e.changeAccountAs(level, path, accountID, opened, edited, password, added, payment, key);
        int storedUser = 0;
        int storedAccount = 0;
        const int paymentID
            = e.storeGuestAs(level, path, guest, rootCafe, password, payment, storedUser, storedAccount, key);
        ModGlobal::setCurrentAccountID(storedAccount);
        ModGlobal::setCurrentUserID(storedUser);
        return paymentID;
    };
    const modOperations::PayChoice choice = modOperations::askTopUpPayment(m_s.prompter, touristTitle, level);
    if (choice == modOperations::PayChoice::Left)
        return;
    bool stored = false;
    if (choice == modOperations::PayChoice::Now) {
        // The guest dialog stays open behind the payment: left without a booking, it is back with what was typed.
        stored = m_s.operations.payTopUp(amount, store);
    } else {
        try {
            TellsAfterCall tells(&m_s.prompter);
            BackgroundCall::run([&] {
                auto engine = ObjectFactory::createDataAccess(modDataAccess::progId(), ModGlobal::getServerName());
                m_save.run(*engine, &tells, [&] { return store(*engine, std::nullopt); });
            });
            tells.tellNow();
            stored = true;
        } catch (const EngineError& error) {
            m_s.prompter.tell(
                modDataAccess::unpaidTopUpFailedText(draft ? amount : added, error, QStringLiteral("OK")), touristTitle,
                Icon::Critical);
        }
    }
    if (!stored)
        return;
    hide();
    // A ticket only for a guest that is stored with its money.
    if (field(QStringLiteral("chkPrintInfo")).toBool()) {
        printTicket(m_s.printer, AdminSettings::readTicketPrinter(),
            TicketContent{field(QStringLiteral("chkPrintLogo")).toBool(), AdminSettings::readTouristInfoHeader(),
                userName, password, expiryShown, amount, AdminSettings::readTouristInfoFooter()});
    }
    unload();
}

void TouristAccountDialog::cmdCancel_Click()
{
    // A drafted guest was never stored.
    if (m_draft) {
        unload();
        return;
    }
    m_s.operations.deleteAccounts(false, nullptr);
    m_s.operations.deleteUsers(false, nullptr);
    unload();
}

} // namespace cafe::admin
