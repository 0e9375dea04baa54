/*
 * Declares the start form, which keeps its editable state in the widgets and hands it out as
 * StartValues.
 */
#pragma once

#include "common/Clock.h"
#include "tools/display/StartPresenter.h"

#include <QPointer>
#include <QWidget>

#include <array>
#include <memory>

class QFrame;

namespace Ui {
class StartWindow;
}

namespace cafe::display {

class DisplayWindow;

// "Kolm Display Startoptionen".
class StartWindow : public QWidget {
    Q_OBJECT
public:
    StartWindow(Prompter& prompter, Clock& clock, QWidget* parent = nullptr);
    ~StartWindow() override;
    StartPresenter& presenter() { return m_presenter; }

    // Reads the widgets as they stand; sizes and times stay text and are not checked here.
    StartValues values() const;
    void setValues(const StartValues& values);
    // OK: saves, opens the display and hides this window.
    void ok();
    DisplayWindow* display() const;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void showColor(QFrame* box, qint32 color);
    std::array<QFrame*, 3> colorBoxes() const;

    std::unique_ptr<Ui::StartWindow> m_ui;
    StartPresenter m_presenter;
    // Passed on to each DisplayWindow, so the clock must outlive this form.
    Clock& m_clock;
    FontChoice m_font;
    // The display deletes itself on closing; QPointer then becomes null instead of dangling.
    QPointer<DisplayWindow> m_display;
};

} // namespace cafe::display
