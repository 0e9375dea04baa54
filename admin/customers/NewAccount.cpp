#include "admin/customers/NewAccount.h"

#include "admin/core/BackgroundCall.h"
#include "admin/core/GridSelection.h"
#include "admin/core/ModGlobal.h"
#include "admin/core/modDataAccess.h"
#include "admin/core/modOperations.h"
#include "common/Clock.h"
#include "common/Duration.h"
#include "common/Regional.h"
#include "platform/EngineError.h"
#include "platform/ObjectFactory.h"
#include "platform/FailureMessage.h"

#include <stdexcept>
#include <utility>

namespace cafe::admin {

namespace {

const QString typeBox = QStringLiteral("txtAccountType");
const QString amountBox = QStringLiteral("txtAmount");
const QString addAmountBox = QStringLiteral("txtAddAmount");
const QString addMinutesBox = QStringLiteral("txtAddMinutes");
const QString minutesBox = QStringLiteral("txtMinutes");
const QString totalTimeBox = QStringLiteral("txtTotalTime");
const QString expiryDaysBox = QStringLiteral("cboExpiringDays");
const QString expiryBox = QStringLiteral("txtDateExpiring");
const QString hoursFrame = QStringLiteral("FrameAddHours");
const QString moneyFrame = QStringLiteral("FrameAddAmount");

std::optional<double> numberIn(const QString& text)
{
    bool ok = false;
    const double value = Regional::parseNumber(text, &ok);
    if (!ok)
        return std::nullopt;
    return value;
}

double requiredNumber(std::optional<double> value)
{
    if (!value)
        throw ToldFailure(DialogPresenter::invalidInputText());
    return *value;
}

// The engine's refusal of a user name that an account of the cafe holds.
constexpr int accountNameTakenError = 100;

double maximumRatePerMinute()
{
    return ModGlobal::getMaximumRate() / 60;
}

} // namespace

NewAccount::NewAccount(Services services, modOperations& operations, modDataAccess& data, Clock& clock, QObject* parent)
    : DialogPresenter(QStringLiteral("frmNewAccount"), QStringLiteral("Neues Account"), services, parent),
      m_operations(operations),
      m_data(data),
      m_clock(clock)
{
    m_save.setFreeze([this](bool frozen) { freezeFields(frozen); });
    m_create.setFreeze([this](bool frozen) { freezeFields(frozen); });
    const QString zero = Regional::numberText(0);
    for (const char* box : {"txtUserName", "txtPassWord", "txtRootCafe", "txtLastLogin", "txtLastComputer",
             "txtDateExpiring", "cboExpiringDays", "txtTotalTime"})
        setField(QString::fromLatin1(box), QString());
    for (const char* check : {"chkLoggedIn", "chkAllowPhoneCalls"})
        setField(QString::fromLatin1(check), false);
    // A new account is for a customer at the door, as a guest account is: it starts active.
    setField(QStringLiteral("chkEnabled"), true);
    setItems(typeBox, {QStringLiteral("Flat"), QStringLiteral("Dynamic")});
    setField(typeBox, QStringLiteral("Dynamic"));
    setField(amountBox, Regional::currencyText(0));
    setField(addAmountBox, zero);
    m_minutesAdded = 0;
    setField(addMinutesBox, zero);
    setField(minutesBox, zero);
    setControlVisible(hoursFrame, false);
    setField(QStringLiteral("TabStrip"), 1);
}

QString NewAccount::hintText()
{
    return QStringLiteral("Sie bearbeiten jetzt ein Account. Buchen Sie einen gewünschten Betrag oder ändern Sie die "
                          "gespeicherten Informationen.");
}

QString NewAccount::paymentQuestionText()
{
    return modOperations::topUpPaymentQuestionText();
}

QString NewAccount::unpaidNewAccountText(const QString& userName)
{
    return QStringLiteral("Das Konto \"%1\" wurde ohne Guthaben gespeichert (%2): die Zahlung wurde nicht gebucht.")
        .arg(userName, Regional::currencyText(0));
}

QString NewAccount::pricingFailedText()
{
    return QStringLiteral("Der Preis der Minuten konnte nicht aus den Tarifen gelesen werden.");
}

QString NewAccount::emptyBalanceQuestionText(double balance)
{
    return QStringLiteral("Wollen Sie den Kontostand dieses Accounts wirklich auf %1 setzen? Er beträgt jetzt %2.")
        .arg(Regional::currencyText(0), Regional::currencyText(balance));
}

QHash<QString, QString> NewAccount::stepTexts()
{
    const QString money = QStringLiteral("%1 %2 (eine halbe Stunde zum höchsten Stundentarif)")
                              .arg(Regional::currencyText(ModGlobal::getMaximumRate() / 2));
    const QString time = QStringLiteral("%1 Minuten %2").arg(Regional::numberText(ModGlobal::getMinimumTimeAmount()));
    const QString add = QStringLiteral("hinzufügen");
    const QString take = QStringLiteral("abziehen");
    return {{QStringLiteral("CmdAmountPlus"), money.arg(add)}, {QStringLiteral("cmdAmountMinus"), money.arg(take)},
        {QStringLiteral("cmdPlus"), time.arg(add)}, {QStringLiteral("cmdMinus"), time.arg(take)},
        {QStringLiteral("cmdPlusOneHour"), QStringLiteral("Eine Stunde ") + add},
        {QStringLiteral("cmdMinusOneHour"), QStringLiteral("Eine Stunde ") + take},
        {QStringLiteral("cmdAdd10h"), QStringLiteral("Zehn Stunden ") + add},
        {QStringLiteral("cmdSubtract10h"), QStringLiteral("Zehn Stunden ") + take}};
}

void NewAccount::Form_Activate()
{
    TabStrip_Click();
    setField(amountBox, Regional::currencyText(m_loadedAmount));
    showHint(hintText());
}

void NewAccount::onChange(const QString& control)
{
    if (control == QLatin1String("TabStrip")) {
        TabStrip_Click();
    } else if (control == addAmountBox) {
        const auto added = TypedAmount::read(text(addAmountBox), TypedAmount::Sign::NotNegative);
        setField(amountBox, added ? Regional::currencyText(*added + m_loadedAmount) : unreadableTotalText());
    } else if (control == addMinutesBox) {
        addTypedMinutes();
    } else if (control == minutesBox) {
        txtMinutes_Change();
    } else if (control == expiryDaysBox) {
        showExpiry();
    }
}

void NewAccount::TabStrip_Click()
{
    const bool user = field(QStringLiteral("TabStrip")).toInt() != 2;
    setControlVisible(QStringLiteral("frameUser"), user);
    setControlVisible(QStringLiteral("FrameAmount"), !user);
    if (user) {
        setFocusTo(QStringLiteral("txtUserName"));
        return;
    }
    setFocusTo(typeBox);
    if (isControlVisible(moneyFrame))
        setFocusTo(addAmountBox);
    // A flat account's time is booked by its buttons; what is typed is its new balance.
    if (isControlVisible(hoursFrame))
        setFocusTo(amountBox);
}

void NewAccount::txtAccountType_Click()
{
    const bool flat = text(typeBox) == QLatin1String("Flat");
    setControlVisible(hoursFrame, flat);
    setControlVisible(moneyFrame, !flat);
    if (flat) {
        const double perMinute = maximumRatePerMinute();
        if (perMinute != 0)
            setField(minutesBox, Regional::numberText(Regional::roundHalfEven(m_loadedAmount / perMinute, 0)));
        setField(amountBox, Regional::currencyText(m_loadedAmount));
        setFocusTo(amountBox);
        return;
    }
    setField(amountBox, Regional::currencyText(m_loadedAmount));
    setField(addAmountBox, Regional::numberText(0));
    setFocusTo(addAmountBox);
}

void NewAccount::stepAmount(int sign)
{
    const auto added = numberIn(text(addAmountBox));
    if (!added)
        return;
    const double result = Regional::roundHalfEven(*added + sign * ModGlobal::getMaximumRate() / 2, 2);
    if (sign < 0 && result < 0)
        return;
    setField(addAmountBox, Regional::numberText(result));
}

void NewAccount::cmdPlus_Click()
{
    stepTime(ModGlobal::getMinimumTimeAmount(), false);
}

void NewAccount::cmdMinus_Click()
{
    stepTime(-ModGlobal::getMinimumTimeAmount(), true);
}

void NewAccount::stepTime(double step, bool bounded)
{
    const auto added = numberIn(text(addMinutesBox));
    const auto total = numberIn(text(minutesBox));
    if (!added || !total || (bounded && *added + step < 0))
        return;
    setField(addMinutesBox, Regional::numberText(*added + step));
    setField(minutesBox, Regional::numberText(*total + step));
}

void NewAccount::addTypedMinutes()
{
    // Minutes typed to add go into the total as the buttons' steps do; the total then prices the booking.
    const auto added = numberIn(text(addMinutesBox));
    const auto total = numberIn(text(minutesBox));
    if (!added || !total || *added == m_minutesAdded)
        return;
    const double step = *added - m_minutesAdded;
    m_minutesAdded = *added;
    setField(minutesBox, Regional::numberText(*total + step));
}

void NewAccount::txtMinutes_Change()
{
    if (text(typeBox) != QLatin1String("Flat"))
        return;
    const auto added = numberIn(text(addMinutesBox));
    if (!added) {
        tell(invalidInputText(), Icon::Critical);
        return;
    }
    double rate = 0;
    try {
        BackgroundCall::run([&, minutes = *added, path = ModGlobal::getDataBasePath()] {
            rate = ObjectFactory::createDataAccess(modDataAccess::progId(), ModGlobal::getServerName())
                       ->getRateForTime(path, minutes);
        });
    } catch (const std::exception& error) {
        // What failed and why, as every failure of the counter is told.
        tell(modDataAccess::shownText(error, pricingFailedText()), Icon::Critical);
        return;
    }
    setField(amountBox, Regional::currencyText(rate * *added + m_loadedAmount));
    if (const auto minutes = numberIn(text(minutesBox)))
        setField(totalTimeBox, formatMinutes(*minutes));
}

void NewAccount::showExpiry()
{
    bool ok = false;
    const double days = Regional::parseNumber(text(expiryDaysBox), &ok);
    if (!ok || text(expiryDaysBox).trimmed().isEmpty())
        return;
    // The last day on which the account is valid.
    setField(expiryBox, Regional::dateOnlyText(m_clock.now().date().addDays(qint64(days) - 1)));
}

void NewAccount::clearBooking()
{
    m_loadedAmount = 0;
    m_minutesAdded = 0;
    setField(amountBox, Regional::currencyText(0));
    setField(minutesBox, Regional::numberText(0));
    setField(addAmountBox, Regional::numberText(0));
    setField(addMinutesBox, Regional::numberText(0));
    setField(totalTimeBox, QStringLiteral("00:00:00"));
}

void NewAccount::cmdReset_Click()
{
    clearBooking();
}

void NewAccount::txtAddAmount_KeyPress(int key)
{
    if (key == 13)
        CmdSave_Click();
}

void NewAccount::setLoadedAmount(double amount)
{
    m_loadedAmount = amount;
    m_openedAmount = amount;
    // The filler hands over the balance last: the form now shows the account as it was opened.
    try {
        m_opened = fieldsOnForm(amount);
    } catch (const std::exception&) {
        m_opened = AccountFields{};
    }
    // The rate as stored: the form derives it again only from minutes it could show.
    m_opened.currentRate = m_loadedRate;
    m_opened.accountAmount = amount;
}

AccountFields NewAccount::fieldsOnForm(double total) const
{
    const QString type = text(typeBox);
    AccountFields f;
    f.userName = text(QStringLiteral("txtUserName"));
    f.accountType = ModGlobal::encodeAccountType(type);
    if (type == QLatin1String("Flat")) {
        const double minutes = requiredNumber(numberIn(text(minutesBox)));
        f.currentRate = minutes != 0 ? total / minutes : maximumRatePerMinute();
    } else if (f.accountType == m_opened.accountType) {
        // A DYNAMIC account holds the cafe rate its session logged in at: a top-up during the session keeps it.
        f.currentRate = m_loadedRate;
    }
    f.loggedIn = isChecked(QStringLiteral("chkLoggedIn"));
    f.lastComputer = text(QStringLiteral("txtLastComputer"));
    f.allowPhoneCalls = isChecked(QStringLiteral("chkAllowPhoneCalls"));
    f.enabled = isChecked(QStringLiteral("chkEnabled"));
    if (!text(expiryBox).trimmed().isEmpty()) {
        const QDateTime last = typedDate(expiryBox, QStringLiteral("Ablaufdatum"));
        f.dateExpiring = Regional::dateOnlyText(last.date().addDays(1));
    }
    f.accountAmount = total;
    return f;
}

bool NewAccount::read(double& total, AccountFields& edited, int& days) const
{
    return attempt(Icon::Critical, [&] {
        typedName(QStringLiteral("txtUserName"), QStringLiteral("Username"));
        const QString daysText = text(expiryDaysBox).trimmed();
        // Whole days, at most a hundred years (an account that expired long ago shows its days since): "1e5" or "-3"
        // is a slip of the keyboard, refused at its box.
        days = daysText.isEmpty() ? 0 : typedQuantity(expiryDaysBox, QStringLiteral("Ab heute in Tagen"), 0, 36500);
        // The total follows the top-up box only while that holds an amount: one it cannot read would leave the
        // total of the last readable text standing, so it is refused rather than booked in silence.
        if (text(typeBox) != QLatin1String("Flat"))
            typedAmount(addAmountBox, QStringLiteral("Geldbetrag hinzufügen"));
        // A balance below nothing would be stored and paid back: refused before the engine is asked.
        total = typedAmount(amountBox, QStringLiteral("Gesamtbetrag"));
        edited = fieldsOnForm(total);
    });
}

void NewAccount::CmdSave_Click()
{
    const QString type = text(typeBox).toLower();
    if (type != QLatin1String("flat") && type != QLatin1String("dynamic")) {
        tell(noEntrySelectedText(), Icon::Exclamation);
        return;
    }
    double total = 0;
    AccountFields edited;
    int days = 0;
    if (!read(total, edited, days))
        return;
    const int level = ModGlobal::getLoggedInSecurityLevel();
    const QString path = ModGlobal::getDataBasePath();
    QString password = text(QStringLiteral("txtPassWord"));
    AccountFields opened = m_opened;
    const bool emptying = getAction() == QLatin1String("EditAccount")
        && Regional::currencyText(total) == Regional::currencyText(0)
        && Regional::currencyText(m_openedAmount) != Regional::currencyText(0);
    if (emptying) {
        // Emptied is what the account holds now, minutes booked since the editor opened included; the engine pays
        // it out only while the account still holds it.
        if (const auto now = m_data.dbGetOpenedAccount(ModGlobal::getCurrentAccountID()))
            opened.accountAmount = now->amount;
        if (Regional::currencyText(opened.accountAmount) != Regional::currencyText(0)
            && m_s.prompter.ask(Question{Icon::Question, QStringLiteral("Zorvane"),
                   emptyBalanceQuestionText(opened.accountAmount), Buttons::YesNo, 1})
                != Answer::Yes)
            return;
    }
    double added = total - opened.accountAmount;
    const bool topUp = Regional::currencyText(total) != Regional::currencyText(opened.accountAmount);
    // Asked before anything is stored: left by Esc, the editor stays as typed and nothing is stored.
    bool pay = topUp;
    if (topUp) {
        const auto choice = modOperations::askTopUpPayment(m_s.prompter, QStringLiteral("Zorvane"), level);
        if (choice == modOperations::PayChoice::Left)
            return;
        pay = choice == modOperations::PayChoice::Now;
    }
    const bool creating = getAction() == QLatin1String("CreateAccount");
    if (creating) {
        // Created without money; the money follows as a top-up of its own, stored with its payment.
        bool stored = false;
        QString nameTaken;
        const bool created = attempt(Icon::Critical, [&] {
            const QString rootCafe = text(QStringLiteral("txtRootCafe"));
            const int customer = ModGlobal::getCurrentUserID();
            try {
                // The new account by its key, not by its name: the name may have been changed since a first try
                // whose answer was lost, and may stand for another account.
                int account = 0;
                TellsAfterCall tells(&m_s.prompter);
                BackgroundCall::run([&] {
                    auto engine = ObjectFactory::createDataAccess(modDataAccess::progId(), ModGlobal::getServerName());
                    account = m_create.run(*engine, &tells, [&] {
                        engine->createAccountAs(level, path, edited.userName, rootCafe, password, edited.accountType,
                            0, edited.currentRate, customer, edited.lastComputer, edited.allowPhoneCalls ? 1 : 0,
                            edited.enabled, days, m_create.key());
                        return engine->getStoredWrite(path, m_create.key());
                    });
                });
                tells.tellNow();
                ModGlobal::setCurrentAccountID(account);
            } catch (const EngineError& error) {
                if (error.number() != accountNameTakenError)
                    throw;
                nameTaken = modDataAccess::shownText(error);
                return;
            }
            stored = true;
        });
        if (!stored) {
            // Only the customer editor's flow opens a new account with a customer set: the customer it has just
            // stored. It stays while the employee may try another name; closing the editor removes it.
            m_customerWithoutAccount = ModGlobal::getCurrentUserID();
            if (!nameTaken.isEmpty()) {
                tell(QStringLiteral("Username: ") + nameTaken, Icon::Critical);
                setFocusTo(QStringLiteral("txtUserName"));
            }
            return;
        }
        m_customerWithoutAccount = 0;
        if (!created)
            return;
        opened = edited;
        password.clear();
        added = total;
    } else if (getAction() != QLatin1String("EditAccount")) {
        return;
    }
    const int accountID = ModGlobal::getCurrentAccountID();
    const modDataAccess::TopUpStore store = [=, key = m_save.key()](
                                                DataAccessInterface& e, const std::optional<TopUpPayment>& payment) {
        return e.changeAccountAs(level, path, accountID, opened, edited, password, topUp ? added : 0, payment, key);
    };
    if (pay) {
        // Left without a booking, nothing of the top-up is stored and the editor stays as typed; a new account is
        // stored already, without money: the employee is told so, and the editor goes on with it as stored.
        if (!m_operations.payTopUp(added, store)) {
            if (creating) {
                tell(unpaidNewAccountText(edited.userName), Icon::Exclamation);
                setAction(QStringLiteral("EditAccount"));
                m_opened = edited;
                m_opened.accountAmount = 0;
                m_loadedRate = edited.currentRate;
                m_openedAmount = 0;
                m_loadedAmount = 0;
            }
            return;
        }
    } else if (!attempt(Icon::Critical, [&] {
                   TellsAfterCall tells(&m_s.prompter);
                   try {
                       BackgroundCall::run([&] {
                           auto engine =
                               ObjectFactory::createDataAccess(modDataAccess::progId(), ModGlobal::getServerName());
                           m_save.run(*engine, &tells, [&] { return store(*engine, std::nullopt); });
                       });
                   } catch (const EngineError& error) {
                       // Whether the money was booked, with what failed.
                       tells.tellNow();
                       throw ToldFailure(modDataAccess::unpaidTopUpFailedText(
                           added, error, QStringLiteral("Speichern")));
                   }
                   tells.tellNow();
               })) {
        return;
    }
    m_loadedAmount = 0;
    unload(true);
}

void NewAccount::dropCustomerWithoutAccount()
{
    const int customer = std::exchange(m_customerWithoutAccount, 0);
    if (customer == 0)
        return;
    attempt(Icon::Critical, [&] {
        BackgroundCall::run([&, level = ModGlobal::getLoggedInSecurityLevel(), path = ModGlobal::getDataBasePath()] {
            ObjectFactory::createDataAccess(modDataAccess::progId(), ModGlobal::getServerName())
                ->deleteUserAs(level, path, customer, false);
        });
    });
    // A later account editor must not store an account for the removed customer.
    ModGlobal::resetCurrentUserID();
}

void NewAccount::Form_Unload()
{
    dropCustomerWithoutAccount();
    clearHint();
    clearBooking();
    m_openedAmount = 0;
}

} // namespace cafe::admin
