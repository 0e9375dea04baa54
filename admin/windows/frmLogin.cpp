/*
 * Passes what is typed into the login dialog to the presenter and leaves the outcome to it: OK
 * submits both texts as they stand, while Cancel and reject() end in the same cancel(). The user
 * name field gets the focus on each show and whenever the presenter asks for it.
 */
#include "admin/windows/frmLogin.h"

#include "admin/core/LoginPresenter.h"
#include "ui_frmLogin.h"

#include <QEvent>

namespace cafe::admin {

frmLogin::frmLogin(LoginPresenter& presenter, QWidget* parent)
    : QDialog(parent), m_ui(std::make_unique<Ui::frmLogin>()), m_presenter(presenter)
{
    m_ui->setupUi(this);
    setWindowTitle(LoginPresenter::caption());

    m_ui->txtUserName->installEventFilter(this);
    m_ui->txtPassword->installEventFilter(this);

    connect(m_ui->cmdOK, &QPushButton::clicked, this,
        [this] { m_presenter.submit(m_ui->txtUserName->text(), m_ui->txtPassword->text()); });
    connect(m_ui->cmdCancel, &QPushButton::clicked, this, [this] { m_presenter.cancel(); });
    connect(&m_presenter, &LoginPresenter::focusUserName, this, &frmLogin::focusUserName);
}

frmLogin::~frmLogin() = default;

void frmLogin::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    focusUserName();
}

void frmLogin::focusUserName()
{
    m_ui->txtUserName->setFocus(Qt::OtherFocusReason);
    m_ui->txtUserName->selectAll();
}

bool frmLogin::eventFilter(QObject* watched, QEvent* event)
{
    // Both fields select their whole text when they get the focus (after the click has placed the cursor).
    if (event->type() == QEvent::FocusIn) {
        // The edit is the receiver of the queued call, so a call still waiting when it is
        // destroyed is dropped.
        if (auto* edit = qobject_cast<QLineEdit*>(watched))
            QMetaObject::invokeMethod(edit, &QLineEdit::selectAll, Qt::QueuedConnection);
    }
    return QDialog::eventFilter(watched, event);
}

// Escape lands here too; QDialog::reject() is not called, so this method itself does not close the
// dialog.
void frmLogin::reject()
{
    m_presenter.cancel();
}

} // namespace cafe::admin
