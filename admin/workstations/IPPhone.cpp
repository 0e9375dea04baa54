/*
 * Creates a telephone prefix with its two prices or changes the current one, depending on the
 * action the dialog was opened with. cmdOK_Click checks both prices first, then makes the engine
 * call in the background, shows what was to be told and, for a change, copies the texts into the
 * list row. The dialog closes only when all of this succeeded.
 */
#include "admin/workstations/IPPhone.h"

#include "admin/core/BackgroundCall.h"
#include "admin/core/ModGlobal.h"
#include "admin/core/modDataAccess.h"
#include "admin/lists/WorkstationGrid.h"
#include "admin/core/SourceRow.h"
#include "common/Regional.h"
#include "platform/ObjectFactory.h"

namespace cafe::admin {

namespace {
// The action chooses the caption here, the engine call in cmdOK_Click and whether the list row is
// rewritten. Under another action the caption from the constructor stays.
const QString create = QStringLiteral("CreatePhoneNumber");
const QString edit = QStringLiteral("EditPhoneNumber");
} // namespace

IPPhone::IPPhone(Services services, ListWindows& windows, QObject* parent)
    : DialogPresenter(QStringLiteral("frmIPPhone"), QStringLiteral("Vorwahlen"), services, parent),
      m_windows(windows)
{
    // Lets m_save lock and unlock the boxes; only the creating branch runs through it.
    m_save.setFreeze([this](bool frozen) { freezeFields(frozen); });
    for (const char* box : {"txtPrefix", "txtPricePerMinute", "txtProviderPricePerMinute", "txtDescription"})
        setField(QString::fromLatin1(box), QString());
}

QString IPPhone::hintText()
{
    return QStringLiteral("Sie konfigurieren jetzt den Preis einer Vorwahl für die IP Telefonie in Ihrem Cafe.");
}

void IPPhone::Form_Activate()
{
    showHint(hintText());
    if (getAction() == create)
        setCaption(QStringLiteral("Neue Vorwahl erstellen"));
    else if (getAction() == edit)
        setCaption(QStringLiteral("Vorwahl bearbeiten"));
}

void IPPhone::cmdOK_Click()
{
    const QString prefix = text(QStringLiteral("txtPrefix"));
    const QString description = text(QStringLiteral("txtDescription"));
    const bool saved = attempt(Icon::Critical, [&] {
        // The engine takes the prices as plain numbers in text; they are read here as every typed amount is.
        const QString price = Regional::numberText(
            typedAmount(QStringLiteral("txtPricePerMinute"), QStringLiteral("Kundenpreis pro Minute"),
                TypedAmount::Sign::NotNegative, TypedAmount::priceDecimals));
        // Both prices are read before the engine object is created, so a refused one sends
        // nothing.
        const QString providerPrice = Regional::numberText(
            typedAmount(QStringLiteral("txtProviderPricePerMinute"), QStringLiteral("Providerpreis pro Minute"),
                TypedAmount::Sign::NotNegative, TypedAmount::priceDecimals));
        const int level = ModGlobal::getLoggedInSecurityLevel();
        const QString path = ModGlobal::getDataBasePath();
        // The keyed save gets this object in place of the prompter; its messages come out in
        // tellNow, after the background call has returned.
        TellsAfterCall tells(&m_s.prompter);
        BackgroundCall::run([&] {
            auto engine = ObjectFactory::createDataAccess(modDataAccess::progId(), ModGlobal::getServerName());
            if (getAction() == create) {
                m_save.run(*engine, &tells, [&] {
                    engine->createPhoneNumberAs(level, path, prefix, price, providerPrice, description, m_save.key());
                    return 0;
                });
            } else if (getAction() == edit) {
                // A change names its row by id, so it goes without the key that guards a creation.
                engine->updatePhoneNumberAs(
                    level, path, ModGlobal::getCurrentPhoneNumberID(), prefix, price, providerPrice, description);
            }
        });
        tells.tellNow();
        // Shown in the list once stored.
        if (getAction() == edit)
            renderToSourceForm();
    });
    // After a failure the dialog stays open with the typed texts.
    if (saved)
        unload(true);
}

void IPPhone::renderToSourceForm()
{
    // The prices appear in the row as they were typed, not in the form sent to the engine.
    writeBackToSource(m_windows, QStringLiteral("frmPhoneNumbers"),
        {{PhoneNumberColumns::Prefix, Cell{text(QStringLiteral("txtPrefix"))}},
            {PhoneNumberColumns::PricePerMinute, Cell{text(QStringLiteral("txtPricePerMinute"))}},
            {PhoneNumberColumns::ProviderPricePerMinute, Cell{text(QStringLiteral("txtProviderPricePerMinute"))}},
            {PhoneNumberColumns::Description, Cell{text(QStringLiteral("txtDescription"))}}});
}

} // namespace cafe::admin
