/*
 * Drives the dialog that creates a payment form or changes the current one, as the action set
 * before OK decides. OK gathers the name, the security level and the database path first, then
 * makes one engine call through BackgroundCall, and unloads the dialog only when attempt returns
 * true.
 */
#include "admin/sales/NewPaymentForm.h"

#include "admin/core/BackgroundCall.h"
#include "admin/core/ModGlobal.h"
#include "admin/core/modDataAccess.h"
#include "platform/ObjectFactory.h"

namespace cafe::admin {

NewPaymentForm::NewPaymentForm(Services services, QObject* parent)
    : DialogPresenter(QStringLiteral("frmNewPaymentForm"), QStringLiteral("Neue Zahlungsart"), services, parent)
{
    m_save.setFreeze([this](bool frozen) { freezeFields(frozen); });
    setField(QStringLiteral("txtPaymentForm"), QString());
    setField(QStringLiteral("txtDescription"), QString());
}

QString NewPaymentForm::hintText()
{
    return QStringLiteral(
        "Sie bearbeiten jetzt eine Zahlungsart für Ihr Cafe. Klicken Sie auf Speichern wenn Sie damit fertig sind.");
}

void NewPaymentForm::cmdOK_Click()
{
    // The description is taken as it stands, with no check here; the name goes through typedName
    // inside attempt.
    const QString description = text(QStringLiteral("txtDescription"));
    const bool saved = attempt(Icon::Critical, [&] {
        const QString name = typedName(QStringLiteral("txtPaymentForm"), QStringLiteral("Zahlungsart"));
        const int level = ModGlobal::getLoggedInSecurityLevel();
        const QString path = ModGlobal::getDataBasePath();
        TellsAfterCall tells(&m_s.prompter);
        BackgroundCall::run([&] {
            auto engine = ObjectFactory::createDataAccess(modDataAccess::progId(), ModGlobal::getServerName());
            if (getAction() == QLatin1String("CreatePaymentForm")) {
                // Only the creation runs under the key: sent twice it would meet its own name as
                // taken, while a repeated update just writes the same texts to the same ID.
                m_save.run(*engine, &tells, [&] {
                    engine->createPaymentFormAs(level, path, name, description, m_save.key());
                    return 0;
                });
            } else if (getAction() == QLatin1String("EditPaymentForm")) {
                engine->updatePaymentFormAs(level, path, ModGlobal::getCurrentPaymentFormID(), name, description);
            }
        });
        tells.tellNow();
    });
    if (saved)
        unload(true);
}

} // namespace cafe::admin
