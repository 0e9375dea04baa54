/*
 * Builds the about box in code, without a form file: a white strip, the product picture, two
 * read-only texts and two buttons. The presenter supplies the version text and the address and
 * sends the mail; the box itself only closes. Both the mail button and Esc lead to sendMail(), and
 * neither closes the box.
 */
#include "admin/windows/frmAbout.h"

#include "admin/core/AboutPresenter.h"
#include "admin/windows/frmSplash.h"
#include "platform/keptwindow/KeptWindow.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QTextEdit>
#include <QVBoxLayout>

namespace cafe::admin {

namespace {

// Gives a text that looks like a label: no frame, no scroll bars, no focus. The parent owns it.
QTextEdit* centredText(const char* name, const QString& text, QWidget* parent)
{
    auto* t = new QTextEdit(parent);
    t->setObjectName(QLatin1String(name));
    t->setReadOnly(true);
    t->setFocusPolicy(Qt::NoFocus);
    t->setFont(QFont(QStringLiteral("Arial"), 10));
    t->setFrameShape(QFrame::NoFrame);
    t->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    t->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    t->setPlainText(text);
    QTextCursor all(t->document());
    // The centring is a format of the paragraphs, so it is merged over the whole document once the
    // text is in; setPlainText() alone leaves them at the default alignment.
    all.select(QTextCursor::Document);
    QTextBlockFormat centred;
    centred.setAlignment(Qt::AlignHCenter);
    all.mergeBlockFormat(centred);
    return t;
}

} // namespace

frmAbout::frmAbout(AboutPresenter& presenter, QWidget* parent) : QDialog(parent), m_presenter(presenter)
{
    setObjectName(QStringLiteral("frmAbout"));
    setWindowTitle(AboutPresenter::caption());

    auto* strip = new QLabel(this);
    strip->setObjectName(QStringLiteral("Picture1"));
    strip->setAutoFillBackground(true);
    QPalette white = strip->palette();
    white.setColor(QPalette::Window, Qt::white);
    strip->setPalette(white);
    strip->setFixedHeight(12);

    auto* icon = new QLabel(this);
    icon->setObjectName(QStringLiteral("picIcon"));
    icon->setPixmap(frmSplash::productPicture(QSize(380, 130)));
    icon->setAlignment(Qt::AlignCenter);

    // Without a version text the box still opens and shows the bare word.
    const QString version = m_presenter.loadVersionText().value_or(QStringLiteral("Version"));
    auto* versionInfo = centredText("txtVersionInfo", version, this);
    versionInfo->setFixedHeight(70);
    auto* info = centredText("txtInfo",
        QStringLiteral("Zorvane Internet Cafe Management\n"
                       "Programmierung und Gestaltung: das Zorvane Team\n\n"
                       "Fragen und Anregungen an: ")
            + AboutPresenter::supportAddress(),
        this);
    info->setFixedHeight(96);

    auto* close = new QPushButton(QStringLiteral("&Schliessen"), this);
    close->setObjectName(QStringLiteral("cmdOK"));
    auto* mail = new QPushButton(QStringLiteral("Email Senden"), this);
    mail->setObjectName(QStringLiteral("cmdSendMail"));
    mail->setDefault(true);
    setTabOrder(close, mail);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(close);
    buttons->addWidget(mail);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(strip);
    layout->addWidget(icon);
    layout->addWidget(versionInfo);
    layout->addWidget(info);
    layout->addLayout(buttons);
    // Taken last, when the layout holds everything and its height hint counts all the parts.
    setFixedSize(420, sizeHint().height());

    connect(close, &QPushButton::clicked, this, &QDialog::accept);
    connect(mail, &QPushButton::clicked, this, [this] { m_presenter.sendMail(); });
    // The mail button is the default, but the keyboard starts on closing.
    close->setFocus(Qt::OtherFocusReason);
}

void frmAbout::done(int result)
{
    // QDialog's accept() and reject() both end in done(), so the button and the close box come
    // through here alike.
    endKeepingWindow(*this, result);
}

void frmAbout::keyPressEvent(QKeyEvent* event)
{
    // Esc is the mail button's, as the window was designed; the box stays open.
    if (event->key() == Qt::Key_Escape) {
        m_presenter.sendMail();
        // Not passed on: QDialog would take Esc as reject() and close the box.
        return;
    }
    QDialog::keyPressEvent(event);
}

} // namespace cafe::admin
