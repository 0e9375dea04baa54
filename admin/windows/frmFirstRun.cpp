#include "admin/windows/frmFirstRun.h"

#include "admin/core/FirstRunPresenter.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace cafe::admin {

namespace {

QLineEdit* edit(const char* name, QWidget* parent)
{
    auto* e = new QLineEdit(parent);
    e->setObjectName(QLatin1String(name));
    return e;
}

QLabel* label(const QString& text, const char* name, QWidget* buddy, QWidget* parent)
{
    auto* l = new QLabel(text, parent);
    l->setObjectName(QLatin1String(name));
    l->setBuddy(buddy);
    return l;
}

} // namespace

frmFirstRun::frmFirstRun(FirstRunPresenter& presenter, QWidget* parent) : QDialog(parent), m_presenter(presenter)
{
    setObjectName(QStringLiteral("frmFirstRun"));
    setWindowTitle(FirstRunPresenter::caption());
    m_presenter.load();

    auto* message = new QLabel(
        QStringLiteral("Sollten Sie Zorvane gerade installiert haben, so geben Sie bitte Datenbank, Namen dieses "
                       "Computers, sowie die Informationen über den zukünftigen Softwareadministrator an. Wenn Sie "
                       "Zorvane schon erfolgreich gestartet und verwendet haben, dann ist diese Warnung ein Hinweis, "
                       "dass keine Verbindung zur Datenbank aufgebaut werden konnte. In diesem Fall überprüfen Sie "
                       "bitte ob der Datenbankserver erreichbar ist."),
        this);
    message->setObjectName(QStringLiteral("lblMessage"));
    message->setWordWrap(true);

    auto* frame1 = new QGroupBox(QStringLiteral("Datenbank und Server Konfiguration"), this);
    frame1->setObjectName(QStringLiteral("Frame1"));
    m_dataBaseName = edit("txtDataBaseName", frame1);
    m_dataBaseName->setText(m_presenter.proposedDataBaseName());
    auto* browse = new QPushButton(QStringLiteral("..."), frame1);
    browse->setObjectName(QStringLiteral("cmdBrowse"));
    m_serverName = edit("txtServerName", frame1);
    m_serverName->setText(m_presenter.serverName());
    m_serverName->setEnabled(false);
    auto* test = new QPushButton(QStringLiteral("&Verbindung Testen"), frame1);
    test->setObjectName(QStringLiteral("cmdTestConnection"));
    auto* pathRow = new QHBoxLayout;
    pathRow->addWidget(m_dataBaseName, 1);
    pathRow->addWidget(browse);
    auto* form1 = new QFormLayout(frame1);
    form1->addRow(label(QStringLiteral("Datenbank"), "lblDataBaseName", m_dataBaseName, frame1), pathRow);
    form1->addRow(label(QStringLiteral("Lokaler Computername"), "lblServerName", m_serverName, frame1), m_serverName);
    form1->addRow(QString(), test);

    auto* frame2 = new QGroupBox(QStringLiteral("Administrator Account"), this);
    frame2->setObjectName(QStringLiteral("Frame2"));
    m_createAdmin = new QCheckBox(QStringLiteral("Administrator Account erstellen"), frame2);
    m_createAdmin->setObjectName(QStringLiteral("chkCreateAdmin"));
    m_firstName = edit("txtFirstName", frame2);
    m_lastName = edit("txtLastName", frame2);
    m_password = edit("txtPassword", frame2);
    m_password->setEchoMode(QLineEdit::Password);
    m_passwordConfirm = edit("txtPasswordConfirm", frame2);
    m_passwordConfirm->setEchoMode(QLineEdit::Password);
    auto* form2 = new QFormLayout(frame2);
    form2->addRow(m_createAdmin);
    form2->addRow(label(QStringLiteral("Vorname"), "lblFirstName", m_firstName, frame2), m_firstName);
    form2->addRow(label(QStringLiteral("Nachname"), "lblLastName", m_lastName, frame2), m_lastName);
    form2->addRow(label(QStringLiteral("Passwort"), "lblPassword", m_password, frame2), m_password);
    form2->addRow(label(QStringLiteral("Passwort bestätigen"), "lblPasswordConfirm", m_passwordConfirm, frame2),
        m_passwordConfirm);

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
    layout->addWidget(frame1);
    layout->addWidget(frame2);
    layout->addLayout(buttons);
    resize(560, sizeHint().height());

    connect(browse, &QPushButton::clicked, this, [this] {
        if (const auto chosen = m_presenter.browse(m_dataBaseName->text()))
            m_dataBaseName->setText(*chosen);
    });
    connect(test, &QPushButton::clicked, this, [this] { m_presenter.testConnection(m_dataBaseName->text()); });
    connect(ok, &QPushButton::clicked, this, [this] {
        FirstRunInput input;
        input.dataBaseName = m_dataBaseName->text();
        input.serverName = m_serverName->text();
        input.createAdmin = m_createAdmin->isChecked();
        input.firstName = m_firstName->text();
        input.lastName = m_lastName->text();
        input.password = m_password->text();
        input.passwordConfirm = m_passwordConfirm->text();
        m_presenter.save(input);
    });
    connect(cancel, &QPushButton::clicked, this, [this] { m_presenter.cancel(); });
}

void frmFirstRun::reject()
{
    m_presenter.cancel();
}

} // namespace cafe::admin
