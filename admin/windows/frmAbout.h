#pragma once

#include <QDialog>

namespace cafe::admin {

class AboutPresenter;

// The about box: versions, credits, and a mail to the support.
class frmAbout : public QDialog {
    Q_OBJECT
public:
    explicit frmAbout(AboutPresenter& presenter, QWidget* parent = nullptr);

    // Keeps its window (endKeepingWindow).
    void done(int result) override;

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    AboutPresenter& m_presenter;
};

} // namespace cafe::admin
