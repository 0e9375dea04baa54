#pragma once

#include <QDialog>

#include <functional>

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
    // Whether the window takes the keys when it shows; unset: always. A list read again in place takes no input
    // until it is done, so its progress only shows: the keys typed meanwhile stay with the list they were meant for.
    void setTakesKeys(std::function<bool()> takesKeys) { m_takesKeys = std::move(takesKeys); }

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void refresh();

    ProgressWindow& m_progress;
    QLabel* m_message;
    QGroupBox* m_elapsed;
    QLabel* m_render;
    QProgressBar* m_bar;
    std::function<bool()> m_takesKeys;
};

} // namespace cafe::admin
