#pragma once

#include "admin/core/DialogPresenter.h"
#include "admin/core/KeyedWrite.h"

namespace cafe::admin {

class modOperations;

// frmNewUser: creates a customer, changes one, or turns a guest into a regular customer, and leads on to the
// customer's account. The twelve boxes are free text, handed to the engine as typed.
class NewUser final : public DialogPresenter {
    Q_OBJECT
public:
    NewUser(Services services, modOperations& operations, QObject* parent = nullptr);

    static QString hintText();
    // The twelve boxes in the engine's order: first, last, birth, gender, country, city, zip, street, phone,
    // mobile, e-mail, home page.
    static QStringList engineOrder();

    void Form_Activate() override;
    Q_INVOKABLE void cmdOK_Click();
    Q_INVOKABLE void cmdCancel_Click() { unload(); }

protected:
    void onChange(const QString& control) override;
    void Form_Unload() override { clearHint(); }

private:
    void TabStrip_Click();
    QStringList values() const;
    void create();
    void edit();
    void convert();
    // The proposed name and password into the account editor, which is loaded for it.
    void proposeAccount(EditorDialog& editor) const;

    // The new customer's key from the dialog's opening on: OK again after a lost answer stores no second one.
    KeyedWrite m_save;
    modOperations& m_operations;
};

} // namespace cafe::admin
