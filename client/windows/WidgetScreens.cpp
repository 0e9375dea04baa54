#include "client/windows/WidgetScreens.h"

#include "client/windows/ClientTexts.h"
#include "client/windows/DialogWindows.h"
#include "client/windows/Guarded.h"
#include "client/windows/InputLock.h"
#include "client/windows/KeptHidden.h"
#include "client/windows/LoginWindow.h"
#include "client/windows/OptionsWindow.h"
#include "client/windows/PageWindows.h"
#include "client/windows/ReturnToMessage.h"
#include "client/windows/SessionWindows.h"

#include <QApplication>
#include <QLabel>
#include <QScreen>
#include <QWindow>

namespace cafe::client {

WidgetScreens::WidgetScreens(Parts parts)
    : m_parts(std::move(parts)), m_inputLock(std::make_unique<InputLock>(m_parts.clock)),
      m_keptHidden(std::make_unique<KeptHidden>())
{
    if (!m_parts.pages)
        m_parts.pages = defaultPageViewFactory();
    m_inputLock->setRestore([this](bool gone) { restoreLock(gone); });
    m_returnToMessage = std::make_unique<ReturnToMessage>(
        [](const QWidget* window) {
            return qobject_cast<const DialogWindow*>(window) || qobject_cast<const ErrorWindow*>(window);
        },
        [this] { return takeReturnForMessage(); });
}

WidgetScreens::~WidgetScreens()
{
    for (QWidget* w : std::initializer_list<QWidget*>{m_blocker, m_login, m_user, m_options, m_display, m_phoneInfo,
             m_orders, m_password})
        delete w;
    for (auto& d : m_dialogs)
        delete d.data();
    for (auto& e : m_errors)
        delete e.data();
    for (auto& w : m_discarded)
        delete w.data();
}

void WidgetScreens::discard(QWidget* window)
{
    // Gone with these screens at the latest: a window still waiting for its deletion would otherwise outlive the
    // session its events call.
    m_discarded.removeAll(nullptr);
    m_discarded.append(window);
    window->deleteLater();
}

void WidgetScreens::attach(ClientSession& session)
{
    m_session = &session;
    m_loginPresenter = std::make_unique<LoginPresenter>(session, *this, m_parts.clock, m_parts.hostName,
        [this] { showOptions(); });
    m_userPresenter = std::make_unique<UserPresenter>(session, *this, m_parts.telephone);
}

namespace {

// Windows the Parts give no place: the middle of the screen.
void centre(QWidget* window)
{
    window->adjustSize();
    if (QScreen* screen = QGuiApplication::primaryScreen())
        window->move(screen->geometry().center() - window->rect().center());
}

} // namespace

void WidgetScreens::present(QWidget* window)
{
    window->show();
    window->raise();
    window->activateWindow();
}

void WidgetScreens::showOptions()
{
    if (m_options) {
        present(m_options);
        m_inputLock->holdAlsoOver(m_options);
        return;
    }
    auto* presenter = new OptionsPresenter(*m_session, *this, m_parts.clock, m_parts.prompter, m_parts.lines,
        m_parts.launcher);
    m_options = new OptionsWindow(presenter, [this] {
        if (m_login)
            m_login->clearBoxes();
    });
    centre(m_options);
    present(m_options);
    // Shown on the customer's screen: the grabs stay, so no program of the customer reads the staff's keys.
    m_inputLock->holdAlsoOver(m_options);
}

OrderWindow* WidgetScreens::showOrders()
{
    if (!m_orders) {
        m_orders = new OrderWindow(*m_session, *this);
        m_orders->load();
        m_orders->resize(900, 480);
        if (QScreen* screen = QGuiApplication::primaryScreen())
            m_orders->move(screen->geometry().center() - m_orders->rect().center());
    }
    present(m_orders);
    return m_orders;
}

PasswordWindow* WidgetScreens::showChangePassword()
{
    if (!m_password) {
        m_password = new PasswordWindow(*m_session, *this);
        centre(m_password);
    }
    present(m_password);
    return m_password;
}

QList<DialogWindow*> WidgetScreens::openDialogs() const
{
    QList<DialogWindow*> open;
    for (const auto& d : m_dialogs)
        if (d && !d->presenter().answered())
            open << d.data();
    return open;
}

QList<ErrorWindow*> WidgetScreens::openErrors() const
{
    QList<ErrorWindow*> open;
    for (const auto& e : m_errors)
        if (e && !e->presenter().isClosed())
            open << e.data();
    return open;
}

ScreenBlockerWindow* WidgetScreens::ensureBlocker()
{
    if (!m_blocker) {
        m_blocker = new ScreenBlockerWindow(m_session->state(), m_parts.clock, m_parts.pages);
        m_blocker->setMessage(m_lockMessage);
        m_blocker->keepClearOf(m_login);
        // A click on the page must not leave the login window under it while the workstation is locked.
        QObject::connect(m_blocker, &ScreenBlockerWindow::activated, m_blocker, [this] {
            if (m_login && m_login->isVisible()) {
                m_login->raise();
                m_inputLock->raiseOpen();
            }
        });
    }
    return m_blocker;
}

UserWindow* WidgetScreens::ensureUser()
{
    if (!m_user) {
        UserWindow::Actions actions;
        actions.changePassword = [this] { showChangePassword(); };
        actions.order = [this] { showOrders(); };
        actions.phone = m_openPhone;
        actions.testCall = m_testCall;
        m_user = new UserWindow(*m_userPresenter, *m_session, *this, m_parts.prompter, actions);
        m_user->load();
        if (m_printControl) {
            using namespace std::chrono_literals;
            const auto control = [this] { passOver(m_printControl); };
            m_printSurvey = m_parts.clock.every(1000ms, control);
            m_pausePrinting = m_parts.clock.every(125ms, control);
        }
    }
    return m_user;
}

void WidgetScreens::setScreenBlockerMode(bool pages)
{
    m_blockerPages = pages;
    ensureBlocker()->setPagesMode(pages);
}

bool WidgetScreens::lockShown()
{
    return m_inputLock->look() == InputLock::Sight::Shown;
}

void WidgetScreens::restoreLock(bool gone)
{
    if (gone) {
        // Another program destroyed a window of the lock: both are made anew.
        m_inputLock->release();
        if (m_blocker) {
            discard(m_blocker);
            m_blocker = nullptr;
        }
        if (m_login) {
            m_loginPresenter->unload();
            discard(m_login);
            m_login = nullptr;
        }
        setScreenBlockerMode(m_blockerPages);
    }
    // Hidden and shown again: the window manager takes both anew, on top, with their states and places. A lock
    // without its login window (out of order, a log-out on its way) comes back alone.
    const bool withLogin = m_loginWanted;
    if (m_blocker)
        m_blocker->hide();
    if (m_login) {
        m_login->hide();
        m_login->place();
    }
    showScreenBlocker();
    if (withLogin)
        showLoginWindow();
}

void WidgetScreens::holdLockAlone()
{
    // The lock screen takes the keys itself, so that no program of the customer's desktop gets them, and is watched
    // and put back as with the login window.
    if (!m_blocker || !m_blocker->isVisible() || m_loginWanted)
        return;
    m_inputLock->hold(m_blocker, m_blocker, [] {});
}

void WidgetScreens::showScreenBlocker()
{
    ScreenBlockerWindow* blocker = ensureBlocker();
    // A window manager makes a full-screen window as large as one monitor: over several, the lock screen is placed
    // over all of them instead.
    const bool oneScreen = QGuiApplication::screens().size() <= 1;
    blocker->setGeometry(InputLock::area());
    // Not activated: the keyboard belongs to the login window above it.
    blocker->setWindowState(oneScreen ? Qt::WindowFullScreen : Qt::WindowNoState);
    blocker->show();
    blocker->centreLogo();
    holdLockAlone();
}

void WidgetScreens::setLockMessage(const QString& text)
{
    m_lockMessage = text;
    if (m_blocker)
        m_blocker->setMessage(text);
}

void WidgetScreens::hideScreenBlocker()
{
    // Hidden and unloaded: the next showing loads it anew.
    m_inputLock->release();
    if (m_blocker) {
        m_blocker->hide();
        discard(m_blocker);
        m_blocker = nullptr;
    }
}

void WidgetScreens::showLoginWindow()
{
    m_loginWanted = true;
    if (!m_login) {
        m_login = new LoginWindow(*m_loginPresenter, *m_session);
        m_login->load();
    }
    present(m_login);
    if (m_blocker)
        m_blocker->keepClearOf(m_login);
    if (m_blocker && m_blocker->isVisible()) {
        // A window manager keeps a transient window above its owner, also when the lock screen is clicked.
        m_login->winId();
        m_login->windowHandle()->setTransientParent(m_blocker->windowHandle());
        m_inputLock->hold(m_login, m_blocker, [this] {
            // Where typing already starts again (a message's answer put it there), the name is not selected once
            // more: what the customer typed since would go with the next key.
            if (m_login && !m_login->typingAtUserName())
                m_login->focusUserName();
        });
    }
}

void WidgetScreens::hideLoginWindow()
{
    m_loginWanted = false;
    m_inputLock->release();
    if (m_login) {
        m_loginPresenter->unload();
        m_login->hide();
        discard(m_login);
        m_login = nullptr;
    }
    holdLockAlone();
}

void WidgetScreens::clearLoginPassword()
{
    if (m_login)
        m_login->clearPassword();
}

void WidgetScreens::showUserWindow()
{
    UserWindow* user = ensureUser();
    if (m_inputLock->isKeeping(user)) {
        if (user->isMinimized())
            user->showNormal();
        present(user);
        return;
    }
    // A new session: the window as the client made it, whatever another program did to it in the last one (a new
    // native window, without the properties it was given); and watched as the lock is while the session runs.
    user->dropNativeWindow();
    showUserAfresh();
    m_inputLock->keepShown(user, [this](bool covered) {
        if (!m_user)
            return;
        if (covered)
            m_user->raise();
        else
            showUserAfresh();
    });
}

void WidgetScreens::showUserAfresh()
{
    UserWindow* user = ensureUser();
    // Hidden first, so that the window manager lets go of it with whatever state and place it was given.
    user->hide();
    m_inputLock->forgetStates(user);
    user->setWindowState(Qt::WindowNoState);
    present(user);
    user->placeInCorner();
}

void WidgetScreens::hideUserWindow()
{
    m_inputLock->keepShown(nullptr, {});
    if (m_user)
        m_user->hide();
    // The session is over: an order or a password change left open must not reach the next customer's account.
    if (m_orders)
        m_orders->close();
    if (m_password)
        m_password->close();
    // Nor the questions of its windows, which nothing answers any more.
    for (DialogWindow* open : openDialogs()) {
        const QString key = open->presenter().messageKey();
        if (key == QLatin1String(OrderPresenter::confirmKey) || key == QLatin1String(UserPresenter::logoffKey))
            open->presenter().pressCancel();
    }
    // Its X window goes too, so that nothing maps it again under the lock.
    if (m_user)
        m_user->dropNativeWindow();
}

void WidgetScreens::setUserFrameCaption(const QString& text)
{
    if (m_user)
        m_user->setFrameCaption(text);
}

void WidgetScreens::setUserCaption(const QString& text)
{
    if (m_user)
        m_user->setWindowTitle(text);
}

bool WidgetScreens::isUserWindowMinimized()
{
    return m_user && m_user->isMinimized();
}

void WidgetScreens::setUserLabels(const UserLabels& labels)
{
    if (m_user)
        m_user->setLabels(labels);
}

void WidgetScreens::setRemainingTimeLabel(const QString& text)
{
    if (m_user)
        m_user->setRemainingTime(text);
}

void WidgetScreens::setLogoHighlighted(bool highlighted)
{
    if (m_user)
        m_user->setLogoHighlighted(highlighted);
}

void WidgetScreens::setPhoneWindows(std::function<void()> open, std::function<void()> hide,
    std::function<void(const QString&, const QString&)> testCall)
{
    m_openPhone = std::move(open);
    m_hidePhone = std::move(hide);
    m_testCall = std::move(testCall);
}

void WidgetScreens::setAmountRemaining(const QString& text)
{
    if (m_user)
        m_user->setAmountRemaining(text);
}

void WidgetScreens::hidePhoneWindow()
{
    if (m_hidePhone)
        m_hidePhone();
}

void WidgetScreens::hidePrefixList()
{
    if (m_phoneInfo)
        m_phoneInfo->hide();
}

void WidgetScreens::showPrefixList(const ResultTable& prefixes)
{
    if (!m_phoneInfo) {
        m_phoneInfo = new PhoneInfoWindow;
        centre(m_phoneInfo);
    }
    m_phoneInfo->renderPrefixList(prefixes);
    present(m_phoneInfo);
}

void WidgetScreens::showPage(const QString& address, bool modal, std::function<void()> closed)
{
    try {
        if (!m_display) {
            m_display = new DisplayWindow(*m_session, m_parts.pages);
            if (QScreen* screen = QGuiApplication::primaryScreen())
                m_display->setGeometry(screen->geometry());
        }
        if (modal)
            m_display->setWindowModality(Qt::ApplicationModal);
        m_display->openPage(address, modal ? std::move(closed) : std::function<void()>());
        m_display->showMaximized();
        m_display->raise();
        m_display->activateWindow();
    } catch (...) {
        // A page that cannot be shown is closed at once, so nobody waits for it.
        if (modal && closed)
            closed();
        return;
    }
    if (!modal && closed)
        closed();
}

void WidgetScreens::showMessage(const MessageRequest& request, std::function<void(DialogAnswer)> answered)
{
    const MessageRequest shown = request;
    const DialogAnswer fallback =
        request.defaultButton == QLatin1String("CmdOK") ? DialogAnswer::Ok : DialogAnswer::Cancel;
    try {
        const QStringList table = m_session ? m_session->state().getLanguageTable() : QStringList();
        const QString text = messageText(table, request.messageKey);
        if (request.showOK && !request.showCancel) {
            for (DialogWindow* open : openDialogs()) {
                DialogPresenter& p = open->presenter();
                if (p.informsOnly() && p.text() == text) {
                    p.alsoAnswer(std::move(answered));
                    return;
                }
            }
        }
        auto* presenter = new DialogPresenter(m_parts.clock, text, shown, std::move(answered));
        QObject::connect(presenter, &DialogPresenter::finished, presenter, [this] { typeUserNameNext(); });
        // A text of its own, no key (the staff's questions, in English), keeps the buttons' own English captions
        // beside it, not the customer's language's.
        auto* dialog = new DialogWindow(presenter, text == request.messageKey ? QStringList() : table);
        m_dialogs.removeAll(nullptr);
        m_dialogs << dialog;
        dialog->adjustSize();
        if (QScreen* screen = QGuiApplication::primaryScreen())
            dialog->move(screen->geometry().center() - dialog->rect().center());
        present(dialog);
    } catch (...) {
        if (answered)
            answered(fallback);
    }
}

void WidgetScreens::showError(const ErrorRequest& request, std::function<void()> closed)
{
    try {
        std::function<void()> whenClosed = request.modal ? std::move(closed) : std::function<void()>();
        auto* presenter = new ErrorPresenter(m_parts.clock, request, std::move(whenClosed));
        QObject::connect(presenter, &ErrorPresenter::finished, presenter, [this] { typeUserNameNext(); });
        auto* window = new ErrorWindow(presenter);
        m_errors.removeAll(nullptr);
        m_errors << window;
        if (request.modal)
            window->setWindowModality(Qt::ApplicationModal);
        centre(window);
        if (QScreen* screen = QGuiApplication::primaryScreen(); screen && request.atTopEdge)
            window->move(window->x(), screen->geometry().top());
        present(window);
    } catch (...) {
        if (request.modal && closed)
            closed();
        return;
    }
    if (!request.modal && closed)
        closed();
}

bool WidgetScreens::takeReturnForMessage()
{
    if (const QList<DialogWindow*> dialogs = openDialogs(); !dialogs.isEmpty()) {
        // A question is answered only where it was seen: a Return typed before it came up was meant for the window
        // under it (a second Return in the order window), which must not act while it waits for the answer either.
        if (DialogPresenter& last = dialogs.last()->presenter(); last.informsOnly())
            last.pressOK();
        return true;
    }
    if (const QList<ErrorWindow*> errors = openErrors(); !errors.isEmpty()) {
        errors.last()->presenter().pressOK();
        return true;
    }
    return false;
}

void WidgetScreens::typeUserNameNext()
{
    // Whichever box had the focus before the message, typing starts again at the user name: a name typed into the
    // password box and the password after Tab into the next box would show it.
    if (m_login)
        m_login->focusUserName();
}

void WidgetScreens::setTopMost(ClientWindow window, bool onTop)
{
    QWidget* w = nullptr;
    switch (window) {
    case ClientWindow::ScreenBlocker:
        w = m_blocker;
        break;
    case ClientWindow::LoginWindow:
        w = m_login;
        break;
    case ClientWindow::UserWindow:
        w = m_user;
        break;
    case ClientWindow::PageWindow:
        w = m_display;
        break;
    case ClientWindow::PrefixList:
        w = m_phoneInfo;
        break;
    case ClientWindow::OptionsWindow:
        w = m_options;
        break;
    default:
        break;
    }
    if (w && onTop && w->isVisible()) {
        w->raise();
        // The login window keeps itself on top, but not over what the client shows above the lock.
        if (w == m_login)
            m_inputLock->raiseOpen();
    }
}

void WidgetScreens::setPointerBusy(bool busy)
{
    if (busy) {
        QApplication::setOverrideCursor(Qt::WaitCursor);
        ++m_busy;
    } else {
        while (m_busy > 0) {
            QApplication::restoreOverrideCursor();
            --m_busy;
        }
    }
}

} // namespace cafe::client
