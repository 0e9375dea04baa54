#pragma once

#include "client/session/ClientSession.h"
#include "client/windows/OptionsPresenter.h"
#include "client/windows/DialogWindows.h"
#include "client/windows/LoginWindow.h"
#include "client/windows/OptionsWindow.h"
#include "client/windows/PageView.h"
#include "client/windows/PageWindows.h"
#include "client/windows/SessionWindows.h"
#include "common/Prompter.h"

#include <QPointer>

#include <memory>

namespace cafe::client {

class DialogWindow;
class DisplayWindow;
class InputLock;
class KeptHidden;
class ErrorWindow;
class LoginPresenter;
class LoginWindow;
class OptionsWindow;
class OrderWindow;
class PasswordWindow;
class PhoneInfoWindow;
class ReturnToMessage;
class ScreenBlockerWindow;
class UserPresenter;
class UserWindow;

// The client's windows behind the session engine's screen seams. Made before the session (which needs the
// screens) and attached to it afterwards.
class WidgetScreens final : public ClientScreens {
public:
    struct Parts {
        Clock& clock;
        Prompter& prompter;
        ClientTelephone& telephone;
        PageViewFactory pages;
        LineProvider* lines = nullptr;
        OptionsPresenter::Launcher launcher;
        QString hostName;
    };

    explicit WidgetScreens(Parts parts);
    ~WidgetScreens() override;
    void attach(ClientSession& session);
    // The user window's two print timers (1000 ms and 125 ms) run this from the first login on.
    void setPrintTimers(std::function<void()> control) { m_printControl = std::move(control); }
    // The telephone's windows, set before the first login: open the phone window, close it at logout, the
    // hidden test call entry.
    void setPhoneWindows(std::function<void()> open, std::function<void()> hide,
        std::function<void(const QString& number, const QString& line)> testCall);
    // The user window's balance label, which the call clock writes every second.
    void setAmountRemaining(const QString& text);

    // For the staff door, the tests and the screenshots.
    void showOptions();
    ScreenBlockerWindow* blocker() const { return m_blocker; }
    LoginWindow* loginWindow() const { return m_login; }
    UserWindow* userWindow() const { return m_user; }
    OptionsWindow* optionsWindow() const { return m_options; }
    DisplayWindow* displayWindow() const { return m_display; }
    PhoneInfoWindow* phoneInfoWindow() const { return m_phoneInfo; }
    InputLock& inputLock() { return *m_inputLock; }
    // False while the workstation is locked and its lock is not shown on the screen.
    bool lockShown();
    OrderWindow* showOrders();
    PasswordWindow* showChangePassword();
    QList<DialogWindow*> openDialogs() const;
    QList<ErrorWindow*> openErrors() const;

    void setScreenBlockerMode(bool pages) override;
    void showScreenBlocker() override;
    void hideScreenBlocker() override;
    void setLockMessage(const QString& text) override;
    void showLoginWindow() override;
    void hideLoginWindow() override;
    void clearLoginPassword() override;
    void showUserWindow() override;
    void hideUserWindow() override;
    void setUserFrameCaption(const QString& text) override;
    void setUserCaption(const QString& text) override;
    bool isUserWindowMinimized() override;
    void setUserLabels(const UserLabels& labels) override;
    void setRemainingTimeLabel(const QString& text) override;
    void setLogoHighlighted(bool highlighted) override;
    void hidePhoneWindow() override;
    void hidePrefixList() override;
    void showPrefixList(const ResultTable& prefixes) override;
    void showPage(const QString& address, bool modal, std::function<void()> closed) override;
    void showMessage(const MessageRequest& request, std::function<void(DialogAnswer)> answered) override;
    void showError(const ErrorRequest& request, std::function<void()> closed) override;
    void setTopMost(ClientWindow window, bool onTop) override;
    void setPointerBusy(bool busy) override;

private:
    void discard(QWidget* window);
    ScreenBlockerWindow* ensureBlocker();
    // Under the lock without the login window: the lock screen holds the keys.
    void holdLockAlone();
    UserWindow* ensureUser();
    void present(QWidget* window);
    void restoreLock(bool gone);
    void typeUserNameNext();
    // A Return that reached a window under an open message: answers the last open message with OK where OK is its
    // one answer (else the last open error); keeps a question open unanswered. False when no message is open.
    bool takeReturnForMessage();
    // Shows the session's window anew where it belongs: mapped, placed, on top, without a state another program set.
    void showUserAfresh();

    Parts m_parts;
    ClientSession* m_session = nullptr;
    std::unique_ptr<LoginPresenter> m_loginPresenter;
    std::unique_ptr<UserPresenter> m_userPresenter;
    std::unique_ptr<InputLock> m_inputLock;
    std::unique_ptr<ReturnToMessage> m_returnToMessage;
    std::unique_ptr<KeptHidden> m_keptHidden;
    QPointer<ScreenBlockerWindow> m_blocker;
    QString m_lockMessage;
    bool m_loginWanted = false; // the login window belongs on the lock
    QPointer<LoginWindow> m_login;
    QPointer<UserWindow> m_user;
    QPointer<OptionsWindow> m_options;
    QPointer<DisplayWindow> m_display;
    QPointer<PhoneInfoWindow> m_phoneInfo;
    QPointer<OrderWindow> m_orders;
    QPointer<PasswordWindow> m_password;
    QList<QPointer<DialogWindow>> m_dialogs;
    QList<QPointer<ErrorWindow>> m_errors;
    QList<QPointer<QWidget>> m_discarded; // given to deleteLater, not yet gone
    int m_busy = 0;
    bool m_blockerPages = false;
    std::function<void()> m_printControl;
    std::function<void()> m_openPhone;
    std::function<void()> m_hidePhone;
    std::function<void(const QString&, const QString&)> m_testCall;
    std::unique_ptr<Timer> m_printSurvey;
    std::unique_ptr<Timer> m_pausePrinting;
};

} // namespace cafe::client
