#pragma once

#include <QDialog>

class QCheckBox;
class QLineEdit;

namespace cafe::admin {

class FirstRunPresenter;

// The first-run configuration window.
class frmFirstRun : public QDialog {
    Q_OBJECT
public:
    explicit frmFirstRun(FirstRunPresenter& presenter, QWidget* parent = nullptr);

protected:
    void reject() override;

private:
    FirstRunPresenter& m_presenter;
    QLineEdit* m_dataBaseName;
    QLineEdit* m_serverName;
    QCheckBox* m_createAdmin;
    QLineEdit* m_firstName;
    QLineEdit* m_lastName;
    QLineEdit* m_password;
    QLineEdit* m_passwordConfirm;
};

} // namespace cafe::admin
