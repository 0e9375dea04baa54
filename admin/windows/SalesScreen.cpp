/*
 * Runs the sales windows modally, by two routes. A list window is wrapped in a dialog, run and
 * unloaded within one showModal() call. A field dialog is made by dialog(), which leaves the
 * caller time to fill it, and is then run and deleted by showDialogModal(). Both routes pass
 * through exec(), which gives the onModalShown hook its turn. m_loaded holds only the field
 * dialogs.
 */
#include "admin/windows/SalesScreen.h"

#include "admin/core/ListWindow.h"
#include "admin/windows/frmListWindow.h"

#include <QGuiApplication>
#include <QMetaObject>
#include <QVBoxLayout>

namespace cafe::admin {

QString SalesScreen::designCaption(const QString& formName)
{
    if (formName == QLatin1String("frmProgressiveRate"))
        return QStringLiteral("Progressiver Stundensatz (Flat Accounts)");
    if (formName == QLatin1String("frmPayments"))
        return QStringLiteral("Zahlungen");
    return {};
}

SalesScreen::SalesScreen(ListWindows& windows, QWidget* parent) : m_windows(windows), m_parent(parent) {}

SalesScreen::~SalesScreen()
{
    // A dialog already deleted by its parent reads as null here, so it is not deleted twice.
    for (const QPointer<QDialog>& dialog : std::as_const(m_loaded))
        delete dialog.data();
}

void SalesScreen::registerDialog(const QString& formName, DialogFactory factory)
{
    m_factories.insert(formName, std::move(factory));
}

void SalesScreen::registerListDialog(const QString& formName, ListDialogFactory factory)
{
    m_listFactories.insert(formName, std::move(factory));
}

QDialog* SalesScreen::makeListDialog(const QString& formName, ListWindow& window, QWidget* parent) const
{
    // value() returns an empty function for an unknown name, which becomes a null result instead
    // of a failing call.
    const ListDialogFactory factory = m_listFactories.value(formName);
    return factory ? factory(window, parent) : nullptr;
}

QDialog* SalesScreen::makeOrdersOnDesk(OrdersOnDesk& window, QWidget* parent) const
{
    return m_ordersOnDesk ? m_ordersOnDesk(window, parent) : nullptr;
}

int SalesScreen::exec(QDialog& dialog)
{
    // dialog.exec() blocks, so the hook is queued beforehand and runs inside the dialog's own
    // event loop. With the dialog as context, the call is dropped if the dialog is destroyed
    // first.
    if (onModalShown)
        QMetaObject::invokeMethod(&dialog, [this, &dialog] { onModalShown(dialog); }, Qt::QueuedConnection);
    return dialog.exec();
}

void SalesScreen::showModal(ListWindow& window)
{
    // Copied at the start because the name is still needed for the unload, when the window itself
    // may be gone.
    const QString formName = window.formName();
    if (m_listFactories.contains(formName)) {
        // Guarded because the dialog can be destroyed while its loop runs, for instance along with
        // its parent. It is deleted before the unload, as it was made with a reference to the
        // window.
        QPointer<QDialog> dialog = makeListDialog(formName, window, m_parent);
        exec(*dialog);
        delete dialog.data();
        m_windows.unload(formName);
        return;
    }
    {
        // The list window as a dialog of its own: an MDI child cannot be modal.
        QDialog dialog(m_parent);
        dialog.setObjectName(formName + QStringLiteral("Dialog"));
        dialog.setWindowTitle(window.caption().isEmpty() ? designCaption(formName) : window.caption());
        auto* layout = new QVBoxLayout(&dialog);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(new frmListWindow(window, &dialog));
        dialog.resize(900, 420);
        QObject::connect(&window, &ListWindow::captionChanged, &dialog, &QWidget::setWindowTitle);
        // If the list window is destroyed during the run, the dialog closes instead of staying
        // open over a missing window.
        QObject::connect(&window, &QObject::destroyed, &dialog, &QDialog::reject);
        exec(dialog);
    }
    m_windows.unload(formName);
}

void SalesScreen::showModal(OrdersOnDesk& window)
{
    if (!m_ordersOnDesk)
        return;
    // Only the dialog is deleted here; the OrdersOnDesk object stays with the caller and nothing
    // is unloaded.
    std::unique_ptr<QDialog> dialog(makeOrdersOnDesk(window, m_parent));
    exec(*dialog);
}

FieldForm* SalesScreen::dialog(const QString& formName)
{
    if (QDialog* loaded = m_loaded.value(formName))
        return dynamic_cast<FieldForm*>(loaded);
    const DialogFactory factory = m_factories.value(formName);
    if (!factory)
        return nullptr;
    QDialog* made = factory(m_parent);
    // A dialog that is not also a FieldForm cannot be returned to the caller, so it is deleted and
    // never recorded.
    auto* form = dynamic_cast<FieldForm*>(made);
    if (!form) {
        delete made;
        return nullptr;
    }
    m_loaded.insert(formName, made);
    return form;
}

void SalesScreen::showDialogModal(const QString& formName)
{
    // Does nothing unless dialog() has made the form before.
    QPointer<QDialog> dialog = m_loaded.value(formName);
    if (!dialog)
        return;
    exec(*dialog);
    // Removed only after the run, so dialog() returns this same form while it is open.
    m_loaded.remove(formName);
    delete dialog.data();
}

void SalesScreen::setHourglass(bool on)
{
    // Qt stacks override cursors, so each call with true needs its own call with false: two on and
    // one off leave the wait cursor showing.
    if (on)
        QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    else
        QGuiApplication::restoreOverrideCursor();
}

} // namespace cafe::admin
