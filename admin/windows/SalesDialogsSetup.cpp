#include "admin/windows/SalesDialogsSetup.h"

#include "admin/lists/SalesLists.h"
#include "admin/windows/CounterMain.h"
#include "admin/windows/CounterOperations.h"
#include "admin/windows/FormDialog.h"
#include "admin/windows/frmMain.h"
#include "admin/windows/frmNewPaymentForm.h"

namespace cafe::admin {

SalesDialogsSetup::SalesDialogsSetup(CounterMain& counter, CounterOperations& operations, Prompter& prompter,
                                     QObject* parent)
    : QObject(parent)
{
    QWidget* main = &counter.window();
    ProgramDialogs& dialogs = operations.dialogs();
    const DialogPresenter::Services services{prompter, counter.presenter(), &dialogs};

    registerFormDialog<frmNewPaymentForm, NewPaymentForm>(dialogs, QStringLiteral("frmNewPaymentForm"), main,
        [services] { return std::make_unique<NewPaymentForm>(services); });
    operations.fillers().setFiller(QStringLiteral("fillPaymentForm"),
        [&counter](const QStringList& records, EditorDialog& dialog) {
            return fillPaymentForm(records, dialog, counter.listRenderers().services());
        });
}

} // namespace cafe::admin
