#pragma once

#include <QDialog>

#include <memory>

class QCheckBox;
class QLineEdit;

namespace Ui {
class frmTouristAccount;
}

namespace cafe::admin {

class TouristAccountDialog;

// "Tourist Account": the guest account with its amount, data and ticket. Its logic is TouristAccountDialog.
class frmTouristAccount : public QDialog {
    Q_OBJECT
public:
    explicit frmTouristAccount(TouristAccountDialog& presenter, QWidget* parent = nullptr);
    ~frmTouristAccount() override;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void refresh();
    void watch(QLineEdit* edit);
    void watch(QCheckBox* check);

    std::unique_ptr<Ui::frmTouristAccount> m_ui;
    TouristAccountDialog& m_presenter;
    QHash<QString, QLineEdit*> m_texts;
    QHash<QString, QCheckBox*> m_checks;
    bool m_refreshing = false;
};

} // namespace cafe::admin
