#pragma once

#include "admin/core/DialogPresenter.h"
#include "admin/core/FieldForm.h"

#include <QStringList>

namespace cafe::admin {

// A dialog's fields with what some fillers write beyond values: a combo box's list and a frame's visibility.
class DialogForm : public FieldForm {
public:
    // Clears the list of the combo box and adds the items in order; its edit text stays.
    virtual void setItems(const QString& control, const QStringList& items) = 0;
    virtual void setShown(const QString& control, bool shown) = 0;
};

// frmNewAccount as fillAccount writes it.
class AccountForm : public DialogForm {
public:
    // The amount already on the account, the base of the booking and of the payment difference.
    virtual void setLoadedAmount(double amount) = 0;
    // The account's stored rate per minute, which the form derives again only from shown minutes.
    virtual void setLoadedRate(double rate) { Q_UNUSED(rate); }
};

// A dialog's presenter as the fillers' form: lists and frames go to its controls.
class PresenterForm : public AccountForm {
public:
    explicit PresenterForm(DialogPresenter& presenter) : m_p(presenter) {}
    void setField(const QString& control, const QVariant& value) override { m_p.setField(control, value); }
    QVariant field(const QString& control) const override { return m_p.field(control); }
    void setItems(const QString& control, const QStringList& items) override { m_p.setItems(control, items); }
    void setShown(const QString& control, bool shown) override { m_p.setControlVisible(control, shown); }
    void setLoadedAmount(double amount) override { m_p.setLoadedAmount(amount); }
    void setLoadedRate(double rate) override { m_p.setLoadedRate(rate); }

private:
    DialogPresenter& m_p;
};

} // namespace cafe::admin
