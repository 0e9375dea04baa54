/*
 * Carries out the employee's choice of an account for a customer just stored. cmdOK_Click reads
 * the option fields and passes control to one method for each option, which closes this dialog and
 * the customer editor through closeBoth and, where an account is wanted, goes on to the account
 * editor or the list of free accounts. Database work runs in BackgroundCall inside attempt, which
 * tells a failure and returns false. Whatever is needed from the customer editor must be read
 * before closeBoth.
 */
#include "admin/customers/AccountCreation.h"

#include "admin/core/AdminSettings.h"
#include "admin/core/BackgroundCall.h"
#include "admin/core/StatusPanel.h"
#include "admin/core/ModGlobal.h"
#include "admin/core/modDataAccess.h"
#include "admin/core/modGeneral.h"
#include "admin/core/modOperations.h"
#include "admin/customers/AccountProposal.h"
#include "platform/ObjectFactory.h"
#include "platform/FailureMessage.h"

#include <stdexcept>

namespace cafe::admin {

namespace {

const QString customerEditor = QStringLiteral("frmNewUser");

} // namespace

AccountCreation::AccountCreation(
    Services services, modOperations& operations, modGeneral& general, QObject* parent)
    : DialogPresenter(QStringLiteral("frmAccountCreation"), QStringLiteral("Account anlegen"), services, parent),
      m_operations(operations),
      m_general(general)
{
    setField(QStringLiteral("lblMessage"),
        QStringLiteral("Der User wurde angelegt. Wählen Sie eine Option um diesen User ein Account zuzuweisen."));
    // All four options get a value here, so exactly one is set when the dialog opens.
    setField(QStringLiteral("optNewAccount"), true);
    for (const char* option : {"optAssignAccount", "optRandomAccount", "optNoAccount"})
        setField(QString::fromLatin1(option), false);
}

QString AccountCreation::hintText()
{
    return QStringLiteral("Sie sind dabei ein Account anzulegen. Wählen Sie die gewünschte Option.");
}

void AccountCreation::Form_Activate()
{
    m_s.status.setPanelText(3, hintText());
}

void AccountCreation::cmdOK_Click()
{
    // With no option set none of the branches runs and the dialog stays open.
    if (isChecked(QStringLiteral("optNoAccount")))
        closeBoth();
    else if (isChecked(QStringLiteral("optNewAccount")))
        newAccount();
    else if (isChecked(QStringLiteral("optRandomAccount")))
        randomAccount();
    else if (isChecked(QStringLiteral("optAssignAccount")))
        assignAccount();
}

void AccountCreation::closeBoth()
{
    // m_s is still used after this call, so the object has to outlive its own unload.
    unload(true);
    if (m_s.dialogs)
        m_s.dialogs->unload(customerEditor);
}

void AccountCreation::openAccountEditor(const QString& userName)
{
    // Without a dialogs service nothing is opened. Otherwise name and default password are in the
    // editor's fields before addAccount is called.
    if (!m_s.dialogs)
        return;
    EditorDialog& editor = m_s.dialogs->dialog(QStringLiteral("frmNewAccount"));
    editor.setField(QStringLiteral("txtUserName"), userName);
    editor.setField(QStringLiteral("txtPassWord"), AdminSettings::readDefaultPassword());
    m_operations.addAccount();
}

void AccountCreation::newAccount()
{
    QString first, last;
    // Copied while the editor is still open. If it is not found, both names stay empty and the
    // proposal is built from empty names.
    if (EditorDialog* customer = m_s.dialogs ? m_s.dialogs->find(customerEditor) : nullptr) {
        first = customer->field(QStringLiteral("txtFirstName")).toString();
        last = customer->field(QStringLiteral("txtLastName")).toString();
    }
    closeBoth();
    // Both windows are already closed here, so a failed lookup leaves only its message.
    attempt(Icon::Critical, [&] { openAccountEditor(freeProposedUserName(first, last)); });
}

void AccountCreation::randomAccount()
{
    closeBoth();
    attempt(Icon::Critical, [&] {
        QString userName;
        {
            BackgroundCall::run([&] {
                auto engine = ObjectFactory::createDataAccess(modDataAccess::progId(), ModGlobal::getServerName());
                const QString path = ModGlobal::getDataBasePath();
                for (int draw = 0;; ++draw) {
                    // The names run out at 9999 guests: the draw ends rather than spinning for good.
                    if (draw == 1000)
                        throw ToldFailure(modOperations::noFreeNameText());
                    // The first name the database does not hold ends the loop. At most 1000 names
                    // are checked, draws 0 to 999.
                    userName = modOperations::makeGuestAccountName();
                    if (!engine->existsAccount(path, userName))
                        break;
                }
            });
        }
        openAccountEditor(userName);
    });
}

void AccountCreation::assignAccount()
{
    // Counted before anything closes, unlike in the other options: after a failure or a count of 0
    // the dialog stays open for another choice.
    int free = 0;
    if (!attempt(Icon::Critical, [&] {
            BackgroundCall::run([&] {
                auto engine = ObjectFactory::createDataAccess(modDataAccess::progId(), ModGlobal::getServerName());
                free = engine->countFreeAccounts(ModGlobal::getDataBasePath());
            });
        }))
        return;
    if (free == 0) {
        tell(noFreeAccountsText(), Icon::Exclamation);
        return;
    }
    closeBoth();
    // This text is the mode that AccountsWindow::cmdOK_Click compares with before it assigns the
    // chosen account.
    m_general.showFreeAccounts(QStringLiteral("AssignAccount"));
}

} // namespace cafe::admin
