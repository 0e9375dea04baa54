#pragma once

#include <QDialog>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace cafe::admin {

class TouristAccountDialog;

// "Tourist Account": the guest account with its amount, data and ticket. Its logic is TouristAccountDialog.
class frmTouristAccount : public QDialog {
    Q_OBJECT
public:
    explicit frmTouristAccount(TouristAccountDialog& presenter, QWidget* parent = nullptr);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void refresh();
    QLineEdit* text(const char* name);

    TouristAccountDialog& m_presenter;
    QLabel* m_message;
    QHash<QString, QLineEdit*> m_texts;
    QHash<QString, QCheckBox*> m_checks;
    bool m_refreshing = false;
};

} // namespace cafe::admin
