#pragma once

#include <QMainWindow>

namespace cafe::admin {

class MainPresenter;

// The main window as far as it is built: its caption; closing it ends the work-time entry.
class frmMain : public QMainWindow {
    Q_OBJECT
public:
    explicit frmMain(MainPresenter& presenter, QWidget* parent = nullptr);

Q_SIGNALS:
    void closed();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    MainPresenter& m_presenter;
};

} // namespace cafe::admin
