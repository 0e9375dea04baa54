#include "client/windows/LoginWindow.h"

#include "client/core/ClientSettings.h"
#include "client/windows/Artwork.h"
#include "client/windows/ClientTexts.h"
#include "client/windows/Guarded.h"

#include <QCloseEvent>
#include <QAbstractItemView>
#include <QComboBox>
#include <QFocusEvent>
#include <QGridLayout>
#include <QGuiApplication>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QResizeEvent>
#include <QScreen>
#include <QShowEvent>
#include <QShortcut>
#include <QVBoxLayout>
#include <QWindow>

namespace cafe::client {

LoginWindow::LoginWindow(LoginPresenter& presenter, ClientSession& session, QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint),
      m_presenter(presenter), m_session(session)
{
    setObjectName(QStringLiteral("frmLogin"));
    setWindowTitle(QStringLiteral("Zorvane"));

    auto* topic = new QLabel(this);
    topic->setObjectName(QStringLiteral("PicTopic"));
    topic->setPixmap(bannerPicture(360, 48));
    topic->installEventFilter(this);

    auto* frame = new QGroupBox(this);
    frame->setObjectName(QStringLiteral("Frame"));
    auto* grid = new QGridLayout(frame);
    auto* lblUser = new QLabel(QStringLiteral("&User Name:"), frame);
    lblUser->setObjectName(QStringLiteral("lblUserName"));
    m_user = new QLineEdit(frame);
    m_user->setObjectName(QStringLiteral("txtUserName"));
    lblUser->setBuddy(m_user);
    auto* lblPassword = new QLabel(QStringLiteral("&Password:"), frame);
    lblPassword->setObjectName(QStringLiteral("lblPassword"));
    m_password = new QLineEdit(frame);
    m_password->setObjectName(QStringLiteral("txtPassword"));
    m_password->setEchoMode(QLineEdit::Password);
    lblPassword->setBuddy(m_password);
    auto* lblLanguage = new QLabel(QStringLiteral("Select a Language"), frame);
    lblLanguage->setObjectName(QStringLiteral("lblSelectLanguage"));
    m_language = new QComboBox(frame);
    m_language->setObjectName(QStringLiteral("cboLanguage"));
    // A list to choose from, never a box to type in: a password typed into it would show in clear.
    m_language->setEditable(false);
    m_ok = new QPushButton(QStringLiteral("OK"), frame);
    m_ok->setObjectName(QStringLiteral("CmdOK"));
    m_delete = new QPushButton(QStringLiteral("&Delete"), frame);
    m_delete->setObjectName(QStringLiteral("cmdDelete"));
    grid->addWidget(lblUser, 0, 0);
    grid->addWidget(m_user, 0, 1, 1, 2);
    grid->addWidget(lblPassword, 1, 0);
    grid->addWidget(m_password, 1, 1, 1, 2);
    grid->addWidget(lblLanguage, 2, 0);
    grid->addWidget(m_language, 2, 1, 1, 2);
    grid->addWidget(m_ok, 3, 1);
    grid->addWidget(m_delete, 3, 2);
    auto* doorWait = new QLabel(frame);
    doorWait->setObjectName(QStringLiteral("lblDoorWait"));
    doorWait->setWordWrap(true);
    doorWait->setStyleSheet(QStringLiteral("color: #a01010; font-weight: bold;"));
    doorWait->hide();
    grid->addWidget(doorWait, 4, 0, 1, 3);

    auto* info = new QLabel(this);
    info->setObjectName(QStringLiteral("PicInfo"));
    info->installEventFilter(this);
    auto* lblInfo = new QLabel(versionTitle(), info);
    lblInfo->setObjectName(QStringLiteral("lblInfo"));
    QFont font(QStringLiteral("Arial Black"));
    font.setPointSize(10);
    lblInfo->setFont(font);
    auto* infoLayout = new QVBoxLayout(info);
    infoLayout->setContentsMargins(8, 2, 8, 2);
    infoLayout->addWidget(lblInfo, 0, Qt::AlignRight);

    // The window has no title bar: its caption (the clock) shows above the picture.
    auto* caption = new QLabel(QStringLiteral("Zorvane"), this);
    caption->setObjectName(QStringLiteral("lblCaption"));
    caption->setContentsMargins(8, 3, 8, 3);
    caption->setStyleSheet(QStringLiteral("background-color: #1f3f6f; color: white; font-weight: bold;"));
    connect(this, &QWidget::windowTitleChanged, caption, &QLabel::setText);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 6);
    layout->setSpacing(4);
    layout->addWidget(caption);
    layout->addWidget(topic);
    layout->addWidget(frame);
    layout->addWidget(info);
    frame->setContentsMargins(6, 0, 6, 0);

    connect(m_delete, &QPushButton::clicked, this, [this] { clearBoxes(); });
    connect(new QShortcut(QKeySequence(Qt::Key_Escape), this), &QShortcut::activated, m_delete, &QPushButton::click);
    connect(m_ok, &QPushButton::clicked, this, [this] {
        const QString user = m_user->text();
        const QString password = m_password->text();
        passOver([&] { m_presenter.ok(user, password); });
    });
    connect(m_user, &QLineEdit::returnPressed, this, [this] { m_password->setFocus(); });
    connect(m_password, &QLineEdit::returnPressed, m_ok, &QPushButton::click);
    connect(m_language, qOverload<int>(&QComboBox::activated), this, [this](int) {
        const QString language = m_language->currentText();
        passOver([&] { m_presenter.chooseLanguage(language); });
    });
    connect(&m_presenter, &LoginPresenter::captionChanged, this, &QWidget::setWindowTitle);
    connect(&m_presenter, &LoginPresenter::textsChanged, this, &LoginWindow::renderLoginTexts);
    connect(&m_presenter, &LoginPresenter::languagesChanged, this, [this] {
        // The language chosen meanwhile stays chosen.
        const QString chosen = m_language->currentText();
        m_language->clear();
        m_language->addItems(m_presenter.languages());
        m_language->setCurrentText(chosen.isEmpty() ? QStringLiteral("Deutsch") : chosen);
    });
    connect(&m_presenter, &LoginPresenter::doorTextChanged, doorWait, [this, doorWait](const QString& text) {
        if (text == doorWait->text() && doorWait->isVisible() == !text.isEmpty())
            return;
        doorWait->setText(text);
        doorWait->setVisible(!text.isEmpty());
        // A wrapped text does not grow its window by itself: the window takes the height it needs (and is placed
        // again), else the text is cut.
        adjustSize();
    });
    m_user->installEventFilter(this);
    m_password->installEventFilter(this);
    m_language->installEventFilter(this);
    // With its list open the keys go to the list, whose search chooses as the box's own would.
    m_language->view()->installEventFilter(this);
}

void LoginWindow::load()
{
    passOver([&] { m_presenter.load(); });
    m_language->clear();
    m_language->addItems(m_presenter.languages());
    m_language->setCurrentText(QStringLiteral("Deutsch"));
    renderLoginTexts();
    adjustSize();
    place();
}

void LoginWindow::place()
{
    // On the primary monitor, whichever the lock screen under it spans.
    if (QScreen* s = QGuiApplication::primaryScreen())
        move(LoginPresenter::position(s->geometry(), frameGeometry().size(), getLoginCenterScreenSetting()));
}

void LoginWindow::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    place();
}

void LoginWindow::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    if (isVisible())
        place();
}

void LoginWindow::renderLoginTexts()
{
    renderCaptions(this, m_session.state().getLanguageTable(), QString(),
        {QStringLiteral("lblUserName"), QStringLiteral("lblPassword"), QStringLiteral("lblSelectLanguage"),
            QStringLiteral("CmdOK"), QStringLiteral("cmdDelete")});
    // A language whose texts could not be read is not the one shown.
    if (m_language->findText(m_presenter.language()) >= 0)
        m_language->setCurrentText(m_presenter.language());
}

void LoginWindow::clearPassword()
{
    m_password->clear();
}

void LoginWindow::clearBoxes()
{
    m_user->clear();
    m_password->clear();
    m_user->setFocus();
}

void LoginWindow::focusUserName()
{
    m_user->setFocus();
    m_user->selectAll();
}

bool LoginWindow::typingAtUserName() const
{
    return focusWidget() == m_user;
}

void LoginWindow::closeEvent(QCloseEvent* event)
{
    event->ignore();
}

bool LoginWindow::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::FocusIn) {
        // Not when the window is only made active again: over the lock it is, each time a window over it closes
        // or the lock is put back, and what is being typed would go with the next key.
        auto* edit = qobject_cast<QLineEdit*>(watched);
        if (edit && static_cast<QFocusEvent*>(event)->reason() != Qt::ActiveWindowFocusReason)
            edit->selectAll();
    } else if ((watched == m_language || watched == m_language->view()) && event->type() == QEvent::KeyPress) {
        // The box's search would choose the language whose name starts with a typed letter, and switch the whole
        // window: a name or password typed there by mistake ("e") turned it to English. The arrow keys choose.
        const auto* key = static_cast<QKeyEvent*>(event);
        const bool typing = !key->text().isEmpty() && key->text().at(0).isPrint()
            && !(key->modifiers() & (Qt::AltModifier | Qt::ControlModifier | Qt::MetaModifier));
        if (typing)
            return true;
    } else if (event->type() == QEvent::MouseButtonPress && watched->objectName().startsWith(QLatin1String("Pic"))) {
        // The pictures drag the window as its caption would.
        auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->button() == Qt::LeftButton && windowHandle())
            windowHandle()->startSystemMove();
    }
    return QWidget::eventFilter(watched, event);
}

bool LoginWindow::event(QEvent* event)
{
    if (event->type() == QEvent::WindowActivate)
        passOver([&] { m_session.setTopMost(ClientWindow::LoginWindow, true); });
    return QWidget::event(event);
}

} // namespace cafe::client
