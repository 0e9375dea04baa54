#include "admin/sales/PaymentMode.h"

#include "admin/core/AdminSettings.h"
#include "admin/core/ModGlobal.h"
#include "admin/core/modDataAccess.h"
#include "common/Regional.h"

#include <algorithm>

namespace cafe::admin {

namespace {

const QString amountBox = QStringLiteral("txtAmount");
const QString formBox = QStringLiteral("txtPaymentMode");

bool isAccountForm(const QString& form)
{
    return form.compare(QLatin1String("ACCOUNT"), Qt::CaseInsensitive) == 0;
}

} // namespace

PaymentMode::PaymentMode(Services services, modDataAccess& data, std::function<void()> ordersChanged, QObject* parent)
    : DialogPresenter(QStringLiteral("frmPaymentMode"), QStringLiteral("Zahlungsart"), services, parent),
      m_data(data),
      m_ordersChanged(std::move(ordersChanged))
{
    m_payment.setFreeze([this](bool frozen) { freezeFields(frozen); });
    setField(amountBox, QStringLiteral("0.00"));
    setField(formBox, QString());
    setField(QStringLiteral("chkSpecialOffer"), false);
    setControlLocked(amountBox, true);
}

QString PaymentMode::hintText()
{
    return QStringLiteral("Sie bearbeiten jetzt eine Zahlung. Wählen Sie die Zahlungsart und Klicken sie auf OK");
}

QString PaymentMode::failureText()
{
    return QStringLiteral("Ein Fehler ist aufgetreten. Ihre Aktion konnte nicht bearbeitet werden.");
}

QString PaymentMode::selfPaymentText()
{
    return QStringLiteral("Ein Account kann nicht mit der Zahlungsart ACCOUNT aufgeladen werden, denn ACCOUNT bezahlt "
                          "mit dem Guthaben dieses Accounts selbst. Wählen Sie eine Zahlungsart wie \"Bar\"; fehlt "
                          "sie, legen Sie sie im Menü \"Zahlungsarten\" an. Abbrechen nimmt die Aufladung zurück.");
}

void PaymentMode::Form_Activate()
{
    // The form is one of the combo's entries, which takes no typed text (the stored default "Account" is the entry
    // "ACCOUNT"). A top-up, and an order without a customer, have no account to pay from: ACCOUNT is not their
    // choice, but the first form the cafe added, or none while the cafe has none, with the hint that says why.
    const QStringList forms = items(formBox);
    const bool accountRefused =
        getAction() == QLatin1String("PayAccount") || ModGlobal::getCurrentUserID() == 0;
    const QString stored = AdminSettings::readDefaultPaymentMode();
    auto chosen = std::find_if(forms.cbegin(), forms.cend(), [&](const QString& f) {
        return f.compare(stored, Qt::CaseInsensitive) == 0 && !(accountRefused && isAccountForm(f));
    });
    if (chosen == forms.cend())
        chosen = std::find_if(forms.cbegin(), forms.cend(), [](const QString& f) { return !isAccountForm(f); });
    if (chosen == forms.cend() && !accountRefused)
        chosen = std::find_if(forms.cbegin(), forms.cend(), isAccountForm);
    const QString form = chosen == forms.cend() ? QString() : *chosen;
    setField(formBox, form);
    showHint(form.isEmpty() && getAction() == QLatin1String("PayAccount") ? selfPaymentText() : hintText());
}

void PaymentMode::chkSpecialOffer_Click()
{
    setControlLocked(amountBox, !isChecked(QStringLiteral("chkSpecialOffer")));
    setFocusTo(amountBox);
}

void PaymentMode::cmdSetDefault_Click()
{
    try {
        AdminSettings::writeDefaultPaymentMode(text(formBox));
    } catch (...) {
    }
}

void PaymentMode::cmdOK_Click()
{
    double amount = 0;
    // A lowered balance is paid back: the amount may be negative, but it must be one. Paid back from an account it
    // would raise the balance, so an order's payment by ACCOUNT is never negative.
    const TypedAmount::Sign sign =
        isAccountForm(text(formBox)) ? TypedAmount::Sign::NotNegative : TypedAmount::Sign::Any;
    if (!attempt(Icon::Exclamation, [&] { amount = typedAmount(amountBox, QStringLiteral("Betrag"), sign); }))
        return;
    const QString mode = getAction();
    if (mode != QLatin1String("PayOrder") && mode != QLatin1String("PayOrderOnDesk")
        && mode != QLatin1String("PayAccount"))
        return;
    bool booked = false;
    attempt(Icon::Critical, [&] { booked = book(amount); }, failureText());
    if (booked) {
        unload(true);
        return;
    }
    if (mode == QLatin1String("PayAccount") && isAccountForm(text(formBox)))
        showHint(selfPaymentText());
}

bool PaymentMode::book(double amount)
{
    const QString form = text(formBox);
    const bool special = isChecked(QStringLiteral("chkSpecialOffer"));
    modDataAccess::PaidBy by;
    by.employeeID = ModGlobal::getLoggedInEmployeeID();
    if (getAction() == QLatin1String("PayAccount")) {
        by.accountID = ModGlobal::getCurrentAccountID();
        return m_data.dbProcessPaymentForAccount(by, m_payment, amount, form, special, m_topUp);
    }
    by.orderID = m_order;
    by.userID = ModGlobal::getCurrentUserID();
    return m_data.dbProcessPaymentForOrder(by, m_payment, amount, form, special, getAction(), m_ordersChanged);
}

} // namespace cafe::admin
