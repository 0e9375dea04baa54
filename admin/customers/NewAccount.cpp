#include "admin/customers/NewAccount.h"

#include "admin/core/GridSelection.h"
#include "admin/core/ModGlobal.h"
#include "admin/core/modDataAccess.h"
#include "admin/core/modOperations.h"
#include "common/Clock.h"
#include "common/Duration.h"
#include "common/Regional.h"
#include "platform/ObjectFactory.h"

#include <stdexcept>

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
        throw std::runtime_error(DialogPresenter::invalidInputText().toStdString());
    return *value;
}

double maximumRatePerMinute()
{
    return ModGlobal::getMaximumRate() / 60;
}

} // namespace

NewAccount::NewAccount(Services services, Clock& clock, QObject* parent)
    : DialogPresenter(QStringLiteral("frmNewAccount"), QStringLiteral("Neues Account"), services, parent),
      m_clock(clock)
{
    const QString zero = Regional::numberText(0);
    for (const char* box : {"txtUserName", "txtPassWord", "txtRootCafe", "txtLastLogin", "txtLastComputer",
             "txtDateExpiring", "cboExpiringDays", "txtTotalTime"})
        setField(QString::fromLatin1(box), QString());
    for (const char* check : {"chkLoggedIn", "chkAllowPhoneCalls", "chkEnabled"})
        setField(QString::fromLatin1(check), false);
    setItems(typeBox, {QStringLiteral("Flat"), QStringLiteral("Dynamic")});
    setField(typeBox, QStringLiteral("Dynamic"));
    setField(amountBox, Regional::currencyText(0));
    setField(addAmountBox, zero);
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
    return QStringLiteral("Wollen sie die Zahlung dieser Buchung jetzt durchführen?");
}

QString NewAccount::pricingFailedText()
{
    return QStringLiteral("Ein unbekannter Fehler ist während dem Datenbankzugriff aufgetreten.");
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
        if (const auto added = numberIn(text(addAmountBox)))
            setField(amountBox, Regional::currencyText(*added + m_loadedAmount));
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
    if (isControlVisible(hoursFrame))
        setFocusTo(QStringLiteral("cmdPlus"));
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
        setFocusTo(QStringLiteral("cmdPlus"));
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

void NewAccount::txtMinutes_Change()
{
    if (text(typeBox) != QLatin1String("Flat"))
        return;
    attempt(Icon::Critical, [&] {
        const double added = requiredNumber(numberIn(text(addMinutesBox)));
        const double rate = ObjectFactory::createDataAccess(modDataAccess::progId(), ModGlobal::getServerName())
                                ->getRateForTime(ModGlobal::getDataBasePath(), added);
        setField(amountBox, Regional::currencyText(rate * added + m_loadedAmount));
        if (const auto minutes = numberIn(text(minutesBox)))
            setField(totalTimeBox, formatMinutes(*minutes));
    }, pricingFailedText());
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

bool NewAccount::save(double& total)
{
    const QString type = text(typeBox);
    const bool stored = attempt(Icon::Critical, [&] {
        const QString daysText = text(expiryDaysBox).trimmed();
        const int days = daysText.isEmpty() ? 0 : int(requiredNumber(numberIn(daysText)));
        QString expiry;
        if (!text(expiryBox).trimmed().isEmpty()) {
            bool ok = false;
            const QDateTime last = Regional::parseDateTime(text(expiryBox), &ok);
            if (!ok)
                throw std::runtime_error(invalidInputText().toStdString());
            expiry = Regional::dateOnlyText(last.date().addDays(1));
        }
        // The total follows the top-up box only while that holds an amount: one it cannot read would leave the
        // total of the last readable text standing, so it is refused rather than booked in silence.
        if (type != QLatin1String("Flat"))
            typedAmount(addAmountBox, QStringLiteral("Geldbetrag hinzufügen"));
        // A balance below nothing would be stored and paid back: refused before the engine is asked.
        total = typedAmount(amountBox, QStringLiteral("Gesamtbetrag"));
        double rate = 0;
        if (type == QLatin1String("Flat")) {
            const double minutes = requiredNumber(numberIn(text(minutesBox)));
            rate = minutes != 0 ? total / minutes : maximumRatePerMinute();
        }
        const int level = ModGlobal::getLoggedInSecurityLevel();
        const QString path = ModGlobal::getDataBasePath();
        const QString userName = text(QStringLiteral("txtUserName"));
        const QString rootCafe = text(QStringLiteral("txtRootCafe"));
        const QString password = text(QStringLiteral("txtPassWord"));
        const QString lastComputer = text(QStringLiteral("txtLastComputer"));
        const bool phone = isChecked(QStringLiteral("chkAllowPhoneCalls"));
        const bool enabled = isChecked(QStringLiteral("chkEnabled"));
        auto engine = ObjectFactory::createDataAccess(modDataAccess::progId(), ModGlobal::getServerName());
        if (getAction() == QLatin1String("CreateAccount")) {
            engine->createAccountAs(level, path, userName, rootCafe, password, ModGlobal::encodeAccountType(type),
                total, rate, ModGlobal::getCurrentUserID(), lastComputer, phone ? 1 : 0, enabled, days);
            // The new account by its name in this cafe: the same name may stand for accounts of other cafes.
            ModGlobal::setCurrentAccountID(engine->getAccountIDbyUserNameInCafe(path, userName, rootCafe));
        } else if (getAction() == QLatin1String("EditAccount")) {
            engine->updateAccountAs(level, path, ModGlobal::getCurrentAccountID(), userName, rootCafe, password,
                total, ModGlobal::encodeAccountType(type), rate, isChecked(QStringLiteral("chkLoggedIn")),
                lastComputer, phone, enabled, expiry);
        }
    });
    return stored;
}

void NewAccount::CmdSave_Click()
{
    const QString type = text(typeBox).toLower();
    if (type != QLatin1String("flat") && type != QLatin1String("dynamic")) {
        tell(noEntrySelectedText(), Icon::Exclamation);
        return;
    }
    // What the save changes, so that an unpaid top-up can be taken back.
    const std::optional<AccountSettings> before = getAction() == QLatin1String("EditAccount")
        ? modDataAccess::dbGetAccountSettings()
        : std::nullopt;
    double total = 0;
    if (!save(total))
        return;
    const double loaded = m_loadedAmount;
    if (Regional::currencyText(total) != Regional::currencyText(loaded)) {
        bool pay = true;
        if (ModGlobal::getLoggedInSecurityLevel() == 0)
            pay = m_s.prompter.ask(Question{Icon::Question, QStringLiteral("Zorvane"), paymentQuestionText(),
                      Buttons::YesNo, 0})
                == Answer::Yes;
        if (pay)
            modOperations::payTopUp(total - loaded, before);
    }
    m_loadedAmount = 0;
    unload(true);
}

void NewAccount::Form_Unload()
{
    clearHint();
    clearBooking();
}

} // namespace cafe::admin
