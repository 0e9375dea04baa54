/*
 * Builds the lock window in code and leaves the decision to unlock to the presenter. Each showing
 * calls Form_Activate, and OK hands over the password as typed. The presenter answers by signal:
 * selectPassword puts the user back in the box, unloaded ends the window. Until it reports itself
 * unloaded, close events are refused.
 */
#include "admin/windows/frmUnlockApplication.h"

#include "admin/core/UnlockApplication.h"
#include "admin/windows/Pictures.h"
#include "platform/keptwindow/KeptWindow.h"

#include <QCloseEvent>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace cafe::admin {

// CustomizeWindowHint drops the default title bar buttons, and only the title is added back.
frmUnlockApplication::frmUnlockApplication(UnlockApplication& presenter, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint), m_presenter(presenter)
{
    setObjectName(QStringLiteral("frmUnlockApplication"));
    setWindowTitle(QStringLiteral("Applikation ist gesperrt"));
    setWindowModality(Qt::ApplicationModal);

    QLabel* message = nullptr;
    // infoHeader hands the label back through its second argument, which has to be set by the next
    // line.
    QHBoxLayout* header = infoHeader(this, &message);
    message->setText(UnlockApplication::lockedText());

    auto* frame = new QGroupBox(QStringLiteral("Login Information"), this);
    frame->setObjectName(QStringLiteral("Frame1"));
    auto* userName = new QLineEdit(m_presenter.txtUserName(), frame);
    userName->setObjectName(QStringLiteral("txtUserName"));
    // The name is only shown; being disabled, the box takes no focus, which leaves the password as
    // the one entry.
    userName->setEnabled(false);
    m_password = new QLineEdit(frame);
    m_password->setObjectName(QStringLiteral("txtPassword"));
    m_password->setEchoMode(QLineEdit::Password);
    auto* userLabel = new QLabel(QStringLiteral("&User Name"), frame);
    userLabel->setObjectName(QStringLiteral("lblLabels"));
    userLabel->setBuddy(userName);
    auto* passwordLabel = new QLabel(QStringLiteral("&Passwort"), frame);
    passwordLabel->setObjectName(QStringLiteral("lblLabels"));
    passwordLabel->setBuddy(m_password);
    auto* form = new QFormLayout(frame);
    form->addRow(userLabel, userName);
    form->addRow(passwordLabel, m_password);

    auto* ok = new QPushButton(QStringLiteral("&OK"), this);
    ok->setObjectName(QStringLiteral("cmdOK"));
    // Return in the password box presses OK through QDialog's own key handling, which this class
    // leaves as it is.
    ok->setDefault(true);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ok);

    auto* layout = new QVBoxLayout(this);
    // No side margins here, so that the 420 wide topic label spans the fixed width of 420; the
    // body below brings its own 10 on each side.
    layout->setContentsMargins(0, 0, 0, 8);
    layout->addWidget(topicLabel(this, 420));
    auto* body = new QVBoxLayout;
    body->setContentsMargins(10, 4, 10, 0);
    body->addLayout(header);
    body->addWidget(frame);
    body->addLayout(buttons);
    layout->addLayout(body);
    setFixedSize(420, 230);

    m_password->installEventFilter(this);
    connect(ok, &QPushButton::clicked, this, [this] { m_presenter.cmdOK_Click(m_password->text()); });
    connect(&m_presenter, &UnlockApplication::selectPassword, this, &frmUnlockApplication::selectPassword);
    connect(&m_presenter, &UnlockApplication::unloaded, this, [this] { endKeepingWindow(*this, QDialog::Accepted); });
}

void frmUnlockApplication::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Runs at every show event, not just the first.
    m_presenter.Form_Activate();
}

void frmUnlockApplication::closeEvent(QCloseEvent* event)
{
    // QDialog::closeEvent is not called: it relies on reject() to hide the window, and reject() is
    // empty here, so it would refuse the close even after unloading.
    if (!m_presenter.isUnloaded())
        event->ignore();
}

bool frmUnlockApplication::eventFilter(QObject* watched, QEvent* event)
{
    // The whole password is selected whenever the box gets the focus, after the click has placed the cursor.
    if (watched == m_password && event->type() == QEvent::FocusIn)
        QTimer::singleShot(0, m_password, [this] { m_password->selectAll(); });
    // The filter only watches; the focus event still reaches the box.
    return QDialog::eventFilter(watched, event);
}

void frmUnlockApplication::selectPassword()
{
    // After a click on OK this brings the focus back. After Return the box still has it and no
    // FocusIn follows, so the selection is also made directly, and the next typing replaces the
    // old entry.
    m_password->setFocus(Qt::OtherFocusReason);
    m_password->selectAll();
}

} // namespace cafe::admin
