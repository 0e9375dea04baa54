/*
 * Carries the cafe's general information between separator-joined records, the dialog's text boxes
 * and the engine. Filling splits each record by position and writes the pieces into the boxes that
 * recordFields() names; saving hands the boxes' texts to the engine through BackgroundCall. Both
 * tell a failure through the prompter and report it in their result. activate() and unload() put
 * up and clear the notice in panel 3.
 */
#include "admin/core/CafeInformation.h"

#include "admin/core/BackgroundCall.h"
#include "admin/core/ModGlobal.h"
#include "admin/core/StatusPanel.h"
#include "admin/core/modDataAccess.h"
#include "common/Prompter.h"
#include "common/RecordString.h"
#include "platform/EngineError.h"
#include "platform/ObjectFactory.h"

namespace cafe::admin {

namespace {

const QString informationTitle = QStringLiteral("Zorvane");

} // namespace

// The mixed spelling of txtOPeningTimeEnd is the lookup key itself and must stay the same here, in
// recordFields() and in save().
QStringList CafeInformation::tabFields(int tab)
{
    switch (tab) {
    case 1:
        return {QStringLiteral("txtCafeName"), QStringLiteral("txtOwnerName"), QStringLiteral("txtOpeningTimeStart"),
            QStringLiteral("txtOPeningTimeEnd")};
    case 2:
        return {QStringLiteral("txtPhoneNumber"), QStringLiteral("txtFaxNumber"), QStringLiteral("txtEmailAddress"),
            QStringLiteral("txtHomePage")};
    case 3:
        return {QStringLiteral("txtStreet"), QStringLiteral("txtZip"), QStringLiteral("txtCity"),
            QStringLiteral("txtCountry")};
    case 4:
        return {QStringLiteral("txtTax1"), QStringLiteral("txtTax2"), QStringLiteral("txtTax3"),
            QStringLiteral("txtTax4")};
    default:
        return {};
    }
}

// Position decides: the name at index i takes fields.at(i + 1), so txtStreet at 4 takes
// fields.at(5). The address comes before the phone here, unlike in the tabs.
QStringList CafeInformation::recordFields()
{
    return {QStringLiteral("txtCafeName"), QStringLiteral("txtOwnerName"), QStringLiteral("txtOpeningTimeStart"),
        QStringLiteral("txtOPeningTimeEnd"), QStringLiteral("txtStreet"), QStringLiteral("txtZip"),
        QStringLiteral("txtCity"), QStringLiteral("txtCountry"), QStringLiteral("txtPhoneNumber"),
        QStringLiteral("txtFaxNumber"), QStringLiteral("txtEmailAddress"), QStringLiteral("txtHomePage"),
        QStringLiteral("txtTax1"), QStringLiteral("txtTax2"), QStringLiteral("txtTax3"), QStringLiteral("txtTax4")};
}

FillOutcome CafeInformation::fillCafeInformation(const QStringList& records, FieldForm& form, Prompter& prompter)
{
    const QStringList controls = recordFields();
    for (const QString& record : records) {
        // Split from the front: the seventeenth field keeps any separators after the sixteenth.
        QStringList fields;
        QString rest = record;
        // Seventeen fields need sixteen separators; a shorter record leaves the loop early and
        // fails the size check below.
        for (int i = 0; i < 16; ++i) {
            const qsizetype at = rest.indexOf(RecordString::separator());
            if (at < 0)
                break;
            fields.append(rest.left(at));
            rest = rest.mid(at + 1);
        }
        bool whole = false;
        if (fields.size() == 16)
            fields.first().trimmed().toInt(&whole);
        if (fields.size() < 16 || !whole) {
            // Records before this one are already in the form, so after a failure the boxes can
            // hold an earlier record.
            prompter.tell(renderErrorText(), informationTitle, Icon::Critical);
            return FillOutcome::Failed;
        }
        fields.append(rest);
        for (int i = 0; i < controls.size(); ++i)
            form.setField(controls.at(i), fields.at(i + 1));
    }
    return records.isEmpty() ? FillOutcome::Empty : FillOutcome::Filled;
}

CafeInformation::CafeInformation(FieldForm& form, StatusPanel& status, Prompter& prompter, QObject* parent)
    : QObject(parent), m_form(form), m_status(status), m_prompter(prompter)
{
}

void CafeInformation::activate()
{
    m_status.setPanelText(3, activeText());
    // Read back from the panel, so the panel has to be set first.
    m_form.setField(QStringLiteral("lblMessage"), m_status.panelText(3));
}

void CafeInformation::unload()
{
    m_status.setPanelText(3, QString());
}

bool CafeInformation::save()
{
    auto t = [this](const char* control) { return m_form.field(QLatin1String(control)).toString(); };
    try {
        // run() rethrows here what the work threw, after its own hold on input has ended, so the
        // message box below can be answered.
        BackgroundCall::run([&] {
            auto engine = ObjectFactory::createDataAccess(modDataAccess::progId(), ModGlobal::getServerName());
            // The arguments go by position, and the address runs country, city, zip, street: the
            // reverse of recordFields().
            engine->createGeneralInformationAs(ModGlobal::getLoggedInSecurityLevel(), ModGlobal::getDataBasePath(),
                t("txtCafeName"), t("txtOwnerName"), t("txtOpeningTimeStart"), t("txtOPeningTimeEnd"), t("txtCountry"),
                t("txtCity"), t("txtZip"), t("txtStreet"), t("txtPhoneNumber"), t("txtFaxNumber"),
                t("txtEmailAddress"), t("txtHomePage"), t("txtTax1"), t("txtTax2"), t("txtTax3"), t("txtTax4"));
        });
    } catch (const std::exception& error) {
        m_prompter.tell(modDataAccess::shownText(error), informationTitle, Icon::Exclamation);
        return false;
    }
    return true;
}

} // namespace cafe::admin
