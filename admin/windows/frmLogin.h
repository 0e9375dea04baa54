/*
 * Declares a login dialog that owns its generated form but only borrows its presenter.
 */
#pragma once

#include <QDialog>

#include <memory>

namespace Ui {
class frmLogin;
}

namespace cafe::admin {

class LoginPresenter;

// The employee login window.
class frmLogin : public QDialog {
    Q_OBJECT
public:
    explicit frmLogin(LoginPresenter& presenter, QWidget* parent = nullptr);
    ~frmLogin() override;

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void reject() override;

private:
    void focusUserName();

    std::unique_ptr<Ui::frmLogin> m_ui;
    // Held by reference and used by the button handlers and reject(), so it must outlive the
    // dialog.
    LoginPresenter& m_presenter;
};

} // namespace cafe::admin
