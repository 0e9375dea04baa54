/*
 * Declares the window that shows the settings and gives them back as edited. The presenter passed
 * in does the saving and the maintenance work, while the window keeps only pointers to its
 * controls and no copy of the settings.
 */
#pragma once

#include "client/windows/OptionsPresenter.h"

#include <QWidget>

#include <memory>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QRadioButton;
class QSlider;
class QStackedWidget;
class QTabBar;

namespace Ui {
class OptionsWindow;
}

namespace cafe::client {

// frmOptions: the staff's settings on four tabs and the workstation's maintenance buttons.
class OptionsWindow : public QWidget {
    Q_OBJECT
public:
    OptionsWindow(OptionsPresenter* presenter, std::function<void()> clearLoginBoxes, QWidget* parent = nullptr);
    ~OptionsWindow() override;
    OptionsPresenter& presenter() { return *m_presenter; }

    // Reads the settings anew and overwrites whatever was typed but not saved.
    void renderSettings();
    OptionsValues values() const;
    // The index counts from 0 and picks the tab and its page together.
    void selectTab(int index);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void fillTelephonyProviders();
    void telephoneClientChosen();

    std::unique_ptr<Ui::OptionsWindow> m_ui;
    // Must not be null; the window makes itself its parent and so owns it.
    OptionsPresenter* m_presenter;
    std::function<void()> m_clearLoginBoxes;
    // These pointers are set once in the constructor and are not owned here: the controls belong
    // to the window's widget tree.
    QTabBar* m_tabs;
    QStackedWidget* m_pages;
    QLineEdit* m_dataBase;
    QCheckBox* m_useSQLServer;
    QCheckBox* m_center;
    QLineEdit* m_userName;
    QLineEdit* m_password;
    QCheckBox* m_enableIP;
    QRadioButton* m_zorvane;
    QRadioButton* m_helloWorld;
    QComboBox* m_provider;
    QLineEdit* m_delay;
    QLineEdit* m_callFile;
    QCheckBox* m_logCalls;
    QLineEdit* m_logFile;
    QLineEdit* m_browser;
    QCheckBox* m_endOnIdle;
    QSlider* m_idle;
    QCheckBox* m_noTaskManager;
    QCheckBox* m_noShutDown;
    QCheckBox* m_noLogoff;
    QCheckBox* m_noLock;
    QCheckBox* m_noChangePwd;
};

} // namespace cafe::client
