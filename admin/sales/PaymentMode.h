#pragma once

#include "admin/core/DialogPresenter.h"
#include "admin/core/KeyedWrite.h"

namespace cafe::admin {

class modDataAccess;

// frmPaymentMode "Zahlungsart": books the amount its opener hands in, for an order ("PayOrder",
// "PayOrderOnDesk") or a top-up ("PayAccount"), with the payment form in the combo box. Cancel, Esc and the close
// box leave it in every mode until a booking succeeds, so that a customer who walks away does not lock the cashier
// in; a top-up is stored only by its booking, together with it, so the dialog left without one leaves the account
// as it was, and an order stays unpaid.
class PaymentMode final : public DialogPresenter {
    Q_OBJECT
public:
    // `ordersChanged` is told after an order's payment.
    PaymentMode(Services services, modDataAccess& data, std::function<void()> ordersChanged, QObject* parent = nullptr);

    static QString hintText();
    static QString failureText();
    // Why a top-up cannot be paid with ACCOUNT, and where a payment form to pay it with is made.
    static QString selfPaymentText();

    void Form_Activate() override;
    void setTopUp(TopUpInPayment* topUp) override { m_topUp = topUp; }
    void setPaidOrder(int order) override { m_order = order; }
    Q_INVOKABLE void cmdOK_Click();
    Q_INVOKABLE void cmdSetDefault_Click();
    Q_INVOKABLE void chkSpecialOffer_Click();
    Q_INVOKABLE void cmdCancel_Click() { unload(); }

protected:
    void Form_Unload() override { clearHint(); }

private:
    bool book(double amount);

    // A payment is keyed by this dialog alone: a second dialog for the same order is a new payment, which the engine
    // refuses for a paid order, and never the first dialog's payment told as its own.
    modDataAccess& m_data;
    KeyedWrite m_payment;
    std::function<void()> m_ordersChanged;
    // The top-up this payment books, while its editor waits for it.
    TopUpInPayment* m_topUp = nullptr;
    // The order an order's payment books, as its opener handed it in.
    int m_order = 0;
};

} // namespace cafe::admin
