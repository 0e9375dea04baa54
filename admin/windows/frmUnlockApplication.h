#pragma once

#include <QDialog>

class QLineEdit;

namespace cafe::admin {

class UnlockApplication;

// "Applikation ist gesperrt": application-modal, no close box, Esc does nothing; OK is the only way out.
class frmUnlockApplication : public QDialog {
    Q_OBJECT
public:
    explicit frmUnlockApplication(UnlockApplication& presenter, QWidget* parent = nullptr);

    void reject() override {}

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void selectPassword();

    UnlockApplication& m_presenter;
    QLineEdit* m_password;
};

} // namespace cafe::admin
