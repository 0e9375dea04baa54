#pragma once

#include "client/windows/LoginPresenter.h"

#include <QWidget>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace cafe::client {

// frmLogin: user name, password, language; the staff's door to the options.
class LoginWindow : public QWidget {
    Q_OBJECT
public:
    LoginWindow(LoginPresenter& presenter, ClientSession& session, QWidget* parent = nullptr);

    // Loads (language list, texts, timers) and places the window on the screen.
    void load();
    // Where the settings put the window on the screen.
    void place();
    void renderLoginTexts();
    void clearPassword();
    void clearBoxes();
    // Typing starts again in the user name box.
    void focusUserName();
    bool typingAtUserName() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    bool event(QEvent* event) override;
    // The window keeps its place when it is shown and when its texts change its size.
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    // Only a login takes the window away: a close request of the window manager is refused.
    void closeEvent(QCloseEvent* event) override;

private:
    LoginPresenter& m_presenter;
    ClientSession& m_session;
    QLineEdit* m_user;
    QLineEdit* m_password;
    QComboBox* m_language;
    QPushButton* m_ok;
    QPushButton* m_delete;
};

} // namespace cafe::client
