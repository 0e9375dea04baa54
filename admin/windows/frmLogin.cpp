#include "admin/windows/frmLogin.h"

#include "admin/core/LoginPresenter.h"

#include <QEvent>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace cafe::admin {

frmLogin::frmLogin(LoginPresenter& presenter, QWidget* parent) : QDialog(parent), m_presenter(presenter)
{
    setObjectName(QStringLiteral("frmLogin"));
    setWindowTitle(LoginPresenter::caption());

    auto* message = new QLabel(QStringLiteral("Willkommen bei Zorvane. Bitte melden Sie sich an."), this);
    message->setObjectName(QStringLiteral("lblMessage"));

    auto* frame = new QGroupBox(QStringLiteral("Login Information"), this);
    frame->setObjectName(QStringLiteral("Frame1"));
    m_userName = new QLineEdit(QStringLiteral("Vorname.Nachname"), frame);
    m_userName->setObjectName(QStringLiteral("txtUserName"));
    m_password = new QLineEdit(frame);
    m_password->setObjectName(QStringLiteral("txtPassword"));
    m_password->setEchoMode(QLineEdit::Password);
    auto* userLabel = new QLabel(QStringLiteral("&User Name"), frame);
    userLabel->setObjectName(QStringLiteral("lblUserName"));
    userLabel->setBuddy(m_userName);
    auto* passwordLabel = new QLabel(QStringLiteral("&Passwort"), frame);
    passwordLabel->setObjectName(QStringLiteral("lblPassword"));
    passwordLabel->setBuddy(m_password);
    auto* form = new QFormLayout(frame);
    form->addRow(userLabel, m_userName);
    form->addRow(passwordLabel, m_password);

    auto* ok = new QPushButton(QStringLiteral("&OK"), this);
    ok->setObjectName(QStringLiteral("cmdOK"));
    ok->setDefault(true);
    auto* cancel = new QPushButton(QStringLiteral("&Abbrechen"), this);
    cancel->setObjectName(QStringLiteral("cmdCancel"));
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(cancel);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(message);
    layout->addWidget(frame);
    layout->addLayout(buttons);
    setMinimumWidth(380);

    m_userName->installEventFilter(this);
    m_password->installEventFilter(this);

    connect(ok, &QPushButton::clicked, this, [this] { m_presenter.submit(m_userName->text(), m_password->text()); });
    connect(cancel, &QPushButton::clicked, this, [this] { m_presenter.cancel(); });
    connect(&m_presenter, &LoginPresenter::focusUserName, this, &frmLogin::focusUserName);
}

void frmLogin::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    focusUserName();
}

void frmLogin::focusUserName()
{
    m_userName->setFocus(Qt::OtherFocusReason);
    m_userName->selectAll();
}

bool frmLogin::eventFilter(QObject* watched, QEvent* event)
{
    // Both fields select their whole text when they get the focus (after the click has placed the cursor).
    if (event->type() == QEvent::FocusIn) {
        if (auto* edit = qobject_cast<QLineEdit*>(watched))
            QMetaObject::invokeMethod(edit, &QLineEdit::selectAll, Qt::QueuedConnection);
    }
    return QDialog::eventFilter(watched, event);
}

void frmLogin::reject()
{
    m_presenter.cancel();
}

} // namespace cafe::admin
