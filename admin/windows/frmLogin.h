#pragma once

#include <QDialog>

class QLineEdit;

namespace cafe::admin {

class LoginPresenter;

// The employee login window.
class frmLogin : public QDialog {
    Q_OBJECT
public:
    explicit frmLogin(LoginPresenter& presenter, QWidget* parent = nullptr);

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void reject() override;

private:
    void focusUserName();

    LoginPresenter& m_presenter;
    QLineEdit* m_userName;
    QLineEdit* m_password;
};

} // namespace cafe::admin
