/*
 * Dialog over a generated form that passes every decision to a FirstRunPresenter.
 */
#pragma once

#include <QDialog>

#include <memory>

namespace Ui {
class frmFirstRun;
}

namespace cafe::admin {

class FirstRunPresenter;

// The first-run configuration window.
class frmFirstRun : public QDialog {
    Q_OBJECT
public:
    explicit frmFirstRun(FirstRunPresenter& presenter, QWidget* parent = nullptr);
    ~frmFirstRun() override;

protected:
    void reject() override;

private:
    std::unique_ptr<Ui::frmFirstRun> m_ui;
    // Not owned: the presenter must outlive the window, whose buttons call it.
    FirstRunPresenter& m_presenter;
};

} // namespace cafe::admin
