#include "admin/windows/frmTouristAccount.h"

#include "admin/core/TouristAccount.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace cafe::admin {

frmTouristAccount::frmTouristAccount(TouristAccountDialog& presenter, QWidget* parent)
    : QDialog(parent), m_presenter(presenter)
{
    setObjectName(TouristAccountDialog::formNameText());
    setWindowTitle(presenter.caption());
    setModal(true);

    auto* info = new QWidget(this);
    info->setObjectName(QStringLiteral("PicInfo"));
    info->setAutoFillBackground(true);
    QPalette pal = info->palette();
    pal.setColor(QPalette::Window, QColor(0xFF, 0xFF, 0xFF));
    info->setPalette(pal);
    auto* topic = new QLabel(info);
    topic->setObjectName(QStringLiteral("PicTopic"));
    topic->setText(QStringLiteral("\u2709"));
    QFont topicFont = topic->font();
    topicFont.setPointSize(22);
    topic->setFont(topicFont);
    m_message = new QLabel(info);
    m_message->setObjectName(QStringLiteral("lblMessage"));
    m_message->setWordWrap(true);
    auto* infoLayout = new QHBoxLayout(info);
    infoLayout->addWidget(topic);
    infoLayout->addWidget(m_message, 1);

    auto* amount = text("txtAccountAmount");
    amount->setAlignment(Qt::AlignRight);
    QFont big = amount->font();
    big.setPointSize(18);
    amount->setFont(big);
    auto* userName = text("txtUserName");
    auto* password = text("txtPassword");
    auto* expiry = text("txtExpiryDate");
    expiry->setReadOnly(true);
    auto* rootCafe = text("txtRootCafe");
    rootCafe->setReadOnly(true);

    auto label = [this](const char* name, const QString& caption) {
        auto* l = new QLabel(caption, this);
        l->setObjectName(QString::fromLatin1(name));
        return l;
    };
    auto* form = new QFormLayout;
    form->addRow(label("Label1", QStringLiteral("Betrag")), amount);
    form->addRow(label("Label3", QStringLiteral("Username")), userName);
    form->addRow(label("Label4", QStringLiteral("Passwort")), password);
    form->addRow(label("Label2", QStringLiteral("Ablaufdatum")), expiry);
    form->addRow(label("Label12", QStringLiteral("Stammlokal")), rootCafe);

    auto check = [this](const char* name, const QString& caption) {
        auto* c = new QCheckBox(caption, this);
        c->setObjectName(QString::fromLatin1(name));
        m_checks.insert(c->objectName(), c);
        connect(c, &QCheckBox::toggled, this, [this, c](bool on) {
            if (!m_refreshing)
                m_presenter.setField(c->objectName(), on);
        });
        return c;
    };
    auto* checks = new QVBoxLayout;
    checks->addWidget(check("chkEnabled", QStringLiteral("Account ist aktiv")));
    checks->addWidget(check("chkAllowPhoneCalls", QStringLiteral("User darf Telefonanrufe starten")));
    checks->addWidget(check("chkPrintInfo", QStringLiteral("Informationen Drucken")));
    checks->addWidget(check("chkPrintLogo", QStringLiteral("Logo Drucken")));

    auto* ok = new QPushButton(QStringLiteral("&OK"), this);
    ok->setObjectName(QStringLiteral("cmdOK"));
    ok->setAutoDefault(false);
    auto* cancel = new QPushButton(QStringLiteral("&Abbrechen"), this);
    cancel->setObjectName(QStringLiteral("cmdCancel"));
    cancel->setAutoDefault(false);
    connect(ok, &QPushButton::clicked, this, [this] { m_presenter.cmdOK_Click(); });
    connect(cancel, &QPushButton::clicked, this, [this] { m_presenter.cmdCancel_Click(); });
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(cancel);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 8);
    layout->addWidget(info);
    auto* body = new QVBoxLayout;
    body->setContentsMargins(12, 8, 12, 0);
    body->addLayout(form);
    body->addLayout(checks);
    body->addLayout(buttons);
    layout->addLayout(body);

    setTabOrder(amount, userName);
    setTabOrder(userName, password);
    connect(&m_presenter, &TouristAccountDialog::changed, this, &frmTouristAccount::refresh);
    connect(&m_presenter, &TouristAccountDialog::showRequested, this, [this](bool modal) {
        refresh();
        if (modal) {
            if (!isVisible())
                exec();
        } else {
            show();
        }
    });
    connect(&m_presenter, &TouristAccountDialog::hideRequested, this, [this] { done(QDialog::Accepted); });
    connect(this, &QDialog::rejected, this, [this] {
        if (m_presenter.isVisible())
            m_presenter.Form_Close();
    });
    resize(380, 420);
    refresh();
    amount->setFocus();
}

QLineEdit* frmTouristAccount::text(const char* name)
{
    auto* e = new QLineEdit(this);
    e->setObjectName(QString::fromLatin1(name));
    e->installEventFilter(this);
    m_texts.insert(e->objectName(), e);
    connect(e, &QLineEdit::textEdited, this, [this, e](const QString& t) { m_presenter.setField(e->objectName(), t); });
    return e;
}

void frmTouristAccount::refresh()
{
    m_refreshing = true;
    setWindowTitle(m_presenter.caption());
    for (auto it = m_texts.cbegin(); it != m_texts.cend(); ++it) {
        const QString value = m_presenter.field(it.key()).toString();
        if ((*it)->text() != value)
            (*it)->setText(value);
        (*it)->setEnabled(m_presenter.isControlEnabled(it.key()));
    }
    for (auto it = m_checks.cbegin(); it != m_checks.cend(); ++it)
        (*it)->setChecked(m_presenter.field(it.key()).toBool());
    m_message->setText(m_presenter.field(QStringLiteral("lblMessage")).toString());
    m_refreshing = false;
}

void frmTouristAccount::keyPressEvent(QKeyEvent* event)
{
    // Esc is the cancel button; the title bar's close keeps the guest as generated.
    if (event->key() == Qt::Key_Escape) {
        m_presenter.cmdCancel_Click();
        return;
    }
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)
        return; // Enter acts only in the amount box
    QDialog::keyPressEvent(event);
}

bool frmTouristAccount::eventFilter(QObject* watched, QEvent* event)
{
    auto* edit = qobject_cast<QLineEdit*>(watched);
    if (edit && event->type() == QEvent::FocusIn)
        QMetaObject::invokeMethod(edit, &QLineEdit::selectAll, Qt::QueuedConnection);
    if (edit && event->type() == QEvent::KeyPress && edit->objectName() == QLatin1String("txtAccountAmount")) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            m_presenter.txtAccountAmount_KeyPress(13);
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

} // namespace cafe::admin
