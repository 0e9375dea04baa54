#pragma once

#include <QDialog>

class QGroupBox;
class QLabel;
class QProgressBar;

namespace cafe::admin {

class ProgressWindow;

// "Anzeige Status": the one progress window. Esc and "&Abbrechen" set the cancel flag; the title bar's close
// box does nothing, so the window is never destroyed under a running loop.
class frmProgress : public QDialog {
    Q_OBJECT
public:
    explicit frmProgress(ProgressWindow& progress, QWidget* parent = nullptr);

    void reject() override;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void refresh();

    ProgressWindow& m_progress;
    QLabel* m_message;
    QGroupBox* m_elapsed;
    QLabel* m_render;
    QProgressBar* m_bar;
};

} // namespace cafe::admin
